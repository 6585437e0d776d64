// A canvas that draws nothing: pages a run leaves out are read and drawn
// here, so that the interpreter's state runs on as it would.
#include "render/plot_canvas.h"

namespace {

// Every override is empty, so calls come in any order and with any arguments, nothing is checked
// and nothing is kept; the canvas holds no state between calls.
class NullCanvas final : public PlotCanvas {
 public:
  void DocumentStart(const PageSetup&) override {}
  void PageStart(const PageSetup&) override {}
  void PageEnd() override {}
  void DocumentEnd(int) override {}
  void Point(PathOp, double, double, int) override {}
  void ClosePath() override {}
  void Stroke() override {}
  void StrokeMoveTo(double, double) override {}
  void OutlineBegin() override {}
  void OutlineEnd() override {}
  void FillBeginRgb(double, double, double) override {}
  void FillBeginGrey(double) override {}
  void FillEnd() override {}
  void FillEndEvenOdd() override {}
  void ClipRect(double, double, double, double) override {}
  void ClipOff() override {}
  void PenStyle(double, double, double, double) override {}
  void LineWidth(double) override {}
  void LineWidthDefault() override {}
  // The dash array and its count are never read, so a null pointer or any count passes here
  // without effect.
  void Dash(const double*, int, bool) override {}
  void LineStyle(int, int, double) override {}
  void Rotate(double, double, int) override {}
  void Font(const char*, double) override {}
  void CharMove(double, double) override {}
  void Label(const char*, const LabelPlacement&) override {}
  void RasterProcs() override {}
  void Raster(const CellRaster&) override {}
};

}  // namespace

// Each call makes a new instance, owned by the caller through the PlotCanvas interface and usable
// wherever a drawing canvas is expected.
std::unique_ptr<PlotCanvas> MakeNullCanvas() { return std::make_unique<NullCanvas>(); }
