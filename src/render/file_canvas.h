// Canvases that draw pages into PDF, SVG or PNG files through cairo. They
// exist only in a build with cairo; without it MakeFileCanvas gives nothing
// and such output names are refused.
#ifndef KORVID_RENDER_FILE_CANVAS_H_
#define KORVID_RENDER_FILE_CANVAS_H_

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>

#include "render/plot_canvas.h"

/// The file kinds drawn through cairo.
enum class FileKind {
  kPdf,  ///< one document, one page per page
  kSvg,  ///< one file per page
  kPng,  ///< one file per page, 150 dpi unless chosen, white background
  kDxf,  ///< one DXF drawing per page (dxf_canvas.h), without cairo too
};

/// PNG resolutions in dots per inch: the default and the range a run may
/// choose (an A4 page at the highest is about 10,000 x 14,000 pixels).
constexpr int kPngDpiDefault = 150;
constexpr int kPngDpiMin = 10;
constexpr int kPngDpiMax = 1200;

/// A PNG page whose image would take more bytes than this is drawn in
/// bands of at most this many bytes (an A4 page at 150 dpi takes 8.7 MB,
/// an A0 page at 300 dpi 558 MB).
constexpr std::size_t kPngBandBytes = std::size_t{16} << 20;

/// A canvas that owns its output files.
class FileCanvas : public PlotCanvas {
 public:
  /// True when every page has a file of its own (SVG, PNG).
  virtual bool PagePerFile() const = 0;
  /// The file being written, or nullptr.
  virtual std::FILE* File() const = 0;
  /// Takes over `file`, opened for writing, as the document or the next
  /// page's file; false (and nothing taken) when `file` is null.
  virtual bool OpenFile(std::FILE* file) = 0;
  /// Finishes the open file: a PDF becomes a complete document with the
  /// pages drawn so far; a page file whose page never ended stays empty.
  virtual void CloseFile() = 0;
  /// What the console should say of the page last begun (a lower PNG
  /// resolution, larger PDF units), once; empty when nothing.
  virtual std::string TakeNotice() { return {}; }
  /// Why the file last closed or the page last ended is not whole (a write
  /// that failed, a page that could not be kept), once; empty when it is.
  virtual std::string TakeFailure() { return {}; }
  /// SVG pages: a white sheet drawn first under the drawing (the default),
  /// or none (a transparent page).
  virtual void SetSvgPaper(bool /*white*/) {}
};

/// The kind drawn for an output name's extension, by its first four
/// characters (".pdf", ".svg", ".png", ".dxf"); false for any other extension.
[[nodiscard]] bool FileKindOf(const char* ext, FileKind& kind);

/// Why MakeFileCanvas gives nothing in this build: the console's words.
extern const char* const kFileCanvasMissing;

/// The canvas of a kind, or nullptr when korvid was built without cairo;
/// PNG pages at `pngDpi` dots per inch (held within the range above),
/// drawn in bands of `pngBandBytes`.
std::unique_ptr<FileCanvas> MakeFileCanvas(FileKind kind, int pngDpi = kPngDpiDefault,
                                           std::size_t pngBandBytes = kPngBandBytes);

#endif  // KORVID_RENDER_FILE_CANVAS_H_
