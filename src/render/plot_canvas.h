// The drawing interface of the interpreter. Handlers say what to draw; a
// canvas turns it into a page description. The PostScript canvas writes the
// program's PostScript text byte for byte (ps_canvas.cc); the PDF canvas
// (pdf_canvas.cc) writes the same pages as PDF itself, and the cairo canvas
// (cairo_canvas.cc) draws them into SVG or PNG files. What they share lives
// in canvas_common.h.
//
// The calls follow PostScript's model, because the PostScript text is the
// reference: one current path that survives between calls until it is
// stroked or filled, a current point, a graphics state that SaveState-style
// calls (outline and fill brackets, turned labels) save and restore together
// with the path. Every number comes with the decimals the PostScript text
// gives it, so that every canvas draws with the very values the PostScript
// page holds.
#ifndef KORVID_RENDER_PLOT_CANVAS_H_
#define KORVID_RENDER_PLOT_CANVAS_H_

#include <cstdio>
#include <memory>

#include "render/page_units.h"
#include "render/sheet.h"

/// Path operators of the interpreter (the polygon buffer codes 0 to 3).
enum class PathOp { kMoveTo = 0, kLineTo = 1, kRMoveTo = 2, kRLineTo = 3 };

/// What a document or page header needs.
struct PageSetup {
  bool eps = false;         ///< EPS file: own header, no page setup
  const char* date = "";    ///< creation date, 24 characters
  const char* inText = "";  ///< latest IN text for the font comment (cut at a control character)
  float lengthPt = 0;       ///< plot area along x, pt
  float widthPt = 0;        ///< plot area along y, pt
  int pageNo = 0;           ///< pages ended before this one
  int fontSize = 0;         ///< Courier size of the page start
  /// The page has the plot area's own size, unturned, origin at its lower
  /// left (as an EPS file has it), instead of the plot area centred on A4.
  bool ownSize = false;
  /// Plot files: the page's own sheet and where the plot frame lies on it
  /// (in place of the A4 sheet or the size above).
  Sheet sheet;
};

/// Largest side of a page of its own size, pt (200 inches, the largest PDF
/// page); a plot area beyond it stays centred on A4.
constexpr double kOwnPageMax = 14400;

/// True when a plot area of `lengthPt` x `widthPt` fits on the A4 sheet,
/// turned when it is landscape.
inline bool FitsA4(double lengthPt, double widthPt) {
  const double longSide = lengthPt > widthPt ? lengthPt : widthPt;
  const double shortSide = lengthPt > widthPt ? widthPt : lengthPt;
  return longSide <= kA4LongPt + 0.05 && shortSide <= kA4ShortPt + 0.05;
}

/// Where a label goes relative to the current point. With `placed` set the
/// text first moves by (width * widthFactor + dx, dy), where width is the
/// text's advance in the current font; `dyWritten` says whether dy is part
/// of the PostScript text (it is 0 otherwise).
struct LabelPlacement {
  bool turned = false;   ///< turned by atan(rise, run) about the current point
  double rise = 0, run = 1;
  bool placed = false;
  bool dyWritten = false;
  double dy = 0;
  double widthFactor = 0;
  double dx = 0;
  /// Glyphs leaning by this tangent of the angle from upright (0: upright).
  double slant = 0;
  /// Points added after every character (0: the font's own advance).
  double extra = 0;
};

/// One raster of cell rows: `rows` rows of `rowBytes` bytes, first row at
/// the bottom, most significant bit the leftmost cell; a set bit fills a
/// dx x dy cell in the current colour. The current point ends at (x, y).
struct CellRaster {
  double x = 0, y = 0;    ///< lower-left corner, pt (2 decimals)
  double dx = 0, dy = 0;  ///< cell size, pt (2 decimals)
  int rowBytes = 0;
  int rows = 0;
  const unsigned char* bits = nullptr;  ///< rows * rowBytes bytes
};

class PlotCanvas {
 public:
  virtual ~PlotCanvas() = default;

  // --- Frame ---------------------------------------------------------------
  /// Document header and prolog: once per document file, and per EPS file.
  virtual void DocumentStart(const PageSetup& page) = 0;
  /// Page setup of a document page: page comment, Courier, centring.
  virtual void PageStart(const PageSetup& page) = 0;
  /// Ends a document page ("showpage").
  virtual void PageEnd() = 0;
  /// Ends a document of `pages` pages (trailer).
  virtual void DocumentEnd(int pages) = 0;

  // --- Paths ---------------------------------------------------------------
  virtual void Point(PathOp op, double x, double y, int decimals) = 0;
  virtual void ClosePath() = 0;
  virtual void Stroke() = 0;
  /// Strokes and moves back to (x, y), 1 decimal: a pen change mid-path.
  virtual void StrokeMoveTo(double x, double y) = 0;

  // --- Areas and clipping --------------------------------------------------
  /// Brackets an outline: the state and path are saved, the outline drawn
  /// from the current point, stroked, and the state restored.
  virtual void OutlineBegin() = 0;
  virtual void OutlineEnd() = 0;
  /// Brackets a filled area in a colour (r, g, b in 0..1, 3 decimals) or a
  /// grey (0 black .. 1 white, 3 decimals).
  virtual void FillBeginRgb(double r, double g, double b) = 0;
  virtual void FillBeginGrey(double grey) = 0;
  virtual void FillEnd() = 0;
  /// Ends a filled area by the even-odd rule (FillEnd fills by the
  /// non-zero winding rule).
  virtual void FillEndEvenOdd() = 0;
  /// Intersects the clip with the rectangle of two corners (2 decimals); no
  /// current point afterwards.
  virtual void ClipRect(double x1, double y1, double x2, double y2) = 0;
  /// Removes every clip; no current point afterwards.
  virtual void ClipOff() = 0;

  // --- Pens ----------------------------------------------------------------
  /// Colour (0..1, 3 decimals) and line width (pt, 2 decimals) of a pen.
  virtual void PenStyle(double r, double g, double b, double width) = 0;
  /// Line width in pt, 2 decimals.
  virtual void LineWidth(double width) = 0;
  /// Line width of 1 pt, as the page begins.
  virtual void LineWidthDefault() = 0;
  /// Dash pattern of `count` lengths (pt, 2 decimals). No lengths, or
  /// lengths that all come out as 0, draw solid lines; `bare` is the solid
  /// pattern of a line type command without parameters.
  virtual void Dash(const double* lengths, int count, bool bare) = 0;
  /// Line ends, joins (PostScript's codes) and miter limit (1 decimal).
  virtual void LineStyle(int cap, int join, double miterLimit) = 0;

  // --- Coordinate system ---------------------------------------------------
  /// Moves the origin to (x, y) (2 decimals) and turns the axes by
  /// `degrees`, counterclockwise; the path drawn so far stays where it is.
  virtual void Rotate(double x, double y, int degrees) = 0;

  // --- Text ----------------------------------------------------------------
  /// Selects a font at `size` pt; a size with a fraction keeps 2 decimals.
  virtual void Font(const char* name, double size) = 0;
  /// Moves the current point by (dx, dy), 2 decimals.
  virtual void CharMove(double dx, double dy) = 0;
  /// Shows `text` (bytes in the label encoding) at the current point.
  virtual void Label(const char* text, const LabelPlacement& place) = 0;

  // --- Cell rasters --------------------------------------------------------
  /// Definitions the rasters of the current page need, if any.
  virtual void RasterProcs() = 0;
  virtual void Raster(const CellRaster& raster) = 0;
};

/// The PostScript canvas (ps_canvas.cc), writing into `*out`, the stream of
/// the moment; nothing while it is null.
std::unique_ptr<PlotCanvas> MakePsCanvas(std::FILE* const* out);

/// A canvas that draws nothing (null_canvas.cc).
std::unique_ptr<PlotCanvas> MakeNullCanvas();

#endif  // KORVID_RENDER_PLOT_CANVAS_H_
