// Field commands (placeholders until the field store lands).
#include "fields/fields.h"

void CmdGD(RunContext&, char*) {}
void CmdGF(RunContext&, char*) {}
void CmdGI(RunContext&, char*) {}
void CmdGR(RunContext&, char*) {}
