// Page marks: what the chart commands need to know about the page flow.
#include <cstdio>

#include "hpgl/hpgl.h"
#include "hpgl/hpgl_internal.h"

// Writes the raster procedures at most once per page of one output: a mark with the same file,
// page, EPS mode and name skips the write, unless the file position has fallen below the recorded
// end.
void PlotRasterProcsOnce(PlotState& ps, PageMark& mark) {
  std::FILE* out = nullptr;
  PlotQuery(ps, "Ps", out);
  if (out == nullptr || ps.outState != kOutPageOpen) return;
  if (mark.written && mark.out == out && mark.pageNo == ps.pageNo &&
      mark.epsMode == ps.epsMode && mark.psName == ps.psName &&
      std::ftell(out) >= mark.endPos) {
    return;
  }
  PlotRasterProcs(ps);
  mark.written = true;
  mark.out = out;
  mark.pageNo = ps.pageNo;
  mark.epsMode = ps.epsMode;
  mark.psName = ps.psName;
  mark.endPos = std::ftell(out);
}

void PlotMarkDrawn(const PlotState& ps, PageMark& mark) {
  std::FILE* out = nullptr;
  PlotQuery(ps, "Ps", out);
  // Moving endPos on after drawing keeps that position test passing for the rest of the same page.
  if (out != nullptr && mark.out == out) mark.endPos = std::ftell(out);
}
