// Plot-file lettering as a pen plotter draws it: labels (LB, PB), symbols
// (SM), user-defined characters (UC) and character moves (CP) in the stroke
// font, at the fixed pitch of the character cell that SI or SR give: the
// cell is 1.5 character widths across and 2 character heights high, and SI's
// height is the height of a capital. The strokes take the pen's width and
// colour with round ends, as a pen leaves them.
#include <cmath>
#include <string>

#include "hpgl/hpgl_internal.h"
#include "hpgl/stroke_font.h"
#include "hpgl/text_internal.h"

namespace {

constexpr double kPtPerCm = 10 * kPtPerMm;
constexpr double kCellPerWidth = 1.5;
constexpr double kLinePerHeight = 2.0;
// Characters beyond this size (pt) are no lettering any page can show; the
// bound keeps every coordinate within what a canvas holds.
constexpr double kSizeMax = 10000.0;
// UC's grid: the character body is 4 units wide and 8 high; 99 and more
// lowers the pen, -99 and less lifts it.
constexpr double kGridAcross = 4;
constexpr double kGridUp = 8;
constexpr double kPenDownCode = 99;
constexpr double kGridMax = 1e6;  // grid units a UC may wander

double bounded(double size) {
  if (!std::isfinite(size)) return 0;
  return std::fmax(-kSizeMax, std::fmin(kSizeMax, size));
}

// The character body and cell in pt, and the label's turn on the page.
struct Lettering {
  StrokeFrame frame;  // origin unset
  double cell = 0;    // advance from one character to the next
  double line = 0;    // distance of lines
};

Lettering lettering(PlotState& ps) {
  (void)LabelSizePt(ps);  // SR: the size follows P1 and P2
  Lettering l;
  l.frame.width = bounded(ps.charW * kPtPerCm);
  l.frame.height = bounded(ps.charH * kPtPerCm);
  l.frame.slant = ps.slant;
  l.cell = kCellPerWidth * l.frame.width;
  l.line = kLinePerHeight * l.frame.height;
  double rise = 0, run = 1;
  TurnOperands(ps, rise, run);
  const double angle = std::atan2(rise, run);
  l.frame.alongX = std::cos(angle);
  l.frame.alongY = std::sin(angle);
  l.frame.upX = -l.frame.alongY;
  l.frame.upY = l.frame.alongX;
  return l;
}

// The strokes of a label or character go into one path, stroked in the
// pen's width and colour with round ends and joins and never dashed; the
// line style of the drawing is back afterwards.
class StrokeBracket {
 public:
  explicit StrokeBracket(PlotState& ps) : ps_(ps) {}
  ~StrokeBracket() { Close(); }
  StrokeBracket(const StrokeBracket&) = delete;
  StrokeBracket& operator=(const StrokeBracket&) = delete;
  void Open() {
    if (open_) return;
    if (ps_.pathState == 2) {
      Canvas(ps_).Stroke();
      ps_.pathState = 0;
    }
    Canvas(ps_).OutlineBegin();
    Canvas(ps_).LineStyle(kCapRound, kJoinRound, ps_.geom.miterLimit);
    Canvas(ps_).Dash(nullptr, 0, /*bare=*/true);
    open_ = true;
  }
  void Close() {
    if (open_) Canvas(ps_).OutlineEnd();
    open_ = false;
  }

 private:
  PlotState& ps_;
  bool open_ = false;
};

void stroke_char(PlotState& ps, StrokeBracket& bracket, const StrokeFrame& frame,
                 unsigned char code) {
  if (!StrokeCharShown(code)) return;
  bracket.Open();
  (void)StrokeChar(Canvas(ps), frame, code);
}

// Moves the pen (and the canvas's current point) by (dx, dy) pt.
// True while the pen stands where the last label or CP left it: LB goes
// on from there and the carriage-return point holds. A move, LO or IN in
// between makes the pen's place the next one.
bool carriage_point_holds(const PlotState& ps) {
  const PlotGeom& g = ps.geom;
  return g.crSet && g.crPenX == ps.penX && g.crPenY == ps.penY;
}

void move_pen_by(PlotState& ps, double dx, double dy) {
  const double x = PsNum(ps.penX + dx), y = PsNum(ps.penY + dy);
  if (ps.pathState == 2) {
    Canvas(ps).Stroke();
    ps.pathState = 0;
  }
  Canvas(ps).Point(PathOp::kMoveTo, x, y, 2);
  ps.pathState = 1;
  if (ps.ptPerX != 0 && ps.ptPerY != 0) {
    ps.userX = static_cast<float>(ps.userX + (x - ps.penX) / ps.ptPerX);
    ps.userY = static_cast<float>(ps.userY + (y - ps.penY) / ps.ptPerY);
  }
  ps.penX = static_cast<float>(x);
  ps.penY = static_cast<float>(y);
}

}  // namespace

bool PlotStrokeLabels(const PlotState& ps) {
  return ps.dialect->strokeLettering && StrokeFontPresent() && !ps.proportional[ps.activeSet & 1];
}

void DrawStrokeLabel(PlotState& ps, const char* text) {
  Lettering l = lettering(ps);
  StrokeFrame frame = l.frame;
  const int path = ps.textPath & 3;
  static constexpr double kPathX[4] = {1, 0, -1, 0};
  static constexpr double kPathY[4] = {0, -1, 0, 1};
  const double px = kPathX[path], py = kPathY[path];
  // Line feeds go to the right of the path: down for text running right.
  const double lx = py, ly = -px;
  const bool across = path == 0 || path == 2;
  LabelCursor cursor;
  cursor.advance = (across ? l.cell : l.line) * (1 + ps.extraSpace);
  cursor.feed = (across ? l.line : l.cell) * (1 + ps.extraLine);
  const double advance = cursor.advance;

  // Label origin, per portion of text between control characters along a
  // line running right, from the extent of its characters: the first
  // character's start to the last one's end, and a capital's height.
  // Codes above 10 keep half a character width and height off the point.
  const int origin = ps.labelOrigin;
  const int k = origin % 10 - 1;
  const int h = k >= 0 && k < 9 ? k / 3 : 0;
  const int v = k >= 0 && k < 9 ? k % 3 : 0;
  const double ox = origin > 10 ? frame.width / 2 : 0.0;
  const double oy = origin > 10 ? frame.height / 2 : 0.0;
  // The pen stays at the end of the text when the origin is at the text's
  // start or the characters run along another path (as LB's do).
  const bool concatenates = path != 0 || h == 0;

  const double startX = ps.penX, startY = ps.penY;
  auto page_point = [&](double a, double b, double& x, double& y) {
    const double fx = a * px + b * lx;
    const double fy = a * py + b * ly;
    x = startX + fx * frame.alongX + fy * frame.upX;
    y = startY + fx * frame.alongY + fy * frame.upY;
  };
  // CR goes back to the carriage-return point: the start of the whole
  // label when this one goes on from where the last left the pen.
  PlotGeom& g = ps.geom;
  if (!carriage_point_holds(ps)) {
    g.crX = startX;
    g.crY = startY;
  }
  {
    const double dx = g.crX - startX, dy = g.crY - startY;
    const double fx = dx * frame.alongX + dy * frame.alongY;
    const double fy = dx * frame.upX + dy * frame.upY;
    cursor.home = fx * px + fy * py;
  }

  std::string portion;
  StrokeBracket bracket(ps);
  // After its last character the pen stands where the next one would
  // begin, as LO placed the text; a control character after it moves the
  // pen from the cursor instead.
  bool textLast = false;
  double endA = 0, endB = 0;
  int movesBefore = 0;
  auto flush = [&]() {
    if (portion.empty()) return;
    double a = cursor.along, b = cursor.lines;
    if (path == 0) {
      const double extent = static_cast<double>(portion.size() - 1) * advance + frame.width;
      a += -0.5 * h * extent + (1 - h) * ox;
      b -= -0.5 * v * frame.height + (1 - v) * oy;
    }
    for (const char c : portion) {
      page_point(a, b, frame.x, frame.y);
      stroke_char(ps, bracket, frame, static_cast<unsigned char>(c));
      a += advance;
    }
    if (concatenates) cursor.along += static_cast<double>(portion.size()) * advance;
    portion.clear();
    textLast = true;
    endA = a;
    endB = b;
    movesBefore = cursor.moves;
  };
  WalkLabel(ps, text, /*mapped=*/true, cursor, flush, [&](unsigned char c) {
    // A character the label encoding lacks keeps its cell, empty.
    const unsigned char code = LabelCodeInSet(ps.charSet[ps.activeSet & 1], c);
    portion += static_cast<char>(code != 0 ? code : ' ');
  });
  bracket.Close();
  textLast = textLast && cursor.moves == movesBefore;

  double endX = startX, endY = startY;
  if (textLast && path == 0) {
    page_point(endA, endB, endX, endY);
  } else {
    page_point(cursor.along, cursor.lines, endX, endY);
  }
  move_pen_by(ps, endX - startX, endY - startY);
  // The carriage-return point keeps to the line the label ended on.
  page_point(cursor.home, cursor.lines, g.crX, g.crY);
  g.crSet = true;
  g.crPenX = ps.penX;
  g.crPenY = ps.penY;
}

void StrokeSymbolAt(PlotState& ps) {
  const auto c = static_cast<unsigned char>(ps.symbolChar);
  const unsigned char code = LabelCodeInSet(ps.charSet[ps.activeSet & 1], c);
  if (code == 0) return;
  Lettering l = lettering(ps);
  StrokeFrame frame = l.frame;
  // Centred on the point: the body's middle, turned with the labels.
  frame.x = ps.penX - (frame.width / 2) * frame.alongX - (frame.height / 2) * frame.upX;
  frame.y = ps.penY - (frame.width / 2) * frame.alongY - (frame.height / 2) * frame.upY;
  {
    StrokeBracket bracket(ps);
    stroke_char(ps, bracket, frame, code);
  }
  Canvas(ps).Point(PathOp::kMoveTo, ps.penX, ps.penY, 4);
}

void StrokeCP(PlotState& ps, const char* text) {
  float spaces = 0, lines = -1;
  ItemReader items(text);
  const bool newLine = !items.HasItem();
  if (!newLine && (!items.ReadFloat(spaces) || !items.ReadFloat(lines))) return;
  const Lettering l = lettering(ps);
  PlotGeom& g = ps.geom;
  if (!carriage_point_holds(ps)) {
    g.crX = ps.penX;
    g.crY = ps.penY;
  }
  // Cells along the label's direction, lines up from it; CP alone is a
  // carriage return and a line feed: back to the carriage-return point
  // along the label's direction, one line down.
  double a = bounded(spaces * l.cell * (1 + ps.extraSpace));
  const double b = bounded(lines * l.line * (1 + ps.extraLine));
  if (newLine) {
    a = (g.crX - ps.penX) * l.frame.alongX + (g.crY - ps.penY) * l.frame.alongY;
  }
  move_pen_by(ps, a * l.frame.alongX + b * l.frame.upX, a * l.frame.alongY + b * l.frame.upY);
  // Lines move the carriage-return point with the pen; cells do not.
  g.crX += b * l.frame.upX;
  g.crY += b * l.frame.upY;
  g.crSet = true;
  g.crPenX = ps.penX;
  g.crPenY = ps.penY;
}

// User-defined character (plot files only): strokes on the grid of the character body (a
// unit is a quarter of the character width and an eighth of its height),
// each pair relative to the last, from the pen's place with the pen up;
// afterwards the pen stands one character cell further on.
void HpglUC(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "UC", text);
  if (ps.polyMode) return;
  const Lettering l = lettering(ps);
  StrokeFrame body = l.frame;
  body.x = ps.penX;
  body.y = ps.penY;
  const double unitX = body.width / kGridAcross, unitY = body.height / kGridUp;
  {
    StrokeBracket bracket(ps);
    ItemReader items(frame.text());
    bool down = false, moved = true;
    double gx = 0, gy = 0;
    double value = 0;
    while (items.ReadDouble(value)) {
      if (!std::isfinite(value)) value = 0;
      if (value >= kPenDownCode || value <= -kPenDownCode) {
        down = value > 0;
        continue;
      }
      double dy = 0;
      if (!items.ReadDouble(dy)) break;
      double x = 0, y = 0;
      if (down) {
        bracket.Open();
        if (moved) {
          body.Page(gx * unitX, gy * unitY, x, y);
          Canvas(ps).Point(PathOp::kMoveTo, x, y, 2);
        }
        moved = false;
      } else {
        moved = true;
      }
      gx = std::fmax(-kGridMax, std::fmin(kGridMax, gx + value));
      gy = std::fmax(-kGridMax, std::fmin(kGridMax, gy + (std::isfinite(dy) ? dy : 0)));
      if (down) {
        body.Page(gx * unitX, gy * unitY, x, y);
        Canvas(ps).Point(PathOp::kLineTo, x, y, 2);
      }
    }
  }
  const double a = bounded(l.cell * (1 + ps.extraSpace));
  move_pen_by(ps, a * l.frame.alongX, a * l.frame.alongY);
}
