// Tests of the pen in a plot file's polygon mode: where circles, arcs,
// curves and relative points start, read back from the edged outline (EP);
// and the count of what a plot file's page does not show.
// After IN one plotter unit is 0.070866 pt; expectations are in plotter units.
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "hpgl/plot_test_util.h"

namespace {

struct Pt {
  double x, y;
};

// The subpaths that an EP outline draws, as absolute points: a move begins
// one, lines continue it; the first subpath starts at the current point `at`.
// A subpath of a lone move draws nothing and is left out.
std::vector<std::vector<Pt>> Subpaths(const std::string& outline, Pt at) {
  std::vector<std::vector<Pt>> paths;
  std::vector<Pt> current{at};
  for (const std::string& line : plot_test::Lines(outline)) {
    std::istringstream in(line);
    double x = 0, y = 0;
    std::string op;
    if (!(in >> x >> y >> op)) continue;
    const Pt last = current.back();
    const Pt p = (op[0] == 'r') ? Pt{last.x + x, last.y + y} : Pt{x, y};
    if (op == "moveto" || op == "rmoveto") {
      if (current.size() > 1) paths.push_back(current);
      current = {p};
    } else {
      current.push_back(p);
    }
  }
  if (current.size() > 1) paths.push_back(current);
  return paths;
}

// The centre of a drawn circle: the mean of its last 72 points, which lie
// 5 degrees apart all round.
Pt CentreOf(const std::vector<Pt>& path) {
  Pt sum{0, 0};
  for (std::size_t i = path.size() - 72; i < path.size(); ++i) {
    sum.x += path[i].x;
    sum.y += path[i].y;
  }
  return {sum.x / 72, sum.y / 72};
}

struct PenCase {
  const char* name;
  bool plotter;
  std::vector<std::string> commands;  // after IN and SP1, before PM2
  std::vector<Pt> firsts;   // first point of each drawn subpath
  std::vector<Pt> centres;  // centre of each subpath of 72 points or more
  Pt pen;                   // where the pen stands before PM2, user units
};

constexpr double kPt = 0.070866;  // points per plotter unit after IN
constexpr double kTolerance = 0.05;  // pt: EP writes two decimals

void ExpectNear(Pt actual, Pt expectedPu, const std::string& what) {
  EXPECT_NEAR(actual.x, expectedPu.x * kPt, kTolerance) << what;
  EXPECT_NEAR(actual.y, expectedPu.y * kPt, kTolerance) << what;
}

// "<" then the relative pair (500, 0), PE-encoded: 500 -> 1000 = 15*64 + 40
// -> "g" (63 + 40), 0xCE (191 + 15); 0 -> 0xBF.
const char* const kPeMove500 = "PE<g\xCE\xBF";

TEST(PolygonPen, WhereShapesStart) {
  const std::vector<PenCase> cases = {
      {"a KiCad pad: the disc lies at the pen-up move's place", true,
       {"PU", "PA 5034,6216", "PM0", "PA 5004,6216", "CI 30"},
       {{5034, 6216}}, {{5004, 6216}}, {5004, 6216}},
      {"a command file keeps the circle where PM0 began", false,
       {"PU", "PA 5034,6216", "PM0", "PA 5004,6216", "CI 30"},
       {{5064, 6216}}, {{5034, 6216}}, {5034, 6216}},
      {"two circles in one polygon, each around the pen", true,
       {"PU 1000,2000", "PM0", "CI 300", "PU 3000,2000", "CI 300"},
       {{1300, 2000}, {3300, 2000}}, {{1000, 2000}, {3000, 2000}}, {3000, 2000}},
      {"after PM1 the next point begins a subpolygon; CI is centred on it", true,
       {"PU 0,0", "PM0", "PD 1000,0,1000,1000,0,0", "PM1", "PD 2000,500", "CI 200"},
       {{0, 0}, {2200, 500}}, {{2000, 500}}, {2000, 500}},
      {"an open subpolygon with lines is closed first: the circle lies at its start", true,
       {"PU 0,0", "PM0", "PD 1000,0,1000,1000", "CI 200"},
       {{0, 0}, {200, 0}}, {{0, 0}}, {0, 0}},
      {"relative points after a circle start from its centre", true,
       {"PU 1000,1000", "PM0", "CI 100", "PR", "PD 500,0,0,500"},
       {{1100, 1000}, {1500, 1000}}, {{1000, 1000}}, {1500, 1500}},
      {"PE's relative move after PM1 starts at the closed subpolygon's start", true,
       {"PU 0,0", "PM0", "PD 1000,0,1000,1000", "PM1", kPeMove500, "CI 100"},
       {{0, 0}, {600, 0}}, {{500, 0}}, {500, 0}},
      {"AA starts from the pen-up move's place", true,
       {"PU 0,0", "PM0", "PU 2000,0", "PD", "AA 1000,0,360"},
       {{2000, 0}}, {{1000, 0}}, {2000, 0}},
      // From (0,0) around (500,0): the first chord ends 185 degrees round,
      // at 500 + 500 cos 185, 500 sin 185.
      {"AR after PM1 starts at the closed subpolygon's start", true,
       {"PU 0,0", "PM0", "PD 1000,0,1000,1000", "PM1", "AR 500,0,360"},
       {{0, 0}, {1.9027, -43.578}}, {{500, 0}}, {0, 0}},
      // Control polygon 300 units (21.3 pt) long: 2 x 4 chords; the first
      // ends at B(1/8) = (1000 + 100 (b2 + b3), 1000 + 100 (b1 + b2)) with
      // b1 = 147/512, b2 = 21/512, b3 = 1/512.
      {"BR after a circle starts at its centre", true,
       {"PU 1000,1000", "PM0", "CI 100", "PD", "BR 0,100,100,100,100,0"},
       {{1100, 1000}, {1004.2969, 1032.8125}}, {{1000, 1000}}, {1100, 1000}},
      {"rectangles and wedges are ignored in polygon mode", true,
       {"PU 0,0", "PM0", "PD 1000,0,1000,1000", "RA 500,500", "EA 500,500", "RR 10,10",
        "ER 10,10", "WG 100,0,90", "EW 100,0,90"},
       {{0, 0}}, {}, {1000, 1000}},
  };
  plot_test::ScratchDir dir;
  std::vector<std::string> files;
  for (const PenCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlotState ps;
    ps.fixedDate = plot_test::kTestDate;
    ps.dialect = c.plotter ? &kPlotFileDialect : &kCommandFileDialect;
    ps.sheetFromInk = false;  // the page is read while it is drawn
    files.push_back(dir / ("case" + std::to_string(files.size()) + ".ps"));
    ASSERT_EQ(OpenOutput(ps, files.back().c_str()), 0);
    plot_test::Exec(ps, {"IN", "SP1"});
    // Recording draws nothing: no stroke, no fill, nothing in place of the
    // rectangles and wedges.
    EXPECT_EQ(plot_test::Capture(ps, c.commands).find("gsave"), std::string::npos);
    EXPECT_NEAR(ps.geom.polyAtX, c.pen.x, 1e-3);
    EXPECT_NEAR(ps.geom.polyAtY, c.pen.y, 1e-3);
    plot_test::Exec(ps, {"PM2"});
    const Pt at{ps.penX, ps.penY};
    const auto paths = Subpaths(plot_test::Capture(ps, {"EP"}), at);
    ASSERT_EQ(paths.size(), c.firsts.size());
    std::vector<Pt> centres;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      ExpectNear(paths[i].front(), c.firsts[i], "first point of subpath " + std::to_string(i));
      if (paths[i].size() >= 72) centres.push_back(CentreOf(paths[i]));
    }
    ASSERT_EQ(centres.size(), c.centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i) {
      ExpectNear(centres[i], c.centres[i], "centre " + std::to_string(i));
    }
    plot_test::Exec(ps, {"FT 3,50,45", "FP", "FT 1", "FP 1"});
    EXPECT_EQ(ps.echoDepth, 0);
    FinishPlot(ps);
  }
  EXPECT_TRUE(plot_test::GhostscriptAccepts(files));
}

// A fill of a KiCad pad is the disc alone: the pen-up move before it is no
// edge of the area.
TEST(PolygonPen, PadFillIsTheDisc) {
  plot_test::TestPlot plot(/*copy=*/true);
  PlotState& ps = plot.ps;
  ps.dialect = &kPlotFileDialect;
  plot_test::Exec(ps, {"IN", "SP1", "PU", "PA 5034,6216", "PM0", "PA 5004,6216", "CI 30",
                       "PM2"});
  const auto lines = plot_test::Lines(plot_test::Capture(ps, {"FP"}));
  // The pen-up move is a move, never an edge from the pen: it ends what
  // came before it (nothing) and begins a subpolygon of its own, which the
  // circle closes; then the 73 points of the disc.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[1], "closepath");
  EXPECT_EQ(lines[2], "354.61 440.50 moveto");  // 5004 and 6216 units
  EXPECT_EQ(lines[3], "closepath");
  EXPECT_EQ(lines[4], "356.74 440.50 moveto");  // 5034: the disc's edge
  for (const std::string& line : lines) EXPECT_NE(line, "354.61 440.50 lineto");
  plot.Finish();
  // The copy holds the circle as the file gave it, so that it replays so.
  EXPECT_NE(plot.Copy().find("\nPA 5004,6216\nCI 30\nPM2\n"), std::string::npos) << plot.Copy();
}

TEST(PolygonPen, FullBufferEndsTheCircle) {
  // A plot file's buffer grows; one held to a command file's size fills.
  Dialect held = kPlotFileDialect;
  held.polygonEntries = kPolyMax;
  plot_test::TestPlot plot;
  PlotState& ps = plot.ps;
  ps.dialect = &held;
  plot_test::Exec(ps, {"IN", "SP1", "PU 0,0", "PM0"});
  ps.polyCount = kPolyMax - 10;
  plot_test::Exec(ps, {"CI 100", "CI 100", "PM2", "EP", "FP"});
  EXPECT_EQ(ps.polyCount, kPolyMax);
  plot.Finish();
}

TEST(PolygonPen, PlotFileBufferGrowsWithThePolygon) {
  plot_test::TestPlot plot;
  PlotState& ps = plot.ps;
  ps.dialect = &kPlotFileDialect;
  plot_test::Exec(ps, {"IN", "SP1", "PU 0,0", "PM0"});
  // 40,000 pen-down points after the move to the start: every one kept.
  std::string pairs;
  for (int i = 0; i < 40000; ++i) pairs += (i > 0 ? "," : "") + std::to_string(i % 100) + ",1";
  plot_test::Exec(ps, {"PD " + pairs});
  EXPECT_GE(ps.polyCount, 40000);  // a command file's buffer stops at 30,000
  EXPECT_EQ(ps.polyOp[static_cast<std::size_t>(ps.polyCount - 1)], kOpLineTo);
  plot_test::Exec(ps, {"PM2", "EP", "FP"});
  plot.Finish();
}

TEST(NotDrawn, PlotFilesCountWhatThePageLacks) {
  plot_test::TestPlot plot;
  PlotState& ps = plot.ps;
  ps.dialect = &kPlotFileDialect;
  std::FILE* console = std::tmpfile();
  ASSERT_NE(console, nullptr);
  ps.consoleOut = console;
  plot_test::Exec(ps, {"IN", "LM 1", "XY", "LM 0", "MC 1", "RF 1,8,8", "SV 1", "VS 10", "CO\"x\"",
                       "AD 1,21,2,1", "SP1", "PU 0,0", "PM0", "RA 10,10", "PM2", "PD 10,10"});
  EXPECT_EQ(PlotNotDrawnLine(ps), "Nicht gezeichnete Befehle: LM 2, MC 1, RA 1, RF 1, SV 1, XY 1\n");
  // AD's report belongs to command files.
  EXPECT_EQ(std::ftell(console), 0);
  std::fclose(console);
  plot.Finish();
}

TEST(NotDrawn, NothingToNameInACommandFileOrAWholeDrawing) {
  plot_test::TestPlot plot;
  plot_test::Exec(plot.ps, {"IN", "LM 1", "MC 1", "SP1", "PU 0,0", "PM0", "RA 10,10", "PM2"});
  EXPECT_EQ(PlotNotDrawnLine(plot.ps), "");
  PlotState whole;
  whole.dialect = &kPlotFileDialect;
  plot_test::Exec(whole, {"IN", "SP1", "PU 0,0", "PD 10,10", "VS 5", "CO\"c\""});
  EXPECT_EQ(PlotNotDrawnLine(whole), "");
  plot.Finish();
}

}  // namespace
