// Chart commands that are not built yet: accepted and ignored.
#include "charts/charts.h"

void CmdGA(RunContext&, char*) {}
void CmdGC(RunContext&, char*) {}
void CmdGG(RunContext&, char*) {}
void CmdGL(RunContext&, char*) {}
void CmdGS(RunContext&, char*) {}
void CmdGV(RunContext&, char*) {}
void CmdGX(RunContext&, char*) {}
void CmdGY(RunContext&, char*) {}
void CmdGZ(RunContext&, char*) {}
void UserPU(RunContext&, char*) {}
void UserPD(RunContext&, char*) {}
void UserER(RunContext&, char*) {}
void UserRR(RunContext&, char*) {}
