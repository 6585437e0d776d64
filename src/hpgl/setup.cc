// Plot set-up of HP-GL/2: RO, IR, DF, TR, the commands korvid accepts
// without an effect on the page, and what a plot file's IN resets.
#include <algorithm>
#include <cmath>

#include "hpgl/hpgl_internal.h"
#include "hpgl/text_internal.h"

namespace {

// Where the origin of a coordinate system turned by `rotation` lies on the
// page, in the unturned points: the corner that the turn brings to the
// lower left.
void turned_origin(const PlotState& ps, int rotation, double& x, double& y) {
  const double length = ps.plLength * kPtPerPu;
  const double width = ps.plWidth * kPtPerPu;
  x = (rotation == 90 || rotation == 180) ? length : 0;
  y = (rotation == 180 || rotation == 270) ? width : 0;
}

// Turns the vector (x, y) by `degrees` (a multiple of 90).
void turn(int degrees, double& x, double& y) {
  const double ox = x, oy = y;
  switch (((degrees % 360) + 360) % 360) {
    case 90: x = -oy, y = ox; break;
    case 180: x = -ox, y = -oy; break;
    case 270: x = oy, y = -ox; break;
    default: break;
  }
}

// Changes the coordinate system's turn. The pen keeps its place on the
// paper; its coordinates follow the new axes.
void set_rotation(PlotState& ps, int rotation) {
  const int old = ps.geom.rotation;
  if (rotation == old) return;
  double ox = 0, oy = 0, nx = 0, ny = 0;
  turned_origin(ps, old, ox, oy);
  turned_origin(ps, rotation, nx, ny);
  // The new origin in the old axes, and the pen in the new ones.
  double tx = nx - ox, ty = ny - oy;
  turn(-old, tx, ty);
  double px = ps.penX, py = ps.penY;
  turn(old, px, py);
  px += ox - nx;
  py += oy - ny;
  turn(-rotation, px, py);
  ps.geom.rotation = rotation;
  if (ps.outState == kOutPageOpen) {
    Canvas(ps).Rotate(tx, ty, ((rotation - old) % 360 + 360) % 360);
  }
  ps.penX = static_cast<float>(px);
  ps.penY = static_cast<float>(py);
  if (ps.ptPerX != 0 && ps.ptPerY != 0) {
    ps.userX = static_cast<float>(ps.xMin + (px - ps.originX) / ps.ptPerX);
    ps.userY = static_cast<float>(ps.yMin + (py - ps.originY) / ps.ptPerY);
  }
}

// What DF and a plot file's IN return to: line type and attributes, fill
// type, polygon mode, clipping, absolute coordinates, chords and ticks.
void reset_defaults(PlotState& ps) {
  const bool page = ps.outState == kOutPageOpen;
  if (ps.pathState == 2 && !ps.polyMode && page) {
    Canvas(ps).Stroke();
    ps.pathState = 0;
  }
  ps.relMode = false;
  ps.polyMode = false;
  ps.polyCount = 0;
  if (ps.clipOn) {
    if (page) Canvas(ps).ClipOff();
    ps.clipOn = false;
    ps.pathState = 0;
  }
  if (ps.lineType != 0) {
    ps.lineType = 0;
    if (page) Canvas(ps).Dash(nullptr, 0, /*bare=*/true);
  }
  ps.geom.dashCount = 0;
  GeomResetLines(ps);
  ps.fillType = 1;
  ps.shade = 0;
  for (int k = 0; k < 2; ++k) ps.geom.hatchSpacing[k] = ps.geom.hatchAngle[k] = 0;
  ps.geom.chordMode = 0;
  ps.geom.tickPlus = ps.geom.tickMinus = 0.5f;
  ps.dirRun = 1.0f;
  ps.dirRise = 0;
  ps.labelOrigin = 1;
}

}  // namespace

void GeomPlotterUnits(PlotState& ps) {
  ps.xMin = ps.p1x;
  ps.xMax = ps.p2x;
  ps.yMin = ps.p1y;
  ps.yMax = ps.p2y;
  ps.puPerX = ps.puPerY = 1.0f;
  ps.ptPerX = ps.ptPerY = static_cast<float>(kPtPerPu);
  ps.originX = static_cast<float>(ps.p1x * kPtPerPu);
  ps.originY = static_cast<float>(ps.p1y * kPtPerPu);
}

namespace {

// Turns the window xMin..xMax, yMin..yMax that SC set (for type 2 the
// factors in place of the maxima) into the scale of `type`.
void apply_scale_type(PlotState& ps, int type, float left, float bottom) {
  const double spanX = ps.p2x - ps.p1x, spanY = ps.p2y - ps.p1y;
  double xMin = ps.xMin, yMin = ps.yMin, fx = 0, fy = 0;
  if (type == 2) {
    fx = ps.xMax;
    fy = ps.yMax;
  } else {
    const double rx = ps.xMax - ps.xMin, ry = ps.yMax - ps.yMin;
    if (rx == 0 || ry == 0) return;
    // One unit size for both axes, the smaller one; the window lies in the
    // spare room as left and bottom say.
    const double f = std::min(std::fabs(spanX / rx), std::fabs(spanY / ry));
    fx = std::copysign(f, spanX / rx);
    fy = std::copysign(f, spanY / ry);
    if (fx == 0 || fy == 0) return;
    xMin -= (spanX - fx * rx) * left / 100 / fx;
    yMin -= (spanY - fy * ry) * bottom / 100 / fy;
  }
  const double xMax = xMin + spanX / fx, yMax = yMin + spanY / fy;
  const double ptX = fx * kPtPerPu, ptY = fy * kPtPerPu;
  for (double v : {xMin, yMin, xMax, yMax, ptX, ptY}) {
    if (!std::isfinite(v) || std::fabs(v) > 3e38) return;
  }
  if (fx == 0 || fy == 0) return;
  ps.xMin = static_cast<float>(xMin);
  ps.yMin = static_cast<float>(yMin);
  ps.xMax = static_cast<float>(xMax);
  ps.yMax = static_cast<float>(yMax);
  ps.puPerX = static_cast<float>(fx);
  ps.puPerY = static_cast<float>(fy);
  ps.ptPerX = static_cast<float>(ptX);
  ps.ptPerY = static_cast<float>(ptY);
}

}  // namespace

void GeomScaleType(PlotState& ps, ItemReader items) {
  PlotGeom& g = ps.geom;
  g.scaleType = 0;
  g.scaleRequest[0] = ps.xMin;
  g.scaleRequest[1] = ps.xMax;
  g.scaleRequest[2] = ps.yMin;
  g.scaleRequest[3] = ps.yMax;
  int type = 0;
  if (!items.HasItem() || !items.ReadInt(type) || (type != 1 && type != 2)) return;
  float left = 50, bottom = 50;
  if (type == 1 && items.HasItem() && items.ReadFloat(left) && items.HasItem()) {
    (void)items.ReadFloat(bottom);
  }
  g.scaleType = type;
  g.scaleLeft = left;
  g.scaleBottom = bottom;
  apply_scale_type(ps, type, left, bottom);
}

void GeomScaleAgain(PlotState& ps) {
  const PlotGeom& g = ps.geom;
  if (!ps.dialect->scaleTypes || !g.scaled || g.scaleType == 0) return;
  ps.xMin = g.scaleRequest[0];
  ps.xMax = g.scaleRequest[1];
  ps.yMin = g.scaleRequest[2];
  ps.yMax = g.scaleRequest[3];
  apply_scale_type(ps, g.scaleType, g.scaleLeft, g.scaleBottom);
}

bool GeomPageTurned(const PlotState& ps) {
  const PlotGeom& g = ps.geom;
  return ps.dialect->ownSheets && g.jobPortrait && g.sizeGiven && !g.lengthAlone && !g.jobPage &&
         ps.plLength > ps.plWidth;
}

void GeomPageStart(PlotState& ps) {
  // A landscape sheet that the job calls portrait is turned a quarter
  // clockwise: its bottom edge becomes the left one.
  if (GeomPageTurned(ps)) Canvas(ps).Rotate(0, ps.plLength * kPtPerPu, 270);
  if (ps.geom.rotation != 0) {
    double x = 0, y = 0;
    turned_origin(ps, ps.geom.rotation, x, y);
    Canvas(ps).Rotate(x, y, ps.geom.rotation);
  }
  if (ps.geom.lineSet) {
    Canvas(ps).LineStyle(ps.geom.lineCap, ps.geom.lineJoin, ps.geom.miterLimit);
  }
  // A plotter keeps its pen, width and line type from sheet to sheet, and
  // WU may come before the first; a page of the document starts from the
  // defaults, so each page of a plot file is told again what holds.
  // Command files keep their pages as they are.
  if (!ps.dialect->penStateEachPage) return;
  const PlotGeom& g = ps.geom;
  const int pen = (ps.pen >= 0 && ps.pen < kPenCount) ? ps.pen : 0;
  if (g.penColourSet) {
    const float* rgb = ps.penColour[pen];
    Canvas(ps).PenStyle(rgb[0] / 100, rgb[1] / 100, rgb[2] / 100, ps.penWidth[pen] * kPtPerMm);
  } else if (g.penWidthSet) {
    Canvas(ps).LineWidth(ps.penWidth[pen] * kPtPerMm);
  }
  if (g.dashCount > 0) Canvas(ps).Dash(g.dash, g.dashCount, /*bare=*/false);
}

void GeomPlotFileIN(PlotState& ps) {
  // A plot size given by PS holds; IN only brings P1 and P2 back to it.
  if (ps.geom.sizeGiven) {
    ps.plLength = ps.defP2x = ps.p2x = ps.xMax = ps.geom.sizeLength;
    ps.plWidth = ps.defP2y = ps.p2y = ps.yMax = ps.geom.sizeWidth;
  }
  set_rotation(ps, 0);
  reset_defaults(ps);
  ps.penDown = false;
  ps.penX = ps.penY = 0;
  // The next line starts from the origin, not from where the path stood.
  if (ps.pathState == 1) ps.pathState = 0;
  ps.geom.scaled = false;
  ps.geom.widthUnit = 0;
  ps.geom.penCount = 0;
  ps.geom.fillRule = 0;
  for (int c = 0; c < 3; ++c) {
    ps.blackRef[c] = 0;
    ps.whiteRef[c] = 255;
  }
  for (int n = 16; n < kPenCount; ++n) PlotDefaultColour(ps, n);
}

// Rotate the coordinate system by 0, 90, 180 or 270 degrees
// counterclockwise; other angles are ignored.
void HpglRO(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "RO", text, FrameKind::kNoPage);
  int angle = 0;
  if (!ScanLeadingInt(frame.text(), angle)) angle = 0;
  if (angle != 0 && angle != 90 && angle != 180 && angle != 270) return;
  if (ps.pathState == 2 && !ps.polyMode && ps.outState == kOutPageOpen) {
    Canvas(ps).StrokeMoveTo(ps.penX, ps.penY);
  }
  set_rotation(ps, angle);
}

// Input P1 and P2 relative: in % of the plot's sides; with P1 alone P2
// keeps its distance from P1; without parameters as IP without them.
void HpglIR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "IR", text);
  ItemReader items(frame.text());
  float v[4] = {};
  int n = 0;
  while (n < 4 && items.ReadFloat(v[n])) ++n;
  if (n != 0 && n != 2 && n != 4) n = n < 2 ? 0 : 2;
  if (n == 0) {
    HpglIP(ps, "");
    return;
  }
  double length = ps.plLength, width = ps.plWidth;
  if (ps.geom.rotation == 90 || ps.geom.rotation == 270) std::swap(length, width);
  const double p1x = v[0] / 100.0 * length, p1y = v[1] / 100.0 * width;
  const double p2x = n == 4 ? v[2] / 100.0 * length : p1x + (ps.p2x - ps.p1x);
  const double p2y = n == 4 ? v[3] / 100.0 * width : p1y + (ps.p2y - ps.p1y);
  NumText params;
  params.Fixed(PsNum(p1x), 4).Add(',').Fixed(PsNum(p1y), 4).Add(',');
  params.Fixed(PsNum(p2x), 4).Add(',').Fixed(PsNum(p2y), 4);
  HpglIP(ps, params.c_str());
}

// Default values: what a plotter resets short of IN; P1, P2, the plot
// size, pens and their widths stay.
void HpglDF(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "DF", text, FrameKind::kNoPage);
  reset_defaults(ps);
  ps.geom.fillRule = 0;
  ps.geom.scaled = false;
  GeomPlotterUnits(ps);
  ps.charW = 0.285f;
  ps.charH = 0.375f;
  // Label size mode, spacing, slant, text path, character sets, whether the
  // terminator shows, the label buffer and symbol mode return to their
  // defaults.
  PlotTextReset(ps);
}

// Transparency mode: white areas let what lies below show. korvid's fills
// cover what lies below either way.
void HpglTR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "TR", text, FrameKind::kNoPage);
  int mode = 1;
  if (!ScanLeadingInt(frame.text(), mode)) mode = 1;
  if (mode == 0 || mode == 1) ps.geom.transparent = mode == 1;
}
