// Macro table (placeholder until the substitution engine lands).
#include "driver/macros.h"

MacroTable::~MacroTable() = default;
MacEntry* MacCreate(MacroTable&, const char*, const char*) { return nullptr; }
int MacSet(MacroTable&, MacEntry*, const char*) { return 0; }
MacEntry* MacFind(MacroTable&, const char*) { return nullptr; }
void MacDefine(MacroTable&, const char*, const char*) {}
void MacDump(const MacroTable&, std::FILE*) {}
void MacCloseCmdLine(MacroTable& table) { table.cmdClosed = true; }
void MacSubst(MacroTable&, char*, const char*, unsigned) {}
void MacDefItems(MacroTable&, char*, const char*) {}
