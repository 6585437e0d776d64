// Pens (placeholder).
#include "hpgl/hpgl_internal.h"

void HpglCR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "CR", text);
  (void)frame;
}

void HpglLT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "LT", text);
  (void)frame;
}

void HpglPC(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PC", text);
  (void)frame;
}

void HpglPW(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PW", text);
  (void)frame;
}

void HpglSP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SP", text);
  (void)frame;
}
