// GX and GY: curves with their area down to 0, symbol rows and bars, inline
// and from fields; and the boxes of DrawBox.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "charts/chart_test_util.h"
#include "charts/charts.h"
#include "charts/charts_internal.h"
#include "fields/test_util.h"

namespace {

using chart_test::ChartRun;
using Lines = std::vector<std::string>;

// 400 pu (10 mm) per user unit. IN sets the character width to 0.285 cm, so
// a symbol is 2.85 mm wide: 0.00285 user units per table unit.
const Lines kSetup = {"IN", "IP0,0,4000,4000", "SC0,10,0,10"};

// Expected copies hold the setup lines first, because each run plays the setup before its
// commands.
Lines with_setup(const Lines& more) { return chart_test::Join({kSetup, more}); }

// The square symbol is drawn relative to the point. Its side of 0.285 user units is the 2.85 mm
// symbol width at 10 mm per user unit, so it starts 0.1425 to the left and above the point.
const Lines kSquareMoves = {"PR 0.00000 0.00000", "PM0", "PU -0.14250 0.14250",
                            "PD 0.00000 -0.28500", "PD 0.28500 0.00000",
                            "PD 0.00000 0.28500", "PD -0.28500 0.00000", "PM2"};
// After a box, the pen is lifted and plotting goes back to absolute, as DrawBox ends.
const Lines kBackToAbsolute = {"PU", "PA 0.00000 0.00000"};
// An outlined square: the closed polygon, then EP, then back to absolute.
const Lines kSquareEdge = chart_test::Join({kSquareMoves, {"EP"}, kBackToAbsolute});

// The polyline (0,1), (1,3), (2,2) closed along y = 0.
const Lines kCurve132 = {"PU 0.000,0.000", "PM0",           "PU 0.000,1.000",
                         "PD 1.000,3.000", "PD 2.000,2.000", "PU 2.000,0.000",
                         "PU 0.000,0.000", "PM2"};
// A lone point (0, 1): the closing sides only.
const Lines kCurveLone = {"PU 0.000,0.000", "PM0", "PU 0.000,1.000", "PU 0.000,0.000",
                          "PU 0.000,0.000", "PM2"};

// One table row: the name shows in failure traces, and the expected copy leaves out the setup
// lines.
struct CurveCase {
  const char* name;
  Lines commands;  // after the setup
  Lines copy;      // copy lines after the setup's
};

void run_cases(const CurveCase* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const CurveCase& c = cases[i];
    SCOPED_TRACE(c.name);
    // A fresh run for each case keeps pens, fields and earlier output from leaking into the next
    // case.
    ChartRun run;
    run.Run(kSetup);
    // Fields for the cases that read one: t = 0, 1, 2 over 0, 1, 2;
    // u = 0, 1, 2 over 5, 5.5, 6; m[i][j] = 3 i + j (4 x 3).
    MakeNumberedField(run.ctx, "t 1 0 1 3");
    // u is laid out like t but starts at 5 with step 0.5, so a curve read from it has positions 5,
    // 5.5 and 6.
    MakeNumberedField(run.ctx, "u 1 5 0.5 3");
    MakeNumberedField(run.ctx, "m 2 0 1 4 0 1 3");
    // Run returns what the commands print. An empty string means no error message was written.
    EXPECT_EQ(run.Run(c.commands), "");
    // None of these commands may end the run.
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.CopyLines(), with_setup(c.copy));
  }
}

// Mode words match as substrings, so "edgefill" sets both area bits. The number 1 selects the
// outline as "edge" does, and 16 sets no drawing bit, so the closed polygon is emitted without EP
// or FP.
TEST(GxTest, Curves) {
  // In the 3e38 case the second position is 3e38 + 3e38, which overflows to infinity. That point
  // is skipped, so only the lone first point and its closing sides remain.
  const CurveCase cases[] = {
      {"outline", {"GX edge 1 0 1 3 2"}, chart_test::Join({kCurve132, {"EP"}})},
      {"area down to 0", {"GX fill 1 0 1 3 2"}, chart_test::Join({kCurve132, {"FP"}})},
      {"area and outline in pen 1, then the pen of before",
       {"SP2", "GX edgefill 1 0 1 3 2"},
       chart_test::Join({{"SP2"}, kCurve132, {"FP", "SP1", "EP", "SP 2"}})},
      {"the mode as a number", {"GX 1,1,0,1,3,2"}, chart_test::Join({kCurve132, {"EP"}})},
      {"a mode bit without a drawing keeps the polygon unshown",
       {"GX 16 1 0 1 3 2"}, kCurve132},
      {"one value", {"GX edge 1 0 1"}, chart_test::Join({kCurveLone, {"EP"}})},
      {"an item that is not a number ends the values",
       {"GX edge 1 0 1 x 3"}, chart_test::Join({kCurveLone, {"EP"}})},
      {"step and start in fractions",
       {"GX edge 0.5 -1 1 3 2"},
       {"PU -1.000,0.000", "PM0", "PU -1.000,1.000", "PD -0.500,3.000", "PD 0.000,2.000",
        "PU 0.000,0.000", "PU -1.000,0.000", "PM2", "EP"}},
      {"values below 0", {"GX edge 1 0 -1 -2"},
       {"PU 0.000,0.000", "PM0", "PU 0.000,-1.000", "PD 1.000,-2.000", "PU 1.000,0.000",
        "PU 0.000,0.000", "PM2", "EP"}},
      {"positions beyond the float range end nothing but themselves",
       {"GX edge 3e38 3e38 1 2"},
       {"PU 300000000549775575777803994281145270272.000,0.000", "PM0",
        "PU 300000000549775575777803994281145270272.000,1.000",
        "PU 300000000549775575777803994281145270272.000,0.000",
        "PU 300000000549775575777803994281145270272.000,0.000", "PM2", "EP"}},
  };
  run_cases(cases, std::size(cases));
}

TEST(GxTest, SymbolsAndBars) {
  // A bar is 80 % of step 2, so 1.6 wide. It starts at pos − 0.8: −0.8 for pos 0 and 1.2 for pos
  // 2. The value −2 draws the second bar downward.
  const Lines bar1 = {"PD", "PM0", "PR 1.60000 0.00000", "PR 0.00000 1.00000",
                      "PR -1.60000 0.00000", "PR 0.00000 -1.00000", "PM2"};
  // Point checks the bar bit before the symbol bit, so "barsymbolfill" draws bars. Width −50 % of
  // 2 is −1, so the corner is 0 − (−0.5) = 0.5. 2147483647 % of 1e30 overflows the float width,
  // and no line at all is emitted.
  const CurveCase cases[] = {
      {"an outlined square at every point",
       {"GX edgesymbol 2 1 0 1 3"},
       chart_test::Join({{"PU 0.000,1.000"}, kSquareEdge, {"PU 1.000,3.000"}, kSquareEdge})},
      {"symbols by number", {"GX 5 2 1 0 1"}, chart_test::Join({{"PU 0.000,1.000"}, kSquareEdge})},
      {"symbols neither filled nor outlined",
       {"GX symbol 2 1 0 1"}, chart_test::Join({{"PU 0.000,1.000"}, kSquareMoves, kBackToAbsolute})},
      {"a symbol number not in the table", {"GX symbol 7 1 0 1 2"},
       {"PU 0.000,1.000", "PU 1.000,2.000"}},
      {"symbol number 0 and a huge one", {"GX edgesymbol 0 1 0 1", "GX edgesymbol 99999999999 1 0 1"},
       {"PU 0.000,1.000", "PU 0.000,1.000"}},
      {"bars 80 % of the step 2, centred, a negative one below 0",
       {"GX bar 80 2 0 1 -2"},
       chart_test::Join({{"PU -0.800,0.000"}, bar1, {"PU", "PA", "PU 1.200,0.000", "PD", "PM0",
              "PR 1.60000 0.00000", "PR 0.00000 -2.00000", "PR -1.60000 0.00000",
              "PR 0.00000 2.00000", "PM2", "PU", "PA"}})},
      {"bars win over symbols", {"GX barsymbolfill 80 2 0 1"},
       chart_test::Join({{"PU -0.800,0.000"}, bar1, {"FP", "PU", "PA"}})},
      {"filled and outlined bars", {"SP4", "GX 11 80 2 0 1"},
       chart_test::Join({{"SP4", "PU -0.800,0.000"}, bar1, {"FP", "SP1", "EP", "SP 4", "PU", "PA"}})},
      {"a bar width of 0 goes back by its negation", {"GX baredge 0 2 0 1"},
       {"PU 0.000,0.000", "PD", "PM0", "PR 0.00000 0.00000", "PR 0.00000 1.00000",
        "PR -0.00000 0.00000", "PR 0.00000 -1.00000", "PM2", "EP", "PU", "PA"}},
      {"a negative bar width still centres the bar", {"GX bar -50 2 0 1"},
       {"PU 0.500,0.000", "PD", "PM0", "PR -1.00000 0.00000", "PR 0.00000 1.00000",
        "PR 1.00000 0.00000", "PR 0.00000 -1.00000", "PM2", "PU", "PA"}},
      {"a bar width beyond the float range draws no bars",
       {"GX baredge 2147483647 1e30 0 1 2"}, {}},
  };
  run_cases(cases, std::size(cases));
}

// Field values are read through GetVec, so the curve takes its start, step and stride from the
// field rather than from the command.
TEST(GxTest, FieldValues) {
  // m[][2] walks a column through its stride and gives 3i + 2 = 2, 5, 8, 11. For u[0..1] with step
  // 0.5, the bars are 0.25 wide, and the first corner is 5 − 0.125 = 4.875.
  const CurveCase cases[] = {
      {"a factor halves the values",
       {"GX edge t*0.5"},
       {"PU 0.000,0.000", "PM0", "PU 0.000,0.000", "PD 1.000,0.500", "PD 2.000,1.000",
        "PU 2.000,0.000", "PU 0.000,0.000", "PM2", "EP"}},
      {"an unreadable or missing factor is 1",
       {"GX fill t*abc", "GX fill t*"},
       {"PU 0.000,0.000", "PM0", "PU 0.000,0.000", "PD 1.000,1.000", "PD 2.000,2.000",
        "PU 2.000,0.000", "PU 0.000,0.000", "PM2", "FP",
        "PU 0.000,0.000", "PM0", "PU 0.000,0.000", "PD 1.000,1.000", "PD 2.000,2.000",
        "PU 2.000,0.000", "PU 0.000,0.000", "PM2", "FP"}},
      {"the start and the step of the axis",
       {"GX fill u"},
       {"PU 5.000,0.000", "PM0", "PU 5.000,0.000", "PD 5.500,1.000", "PD 6.000,2.000",
        "PU 6.000,0.000", "PU 5.000,0.000", "PM2", "FP"}},
      {"a column through its stride",
       {"GX edge m[][2]"},
       {"PU 0.000,0.000", "PM0", "PU 0.000,2.000", "PD 1.000,5.000", "PD 2.000,8.000",
        "PD 3.000,11.000", "PU 3.000,0.000", "PU 0.000,0.000", "PM2", "EP"}},
      {"GY over a row", {"GY edge m[1][]"},
       {"PU 0.000,0.000", "PM0", "PU 3.000,0.000", "PD 4.000,1.000", "PD 5.000,2.000",
        "PU 0.000,2.000", "PU 0.000,0.000", "PM2", "EP"}},
      {"bars from a field take the axis step", {"GX bar 50 u[0..1]"},
       {"PU 4.875,0.000", "PD", "PM0", "PR 0.25000 0.00000", "PR 0.00000 0.00000",
        "PR -0.25000 0.00000", "PR 0.00000 -0.00000", "PM2", "PU", "PA",
        "PU 5.375,0.000", "PD", "PM0", "PR 0.25000 0.00000", "PR 0.00000 1.00000",
        "PR -0.25000 0.00000", "PR 0.00000 -1.00000", "PM2", "PU", "PA"}},
  };
  run_cases(cases, std::size(cases));
}

// GY swaps the pair, so positions step along y and values lie along x. The area closes through (0,
// last y) and (0, first y).
TEST(GxTest, CurvesAlongY) {
  // For horizontal bars the width, 50 % of 2 = 1, runs along y from 1 − 0.5 = 0.5, and the value 3
  // is the box length in x.
  const CurveCase cases[] = {
      {"outline", {"GY edge 1 0 1 3 2"},
       {"PU 0.000,0.000", "PM0", "PU 1.000,0.000", "PD 3.000,1.000", "PD 2.000,2.000",
        "PU 0.000,2.000", "PU 0.000,0.000", "PM2", "EP"}},
      {"horizontal bars", {"GY barfill 50 2 1 3"},
       {"PU 0.000,0.500", "PD", "PM0", "PR 3.00000 0.00000", "PR 0.00000 1.00000",
        "PR -3.00000 0.00000", "PR 0.00000 -1.00000", "PM2", "FP", "PU", "PA"}},
      {"symbols at (value, y)", {"GY edgesymbol 2 1 0 4"},
       chart_test::Join({{"PU 4.000,0.000"}, kSquareEdge})},
  };
  run_cases(cases, std::size(cases));
}

// Each command stops before drawing anything. The causes are a mode below 1 or without a known
// word, a missing or unreadable count, step, start or first value, and a lone GY.
TEST(GxTest, SilentEnds) {
  const char* commands[] = {
      "GX", "GX 0 1 0 1", "GX -1 1 0 1", "GX curve 1 0 1", "GX bar", "GX bar x 1 0 1",
      "GX symbol 2", "GX edge", "GX edge 1", "GX edge 1 0", "GX edge 1 0 x", "GY edge 1 0",
      "GY", "GY edgefill 1 x 1",
  };
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    ChartRun run;
    run.Run(kSetup);
    EXPECT_EQ(run.Run(command), "");
    EXPECT_FALSE(run.ended);
    // Nothing beyond the setup reaches the copy.
    EXPECT_EQ(run.CopyLines(), kSetup);
  }
}

// Only GX splits a factor off at the last "*". GY looks up "t*0.5" as a whole field name, and the
// lookup reports the error.
TEST(GxTest, FieldFailures) {
  ChartRun run;
  run.Run(kSetup);
  MakeNumberedField(run.ctx, "t 1 0 1 3");
  Field* empty = CrtField(run.ctx.fields, "e", 0);
  // A one-dimensional field with no values: GetVec gives a count below 1, so draw_curve returns
  // without a message.
  empty->ndim = 1;
  // GY has no factor: the whole item names no field. A vector without values
  // draws nothing and prints nothing.
  EXPECT_EQ(run.Run("GY edge t*0.5"), "ERROR: t*0.5 (GetVec-1)\n");
  EXPECT_EQ(run.Run("GX edge zz*2"), "ERROR: zz (GetVec-1)\n");
  EXPECT_EQ(run.Run("GX edge e"), "");
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(run.CopyLines(), kSetup);
}

// Point skips a value that is not finite, and a curve is opened only at its first drawable point.
TEST(GxTest, ValuesThatAreNotNumbersAreSkipped) {
  ChartRun run;
  run.Run(kSetup);
  Field* a = MakeNumberedField(run.ctx, "a 1 0 1 3");
  a->data[0] = std::numeric_limits<float>::quiet_NaN();
  a->data[1] = 2;
  a->data[2] = 3;
  // b holds no finite value, so "GX fill b" and "GX baredge 50 b" add no lines. The expected copy
  // holds only the curve of a.
  Field* b = MakeNumberedField(run.ctx, "b 1 0 1 2");
  b->data[0] = std::numeric_limits<float>::infinity();
  b->data[1] = std::numeric_limits<float>::quiet_NaN();
  // The curve opens at the first point it can draw and closes back to it.
  run.Run(Lines{"GX edge a", "GX fill b", "GX baredge 50 b"});
  EXPECT_EQ(run.CopyLines(),
            with_setup({"PU 1.000,0.000", "PM0", "PU 1.000,2.000", "PD 2.000,3.000",
                        "PU 2.000,0.000", "PU 1.000,0.000", "PM2", "EP"}));
}

// big has 40000 points at positions 0 to 3.9999. With the factor 0.0001 its values run over the
// same range.
TEST(GxTest, LongCurveFromAField) {
  ChartRun run;
  run.Run(kSetup);
  // More points than the interpreter's polygon buffer holds.
  MakeNumberedField(run.ctx, "big 1 0 0.0001 40000");
  run.Run("GX fill big*0.0001");
  const Lines copy = run.CopyLines();
  // There are 3 opening lines (PU to the base, PM0, PU to the first point), one PD for each of the
  // other 39999 points, and 4 closing lines (two PU, PM2, FP).
  ASSERT_EQ(copy.size(), kSetup.size() + 3 + 39999 + 4);
  // The first PD is at (0.0001, 0.0001), which prints as 0.000 with three decimals.
  EXPECT_EQ(copy[kSetup.size() + 3], "PD 0.000,0.000");
  EXPECT_EQ(copy.back(), "FP");
}

// The bar is 50 % of step 2, so 1 wide, and its corner is 10 − 0.5 = 9.5. Projected, the width 1
// becomes 96 and the height 3 becomes 3 × 72 = 216.
TEST(GxTest, BarsInTheUserView) {
  ChartRun run;
  // The corner is emitted as it stands; the sides of the box are projected
  // (96 and 72 pu per user unit).
  run.Run(Lines{"IN", "SC0,100,0,100", "GZ 0 0 1000 0 10 0 0", "GX bar 50 2 10 3"});
  EXPECT_EQ(run.CopyLines(),
            (Lines{"IN", "SC0,100,0,100", "IP 0 0 9600 7200", "SC 0 9600 0 7200",
                   "PU 9.500,0.000", "PD", "PM0", "PR 96.000 0.000", "PR 0.000 216.000",
                   "PR -96.000 0.000", "PR 0.000 -216.000", "PM2", "PU", "PA"}));
}

// DrawBox draws relative to the current point. With both area bits it fills, outlines in pen 1,
// then restores the pen it queried, here 0.
TEST(DrawBoxTest, DrawsFromTheCurrentPoint) {
  ChartRun run;
  run.Run(kSetup);
  run.Run("PU1,1");
  DrawBox(run.ctx, 2, 3, kAreaEdge | kAreaFill);
  // Mode 0 emits the closed box without FP or EP, and the negative height draws the box downward.
  DrawBox(run.ctx, 0.5f, -0.5f, 0);
  EXPECT_EQ(run.CopyLines(),
            with_setup({"PU1,1", "PD", "PM0", "PR 2.00000 0.00000", "PR 0.00000 3.00000",
                        "PR -2.00000 0.00000", "PR 0.00000 -3.00000", "PM2", "FP", "SP1", "EP",
                        "SP 0", "PU", "PA", "PD", "PM0", "PR 0.50000 0.00000",
                        "PR 0.00000 -0.50000", "PR -0.50000 0.00000", "PR 0.00000 0.50000",
                        "PM2", "PU", "PA"}));
}

}  // namespace
