// Pen motion (placeholder).
#include "hpgl/hpgl_internal.h"

void HpglCI(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "CI", text, FrameKind::kPlain);
  (void)frame;
}

void HpglIN(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "IN", text, FrameKind::kNoPage);
  (void)frame;
}

void HpglPA(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PA", text);
  (void)frame;
}

void HpglPD(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PD", text);
  (void)frame;
}

void HpglPR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PR", text);
  (void)frame;
}

void HpglPU(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PU", text);
  (void)frame;
}

double MapX(const PlotState& ps, double x) { return ps.originX + (x - ps.xMin) * ps.ptPerX; }
double MapY(const PlotState& ps, double y) { return ps.originY + (y - ps.yMin) * ps.ptPerY; }
