// The sheet a plot file's page is drawn on: its size, and where the
// plotter's coordinate frame lies on it. Command files' pages keep the A4
// sheet of their PostScript and never carry one.
#ifndef KORVID_RENDER_SHEET_H_
#define KORVID_RENDER_SHEET_H_

#include <string>

/// A page's sheet: a point (x, y) of the plot frame (pt), turned by `turn`
/// degrees counterclockwise about the frame's origin to (x', y'), lands on
/// the sheet at (scale * x' + originX, scale * y' + originY). Width 0: no
/// sheet.
struct Sheet {
  double width = 0, height = 0;  ///< pt, as the page stands
  double scale = 1;
  int turn = 0;  ///< 0, 90, 180 or 270
  double originX = 0, originY = 0;  ///< pt
  /// Where the plotter could draw, on the sheet (pt): ink beyond is cut
  /// away as the plotter's hard-clip limits cut it. Empty: nothing is cut.
  struct Clip {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool on = false;
  } clip;
  bool Given() const { return width > 0 && height > 0; }
  /// The first column of the matrix that turns and scales the drawing
  /// (its second column is (-b, a)): whole quarters give the scale, its
  /// negative or 0, exactly.
  void TurnColumn(double& a, double& b) const {
    a = turn == 0 ? scale : turn == 180 ? -scale : 0;
    b = turn == 90 ? scale : turn == 270 ? -scale : 0;
  }
};

/// A rectangle in points; empty until a point is added.
struct Extent {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty = true;
  void Add(double x, double y) {
    if (empty) {
      x0 = x1 = x;
      y0 = y1 = y;
      empty = false;
      return;
    }
    if (x < x0) x0 = x;
    if (x > x1) x1 = x;
    if (y < y0) y0 = y;
    if (y > y1) y1 = y;
  }
  void Add(const Extent& other) {
    if (other.empty) return;
    Add(other.x0, other.y0);
    Add(other.x1, other.y1);
  }
};

/// Turns (x, y) by `turn` degrees (0, 90, 180, 270) counterclockwise.
inline void TurnPoint(int turn, double x, double y, double& tx, double& ty) {
  switch (turn) {
    case 90: tx = -y; ty = x; break;
    case 180: tx = -x; ty = -y; break;
    case 270: tx = y; ty = -x; break;
    default: tx = x; ty = y; break;
  }
}

/// Where a point of the plot frame lands on the sheet.
inline void SheetMap(const Sheet& sheet, double x, double y, double& sx, double& sy) {
  double tx = 0, ty = 0;
  TurnPoint(sheet.turn, x, y, tx, ty);
  sx = sheet.scale * tx + sheet.originX;
  sy = sheet.scale * ty + sheet.originY;
}

/// Room left around a drawing's ink on a sheet that fits it: 5 mm.
constexpr double kSheetMarginPt = 5 / 0.3527;
/// The longest side a sheet may have: 100,000 pt (35.3 m), beyond the
/// longest markers and rolls; the page writers draw what lies within it.
/// A drawing that reaches further is scaled down onto such a sheet.
constexpr double kSheetMaxPt = 100000;

/// The user's choice of sheet for plot files (option -S): none (each page
/// its own sheet), or a named paper size, the drawing fitted onto it or
/// at true size.
struct PaperChoice {
  bool named = false;
  std::string name;  ///< as the user spelled it, for messages
  double width = 0, height = 0;  ///< pt, as the page stands
  bool trueSize = false;         ///< 1:1, what falls beyond the sheet is cut
  /// The drawing turned by 0, 90, 180 or 270 degrees counterclockwise (-R).
  int turn = 0;
  /// The picture fitted into this box, aspect kept (-M); 0: no box. Either
  /// side may be 0 alone: the other one decides.
  double boxWidth = 0, boxHeight = 0;  ///< pt
};

/// Points per millimetre as papers are named: 72 points to the inch.
constexpr double kPaperPtPerMm = 72 / 25.4;

/// Reads an -S value into the paper fields of `choice` (the turn and the
/// box stay): a paper name (a0 to a6, b4, b5, letter, legal,
/// tabloid, ledger, ansi-a to ansi-e; any case) with optional
/// ",landscape" or ",portrait" and ",1:1" (true size), in any order after
/// the name. False for anything else.
[[nodiscard]] bool ParsePaperChoice(const char* text, PaperChoice& choice);

/// The sheet of a page whose drawing covers `source` (pt of the plot
/// frame): a named paper fits or centres it; without one the source is the
/// sheet itself.
Sheet SheetFor(const Extent& source, const PaperChoice& paper);

#endif  // KORVID_RENDER_SHEET_H_
