// The PostScript canvas: the program's PostScript text, written into the
// interpreter's current PostScript stream.
#ifndef KORVID_RENDER_PS_CANVAS_H_
#define KORVID_RENDER_PS_CANVAS_H_

#include <cstdio>
#include <memory>

#include "render/num_format.h"
#include "render/plot_canvas.h"

class PsCanvas final : public PlotCanvas {
 public:
  /// Writes into `*out`, the stream of the moment; nothing while it is null.
  explicit PsCanvas(std::FILE* const* out) : out_(out) {}

  void DocumentStart(const PageSetup& page) override;
  void PageStart(const PageSetup& page) override;
  void PageEnd() override;
  void DocumentEnd(int pages) override;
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
  void Write(const char* text);
  void Write(const NumText& text);
  void SheetPlacement(const Sheet& sheet);
  void SheetClip(bool pageStart);

  std::FILE* const* out_;
  /// The page's sheet cuts the ink here (plot files); ClipOff keeps it.
  Sheet::Clip sheetClip_;
};

#endif  // KORVID_RENDER_PS_CANVAS_H_
