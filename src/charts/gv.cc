// Chart commands not built yet: accepted and ignored.
#include "charts/charts.h"

void CmdGV(RunContext&, char*) {}
