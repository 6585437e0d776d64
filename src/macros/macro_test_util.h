// Test helper: what MacDump writes for a macro table, as one string.
#ifndef KORVID_MACROS_MACRO_TEST_UTIL_H_
#define KORVID_MACROS_MACRO_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "macros/macros.h"

namespace macro_test {

inline std::string Dump(const MacroTable& table) {
  std::FILE* f = std::tmpfile();
  EXPECT_NE(f, nullptr);
  if (f == nullptr) return "";
  MacDump(table, f);
  std::string out(static_cast<std::size_t>(std::ftell(f)), '\0');
  std::rewind(f);
  EXPECT_EQ(std::fread(&out[0], 1, out.size(), f), out.size());
  std::fclose(f);
  return out;
}

}  // namespace macro_test

#endif  // KORVID_MACROS_MACRO_TEST_UTIL_H_
