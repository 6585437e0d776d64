// Tests of PS, IP, SC, JP, PlotQuery and PlotScale.
#include <algorithm>
#include <cmath>

#include "hpgl/plot_test_util.h"

namespace {

// A case for Queries: `commands` run on a fresh state, then each name in `values` must give the
// float paired with it.
struct QueryCase {
  const char* name;
  std::vector<std::string> commands;
  std::vector<std::pair<const char*, float>> values;
};

// Fx and Fy are points per user unit turned back into plotter units; for example, SC 0,100,0,100
// on the 9600 x 7200 pu frame gives 9600 / 100 = 96 and 7200 / 100 = 72.
TEST(Scaling, Queries) {
  const QueryCase cases[] = {
      {"before IN", {}, {{"Cw", 0}, {"PlLength", 9600}, {"PlWidth", 7200}, {"Fx", 0}}},
      {"after IN",
       {"IN"},
       {{"Fx", 1}, {"Fy", 1}, {"X1", 0}, {"X2", 9600}, {"Px2", 9600}, {"Y2", 7200},
        {"Py2", 7200}, {"Cw", 0.285f}, {"Ch", 0.375f}}},
      {"SC", {"IN", "SC 0,100,0,100"}, {{"Fx", 96}, {"Fy", 72}, {"X2", 100}}},
      {"SC then IP",
       {"IN", "SC 0,100,0,100", "IP 1000,1000,5000,5000", "PU 0,0"},
       {{"Fx", 40}, {"Fy", 40}, {"A", 70.866f}, {"B", 70.866f}, {"Px1", 1000}}},
      {"IP with two numbers",
       {"IN", "IP 1000,1000", "PU 0,0"},
       {{"Px1", 1000}, {"Py1", 1000}, {"Px2", 9600}, {"Py2", 7200}, {"Fx", 1}, {"A", 0}}},
      {"IP falls back to the plot size",
       {"IN", "PS 12000", "IP"},
       {{"Px1", 0}, {"Px2", 12000}, {"Py2", 9000}}},
      {"PS",
       {"IN", "PU 100,100", "PS 12000"},
       {{"PlLength", 12000}, {"PlWidth", 9000}, {"Px1", 0}, {"Px2", 12000}, {"Py2", 9000},
        {"Fx", 1}, {"A", 7.0866003f}}},  // 100 x 0.070866f, kept as float
      {"PS with width", {"IN", "PS 12000,12000"}, {{"PlLength", 12000}, {"PlWidth", 12000}}},
      {"PS back to default", {"IN", "PS 12000", "PS"}, {{"PlLength", 9600}, {"Px2", 12000}}},
      {"JP", {"IN", "JP 0,0,4800,3600"}, {{"X2", 4800}, {"Px2", 4800.0005f}, {"Y2", 3600}}},
      {"JP with three numbers", {"IN", "JP 0,0,4800"}, {{"X2", 9600}, {"Px2", 9600}}},
      // Bounds without extent leave the scale as it was.
      {"SC equal bounds", {"IN", "SC 0,0,0,100"}, {{"Fx", 1}, {"Fy", 1}, {"X2", 0}}},
      {"IP equal bounds", {"IN", "SC 5,5,0,100", "IP 0,0,100,100"}, {{"Fx", 1}, {"Px2", 100}}},
      // P1 still sets the origin: user (5, 0) lies at 1000 pu, 70.866 pt.
      {"IP equal bounds moves the origin",
       {"IN", "SC 5,5,0,7200", "IP 1000,0,5000,7200", "PU 5,0"},
       {{"Fx", 1}, {"Px1", 1000}, {"A", 70.866f}, {"B", 0}}},
      {"JP equal bounds", {"IN", "JP 0,0,0,100"}, {{"X2", 9600}, {"Fx", 1}}},
      {"SC partial stores", {"IN", "SC 1,2,3"}, {{"X1", 1}, {"X2", 2}, {"Y1", 3}, {"Fx", 1}}},
      {"unknown names", {"IN"}, {{"x1", -7}, {"Pen ", -7}, {"Ps", -7}, {"", -7}}},
  };
  for (const QueryCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlotState ps;
    plot_test::Exec(ps, c.commands);
    for (const auto& [name, expected] : c.values) {
      // PlotQuery writes nothing for a name it does not match exactly, so the preset -7 is what
      // the unknown-name case expects to read back.
      float value = -7;
      PlotQuery(ps, name, value);
      EXPECT_EQ(value, expected) << name;
    }
  }
}

// PS zeroes the user point and polyCount but leaves the pen's place in points (penX) as it was.
TEST(Scaling, PlotSizeResetsTheUserPoint) {
  PlotState ps;
  plot_test::Exec(ps, {"IN", "SC 0,100,0,100", "PU 10,20"});
  const float penX = ps.penX;
  ps.polyCount = 5;
  plot_test::Exec(ps, {"PS 12000"});
  EXPECT_EQ(ps.userX, 0.0f);
  EXPECT_EQ(ps.userY, 0.0f);
  EXPECT_EQ(ps.penX, penX);
  EXPECT_EQ(ps.polyCount, 0);
  EXPECT_EQ(ps.defP2x, 12000.0f);
  EXPECT_EQ(ps.defP2y, 9000.0f);
  // PS without a readable length only restores the default size.
  plot_test::Exec(ps, {"PU 10,20", "PS x"});
  EXPECT_EQ(ps.plLength, 9600.0f);
  EXPECT_EQ(ps.userX, 10.0f);
  EXPECT_EQ(ps.defP2x, 12000.0f);
}

// JP turns the window a, b, c, d into the P1/P2 frame and the matching user range, so MapX and
// MapY of any point should come out the same, to within 1e-3, before and after.
TEST(Scaling, JumpKeepsPointsInPlace) {
  const struct {
    std::vector<std::string> setup;
    const char* jump;
    double x, y;
  } cases[] = {
      {{"IN"}, "JP 0,0,4800,3600", 3000, 5000},
      {{"IN", "SC 0,100,0,100"}, "JP 20,10,80,90", 30, 70},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.jump);
    PlotState ps;
    plot_test::Exec(ps, c.setup);
    // Positions are taken under the setup's scale, before the jump.
    const double x = MapX(ps, c.x), y = MapY(ps, c.y);
    plot_test::Exec(ps, {c.jump});
    EXPECT_NEAR(MapX(ps, c.x), x, 1e-3);
    EXPECT_NEAR(MapY(ps, c.y), y, 1e-3);
  }
}

// Each overload of PlotQuery knows only its own names: "Fx" exists for floats alone, so the int
// query leaves `other` at -7.
TEST(Scaling, IntegerAndStreamQueries) {
  plot_test::TestPlot plot;
  int pen = -7, fill = -7, other = -7;
  std::FILE* stream = nullptr;
  PlotQuery(plot.ps, "Ps", stream);
  EXPECT_EQ(stream, plot.ps.psOut);
  plot_test::Exec(plot.ps, {"IN", "SP 3"});
  PlotQuery(plot.ps, "Pen", pen);
  PlotQuery(plot.ps, "FillType", fill);
  PlotQuery(plot.ps, "Fx", other);
  int untouched = -7;
  // Names are compared with strcmp, so a trailing space or a lower-case letter matches nothing.
  PlotQuery(plot.ps, "Pen ", untouched);
  PlotQuery(plot.ps, "pen", untouched);
  PlotQuery(plot.ps, "FillType ", untouched);
  EXPECT_EQ(untouched, -7);
  EXPECT_EQ(pen, 3);
  EXPECT_EQ(fill, 0);
  EXPECT_EQ(other, -7);
  float fx = 0, fy = 0;
  plot_test::Exec(plot.ps, {"SC 0,100,0,100"});
  PlotScale(plot.ps, fx, fy);
  EXPECT_EQ(fx, 96.0f);
  EXPECT_EQ(fy, 72.0f);
  // Finish leaves psOut null, which the "Ps" query then reports.
  plot.Finish();
  PlotQuery(plot.ps, "Ps", stream);
  EXPECT_EQ(stream, nullptr);
}

// axis_scale refuses an empty user range or a non-finite factor, and JP returns on a window
// without extent, so every factor stays finite and neither "inf" nor "nan" reaches the PostScript
// text.
TEST(Scaling, ZeroRangesNeverReachTheOutput) {
  plot_test::TestPlot plot;
  // SC with a 1e-30 range and IP up to 3e38 push the factors toward float overflow; the non-finite
  // results are dropped and the earlier scale stays.
  plot_test::Exec(plot.ps, {"IN", "SC 0,0,0,0", "IP 0,0,0,0", "JP 5,5,5,5", "PU 0,0",
                           "PD 10,10", "SC 0,1e-30,0,1e-30", "PD 1e30,1e30",
                           "IP 0,0,3e38,3e38", "PR 1,1"});
  for (float v : {plot.ps.ptPerX, plot.ps.ptPerY, plot.ps.puPerX, plot.ps.originX}) {
    EXPECT_TRUE(std::isfinite(v));
  }
  std::string text = plot.Finish();
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
}

// A PS given after PG sizes the page that follows it, so the translate lines of both page sizes
// appear in the output.
TEST(Scaling, PlotSizeTakesEffectAtTheNextPage) {
  plot_test::TestPlot plot;
  plot_test::Exec(plot.ps, {"IN", "PS 7200,9600", "PA 0,0", "PG", "PS 12000,12000", "PA 0,0"});
  std::vector<std::string> lines = plot_test::Lines(plot.Finish());
  // 7200 x 9600 pu is portrait; 12000 x 12000 (equal sides) is portrait too.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "42.6 80.9 translate"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "-127.5 -4.2 translate"), lines.end());
}

}  // namespace
