// PNG files of drawn pages: the encoding chosen for line drawings on white.
#ifndef KORVID_RENDER_CAIRO_PNG_H_
#define KORVID_RENDER_CAIRO_PNG_H_

#include <cstdio>
#include <memory>

/// A PNG file of a page that comes in bands of rows. The encoding depends
/// on every colour of the page, so the rows come twice: all of them to
/// Count first, then all of them, from the top, to Write. Rows are in
/// cairo's RGB24 layout (one 32-bit word a pixel, rows `stride` bytes apart).
class PngPageWriter {
 public:
  /// A page of `width` x `height` pixels at `dpi` dots per inch, to `file`.
  PngPageWriter(int width, int height, double dpi, std::FILE* file);
  ~PngPageWriter();
  PngPageWriter(const PngPageWriter&) = delete;
  PngPageWriter& operator=(const PngPageWriter&) = delete;

  /// First pass: the colours of the next `rows` rows.
  void Count(const unsigned char* data, int rows, int stride);
  /// Second pass: the next `rows` rows of the image (the header goes out
  /// before the first); rows beyond the page's height are not written.
  void Write(const unsigned char* data, int rows, int stride);
  /// Completes the file; false on a write error, or when fewer rows than
  /// the page has were written.
  bool Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Writes a page held whole, of `width` x `height` pixels in cairo's RGB24 layout (one
/// 32-bit word a pixel, rows `stride` bytes apart) to `file` as a PNG at
/// `dpi` dots per inch; false on a write error.
bool WritePngPage(const unsigned char* data, int width, int height, int stride, double dpi,
                  std::FILE* file);

#endif  // KORVID_RENDER_CAIRO_PNG_H_
