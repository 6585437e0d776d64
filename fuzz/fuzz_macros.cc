// Fuzz target: macro definitions and substitution on arbitrary texts, held
// to the straightforward substitution of fuzz/macro_reference.h: lookups
// must find the same macro and substitution give the same bytes.
//
// The input is a list of definitions and a text, separated by a NUL byte:
// definitions are "name=value" lines; "name" alone removes a macro; a line
// starting with "#" defines header items through MacDefItems; a line "!"
// closes the command-line section (it is closed before the text in any case).
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "fuzz/macro_reference.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\0');
  std::string defs = input.substr(0, split);
  std::string text = split == std::string::npos ? std::string() : input.substr(split + 1);

  MacroTable table;
  MacDefine(table, "cTime", "Fri Jul 14 10:02:33 2006\n");
  std::size_t start = 0;
  while (start <= defs.size()) {
    std::size_t end = defs.find('\n', start);
    if (end == std::string::npos) end = defs.size();
    std::string line = defs.substr(start, end - start);
    if (line == "!") {
      MacCloseCmdLine(table);
    } else if (!line.empty() && line[0] == '#') {
      std::vector<char> items(line.begin() + 1, line.end());
      items.push_back('\0');
      MacDefItems(table, items.data(), "f");
    } else {
      std::size_t eq = line.find('=');
      std::string name = line.substr(0, eq);
      const char* value = eq == std::string::npos ? nullptr : line.c_str() + eq + 1;
      MacEntry* entry = MacFind(table, name.c_str());
      if (entry != macro_reference::Find(table, name.c_str())) __builtin_trap();
      if (entry != nullptr)
        (void)MacSet(table, entry, value);
      else
        (void)MacCreate(table, name.c_str(), value);
    }
    start = end + 1;
  }

  MacCloseCmdLine(table);

  std::vector<char> buffer(kCmdBufferSize, '\0');
  std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size() - 1));
  std::vector<char> expected = buffer;
  MacSubst(table, buffer.data(), "PA", 0);
  if (std::memchr(buffer.data(), '\0', buffer.size()) == nullptr) __builtin_trap();
  macro_reference::Subst(table, expected.data());
  if (std::strcmp(buffer.data(), expected.data()) != 0) __builtin_trap();
  return 0;
}
