// PostScript writer: every byte of PostScript and of the HP-GL copy that the
// interpreter writes goes through here. The run has one thread, so the
// streams are written without locking.
#include <cmath>
#include <cstring>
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
  if (ps.psOut != nullptr) fputs_unlocked(text, ps.psOut);
}

void PsWriteRaw(PlotState& ps, const void* data, std::size_t size) {
  if (ps.psOut != nullptr) fwrite_unlocked(data, 1, size, ps.psOut);
}

void PsWrite(PlotState& ps, const NumText& text) {
  if (ps.psOut != nullptr) fwrite_unlocked(text.c_str(), 1, text.size(), ps.psOut);
}

void PsPoint(PlotState& ps, double x, double y, int decimals, const char* op) {
  if (ps.psOut == nullptr) return;
  // The most frequent line of all, so it is put together in place.
  const std::size_t opLength = std::strlen(op);
  char line[2 * kNumTextMax + 64];
  if (opLength > 60) {  // operators are short words; a long one takes the slow way
    NumText text;
    text.Fixed(PsNum(x), decimals).Add(' ').Fixed(PsNum(y), decimals).Add(' ').Add(op);
    PsWrite(ps, text.Add('\n'));
    return;
  }
  std::size_t n = NumFixed(line, PsNum(x), decimals);
  line[n++] = ' ';
  n += NumFixed(line + n, PsNum(y), decimals);
  line[n++] = ' ';
  std::memcpy(line + n, op, opLength);
  n += opLength;
  line[n++] = '\n';
  fwrite_unlocked(line, 1, n, ps.psOut);
}

void PsStrokeMoveTo(PlotState& ps) {
  if (ps.psOut == nullptr) return;
  NumText line;
  line.Add("stroke ").Fixed(PsNum(ps.penX), 1).Add(' ').Fixed(PsNum(ps.penY), 1);
  PsWrite(ps, line.Add(" moveto\n"));
}

void CopyWrite(PlotState& ps, const char* text) {
  if (ps.copyOut != nullptr) fputs_unlocked(text, ps.copyOut);
}
