// One conversion with the settings of the conversion fuzz target, in the
// working directory: commands may only name plain files there, so no run
// reaches other files or devices, and a run opens at most 400 include files,
// enough for a file that includes itself down to the nesting limit. The
// fuzz target, its replay program and the replay of its findings in the unit
// tests share it, so that a finding replays exactly as it was found.
//
// Reads in.hgl, writes out.ps and the HP-GL copy copy.hgl. The plot-file
// target's run is here too.
#ifndef KORVID_FUZZ_CONVERSION_RUN_H_
#define KORVID_FUZZ_CONVERSION_RUN_H_

#include "driver/driver.h"

namespace conversion_run {

inline int Run(RunContext& ctx) {
  ctx.drv.sandbox.plainNamesOnly = true;
  ctx.drv.includeFileLimit = 400;
  char arg0[] = "korvid", arg1[] = "-pout.ps", arg2[] = "-hcopy.hgl", arg3[] = "in.hgl";
  char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
  return KorvidMain(ctx, 4, argv);
}

// The plot-file target's run: in.plt read as a plot file (korvid -P), which
// never names a file of its own, into out.ps and copy.hgl.
inline int RunPlotFile(RunContext& ctx) {
  ctx.drv.sandbox.plainNamesOnly = true;
  // The line of what was not drawn is still made, but not written: at
  // thousands of runs a second it would bury the fuzzer's own report.
  ctx.drv.notDrawnOut = nullptr;
  char arg0[] = "korvid", arg1[] = "-P", arg2[] = "-pout.ps", arg3[] = "-hcopy.hgl",
       arg4[] = "in.plt";
  char* argv[] = {arg0, arg1, arg2, arg3, arg4, nullptr};
  return KorvidMain(ctx, 5, argv);
}

}  // namespace conversion_run

#endif  // KORVID_FUZZ_CONVERSION_RUN_H_
