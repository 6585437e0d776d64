// Macro substitution and lookup held to the straightforward algorithm of
// fuzz/macro_reference.h (every macro makes one pass over the text, in
// substitution order) on generated tables and texts: names that share
// prefixes, parameter lists, arguments with quotes and brackets, references
// inside values, redefinitions, removals, key=value items, command-line and
// file sections, and texts close to the length limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "context/console.h"
#include "macros/macros.h"
#include "fuzz/macro_reference.h"

namespace {

using Rng = std::mt19937;

std::size_t pick(Rng& rng, std::size_t n) {
  return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
}
bool chance(Rng& rng, int percent) {
  return static_cast<int>(pick(rng, 100)) < percent;
}

// Base names chosen to share prefixes with each other and with the dotted
// names that key=value items make.
const char* const kBases[] = {"",     "a",   "ab",  "abc", "abd", "b",
                              "ba",   "$",   "a$",  "x",   "x.y", "x.yz",
                              "p.ni", "p.n", "f",   "fa",  "fab", "m1",
                              "m12",  "m2",  "sHome"};
const char* const kParams[] = {"a", "b", " b", "x", "ab", "", "a)", "\"q"};

std::string random_chars(Rng& rng, const char* alphabet, std::size_t max) {
  std::string s;
  std::size_t n = pick(rng, max + 1);
  std::size_t k = std::strlen(alphabet);
  for (std::size_t i = 0; i < n; ++i) s += alphabet[pick(rng, k)];
  return s;
}

std::string random_base(Rng& rng) {
  if (chance(rng, 15)) return random_chars(rng, "ab$.(", 4);
  return kBases[pick(rng, std::size(kBases))];
}

std::string random_name(Rng& rng) {
  int kind = static_cast<int>(pick(rng, 100));
  if (kind < 3) {
    // Long names: cut to 79 characters, the "(" sometimes beyond the cut.
    std::string n = random_chars(rng, "ab", 3);
    n += std::string(70 + pick(rng, 15), 'a');
    if (chance(rng, 50)) n += "(a)";
    return n;
  }
  std::string n = random_base(rng);
  if (kind < 15) {
    n += "(";
    std::size_t count = pick(rng, 4);
    for (std::size_t i = 0; i < count; ++i) {
      if (i > 0) n += ",";
      n += kParams[pick(rng, std::size(kParams))];
    }
    if (!chance(rng, 10)) n += ")";
  }
  return n;
}

// Text pieces: references with and without arguments, separators that
// matter to argument lists, and plain text.
std::string random_piece(Rng& rng) {
  switch (pick(rng, 13)) {
    case 12: return "$" + std::string(pick(rng, 90), 'a');
    case 0: return "$" + random_base(rng);
    case 1: return "$" + random_base(rng) + random_chars(rng, "abxy", 2);
    case 2: {
      std::string s = "$" + random_base(rng) + "(";
      std::size_t count = pick(rng, 4);
      for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) s += ",";
        s += random_chars(rng, "12ab\"[]()$", 4);
      }
      if (!chance(rng, 15)) s += ")";
      return s;
    }
    case 3: return "$";
    case 4: return "$$";
    case 5: return ",";
    case 6: return ")";
    case 7: return "(";
    case 8: return std::string(1, "[]\"-"[pick(rng, 4)]);
    case 9: return std::string(pick(rng, 120), 'q');
    default: return random_chars(rng, "0123456789abx.", 4);
  }
}

std::string random_text(Rng& rng, std::size_t pieces) {
  std::string s;
  std::size_t n = pick(rng, pieces + 1);
  for (std::size_t i = 0; i < n; ++i) s += random_piece(rng);
  return s;
}

// A command text, at times padded towards the 7999 characters a buffer holds.
std::string random_command(Rng& rng) {
  std::string s = random_text(rng, 12);
  if (chance(rng, 10)) {
    std::size_t fill = 7800 + pick(rng, 199);
    if (fill > s.size()) s.insert(pick(rng, s.size() + 1), fill - s.size(), 'z');
  }
  if (chance(rng, 3)) s = std::string(pick(rng, 4000), '$');
  if (s.size() >= kMacTextSize) s.resize(kMacTextSize - 1);
  return s;
}

const char* random_value(Rng& rng, std::string& storage) {
  int kind = static_cast<int>(pick(rng, 100));
  if (kind < 10) return nullptr;  // removes, or makes nothing
  if (kind < 20) return "";
  storage = random_text(rng, 4);
  if (kind < 22) storage += std::string(pick(rng, 3000), 'v');
  return storage.c_str();
}

std::vector<char> buffer_of(const std::string& s) {
  std::vector<char> b(kMacTextSize, '\0');
  std::memcpy(b.data(), s.data(), std::min(s.size(), kMacTextSize - 1));
  return b;
}

// One random change of the table, the way "$$", -D options and GR make them.
void random_change(Rng& rng, MacroTable& table) {
  std::string storage;
  int kind = static_cast<int>(pick(rng, 100));
  if (kind < 8) {
    std::string items;
    std::size_t count = pick(rng, 4);
    for (std::size_t i = 0; i < count; ++i) {
      items += random_chars(rng, "NInJab", 3) + " = ";
      items += chance(rng, 30) ? "{" + random_text(rng, 2) + "} " : random_chars(rng, "12$a", 4) + " ";
    }
    const char* prefix = chance(rng, 50) ? "p" : "x";
    MacDefItems(table, &items[0], prefix);
    return;
  }
  std::string name = random_name(rng);
  const char* value = random_value(rng, storage);
  if (kind < 15) {
    (void)MacCreate(table, name.c_str(), value);  // a duplicate, unlooked-for
    return;
  }
  // Removals of names that exist are likelier than the generator alone makes
  // them: take a name from the table now and then.
  if (kind < 35 && table.fileHead != nullptr) {
    std::vector<const MacEntry*> all;
    for (const MacEntry* e = table.cmdHead ? table.cmdHead : table.fileHead; e; e = e->next)
      all.push_back(e);
    name = all[pick(rng, all.size())]->name;
    value = chance(rng, 60) ? nullptr : value;
  }
  const MacEntry* expected = macro_reference::Find(table, name.c_str());
  MacEntry* found = MacFind(table, name.c_str());
  ASSERT_EQ(found, expected) << name;
  if (found != nullptr)
    (void)MacSet(table, found, value);
  else
    (void)MacCreate(table, name.c_str(), value);
}

void expect_same_substitution(MacroTable& table, const std::string& text) {
  std::vector<char> ours = buffer_of(text);
  std::vector<char> theirs = buffer_of(text);
  MacSubst(table, ours.data(), "PA", 0);
  macro_reference::Subst(table, theirs.data());
  ASSERT_EQ(std::string(ours.data()), std::string(theirs.data())) << "text: " << text;
}

void check_table(Rng& rng, MacroTable& table, int texts) {
  for (int t = 0; t < texts; ++t) {
    expect_same_substitution(table, random_command(rng));
    if (testing::Test::HasFatalFailure()) return;
  }
  for (int t = 0; t < 10; ++t) {
    std::string name = random_name(rng);
    ASSERT_EQ(MacFind(table, name.c_str()), macro_reference::Find(table, name.c_str()))
        << name;
  }
}

TEST(MacReferenceTest, GeneratedTables) {
  for (unsigned seed = 1; seed <= 150; ++seed) {
    SCOPED_TRACE(seed);
    Rng rng(seed);
    MacroTable table;
    MacDefine(table, "cTime", "Fri Jul 14 10:02:33 2006\n");
    std::size_t options = pick(rng, 4);
    for (std::size_t i = 0; i < options; ++i) {
      random_change(rng, table);
      ASSERT_FALSE(testing::Test::HasFatalFailure());
    }
    check_table(rng, table, 5);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    MacCloseCmdLine(table);
    MacDefine(table, "sHome", chance(rng, 50) ? "data/" : "");
    for (int round = 0; round < 8; ++round) {
      std::size_t changes = 1 + pick(rng, 12);
      for (std::size_t i = 0; i < changes; ++i) {
        random_change(rng, table);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
      }
      check_table(rng, table, 12);
      ASSERT_FALSE(testing::Test::HasFatalFailure());
    }
  }
}

// One pass of one macro, on texts and values that reach the length limit,
// and on parameter bodies.
TEST(MacReferenceTest, SingleReplace) {
  Rng rng(99);
  for (int i = 0; i < 3000; ++i) {
    std::string name = random_name(rng);
    int has_params = name.find('(') != std::string::npos ? 1 : 0;
    if (name.size() > kMacNameSize - 1) name.resize(kMacNameSize - 1);
    std::string storage;
    const char* value = random_value(rng, storage);
    std::string text = random_command(rng);
    std::vector<char> ours = buffer_of(text);
    std::vector<char> theirs = buffer_of(text);
    int got = MacReplace(ours.data(), name.c_str(), has_params, value);
    int want = macro_reference::Replace(theirs.data(), name.c_str(), has_params, value);
    ASSERT_EQ(got, want) << name << " in " << text;
    ASSERT_EQ(std::string(ours.data()), std::string(theirs.data())) << name << " in " << text;
  }
}

// Thousands of macros, names within each other: the scale the index is for.
TEST(MacReferenceTest, ManyMacrosSharingPrefixes) {
  Rng rng(7);
  MacroTable table;
  MacDefine(table, "cTime", "Fri Jul 14 10:02:33 2006\n");
  MacDefine(table, "m1", "cmd");
  MacCloseCmdLine(table);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    std::string n = "m" + std::to_string(pick(rng, 5000));
    if (chance(rng, 10)) n += "(a,b)";
    names.push_back(n);
    std::string value = chance(rng, 20) ? "$m" + std::to_string(pick(rng, 5000)) + "<$a|$b>"
                                        : std::to_string(i);
    MacDefine(table, n.c_str(), value.c_str());
  }
  for (int i = 0; i < 400; ++i) {
    const std::string& n = names[pick(rng, names.size())];
    MacDefine(table, n.c_str(), chance(rng, 50) ? nullptr : "again");
  }
  for (int t = 0; t < 40; ++t) {
    std::string text;
    for (int r = 0; r < 4; ++r)
      text += "$m" + std::to_string(pick(rng, 5000)) + (chance(rng, 20) ? "(1,2)," : ",");
    expect_same_substitution(table, text);
    ASSERT_FALSE(testing::Test::HasFatalFailure());
  }
  for (const std::string& n : names)
    ASSERT_EQ(MacFind(table, n.c_str()), macro_reference::Find(table, n.c_str())) << n;
}

// The trace shows the text before and after, as the reference makes them.
TEST(MacReferenceTest, TraceMatches) {
  Rng rng(3);
  for (int i = 0; i < 100; ++i) {
    MacroTable table;
    MacCloseCmdLine(table);
    for (int d = 0; d < 20; ++d) random_change(rng, table);
    std::string text = random_text(rng, 8);
    std::vector<char> theirs = buffer_of(text);
    macro_reference::Subst(table, theirs.data());
    testing::internal::CaptureStdout();
    if (text.find('$') != std::string::npos) {
      ShowMsg("OLD:%s:%s<<<\n", "GX", text.c_str());
      ShowMsg("NEW:%s:%s<<<\n", "GX", theirs.data());
    }
    std::string expected = testing::internal::GetCapturedStdout();

    std::vector<char> ours = buffer_of(text);
    testing::internal::CaptureStdout();
    MacSubst(table, ours.data(), "GX", 0x01);
    ASSERT_EQ(testing::internal::GetCapturedStdout(), expected);
  }
}

}  // namespace
