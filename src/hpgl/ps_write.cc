// PostScript writer: every byte of PostScript and of the HP-GL copy that the
// interpreter writes goes through here.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "hpgl/hpgl_internal.h"

namespace {

// Far beyond any page, yet short enough to print and for a PostScript reader.
constexpr double kPsLimit = 1e9;

}  // namespace

double PsNum(double value) {
  if (std::isnan(value)) return 0.0;
  if (value > kPsLimit) return kPsLimit;
  if (value < -kPsLimit) return -kPsLimit;
  return value;
}

void PsWrite(PlotState& ps, const char* text) {
  if (ps.psOut != nullptr) std::fputs(text, ps.psOut);
}

void PsWriteRaw(PlotState& ps, const void* data, std::size_t size) {
  if (ps.psOut != nullptr) std::fwrite(data, 1, size, ps.psOut);
}

void PsPrintf(PlotState& ps, const char* format, ...) {
  if (ps.psOut == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(ps.psOut, format, args);
  va_end(args);
}

void PsPoint(PlotState& ps, double x, double y, int decimals, const char* op) {
  PsPrintf(ps, "%1.*f %1.*f %s\n", decimals, PsNum(x), decimals, PsNum(y), op);
}

void PsStrokeMoveTo(PlotState& ps) {
  PsPrintf(ps, "stroke %1.1f %1.1f moveto\n", PsNum(ps.penX), PsNum(ps.penY));
}

void CopyWrite(PlotState& ps, const char* text) {
  if (ps.copyOut != nullptr) std::fputs(text, ps.copyOut);
}
