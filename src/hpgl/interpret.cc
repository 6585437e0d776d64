// Interpreter dispatch (placeholder until the interpreter lands).
#include <cstdarg>

#include "hpgl/hpgl.h"

int HpglInterpret(PlotState&, const char*, const char*) { return 0; }
void HpglEmit(PlotState&, const char*, ...) {}
int OpenOutput(PlotState&, const char*) { return 0; }
void FinishPlot(PlotState&) {}
void FinishCopy(PlotState&) {}
