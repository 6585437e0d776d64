// korvid: turns HP-GL plot descriptions with chart extensions into PostScript.
#include "driver/driver.h"

int main(int argc, char** argv) {
  RunContext ctx;
  return KorvidMain(ctx, argc, argv);
}
