// GS: symbols and labels at points, the window test, the joining line, the
// field form, every item error; and the marker figures of DrawSymbol.
#include <gtest/gtest.h>

#include <cmath>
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

// P2 at 4000 pu and a window 0..10: 400 pu (10 mm) per user unit, so a
// symbol 3 mm wide spans 0.3 user units (0.003 per table unit).
const Lines kSetup = {"IN", "IP0,0,4000,4000", "SC0,10,0,10"};

Lines with_setup(const Lines& more) { return chart_test::Join({kSetup, more}); }

// The figures at 3 mm, outlined: relative moves from the point, then back to
// absolute plotting at the user origin.
const Lines kOpen = {"PR 0.00000 0.00000", "PM0"};
const Lines kEdgeClose = {"PM2", "EP", "PU", "PA 0.00000 0.00000"};
const Lines kDiamond3 = chart_test::Join({kOpen,
                              {"PU 0.00000 0.15000", "PD -0.15000 -0.15000", "PD 0.15000 -0.15000",
                               "PD 0.15000 0.15000", "PD -0.15000 0.15000"},
                              kEdgeClose});
const Lines kSquare3 = chart_test::Join({kOpen,
                             {"PU -0.15000 0.15000", "PD 0.00000 -0.30000", "PD 0.30000 0.00000",
                              "PD 0.00000 0.30000", "PD -0.30000 0.00000"},
                             kEdgeClose});
const Lines kTipUp3 = chart_test::Join({kOpen,
                            {"PU 0.00000 0.15000", "PD -0.15000 -0.30000", "PD 0.30000 0.00000",
                             "PD -0.15000 0.30000"},
                            kEdgeClose});
const Lines kTipDown3 = chart_test::Join({kOpen,
                              {"PU -0.15000 0.15000", "PD 0.15000 -0.30000", "PD 0.15000 0.30000",
                               "PD -0.30000 0.00000"},
                              kEdgeClose});
// A 2 mm diamond, filled.
const Lines kDiamond2Filled = {"PR 0.00000 0.00000", "PM0", "PU 0.00000 0.10000",
                               "PD -0.10000 -0.10000", "PD 0.10000 -0.10000",
                               "PD 0.10000 0.10000", "PD -0.10000 0.10000",
                               "PM2", "FP", "PU", "PA 0.00000 0.00000"};

struct GsCase {
  const char* name;
  Lines commands;  // after the setup
  Lines copy;      // copy lines after the setup's
};

void run_cases(const GsCase* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const GsCase& c = cases[i];
    SCOPED_TRACE(c.name);
    ChartRun run;
    run.Run(kSetup);
    EXPECT_EQ(run.Run(c.commands), "");
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.CopyLines(), with_setup(c.copy));
  }
}

TEST(GsTest, SymbolsAtInlinePoints) {
  const GsCase cases[] = {
      {"outlined squares, the second point with PU",
       {"GS 2 edge 3 1 1 2 4"},
       chart_test::Join({{"PA 1.00000 1.00000"}, kSquare3, {"PU 2.00000 4.00000"}, kSquare3})},
      {"the mode as a number", {"GS 2,1,3,1,1"}, chart_test::Join({{"PA 1.00000 1.00000"}, kSquare3})},
      {"a point outside the window is dropped", {"GS 1 fill 2 12 5"}, {}},
      {"limx pulls it onto the edge",
       {"GS 1 filllimx 2 12 5"}, chart_test::Join({{"PA 10.00000 5.00000"}, kDiamond2Filled})},
      {"limx pulls from below, limy in y",
       {"GS 1 filllimylimx 2 -3 5 4 11"},
       chart_test::Join({{"PA 0.00000 5.00000"}, kDiamond2Filled, {"PU 4.00000 10.00000"},
             kDiamond2Filled})},
      {"limy alone does not save an x outside",
       {"GS 1 filllimy 2 -3 5 4 11"}, chart_test::Join({{"PU 4.00000 10.00000"}, kDiamond2Filled})},
      {"window edges themselves are inside", {"GS -1 edge 3 0 0 10 10"},
       {"PA 0.00000 0.00000", "PU 10.00000 10.00000"}},
      {"a dropped first pair still takes the PA",
       {"GS -1 line 1 20 20 1 1 2 2"}, {"PD 1.00000 1.00000", "PD 2.00000 2.00000"}},
      {"no symbol, points joined", {"GS -1 line 2 1 1 2 2 3 3"},
       {"PA 1.00000 1.00000", "PD 2.00000 2.00000", "PD 3.00000 3.00000"}},
      {"a number not in the table still moves", {"GS 7 edge 2 1 1 2 2"},
       {"PA 1.00000 1.00000", "PU 2.00000 2.00000"}},
      {"symbol 0 is not in the table", {"GS 0 edge 2 1 1"}, {"PA 1.00000 1.00000"}},
      {"a symbol number beyond int", {"GS 99999999999 edge 2 1 1"}, {"PA 1.00000 1.00000"}},
      {"a size of 0 draws no symbol", {"GS 2 edge 0 1 1"}, {"PA 1.00000 1.00000"}},
      {"a negative size draws no symbol", {"GS 2 edge -3 1 1"}, {"PA 1.00000 1.00000"}},
      {"a size beyond the float range of the figure",
       {"GS 2 edge 3e38 1 1"}, {"PA 1.00000 1.00000"}},
      {"a lone x ends the list", {"GS 2 edge 3 1 1 2"}, chart_test::Join({{"PA 1.00000 1.00000"}, kSquare3})},
      {"an item that is not a number ends the list",
       {"GS 2 edge 3 1 1 x 5 2 2"}, chart_test::Join({{"PA 1.00000 1.00000"}, kSquare3})},
      {"a y that is not a number ends the list", {"GS 2 edge 3 1 y"}, {}},
      {"no points at all", {"GS 2 edge 3"}, {}},
      {"separators of every kind", {"GS|2;edge,3\t1|1"}, chart_test::Join({{"PA 1.00000 1.00000"}, kSquare3})},
  };
  run_cases(cases, std::size(cases));
}

TEST(GsTest, EveryFigureOfTheTable) {
  const Lines* figures[] = {&kDiamond3, &kSquare3, &kTipUp3, &kTipDown3};
  for (int n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    ChartRun run;
    run.Run(kSetup);
    run.Run("GS " + std::to_string(n) + " edge 3 5 5");
    EXPECT_EQ(run.CopyLines(), with_setup(chart_test::Join({{"PA 5.00000 5.00000"}, *figures[n - 1]})));
  }
}

TEST(GsTest, FilledAndOutlinedSymbolsRestoreThePen) {
  ChartRun run;
  run.Run(kSetup);
  run.Run(Lines{"SP3", "GS 1 edgefill 2 5 5"});
  // The symbol's own outline in pen 1, then the pen of before, once by the
  // symbol drawer and once by GS.
  EXPECT_EQ(run.CopyLines(),
            with_setup({"SP3", "PA 5.00000 5.00000", "PR 0.00000 0.00000", "PM0",
                        "PU 0.00000 0.10000", "PD -0.10000 -0.10000", "PD 0.10000 -0.10000",
                        "PD 0.10000 0.10000", "PD -0.10000 0.10000", "PM2", "FP", "SP1", "EP",
                        "SP 3", "PU", "PA 0.00000 0.00000", "SP 3"}));
}

TEST(GsTest, LineWithSymbolsRunsFromPointToPoint) {
  ChartRun run;
  run.Run(kSetup);
  run.Run("GS 2 edgeline 3 1 1 2 4");
  EXPECT_EQ(run.CopyLines(),
            with_setup(chart_test::Join({{"PA 1.00000 1.00000"}, kSquare3, {"PU 1.00000 1.00000"},
                             {"PD 2.00000 4.00000"}, kSquare3, {"PU 2.00000 4.00000"}})));
}

TEST(GsTest, LabelsAtPoints) {
  const std::string long_label(100, 'L');
  const GsCase cases[] = {
      {"centred labels in the given size",
       {"GS Hello label 0.3 1 1 2 2"},
       {"SI 0.300 2.500", "", "LO5", "PA 1.00000 1.00000", "LBHello", "PU 2.00000 2.00000",
        "LBHello"}},
      {"a size of 0 keeps the character size",
       {"GS Hi label 0 1 1"}, {"LO5", "PA 1.00000 1.00000", "LBHi"}},
      {"a negative size too", {"GS Hi label -1 1 1"}, {"LO5", "PA 1.00000 1.00000", "LBHi"}},
      {"labels need no number in item 1 and draw no symbol",
       {"GS 2 labeledge 3 1 1"},
       {"SI 3.000 16.000", "", "LO5", "PA 1.00000 1.00000", "LB2"}},
      {"labels joined by a line", {"GS x labelline 0 1 1 2 2"},
       {"LO5", "PA 1.00000 1.00000", "LBx", "PD 2.00000 2.00000", "LBx"}},
      {"a label keeps 79 characters",
       {"GS " + long_label + " label 0 1 1"},
       {"LO5", "PA 1.00000 1.00000", "LB" + long_label.substr(0, 79)}},
      {"a label like a format is only text",
       {"GS %s%n%x label 0 1 1"}, {"LO5", "PA 1.00000 1.00000", "LB%s%n%x"}},
  };
  run_cases(cases, std::size(cases));
}

TEST(GsTest, PointsFromTwoFields) {
  ChartRun run;
  run.Run(kSetup);
  MakeNumberedField(run.ctx, "a 1 0 1 10");
  MakeNumberedField(run.ctx, "b 1 0 1 6");
  EXPECT_EQ(run.Run("GS -1 line 1 a b"), "");
  // The shorter vector sets the count; the coordinates of the axes are unused.
  EXPECT_EQ(run.CopyLines(),
            with_setup({"PA 0.00000 0.00000", "PD 1.00000 1.00000", "PD 2.00000 2.00000",
                        "PD 3.00000 3.00000", "PD 4.00000 4.00000", "PD 5.00000 5.00000"}));
}

TEST(GsTest, FieldPointsThroughStridesAndDroppedFirst) {
  ChartRun run;
  run.Run(kSetup);
  // m[i][j] = 3 i + j: the column m[][2] holds 2, 5, 8, 11; the row m[1][]
  // holds 3, 4, 5.
  MakeNumberedField(run.ctx, "m 2 0 1 4 0 1 3");
  Field* n = MakeNumberedField(run.ctx, "n 1 0 1 4");
  n->data[0] = 20;
  n->data[1] = std::numeric_limits<float>::quiet_NaN();
  run.Run(Lines{"GS -1 edge 1 m[][2] m[1][]", "GS -1 limy 1 n n"});
  // (20, 20) lies beyond the window in x, which limy does not help; a value
  // that is not a number is dropped; the first point kept takes the PA.
  EXPECT_EQ(run.CopyLines(), with_setup({"PA 2.00000 3.00000", "PU 5.00000 4.00000",
                                         "PU 8.00000 5.00000", "PA 2.00000 2.00000",
                                         "PU 3.00000 3.00000"}));
}

TEST(GsTest, InfiniteFieldValuesArePulledOrDropped) {
  ChartRun run;
  run.Run(kSetup);
  Field* v = MakeNumberedField(run.ctx, "v 1 0 1 2");
  v->data[0] = std::numeric_limits<float>::infinity();
  v->data[1] = -std::numeric_limits<float>::infinity();
  run.Run(Lines{"GS -1 edge 1 v v", "GS -1 limxlimy 1 v v"});
  EXPECT_EQ(run.CopyLines(),
            with_setup({"PA 10.00000 10.00000", "PU 0.00000 0.00000"}));
}

TEST(GsTest, ReversedWindow) {
  ChartRun run;
  run.Run(Lines{"IN", "IP0,0,4000,4000", "SC10,0,0,10"});
  run.Run(Lines{"GS -1 edge 1 5 5", "GS -1 limx 1 5 5 -2 3", "GS 2 edgelimx 3 5 5"});
  // The scale runs backwards in x, so the square is drawn mirrored in user
  // units and upright on the page; its moves of no width are the negative
  // zero of 0 times a negative scale.
  EXPECT_EQ(run.CopyLines(),
            (Lines{"IN", "IP0,0,4000,4000", "SC10,0,0,10", "PA 0.00000 5.00000",
                   "PU 0.00000 3.00000", "PA 0.00000 5.00000", "PR 0.00000 0.00000", "PM0",
                   "PU 0.15000 0.15000", "PD -0.00000 -0.30000", "PD -0.30000 0.00000",
                   "PD -0.00000 0.30000", "PD 0.30000 0.00000", "PM2", "EP", "PU",
                   "PA 0.00000 0.00000"}));
}

TEST(GsTest, BeforeAnyScaleNoSymbolIsDrawn) {
  // Before IN there is no scale to convert millimetres with, and the window
  // is the single point 0, 0; the first point starts the page with the
  // defaults of IN, whose window then holds the second point.
  ChartRun run;
  EXPECT_EQ(run.Run("GS 2 edge 3 0 0 1 1"), "");
  EXPECT_EQ(run.CopyLines(), (Lines{"IN", "PA 0.00000 0.00000", "PU 1.00000 1.00000"}));
}

TEST(GsTest, HugeSymbolStaysFinite) {
  ChartRun run;
  run.Run(kSetup);
  run.Run("GS 2 edgefill 1e30 5 5");
  const Lines copy = run.CopyLines();
  EXPECT_EQ(copy.size(), kSetup.size() + 1 + kSquare3.size() + 4);
  for (const std::string& line : copy) {
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
  }
  for (const std::string& line : run.PsLines()) {
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
  }
}

TEST(GsTest, SymbolsInTheUserView) {
  ChartRun run;
  // 96 and 72 pu per user unit in the view; a 5 mm square is 200 pu wide
  // whatever the scales, and the window test uses the identity window.
  run.Run(Lines{"IN", "SC0,100,0,100", "GZ 0 0 1000 0 10 0 0", "GS 2 edge 5 10 20"});
  EXPECT_EQ(run.CopyLines(),
            (Lines{"IN", "SC0,100,0,100", "IP 0 0 9600 7200", "SC 0 9600 0 7200",
                   "PA 960.000 1440.000", "PR 0.000 0.000", "PM0", "PU -100.000 100.000",
                   "PD 0.000 -200.000", "PD 200.000 0.000", "PD 0.000 200.000",
                   "PD -200.000 0.000", "PM2", "EP", "PU", "PA 0.000 0.000"}));
}

TEST(GsTest, ItemErrors) {
  struct ErrorCase {
    const char* command;
    const char* message;
  };
  const ErrorCase cases[] = {
      {"GS", "ERROR: GS  (GS-1)\n"},
      {"GS  ,;", "ERROR: GS   ,; (GS-1)\n"},
      {"GS 2", "ERROR: GS  2 (GS-2)\n"},
      {"GS x", "ERROR: GS  x (GS-2)\n"},
      {"GS 2 0", "ERROR: GS  2 0 (GS-3)\n"},
      {"GS 2 -8", "ERROR: GS  2 -8 (GS-3)\n"},
      {"GS 2 symbol 3 1 1", "ERROR: GS  2 symbol 3 1 1 (GS-3)\n"},
      {"GS x 0", "ERROR: GS  x 0 (GS-3)\n"},
      {"GS x edge 3 1 1", "ERROR: GS  x edge 3 1 1 (GS-4)\n"},
      {"GS x edge", "ERROR: GS  x edge (GS-4)\n"},
      {"GS 2 edge", "ERROR: GS  2 edge (GS-5)\n"},
      {"GS 2 edge big", "ERROR: GS  2 edge big (GS-6)\n"},
      {"GS 2 edge 1e39", "ERROR: GS  2 edge 1e39 (GS-6)\n"},
      {"GS 2 edge 3 zz 1", "ERROR: zz (GetVec-1)\nERROR: GS  2 edge 3 zz 1 (GS-7)\n"},
      {"GS 2 edge 3 a", "ERROR: GS  2 edge 3 a (GS-8)\n"},
      {"GS 2 edge 3 a zz", "ERROR: zz (GetVec-1)\nERROR: GS  2 edge 3 a zz (GS-9)\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.command);
    ChartRun run;
    run.Run(kSetup);
    MakeNumberedField(run.ctx, "a 1 0 1 3");
    EXPECT_EQ(run.Run(c.command), c.message);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.CopyLines(), kSetup);
  }
}

TEST(GsTest, WhatCameBeforeAnErrorStays) {
  ChartRun run;
  run.Run(kSetup);
  MakeNumberedField(run.ctx, "a 1 0 1 3");
  EXPECT_EQ(run.Run("GS Hi label 0.5 a"), "ERROR: GS  Hi label 0.5 a (GS-8)\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.CopyLines(), with_setup({"SI 0.500 3.500", "", "LO5"}));
}

TEST(GsTest, EmptyAndLongFieldReferences) {
  ChartRun run;
  run.Run(kSetup);
  // A field without values gives no points; a reference is kept to 79
  // characters, so a name of 79 characters is found behind a longer item.
  Field* empty = CrtField(run.ctx.fields, "e", 0);
  empty->ndim = 1;
  const std::string name(79, 'n');
  MakeNumberedField(run.ctx, name + " 1 0 1 2");
  EXPECT_EQ(run.Run({"GS -1 edge 1 e e", "GS -1 edge 1 " + name + "XYZ " + name}), "");
  EXPECT_EQ(run.CopyLines(), with_setup({"PA 0.00000 0.00000", "PU 1.00000 1.00000"}));
}

TEST(DrawSymbolTest, ReportsWhetherItDrew) {
  ChartRun run;
  run.Run(kSetup);
  run.ctx.view.sx = 400;
  run.ctx.view.sy = 400;
  EXPECT_EQ(DrawSymbol(run.ctx, 5, kAreaEdge, 3), 0);
  EXPECT_EQ(DrawSymbol(run.ctx, -1, kAreaEdge, 3), 0);
  EXPECT_EQ(DrawSymbol(run.ctx, 2, kAreaEdge, std::numeric_limits<float>::infinity()), 0);
  EXPECT_EQ(DrawSymbol(run.ctx, 2, kAreaEdge, std::numeric_limits<float>::quiet_NaN()), 0);
  run.ctx.view.sy = 0;
  EXPECT_EQ(DrawSymbol(run.ctx, 2, kAreaEdge, 3), 0);
  EXPECT_EQ(run.CopyLines(), kSetup);
}

}  // namespace
