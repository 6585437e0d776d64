// The straightforward macro substitution: every macro of the table, in
// substitution order, makes one pass over the text, and each reference is
// spliced in place. It costs macros x text length for every text with a "$",
// which is why korvid no longer substitutes this way; it stays as the model
// that the unit tests and the macro fuzz target hold the indexed substitution
// to, byte for byte.
#ifndef KORVID_FUZZ_MACRO_REFERENCE_H_
#define KORVID_FUZZ_MACRO_REFERENCE_H_

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "macros/macros.h"

namespace macro_reference {

inline std::size_t ItemEnd(const char* s, std::size_t start) {
  bool quoted = false;
  int parens = 0;
  int brackets = 0;
  std::size_t i = start;
  for (; s[i] != '\0'; ++i) {
    char c = s[i];
    if ((c == ',' || c == ')') && !quoted && parens == 0 && brackets == 0) break;
    switch (c) {
      case '"': quoted = !quoted; break;
      case '(': ++parens; break;
      case ')': --parens; break;
      case '[': ++brackets; break;
      case ']': --brackets; break;
      default: break;
    }
  }
  return i;
}

inline std::string ItemText(const char* s, std::size_t start, std::size_t end) {
  return std::string(s + start, std::min(end - start, kMacItemMax));
}

int Replace(char* text, const char* name, int hasParams, const char* value);

// The value of a macro with parameters with every parameter replaced by its
// argument; `end` receives the index just behind the reference.
inline int ExpandCall(const char* text, std::size_t open, const char* name,
                      const char* value, std::vector<char>& body,
                      std::size_t& end) {
  const char* src = value != nullptr ? value : "";
  std::size_t length = std::strlen(src);
  if (length >= kMacTextSize) return -1;
  body.assign(kMacTextSize, '\0');
  std::memcpy(body.data(), src, length);

  const char* list = std::strchr(name, '(');
  std::size_t pp = list != nullptr ? static_cast<std::size_t>(list - name)
                                   : std::strlen(name);
  std::size_t ap = open;
  while (name[pp] != '\0') {
    std::size_t pe = ItemEnd(name, pp + 1);
    std::string param = ItemText(name, pp + 1, pe);
    if (param.empty()) break;
    std::size_t ae = ItemEnd(text, ap + 1);
    std::string arg = ItemText(text, ap + 1, ae);
    if (Replace(body.data(), param.c_str(), 0, arg.c_str()) < 0) return -1;
    pp = pe;
    ap = ae;
    if (text[ap] != ',' || name[pp] != ',') break;
  }
  while (text[ap] != ')' && text[ap] != '\0') ap = ItemEnd(text, ap + 1);
  end = text[ap] == ')' ? ap + 1 : ap;
  return 0;
}

inline int Replace(char* text, const char* name, int hasParams,
                   const char* value) {
  if (text == nullptr || name == nullptr) return -1;
  std::size_t length = ::strnlen(text, kMacTextSize);
  if (length >= kMacTextSize) return -1;

  const char* list = hasParams ? std::strchr(name, '(') : nullptr;
  std::size_t base = list != nullptr ? static_cast<std::size_t>(list - name)
                                     : std::strlen(name);
  std::vector<char> body;
  std::size_t scan = 0;
  for (;;) {
    const char* dollar = std::strchr(text + scan, '$');
    if (dollar == nullptr) return 0;
    std::size_t at = static_cast<std::size_t>(dollar - text);
    if (std::strncmp(text + at + 1, name, base) != 0) {
      scan = at + 1;
      continue;
    }
    const char* replacement = value != nullptr ? value : "";
    std::size_t end = at + 1 + base;
    if (hasParams) {
      if (text[end] != '(') return -1;
      if (ExpandCall(text, end, name, value, body, end) < 0) return -1;
      replacement = body.data();
    }
    std::size_t insert = std::strlen(replacement);
    std::size_t grown = length - (end - at) + insert;
    if (grown >= kMacTextSize) return -1;
    std::memmove(text + at + insert, text + end, length - end + 1);
    std::memcpy(text + at, replacement, insert);
    length = grown;
    scan = at + insert;
  }
}

// Every macro of `table` in substitution order (the chain of `next` links),
// stopping at the first that could not be applied. `text` is a buffer of
// kMacTextSize bytes holding its NUL.
inline void Subst(const MacroTable& table, char* text) {
  if (std::strchr(text, '$') == nullptr) return;
  for (const MacEntry* e = table.cmdHead != nullptr ? table.cmdHead
                                                    : table.fileHead;
       e != nullptr; e = e->next) {
    if (Replace(text, e->name, e->hasParams, e->value) < 0) break;
  }
}

// The newest macro of the current section named exactly `name`.
inline const MacEntry* Find(const MacroTable& table, const char* name) {
  const MacEntry* e = table.cmdClosed ? table.fileHead : table.cmdHead;
  for (; e != nullptr && e->inFileSection == table.cmdClosed; e = e->next)
    if (std::strcmp(e->name, name) == 0) return e;
  return nullptr;
}

}  // namespace macro_reference

#endif  // KORVID_FUZZ_MACRO_REFERENCE_H_
