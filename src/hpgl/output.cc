// Output (placeholder).
#include "hpgl/hpgl_internal.h"

void HpglOF(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "OF", text, FrameKind::kPlain);
  (void)frame;
}

void HpglPG(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PG", text, FrameKind::kPlain);
  (void)frame;
}

int OpenOutput(PlotState&, const char*) { return 0; }
void BeginPage(PlotState&) {}
void FinishPlot(PlotState&) {}
void FinishCopy(PlotState&) {}
