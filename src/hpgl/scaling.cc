// Scaling (placeholder).
#include "hpgl/hpgl_internal.h"

void HpglIP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "IP", text);
  (void)frame;
}

void HpglJP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "JP", text);
  (void)frame;
}

void HpglPS(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PS", text, FrameKind::kNoPage);
  (void)frame;
}

void HpglSC(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SC", text);
  (void)frame;
}

void PlotQuery(const PlotState&, const char*, float&) {}
void PlotQuery(const PlotState&, const char*, int&) {}
void PlotQuery(const PlotState&, const char*, std::FILE*&) {}
void PlotScale(const PlotState&, float&, float&) {}
