// Runs one command file the way the conversion fuzz target does, in the
// working directory: commands may only name plain files there, and at most
// 400 include files are opened. tests/fuzz.sh converts a sample of the fuzz
// corpus with it and has Ghostscript read what it wrote; unlike the korvid
// program, it cannot be led into other folders by the names in the input.
//
// usage: korvid_fuzz_replay  (reads in.hgl, writes out.ps and copy.hgl)
#include <cstdio>

#include "driver/driver.h"

int main() {
  RunContext ctx;
  ctx.drv.plainNamesOnly = true;
  ctx.plot.plainNamesOnly = true;
  ctx.drv.includeFileLimit = 400;
  char arg0[] = "korvid", arg1[] = "-pout.ps", arg2[] = "-hcopy.hgl", arg3[] = "in.hgl";
  char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
  return KorvidMain(ctx, 4, argv);
}
