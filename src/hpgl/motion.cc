// Initialisation and pen motion: IN, PA, PR, PU, PD, CI and the mapping of
// user coordinates to points on the page.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "hpgl/hpgl_internal.h"
#include "hpgl/text_internal.h"

namespace {

// Logarithmic placement keeps P1 at the low and P2 at the high bound; values
// of 0 or below, and a range without extent, fall back to the linear rule.
double map_axis(bool log, double v, float lo, float hi, float perUnit, float origin) {
  if (log && v > 0 && lo > 0 && hi > 0) {
    const double decades = std::log(static_cast<double>(hi / lo));
    if (decades != 0) {
      return origin + (hi - lo) * perUnit * std::log(v / lo) / decades;
    }
  }
  return origin + (v - lo) * perUnit;
}

}  // namespace

double MapX(const PlotState& ps, double x) {
  return map_axis(ps.logX, x, ps.xMin, ps.xMax, ps.ptPerX, ps.originX);
}

double MapY(const PlotState& ps, double y) {
  return map_axis(ps.logY, y, ps.yMin, ps.yMax, ps.ptPerY, ps.originY);
}

// Initialise: the plot frame, scale, pens and text size return to their
// defaults; path, modes, fonts and outputs stay.
void HpglIN(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "IN", text, FrameKind::kNoPage);
  std::snprintf(ps.inText, sizeof ps.inText, "%s", frame.text());
  ps.plLength = ps.defP2x = ps.p2x = ps.xMax = kDefaultLength;
  ps.plWidth = ps.defP2y = ps.p2y = ps.yMax = kDefaultWidth;
  ps.p1x = ps.p1y = 0;
  ps.xMin = ps.yMin = 0;
  ps.puPerX = ps.puPerY = 1.0f;
  ps.ptPerX = ps.ptPerY = static_cast<float>(kPtPerPu);
  ps.originX = ps.originY = 0;
  ps.userX = ps.userY = 0;
  ps.polyCount = 0;
  PlotDefaultWidths(ps, 0.3527f);
  for (int n = 0; n < 16; ++n) PlotDefaultColour(ps, n);
  ps.charW = 0.285f;
  ps.charH = 0.375f;
  ps.fontSize = 20;
  ps.dirRun = 1.0f;
  ps.dirRise = 0;
  ps.labelOrigin = 1;
  PlotTextReset(ps);
  if (ps.dialect->plotterIN) GeomPlotFileIN(ps);
  if (ps.outState < kOutInitialised) ps.outState = kOutInitialised;
}

namespace {

// The pairs of a parameter text, as PD reads them ("%lf").
class TextPairs : public PairSource {
 public:
  explicit TextPairs(const char* text) : items_(text) {}
  bool Next(double& x, double& y) override {
    return items_.ReadDouble(x) && items_.ReadDouble(y);
  }

 private:
  ItemReader items_;
};

// The pairs of a parameter text, as PU reads them ("%f").
class TextFloatPairs : public FloatPairSource {
 public:
  explicit TextFloatPairs(const char* text) : items_(text) {}
  bool Next(float& x, float& y) override {
    return items_.ReadFloat(x) && items_.ReadFloat(y);
  }

 private:
  ItemReader items_;
};

}  // namespace

void PlotPenDown(PlotState& ps, PairSource& pairs) {
  const bool rel = ps.relMode;
  const PathOp op = rel ? PathOp::kRLineTo : PathOp::kLineTo;
  if (ps.pathState == 0) {
    Canvas(ps).Point(PathOp::kMoveTo, ps.penX, ps.penY, 4);
    ps.pathState = 1;
  }
  bool drawn = false;
  double x = 0, y = 0;
  while (pairs.Next(x, y)) {
    const double px = rel ? ps.ptPerX * x : MapX(ps, x);
    const double py = rel ? ps.ptPerY * y : MapY(ps, y);
    if (ps.polyMode) {
      const double ux = rel ? ps.geom.polyAtX + x : x;
      const double uy = rel ? ps.geom.polyAtY + y : y;
      const bool anew = rel && PolyStartsAnew(ps);
      // A full buffer ends the command; pen and path stay as they were.
      if (!PolyAppend(ps, static_cast<float>(anew ? MapX(ps, ux) : px),
                       static_cast<float>(anew ? MapY(ps, uy) : py),
                       rel && !anew ? kOpRLineTo : kOpLineTo)) {
        return;
      }
      PolyPenTo(ps, ux, uy, /*drawn=*/true);
      continue;
    }
    Canvas(ps).Point(op, px, py, 4);
    if (rel) {
      ps.penX = static_cast<float>(ps.penX + px);
      ps.penY = static_cast<float>(ps.penY + py);
      ps.userX = static_cast<float>(ps.userX + x);
      ps.userY = static_cast<float>(ps.userY + y);
    } else {
      ps.penX = static_cast<float>(px);
      ps.penY = static_cast<float>(py);
      ps.userX = static_cast<float>(x);
      ps.userY = static_cast<float>(y);
    }
    if (ps.symbolChar != 0) PlotSymbolAt(ps);
    drawn = true;
  }
  if (!ps.polyMode && drawn) ps.pathState = 2;
  ps.penDown = true;
}

void PlotPenUp(PlotState& ps, FloatPairSource& pairs) {
  const bool rel = ps.relMode;
  if (ps.pathState == 2 && !ps.polyMode) {
    Canvas(ps).Stroke();
    ps.pathState = 0;
  }
  // Relative moves need a current point to start from.
  if (rel && ps.pathState == 0) Canvas(ps).Point(PathOp::kMoveTo, ps.penX, ps.penY, 4);
  bool moved = false;
  float x = 0, y = 0;
  while (pairs.Next(x, y)) {
    const float px = rel ? ps.ptPerX * x : static_cast<float>(MapX(ps, x));
    const float py = rel ? ps.ptPerY * y : static_cast<float>(MapY(ps, y));
    if (ps.polyMode) {
      const double ux = rel ? ps.geom.polyAtX + x : x;
      const double uy = rel ? ps.geom.polyAtY + y : y;
      if (ps.dialect->penInPolygon) {
        if (!PolyPenUpMove(ps, ux, uy)) return;
        continue;
      }
      const bool anew = rel && PolyStartsAnew(ps);
      if (!PolyAppend(ps, anew ? static_cast<float>(MapX(ps, ux)) : px,
                       anew ? static_cast<float>(MapY(ps, uy)) : py,
                       rel && !anew ? kOpRMoveTo : kOpMoveTo)) {
        return;
      }
      PolyPenTo(ps, ux, uy, /*drawn=*/false);
      continue;
    }
    Canvas(ps).Point(rel ? PathOp::kRMoveTo : PathOp::kMoveTo, px, py, 4);
    if (rel) {
      ps.penX += px;
      ps.penY += py;
      ps.userX += x;
      ps.userY += y;
    } else {
      ps.penX = px;
      ps.penY = py;
      ps.userX = x;
      ps.userY = y;
    }
    if (ps.symbolChar != 0) PlotSymbolAt(ps);
    moved = true;
  }
  if (!ps.polyMode && moved) ps.pathState = 1;
  ps.penDown = false;
}

// Pen down: draws segments to each pair, in double precision.
void HpglPD(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PD", text);
  TextPairs pairs(frame.text());
  PlotPenDown(ps, pairs);
}

// Pen up: strokes what was drawn and moves to each pair, in 32-bit floats.
void HpglPU(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PU", text);
  TextFloatPairs pairs(frame.text());
  PlotPenUp(ps, pairs);
}

namespace {

// Hands the coordinates of PA or PR to PD or PU by the pen state; false
// when the text holds none.
bool route_coordinates(PlotState& ps, const char* params) {
  if (params[0] == '\0' || params[0] == ';') return false;
  if (ps.penDown) {
    HpglPD(ps, params);
  } else {
    HpglPU(ps, params);
  }
  return true;
}

}  // namespace

// Plot absolute: coordinates go to PU or PD by the pen state; without any, a
// moveto at the current point.
void HpglPA(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PA", text);
  ps.relMode = false;
  if (!route_coordinates(ps, frame.text())) Canvas(ps).Point(PathOp::kMoveTo, ps.penX, ps.penY, 2);
}

// Plot relative: coordinates go to PU or PD by the pen state as offsets.
void HpglPR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PR", text);
  ps.relMode = true;
  (void)route_coordinates(ps, frame.text());
}

// Circle around the current point in 5-degree chords, drawn through PU and PD
// texts so that each step reaches the HP-GL copy as a command of its own.
void HpglCI(PlotState& ps, const char* text) {
  if (ps.dialect->penInPolygon && ps.polyMode) {
    // A plotter records the circle as a subpolygon of its own around the
    // pen; its copy line replays it so.
    HandlerFrame frame(ps, "CI", text);
    float r = 0;
    if (ScanLeadingFloat(frame.text(), r)) PolyCircle(ps, r);
    return;
  }
  HandlerFrame frame(ps, "CI", text, FrameKind::kPlain);
  float r = 0;
  if (!ScanLeadingFloat(frame.text(), r)) return;
  const float cx = ps.userX;
  const float cy = ps.userY;
  // In PR mode PU and PD take offsets: each step is given from where the
  // previous one ended, as read back from its own text, so the circle closes
  // and the copy replays the same path.
  double atX = cx;
  double atY = cy;
  auto step = [&ps, &atX, &atY](HpglHandler handler, double x, double y) {
    const bool rel = ps.relMode;
    NumText params;
    params.Exp(rel ? x - atX : x, 3, 10).Add(' ').Exp(rel ? y - atY : y, 3, 10);
    if (rel) {
      char* end = nullptr;
      atX += std::strtod(params.c_str(), &end);
      atY += std::strtod(end, nullptr);
    }
    handler(ps, params.c_str());
  };
  step(HpglPU, cx + r, cy);
  for (int a = 5; a <= 360; a += 5) {
    const double angle = a * 0.017453292;
    step(HpglPD, cx + r * std::cos(angle), cy + r * std::sin(angle));
  }
  step(HpglPU, cx, cy);
}
