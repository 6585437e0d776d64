// The canvas of plot-file pages. A page whose sheet is known when it
// begins (a plot size the file gave) goes straight to the output's canvas.
// A page whose sheet is the extent of its ink is held back: its drawing is
// kept in a spool (call_spool.h) while the ink's extent is measured, and
// once the page ends the output's canvas gets the page on its sheet and the
// drawing again.
#ifndef KORVID_RENDER_SHEET_CANVAS_H_
#define KORVID_RENDER_SHEET_CANVAS_H_

#include <string>
#include <vector>

#include "render/call_spool.h"
#include "render/plot_canvas.h"
#include "render/sheet.h"

class SheetCanvas final : public PlotCanvas {
 public:
  SheetCanvas() = default;
  SheetCanvas(const SheetCanvas&) = delete;
  SheetCanvas& operator=(const SheetCanvas&) = delete;
  ~SheetCanvas() override = default;

  /// Sets the output's canvas and how the next page's sheet is found:
  /// `given` is the plotter's sheet (the plot frame rectangle a PS gave,
  /// pt), or null when the page's ink decides; `paper` is the user's choice.
  /// `atLeast` (with no given sheet) is what a sheet that fits the ink
  /// holds besides it: the length along X that PS gave alone.
  void Arrange(PlotCanvas* target, const Extent* given, const PaperChoice& paper,
               const Extent* atLeast = nullptr);

  /// Ends an EPS page: the file gets its header, with the ink's bounding
  /// box, and the drawing. EPS files have no PageEnd.
  void EndEpsPage();

  /// The sheet the last page went out on.
  const Sheet& LastSheet() const { return lastSheet_; }

  /// What the console should say of the page last sent on (a drawing too
  /// large for any sheet, scaled down), once; empty when nothing.
  std::string TakeNotice();
  /// Why the page last ended is not in the output (its spool failed), once;
  /// empty when it is.
  std::string TakeFailure();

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

  /// What the ink measurement knows of the graphics state; public for the
  /// spool's helpers only.
  struct State {
    double m[6] = {1, 0, 0, 1, 0, 0};  ///< page = (a x + c y + e, b x + d y + f)
    double lineWidth = 1;
    bool squareCaps = false;
    Extent path;                ///< page points of the path's drawn parts
    bool current = false;       ///< a current point exists
    bool startMeasured = false; ///< the current point is in `path`
    double cx = 0, cy = 0;      ///< current point, page
    double sx = 0, sy = 0;      ///< start of the subpath, page
    bool clipped = false;
    Extent clip;                ///< page
    double fontSize = 12;
    bool fixedPitch = true;
  };

 private:
  void ResetSpool();

  /// Where a drawing call goes: the spool while a page is held back,
  /// otherwise the output (none before Arrange gives one).
  PlotCanvas* Receiver() { return spooling_ ? static_cast<PlotCanvas*>(&spool_) : target_; }
  /// Whether a drawing call is measured as well: while a page is held back,
  /// or while a PS sheet's page is watched for ink beyond it.
  bool Measured() const { return spooling_ || measuring_; }

  // --- The ink -------------------------------------------------------------
  void Ink(const Extent& box, double pad);
  void Map(double x, double y, double& px, double& py) const;
  void MapVector(double x, double y, double& px, double& py) const;

  /// Keeps the sheet of the page sent on, and what to say of it.
  void NoteSheet(const Sheet& sheet);
  /// Says so when the ink of the page sent on reaches beyond its PS sheet.
  void NoteCut();
  /// Sheet of the page held back, from its ink.
  Sheet HeldSheet() const;

  PlotCanvas* target_ = nullptr;
  bool haveGiven_ = false;
  Extent given_;
  Extent atLeast_;
  PaperChoice paper_;
  Sheet lastSheet_;
  std::string notice_;
  std::string failure_;

  bool spooling_ = false;  ///< a page is held back
  bool eps_ = false;       ///< the held page is an EPS file
  bool measuring_ = false; ///< a PS sheet's page is sent on, its ink measured
  PageSetup setup_;
  std::string date_, inText_;  ///< what setup_ points to

  CallSpool spool_;

  State state_;
  std::vector<State> saved_;
  Extent ink_;
};

#endif  // KORVID_RENDER_SHEET_CANVAS_H_
