// GV: a vector field drawn as arrows, one per grid point of a plane or per
// row of a point list, and the arrow drawer behind it.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "charts/charts.h"
#include "charts/charts_internal.h"
#include "context/console.h"
#include "context/run_context.h"
#include "fields/fields.h"
#include "hpgl/hpgl.h"

namespace {

/// Plotter units per millimetre, as a factor: 1/40.
constexpr double kMmPerPu = 0.025;
constexpr double kDegPerRad = 57.295780490442965;
constexpr double kRadPerDeg = 0.017453292222222222;
/// Mode bits: outline and fill.
constexpr int kEdge = 1;
constexpr int kFill = 2;

/// Copies a reference into `name` (kMaxNameLength characters kept) and
/// resolves it; a reference that names no plane ends the run with status 1.
Plane resolve(const RunContext& ctx, const char* item, char* name) {
  std::strncpy(name, item, kMaxNameLength);
  name[kMaxNameLength] = '\0';
  Plane p = ChartPlane(ctx.fields, name);
  if (p.data == nullptr) {
    ShowMsg("GV:  %s nicht gefunden!\n", name);
    throw RunExit{1};
  }
  return p;
}

/// Bit-for-bit equality: the axes must be the very same, not merely close.
bool same_bits(float a, float b) {
  std::uint32_t ua = 0, ub = 0;
  std::memcpy(&ua, &a, sizeof ua);
  std::memcpy(&ub, &b, sizeof ub);
  return ua == ub;
}

bool same_structure(const Plane& u, const Plane& v) {
  return u.count1 == v.count1 && u.count2 == v.count2 && same_bits(u.start1, v.start1) &&
         same_bits(u.start2, v.start2) && same_bits(u.step1, v.step1) &&
         same_bits(u.step2, v.step2);
}

/// The mode item: an integer, or a word naming "edge" and/or "fill";
/// outline only when it is missing.
int read_mode(const char* item) {
  if (item == nullptr) return kEdge;
  return ChartReadMode(item, {{"edge", kEdge}, {"fill", kFill}});
}

/// Draws one arrow from the current point as a polygon of relative moves:
/// shaft length `s` and `size` in mm, direction `theta` in degrees counter-
/// clockwise from the page's x direction. Leaves the pen up, in absolute mode
/// for the interpreter (the point emitter stays relative).
void DrawArrow(RunContext& ctx, double s, double size, double theta, int mode) {
  PlotState& ps = ctx.plot;
  int pen = 0;
  if ((mode & kEdge) && (mode & kFill)) PlotQuery(ps, "Pen", pen);
  float fx = 0, fy = 0;
  PlotQuery(ps, "Fx", fx);
  PlotQuery(ps, "Fy", fy);
  const double mx = fx * kMmPerPu;  // mm per user unit
  const double my = fy * kMmPerPu;
  const double c = std::cos(theta * kRadPerDeg);
  const double sn = std::sin(theta * kRadPerDeg);
  const double h1 = 0.2 * size;
  const double h2 = 0.3 * size;
  const double head_w = h1 + h2;
  const double head_l = 0.8 * size;

  // Base corner, shaft, head corner, tip, other head corner, shaft corner,
  // back along the shaft, back to the start: millimetres on the page.
  const double mm[8][2] = {
      {sn * h1, -c * h1},
      {c * s, sn * s},
      {sn * h2, -c * h2},
      {c * head_l - sn * head_w, sn * head_l + c * head_w},
      {-sn * head_w - c * head_l, c * head_w - sn * head_l},
      {sn * h2, -c * h2},
      {-c * s, -sn * s},
      {sn * h1, -c * h1},
  };
  // A scale without extent, or an arrow beyond the float range, has no
  // sound shape in user units: nothing is drawn rather than "inf" text.
  float moves[8][2];
  for (int k = 0; k < 8; ++k) {
    moves[k][0] = static_cast<float>(mm[k][0] / mx);
    moves[k][1] = static_cast<float>(mm[k][1] / my);
    if (!std::isfinite(moves[k][0]) || !std::isfinite(moves[k][1])) return;
  }

  HpglInterpret(ps, "PD", "");
  HpglInterpret(ps, "PM", "0");
  for (const auto& move : moves) EmitPoint(ctx, "PR", move[0], move[1]);
  HpglInterpret(ps, "PM", "2");
  if (mode & kFill) HpglInterpret(ps, "FP", "");
  if (mode & kEdge) {
    // The outline of a filled arrow is drawn with pen 1, then the pen returns.
    if (mode & kFill) HpglInterpret(ps, "SP", "1");
    HpglInterpret(ps, "EP", "");
    if (mode & kFill) {
      NumText command;
      HpglEmit(ps, command.Add("SP ").Int(pen));
    }
  }
  HpglInterpret(ps, "PU", "");
  HpglInterpret(ps, "PA", "");
}

/// The PU to a grid point and the arrow of the vector (u, v) there.
void draw_vector(RunContext& ctx, float x, float y, float u, float v, float scale,
                 float fx, float fy, float size, int mode) {
  // A point beyond the float range has no place on the page.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  NumText command;
  HpglEmit(ctx.plot, command.Add("PU ").Fixed(x, 3).Add(',').Fixed(y, 3));
  // The vector on the page, in plotter units.
  const double a = static_cast<double>(u) * fx;
  const double b = static_cast<double>(v) * fy;
  const double s = std::sqrt(a * a + b * b) * scale * kMmPerPu;
  // Zero, negative (a negative scale) and non-finite lengths draw no arrow.
  if (!(s > 0) || !std::isfinite(s)) return;
  DrawArrow(ctx, s, size, std::atan2(b, a) * kDegPerRad, mode);
}

}  // namespace

void CmdGV(RunContext& ctx, char* text) {
  ItemSplitter items(text);
  char name1[kMaxNameLength + 1] = {};
  char name2[kMaxNameLength + 1] = {};

  const char* item = items.Next();
  if (item == nullptr) return;
  const Plane first = resolve(ctx, item, name1);

  item = items.Next();
  if (item == nullptr) return;
  const bool list = std::strcmp(item, "*") == 0;
  Plane second;
  if (list) {
    // x, y, u, v along the second axis.
    if (first.count2 != 4) {
      ShowMsg("GV: %s hat ung\374ltige Struktur!\n", name1);
      throw RunExit{1};
    }
  } else {
    second = resolve(ctx, item, name2);
    if (!same_structure(first, second)) {
      ShowMsg("GV: %s und %s nicht von gleicher Struktur!\n", name1, name2);
      throw RunExit{1};
    }
  }

  item = items.Next();
  if (item == nullptr) return;
  float scale = 1.0f;
  if (!ReadItemFloat(item, scale)) scale = 1.0f;
  const int mode = read_mode(items.Next());
  if (mode < 1) return;

  float fx = 0, fy = 0, cw = 0;
  PlotQuery(ctx.plot, "Fx", fx);
  PlotQuery(ctx.plot, "Fy", fy);
  PlotQuery(ctx.plot, "Cw", cw);
  const float size = 10.0f * cw;  // mm: as wide as a character

  for (int i = 0; i < first.count1; ++i) {
    if (list) {
      draw_vector(ctx, first.At(i, 0), first.At(i, 1), first.At(i, 2), first.At(i, 3), scale,
                  fx, fy, size, mode);
      continue;
    }
    const float x = first.start1 + static_cast<float>(i) * first.step1;
    for (int j = 0; j < first.count2; ++j) {
      const float y = first.start2 + static_cast<float>(j) * first.step2;
      draw_vector(ctx, x, y, first.At(i, j), second.At(i, j), scale, fx, fy, size, mode);
    }
  }
}
