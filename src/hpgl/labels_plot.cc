// Label size, direction, spacing, slant and path relative to the plot (SR,
// DR, ES, SL, DV), character sets (CS, CA), the label buffer (BL, PB),
// symbol mode (SM), and labels whose control characters move the pen as a
// plotter moves it.
#include <cmath>
#include <cstring>
#include <string>

#include "hpgl/hpgl_internal.h"
#include "hpgl/text_internal.h"

namespace {

// A plotter unit is 0.025 mm.
constexpr double kCmPerPu = 0.0025;
constexpr double kPtPerCm = 10 * kPtPerMm;
// Font size in pt per cm of character width, as SI has it (25 mm per cm).
constexpr double kFontPtPerCm = 25.0 * kPtPerMm;
// The character cell across: Courier's advance, 0.6 of the font size (and
// 1.5 character widths, as on a plotter).
constexpr double kCellPerPt = 0.6;
// Lines are two character heights apart.
constexpr double kLinePerHeight = 2.0;
// Label height used for placement, per pt of font size (as LB).
constexpr double kLabelHeightPerPt = 0.67;
// Extra space and slant beyond these describe no readable text; they are
// held here so that no page coordinate leaves what a renderer can hold.
constexpr float kExtraMax = 100.0f;   // cells or lines
constexpr float kSlantMax = 100.0f;   // tangent: 89.4 degrees
constexpr double kExtraPtMax = 1000.0;  // pt added after a character

constexpr double kFontPtMax = 10000.0;  // largest relative font size, pt

// DR's direction is written with one decimal: it is scaled to this larger
// component so that the angle survives.
constexpr double kDirectionScale = 1000.0;

double round_to(double value, double step) { return std::round(value / step) * step; }

// Character width and height in cm from the SR percentages and P1, P2.
void relative_cell(const PlotState& ps, double& width, double& height) {
  width = std::fabs(ps.relSizeW) / 100.0 * std::fabs(ps.p2x - ps.p1x) * kCmPerPu;
  height = std::fabs(ps.relSizeH) / 100.0 * std::fabs(ps.p2y - ps.p1y) * kCmPerPu;
}

// The distance between label lines, pt.
double line_pt(const PlotState& ps, double size) {
  double height = ps.charH;
  if (ps.relSize) {
    double width = 0;
    relative_cell(ps, width, height);
  }
  const double line = height * kPtPerCm * kLinePerHeight;
  return line > 0 && std::isfinite(line) ? line : 1.2 * size;
}

// Unit vector of the text path in the label's own frame.
void path_vector(int path, double& x, double& y) {
  static constexpr double kX[4] = {1, 0, -1, 0};
  static constexpr double kY[4] = {0, -1, 0, 1};
  x = kX[path & 3];
  y = kY[path & 3];
}

}  // namespace

double LabelSizePt(PlotState& ps) {
  if (!ps.relSize) return ps.fontSize;
  double width = 0, height = 0;
  relative_cell(ps, width, height);
  double size = round_to(width * kFontPtPerCm, 0.01);
  // A font scaled by 0 cannot show or measure text, and glyphs of some
  // metres are beyond what the PDF and PNG renderer holds.
  if (!(size >= 0.01)) size = 0.01;
  if (!(size <= kFontPtMax)) size = kFontPtMax;
  ps.labelPt = size;
  ps.charW = static_cast<float>(width);
  ps.charH = static_cast<float>(height);
  const int whole = PlotTrunc(size);
  ps.fontSize = whole != 0 ? whole : 1;
  return size;
}

double ExtraAdvancePt(double extra) {
  return std::fmax(-kExtraPtMax, std::fmin(kExtraPtMax, extra));
}

void NoteLabelFont(PlotState& ps, const char* name, double size) {
  std::snprintf(ps.labelFontName, sizeof ps.labelFontName, "%s", name);
  ps.labelFontPt = size;
  ps.labelFontPage = ps.pageNo;
}

void EnsureLabelFont(PlotState& ps, int slot) {
  const double size = LabelSizePt(ps);
  const char* name = ps.fontTable[slot & 1].name;
  if (ps.labelFontPage == ps.pageNo && ps.labelFontPt == size &&
      std::strcmp(ps.labelFontName, name) == 0) {
    return;
  }
  Canvas(ps).Font(name, size);
  NoteLabelFont(ps, name, size);
}

void PlotTextReset(PlotState& ps) {
  ps.geom.crSet = false;
  ps.relSize = false;
  ps.relSizeW = ps.relSizeH = 0;
  ps.labelPt = 0;
  ps.extraSpace = ps.extraLine = 0;
  ps.slant = 0;
  ps.textPath = 0;
  ps.charSet[0] = ps.charSet[1] = kSetRoman8;
  ps.activeSet = 0;
  ps.proportional[0] = ps.proportional[1] = false;
  ps.termPrinted = false;
  if (ps.dialect->terminatorUntilIN) ps.labelTerm = kDefaultLabelTerm;
  ps.labelBuffer.clear();
  ps.symbolChar = 0;
}

void DrawLabelRuns(PlotState& ps, const char* text, bool mapped) {
  if (mapped && PlotStrokeLabels(ps)) {
    DrawStrokeLabel(ps, text);
    return;
  }
  if (ps.pathState == 2) {
    Canvas(ps).Stroke();
    ps.pathState = 0;
  }
  const double size = mapped ? LabelSizePt(ps) : ps.fontSize;
  const double cell = kCellPerPt * size;
  const double line = line_pt(ps, size);
  const int path = ps.textPath & 3;
  const bool across = path == 0 || path == 2;
  double px = 0, py = 0;
  path_vector(path, px, py);
  // Line feeds go to the right of the path: down for text running right.
  const double lx = py, ly = -px;
  LabelCursor cursor;
  cursor.advance = (across ? cell : line) * (1 + ps.extraSpace);
  cursor.feed = (across ? line : cell) * (1 + ps.extraLine);
  const double advance = cursor.advance;
  double& along = cursor.along;
  double& lines = cursor.lines;

  // The turn that the canvas gives the label, from the operands as written.
  LabelPlacement base;
  base.turned = ps.dirRun != 1.0f || ps.dirRise != 0;
  double cosT = 1, sinT = 0;
  if (base.turned) {
    TurnOperands(ps, base.rise, base.run);
    const double angle = std::atan2(round_to(PsNum(base.rise), 0.1), round_to(PsNum(base.run), 0.1));
    cosT = std::cos(angle);
    sinT = std::sin(angle);
  }
  base.slant = ps.slant;

  // Label origin as LB places it, per portion of text between control
  // characters, as a plotter places each portion like a label of its own.
  const LabelOrigin origin(ps.labelOrigin, size * kLabelHeightPerPt);
  // Whether the pen stays at the end of the text, so that the next label
  // continues it; otherwise it returns to where the label began. Text
  // running right does so when the label origin is at its start; characters
  // set one by one along another path always continue, as the columns of
  // vertical labels on plotters do.
  const bool concatenates = path != 0 || origin.h == 0;

  const double startX = ps.penX, startY = ps.penY;
  auto page_point = [&](double a, double l, double& x, double& y) {
    const double fx = a * px + l * lx;
    const double fy = a * py + l * ly;
    x = startX + fx * cosT - fy * sinT;
    y = startY + fx * sinT + fy * cosT;
  };

  std::string portion;
  int portionSet = ps.activeSet;  // the set of the portion's first character
  auto flush = [&]() {
    if (portion.empty()) return;
    // Command files keep the font that SS or SA chose.
    EnsureLabelFont(ps, mapped ? portionSet : ps.fontSlot);
    if (path == 0) {
      double x = 0, y = 0;
      page_point(along, lines, x, y);
      Canvas(ps).Point(PathOp::kMoveTo, x, y, 2);
      LabelPlacement place = base;
      origin.Place(place);
      if (ps.extraSpace != 0) {
        place.extra = ExtraAdvancePt(ps.extraSpace * cell);
        place.dx += place.widthFactor * static_cast<double>(portion.size()) * place.extra;
      }
      Canvas(ps).Label(portion.c_str(), place);
      if (concatenates) along += static_cast<double>(portion.size()) * advance;
    } else {
      // Characters one by one along the path, each upright.
      for (const char c : portion) {
        double x = 0, y = 0;
        page_point(along, lines, x, y);
        Canvas(ps).Point(PathOp::kMoveTo, x, y, 2);
        const char one[2] = {c, '\0'};
        Canvas(ps).Label(one, base);
        along += advance;
      }
      if (!concatenates) along = 0;
    }
    portion.clear();
  };

  WalkLabel(ps, text, mapped, cursor, flush, [&](unsigned char c) {
    const unsigned char code = mapped ? LabelCodeInSet(ps.charSet[ps.activeSet & 1], c) : c;
    if (code == 0) return;
    if (portion.empty()) portionSet = ps.activeSet;
    portion += static_cast<char>(code);
  });

  // The pen: at the end of the text when labels concatenate, else back.
  double endX = startX, endY = startY;
  if (concatenates) page_point(along, lines, endX, endY);
  Canvas(ps).Point(PathOp::kMoveTo, endX, endY, 2);
  ps.pathState = 1;
  if (ps.ptPerX != 0 && ps.ptPerY != 0) {
    ps.userX = static_cast<float>(ps.userX + (endX - startX) / ps.ptPerX);
    ps.userY = static_cast<float>(ps.userY + (endY - startY) / ps.ptPerY);
  }
  ps.penX = static_cast<float>(endX);
  ps.penY = static_cast<float>(endY);
}

void PlotSymbolAt(PlotState& ps) {
  if (ps.symbolChar == 0 || ps.polyMode) return;
  if (PlotStrokeLabels(ps)) {
    StrokeSymbolAt(ps);
    return;
  }
  const auto c = static_cast<unsigned char>(ps.symbolChar);
  char symbol[2] = {ps.symbolChar, '\0'};
  double size = ps.fontSize;
  LabelPlacement place;
  if (ps.dialect->symbolsAsLabels) {
    // Symbols turn and lean with the labels.
    place.turned = ps.dirRun != 1.0f || ps.dirRise != 0;
    if (place.turned) TurnOperands(ps, place.rise, place.run);
    place.slant = ps.slant;
    symbol[0] = static_cast<char>(LabelCodeInSet(ps.charSet[ps.activeSet & 1], c));
    if (symbol[0] == '\0') return;
    EnsureLabelFont(ps, ps.activeSet);
    size = LabelSizePt(ps);
  }
  // Centred on the point: half the width back, half the label height down.
  place.placed = true;
  place.dyWritten = true;
  place.dy = -0.5 * size * kLabelHeightPerPt;
  place.widthFactor = -0.5;
  Canvas(ps).Label(symbol, place);
  Canvas(ps).Point(PathOp::kMoveTo, ps.penX, ps.penY, 4);
}

// Relative character size: width and height in % of P2 - P1; none is the
// plotter's 0.75 and 1.5. The size follows later changes of P1 and P2.
void HpglSR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SR", text);
  float width = 0.75f, height = 1.5f;
  ItemReader items(frame.text());
  if (items.HasItem()) {
    if (!items.ReadFloat(width) || !items.ReadFloat(height)) return;
  }
  ps.relSize = true;
  ps.relSizeW = width;
  ps.relSizeH = height;
  const double size = LabelSizePt(ps);
  const char* name = ps.fontTable[ps.dialect->characterSets ? ps.activeSet & 1 : ps.fontSlot & 1].name;
  Canvas(ps).Font(name, size);
  NoteLabelFont(ps, name, size);
}

// Relative direction: run and rise in % of P2 - P1; none is horizontal.
void HpglDR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "DR", text);
  float run = 1, rise = 0;
  ItemReader items(frame.text());
  if (items.HasItem()) {
    if (!items.ReadFloat(run) || !items.ReadFloat(rise)) return;
  }
  double x = run / 100.0 * (ps.p2x - ps.p1x);
  double y = rise / 100.0 * (ps.p2y - ps.p1y);
  const double big = std::fmax(std::fabs(x), std::fabs(y));
  if (y == 0 && x > 0) {
    x = 1;  // horizontal: an unturned label
  } else if (big > 0 && std::isfinite(big)) {
    x = x / big * kDirectionScale;
    y = y / big * kDirectionScale;
  }
  ps.dirRun = static_cast<float>(x);
  ps.dirRise = static_cast<float>(y);
}

// Text path: 0 right, 1 down, 2 left, 3 up; none is 0.
void HpglDV(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "DV", text);
  int path = 0;
  ItemReader items(frame.text());
  if (items.HasItem() && !items.ReadInt(path)) return;
  if (path >= 0 && path <= 3) ps.textPath = path;
}

// Extra space: character cells added between characters and lines added
// between lines (negative narrows); none is 0, 0.
void HpglES(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "ES", text);
  float spaces = 0, lines = 0;
  ItemReader items(frame.text());
  if (items.HasItem() && !items.ReadFloat(spaces)) return;
  if (items.HasItem() && !items.ReadFloat(lines)) return;
  ps.extraSpace = std::fmax(-kExtraMax, std::fmin(kExtraMax, spaces));
  ps.extraLine = std::fmax(-kExtraMax, std::fmin(kExtraMax, lines));
}

// Slant: the tangent of the angle the characters lean right; none is 0.
void HpglSL(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SL", text);
  float slant = 0;
  ItemReader items(frame.text());
  if (items.HasItem() && !items.ReadFloat(slant)) return;
  ps.slant = std::fmax(-kSlantMax, std::fmin(kSlantMax, slant));
}

// Standard and alternate character set by number.
void HpglCS(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "CS", text);
  int number = 0;
  ItemReader items(frame.text());
  if (items.HasItem() && !items.ReadInt(number)) return;
  ps.charSet[0] = CharSetOfNumber(number);
}

void HpglCA(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "CA", text);
  int number = 0;
  ItemReader items(frame.text());
  if (items.HasItem() && !items.ReadInt(number)) return;
  ps.charSet[1] = CharSetOfNumber(number);
}

// Buffer label: keeps the text for PB, drawing nothing.
void HpglBL(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "BL", text);
  ps.labelBuffer = frame.text();
}

// Print buffered label: draws the text of the last BL as LB would.
void HpglPB(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PB", text);
  const std::string label = ps.labelBuffer;
  ps.dialect->drawLabel(ps, label.c_str());
}

// Symbol mode: the character right after SM is drawn at every point the pen
// reaches; SM alone ends it.
void HpglSM(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SM", text);
  const auto c = static_cast<unsigned char>(frame.text()[0]);
  ps.symbolChar = c > 32 && c != ';' && c != 127 ? static_cast<char>(c) : '\0';
}
