// Runs in.hgl in the working directory the way the conversion fuzz target
// does (fuzz/conversion_run.h). tests/fuzz.sh converts a sample of the fuzz
// corpus with it and has Ghostscript read what it wrote; unlike the korvid
// program, it cannot be led into other folders by the names in the input.
//
// usage: korvid_fuzz_replay  (reads in.hgl, writes out.ps and copy.hgl)
#include "fuzz/conversion_run.h"

int main() {
  RunContext ctx;
  return conversion_run::Run(ctx);
}
