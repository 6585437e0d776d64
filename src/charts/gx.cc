// Chart commands not built yet: accepted and ignored.
#include "charts/charts.h"

void CmdGX(RunContext&, char*) {}
void CmdGY(RunContext&, char*) {}
