// The user view of GZ, the point emitter of the chart commands and the
// user-mode PU, PD, ER and RR that draw through it.
#include <cmath>
#include <cstring>

#include "charts/charts.h"
#include "charts/charts_internal.h"
#include "context/run_context.h"
#include "fields/fields.h"
#include "hpgl/hpgl.h"

namespace {

// Degrees to radians, as a 32-bit float.
constexpr float kRadPerDeg = 0.017453292f;

// Plotter units per user unit over an extent; a window or z range of no
// extent gives 0 (everything lands on the centre) rather than an infinite
// scale that would poison every later coordinate.
float view_scale(float plotter_extent, float user_extent) {
  if (user_extent == 0.0f) return 0.0f;
  float scale = plotter_extent / user_extent;
  return std::isfinite(scale) ? scale : 0.0f;
}

// Takes the interpreter's window, P1/P2 and plot size as the view's frame.
void capture_frame(RunContext& ctx) {
  UserView& v = ctx.view;
  const PlotState& ps = ctx.plot;
  PlotQuery(ps, "X1", v.X1);
  PlotQuery(ps, "X2", v.X2);
  PlotQuery(ps, "Y1", v.Y1);
  PlotQuery(ps, "Y2", v.Y2);
  PlotQuery(ps, "Px1", v.Px1);
  PlotQuery(ps, "Px2", v.Px2);
  PlotQuery(ps, "Py1", v.Py1);
  PlotQuery(ps, "Py2", v.Py2);
  PlotQuery(ps, "PlLength", v.PlLength);
  PlotQuery(ps, "PlWidth", v.PlWidth);
  v.cx = static_cast<float>((v.X1 + v.X2) * 0.5);
  v.cy = static_cast<float>((v.Y1 + v.Y2) * 0.5);
  v.cz = static_cast<float>((v.z1 + v.z2) * 0.5);
  v.px = static_cast<float>((v.Px1 + v.Px2) * 0.5);
  v.py = static_cast<float>((v.Py1 + v.Py2) * 0.5);
  v.sx = view_scale(v.Px2 - v.Px1, v.X2 - v.X1);
  v.sy = view_scale(v.Py2 - v.Py1, v.Y2 - v.Y1);
  v.sz = view_scale(v.pz2 - v.pz1, v.z2 - v.z1);
}

void user_pen(RunContext& ctx, const char* mnemonic, const char* text) {
  ItemSplitter items(text);
  const char* item = items.Next();
  if (item == nullptr) {
    HpglInterpret(ctx.plot, mnemonic, "");
    return;
  }
  // The splitter keeps its own copy and position, so the commands emitted
  // between two pairs cannot disturb the reading.
  for (; item != nullptr; item = items.Next()) {
    float x = 0, y = 0;
    if (!ReadItemFloat(item, x)) return;
    const char* y_item = items.Next();
    if (y_item == nullptr || !ReadItemFloat(y_item, y)) return;
    EmitPoint(ctx, mnemonic, x, y);
  }
}

void user_rectangle(RunContext& ctx, const char* text, const char* area_command) {
  ItemSplitter items(text);
  const char* w_item = items.Next();
  float w = 0, h = 0;
  if (w_item == nullptr || !ReadItemFloat(w_item, w)) return;
  const char* h_item = items.Next();
  if (h_item == nullptr || !ReadItemFloat(h_item, h)) return;
  const float x0 = ctx.view.lastX;
  const float y0 = ctx.view.lastY;
  HpglInterpret(ctx.plot, "PM", "0");
  EmitPoint(ctx, "PD", x0 + w, y0);
  EmitPoint(ctx, "PD", x0 + w, y0 + h);
  EmitPoint(ctx, "PD", x0, y0 + h);
  EmitPoint(ctx, "PD", x0, y0);
  HpglInterpret(ctx.plot, "PM", "2");
  HpglInterpret(ctx.plot, area_command, "");
}

}  // namespace

void CmdGZ(RunContext& ctx, char* text) {
  UserView& v = ctx.view;
  PlotState& ps = ctx.plot;
  if (text[0] == '\0') {
    // Switching off restores the interpreter's own frame.
    if (v.mode >= 1) {
      NumText command;
      command.Add("IP ").Fixed(v.Px1, 0).Add(' ').Fixed(v.Py1, 0).Add(' ');
      HpglEmit(ps, command.Fixed(v.Px2, 0).Add(' ').Fixed(v.Py2, 0));
      command.Clear().Add("SC ").Fixed(v.X1, 3).Add(' ').Fixed(v.X2, 3).Add(' ');
      HpglEmit(ps, command.Fixed(v.Y1, 3).Add(' ').Fixed(v.Y2, 3));
      v.mode = 0;
    }
    return;
  }

  ItemSplitter items(text);
  const char* item = items.Next();
  if (item == nullptr || !ReadItemFloat(item, v.zLevel)) return;
  // Groups of six values; each complete one sets the view up. Values of a
  // group that breaks off stay stored but do not count.
  int m = v.mode;
  float* const group[] = {&v.pz1, &v.pz2, &v.z1, &v.z2, &v.azimuth, &v.elevation};
  for (;;) {
    bool complete = true;
    for (float* member : group) {
      item = items.Next();
      if (item == nullptr || !ReadItemFloat(item, *member)) {
        complete = false;
        break;
      }
    }
    if (!complete) break;
    if (m == -1) m = 0;
  }
  if (m == -1) return;
  if (m == 0) capture_frame(ctx);

  // The angles are 32-bit floats; the functions and the products run in
  // double precision, and only the coefficients are rounded to 32 bits.
  const double a = v.azimuth * kRadPerDeg;
  const double e = v.elevation * kRadPerDeg;
  v.kxx = static_cast<float>(std::cos(a));
  v.kxy = static_cast<float>(-std::sin(a));
  v.kyx = static_cast<float>(std::cos(e) * std::sin(a));
  v.kyy = static_cast<float>(std::cos(e) * std::cos(a));
  v.kyz = static_cast<float>(std::sin(e));

  // The interpreter draws in plotter units while the view is on.
  NumText command;
  HpglEmit(ps, command.Add("IP 0 0 ").Fixed(v.PlLength, 0).Add(' ').Fixed(v.PlWidth, 0));
  command.Clear().Add("SC 0 ").Fixed(v.PlLength, 0).Add(" 0 ").Fixed(v.PlWidth, 0);
  HpglEmit(ps, command);
  v.mode = 1;
}

void EmitPoint(RunContext& ctx, const char* mnemonic, float x, float y) {
  UserView& v = ctx.view;
  if (std::strncmp(mnemonic, "PR", 2) == 0) {
    v.relative = 1;
  } else if (std::strncmp(mnemonic, "PA", 2) == 0) {
    v.relative = 0;
  }
  if (v.relative == 1) {
    v.lastX += x;
    v.lastY += y;
  } else {
    v.lastX = x;
    v.lastY = y;
  }
  if (v.mode < 1) {
    NumText command;
    HpglEmit(ctx.plot, command.Add(mnemonic).Add(' ').Fixed(x, 5).Add(' ').Fixed(y, 5));
    return;
  }
  float px = 0, py = 0;
  if (v.relative == 1) {
    const float u = x * v.sx;
    const float w = y * v.sy;
    px = v.kxx * u + v.kxy * w;
    py = v.kyx * u + v.kyy * w;
  } else {
    const float u = (x - v.cx) * v.sx;
    const float w = (y - v.cy) * v.sy;
    const float z = (v.zLevel - v.cz) * v.sz;
    px = v.kxx * u + v.kxy * w + v.px;
    py = v.kyz * z + v.kyx * u + v.kyy * w + v.py;
  }
  NumText command;
  HpglEmit(ctx.plot, command.Add(mnemonic).Add(' ').Fixed(px, 3).Add(' ').Fixed(py, 3));
}

void ChartRefreshScale(RunContext& ctx) {
  if (ctx.view.mode >= 1) return;
  PlotQuery(ctx.plot, "Fx", ctx.view.sx);
  PlotQuery(ctx.plot, "Fy", ctx.view.sy);
}

void UserPU(RunContext& ctx, char* text) { user_pen(ctx, "PU", text); }
void UserPD(RunContext& ctx, char* text) { user_pen(ctx, "PD", text); }
void UserER(RunContext& ctx, char* text) { user_rectangle(ctx, text, "EP"); }
void UserRR(RunContext& ctx, char* text) { user_rectangle(ctx, text, "FP"); }
