// GL: contour lines and filled areas of a field plane at one level. Every
// grid cell is split into two triangles, each triangle is cut linearly
// against the level, and the pieces are chained into closed loops that the
// interpreter draws as one polygon.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>
#include <utility>

#include "charts/charts.h"
#include "charts/charts_internal.h"
#include "context/console.h"
#include "context/run_context.h"
#include "fields/fields.h"
#include "hpgl/hpgl.h"

namespace {

/// Most segments one GL may collect.
constexpr int kMaxSegments = 10000;
/// Tolerance factor used when the program-wide one is not a finite number.
constexpr float kBuiltInTolerance = 0.001f;

constexpr int kModeEdge = 1;
constexpr int kModeFill = 2;

/// A grid corner: its place in user units and its value minus the level.
struct Corner {
  float x, y, d;
};

/// Keeps a coordinate inside the float range, so that no infinity or NaN
/// can reach a formatted command.
float finite_or_clamped(double v) {
  if (std::isnan(v)) return 0.0f;
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(v);
}

/// Coordinate of grid index `index` on an axis.
float grid_coordinate(float start, long long index, float step) {
  const float v = start + static_cast<float>(index) * step;
  return std::isfinite(v) ? v : finite_or_clamped(static_cast<double>(start) +
                                                  static_cast<double>(index) * step);
}

/// Value minus level. A value that is not a number counts as lying on the
/// level (so not above it, and a crossing lands on its corner); overflow
/// keeps its side. The interpolation below then never divides 0 by 0.
float level_offset(float value, float level) {
  const float d = value - level;
  if (std::isnan(d)) return 0.0f;
  return finite_or_clamped(d);
}

/// Point at t (0 ... 1) of the way from pa to pb.
float along(float pa, float pb, float t) {
  const float v = pa + t * (pb - pa);
  if (std::isfinite(v)) return v;
  return finite_or_clamped(static_cast<double>(pa) +
                           static_cast<double>(t) * (static_cast<double>(pb) - pa));
}

/// Where the linear interpolation between a and b is 0; called only for an
/// edge with one corner above the level and one not, so the divisor is never 0.
Corner crossing(const Corner& a, const Corner& b) {
  const float diff = a.d - b.d;
  float t = a.d / diff;
  if (!std::isfinite(diff)) {
    t = static_cast<float>(static_cast<double>(a.d) /
                           (static_cast<double>(a.d) - static_cast<double>(b.d)));
  }
  return {along(a.x, b.x, t), along(a.y, b.y, t), 0.0f};
}

void AddSeg(ContourTable& table, const Corner& from, const Corner& to, int kind) {
  if (table.segCount >= kMaxSegments) {
    ShowMsg("GL: Maximalzahl der Liniensegmente \374berschritten!\n");
    throw RunExit{1};
  }
  table.SegTable[static_cast<std::size_t>(table.segCount++)] =
      ContourSeg{from.x, from.y, to.x, to.y, kind, 0};
}

/// Cuts the triangle p1, p2, p3 (counter-clockwise for positive steps)
/// against the level. Border pieces of edges p1-p2 and p2-p3 come only where
/// those edges lie on the grid border, and always before the contour piece.
void TriSeg(ContourTable& table, const Corner& p1, const Corner& p2, const Corner& p3,
            bool border12, bool border23) {
  constexpr int kBorder = 0;
  constexpr int kContour = 1;
  const int above = (p1.d > 0.0f ? 4 : 0) | (p2.d > 0.0f ? 2 : 0) | (p3.d > 0.0f ? 1 : 0);
  switch (above) {
    case 7:  // + + +
      if (border12) AddSeg(table, p1, p2, kBorder);
      if (border23) AddSeg(table, p2, p3, kBorder);
      break;
    case 6: {  // + + -
      const Corner q23 = crossing(p2, p3);
      if (border12) AddSeg(table, p1, p2, kBorder);
      if (border23) AddSeg(table, p2, q23, kBorder);
      AddSeg(table, q23, crossing(p1, p3), kContour);
      break;
    }
    case 5: {  // + - +
      const Corner q12 = crossing(p1, p2);
      const Corner q23 = crossing(p2, p3);
      if (border12) AddSeg(table, p1, q12, kBorder);
      if (border23) AddSeg(table, q23, p3, kBorder);
      AddSeg(table, q12, q23, kContour);
      break;
    }
    case 4: {  // + - -
      const Corner q12 = crossing(p1, p2);
      if (border12) AddSeg(table, p1, q12, kBorder);
      AddSeg(table, q12, crossing(p1, p3), kContour);
      break;
    }
    case 3: {  // - + +
      const Corner q12 = crossing(p1, p2);
      if (border12) AddSeg(table, q12, p2, kBorder);
      if (border23) AddSeg(table, p2, p3, kBorder);
      AddSeg(table, crossing(p1, p3), q12, kContour);
      break;
    }
    case 2: {  // - + -
      const Corner q12 = crossing(p1, p2);
      const Corner q23 = crossing(p2, p3);
      if (border12) AddSeg(table, q12, p2, kBorder);
      if (border23) AddSeg(table, p2, q23, kBorder);
      AddSeg(table, q23, q12, kContour);
      break;
    }
    case 1: {  // - - +
      const Corner q23 = crossing(p2, p3);
      if (border23) AddSeg(table, q23, p3, kBorder);
      AddSeg(table, crossing(p1, p3), q23, kContour);
      break;
    }
    default:  // - - -
      break;
  }
}

/// Both coordinates differ by less than `tol` (strictly). Differences are
/// taken in double precision, where two floats never overflow.
bool points_match(float ax, float ay, float bx, float by, double tol) {
  return std::fabs(static_cast<double>(ax) - bx) < tol &&
         std::fabs(static_cast<double>(ay) - by) < tol;
}

[[noreturn]] void report_no_continuation(const ContourTable& table, int first, int k) {
  NumText line;
  line.Add("Keine Fortsetzung! (ia=").Int(first).Add("  ie=").Int(k).Add(")\n");
  ShowMsg("%s", line.c_str());
  for (int s = 0; s < table.segCount; ++s) {
    const ContourSeg& seg = table.SegTable[static_cast<std::size_t>(s)];
    line.Clear().Int(s, 3).Add(": ").Int(seg.line, 2).Add(seg.kind == 1 ? " PD (" : " PU (");
    line.Fixed(static_cast<double>(seg.x1), 6, 10).Add(',');
    line.Fixed(static_cast<double>(seg.y1), 6, 10).Add(") -- (");
    line.Fixed(static_cast<double>(seg.x2), 6, 10).Add(',');
    line.Fixed(static_cast<double>(seg.y2), 6, 10).Add(")\n");
    ShowMsg("%s", line.c_str());
  }
  throw RunExit{1};
}

/// Reorders the table in place into consecutive closed loops, each in
/// drawing order, and numbers them from 1. Greedy: the continuation of a
/// segment is the first matching start later in the table.
void JoinSeg(ContourTable& table, double tol) {
  const int n = table.segCount;
  if (n == 0) return;
  ContourSeg* seg = table.SegTable.data();
  int line = 1;
  int first = 0;
  seg[0].line = line;
  for (int k = 0; k < n; ++k) {
    if (points_match(seg[k].x2, seg[k].y2, seg[first].x1, seg[first].y1, tol)) {
      if (k + 1 == n) return;
      ++line;
      first = k + 1;
      seg[first].line = line;
      continue;
    }
    int m = k + 1;
    while (m < n && !points_match(seg[m].x1, seg[m].y1, seg[k].x2, seg[k].y2, tol)) ++m;
    if (m == n) report_no_continuation(table, first, k);
    if (m > k + 1) std::swap(seg[m], seg[k + 1]);
    seg[k + 1].line = line;
  }
}

/// Emits the loops as one polygon of sub-polygons: contour pieces as
/// pen-down sides, border pieces as pen-up sides; then fills and/or strokes.
void DrawSeg(RunContext& ctx, int mode) {
  const ContourTable& table = ctx.contours;
  PlotState& ps = ctx.plot;
  if (table.segCount == 0) return;
  for (int s = 0; s < table.segCount; ++s) {
    const ContourSeg& seg = table.SegTable[static_cast<std::size_t>(s)];
    if (s == 0 || seg.line != table.SegTable[static_cast<std::size_t>(s - 1)].line) {
      if (s > 0) HpglInterpret(ps, "PM", "1");
      NumText command;
      command.Add("PU ").Fixed(static_cast<double>(seg.x1), 3).Add(',');
      HpglEmit(ps, command.Fixed(static_cast<double>(seg.y1), 3));
    }
    // The first start point is the current point the polygon grows from.
    if (s == 0) HpglInterpret(ps, "PM", "0");
    NumText command;
    command.Add(seg.kind == 1 ? "PD " : "PU ").Fixed(static_cast<double>(seg.x2), 3).Add(',');
    HpglEmit(ps, command.Fixed(static_cast<double>(seg.y2), 3));
  }
  HpglInterpret(ps, "PM", "2");
  if (mode & kModeFill) HpglInterpret(ps, "FP", "");
  if (mode & kModeEdge) HpglInterpret(ps, "EP", "");
}

/// Replaces the previous GL's table by a fresh zero-filled one.
void renew_table(ContourTable& table) {
  std::vector<ContourSeg>().swap(table.SegTable);
  table.segCount = 0;
  try {
    table.SegTable.assign(kMaxSegments, ContourSeg{0.0f, 0.0f, 0.0f, 0.0f, 0, 0});
  } catch (const std::bad_alloc&) {
    ShowMsg("GL: Tabelle der Liniensegmente kann nicht angelegt werden!\n");
    throw RunExit{1};
  }
}

}  // namespace

void CmdGL(RunContext& ctx, char* text) {
  ItemSplitter items(text);
  const char* item = items.Next();
  if (item == nullptr) EndOnItemError("GL", text, 1);
  char ref[kMaxNameLength + 1] = {};
  std::strncpy(ref, item, kMaxNameLength);

  item = items.Next();
  if (item == nullptr) EndOnItemError("GL", text, 2);
  const int mode = ChartReadMode(item, {{"edge", kModeEdge}, {"fill", kModeFill}});
  if (mode < 1) EndOnItemError("GL", text, 3);

  item = items.Next();
  if (item == nullptr) EndOnItemError("GL", text, 4);
  float level = 0.0f;
  if (!ReadItemFloat(item, level)) EndOnItemError("GL", text, 5);

  float factor = ctx.drv.contourDefault;
  item = items.Next();
  if (item != nullptr) {
    float read = 0.0f;
    if (ReadItemFloat(item, read)) factor = read;
  }
  if (!std::isfinite(factor)) factor = kBuiltInTolerance;

  float x0 = 0, dx = 0, y0 = 0, dy = 0;
  int nx = 0, ny = 0, stride_x = 0, stride_y = 0;
  const float* plane =
      GetMat(ctx.fields, ref, x0, dx, nx, stride_x, y0, dy, ny, stride_y);
  if (plane == nullptr) EndOnItemError("GL", text, 6);
  x0 = finite_or_clamped(x0);
  dx = finite_or_clamped(dx);
  y0 = finite_or_clamped(y0);
  dy = finite_or_clamped(dy);

  ContourTable& table = ctx.contours;
  renew_table(table);
  HpglInterpret(ctx.plot, "PA", "");

  const double tol = static_cast<double>(factor) *
                     std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);

  // Diagonals alternate like a chequerboard; every triangle is counter-
  // clockwise for positive steps, its third edge being the diagonal.
  const long long cells_x = static_cast<long long>(nx) - 1;
  const long long cells_y = static_cast<long long>(ny) - 1;
  for (long long i = 0; i < cells_x; ++i) {
    const float xa = grid_coordinate(x0, i, dx);
    const float xb = finite_or_clamped(static_cast<double>(xa + dx));
    const bool left = i == 0;
    const bool right = i == cells_x - 1;
    for (long long j = 0; j < cells_y; ++j) {
      const float ya = grid_coordinate(y0, j, dy);
      const float yb = finite_or_clamped(static_cast<double>(ya + dy));
      const bool bottom = j == 0;
      const bool top = j == cells_y - 1;
      const float* at = plane + i * stride_x + j * stride_y;
      const Corner c00{xa, ya, level_offset(at[0], level)};
      const Corner c10{xb, ya, level_offset(at[stride_x], level)};
      const Corner c01{xa, yb, level_offset(at[stride_y], level)};
      const Corner c11{xb, yb, level_offset(at[stride_x + stride_y], level)};
      if ((i + j) % 2 == 0) {
        TriSeg(table, c11, c01, c00, top, left);
        TriSeg(table, c00, c10, c11, bottom, right);
      } else {
        TriSeg(table, c01, c00, c10, left, bottom);
        TriSeg(table, c10, c11, c01, right, top);
      }
    }
  }

  JoinSeg(table, tol);
  DrawSeg(ctx, mode);
}
