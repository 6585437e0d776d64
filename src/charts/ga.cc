// Chart commands not built yet: accepted and ignored.
#include "charts/charts.h"

void CmdGA(RunContext&, char*) {}
void CmdGG(RunContext&, char*) {}
