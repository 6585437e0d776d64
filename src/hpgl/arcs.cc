// Arcs, circles through three points, Bezier curves, wedges, absolute
// rectangles and ticks: AA, AR, AT, RT, CT, BZ, BR, EW, WG, EA, RA, TL, XT,
// YT. Curves are drawn as chords in user units, so a scale that is not
// isotropic turns circles into ellipses, as on a plotter.
#include <algorithm>
#include <cmath>

#include "hpgl/hpgl_internal.h"

namespace {

constexpr double kDegree = M_PI / 180;
constexpr double kDefaultChord = 5;  // degrees

bool is_finite(double v) { return std::isfinite(v); }

// Cosine and sine with the rounding noise at multiples of 90 degrees
// removed, so that points on the axes are written without a "-0".
double clean(double v) { return std::fabs(v) < 1e-12 ? 0 : v; }
double cos_of(double a) { return clean(std::cos(a)); }
double sin_of(double a) { return clean(std::sin(a)); }

// The chord angle of an arc of radius r (user units): the command's own
// value or the default, read as an angle or, after CT1, as the largest
// distance of a chord from the arc.
double chord_angle(const PlotState& ps, bool given, double value, double r) {
  double angle = kDefaultChord;
  if (given) {
    if (ps.geom.chordMode == 1) {
      const double d = std::fabs(value);
      angle = (r > 0 && d < r) ? 2 * std::acos(1 - d / r) / kDegree : 180;
    } else {
      angle = std::fabs(value);
    }
  }
  if (!(angle >= 0.5)) angle = 0.5;  // NaN too
  return std::min(angle, 180.0);
}

// Draws or moves along an arc around (cx, cy) from the pen position,
// through `sweep` degrees in chords of at most `chord` degrees. The pen
// ends at the arc's end; with the pen up only that move is made.
void arc_from_pen(PlotState& ps, double cx, double cy, double sweep, double chord) {
  double sx = 0, sy = 0;
  GeomPosition(ps, sx, sy);
  const double r = std::hypot(sx - cx, sy - cy);
  const double a0 = std::atan2(sy - cy, sx - cx);
  if (!is_finite(r) || !is_finite(sweep) || !is_finite(cx) || !is_finite(cy)) return;
  sweep = std::clamp(sweep, -3600.0, 3600.0);  // ten turns draw nothing new
  const double steps = std::ceil(std::fabs(sweep) / chord - 1e-9);
  const int n = std::max(1, static_cast<int>(steps));
  for (int i = 1; i <= n; ++i) {
    if (i < n && !ps.penDown) continue;
    const double a = a0 + sweep * kDegree * i / n;
    const double x = i == n && sweep == 0 ? sx : cx + r * cos_of(a);
    const double y = i == n && sweep == 0 ? sy : cy + r * sin_of(a);
    GeomPenTo(ps, x, y);
  }
}

// AA and AR: centre (absolute or from the pen), sweep, optional chord.
void arc_command(PlotState& ps, const char* text, bool relative) {
  ItemReader items(text);
  double x = 0, y = 0, sweep = 0, chord = 0;
  if (!items.ReadDouble(x) || !items.ReadDouble(y) || !items.ReadDouble(sweep)) return;
  const bool chordGiven = items.ReadDouble(chord);
  double px = 0, py = 0;
  GeomPosition(ps, px, py);
  const double cx = relative ? px + x : x;
  const double cy = relative ? py + y : y;
  const double r = std::hypot(px - cx, py - cy);
  arc_from_pen(ps, cx, cy, sweep, chord_angle(ps, chordGiven, chord, r));
}

// AT and RT: an arc from the pen through an intermediate point to an end.
// Points in a line give a straight line; an end on the start gives the
// circle whose diameter reaches to the intermediate point.
void three_point_arc(PlotState& ps, const char* text, bool relative) {
  ItemReader items(text);
  double ix = 0, iy = 0, ex = 0, ey = 0, chord = 0;
  if (!items.ReadDouble(ix) || !items.ReadDouble(iy) || !items.ReadDouble(ex) ||
      !items.ReadDouble(ey)) {
    return;
  }
  const bool chordGiven = items.ReadDouble(chord);
  double sx = 0, sy = 0;
  GeomPosition(ps, sx, sy);
  if (relative) {
    ix += sx;
    iy += sy;
    ex += sx;
    ey += sy;
  }
  if (ex == sx && ey == sy) {
    const double cx = (sx + ix) / 2, cy = (sy + iy) / 2;
    arc_from_pen(ps, cx, cy, 360, chord_angle(ps, chordGiven, chord, std::hypot(ix - cx, iy - cy)));
    return;
  }
  // Circumcentre of start, intermediate and end.
  const double bx = ix - sx, by = iy - sy, cxr = ex - sx, cyr = ey - sy;
  const double d = 2 * (bx * cyr - by * cxr);
  const double scale = std::max({std::fabs(bx), std::fabs(by), std::fabs(cxr), std::fabs(cyr)});
  if (!(std::fabs(d) > 1e-12 * scale * scale)) {
    GeomPenTo(ps, ex, ey);
    return;
  }
  const double b2 = bx * bx + by * by, c2 = cxr * cxr + cyr * cyr;
  const double ux = (cyr * b2 - by * c2) / d;
  const double uy = (bx * c2 - cxr * b2) / d;
  const double cx = sx + ux, cy = sy + uy;
  const double a0 = std::atan2(sy - cy, sx - cx);
  auto turn = [a0](double a) {  // counterclockwise from the start, 0 .. 2 pi
    double t = std::fmod(a - a0, 2 * M_PI);
    return t < 0 ? t + 2 * M_PI : t;
  };
  const double ti = turn(std::atan2(iy - cy, ix - cx));
  const double te = turn(std::atan2(ey - cy, ex - cx));
  const double sweep = (ti < te ? te : te - 2 * M_PI) / kDegree;
  const double r = std::hypot(ux, uy);
  arc_from_pen(ps, cx, cy, sweep, chord_angle(ps, chordGiven, chord, r));
  // The end as given, not as the chords' arithmetic left it.
  if (ps.polyMode) PolyPenTo(ps, ex, ey, ps.penDown);
}

// Cubic Bezier curves, three points each (absolute, or relative to the
// curve's start), in an even number of chords so that the curve's middle
// is one of the points.
void bezier_command(PlotState& ps, const char* text, bool relative) {
  ItemReader items(text);
  double p[6];
  for (;;) {
    for (double& v : p) {
      if (!items.ReadDouble(v)) return;
    }
    double x0 = 0, y0 = 0;
    GeomPosition(ps, x0, y0);
    if (relative) {
      for (int i = 0; i < 6; i += 2) {
        p[i] += x0;
        p[i + 1] += y0;
      }
    }
    // Chords of about 4 points on the page along the control polygon.
    double length = 0;
    double lx = MapX(ps, x0), ly = MapY(ps, y0);
    for (int i = 0; i < 6; i += 2) {
      const double qx = MapX(ps, p[i]), qy = MapY(ps, p[i + 1]);
      length += std::hypot(qx - lx, qy - ly);
      lx = qx;
      ly = qy;
    }
    // Clamped as a double: a curve far off the page may be longer than any int.
    const double chords = std::ceil(length / 8);
    const int half = is_finite(chords) ? static_cast<int>(std::clamp(chords, 4.0, 64.0)) : 4;
    const int n = 2 * (ps.penDown ? half : 1);
    for (int i = 1; i <= n; ++i) {
      if (i < n && !ps.penDown) continue;
      const double t = static_cast<double>(i) / n, s = 1 - t;
      const double b0 = s * s * s, b1 = 3 * s * s * t, b2 = 3 * s * t * t, b3 = t * t * t;
      const double x = i == n ? p[4] : b0 * x0 + b1 * p[0] + b2 * p[2] + b3 * p[4];
      const double y = i == n ? p[5] : b0 * y0 + b1 * p[1] + b2 * p[3] + b3 * p[5];
      GeomPenTo(ps, x, y);
    }
  }
}

// Replaces the polygon buffer by a wedge around the current point: radius,
// start angle and sweep in degrees; a negative radius starts opposite. A
// sweep of a full turn or more is a circle without radii.
bool wedge_outline(PlotState& ps, const char* text) {
  ItemReader items(text);
  double r = 0, start = 0, sweep = 0, chord = 0;
  if (!items.ReadDouble(r) || !items.ReadDouble(start) || !items.ReadDouble(sweep)) return false;
  const bool chordGiven = items.ReadDouble(chord);
  if (!is_finite(r) || !is_finite(start) || !is_finite(sweep)) return false;
  if (r < 0) {
    r = -r;
    start += 180;
  }
  sweep = std::clamp(sweep, -360.0, 360.0);
  const double step = chord_angle(ps, chordGiven, chord, r);
  const int n = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / step - 1e-9)));
  const double cx = ps.userX, cy = ps.userY;
  const bool circle = std::fabs(sweep) >= 360;
  ps.polyCount = 0;
  PolyAppend(ps, ps.penX, ps.penY, kOpMoveTo);
  for (int i = 0; i <= n; ++i) {
    const double a = (start + sweep * i / n) * kDegree;
    const int op = (i == 0 && circle) ? kOpMoveTo : kOpLineTo;
    PolyAppend(ps, MapX(ps, cx + r * cos_of(a)), MapY(ps, cy + r * sin_of(a)), op);
  }
  if (!circle) PolyAppend(ps, ps.penX, ps.penY, kOpLineTo);
  ps.polyMode = false;
  return true;
}

// Replaces the polygon buffer by the rectangle from the current point to
// the absolute corner (x, y).
bool corner_rectangle(PlotState& ps, const char* text) {
  ItemReader items(text);
  float x = 0, y = 0;
  if (!items.ReadFloat(x) || !items.ReadFloat(y)) return false;
  const double xr = MapX(ps, x), yr = MapY(ps, y);
  PolyRectangle(ps, xr, yr);
  ps.polyMode = false;
  return true;
}

// A tick through the current point: `up` and `down` points along (dx, dy).
void tick(PlotState& ps, double up, double down, bool vertical) {
  if (ps.polyMode) return;
  const double x0 = vertical ? ps.penX : ps.penX + up;
  const double y0 = vertical ? ps.penY + up : ps.penY;
  const double x1 = vertical ? ps.penX : ps.penX - down;
  const double y1 = vertical ? ps.penY - down : ps.penY;
  Canvas(ps).Point(PathOp::kMoveTo, x0, y0, 4);
  Canvas(ps).Point(PathOp::kLineTo, x1, y1, 4);
  Canvas(ps).Point(PathOp::kMoveTo, ps.penX, ps.penY, 4);
  ps.pathState = 2;
}

}  // namespace

void GeomPosition(const PlotState& ps, double& x, double& y) {
  x = ps.polyMode ? ps.geom.polyAtX : ps.userX;
  y = ps.polyMode ? ps.geom.polyAtY : ps.userY;
}

void GeomPenTo(PlotState& ps, double x, double y) {
  const double px = MapX(ps, x);
  const double py = MapY(ps, y);
  if (!is_finite(px) || !is_finite(py)) return;
  if (ps.polyMode) {
    if (PolyAppend(ps, px, py, ps.penDown ? kOpLineTo : kOpMoveTo)) {
      PolyPenTo(ps, x, y, ps.penDown);
    }
    return;
  }
  if (ps.penDown) {
    if (ps.pathState == 0) Canvas(ps).Point(PathOp::kMoveTo, ps.penX, ps.penY, 4);
    Canvas(ps).Point(PathOp::kLineTo, px, py, 4);
    ps.pathState = 2;
  } else {
    if (ps.pathState == 2) {
      Canvas(ps).Stroke();
      ps.pathState = 0;
    }
    Canvas(ps).Point(PathOp::kMoveTo, px, py, 4);
    ps.pathState = 1;
  }
  ps.penX = static_cast<float>(px);
  ps.penY = static_cast<float>(py);
  ps.userX = static_cast<float>(x);
  ps.userY = static_cast<float>(y);
}

// Arc absolute: around a centre in user units, from the pen.
void HpglAA(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "AA", text);
  arc_command(ps, frame.text(), /*relative=*/false);
}

// Arc relative: the centre is given from the pen.
void HpglAR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "AR", text);
  arc_command(ps, frame.text(), /*relative=*/true);
}

// Arc through three points, absolute.
void HpglAT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "AT", text);
  three_point_arc(ps, frame.text(), /*relative=*/false);
}

// Arc through three points, the other two given from the pen.
void HpglRT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "RT", text);
  three_point_arc(ps, frame.text(), /*relative=*/true);
}

// Chord tolerance: how the chord parameters of arcs and wedges are read.
void HpglCT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "CT", text, FrameKind::kNoPage);
  int mode = 0;
  if (!ScanLeadingInt(frame.text(), mode)) mode = 0;
  if (mode == 0 || mode == 1) ps.geom.chordMode = mode;
}

// Bezier curves, absolute.
void HpglBZ(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "BZ", text);
  bezier_command(ps, frame.text(), /*relative=*/false);
}

// Bezier curves, each given from its start.
void HpglBR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "BR", text);
  bezier_command(ps, frame.text(), /*relative=*/true);
}

// Edge wedge: the outline of a pie slice around the current point.
void HpglEW(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "EW", text);
  if (PolyRefuses(ps, "EW")) return;
  if (wedge_outline(ps, frame.text())) HpglEP(ps, "");
}

// Fill wedge: the pie slice filled as FP fills.
void HpglWG(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "WG", text);
  if (PolyRefuses(ps, "WG")) return;
  if (wedge_outline(ps, frame.text())) HpglFP(ps, "");
}

// Edge rectangle to an absolute corner.
void HpglEA(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "EA", text);
  if (PolyRefuses(ps, "EA")) return;
  if (corner_rectangle(ps, frame.text())) HpglEP(ps, "");
}

// Fill rectangle to an absolute corner.
void HpglRA(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "RA", text);
  if (PolyRefuses(ps, "RA")) return;
  if (corner_rectangle(ps, frame.text())) HpglFP(ps, "");
}

// Tick length: up (right) and down (left) in % of the P1-P2 extent across
// the tick; without parameters 0.5 each, with one the other is 0.
void HpglTL(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "TL", text, FrameKind::kNoPage);
  ItemReader items(frame.text());
  float plus = 0, minus = 0;
  if (!items.HasItem()) {
    ps.geom.tickPlus = ps.geom.tickMinus = 0.5f;
    return;
  }
  if (!items.ReadFloat(plus)) return;
  if (items.HasItem() && !items.ReadFloat(minus)) return;
  ps.geom.tickPlus = plus;
  ps.geom.tickMinus = minus;
}

// X tick: a vertical tick at the current point.
void HpglXT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "XT", text);
  const double across = std::fabs(ps.p2y - ps.p1y) * kPtPerPu / 100;
  tick(ps, ps.geom.tickPlus * across, ps.geom.tickMinus * across, /*vertical=*/true);
}

// Y tick: a horizontal tick at the current point.
void HpglYT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "YT", text);
  const double across = std::fabs(ps.p2x - ps.p1x) * kPtPerPu / 100;
  tick(ps, ps.geom.tickPlus * across, ps.geom.tickMinus * across, /*vertical=*/false);
}
