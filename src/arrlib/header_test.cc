// The header data parser: item search by whole words outside quotes, "="
// or "#", brace lists, and the "%s" and "%f" conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "arrlib/arrlib.h"

namespace {

// Compares bit patterns because a float comparison cannot tell -0.0 from 0.0, and the undefined
// pattern is the sign bit alone.
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// Each row runs GetData with "%f". "Xmin# 4" fails because '#' folds to itself and extends the
// word to "Xmin#", while in "Xmin # 4" the blank ends the word. "(Xmin)=3" fails because the match
// ends at ')', which is not a blank, '=' or '#'.
TEST(HeaderTest, FloatItems) {
  struct Row {
    const char* names;
    const char* text;
    int found;
    float value;  // when found
  };
  // For "Delta|Dd" on "Dd = 2 Delta = 3" the result is 3, because alternatives are tried in the
  // listed order, not by position in the text. The empty first alternative of "|Xmin" matches
  // nothing. Byte 0xE9 folds to 0, so it ends a name.
  const Row rows[] = {
      {"Delta|Dd", "delta = 0.5  Xmin=10 Xmax=20", 1, 0.5f},
      {"Xmin|Xa", "delta = 0.5  Xmin=10 Xmax=20", 1, 10.0f},
      {"Xmax", "delta = 0.5  Xmin=10 Xmax=20", 1, 20.0f},
      {"Ymin|Ya", "delta = 0.5  Xmin=10 Xmax=20", 0, 0},
      {"Delta|Dd", "Dd = 2 Delta = 3", 1, 3.0f},
      {"Dd|Delta", "Dd = 2 Delta = 3", 1, 2.0f},
      {"Xmin", "Xmin is left, Xmin = 4", 1, 4.0f},
      {"Xmin", "Xmin# 4", 0, 0},
      {"Xmin", "Xmin # 4", 1, 4.0f},
      {"Xmin", "TITLE = \"Xmin = 3\"", 0, 0},
      {"Xmin", "TITLE = \"Xmin = 3\" Xmin = 5", 1, 5.0f},
      {"Xmin", "Xminimum = 3", 0, 0},
      {"Xminimum", "Xmin = 3", 0, 0},
      {"Xmin", "aXmin = 3", 0, 0},
      {"Xmin", "x.Xmin = 3", 0, 0},
      {"Xmin", "(Xmin)=3", 0, 0},  // ")" is not a blank
      {"Xmin", "(Xmin =3)", 1, 3.0f},
      {"Xmin", "Xmin=\t\r\n 7.25e1,", 1, 72.5f},
      {"Xmin", "Xmin = 12abc", 1, 12.0f},
      {"Xmin", "Xmin = abc", 0, 0},
      {"Xmin", "Xmin = }", 0, 0},
      {"Xmin", "Xmin = ", 0, 0},
      {"Xmin", "Xmin =", 0, 0},
      {"Xmin", "Xmin", 0, 0},
      {"Xmin", "Xmin = { 1.5 2.5 }", 1, 1.5f},
      {"Xmin", "Xmin = {}", 0, 0},
      {"Xmin", "Xmin = \"3\"", 0, 0},
      {"XMIN", "xmin = 6", 1, 6.0f},
      {"Gr\344d", "GR\304D = 2", 1, 2.0f},
      {"Stra\337e", "STRA\337E = 2", 1, 2.0f},
      {"A\351", "A\351 = 2", 0, 0},   // e acute is a separator
      {"Xmin", "\"open Xmin = 3", 0, 0},  // unclosed quote hides the rest
      {"", "= 3", 0, 0},
      {"|Xmin", " = 1 Xmin = 3", 1, 3.0f},
      {"Xmin", "\"\"Xmin = 8", 1, 8.0f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.names) + " in " + row.text);
    // A sentinel that no row expects, so an unwanted write shows up.
    float value = -99.0f;
    EXPECT_EQ(GetData(row.names, row.text, "%f", &value), row.found);
    EXPECT_EQ(value, row.found ? row.value : -99.0f);
  }
}

// "UNDEFINED" passes because only its first five characters are compared. "Undef" matches neither
// spelling and strtof cannot read it, so 0 is returned. "-0" and "-0.0e5" both come back as
// all-zero bits.
TEST(HeaderTest, UndefinedAndZero) {
  float v = 1.0f;
  ASSERT_EQ(GetData("X", "X = ?", "%f", &v), 1);
  EXPECT_EQ(Bits(v), kUndefPattern);
  v = 1.0f;
  ASSERT_EQ(GetData("X", "X = undef", "%f", &v), 1);
  EXPECT_EQ(Bits(v), kUndefPattern);
  v = 1.0f;
  ASSERT_EQ(GetData("X", "X = UNDEFINED", "%f", &v), 1);
  EXPECT_EQ(Bits(v), kUndefPattern);
  v = 1.0f;
  ASSERT_EQ(GetData("X", "X = {?}", "%f", &v), 1);
  EXPECT_EQ(Bits(v), kUndefPattern);
  v = 1.0f;
  ASSERT_EQ(GetData("X", "X = Undef", "%f", &v), 0);
  ASSERT_EQ(GetData("X", "X = -0", "%f", &v), 1);
  EXPECT_EQ(Bits(v), 0u);
  ASSERT_EQ(GetData("X", "X = -0.0e5", "%f", &v), 1);
  EXPECT_EQ(Bits(v), 0u);
  std::uint32_t raw = 0;
  SetUndef(&raw);
  EXPECT_EQ(raw, 0x80000000u);
}

// An unquoted value stops at a blank, tab, CR, LF or '}', so "%4f,x=1}" keeps the comma but not
// the brace. A quoted value ends at a lone quote or at the end of the text.
TEST(HeaderTest, TextItems) {
  struct Row {
    const char* text;
    int found;
    const char* value;
  };
  const Row rows[] = {
      {"FORMAT = \"%4f\"\"x\"", 1, "%4f\"x"},
      {"FORMAT = {%2d %2d}", 1, "%2d"},
      {"FORMAT = %4f %4f", 1, "%4f"},
      {"FORMAT=%8s%4f\n", 1, "%8s%4f"},
      {"FORMAT=%4f,x=1}", 1, "%4f,x=1"},
      {"FORMAT = \"a b\" rest", 1, "a b"},
      {"FORMAT = \"unclosed", 1, "unclosed"},
      {"FORMAT = \"\"", 1, ""},
      {"FORMAT = \"\"\"\"", 1, "\""},
      {"FORMAT = { \"x y\" }", 1, "x y"},
      {"FORMAT = }", 0, ""},
      {"format # abc", 1, "abc"},
      {"FORMATS = abc", 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    // Prefilled so that a miss, which must not write, still reads "unchanged".
    char value[100];
    std::strcpy(value, "unchanged");
    EXPECT_EQ(GetData("FORMAT", row.text, "%s", value), row.found);
    EXPECT_STREQ(value, row.found ? row.value : "unchanged");
  }
}

TEST(HeaderTest, OtherFormatsAreNotConverted) {
  int v = 5;
  EXPECT_EQ(GetData("X", "X = 3", "%d", &v), 0);
  EXPECT_EQ(v, 5);
}

// The quoted Xmin at offset 5 is skipped and the bare one at 11 matches, so 15 points at '='.
// "Xmi" fails on "Xmin" because the text word continues after the name ends.
TEST(HeaderTest, FindItemReturnsThePlaceAfterTheName) {
  const char* text = "a=1 \"Xmin\" Xmin=2";
  const char* p = FindItem("xmin", text);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p - text, 15);
  const char* whole = "Xmin";
  EXPECT_EQ(FindItem("Xmin", whole), whole + 4);
  EXPECT_EQ(FindItem("Xmi", whole), nullptr);
  EXPECT_EQ(FindItem("Xmin", "\"Xmin\""), nullptr);
}

TEST(HeaderTest, FoldingTable) {
  // The c != 0 check is needed because strchr finds the terminating NUL when c is 0.
  for (int c = 0; c < 256; ++c) {
    int expected = 0;
    if (c >= 'A' && c <= 'Z') expected = c;
    if (c >= 'a' && c <= 'z') expected = c - 32;
    if (c >= '0' && c <= '9') expected = c;
    if (std::strchr("._+-$[]@/#", c) != nullptr && c != 0) expected = c;
    if (c == 0xE4 || c == 0xC4) expected = 0xC4;
    if (c == 0xF6 || c == 0xD6) expected = 0xD6;
    if (c == 0xFC || c == 0xDC) expected = 0xDC;
    if (c == 0xDF) expected = 0xDF;
    EXPECT_EQ(FoldNameChar(c), expected) << c;
  }
}

}  // namespace
