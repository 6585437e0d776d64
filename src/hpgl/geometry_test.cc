// Tests of the HP-GL/2 geometry commands: one-segment polygons, EA, RA,
// arcs (AA, AR, AT, RT, CT), Bezier curves (BZ, BR), wedges (EW, WG) and
// ticks (TL, XT, YT). After IN 1000 plotter units are 70.866 points.
#include <cmath>
#include <string>
#include <vector>

#include "hpgl/plot_test_util.h"

namespace {

using plot_test::Page;

// Builds a test setup: the Page commands with SP1 and a pen-up move to `point`, then `more`
// appended, so each case starts with the pen up at a known point.
std::vector<std::string> At(const char* point, std::vector<std::string> more = {}) {
  std::vector<std::string> setup = Page({"SP1", std::string("PU ") + point});
  setup.insert(setup.end(), more.begin(), more.end());
  return setup;
}

// In the expected text, EP strokes the buffer between gsave and grestore. A buffer whose only
// entries came before PM0 records nothing to edge, so the last case expects empty output.
TEST(Geometry, OneSegmentPolygon) {
  plot_test::ExpectDrawCases({
      {"one PD segment after a move is edged from the current point", At("0,0"),
       {"PM0", "PD 100,0", "PM2", "EP", "FP"}, "gsave \n7.09 0.00 lineto\nstroke grestore\n"},
      {"as libplot writes a line", Page({"SP1"}),
       {"PA 1000,1000", "PM0", "PD", "PA 2000,1000", "PU", "PM2", "EP"},
       "70.8660 70.8660 moveto\ngsave \n141.73 70.87 lineto\nstroke grestore\n"},
      {"a buffer holding only a move draws nothing", At("0,0", {"PD 100,0", "PU"}),
       {"PM0", "PM2", "EP"}, ""},
  });
}

// 100 pu is 7.09 pt and 300 pu is 21.26 pt. The PD 0,0 after EA draws a lineto from (100,100),
// which shows that EA left the current point there.
TEST(Geometry, AbsoluteRectangles) {
  plot_test::ExpectDrawCases({
      {"EA edges to the corner; the current point stays", At("100,100"), {"EA 300,200", "PD 0,0"},
       "gsave \n7.09 7.09 moveto\n21.26 7.09 lineto\n21.26 14.17 lineto\n7.09 14.17 lineto\n"
       "7.09 7.09 lineto\nstroke grestore\n0.0000 0.0000 lineto\n"},
      {"RA fills as RR", At("100,100"), {"RA 300,200"},
       "gsave 0.000 0.000 0.000 setrgbcolor\n7.09 7.09 lineto\n21.26 7.09 lineto\n"
       "21.26 14.17 lineto\n7.09 14.17 lineto\n7.09 7.09 lineto\nclosepath fill grestore\n"},
      {"a missing corner draws nothing", At("100,100"), {"EA 300", "RA"}, ""},
  });
}

// At a radius of 1000 pu (70.866 pt), the 45-degree chord ends at 70.866 × cos 45° = 50.1098.
// Chord angle 0.1 is raised to 0.5, so a 1-degree sweep takes two chords; the first ends at
// (70.8633, 0.6184). With CT1, a deviation of 292.9 is 1000 × (1 − cos 45°), which gives 90-degree
// chords: two for 180 degrees.
TEST(Geometry, Arcs) {
  plot_test::ExpectDrawCases({
      {"AA with the pen down: chords of 45 degrees", At("1000,0", {"PD"}), {"AA 0,0,90,45"},
       "50.1098 50.1098 lineto\n0.0000 70.8660 lineto\n"},
      {"AA with the pen up only moves to the end", At("1000,0"), {"AA 0,0,90"},
       "0.0000 70.8660 moveto\n"},
      {"a negative sweep turns clockwise", At("1000,0", {"PD"}), {"AA 0,0,-90,90"},
       "0.0000 -70.8660 lineto\n"},
      {"AR: centre from the pen", At("1000,0", {"PD"}), {"AR -1000,0,180,90"},
       "0.0000 70.8660 lineto\n-70.8660 0.0000 lineto\n"},
      {"chord angles below 0.5 degrees are 0.5", At("1000,0", {"PD"}), {"AA 0,0,1,0.1"},
       "70.8633 0.6184 lineto\n70.8552 1.2368 lineto\n"},
      {"CT1: the chord parameter is a deviation", At("1000,0", {"PD", "CT1"}),
       {"AA 0,0,180,292.9"}, "0.0000 70.8660 lineto\n-70.8660 0.0000 lineto\n"},
      {"AT through three points, clockwise here", At("0,0", {"PD"}), {"AT 1000,1000,2000,0,90"},
       "70.8660 70.8660 lineto\n141.7320 0.0000 lineto\n"},
      {"RT: the points from the pen", At("1000,0", {"PD"}), {"RT 1000,1000,2000,0,90"},
       "141.7320 70.8660 lineto\n212.5980 0.0000 lineto\n"},
      {"AT on a line is a line", At("0,0", {"PD"}), {"AT 1000,0,2000,0"},
       "141.7320 0.0000 lineto\n"},
      {"AT back to the start is a circle", At("0,0", {"PD"}), {"AT 2000,0,0,0,180"},
       "141.7320 0.0000 lineto\n0.0000 0.0000 lineto\n"},
      {"arcs in polygon mode start from the last recorded point",
       At("0,0", {"PM0", "PD 1000,0", "AA 0,0,90,90", "PM2"}), {"EP"},
       "gsave \n70.87 0.00 lineto\n0.00 70.87 lineto\nstroke grestore\n"},
  });
}

// Checks where the pen ends and what pathState holds after an arc: 2 after a pen-down arc, 1 after
// a pen-up one.
TEST(Geometry, ArcEndsWhereHpglSays) {
  plot_test::TestPlot plot;
  PlotState& ps = plot.ps;
  plot_test::Exec(ps, {"IN", "SP1", "PU 1000,0", "PD", "AA 0,0,90"});
  EXPECT_NEAR(ps.userX, 0, 1e-3);
  EXPECT_NEAR(ps.userY, 1000, 1e-3);
  EXPECT_TRUE(ps.penDown);
  EXPECT_EQ(ps.pathState, 2);
  // 72 chords for a circle at the default chord angle.
  const std::string circle = plot_test::Capture(ps, {"AA 0,0,360"});
  // 72 lines for 360 degrees is one chord every 5 degrees.
  EXPECT_EQ(plot_test::Lines(circle).size(), 72u);
  // AR's centre is taken from the pen at (0,1000), so the centre is (0,0); a sweep of −90 degrees
  // turns clockwise to (1000,0).
  plot_test::Exec(ps, {"PU", "AR 0,-1000,-90"});
  EXPECT_NEAR(ps.userX, 1000, 1e-3);
  EXPECT_NEAR(ps.userY, 0, 1e-3);
  EXPECT_FALSE(ps.penDown);
  EXPECT_EQ(ps.pathState, 1);
  plot.Finish();
}

// Checks BZ and BR chord counts, a mid-curve point, where the pen ends, and pen-up and short-input
// behaviour.
TEST(Geometry, Bezier) {
  plot_test::TestPlot plot;
  PlotState& ps = plot.ps;
  plot_test::Exec(ps, {"IN", "SP1", "PU 0,0", "PD"});
  // Control polygon 3 x 70.866 pt long: 2 x 27 chords; the middle one ends
  // at B(0.5) = (500, 750).
  auto lines = plot_test::Lines(plot_test::Capture(ps, {"BZ 0,1000,1000,1000,1000,0"}));
  ASSERT_EQ(lines.size(), 54u);
  EXPECT_EQ(lines[26], "35.4330 53.1495 lineto");
  EXPECT_EQ(lines[53], "70.8660 0.0000 lineto");
  EXPECT_NEAR(ps.userX, 1000, 1e-3);
  EXPECT_NEAR(ps.userY, 0, 1e-3);
  // BR: the same curve given from its start, twice; pen up only moves.
  lines = plot_test::Lines(
      plot_test::Capture(ps, {"BR 0,1000,1000,1000,1000,0,0,1000,1000,1000,1000,0"}));
  ASSERT_EQ(lines.size(), 108u);
  // BR starts from the pen at (1000,0), so its middle chord ends 1000 pu further right: 1500 pu is
  // 106.299 pt. The second curve ends at 3000 pu, which is 212.598 pt.
  EXPECT_EQ(lines[26], "106.2990 53.1495 lineto");
  EXPECT_EQ(lines[107], "212.5980 0.0000 lineto");
  // With the pen up, the open path is stroked first and then BZ only moves to the curve's end.
  EXPECT_EQ(plot_test::Capture(ps, {"PU", "BZ 0,0,0,0,1000,1000"}),
            "stroke\n70.8660 70.8660 moveto\n");
  // Five numbers make no full curve, and the output is empty.
  EXPECT_EQ(plot_test::Capture(ps, {"BZ 0,0,0,0,1000"}), "");
  plot.Finish();
}

// Centre (1000,1000) and radius 1000 pu: 2000 pu is 141.73 pt. The 45-degree point lies at 1000 +
// 707.1 pu, which is 120.98 pt.
TEST(Geometry, Wedges) {
  const char* outline =
      "70.87 70.87 moveto\n141.73 70.87 lineto\n120.98 120.98 lineto\n70.87 141.73 lineto\n"
      "70.87 70.87 lineto\n";
  // A negative radius starts the wedge at 180 degrees, at (0,1000). For a full turn, the expected
  // text moves to the circle's start without drawing a radius.
  plot_test::ExpectDrawCases({
      {"EW: radius, start, sweep, chord", At("1000,1000"), {"EW 1000,0,90,45"},
       (std::string("gsave \n") + outline + "stroke grestore\n").c_str()},
      {"WG fills the same outline", At("1000,1000"), {"WG 1000,0,90,45"},
       "gsave 0.000 0.000 0.000 setrgbcolor\n70.87 70.87 lineto\n141.73 70.87 lineto\n"
       "120.98 120.98 lineto\n70.87 141.73 lineto\n70.87 70.87 lineto\nclosepath fill grestore\n"},
      {"a negative radius starts opposite", At("1000,1000"), {"EW -1000,0,90,90"},
       "gsave \n70.87 70.87 moveto\n0.00 70.87 lineto\n70.87 0.00 lineto\n70.87 70.87 lineto\n"
       "stroke grestore\n"},
      {"a full turn has no radii", At("1000,1000"), {"EW 1000,0,360,180"},
       "gsave \n70.87 70.87 moveto\n141.73 70.87 moveto\n0.00 70.87 lineto\n"
       "141.73 70.87 lineto\nstroke grestore\n"},
  });
}

// The XT tick reaches 36 pu either side: 2.5512 pt around 70.866. After TL 1 the YT tick reaches
// 96 pu (6.8031 pt) to the right only.
TEST(Geometry, Ticks) {
  // 0.5 % of the P1-P2 height (7200 pu) is 36 pu; 1 % of the width 96 pu.
  plot_test::ExpectDrawCases({
      {"XT", At("1000,1000"), {"XT"},
       "70.8660 73.4172 moveto\n70.8660 68.3148 lineto\n70.8660 70.8660 moveto\n"},
      {"TL with one length, YT", At("1000,1000"), {"TL 1", "YT"},
       "77.6691 70.8660 moveto\n70.8660 70.8660 lineto\n70.8660 70.8660 moveto\n"},
      {"ticks end in the open path", At("1000,1000"), {"XT", "PU"},
       "70.8660 73.4172 moveto\n70.8660 68.3148 lineto\n70.8660 70.8660 moveto\nstroke\n"},
  });
}

// The copy holds every command's text as given, one per line. Because no command before SP began a
// page, the page start carries the default line style and then LA's.
TEST(Geometry, CopyLinesAndNoPageStart) {
  plot_test::TestPlot plot(/*copy=*/true);
  plot_test::Exec(plot.ps, {"BP 1,\"x\"", "CO\"note\"", "TL 1,1", "LA 1,4", "IN", "SP1",
                            "AA 0,0,90", "MC 0"});
  const std::string ps = plot.Finish();
  EXPECT_EQ(plot.Copy(), "BP 1,\"x\"\nCO\"note\"\nTL 1,1\nLA 1,4\nIN\nSP1\nAA 0,0,90\nMC 0\n\033%0A\n");
  // Nothing before SP began the page: the line style comes at its start.
  EXPECT_NE(ps.find("1 setlinecap\n1 setlinecap 0 setlinejoin 5.0 setmiterlimit\n"),
            std::string::npos);
}

}  // namespace
