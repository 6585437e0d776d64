// Line and pen attributes of HP-GL/2: WU, UL, LA, NP, and the widths that
// PW gives relative to the P1-P2 diagonal.
#include <algorithm>
#include <cmath>

#include "hpgl/hpgl_internal.h"

namespace {

double diagonal_pu(const PlotState& ps) {
  const double dx = ps.p2x - ps.p1x;
  const double dy = ps.p2y - ps.p1y;
  return std::sqrt(dx * dx + dy * dy);
}

// A changed line attribute ends the open path but keeps the current point.
void stroke_open_path(PlotState& ps) {
  if ((ps.pathState == 1 || ps.pathState == 2) && !ps.polyMode) {
    Canvas(ps).StrokeMoveTo(ps.penX, ps.penY);
  }
}

}  // namespace

float GeomWidthMm(const PlotState& ps, float width) {
  if (ps.geom.widthUnit != 1) return width;
  const double mm = width / 100.0 * diagonal_pu(ps) / 40.0;
  return std::isfinite(mm) ? static_cast<float>(mm) : 0.0f;
}

void GeomLineStyle(PlotState& ps) {
  if (ps.outState < kOutPageOpen) return;  // the page start applies it
  stroke_open_path(ps);
  Canvas(ps).LineStyle(ps.geom.lineCap, ps.geom.lineJoin, ps.geom.miterLimit);
}

void GeomResetLines(PlotState& ps) {
  for (int t = 0; t < kUserLineTypes; ++t) ps.geom.userLine[t] = false;
  if (ps.geom.lineSet) {
    ps.geom.lineCap = kCapButt;
    ps.geom.lineJoin = kJoinMiter;
    ps.geom.miterLimit = 5;
    GeomLineStyle(ps);
  }
}

// Pen width unit: millimetres (0) or % of the P1-P2 diagonal (1). Every pen
// gets the unit's default width: 0.3527 mm, or 0.1 % of the diagonal.
void HpglWU(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "WU", text, FrameKind::kNoPage);
  int unit = 0;
  if (!ScanLeadingInt(frame.text(), unit)) unit = 0;
  if (unit != 0 && unit != 1) return;
  ps.geom.widthUnit = unit;
  const float width = unit == 1 ? GeomWidthMm(ps, 0.1f) : 0.3527f;
  PlotDefaultWidths(ps, width);
  ps.geom.penWidthSet = true;
  if (ps.outState < kOutPageOpen) return;
  stroke_open_path(ps);
  Canvas(ps).LineWidth(ps.penWidth[ps.pen] * kPtPerMm);
}

// User line type: index 1 to 8 (sign ignored), then dash, gap, dash, ... in
// any unit, kept as % of their sum; LT uses them from its next call on.
// Without parameters all types return to their defaults, with the index
// alone that type.
void HpglUL(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "UL", text, FrameKind::kNoPage);
  ItemReader items(frame.text());
  if (!items.HasItem()) {
    for (bool& user : ps.geom.userLine) user = false;
    return;
  }
  int index = 0;
  if (!items.ReadInt(index)) return;
  index = std::abs(index);
  if (index < 1 || index > 8) return;
  float gaps[kUserLineGaps];
  int count = 0;
  double sum = 0;
  while (items.HasItem()) {
    if (count == kUserLineGaps || !items.ReadFloat(gaps[count]) || gaps[count] < 0) return;
    sum += gaps[count++];
  }
  if (count == 0) {
    ps.geom.userLine[index] = false;
    return;
  }
  if (!(sum > 0) || !std::isfinite(sum)) return;
  ps.geom.userLine[index] = true;
  ps.geom.userCount[index] = count;
  for (int i = 0; i < count; ++i) {
    ps.geom.userSegments[index][i] = static_cast<float>(gaps[i] * 100 / sum);
  }
}

// Line attributes: kind 1 ends (1 butt, 2 square, 3 triangular, 4 round),
// kind 2 joins (1 mitered, 2 mitered and bevelled, 3 triangular, 4 round,
// 5 bevelled, 6 none), kind 3 the miter limit. Without parameters butt
// ends, mitered joins and a limit of 5. PostScript has no triangular ends
// or joins: they are drawn round.
void HpglLA(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "LA", text, FrameKind::kNoPage);
  ItemReader items(frame.text());
  PlotGeom& g = ps.geom;
  if (!items.HasItem()) {
    g.lineCap = kCapButt;
    g.lineJoin = kJoinMiter;
    g.miterLimit = 5;
  }
  int kind = 0;
  float value = 0;
  while (items.ReadInt(kind) && items.ReadFloat(value)) {
    const int v = PlotTrunc(value);
    if (kind == 1 && v >= 1 && v <= 4) {
      constexpr int kCaps[] = {kCapButt, kCapSquare, kCapRound, kCapRound};
      g.lineCap = kCaps[v - 1];
    } else if (kind == 2 && v >= 1 && v <= 6) {
      constexpr int kJoins[] = {kJoinMiter, kJoinMiter, kJoinRound,
                                kJoinRound, kJoinBevel, kJoinBevel};
      g.lineJoin = kJoins[v - 1];
    } else if (kind == 3 && value >= 1 && value <= 32767) {
      g.miterLimit = value;
    }
  }
  g.lineSet = true;
  GeomLineStyle(ps);
}

// Number of pens: korvid always has 256, each keeping its number; the
// palette size is only noted.
void HpglNP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "NP", text, FrameKind::kNoPage);
  int n = 0;
  if (!ScanLeadingInt(frame.text(), n)) n = 0;
  ps.geom.penCount = std::clamp(n, 0, kPenCount);
}
