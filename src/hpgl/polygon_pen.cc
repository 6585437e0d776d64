// Where the pen stands while a plot file's polygon mode records, and what a
// plotter makes of a circle there; the count of commands a plot file's page
// does not show.
//
// A plotter moves its pen while it records a polygon: a pen-up move begins a
// new subpolygon at the pen's new place, and so does the first point after
// PM1 or after a circle. A circle is a subpolygon of its own around the pen;
// an open subpolygon with lines is closed first by a point at its start,
// which takes the pen, and the circle, there. KiCad writes every round pad
// as a move to the pad's edge, PM0, a pen-up move to its centre and CI.
#include <cmath>
#include <string>

#include "hpgl/hpgl_internal.h"

namespace {

bool append(PlotState& ps, double x, double y, int op) {
  if (!std::isfinite(x) || !std::isfinite(y)) return false;
  return PolyAppend(ps, x, y, op);
}

// The slot of a mnemonic of two capitals, or -1.
int slot_of(const char* mnemonic) {
  if (mnemonic == nullptr) return -1;
  const char a = mnemonic[0];
  const char b = a != '\0' ? mnemonic[1] : '\0';
  if (a < 'A' || a > 'Z' || b < 'A' || b > 'Z') return -1;
  return (a - 'A') * 26 + (b - 'A');
}

}  // namespace

void PolyPenTo(PlotState& ps, double x, double y, bool drawn) {
  PlotGeom& g = ps.geom;
  g.polyAtX = x;
  g.polyAtY = y;
  if (!ps.dialect->penInPolygon) return;
  if (!drawn || g.subNext) {
    g.subStartX = x;
    g.subStartY = y;
    g.subDrawn = false;
    g.subNext = false;
  } else {
    g.subDrawn = true;
  }
}

bool PolyStartsAnew(const PlotState& ps) {
  return ps.dialect->penInPolygon && ps.polyMode && ps.geom.subNext;
}

bool PolyPenUpMove(PlotState& ps, double x, double y) {
  const double px = MapX(ps, x), py = MapY(ps, y);
  const int n = ps.polyCount;
  const int last = n > 0 ? ps.polyOp[static_cast<std::size_t>(n - 1)] : kOpSubEnd;
  const bool lastMoves = n > 0 && last != kOpSubEnd && (last & 1) == 0;
  if (lastMoves && n >= 2 && ps.polyOp[static_cast<std::size_t>(n - 2)] == kOpSubEnd) {
    // A subpolygon of one move and no line is no area: the pen only went on.
    if (!std::isfinite(px) || !std::isfinite(py)) return false;
    ps.polyX[static_cast<std::size_t>(n - 1)] = static_cast<float>(px);
    ps.polyY[static_cast<std::size_t>(n - 1)] = static_cast<float>(py);
    ps.polyOp[static_cast<std::size_t>(n - 1)] = kOpMoveTo;
  } else {
    // The marker keeps the move out of the subpolygon before it: a fill
    // would make it an edge there. A marker first in the buffer keeps the
    // move from becoming a line from the pen.
    if ((n == 0 || last != kOpSubEnd) && !append(ps, 0, 0, kOpSubEnd)) return false;
    if (!append(ps, px, py, kOpMoveTo)) return false;
  }
  PolyPenTo(ps, x, y, /*drawn=*/false);
  return true;
}

void PolyBegin(PlotState& ps) {
  PlotGeom& g = ps.geom;
  g.subStartX = g.polyAtX;
  g.subStartY = g.polyAtY;
  g.subDrawn = false;
  g.subNext = false;
}

void PolyCloseSub(PlotState& ps) {
  if (!ps.dialect->penInPolygon || !ps.polyMode) return;
  PlotGeom& g = ps.geom;
  if (g.subDrawn) {
    g.polyAtX = g.subStartX;
    g.polyAtY = g.subStartY;
  }
  g.subDrawn = false;
  g.subNext = true;
}

void PolyCircle(PlotState& ps, double r) {
  PlotGeom& g = ps.geom;
  double cx = g.polyAtX, cy = g.polyAtY;
  bool closing = false;
  if (g.subDrawn) {
    // HP-GL/2 closes the open subpolygon by a point at its start; the pen,
    // and with it the circle, goes there.
    cx = g.subStartX;
    cy = g.subStartY;
    closing = cx != g.polyAtX || cy != g.polyAtY;
  }
  g.polyAtX = g.subStartX = cx;
  g.polyAtY = g.subStartY = cy;
  g.subDrawn = false;
  g.subNext = true;
  ps.penDown = false;
  if (closing && !append(ps, MapX(ps, cx), MapY(ps, cy), kOpLineTo)) return;
  // What the buffer held before ends here, so the circle is a subpolygon of
  // its own: an area on its own in a fill, not joined to the lines before.
  if (ps.polyCount > 0 && ps.polyOp[static_cast<std::size_t>(ps.polyCount - 1)] != kOpSubEnd &&
      !append(ps, 0, 0, kOpSubEnd)) {
    return;
  }
  // 5-degree chords as CI draws elsewhere; the last point is the first, so
  // that an edged circle closes exactly.
  const double x0 = MapX(ps, cx + r), y0 = MapY(ps, cy);
  if (!append(ps, x0, y0, kOpMoveTo)) return;
  for (int a = 5; a < 360; a += 5) {
    const double angle = a * M_PI / 180;
    if (!append(ps, MapX(ps, cx + r * std::cos(angle)), MapY(ps, cy + r * std::sin(angle)),
                kOpLineTo)) {
      return;
    }
  }
  if (!append(ps, x0, y0, kOpLineTo)) return;
  (void)append(ps, 0, 0, kOpSubEnd);
}

bool PolyRefuses(PlotState& ps, const char* mnemonic) {
  if (!ps.dialect->noShapesInPolygon || !ps.polyMode) return false;
  PlotNotDrawn(ps, mnemonic);
  return true;
}

void PlotNotDrawn(PlotState& ps, const char* mnemonic) {
  const int slot = slot_of(mnemonic);
  if (slot < 0) return;
  int& count = ps.notDrawn[static_cast<std::size_t>(slot)];
  if (count < 2147483647) ++count;
}

std::string PlotNotDrawnLine(const PlotState& ps) {
  std::string line;
  for (std::size_t slot = 0; slot < ps.notDrawn.size(); ++slot) {
    const int count = ps.notDrawn[slot];
    if (count == 0) continue;
    line += line.empty() ? "Nicht gezeichnete Befehle: " : ", ";
    line += static_cast<char>('A' + slot / 26);
    line += static_cast<char>('A' + slot % 26);
    line += ' ';
    line += std::to_string(count);
  }
  if (!line.empty()) line += '\n';
  return line;
}
