// Chart commands not built yet: accepted and ignored.
#include "charts/charts.h"

void CmdGS(RunContext&, char*) {}
