// The user view (GZ), the point emitter and the user-mode PU, PD, ER, RR.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/chart_test_util.h"

namespace {

using chart_test::ChartRun;
using Lines = std::vector<std::string>;

// IN, a window of 0..100 in x and y, and the view on with the given angles:
// centre (50, 50), P1/P2 centre (4800, 3600), 96 and 72 pu per unit in x and
// y, 100 pu per z unit around z = 5.
const Lines kSetup = {"IN", "SC0,100,0,100"};
const Lines kSetupCopy = {"IN", "SC0,100,0,100", "IP 0 0 9600 7200", "SC 0 9600 0 7200"};

Lines with_setup(const Lines& more) {
  Lines all = kSetupCopy;
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

struct ViewCase {
  const char* name;
  Lines commands;  // after the setup
  Lines copy;      // copy lines after the setup's
  int mode = 1;    // the view's mode afterwards
};

TEST(UserViewTest, ProjectsPointsAndRectangles) {
  const ViewCase cases[] = {
      {"flat view keeps the interpreter's places",
       {"GZ 0 0 1000 0 10 0 0", "PU10,20"}, {"PU 960.000 1440.000"}},
      {"azimuth 90 turns right into up",
       {"GZ 0 0 1000 0 10 90 0", "PU60,50"}, {"PU 4800.000 4560.000"}},
      {"elevation 90 leaves only the level",
       {"GZ 0 0 1000 0 10 0 90", "PU10,20,90,80"},
       {"PU 960.000 3100.000", "PU 8640.000 3100.000"}},
      {"a new level lifts the next points",
       {"GZ 0 0 1000 0 10 0 90", "GZ 7", "PU10,20"},
       {"IP 0 0 9600 7200", "SC 0 9600 0 7200", "PU 960.000 3800.000"}},
      {"a lone coordinate is dropped",
       {"GZ 0 0 1000 0 10 0 0", "PU10,20,30"}, {"PU 960.000 1440.000"}},
      {"pen commands without items pass through",
       {"GZ 0 0 1000 0 10 0 0", "PD", "PU"}, {"PD", "PU"}},
      {"a rectangle without its height draws nothing",
       {"GZ 0 0 1000 0 10 0 0", "PU10,20", "ER2"}, {"PU 960.000 1440.000"}},
      {"a filled rectangle from the last point",
       {"GZ 0 0 1000 0 10 0 0", "PU10,20", "RR2,3"},
       {"PU 960.000 1440.000", "PM0", "PD 1152.000 1440.000", "PD 1152.000 1656.000",
        "PD 960.000 1656.000", "PD 960.000 1440.000", "PM2", "FP"}},
      {"an outlined rectangle",
       {"GZ 0 0 1000 0 10 0 0", "PU10,20", "ER2,3"},
       {"PU 960.000 1440.000", "PM0", "PD 1152.000 1440.000", "PD 1152.000 1656.000",
        "PD 960.000 1656.000", "PD 960.000 1440.000", "PM2", "EP"}},
      {"switching off restores the frame",
       {"GZ 0 0 1000 0 10 0 0", "GZ", "GZ", "PU10,20"},
       {"IP 0 0 9600 7200", "SC 0.000 100.000 0.000 100.000", "PU10,20"},
       0},
      // Both angles: the coefficients are rounded to 32 bits only after the
      // products of cosine and sine (the last digit shows it).
      {"azimuth 15 and elevation 30",
       {"GZ 0 0 1000 0 10 15 30", "PU10,20,90,80"},
       {"PU 1649.894 682.412", "PU 7950.106 6017.588"}},
      {"a level alone switches the view on again over the window of then",
       {"GZ 0 0 1000 0 10 0 90", "GZ", "SC0,200,0,100", "GZ 7", "PU10,20"},
       {"IP 0 0 9600 7200", "SC 0.000 100.000 0.000 100.000", "SC0,200,0,100",
        "IP 0 0 9600 7200", "SC 0 9600 0 7200", "PU 480.000 3800.000"}},
  };
  for (const ViewCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRun run;
    run.Run(kSetup);
    run.Run(c.commands);
    EXPECT_EQ(run.CopyLines(), with_setup(c.copy));
    EXPECT_EQ(run.ctx.view.mode, c.mode);
  }
}

TEST(UserViewTest, IncompleteSetUpDoesNothing) {
  const char* texts[] = {"GZ 5", "GZ 5 0 1000 0 10 0", "GZ x 0 1000 0 10 0 0", "GZ", "GZ  "};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ChartRun run;
    run.Run(text);
    EXPECT_EQ(run.CopyLines(), Lines{});
    EXPECT_EQ(run.ctx.view.mode, -1);
  }
}

TEST(UserViewTest, FirstSetUpOnAFreshRunUsesThePlotSize) {
  ChartRun run;
  run.Run("GZ 0 0 1000 0 10 0 0");
  // The page starts lazily with IN before the first emitted command.
  EXPECT_EQ(run.CopyLines(), (Lines{"IN", "IP 0 0 9600 7200", "SC 0 9600 0 7200"}));
}

TEST(UserViewTest, WindowWithoutExtentStaysFinite) {
  ChartRun run;
  run.Run({"IN", "SC5,5,0,100", "GZ 0 0 1000 3 3 0 0", "PU10,20"});
  // No scale can be taken from an empty window or z range: every x falls on
  // the centre, and the level lifts nothing.
  Lines copy = run.CopyLines();
  EXPECT_EQ(copy.back(), "PU 4800.000 1440.000");
}

TEST(EmitPointTest, PassesPointsThroughWithoutTheView) {
  ChartRun run;
  run.Run("IN");
  EmitPoint(run.ctx, "PD", 1.5f, 2.0f);
  EmitPoint(run.ctx, "PR", 1.0f, 1.0f);
  EmitPoint(run.ctx, "PD", 0.5f, 0.25f);
  EXPECT_FLOAT_EQ(run.ctx.view.lastX, 3.0f);
  EXPECT_FLOAT_EQ(run.ctx.view.lastY, 3.25f);
  EmitPoint(run.ctx, "PA", 7.0f, 8.0f);
  EXPECT_FLOAT_EQ(run.ctx.view.lastX, 7.0f);
  EXPECT_EQ(run.CopyLines(), (Lines{"IN", "PD 1.50000 2.00000", "PR 1.00000 1.00000",
                                     "PD 0.50000 0.25000", "PA 7.00000 8.00000"}));
}

TEST(EmitPointTest, RelativePointsAreDisplacementsInTheView) {
  ChartRun run;
  run.Run(kSetup);
  run.Run("GZ 0 0 1000 0 10 0 0");
  EmitPoint(run.ctx, "PR", 1.0f, 2.0f);
  EXPECT_EQ(run.CopyLines(), with_setup({"PR 96.000 144.000"}));
}

}  // namespace
