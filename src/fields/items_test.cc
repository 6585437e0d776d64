// The item reader shared by the data and chart commands.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "fields/test_util.h"

namespace {

// Each text is split to the end and then asked once more: runs of mixed separators give no empty
// items, leading and trailing separators give nothing, and "12abc" stays one item because only
// separator characters cut.
TEST(ItemsTest, SplitsAtSeparatorRuns) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"a;1;0;1;5", {"a", "1", "0", "1", "5"}},
      {" ,|a\t\r\nb;;", {"a", "b"}},
      {"12abc x|y", {"12abc", "x", "y"}},
      {"", {}},
      {";; ,|\t", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ItemSplitter items(c.text);
    std::vector<std::string> got;
    while (const char* item = items.Next()) got.push_back(item);
    EXPECT_EQ(got, c.items);
    // Once the items run out, the position rests on a NUL that the separator loop never passes, so
    // further calls keep returning null.
    EXPECT_EQ(items.Next(), nullptr);
  }
}

// Rest gives what follows the one separator that ended the last item, so the second space before
// "key" stays. When the item ends the text, or only a separator follows it, Rest lands on a NUL
// and gives "".
TEST(ItemsTest, RestIsTheTextBehindOneSeparator) {
  struct Case {
    const char* text;
    int items;
    const char* rest;
  };
  const Case cases[] = {
      {"t 0 i data.txt  key, with; separators", 4, " key, with; separators"},
      {"t 0 i data.txt;KEY", 4, "KEY"},
      {"t 0 i data.txt", 4, ""},
      {"t 0 i data.txt ", 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string original = c.text;
    ItemSplitter items(original.c_str());
    for (int i = 0; i < c.items; ++i) ASSERT_NE(items.Next(), nullptr);
    EXPECT_STREQ(items.Rest(), c.rest);
    // The splitter cuts items in its own copy, so the caller's text stays unchanged.
    EXPECT_EQ(original, c.text);
  }
}

// Each reader takes the leading number and ignores what follows. "0x1p3" reads as 0 for the int,
// since base 10 stops at x, but as 8 for the float. "1e999" gives 1 as an int, while the float
// overflows and is refused. Ints beyond the int range are clamped, not refused.
TEST(ItemsTest, ReadsLeadingNumbers) {
  struct Case {
    const char* item;
    bool isInt;
    int intValue;
    bool isFloat;
    float floatValue;
  };
  const Case cases[] = {
      {"12abc", true, 12, true, 12.0f},
      {"-3", true, -3, true, -3.0f},
      {"+7.5", true, 7, true, 7.5f},
      {"-2e-3", true, -2, true, -0.002f},
      {".5", false, 0, true, 0.5f},
      {"0x1p3", true, 0, true, 8.0f},
      {"99999999999", true, INT_MAX, true, 99999999999.0f},
      {"-99999999999", true, INT_MIN, true, -99999999999.0f},
      {"1e999", true, 1, false, 0},
      {"nan", false, 0, false, 0},
      {"inf", false, 0, false, 0},
      {"x1", false, 0, false, 0},
      {".", false, 0, false, 0},
      {"-", false, 0, false, 0},
      {"", false, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    int i = 0;
    float f = 0;
    double d = 0;
    EXPECT_EQ(ReadItemInt(c.item, i), c.isInt);
    if (c.isInt) {
      EXPECT_EQ(i, c.intValue);
    }
    EXPECT_EQ(ReadItemFloat(c.item, f), c.isFloat);
    if (c.isFloat) {
      EXPECT_EQ(f, c.floatValue);
    }
    // For these items the double reader accepts exactly what the float reader accepts.
    EXPECT_EQ(ReadItemDouble(c.item, d), c.isFloat);
  }
  int i = 0;
  float f = 0;
  EXPECT_FALSE(ReadItemInt(nullptr, i));
  EXPECT_FALSE(ReadItemFloat(nullptr, f));
}

// The text goes out as an argument, so its "%s" is printed literally, and the code in brackets
// joins the mnemonic and the number with a dash.
TEST(ItemsTest, ItemErrorEndsTheRunWithStatusOne) {
  testing::internal::CaptureStdout();
  try {
    EndOnItemError("GS", "a %s b", 3);
    ADD_FAILURE() << "no RunExit";
  } catch (const RunExit& exit) {
    EXPECT_EQ(exit.status, 1);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: GS a %s b (GS-3)\n");
}

}  // namespace
