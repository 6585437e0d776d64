// Plot area and scaling: PS, IP, SC, JP, and the state queries PlotQuery and
// PlotScale.
#include <cmath>
#include <cstring>
#include <utility>

#include "hpgl/hpgl_internal.h"

namespace {

// The scale of one axis: plotter units and points per user unit. A user
// range without extent, or a result beyond the float range, leaves the scale
// as it was, so that no infinite factor enters the state.
bool axis_scale(float p1, float p2, float lo, float hi, float& puPer, float& ptPer) {
  const float range = hi - lo;
  if (range == 0) return false;
  const float pu = (p2 - p1) / range;
  const auto pt = static_cast<float>(pu * kPtPerPu);
  if (!std::isfinite(pu) || !std::isfinite(pt)) return false;
  puPer = pu;
  ptPer = pt;
  return true;
}

// Recomputes both axes together, or neither.
bool rescale(PlotState& ps) {
  float puX = 0, ptX = 0, puY = 0, ptY = 0;
  if (!axis_scale(ps.p1x, ps.p2x, ps.xMin, ps.xMax, puX, ptX) ||
      !axis_scale(ps.p1y, ps.p2y, ps.yMin, ps.yMax, puY, ptY)) {
    return false;
  }
  ps.puPerX = puX;
  ps.ptPerX = ptX;
  ps.puPerY = puY;
  ps.ptPerY = ptY;
  return true;
}

}  // namespace

// Plot size in plotter units; without a number the default size returns.
void HpglPS(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PS", text, FrameKind::kNoPage);
  // A printer's page is set by its job around the picture, not by PS.
  if (ps.geom.jobPage) return;
  ps.plLength = kDefaultLength;
  ps.plWidth = kDefaultWidth;
  ItemReader items(frame.text());
  float length = 0;
  if (!items.ReadFloat(length)) {
    ps.geom.sizeGiven = false;
    return;
  }
  ps.plLength = length;
  ps.plWidth = static_cast<float>(length * 0.75);
  float width = 0;
  const bool lengthAlone = !items.ReadFloat(width);
  if (!lengthAlone) ps.plWidth = width;
  // A plotter lays a sheet with its longer side along the X-axis, whichever
  // of PS's two numbers names it: CAD programs give an A1 sheet as
  // PS23760,33640 and draw 33000 units along X.
  if (ps.dialect->longerSideAlongX && ps.plWidth > ps.plLength) std::swap(ps.plLength, ps.plWidth);
  ps.p1x = ps.p1y = 0;
  ps.defP2x = ps.p2x = ps.plLength;
  ps.defP2y = ps.p2y = ps.plWidth;
  ps.userX = ps.userY = 0;
  ps.polyCount = 0;
  if (ps.dialect->sizeHoldsOverIN) {
    ps.geom.sizeGiven = true;
    ps.geom.sizeLength = ps.plLength;
    ps.geom.sizeWidth = ps.plWidth;
    // A plotter given a length alone keeps the width of the paper it
    // holds, which korvid does not know: P2 takes three quarters of the
    // length, and the sheet is as wide as the drawing.
    ps.geom.lengthAlone = lengthAlone;
  }
  if (ps.dialect->plotterUnitsUnlessScaled && !ps.geom.scaled) GeomPlotterUnits(ps);
}

// Input P1 and P2; the drawing scale follows only when all four are given.
void HpglIP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "IP", text);
  const float spanX = ps.p2x - ps.p1x, spanY = ps.p2y - ps.p1y;
  ps.p1x = ps.p1y = 0;
  ps.p2x = ps.defP2x;
  ps.p2y = ps.defP2y;
  // A turned coordinate system has the plot's sides the other way round.
  if (ps.geom.rotation == 90 || ps.geom.rotation == 270) std::swap(ps.p2x, ps.p2y);
  // Without SC a plotter keeps drawing in plotter units wherever P1 and P2
  // go; an isotropic SC or one of factors fits itself to them anew.
  struct PlotterUnits {
    PlotState& ps;
    ~PlotterUnits() {
      if (ps.dialect->plotterUnitsUnlessScaled && !ps.geom.scaled) GeomPlotterUnits(ps);
      GeomScaleAgain(ps);
    }
  } keep{ps};
  ItemReader items(frame.text());
  // A plotter given P1 alone moves P2 along with it: the frame keeps its
  // size (an instrument's IP400,4500 before SC0,9000,0,6363).
  if (!items.ReadFloat(ps.p1x) || !items.ReadFloat(ps.p1y)) return;
  if (!items.ReadFloat(ps.p2x) || !items.ReadFloat(ps.p2y)) {
    if (!ps.dialect->p2TracksP1 || items.HasItem()) return;
    ps.p2x = ps.p1x + spanX;
    ps.p2y = ps.p1y + spanY;
  }
  // The origin is P1 in points whether or not the user range allows a scale.
  (void)rescale(ps);
  ps.originX = static_cast<float>(ps.p1x * kPtPerPu);
  ps.originY = static_cast<float>(ps.p1y * kPtPerPu);
}

// Scale: user coordinates of P1 and P2; the origin stays.
void HpglSC(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SC", text);
  ItemReader items(frame.text());
  // A plotter turns scaling off with SC alone: plotter units again.
  if (ps.dialect->plotterUnitsUnlessScaled && !items.HasItem()) {
    ps.geom.scaled = false;
    GeomPlotterUnits(ps);
    return;
  }
  if (!items.ReadFloat(ps.xMin) || !items.ReadFloat(ps.xMax) ||
      !items.ReadFloat(ps.yMin) || !items.ReadFloat(ps.yMax)) {
    return;
  }
  ps.geom.scaled = true;
  (void)rescale(ps);
  if (ps.dialect->scaleTypes) GeomScaleType(ps, items);
}

// The window a, b, c, d of the current user coordinates becomes the new
// P1/P2 frame; every point keeps its place on linear axes.
void HpglJP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "JP", text);
  ItemReader items(frame.text());
  float a = 0, b = 0, c = 0, d = 0;
  if (!items.ReadFloat(a) || !items.ReadFloat(b) || !items.ReadFloat(c) ||
      !items.ReadFloat(d)) {
    return;
  }
  // A window without extent has no scale; nothing changes.
  if (a == c || b == d) return;
  const double xa = MapX(ps, a);
  const double xc = MapX(ps, c);
  const double yb = MapY(ps, b);
  const double yd = MapY(ps, d);
  const auto originX = static_cast<float>(xa);
  const auto originY = static_cast<float>(yb);
  const auto p1x = static_cast<float>(originX * kPuPerPt);
  const auto p1y = static_cast<float>(originY * kPuPerPt);
  const auto p2x = static_cast<float>((xc - xa) * kPuPerPt + p1x);
  const auto p2y = static_cast<float>((yd - yb) * kPuPerPt + p1y);
  const float puPerX = (p2x - p1x) / (c - a);
  const float puPerY = (p2y - p1y) / (d - b);
  const auto ptPerX = static_cast<float>(puPerX * kPtPerPu);
  const auto ptPerY = static_cast<float>(puPerY * kPtPerPu);
  for (float v : {originX, originY, p1x, p1y, p2x, p2y, puPerX, puPerY, ptPerX, ptPerY}) {
    if (!std::isfinite(v)) return;
  }
  ps.originX = originX;
  ps.originY = originY;
  ps.xMin = a;
  ps.yMin = b;
  ps.xMax = c;
  ps.yMax = d;
  ps.p1x = p1x;
  ps.p1y = p1y;
  ps.p2x = p2x;
  ps.p2y = p2y;
  ps.puPerX = puPerX;
  ps.puPerY = puPerY;
  ps.ptPerX = ptPerX;
  ps.ptPerY = ptPerY;
}

void PlotJobPage(PlotState& ps, const JobPage& page) {
  if (!ps.dialect->ownSheets) return;
  const double values[] = {page.paperW, page.paperH, page.frameX, page.frameY, page.frameW,
                           page.frameH};
  for (double v : values) {
    if (!std::isfinite(v) || std::fabs(v) > kSheetMaxPt) return;
  }
  if (page.paperW <= 0 || page.paperH <= 0 || page.frameW <= 0 || page.frameH <= 0) return;
  PlotGeom& g = ps.geom;
  g.jobPage = true;
  g.jobSheet[0] = -page.frameX;
  g.jobSheet[1] = -page.frameY;
  g.jobSheet[2] = page.paperW - page.frameX;
  g.jobSheet[3] = page.paperH - page.frameY;
  // P1 and P2 go to the frame's corners; the size holds over IN as a PS
  // size does.
  ps.plLength = static_cast<float>(page.frameW * kPuPerPt);
  ps.plWidth = static_cast<float>(page.frameH * kPuPerPt);
  g.sizeGiven = true;
  g.lengthAlone = false;
  g.sizeLength = ps.plLength;
  g.sizeWidth = ps.plWidth;
  ps.p1x = ps.p1y = 0;
  ps.defP2x = ps.p2x = ps.plLength;
  ps.defP2y = ps.p2y = ps.plWidth;
  ps.polyCount = 0;
  if (ps.dialect->plotterUnitsUnlessScaled && !g.scaled) GeomPlotterUnits(ps);
  GeomScaleAgain(ps);
}

void PlotJobPortrait(PlotState& ps, bool portrait) { ps.geom.jobPortrait = portrait; }

void PlotQuery(const PlotState& ps, const char* name, float& value) {
  struct Row {
    const char* name;
    float value;
  };
  const Row rows[] = {
      {"X1", ps.xMin},
      {"X2", ps.xMax},
      {"Y1", ps.yMin},
      {"Y2", ps.yMax},
      {"Fx", static_cast<float>(ps.ptPerX * kPuPerPt)},
      {"Fy", static_cast<float>(ps.ptPerY * kPuPerPt)},
      {"Cw", ps.charW},
      {"Ch", ps.charH},
      {"PlLength", ps.plLength},
      {"PlWidth", ps.plWidth},
      {"Px1", ps.p1x},
      {"Px2", ps.p2x},
      {"Py1", ps.p1y},
      {"Py2", ps.p2y},
      {"A", ps.penX},
      {"B", ps.penY},
  };
  if (name == nullptr) return;
  for (const Row& row : rows) {
    if (std::strcmp(name, row.name) == 0) {
      value = row.value;
      return;
    }
  }
}

void PlotQuery(const PlotState& ps, const char* name, int& value) {
  if (name == nullptr) return;
  if (std::strcmp(name, "Pen") == 0) {
    value = ps.pen;
  } else if (std::strcmp(name, "FillType") == 0) {
    value = ps.fillType;
  }
}

void PlotQuery(const PlotState& ps, const char* name, std::FILE*& value) {
  if (name != nullptr && std::strcmp(name, "Ps") == 0) value = ps.psOut;
}

void PlotScale(const PlotState& ps, float& fx, float& fy) {
  fx = static_cast<float>(ps.ptPerX * kPuPerPt);
  fy = static_cast<float>(ps.ptPerY * kPuPerPt);
}
