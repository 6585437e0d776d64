// The macro table: named texts substituted into command parameter texts.
#ifndef KORVID_DRIVER_MACROS_H_
#define KORVID_DRIVER_MACROS_H_

#include <cstdio>

/// One macro. Entries are linked in substitution order (`next`) and joined to
/// their newer neighbour in the same section (`prev`).
struct MacEntry {
  MacEntry* next = nullptr;
  MacEntry* prev = nullptr;
  int hasParams = 0;   ///< 1 when the name as given holds a "("
  char name[80] = {};  ///< at most 79 characters
  char* value = nullptr;  ///< own copy; nullptr when the value is empty
};

/// The whole table: a command-line section and a file section.
struct MacroTable {
  MacroTable() = default;
  MacroTable(const MacroTable&) = delete;
  MacroTable& operator=(const MacroTable&) = delete;
  ~MacroTable();

  MacEntry* cmdHead = nullptr;   ///< command-line section, newest first
  MacEntry* fileHead = nullptr;  ///< file section, newest first
  bool cmdClosed = false;        ///< new macros go to the file section
};

/// Creates a macro in the current section; nullptr when `value` is nullptr.
MacEntry* MacCreate(MacroTable& table, const char* name, const char* value);
/// Sets (or, with nullptr, removes) a macro's value: 1 removed, 0 set, -1 no memory.
int MacSet(MacroTable& table, MacEntry* entry, const char* value);
/// Finds a macro of the current section by its exact name.
MacEntry* MacFind(MacroTable& table, const char* name);
/// MacFind, then MacSet or MacCreate.
void MacDefine(MacroTable& table, const char* name, const char* value);
/// Lists the table in substitution order, "%16s=%s\n".
void MacDump(const MacroTable& table, std::FILE* out);
/// Closes the command-line section; later macros go to the file section.
void MacCloseCmdLine(MacroTable& table);
/// Applies every macro to `text` (a buffer of 8000 bytes) in place. Bit 0x01
/// of `debugFlags` traces the text before and after.
void MacSubst(MacroTable& table, char* text, const char* mnemonic,
              unsigned debugFlags);
/// Defines "prefix.key" for every key=value item of `items` (changed in place).
void MacDefItems(MacroTable& table, char* items, const char* prefix);

#endif  // KORVID_DRIVER_MACROS_H_
