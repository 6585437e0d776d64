// Macro table: the two sections, lookup, listing, substitution of "$name"
// and "$name(args)" references, and macros from key=value item texts.
#include "driver/macros.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "driver/console.h"

namespace {

// Copies `value` into its own allocation; nullptr for an empty text.
// `failed` tells an empty text apart from a failed allocation.
char* copy_value(const char* value, bool& failed) {
  failed = false;
  if (value == nullptr || value[0] == '\0') return nullptr;
  std::size_t length = std::strlen(value);
  char* copy = new (std::nothrow) char[length + 1];
  if (copy == nullptr) {
    failed = true;
    return nullptr;
  }
  std::memcpy(copy, value, length + 1);
  return copy;
}

void release(MacEntry* entry) {
  delete[] entry->value;
  delete entry;
}

// Characters with codes 1 to 32: blanks, tabs, line ends, controls.
bool is_blank(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

// Index of the "," or ")" that ends the list item starting at `start`, or of
// the terminating NUL. Quotes, parentheses and brackets hide separators; the
// test comes before the counts are updated, so the closing ")" of the list
// ends the item while a nested one only lowers its count.
std::size_t item_end(const char* s, std::size_t start) {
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

std::string item_text(const char* s, std::size_t start, std::size_t end) {
  return std::string(s + start, std::min(end - start, kMacItemMax));
}

// Builds the replacement of a reference to a macro with parameters, whose
// "(" in `text` is at `open`: the value with every parameter replaced by its
// argument. `end` receives the index just behind the reference. Returns 0,
// or -1 when a body would not fit its buffer.
int expand_call(const char* text, std::size_t open, const char* name,
                const char* value, std::vector<char>& body, std::size_t& end) {
  const char* src = value != nullptr ? value : "";
  std::size_t length = std::strlen(src);
  if (length >= kMacTextSize) return -1;
  body.assign(kMacTextSize, '\0');
  std::memcpy(body.data(), src, length);

  // A name whose "(" was cut off has no parameters left to pair.
  const char* list = std::strchr(name, '(');
  std::size_t pp = list != nullptr ? static_cast<std::size_t>(list - name)
                                   : std::strlen(name);
  std::size_t ap = open;
  while (name[pp] != '\0') {
    std::size_t pe = item_end(name, pp + 1);
    std::string param = item_text(name, pp + 1, pe);
    if (param.empty()) break;
    std::size_t ae = item_end(text, ap + 1);
    std::string arg = item_text(text, ap + 1, ae);
    if (MacReplace(body.data(), param.c_str(), /*hasParams=*/0, arg.c_str()) < 0)
      return -1;
    // Both positions move to the separator that really ended the item, so
    // an item longer than kMacItemMax does not throw the pairing off.
    pp = pe;
    ap = ae;
    if (text[ap] != ',' || name[pp] != ',') break;
  }

  // The reference takes the whole argument list: surplus arguments and the
  // ")" go with it; an unclosed list reaches the end of the text.
  while (text[ap] != ')' && text[ap] != '\0') ap = item_end(text, ap + 1);
  end = text[ap] == ')' ? ap + 1 : ap;
  return 0;
}

}  // namespace

MacroTable::~MacroTable() {
  MacEntry* entry = cmdHead != nullptr ? cmdHead : fileHead;
  while (entry != nullptr) {
    MacEntry* next = entry->next;
    release(entry);
    entry = next;
  }
}

MacEntry* MacCreate(MacroTable& table, const char* name, const char* value) {
  if (value == nullptr) return nullptr;
  if (name == nullptr) name = "";
  MacEntry* entry = new (std::nothrow) MacEntry;
  if (entry == nullptr) return nullptr;
  bool failed = false;
  entry->value = copy_value(value, failed);
  if (failed) {
    delete entry;
    return nullptr;
  }
  // The parameter list counts even where the cut drops it from the name.
  entry->hasParams = std::strchr(name, '(') != nullptr ? 1 : 0;
  std::strncpy(entry->name, name, kMacNameSize - 1);
  entry->name[kMacNameSize - 1] = '\0';

  entry->inFileSection = table.cmdClosed;
  if (table.cmdClosed) {
    entry->next = table.fileHead;
    if (table.fileHead != nullptr) table.fileHead->prev = entry;
    table.fileHead = entry;
    if (table.cmdTail != nullptr) table.cmdTail->next = entry;
  } else {
    entry->next = table.cmdHead != nullptr ? table.cmdHead : table.fileHead;
    if (table.cmdHead != nullptr) {
      table.cmdHead->prev = entry;
    } else {
      table.cmdTail = entry;
    }
    table.cmdHead = entry;
  }
  return entry;
}

int MacSet(MacroTable& table, MacEntry* entry, const char* value) {
  if (entry == nullptr) return -1;
  if (value == nullptr) {
    // Unlink from both orders; the predecessor in substitution order of a
    // section's newest macro is the section before it (or the head).
    if (entry->inFileSection) {
      if (entry->prev != nullptr) {
        entry->prev->next = entry->next;
      } else {
        table.fileHead = entry->next;
        if (table.cmdTail != nullptr) table.cmdTail->next = entry->next;
      }
      if (entry->next != nullptr) entry->next->prev = entry->prev;
    } else {
      bool oldest = entry == table.cmdTail;
      if (entry->prev != nullptr) {
        entry->prev->next = entry->next;
      } else {
        table.cmdHead = oldest ? nullptr : entry->next;
      }
      if (oldest) {
        table.cmdTail = entry->prev;
      } else {
        entry->next->prev = entry->prev;
      }
    }
    release(entry);
    return 1;
  }
  delete[] entry->value;
  bool failed = false;
  entry->value = copy_value(value, failed);
  return failed ? -1 : 0;
}

MacEntry* MacFind(MacroTable& table, const char* name) {
  if (name == nullptr) return nullptr;
  MacEntry* entry = table.cmdClosed ? table.fileHead : table.cmdHead;
  for (; entry != nullptr && entry->inFileSection == table.cmdClosed;
       entry = entry->next) {
    if (std::strcmp(entry->name, name) == 0) return entry;
  }
  return nullptr;
}

void MacDefine(MacroTable& table, const char* name, const char* value) {
  MacEntry* entry = MacFind(table, name);
  if (entry != nullptr) {
    (void)MacSet(table, entry, value);
  } else {
    (void)MacCreate(table, name, value);
  }
}

void MacDump(const MacroTable& table, std::FILE* out) {
  for (const MacEntry* entry = table.cmdHead != nullptr ? table.cmdHead
                                                        : table.fileHead;
       entry != nullptr; entry = entry->next) {
    std::fprintf(out, "%16s=%s\n", entry->name,
                 entry->value != nullptr ? entry->value : "(NULL)");
  }
}

void MacCloseCmdLine(MacroTable& table) { table.cmdClosed = true; }

void MacSubst(MacroTable& table, char* text, const char* mnemonic,
              unsigned debugFlags) {
  if (text == nullptr) return;
  // A text without its NUL inside the buffer is left alone.
  if (::strnlen(text, kMacTextSize) >= kMacTextSize) return;
  if (std::strchr(text, '$') == nullptr) return;
  if (mnemonic == nullptr) mnemonic = "";
  bool trace = (debugFlags & 0x01u) != 0;
  if (trace) ShowMsg("OLD:%s:%s<<<\n", mnemonic, text);
  for (MacEntry* entry = table.cmdHead != nullptr ? table.cmdHead
                                                  : table.fileHead;
       entry != nullptr; entry = entry->next) {
    if (MacReplace(text, entry->name, entry->hasParams, entry->value) < 0) break;
  }
  if (trace) ShowMsg("NEW:%s:%s<<<\n", mnemonic, text);
}

int MacReplace(char* text, const char* name, int hasParams, const char* value) {
  if (text == nullptr || name == nullptr) return -1;
  std::size_t length = ::strnlen(text, kMacTextSize);
  if (length >= kMacTextSize) return -1;

  const char* list = hasParams ? std::strchr(name, '(') : nullptr;
  std::size_t base = list != nullptr ? static_cast<std::size_t>(list - name)
                                     : std::strlen(name);
  std::vector<char> body;  // only references with arguments use it
  std::size_t scan = 0;
  for (;;) {
    const char* dollar = std::strchr(text + scan, '$');
    if (dollar == nullptr) return 0;
    std::size_t at = static_cast<std::size_t>(dollar - text);
    // Plain prefix comparison: whatever follows the base name is not looked at.
    if (std::strncmp(text + at + 1, name, base) != 0) {
      scan = at + 1;
      continue;
    }

    const char* replacement = value != nullptr ? value : "";
    std::size_t end = at + 1 + base;
    if (hasParams) {
      if (text[end] != '(') return -1;
      if (expand_call(text, end, name, value, body, end) < 0) return -1;
      replacement = body.data();
    }
    std::size_t insert = std::strlen(replacement);
    std::size_t grown = length - (end - at) + insert;
    if (grown >= kMacTextSize) return -1;

    std::memmove(text + at + insert, text + end, length - end + 1);
    std::memcpy(text + at, replacement, insert);
    length = grown;
    // The inserted text is not scanned again for this macro.
    scan = at + insert;
  }
}

std::string MacArg(const char* position) {
  if (position == nullptr || *position == '\0' || *position == ')')
    return "ERROR";
  return item_text(position, 1, item_end(position, 1));
}

void MacDefItems(MacroTable& table, char* items, const char* prefix) {
  if (items == nullptr) return;
  if (prefix == nullptr) prefix = "";
  char* pos = items;
  for (;;) {
    char* equals = std::strchr(pos, '=');
    if (equals == nullptr) return;

    // Key: at most kMacItemMax characters, trimmed, lower case.
    std::string key(pos, std::min(static_cast<std::size_t>(equals - pos),
                                  kMacItemMax));
    std::size_t first = 0;
    while (first < key.size() && is_blank(key[first])) ++first;
    std::size_t last = key.size();
    while (last > first && is_blank(key[last - 1])) --last;
    key = key.substr(first, last - first);
    for (char& c : key) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }

    char* start = equals + 1;
    bool braced = false;
    while (*start != '\0' && (is_blank(*start) || *start == '{')) {
      if (*start == '{') braced = true;
      ++start;
    }
    if (*start == '\0') return;

    // The first character always belongs to an unbraced value; a braced
    // value may be empty ("{}"), so there the closing brace ends it at once.
    char* stop = start;
    if (braced) {
      while (*stop != '\0' && *stop != '}') {
        if (is_blank(*stop)) *stop = ' ';
        ++stop;
      }
    } else {
      ++stop;
      while (*stop != '\0' && !is_blank(*stop) && *stop != '}') ++stop;
    }
    bool finished = *stop == '\0';
    *stop = '\0';

    std::string name = std::string(prefix) + "." + key;
    if (name.size() > kMacItemMax) name.resize(kMacItemMax);
    MacDefine(table, name.c_str(), start);

    if (finished) return;
    pos = stop + 1;
  }
}
