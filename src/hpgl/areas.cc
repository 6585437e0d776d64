// Polygons, rectangles, fills and clipping: PM, EP, FP, FT, ER, RR, IW.
// Placeholders that follow the handler frame until the commands land.
#include "hpgl/hpgl_internal.h"

// Edge polygon.
void HpglEP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "EP", text);
  (void)frame;
}

// Edge rectangle, relative to the current point.
void HpglER(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "ER", text);
  (void)frame;
}

// Fill polygon.
void HpglFP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "FP", text);
  (void)frame;
}

// Fill type.
void HpglFT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "FT", text);
  (void)frame;
}

// Input window (clipping).
void HpglIW(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "IW", text);
  (void)frame;
}

// Polygon mode.
void HpglPM(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PM", text);
  (void)frame;
}

// Fill rectangle, relative to the current point.
void HpglRR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "RR", text);
  (void)frame;
}
