// Macro table: the two sections, lookup, listing, substitution of "$name"
// and "$name(args)" references, and macros from key=value item texts.
#include "macros/macros.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "context/console.h"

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

// Length of the part of a name that a reference spells out after its "$":
// up to the parameter list of a macro with parameters, else the whole name.
std::size_t base_length(const char* name, int hasParams) {
  const char* list = hasParams ? std::strchr(name, '(') : nullptr;
  return list != nullptr ? static_cast<std::size_t>(list - name)
                         : std::strlen(name);
}

// Rank of a macro: its place in substitution order, larger for macros
// applied earlier. The command-line section comes first, and inside a
// section newer macros come before older ones.
unsigned long long rank_of(bool inFileSection, unsigned long long serial) {
  return (inFileSection ? 0ULL : 1ULL << 63) | serial;
}

using Ranked = std::pair<unsigned long long, MacEntry*>;

// Order of a node's entries: substitution order, highest rank first.
bool ranked_first(const Ranked& a, const Ranked& b) { return a.first > b.first; }
// Heap order of MacSubst's queue: the top is the macro applied first.
bool ranked_later(const Ranked& a, const Ranked& b) { return a.first < b.first; }

MacIndexNode* child_of(const MacIndexNode* node, char c) {
  const std::string& bytes = node->childBytes;
  std::size_t n = bytes.size();
  // Most nodes have a child or two; a call of memchr costs more than the loop.
  if (n <= 16) {
    for (std::size_t i = 0; i < n; ++i)
      if (bytes[i] == c) return node->children[i].get();
    return nullptr;
  }
  const void* hit = std::memchr(bytes.data(), c, n);
  if (hit == nullptr) return nullptr;
  return node->children[static_cast<std::size_t>(static_cast<const char*>(hit) -
                                                 bytes.data())]
      .get();
}

// The node of `base` (of `length` bytes); nullptr when the index has none.
MacIndexNode* find_node(MacroTable& table, const char* base, std::size_t length) {
  MacIndexNode* node = &table.index;
  for (std::size_t i = 0; i < length && node != nullptr; ++i)
    node = child_of(node, base[i]);
  return node;
}

// Drops the nodes on the path of `base` that lead to no macro any more.
void prune(MacroTable& table, const char* base, std::size_t length) {
  std::vector<MacIndexNode*> path{&table.index};
  for (std::size_t i = 0; i < length; ++i) {
    MacIndexNode* next = child_of(path.back(), base[i]);
    if (next == nullptr) break;
    path.push_back(next);
  }
  for (std::size_t i = path.size() - 1; i > 0; --i) {
    if (!path[i]->entries.empty() || !path[i]->children.empty()) break;
    MacIndexNode* parent = path[i - 1];
    auto kid = std::find_if(parent->children.begin(), parent->children.end(),
                            [&](const auto& child) { return child.get() == path[i]; });
    parent->childBytes.erase(
        static_cast<std::size_t>(kid - parent->children.begin()), 1);
    parent->children.erase(kid);
  }
}

// Puts a new macro into the index; may throw std::bad_alloc, and then leaves
// the index as it was.
void index_add(MacroTable& table, MacEntry* entry) {
  std::size_t length = base_length(entry->name, entry->hasParams);
  try {
    MacIndexNode* node = &table.index;
    for (std::size_t i = 0; i < length; ++i) {
      MacIndexNode* next = child_of(node, entry->name[i]);
      if (next == nullptr) {
        node->children.reserve(node->children.size() + 1);
        node->childBytes.reserve(node->childBytes.size() + 1);
        node->children.push_back(std::make_unique<MacIndexNode>());
        node->childBytes.push_back(entry->name[i]);
        next = node->children.back().get();
      }
      node = next;
    }
    Ranked ranked(entry->rank, entry);
    auto& entries = node->entries;
    entries.insert(std::lower_bound(entries.begin(), entries.end(), ranked,
                                    ranked_first),
                   ranked);
    node->topRank = entries.front().first;
    node->topEntry = entries.front().second;
    entry->indexNode = node;
  } catch (const std::bad_alloc&) {
    prune(table, entry->name, length);
    throw;
  }
}

void index_remove(MacroTable& table, MacEntry* entry) {
  MacIndexNode* node = entry->indexNode;
  auto& entries = node->entries;
  entries.erase(std::find_if(entries.begin(), entries.end(),
                             [&](const Ranked& r) { return r.second == entry; }));
  node->topRank = entries.empty() ? 0 : entries.front().first;
  node->topEntry = entries.empty() ? nullptr : entries.front().second;
  prune(table, entry->name, base_length(entry->name, entry->hasParams));
}

// The first "$" from `from` up to before `stop`.
const char* find_dollar(const char* from, const char* stop) {
  if (from >= stop) return nullptr;
  return static_cast<const char*>(
      std::memchr(from, '$', static_cast<std::size_t>(stop - from)));
}

// One scan of a text over the index, queueing for each "$" the macro that
// comes first in substitution order after `after` (a rank below it) among
// those the "$" is followed by. The "$" leads from the root along the bytes
// behind it to the nodes of every such base name. A node has at most one
// macro queued at a time; when that one has been applied, its pass has taken
// every reference to it outside its own replacements, and the scan after the
// pass queues the next. Throws std::bad_alloc when the queue cannot grow.
class CandidateScan {
 public:
  CandidateScan(MacroTable& table, unsigned long long after)
      : table_(table), after_(after), scan_(++table.scans) {}

  // Follows every "$" at a position from `from` up to before `to`, which is
  // at most the length of the text.
  void Follow(const char* text, std::size_t from, std::size_t to) {
    const char* stop = text + to;
    for (const char* dollar = find_dollar(text + from, stop); dollar != nullptr;
         dollar = find_dollar(dollar + 1, stop)) {
      MacIndexNode* best = nullptr;
      MacIndexNode* node = &table_.index;
      for (const char* c = dollar + 1;; ++c) {
        Visit(node);
        if (node->scanRank != 0 && (best == nullptr || node->scanRank > best->scanRank))
          best = node;
        if (*c == '\0') break;
        node = child_of(node, *c);
        if (node == nullptr) break;
      }
      if (best == nullptr || best->queuedIn == table_.substitutions) continue;
      auto& pending = table_.work.pending;
      pending.push_back(best->scanIndex == 0
                            ? Ranked(best->topRank, best->topEntry)
                            : best->entries[best->scanIndex]);
      std::push_heap(pending.begin(), pending.end(), ranked_later);
      best->queuedIn = table_.substitutions;
    }
  }

 private:
  // Finds the node's first macro after `after_`, once per scan.
  void Visit(MacIndexNode* node) {
    if (node->reachedIn == scan_) return;
    node->reachedIn = scan_;
    node->scanRank = 0;
    if (node->topRank == 0) return;
    if (node->topRank < after_) {
      node->scanRank = node->topRank;
      node->scanIndex = 0;
      return;
    }
    auto& entries = node->entries;
    auto next = std::upper_bound(entries.begin(), entries.end(),
                                 Ranked(after_, nullptr), ranked_first);
    if (next == entries.end()) return;
    node->scanRank = next->first;
    node->scanIndex = static_cast<std::size_t>(next - entries.begin());
  }

  MacroTable& table_;
  unsigned long long after_;
  unsigned long long scan_;
};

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

// One pass of one macro over `text` (MacReplace); when `rewritten` is given,
// it receives the start and length of every replacement in the new text.
int replace_pass(char* text, const char* name, int hasParams, const char* value,
                 std::vector<std::pair<std::size_t, std::size_t>>* rewritten) {
  if (text == nullptr || name == nullptr) return -1;
  std::size_t length = ::strnlen(text, kMacTextSize);
  if (length >= kMacTextSize) return -1;

  const std::size_t base = base_length(name, hasParams);
  // One pass: the text up to `copied` has gone, with its references
  // replaced, into `done`, and the text from `copied` on is still as it was.
  // That is all a reference needs, since a reference and its arguments are
  // read forward from its "$".
  char done[kMacTextSize];
  std::size_t used = 0;
  std::size_t copied = 0;
  int result = 0;
  std::vector<char> body;  // only references with arguments use it
  const char* plain = value != nullptr ? value : "";
  const std::size_t plainLength = std::strlen(plain);
  try {
    std::size_t scan = 0;
    for (;;) {
      const char* dollar = std::strchr(text + scan, '$');
      if (dollar == nullptr) break;
      std::size_t at = static_cast<std::size_t>(dollar - text);
      // Plain prefix comparison: whatever follows the base name is not looked at.
      if (std::strncmp(text + at + 1, name, base) != 0) {
        scan = at + 1;
        continue;
      }

      const char* replacement = plain;
      std::size_t insert = plainLength;
      std::size_t end = at + 1 + base;
      if (hasParams) {
        if (text[end] != '(' ||
            expand_call(text, end, name, value, body, end) < 0) {
          result = -1;
          break;
        }
        replacement = body.data();
        insert = std::strlen(replacement);
      }
      // The whole text with this reference replaced.
      std::size_t grown = used + (at - copied) + insert + (length - end);
      if (grown >= kMacTextSize) {
        result = -1;
        break;
      }
      std::memcpy(done + used, text + copied, at - copied);
      used += at - copied;
      if (rewritten != nullptr) rewritten->emplace_back(used, insert);
      std::memcpy(done + used, replacement, insert);
      used += insert;
      // The inserted text is not scanned again for this macro.
      copied = end;
      scan = end;
    }
  } catch (const std::bad_alloc&) {
    result = -1;
  }
  // Replacements made before a stop stay.
  if (copied > 0) {
    std::memmove(text + used, text + copied, length - copied + 1);
    std::memcpy(text, done, used);
  }
  return result;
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
  entry->rank = rank_of(table.cmdClosed, ++table.serials);
  try {
    index_add(table, entry);
  } catch (const std::bad_alloc&) {
    release(entry);
    return nullptr;
  }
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
    index_remove(table, entry);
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
  // Longer names are never kept whole.
  if (::strnlen(name, kMacNameSize) >= kMacNameSize) return nullptr;
  // A macro named exactly `name` has a "(" in its name only when it was
  // made with parameters, so its base name ends at the first "(" of `name`.
  const char* list = std::strchr(name, '(');
  std::size_t length = list != nullptr ? static_cast<std::size_t>(list - name)
                                       : std::strlen(name);
  MacIndexNode* node = find_node(table, name, length);
  if (node == nullptr) return nullptr;
  // In substitution order, which within a section is newest first.
  for (const auto& [rank, entry] : node->entries) {
    if (entry->inFileSection == table.cmdClosed &&
        std::strcmp(entry->name, name) == 0)
      return entry;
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
  // Every macro makes one pass over the text, in substitution order, and a
  // pass changes nothing unless a "$" of the text is followed by the
  // macro's base name. So each "$" queues only the first macro in
  // substitution order that it is followed by: the others can find that
  // "$" only after that macro's pass, which takes it. After a pass that
  // replaced something, the "$" in its replacements and up to 79 bytes
  // (the longest base name) before them are followed again, queueing what
  // they lead to now; every other "$" leads where it led before, to a macro
  // that is still queued.
  ++table.substitutions;
  MacSubstWork& work = table.work;
  work.pending.clear();
  try {
    CandidateScan(table, ~0ULL).Follow(text, 0, std::strlen(text));
    while (!work.pending.empty()) {
      std::pop_heap(work.pending.begin(), work.pending.end(), ranked_later);
      MacEntry* entry = work.pending.back().second;
      work.pending.pop_back();
      entry->indexNode->queuedIn = 0;
      work.rewritten.clear();
      if (replace_pass(text, entry->name, entry->hasParams, entry->value,
                       &work.rewritten) < 0)
        break;
      CandidateScan rescan(table, entry->rank);
      std::size_t followed = 0;
      for (const auto& [start, length] : work.rewritten) {
        std::size_t from = start > kMacNameSize - 1 ? start - (kMacNameSize - 1) : 0;
        rescan.Follow(text, std::max(from, followed), start + length);
        followed = start + length;
      }
    }
  } catch (const std::bad_alloc&) {
    // Out of memory stops substitution like any other failed replacement.
  }
  work.pending.clear();
  if (trace) ShowMsg("NEW:%s:%s<<<\n", mnemonic, text);
}

int MacReplace(char* text, const char* name, int hasParams, const char* value) {
  return replace_pass(text, name, hasParams, value, nullptr);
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
