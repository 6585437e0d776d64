// PostScript writer: every byte of PostScript and of the HP-GL copy that the
// interpreter writes goes through here.
#include <cmath>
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

void PsWrite(PlotState& ps, const NumText& text) {
  if (ps.psOut != nullptr) std::fwrite(text.c_str(), 1, text.size(), ps.psOut);
}

void PsPoint(PlotState& ps, double x, double y, int decimals, const char* op) {
  if (ps.psOut == nullptr) return;
  NumText line;
  line.Fixed(PsNum(x), decimals).Add(' ').Fixed(PsNum(y), decimals).Add(' ').Add(op).Add('\n');
  PsWrite(ps, line);
}

void PsStrokeMoveTo(PlotState& ps) {
  if (ps.psOut == nullptr) return;
  NumText line;
  line.Add("stroke ").Fixed(PsNum(ps.penX), 1).Add(' ').Fixed(PsNum(ps.penY), 1);
  PsWrite(ps, line.Add(" moveto\n"));
}

void CopyWrite(PlotState& ps, const char* text) {
  if (ps.copyOut != nullptr) std::fputs(text, ps.copyOut);
}
