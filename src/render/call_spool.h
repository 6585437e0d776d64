// A page's drawing calls, kept to be drawn again: a plot-file page waits
// for its sheet until its ink is known, a large PNG page is drawn once per
// band. Each call is an opcode and its numbers (25 bytes a point), held in
// memory up to a bound and beyond it in a temporary file in the folder that
// TMPDIR names (/tmp without it), so that a page of any size costs a bounded
// amount of memory. The file's size is bounded too: a page that would need
// more, or a file that cannot be made or written, makes the spool fail, and
// a failed spool keeps and replays nothing, never a part of the page.
#ifndef KORVID_RENDER_CALL_SPOOL_H_
#define KORVID_RENDER_CALL_SPOOL_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "render/plot_canvas.h"

class CallSpool final : public PlotCanvas {
 public:
  /// The part of the spool held in memory; the rest goes to the file in
  /// pieces of this size.
  static constexpr std::size_t kMemoryBytes = std::size_t{4} << 20;
  /// The most the file may hold: 8 GiB, 340 million points of a page.
  static constexpr std::size_t kFileBytes = std::size_t{8} << 30;

  CallSpool() = default;
  CallSpool(const CallSpool&) = delete;
  CallSpool& operator=(const CallSpool&) = delete;
  ~CallSpool() override;

  /// Forgets every call kept.
  void Reset();
  /// Sends every call kept, in order, to `out`; the spool keeps them, so
  /// that it can replay them again.
  void Replay(PlotCanvas& out);
  /// Bytes kept, in memory and in the file.
  std::size_t Size() const { return spilled_ + buffer_.size(); }
  /// Why the spool failed since the last Reset (the page it holds is not
  /// whole), or empty: the words of the console.
  const std::string& Failure() const { return failure_; }

  // The frame belongs to whoever replays: only drawing calls are kept.
  void DocumentStart(const PageSetup&) override {}
  void PageStart(const PageSetup&) override {}
  void PageEnd() override {}
  void DocumentEnd(int) override {}

  void Point(PathOp op, double x, double y, int decimals) override;
  void ClosePath() override;
  void Stroke() override;
  void StrokeMoveTo(double x, double y) override;
  void OutlineBegin() override;
  void OutlineEnd() override;
  void FillBeginRgb(double r, double g, double b) override;
  void FillBeginGrey(double grey) override;
  void FillEnd() override;
  void FillEndEvenOdd() override;
  void ClipRect(double x1, double y1, double x2, double y2) override;
  void ClipOff() override;
  void PenStyle(double r, double g, double b, double width) override;
  void LineWidth(double width) override;
  void LineWidthDefault() override;
  void Dash(const double* lengths, int count, bool bare) override;
  void LineStyle(int cap, int join, double miterLimit) override;
  void Rotate(double x, double y, int degrees) override;
  void Font(const char* name, double size) override;
  void CharMove(double dx, double dy) override;
  void Label(const char* text, const LabelPlacement& place) override;
  void RasterProcs() override;
  void Raster(const CellRaster& raster) override;

 private:
  void Put(const void* data, std::size_t size);
  template <typename T>
  void PutValue(const T& value) { Put(&value, sizeof value); }
  void PutOp(unsigned char op) { Put(&op, 1); }
  void PutText(const char* text);
  void Spill();
  void Fail(const std::string& why);
  static std::FILE* OpenFile(std::string& folder);

  std::vector<unsigned char> buffer_;
  std::FILE* file_ = nullptr;  ///< the spool beyond the buffer
  std::size_t spilled_ = 0;    ///< bytes in the file
  std::string failure_;
};

#endif  // KORVID_RENDER_CALL_SPOOL_H_
