// Text, labels and fonts: LB, DI, DT, LO, CP, SI, SA, SS, AD, SD.
// Placeholders that follow the handler frame until the commands land.
#include "hpgl/hpgl_internal.h"

// Alternate font definition.
void HpglAD(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "AD", text);
  (void)frame;
}

// Character plot: moves by character cells.
void HpglCP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "CP", text);
  (void)frame;
}

// Label direction.
void HpglDI(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "DI", text);
  (void)frame;
}

// Label terminator: the reader acts on it; here only the copy line.
void HpglDT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "DT", text, FrameKind::kNoPage);
  (void)frame;
}

// Label.
void HpglLB(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "LB", text);
  (void)frame;
}

// Label origin.
void HpglLO(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "LO", text);
  (void)frame;
}

// Select alternate font.
void HpglSA(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SA", text);
  (void)frame;
}

// Standard font definition.
void HpglSD(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SD", text);
  (void)frame;
}

// Absolute character size.
void HpglSI(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SI", text);
  (void)frame;
}

// Select standard font.
void HpglSS(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SS", text);
  (void)frame;
}
