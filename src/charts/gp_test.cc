// GP: the console table of a two-dimensional field, and its format checks.
#include <gtest/gtest.h>

#include <string>

#include "charts/charts.h"
#include "fields/test_util.h"

namespace {

// The field has 3 x 2 values, and after the loop the value of (i, j) is i * 2 + j + 1, so the
// upper row j = 1 reads 2, 4, 6.
TEST(GpTest, PrintsTheSecondDimensionUpwards) {
  RunContext ctx;
  Field* field = MakeNumberedField(ctx, "f 2 0 1 3 0 1 2");
  for (int i = 0; i < 6; ++i) field->data[i] = static_cast<float>(i + 1);
  struct Case {
    const char* text;
    const char* table;
  };
  // The format may carry text around its one conversion, such as "%%" or bars and brackets, and
  // each value is printed with the whole format in turn.
  const Case cases[] = {
      {"f %6.1f", "  1:   2.0   4.0   6.0\n  0:   1.0   3.0   5.0\n"},
      {"f;%-4g|", "  1:2   4   6   \n  0:1   3   5   \n"},
      {"f <%+.1e%%>", "  1:<+2.0e+00%><+4.0e+00%><+6.0e+00%>\n"
                      "  0:<+1.0e+00%><+3.0e+00%><+5.0e+00%>\n"},
      {"f %+#07.2G", "  1:+0002.0+0004.0+0006.0\n  0:+0001.0+0003.0+0005.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CmdOutcome outcome = RunCmd(CmdGP, ctx, c.text);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.out, c.table);
  }
}

TEST(GpTest, EmptyDimensionsPrintNoValues) {
  RunContext ctx;
  // Fields made with no data keep their other axis count at 0: rows has no second dimension and
  // prints no lines, while cols has two rows and no values.
  Field* rows = CrtField(ctx.fields, "rows", 0);
  rows->ndim = 2;
  rows->axis[0].count = 3;
  Field* cols = CrtField(ctx.fields, "cols", 0);
  cols->ndim = 2;
  cols->axis[1].count = 2;
  EXPECT_EQ(RunCmd(CmdGP, ctx, "rows %f").out, "");
  EXPECT_EQ(RunCmd(CmdGP, ctx, "cols %f").out, "  1:\n  0:\n");
}

TEST(GpTest, RefusesAnythingButOneDoubleConversion) {
  // Each of these fails with code 3: anything other than exactly one double conversion, a star
  // width, a length modifier, a width or precision of 1000, or a format of 40 characters.
  const char* formats[] = {
      "%d",     "%s",    "%f%f",  "plain", "%%f",   "%n",     "%5.2lf", "%Lf",
      "%*f",    "%.*f",  "%",     "%5",    "%1000f", "%.1000f", "%a",   "%F",
      "%f%",    "%f%d",  "%'f",   "%1$f",
      "%f--------------------------------------",  // 40 characters
  };
  for (const char* format : formats) {
    SCOPED_TRACE(format);
    RunContext ctx;
    MakeNumberedField(ctx, "f 2 0 1 3 0 1 2");
    const std::string text = std::string("f ") + format;
    CmdOutcome outcome = RunCmd(CmdGP, ctx, text);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "ERROR: GP " + text + " (GP-3)\n");
  }
  // 39 characters are still kept.
  RunContext ctx;
  MakeNumberedField(ctx, "f 2 0 1 1 0 1 1");
  // At 39 characters the format is still accepted, and the single value 0 prints as "  0" followed
  // by the dashes.
  EXPECT_EQ(RunCmd(CmdGP, ctx, "f %3.0f----------------------------------").out,
            "  0:  0----------------------------------\n");
}

TEST(GpTest, ErrorsEndTheRun) {
  struct Case {
    const char* text;
    const char* message;
  };
  // F shows that names are case-sensitive and f[1][] that GP looks up only plain names, both as
  // code 4; t and g have the wrong number of dimensions and print the notice before code 5.
  const Case cases[] = {
      {"", "ERROR: GP  (GP-1)\n"},
      {"f", "ERROR: GP f (GP-2)\n"},
      {"nosuch %f", "ERROR: GP nosuch %f (GP-4)\n"},
      {"F %f", "ERROR: GP F %f (GP-4)\n"},
      {"f[1][] %f", "ERROR: GP f[1][] %f (GP-4)\n"},
      {"t %f", "GP: Nur 2-dim Tabellen darstellbar!\nERROR: GP t %f (GP-5)\n"},
      {"g %f", "GP: Nur 2-dim Tabellen darstellbar!\nERROR: GP g %f (GP-5)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RunContext ctx;
    MakeNumberedField(ctx, "f 2 0 1 3 0 1 2");
    MakeNumberedField(ctx, "t 1 0 1 3");
    MakeNumberedField(ctx, "g 3 0 1 2 0 1 2 0 1 2");
    CmdOutcome outcome = RunCmd(CmdGP, ctx, c.text);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, c.message);
  }
}

}  // namespace
