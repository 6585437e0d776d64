// Pens, colours and line types: SP, PW, PC, CR, LT.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "hpgl/hpgl_internal.h"

namespace {

// Red, green, blue in percent of pens 0 to 15; pen 0 is white, pen 1 black.
constexpr float kDefaultColours[16][3] = {
    {100, 100, 100}, {0, 0, 0},   {66, 0, 0},     {0, 66, 0},
    {66, 66, 0},     {0, 0, 66},  {66, 0, 66},    {0, 66, 66},
    {66, 66, 66},    {33, 33, 33}, {100, 0, 100}, {0, 100, 0},
    {100, 100, 0},   {0, 0, 100}, {100, 0, 100},  {0, 100, 100},
};

// Dash and gap lengths of line types 1 to 8 in percent of the pattern length.
struct LinePattern {
  int count;
  float segments[8];
};
constexpr LinePattern kLinePatterns[9] = {
    {0, {}},
    {2, {0, 100}},
    {2, {50, 50}},
    {2, {70, 30}},
    {4, {80, 10, 0, 10}},
    {4, {70, 10, 10, 10}},
    {6, {50, 10, 10, 10, 10, 10}},
    {6, {70, 10, 0, 10, 0, 10}},
    {8, {50, 10, 0, 10, 10, 10, 0, 10}},
};
static_assert(std::size(kLinePatterns) == 9, "line types 0 to 8");

bool valid_pen(int n) { return n >= 0 && n < kPenCount; }

// A changed pen ends the open path but keeps the current point.
void stroke_for_pen_change(PlotState& ps) {
  if ((ps.pathState == 1 || ps.pathState == 2) && !ps.polyMode) {
    Canvas(ps).StrokeMoveTo(ps.penX, ps.penY);
  }
}

// The user's pens hold for plot files only: command files keep theirs.
bool pen_controls_apply(const PlotState& ps) { return ps.dialect->ownSheets; }

// The user's colour of a pen in place of `rgb`, if there is one; black for
// every pen but pen 0 under -B.
void user_colour(const PlotState& ps, int pen, float rgb[3]) {
  if (!pen_controls_apply(ps)) return;
  const PenControls& user = ps.penControls;
  if (user.hasColour[pen]) std::copy(user.colour[pen].begin(), user.colour[pen].end(), rgb);
  if (user.black && pen != 0) std::fill(rgb, rgb + 3, 0.0f);
}

// What the file set, with the user's pens over it where they override it
// (-X), and black under -B whatever the file said.
void user_colour_over_file(PlotState& ps, int pen) {
  if (!valid_pen(pen) || !pen_controls_apply(ps)) return;
  const PenControls& user = ps.penControls;
  float* rgb = ps.penColour[pen];
  if (user.override && user.hasColour[pen])
    std::copy(user.colour[pen].begin(), user.colour[pen].end(), rgb);
  if (user.black && pen != 0) std::fill(rgb, rgb + 3, 0.0f);
}

void user_widths_over_file(PlotState& ps) {
  if (!pen_controls_apply(ps) || !ps.penControls.override) return;
  for (int n = 0; n < kPenCount; ++n)
    if (ps.penControls.width[n] >= 0) ps.penWidth[n] = ps.penControls.width[n];
}

}  // namespace

void PlotDefaultColour(PlotState& ps, int pen) {
  if (!valid_pen(pen)) return;
  if (ps.dialect->plotterPalette) {
    GeomPlotterColour(pen, ps.penColour[pen]);
  } else {
    for (int c = 0; c < 3; ++c) {
      ps.penColour[pen][c] = (pen < 16) ? kDefaultColours[pen][c] : 0.0f;
    }
  }
  user_colour(ps, pen, ps.penColour[pen]);
}

void PlotDefaultWidths(PlotState& ps, float width) {
  std::fill(std::begin(ps.penWidth), std::end(ps.penWidth), width);
  if (!pen_controls_apply(ps)) return;
  for (int n = 0; n < kPenCount; ++n)
    if (ps.penControls.width[n] >= 0) ps.penWidth[n] = ps.penControls.width[n];
}

// Select pen: writes its colour and width; numbers out of range select pen 0.
void HpglSP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SP", text);
  if (ps.pathState == 2 && !ps.polyMode) Canvas(ps).StrokeMoveTo(ps.penX, ps.penY);
  ps.pen = 0;
  int n = 0;
  if (ScanLeadingInt(frame.text(), n)) ps.pen = n;
  if (!valid_pen(ps.pen)) ps.pen = 0;
  const float* rgb = ps.penColour[ps.pen];
  Canvas(ps).PenStyle(rgb[0] / 100, rgb[1] / 100, rgb[2] / 100,
                      ps.penWidth[ps.pen] * kPtPerMm);
  ps.geom.penColourSet = true;
}

// Pen width in mm: all pens, or one pen; only the selected pen's width is
// written.
namespace {

void set_pen_width(PlotState& ps, const char* text) {
  ItemReader items(text);
  float w = 0;
  if (!items.ReadFloat(w)) {
    if (ps.geom.widthUnit == 1) {
      // Relative widths default to 0.1 % of the P1-P2 diagonal.
      const float relative = GeomWidthMm(ps, 0.1f);
      PlotDefaultWidths(ps, relative);
      Canvas(ps).LineWidth(ps.penWidth[ps.pen] * kPtPerMm);
      return;
    }
    PlotDefaultWidths(ps, 0.3527f);
    if (ps.penWidth[ps.pen] == 0.3527f)
      Canvas(ps).LineWidthDefault();
    else
      Canvas(ps).LineWidth(ps.penWidth[ps.pen] * kPtPerMm);
    return;
  }
  if (w < 0) w = 0;
  w = GeomWidthMm(ps, w);
  const double wpt = w * kPtPerMm;
  int n = 0;
  if (!items.ReadInt(n)) {
    std::fill(std::begin(ps.penWidth), std::end(ps.penWidth), w);
    Canvas(ps).LineWidth(wpt);
    return;
  }
  if (!valid_pen(n)) return;
  ps.penWidth[n] = w;
  if (n == ps.pen) Canvas(ps).LineWidth(wpt);
}

}  // namespace

void HpglPW(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PW", text);
  stroke_for_pen_change(ps);
  ps.geom.penWidthSet = true;
  const float before = ps.penWidth[ps.pen];
  set_pen_width(ps, frame.text());
  // The user's widths stand over the file's where they override them.
  if (!pen_controls_apply(ps) || !ps.penControls.override) return;
  user_widths_over_file(ps);
  if (ps.penWidth[ps.pen] != before) Canvas(ps).LineWidth(ps.penWidth[ps.pen] * kPtPerMm);
}

// Pen colour: red, green, blue in the CR range, stored in percent. In
// command files it takes effect at the next SP or FP; a plotter changes the
// colour of the pen in its hand at once, and plot files rely on that
// (gnuplot's colour terminals set a colour for the selected pen and draw).
namespace {

void set_pen_colour(PlotState& ps, const char* text) {
  ItemReader items(text);
  int n = 0;
  if (!items.ReadInt(n)) {
    for (int pen = 0; pen < 16; ++pen) PlotDefaultColour(ps, pen);
    return;
  }
  if (!valid_pen(n)) return;
  float rgb[3];
  for (int c = 0; c < 3; ++c) {
    if (!items.ReadFloat(rgb[c])) {
      if (c == 0) PlotDefaultColour(ps, n);
      return;
    }
    const float lo = std::min(ps.blackRef[c], ps.whiteRef[c]);
    const float hi = std::max(ps.blackRef[c], ps.whiteRef[c]);
    rgb[c] = std::clamp(rgb[c], lo, hi);
  }
  // CR never leaves a range without extent, so the division is safe.
  for (int c = 0; c < 3; ++c) {
    ps.penColour[n][c] =
        (rgb[c] - ps.blackRef[c]) * 100 / (ps.whiteRef[c] - ps.blackRef[c]);
  }
}

}  // namespace

void HpglPC(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PC", text);
  stroke_for_pen_change(ps);
  float before[3];
  std::copy(std::begin(ps.penColour[ps.pen]), std::end(ps.penColour[ps.pen]), before);
  set_pen_colour(ps, frame.text());
  for (int pen = 0; pen < kPenCount; ++pen) user_colour_over_file(ps, pen);
  if (!ps.dialect->penColourAtOnce) return;
  const float* rgb = ps.penColour[ps.pen];
  if (std::equal(rgb, rgb + 3, before)) return;
  Canvas(ps).PenStyle(rgb[0] / 100, rgb[1] / 100, rgb[2] / 100,
                      ps.penWidth[ps.pen] * kPtPerMm);
  ps.geom.penColourSet = true;
}

// Colour range: black and white references for red, green and blue. A set
// in which some white equals its black is ignored, as PC would have to
// divide by the range.
void HpglCR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "CR", text);
  ItemReader items(frame.text());
  float refs[6];
  for (float& ref : refs) {
    if (!items.ReadFloat(ref)) return;
  }
  for (int c = 0; c < 3; ++c) {
    if (refs[2 * c] == refs[2 * c + 1]) return;
  }
  for (int c = 0; c < 3; ++c) {
    ps.blackRef[c] = refs[2 * c];
    ps.whiteRef[c] = refs[2 * c + 1];
  }
}

// Line type: one of nine dash patterns, scaled by the pattern length and
// never shorter than the pen is wide.
void HpglLT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "LT", text);
  if (ps.pathState == 2 && !ps.polyMode) {
    Canvas(ps).Stroke();
    ps.pathState = 0;
  }
  ItemReader items(frame.text());
  if (!items.HasItem()) {
    Canvas(ps).Dash(nullptr, 0, /*bare=*/true);
    ps.geom.dashCount = 0;
    return;
  }
  int type = 0;
  if (!items.ReadInt(type) || type < -8 || type > 8) return;
  type = std::abs(type);
  float len = ps.patLength;
  int mode = ps.patMode;
  if (items.HasItem()) {
    if (!items.ReadFloat(len) || len <= 0) return;
    ps.patLength = len;
    if (items.HasItem() && (!items.ReadInt(mode) || mode < 0 || mode > 1)) return;
  }
  ps.lineType = type;
  ps.patMode = mode;

  // Pattern length in plotter units: millimetres, or percent of the P1-P2
  // diagonal (4 percent when none was given).
  double patternPu = 0;
  if (len > 0 && mode == 1) {
    patternPu = len * 40.0;
  } else {
    const float dx = ps.p2x - ps.p1x;
    const float dy = ps.p2y - ps.p1y;
    patternPu = std::sqrt(static_cast<double>(dx * dx + dy * dy)) *
                (len > 0 ? len : 4.0f) * 0.01;
  }
  const double minimum = ps.penWidth[ps.pen] * 2.83464;
  // A type that UL redefined uses the file's pattern.
  int count = kLinePatterns[type].count;
  const float* segments = kLinePatterns[type].segments;
  if (ps.geom.userLine[type]) {
    count = ps.geom.userCount[type];
    segments = ps.geom.userSegments[type];
  }
  double lengths[kUserLineGaps] = {};
  for (int i = 0; i < count && i < kUserLineGaps; ++i) {
    const double segment = segments[i] * patternPu * 0.00070866;
    lengths[i] = std::max(segment, minimum);
  }
  Canvas(ps).Dash(lengths, count, /*bare=*/false);
  ps.geom.dashCount = std::min(count, kUserLineGaps);
  std::copy(lengths, lengths + ps.geom.dashCount, ps.geom.dash);
}
