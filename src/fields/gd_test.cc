// GD: field definitions and the item errors that end the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/test_util.h"

namespace {

TEST(GdTest, DefinesZeroFilledFields) {
  struct Case {
    const char* text;
    const char* name;
    std::vector<FieldAxis> axes;
  };
  // Items may be split by any run of separators. A number is read from the front of an item, so
  // 2.5x is 2.5, 2abc is 2 and -1.5e1 is -15. Items after the last dimension are ignored.
  const Case cases[] = {
      {"a 1 0 1 5", "a", {{0, 1, 5}}},
      {"b;1;0;1;5", "b", {{0, 1, 5}}},
      {"c 1 0 1 5 7 8 9", "c", {{0, 1, 5}}},
      {"temp 2 0 1 10 100 0.5 20", "temp", {{0, 1, 10}, {100, 0.5f, 20}}},
      {"d,3|-1.5e1,2.5x,2abc 0,0,1 7,-1,3", "d", {{-15, 2.5f, 2}, {0, 0, 1}, {7, -1, 3}}},
      {"e 5 0 1 1 0 1 2 0 1 3 0 1 4 0 1 5", "e",
       {{0, 1, 1}, {0, 1, 2}, {0, 1, 3}, {0, 1, 4}, {0, 1, 5}}},
  };
  RunContext ctx;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CmdOutcome outcome = RunCmd(CmdGD, ctx, c.text);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.out, "");
    const Field* field = FindField(ctx.fields, c.name);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->ndim, static_cast<int>(c.axes.size()));
    int values = 1;
    for (int d = 0; d < field->ndim; ++d) {
      EXPECT_EQ(field->axis[d].start, c.axes[d].start);
      EXPECT_EQ(field->axis[d].step, c.axes[d].step);
      EXPECT_EQ(field->axis[d].count, c.axes[d].count);
      values *= c.axes[d].count;
    }
    // Counts of the axes past ndim stay 0.
    for (int d = field->ndim; d < kMaxDims; ++d) EXPECT_EQ(field->axis[d].count, 0);
    EXPECT_EQ(field->nbytes, 4 * values);
    for (int i = 0; i < values; ++i) EXPECT_EQ(field->data[i], 0.0f);
  }
}

TEST(GdTest, KeepsTheFirst79CharactersOfTheName) {
  RunContext ctx;
  const std::string name(100, 'x');
  EXPECT_FALSE(RunCmd(CmdGD, ctx, name + " 1 0 1 5").ended);
  // FindField compares exactly, so the lookup has to use the cut name.
  EXPECT_NE(FindField(ctx.fields, name.substr(0, 79).c_str()), nullptr);
}

TEST(GdTest, ItemErrorsEndTheRunWithoutAField) {
  struct Case {
    const char* text;
    int code;
  };
  // A text of separators only has no name (1). nan and 1e999 fail as non-finite (6, 8), and a
  // count below 1 gives 10. In the three-dimensional definition the code points at the first
  // missing item, here the third step (7).
  const Case cases[] = {
      {"", 1},
      {" ;, ", 1},
      {"a", 2},
      {"t", 2},
      {"a x", 3},
      {"a 0", 4},
      {"a 6", 4},
      {"a -1", 4},
      {"a 1", 5},
      {"a 1 x", 6},
      {"a 1 nan", 6},
      {"a 1 0", 7},
      {"a 1 0 y", 8},
      {"a 1 0 1e999", 8},
      {"a 1 0 1", 9},
      {"a 2 0 1 3 0 1", 9},
      {"a 3 0 1 3 0 1 2 0", 7},
      {"a 1 0 1 z", 10},
      {"a 1 0 1 0", 10},
      {"a 1 0 1 -2", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh context per case, so the check that no field exists covers this case alone.
    RunContext ctx;
    CmdOutcome outcome = RunCmd(CmdGD, ctx, c.text);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, std::string("ERROR: GD ") + c.text + " (GD-" +
                               std::to_string(c.code) + ")\n");
    EXPECT_EQ(ctx.fields.head, nullptr);
  }
}

TEST(GdTest, RefusesFieldsTooLargeForOneBlock) {
  // The limit is kMaxFieldValues, just below 2^29, so that record plus values keep a signed 32-bit
  // byte count. The product is checked after each dimension, so in the third text the first count
  // already stops it and the later counts are never multiplied.
  const char* texts[] = {
      // 1000^5 values: far past 2^31.
      "big 5 0 1 1000 0 1 1000 0 1 1000 0 1 1000 0 1 1000",
      // 2^31 values in two dimensions.
      "big 2 0 1 65536 0 1 32768",
      "big 5 0 1 2147483647 0 1 2147483647 0 1 2147483647 0 1 2147483647 0 1 9",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    RunContext ctx;
    CmdOutcome outcome = RunCmd(CmdGD, ctx, text);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    // The size message names the field and the limit and comes before the GD-10 error line.
    EXPECT_EQ(outcome.out, "GD: Feld big hat mehr als " + std::to_string(kMaxFieldValues) +
                               " Werte!\nERROR: GD " + text + " (GD-10)\n");
    EXPECT_EQ(ctx.fields.head, nullptr);
  }
}

TEST(GdTest, SecondFieldOfTheSameNameEndsTheRun) {
  RunContext ctx;
  EXPECT_FALSE(RunCmd(CmdGD, ctx, "a 1 0 1 5").ended);
  CmdOutcome outcome = RunCmd(CmdGD, ctx, "a 1 0 1 3");
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 1);
  // Only CrtField's message appears, with no GD error line, and the first definition with 5 points
  // is kept.
  EXPECT_EQ(outcome.out, "CrtField: id=a schon vorhanden!\n");
  EXPECT_EQ(ctx.fields.head->axis[0].count, 5);
}

}  // namespace
