// Fills of plot files, as a plotter makes them: hatching (FT 3 and 4) in
// the pen's colour and width, shading (FT 10) as a tint of the pen's
// colour, other types in the pen's colour, and FP's choice of the even-odd
// or non-zero winding rule.
#include <algorithm>
#include <cmath>
#include <vector>

#include "hpgl/hpgl_internal.h"

namespace {

struct Pt {
  double x, y;
};

// The fill outline of the polygon buffer as closed subpaths of absolute
// points, as FP draws it: from the current point, every entry an edge, a
// marker closing the subpath and making the next entry a move.
std::vector<std::vector<Pt>> fill_paths(const PlotState& ps) {
  std::vector<std::vector<Pt>> paths(1);
  Pt at{ps.penX, ps.penY};
  paths.back().push_back(at);
  bool afterMarker = false;
  const int count = ps.polyCount;
  for (int n = 0; n < count; ++n) {
    const auto i = static_cast<std::size_t>(n);
    const int op = ps.polyOp[i];
    if (op == kOpSubEnd) {
      if (!paths.back().empty()) at = paths.back().front();
      afterMarker = true;
      continue;
    }
    const bool relative = (op & 2) != 0;
    at = relative ? Pt{at.x + ps.polyX[i], at.y + ps.polyY[i]} : Pt{ps.polyX[i], ps.polyY[i]};
    if (afterMarker) paths.emplace_back();
    paths.back().push_back(at);
    afterMarker = false;
  }
  return paths;
}

// Hatch lines closer than this, or than the pen is wide, overlap on the
// paper: such a fill is drawn solid, as it looks (pt).
constexpr double kSolidHatchSpacing = 0.5;

// Half the side of a square around the page origin, pt, that holds every
// sheet korvid writes, however the plot is turned or placed: hatching
// beyond it is never seen, and a polygon far off the page must not cost
// millions of lines.
double sheet_reach(const PlotState& ps) {
  const double plot = std::max(std::fabs(ps.plLength), std::fabs(ps.plWidth)) * kPtPerPu;
  return 2 * std::max({kA4LongPt, std::min(plot, kOwnPageMax)});
}

// Draws the hatch lines at `angle` degrees, `spacing` points apart, inside
// the outline by the fill rule. Lines lie on multiples of the spacing from
// the page origin, so neighbouring areas hatch in step.
void hatch(PlotState& ps, const std::vector<std::vector<Pt>>& paths, double spacing,
           double angle, bool evenOdd) {
  const double a = angle * M_PI / 180;
  const double dx = std::cos(a), dy = std::sin(a);  // along the lines
  const double nx = -dy, ny = dx;                   // across them
  struct Edge {
    double s0, t0, s1, t1;
  };
  std::vector<Edge> edges;
  double lo = HUGE_VAL, hi = -HUGE_VAL;
  for (const auto& path : paths) {
    for (std::size_t k = 0; k < path.size(); ++k) {
      const Pt& p = path[k];
      const Pt& q = path[(k + 1) % path.size()];
      const double ps0 = p.x * nx + p.y * ny, pt0 = p.x * dx + p.y * dy;
      const double ps1 = q.x * nx + q.y * ny, pt1 = q.x * dx + q.y * dy;
      if (!std::isfinite(ps0) || !std::isfinite(ps1) || !std::isfinite(pt0) || !std::isfinite(pt1)) {
        return;
      }
      lo = std::min({lo, ps0, ps1});
      hi = std::max({hi, ps0, ps1});
      if (ps0 != ps1) edges.push_back({ps0, pt0, ps1, pt1});
    }
  }
  if (edges.empty() || !(spacing > 0)) return;
  // Only lines that can cross the sheet, and only their part near it.
  const double reach = sheet_reach(ps) * std::sqrt(2.0);
  lo = std::max(lo, -reach);
  hi = std::min(hi, reach);
  // Bounded work whatever the file asks for: no more than about 4e6 edge
  // tests; a finer spacing is widened until it fits.
  const double work = static_cast<double>(edges.size());
  while ((hi - lo) / spacing * work > 4e6) spacing *= 2;
  const double first = std::ceil(lo / spacing);
  const double count = std::floor(hi / spacing) - first + 1;
  if (!(count > 0) || count > 4e6) return;  // also where lines lie too far out to count
  std::vector<std::pair<double, int>> cuts;
  for (long i = 0; i < static_cast<long>(count); ++i) {
    const double s = (first + static_cast<double>(i)) * spacing;
    cuts.clear();
    for (const Edge& e : edges) {
      const double smin = std::min(e.s0, e.s1), smax = std::max(e.s0, e.s1);
      if (s < smin || s >= smax) continue;
      const double t = e.t0 + (s - e.s0) / (e.s1 - e.s0) * (e.t1 - e.t0);
      cuts.emplace_back(t, e.s1 > e.s0 ? 1 : -1);
    }
    std::sort(cuts.begin(), cuts.end());
    // One line per stretch inside, however many edges it crosses there.
    int winding = 0;
    double from = 0;
    for (const auto& [t, direction] : cuts) {
      const bool wasInside = evenOdd ? (winding % 2) != 0 : winding != 0;
      winding += evenOdd ? 1 : direction;
      const bool inside = evenOdd ? (winding % 2) != 0 : winding != 0;
      if (inside && !wasInside) from = t;
      const double start = std::max(from, -reach), end = std::min(t, reach);
      if (!inside && wasInside && end > start) {
        Canvas(ps).Point(PathOp::kMoveTo, start * dx + s * nx, start * dy + s * ny, 2);
        Canvas(ps).Point(PathOp::kLineTo, end * dx + s * nx, end * dy + s * ny, 2);
      }
    }
  }
}

}  // namespace

void GeomPlotterColour(int pen, float rgb[3]) {
  // White, then black, red, green, yellow, blue, magenta, cyan; higher pens
  // take the seven colours in turn.
  constexpr float kPalette[8][3] = {
      {100, 100, 100}, {0, 0, 0},   {100, 0, 0},   {0, 100, 0},
      {100, 100, 0},   {0, 0, 100}, {100, 0, 100}, {0, 100, 100},
  };
  const int slot = pen <= 0 ? 0 : (pen - 1) % 7 + 1;
  for (int c = 0; c < 3; ++c) rgb[c] = kPalette[slot][c];
}

void GeomFillOptions(PlotState& ps, int type, ItemReader items) {
  if (type != 3 && type != 4) return;
  const int k = type - 3;
  float spacing = 0, angle = 0;
  if (!items.HasItem() || !items.ReadFloat(spacing)) return;
  ps.geom.hatchSpacing[k] = std::fabs(spacing);
  if (items.HasItem() && items.ReadFloat(angle)) ps.geom.hatchAngle[k] = angle;
}

void GeomPlotFileFill(PlotState& ps, const char* text) {
  int rule = 0;
  if (!ScanLeadingInt(text, rule)) rule = 0;
  const bool evenOdd = rule != 1;
  const int pen = (ps.pen >= 0 && ps.pen < kPenCount) ? ps.pen : 0;
  const float* rgb = ps.penColour[pen];
  if (ps.fillType == 3 || ps.fillType == 4) {
    const int k = ps.fillType - 3;
    double spacing = std::fabs(ps.geom.hatchSpacing[k] * ps.ptPerX);
    if (!(spacing > 0) || !std::isfinite(spacing)) {
      const double dx = ps.p2x - ps.p1x, dy = ps.p2y - ps.p1y;
      spacing = std::sqrt(dx * dx + dy * dy) * 0.01 * kPtPerPu;
    }
    const double width = ps.penWidth[pen] * kPtPerMm;
    if (spacing >= std::max(kSolidHatchSpacing, width)) {
      const auto paths = fill_paths(ps);
      Canvas(ps).OutlineBegin();
      Canvas(ps).PenStyle(rgb[0] / 100, rgb[1] / 100, rgb[2] / 100, width);
      Canvas(ps).Dash(nullptr, 0, /*bare=*/false);
      hatch(ps, paths, spacing, ps.geom.hatchAngle[k], evenOdd);
      if (ps.fillType == 4) hatch(ps, paths, spacing, ps.geom.hatchAngle[k] + 90, evenOdd);
      Canvas(ps).OutlineEnd();
      return;
    }
  }
  if (ps.fillType == 10) {
    // Shading lightens the pen's colour towards white.
    const double s = std::clamp(static_cast<double>(ps.shade), 0.0, 100.0) / 100;
    Canvas(ps).FillBeginRgb(1 - s * (1 - rgb[0] / 100.0), 1 - s * (1 - rgb[1] / 100.0),
                            1 - s * (1 - rgb[2] / 100.0));
  } else {
    Canvas(ps).FillBeginRgb(rgb[0] / 100, rgb[1] / 100, rgb[2] / 100);
  }
  PolyOutline(ps, /*fill=*/true);
  if (evenOdd) {
    Canvas(ps).FillEndEvenOdd();
  } else {
    Canvas(ps).FillEnd();
  }
}
