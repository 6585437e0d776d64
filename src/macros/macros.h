// The macro table: named texts substituted into command parameter texts.
// Two sections (command line, file), kept in one chain in substitution order.
#ifndef KORVID_MACROS_MACROS_H_
#define KORVID_MACROS_MACROS_H_

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

/// Size of a text buffer that substitution works in: at most 7999
/// characters and a NUL. A replacement that would need more is not made.
constexpr std::size_t kMacTextSize = 8000;
/// Size of a macro name: at most 79 characters and a NUL.
constexpr std::size_t kMacNameSize = 80;
/// Longest item that MacArg returns, and longest key or name of MacDefItems.
constexpr std::size_t kMacItemMax = 80;

struct MacIndexNode;

/// One macro. Entries are linked in substitution order (`next`, which runs
/// from the command-line section on into the file section) and joined to
/// their newer neighbour in the same section (`prev`).
struct MacEntry {
  MacEntry* next = nullptr;
  MacEntry* prev = nullptr;
  int hasParams = 0;   ///< 1 when the name as given holds a "("
  char name[kMacNameSize] = {};  ///< at most 79 characters
  char* value = nullptr;  ///< own copy; nullptr when the value is empty
  bool inFileSection = false;  ///< made after the command line was closed
  /// Place in substitution order, larger for macros applied earlier: the
  /// command-line section above the file section, then the creation number.
  unsigned long long rank = 0;
  MacIndexNode* indexNode = nullptr;  ///< index node of the base name
};

/// A node of the index of base names (a name up to its parameter list): a
/// trie over the bytes of the names, the root standing for the empty name.
/// The text behind a "$" leads from the root to every macro whose base name
/// it begins with, so substitution visits only macros a text refers to.
struct MacIndexNode {
  /// The byte that leads to each child, in the order of `children`: one
  /// memchr finds a child, and a few bytes stay within the node.
  std::string childBytes;
  std::vector<std::unique_ptr<MacIndexNode>> children;
  /// The macros with this base name and their ranks, in substitution order.
  std::vector<std::pair<unsigned long long, MacEntry*>> entries;
  unsigned long long topRank = 0;    ///< rank of the first entry; 0: none
  MacEntry* topEntry = nullptr;      ///< the first entry, at hand
  unsigned long long queuedIn = 0;   ///< the MacSubst call that has one queued
  // What the text scan numbered `reachedIn` found here: the rank and index
  // of the first entry it may queue (rank 0: none).
  unsigned long long reachedIn = 0;
  unsigned long long scanRank = 0;
  std::size_t scanIndex = 0;
};

/// MacSubst's working storage, kept from one text to the next.
struct MacSubstWork {
  /// Macros waiting to be applied, a heap by rank.
  std::vector<std::pair<unsigned long long, MacEntry*>> pending;
  /// Replacements made by the latest pass: start and length in the text.
  std::vector<std::pair<std::size_t, std::size_t>> rewritten;
};

/// The whole table: a command-line section and a file section. Substitution
/// order starts at `cmdHead` (or `fileHead` while the command-line section
/// is empty); `cmdTail->next` is `fileHead`. The chain is the order; the
/// index finds the macros a text can refer to.
struct MacroTable {
  MacroTable() = default;
  MacroTable(const MacroTable&) = delete;
  MacroTable& operator=(const MacroTable&) = delete;
  ~MacroTable();

  MacEntry* cmdHead = nullptr;   ///< command-line section, newest first
  MacEntry* cmdTail = nullptr;   ///< oldest macro of the command-line section
  MacEntry* fileHead = nullptr;  ///< file section, newest first
  bool cmdClosed = false;        ///< new macros go to the file section

  MacIndexNode index;                    ///< every macro, by base name
  unsigned long long serials = 0;        ///< last creation number given
  unsigned long long substitutions = 0;  ///< MacSubst calls that used the index
  unsigned long long scans = 0;          ///< text scans over the index
  MacSubstWork work;
};

/// Creates a macro at the front of the current section, even when one of
/// that name exists. nullptr when `value` is nullptr or memory runs out; an
/// empty `value` makes a macro without a value. Names are cut to 79 chars.
MacEntry* MacCreate(MacroTable& table, const char* name, const char* value);
/// Sets a macro's value: 0 set (empty text leaves it without a value),
/// -1 no memory for the copy (left without a value) or no entry; with a
/// nullptr `value` the macro is unlinked and released: 1.
int MacSet(MacroTable& table, MacEntry* entry, const char* value);
/// Finds a macro of the current section by its exact name, newest first;
/// nullptr when there is none.
MacEntry* MacFind(MacroTable& table, const char* name);
/// MacFind, then MacSet or MacCreate.
void MacDefine(MacroTable& table, const char* name, const char* value);
/// Lists the table in substitution order, "%16s=%s\n", "(NULL)" for a macro
/// without a value.
void MacDump(const MacroTable& table, std::FILE* out);
/// Closes the command-line section; later macros go to the file section and
/// MacFind no longer sees the command-line macros.
void MacCloseCmdLine(MacroTable& table);
/// Applies every macro once, in substitution order, to `text` (a buffer of
/// kMacTextSize bytes) in place; stops at the first macro that MacReplace
/// could not apply. Bit 0x01 of `debugFlags` traces the text before and
/// after, when it holds a "$".
void MacSubst(MacroTable& table, char* text, const char* mnemonic,
              unsigned debugFlags);
/// Replaces every "$name" reference (by prefix) in `text`, a buffer of
/// kMacTextSize bytes, by `value` (nullptr: removed). With `hasParams` the
/// name carries a parameter list and references must carry arguments.
/// 0, or -1 when it had to stop: a reference without "(", or a text that
/// would reach kMacTextSize characters (that reference is left as it was).
int MacReplace(char* text, const char* name, int hasParams, const char* value);
/// The item of a list that follows the "(" or "," at `position`, up to the
/// "," or ")" outside quotes, parentheses and brackets (or the end), cut to
/// kMacItemMax characters. "ERROR" when `position` is at the end or at ")".
std::string MacArg(const char* position);
/// Defines "prefix.key" for every key=value item of `items` (changed in
/// place); keys are lower-cased, {braced values} may hold blanks.
void MacDefItems(MacroTable& table, char* items, const char* prefix);

#endif  // KORVID_MACROS_MACROS_H_
