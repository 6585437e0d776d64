// Tests of PM, EP, FP, FT, ER, RR and IW.
#include <string>
#include <vector>

#include "hpgl/plot_test_util.h"

namespace {

using plot_test::Page;

// 100 user units after IN are 7.0866 pt, 50 units 3.5433 pt, 200 units
// 14.1732 pt, 300 units 21.2598 pt.
const std::vector<std::string> kAtOrigin = Page({"SP1", "PU 0,0"});

// Builds a case's setup by appending `more` to a copy of kAtOrigin, so each case starts after SP1
// and PU 0,0; that pen-up move leaves a path open, so a later PM0 records no first point of its
// own.
std::vector<std::string> With(std::vector<std::string> more) {
  std::vector<std::string> setup = kAtOrigin;
  setup.insert(setup.end(), more.begin(), more.end());
  return setup;
}

// Three corners drawn from the origin: with the path already open the buffer holds just these
// three lines, and a fill's closepath returns to the open path's point at (0,0).
const std::vector<std::string> kSquare = {"PM0", "PD 100,0,100,100,0,100", "PM2"};

// Each case gives a name, the setup, the commands under test and the text those commands alone add
// to the page. At 100 units per 7.0866 pt, the printed 7.09, 14.17 and 21.26 are 100, 200 and 300
// units.
TEST(Areas, PolygonsAndRectangles) {
  // Grey cases trace 1 - shade * 0.01: FT 10,30 gives 1 - 0.30 = 0.700. FT 5,30 reads no shade
  // because type 5 is below 10, so FT 10 then fills with the unchanged shade of 0 and prints
  // 1.000.
  plot_test::ExpectDrawCases({
      {"fill: an open path supplies the first point", kAtOrigin,
       {"PM0", "PD 100,0,100,100,0,100", "PM2", "FP"},
       "gsave 0.000 0.000 0.000 setrgbcolor\n7.09 0.00 lineto\n7.09 7.09 lineto\n"
       "0.00 7.09 lineto\nclosepath fill grestore\n"},
      {"edge keeps the recorded operations", With(kSquare), {"EP"},
       "gsave \n7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\nstroke grestore\n"},
      {"the buffer survives FP and EP", With(kSquare), {"FP", "EP"},
       "gsave 0.000 0.000 0.000 setrgbcolor\n7.09 0.00 lineto\n7.09 7.09 lineto\n"
       "0.00 7.09 lineto\nclosepath fill grestore\n"
       "gsave \n7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\nstroke grestore\n"},
      {"grey shading", With(kSquare), {"FT 10,30", "FP"},
       "gsave 0.700 setgray\n7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\n"
       "closepath fill grestore\n"},
      {"FT without shade keeps the shade", With(kSquare), {"FT 10,30", "FT 12", "FP"},
       "gsave 0.700 setgray\n7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\n"
       "closepath fill grestore\n"},
      {"FT below 10 reads no shade", With(kSquare), {"FT 5,30", "FT 10", "FP"},
       "gsave 1.000 setgray\n7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\n"
       "closepath fill grestore\n"},
      {"FT with an unreadable shade keeps the shade", With(kSquare), {"FT 10,30", "FT 11,x", "FP"},
       "gsave 0.700 setgray\n7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\n"
       "closepath fill grestore\n"},
      // Percentages 0.25, 0.55 and 1.15 as float quotients by 100.
      {"fill colour divided in float",
       With({"CR 0,100,0,100,0,100", "PC 1,0.25,0.55,1.15", "SP1", "PM0", "PD 100,0,100,100",
             "PM2"}),
       {"FP"},
       "gsave 0.002 0.005 0.012 setrgbcolor\n7.09 0.00 lineto\n7.09 7.09 lineto\n"
       "closepath fill grestore\n"},
      {"FT unreadable means type 1, pen colour", With({"PM0", "PD 100,0,100,100,0,100", "SP2"}),
       {"FT 10,30", "FT x", "FP"},
       "gsave 0.660 0.000 0.000 setrgbcolor\n7.09 0.00 lineto\n7.09 7.09 lineto\n"
       "0.00 7.09 lineto\nclosepath fill grestore\n"},
      {"subpolygons", With({"PM0", "PD 100,0,100,100", "PM1", "PU 200,0", "PD 300,0,300,100", "PM2"}),
       {"FP", "EP"},
       "gsave 0.000 0.000 0.000 setrgbcolor\n7.09 0.00 lineto\n7.09 7.09 lineto\nclosepath\n"
       "14.17 0.00 moveto\n21.26 0.00 lineto\n21.26 7.09 lineto\nclosepath fill grestore\n"
       "gsave \n7.09 0.00 lineto\n7.09 7.09 lineto\n14.17 0.00 moveto\n21.26 0.00 lineto\n"
       "21.26 7.09 lineto\nstroke grestore\n"},
      {"a marker turns a line into a move", With({"PM0", "PD 100,0", "PM1", "PD 100,100", "PM2"}),
       {"EP"}, "gsave \n7.09 0.00 lineto\n7.09 7.09 moveto\nstroke grestore\n"},
      {"one line entry: edged, not filled", With({"PM0", "PD 100,0", "PM2"}), {"EP", "FP"},
       "gsave \n7.09 0.00 lineto\nstroke grestore\n"},
      {"no path open: recorded first point, moveto at the pen",
       Page({"SP1", "PM0", "PU 100,0", "PU 100,100", "PM2"}), {"FP"},
       "gsave 0.000 0.000 0.000 setrgbcolor\n0.00 0.00 moveto\n0.00 0.00 lineto\n"
       "7.09 0.00 lineto\n7.09 7.09 lineto\nclosepath fill grestore\n"},
      {"relative entries after a clip left no current point",
       Page({"SP1", "PR", "PM0", "PU 100,0", "PD 0,100", "PM2", "IW 0,0,9600,7200"}),
       {"EP", "FP"},
       "gsave \n0.00 0.00 moveto\n7.09 0.00 rmoveto\n0.00 7.09 rlineto\n"
       "stroke grestore\n"
       "gsave 0.000 0.000 0.000 setrgbcolor\n0.00 0.00 moveto\n0.00 0.00 lineto\n"
       "7.09 0.00 rlineto\n0.00 7.09 rlineto\nclosepath fill grestore\n"},
      {"RR", kAtOrigin, {"RR 100,100"},
       "gsave 0.000 0.000 0.000 setrgbcolor\n0.00 0.00 lineto\n7.09 0.00 lineto\n"
       "7.09 7.09 lineto\n0.00 7.09 lineto\n0.00 0.00 lineto\nclosepath fill grestore\n"},
      {"RR is absolute in PR mode too", With({"PR"}), {"RR 100,100"},
       "gsave 0.000 0.000 0.000 setrgbcolor\n0.00 0.00 lineto\n7.09 0.00 lineto\n"
       "7.09 7.09 lineto\n0.00 7.09 lineto\n0.00 0.00 lineto\nclosepath fill grestore\n"},
      {"RR on a fresh page", Page({"SP1"}), {"RR 100,100"},
       "gsave 0.000 0.000 0.000 setrgbcolor\n0.00 0.00 moveto\n0.00 0.00 lineto\n"
       "7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\n0.00 0.00 lineto\n"
       "closepath fill grestore\n"},
      {"ER", kAtOrigin, {"ER 100,100"},
       "gsave \n0.00 0.00 moveto\n7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\n"
       "0.00 0.00 lineto\nstroke grestore\n"},
      {"ER on a fresh page", Page(), {"ER 100,100"},
       "gsave \n0.00 0.00 moveto\n7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\n"
       "0.00 0.00 lineto\nstroke grestore\n"},
      {"ER in PR mode on a fresh page", Page({"PR"}), {"ER 100,100"},
       "gsave \n0.00 0.00 moveto\n0.00 0.00 rmoveto\n7.09 0.00 rlineto\n0.00 7.09 rlineto\n"
       "-7.09 0.00 rlineto\n0.00 -7.09 rlineto\nstroke grestore\n"},
      {"ER from the current point", With({"PU 100,100"}), {"ER 100,-100"},
       "gsave \n7.09 7.09 moveto\n14.17 7.09 lineto\n14.17 0.00 lineto\n7.09 0.00 lineto\n"
       "7.09 7.09 lineto\nstroke grestore\n"},
      {"ER in PR mode", With({"PR"}), {"ER 100,50"},
       "gsave \n0.00 0.00 rmoveto\n7.09 0.00 rlineto\n0.00 3.54 rlineto\n-7.09 0.00 rlineto\n"
       "0.00 -3.54 rlineto\nstroke grestore\n"},
      {"ER and RR replace the buffer and end polygon mode", With({"PM0", "PD 300,300"}),
       {"ER 100,100", "PD 0,100"},
       "gsave \n0.00 0.00 moveto\n7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\n"
       "0.00 0.00 lineto\nstroke grestore\n0.0000 7.0866 lineto\n"},
      {"rectangles need both sides", kAtOrigin, {"ER 100", "RR", "RR x,1"}, ""},
  });
}

// IW first strokes a pending path unless polygon mode is on, so even an IW that reads too few
// numbers leaves "stroke". Only an IW without numbers removes the window, and it writes initclip
// only while a window is set, so the second bare IW adds nothing.
TEST(Areas, ClipWindow) {
  plot_test::ExpectDrawCases({
      {"set, draw, remove, remove again", Page(), {"IW 0,0,100,100", "PD 50,50", "IW", "IW"},
       "0.00 0.00 moveto\n0.00 7.09 lineto 7.09 7.09 lineto\n7.09 0.00 lineto 0.00 0.00 lineto\n"
       "clip newpath\n0.0000 0.0000 moveto\n3.5433 3.5433 lineto\nstroke\ninitclip newpath\n"},
      {"windows intersect", Page(), {"IW 0,0,200,200", "IW 100,100,300,300"},
       "0.00 0.00 moveto\n0.00 14.17 lineto 14.17 14.17 lineto\n14.17 0.00 lineto 0.00 0.00 lineto\n"
       "clip newpath\n"
       "7.09 7.09 moveto\n7.09 21.26 lineto 21.26 21.26 lineto\n21.26 7.09 lineto 7.09 7.09 lineto\n"
       "clip newpath\n"},
      {"three numbers change nothing but the stroke", Page({"PU 0,0", "PD 10,0"}),
       {"IW 0,0,100", "IW"}, "stroke\n"},
      {"polygon mode keeps the path", Page({"PU 0,0", "PD 10,0", "PM0"}), {"IW 0,0,100,100"},
       "0.00 0.00 moveto\n0.00 7.09 lineto 7.09 7.09 lineto\n7.09 0.00 lineto 0.00 0.00 lineto\n"
       "clip newpath\n"},
  });
}

// Drives PM and ER on the state directly, to check the count, the operator codes and the mode flag
// instead of the drawn text.
TEST(Areas, PolygonModeState) {
  PlotState ps;
  plot_test::Exec(ps, {"IN", "PU 100,0", "PM0"});
  EXPECT_TRUE(ps.polyMode);
  EXPECT_EQ(ps.polyCount, 0);  // a path is open: no first point
  plot_test::Exec(ps, {"PM1"});
  // PM1 appends only the marker entry, and only while the count is below the dialect's
  // polygonEntries.
  ASSERT_EQ(ps.polyCount, 1);
  EXPECT_EQ(ps.polyOp[0], kOpSubEnd);
  // Any number besides 0 and 1 ends polygon mode and keeps the buffer.
  plot_test::Exec(ps, {"PM7"});
  EXPECT_FALSE(ps.polyMode);
  // A marker is appended whatever the mode; PM without a number is PM0.
  plot_test::Exec(ps, {"PM1"});
  EXPECT_EQ(ps.polyCount, 2);
  EXPECT_FALSE(ps.polyMode);
  // PM without a number falls back to 0; the count is reset, and since the path from PU 100,0 is
  // still open no pen entry is added.
  plot_test::Exec(ps, {"PM"});
  EXPECT_TRUE(ps.polyMode);
  EXPECT_EQ(ps.polyCount, 0);
  // ER leaves the current point where it was.
  plot_test::Exec(ps, {"ER 50,50"});
  EXPECT_FALSE(ps.polyMode);
  // The rectangle is held as five entries, from the start point back to it again.
  EXPECT_EQ(ps.polyCount, 5);
  EXPECT_FLOAT_EQ(ps.userX, 100);
  EXPECT_FLOAT_EQ(ps.penX, 7.0866f);
}

// Fills the buffer to its bound and checks that the bound holds and that both outlines still write
// every entry.
TEST(Areas, FullBuffer) {
  plot_test::TestPlot plot;
  // After IN no path is open, so PM0 records the pen position as a move and the count starts at 1.
  plot_test::Exec(plot.ps, {"IN", "SP1", "FT 10,50", "PM0"});
  ASSERT_EQ(plot.ps.polyCount, 1);  // no path yet: starts at the pen
  // 20 pairs per command; 1510 commands offer 30200 points.
  std::string pairs = "PD";
  // Alternating corners keep every pair distinct from the one before it, so each pair becomes an
  // entry; 20 pairs in each of 1510 commands offer 30200 points in all.
  for (int i = 0; i < 20; ++i) pairs += i % 2 ? " 0,0" : " 100,100";
  for (int i = 0; i < 1510; ++i) plot_test::Exec(plot.ps, {pairs});
  // Entries beyond kPolyMax are dropped, yet polygon mode stays on.
  EXPECT_EQ(plot.ps.polyCount, kPolyMax);
  EXPECT_TRUE(plot.ps.polyMode);
  plot_test::Exec(plot.ps, {"PM1"});
  EXPECT_FALSE(plot.ps.polyMode);  // no room for the marker
  EXPECT_EQ(plot.ps.polyCount, kPolyMax);
  const std::string drawn = plot_test::Capture(plot.ps, {"FP", "EP"});
  // Each of FP and EP prints one line per entry plus a line that opens and a line that closes. The
  // first entry is already a move, so no extra move at the pen is written, and with the marker
  // refused no closepath line is added, giving 2 * (kPolyMax + 2) lines.
  EXPECT_EQ(plot_test::Lines(drawn).size(), 2u * (kPolyMax + 2));
  plot.Finish();
}

TEST(Areas, CopyLines) {
  // The copy-writing plot records the HP-GL copy of the commands it runs, which Copy returns after
  // Finish.
  plot_test::TestPlot plot(/*copy=*/true);
  // IW, ER and RR are mixed with drawing so that the copy must show each of them once and in
  // order.
  plot_test::Exec(plot.ps, {"IN", "IW 0,0,100,100", "PD 10,10", "ER 5,5", "RR 5,5", "IW", "PU"});
  plot.Finish();
  // ER and RR run EP and FP without lines of their own.
  EXPECT_NE(plot.Copy().find("IN\nIW 0,0,100,100\nPD 10,10\nER 5,5\nRR 5,5\nIW\nPU\n"),
            std::string::npos);
}

}  // namespace
