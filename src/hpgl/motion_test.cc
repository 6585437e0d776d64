// Tests of IN, PA, PR, PU, PD, CI and the coordinate mapping.
#include <cmath>

#include "hpgl/plot_test_util.h"

namespace {

using plot_test::DrawCase;
using plot_test::Page;

// Each case runs its page's commands first and compares only what the listed commands write. PA
// and PU map through 32-bit floats and PD through doubles, so the same 9600 units print as
// 680.3137 after PU but 680.3136 after PD. In "PR after segments" PU strokes the drawn path, then,
// as the path is closed and the move is relative, writes a moveto at the current point before the
// rmoveto. In "one pen-up stroke" the second PU finds no drawn path and strokes nothing.
TEST(Motion, PathRules) {
  // 100 user units after IN are 100 x 0.070866 pt; 10 units 0.70866 pt.
  plot_test::ExpectDrawCases({
      {"PU keeps 32-bit floats", Page(), {"PA 9600,7200"}, "680.3137 510.2352 moveto\n"},
      {"PD keeps doubles", Page({"PU 0,0"}), {"PD 9600,7200"},
       "680.3136 510.2352 lineto\n"},
      {"PA with the pen down draws", Page({"PU 0,0", "PD"}), {"PA 100,0"},
       "7.0866 0.0000 lineto\n"},
      {"PD alone on a fresh page", Page(), {"PD"}, "0.0000 0.0000 moveto\n"},
      {"PD alone sets the pen down", Page(), {"PD", "PA 100,0"},
       "0.0000 0.0000 moveto\n7.0866 0.0000 lineto\n"},
      {"PD opens the path first", Page(), {"PD 100,0"},
       "0.0000 0.0000 moveto\n7.0866 0.0000 lineto\n"},
      {"stray coordinate dropped", Page({"PU 0,0"}), {"PD 100,200,300"},
       "7.0866 14.1732 lineto\n"},
      {"PA without coordinates", Page(), {"PA;"}, "0.00 0.00 moveto\n"},
      {"PR without coordinates", Page(), {"PR;"}, ""},
      {"moves need no stroke", Page({"PU 0,0"}), {"PU 100,100"}, "7.0866 7.0866 moveto\n"},
      {"PR after segments", Page({"PU 0,0", "PD 100,0", "PR"}), {"PU 10,10"},
       "stroke\n7.0866 0.0000 moveto\n0.7087 0.7087 rmoveto\n"},
      {"relative segments", Page({"PU 0,0", "PR"}), {"PD 10,-10"},
       "0.7087 -0.7087 rlineto\n"},
      {"PA leaves PR mode", Page({"PU 0,0", "PR 10,10"}), {"PA 0,0"},
       "0.0000 0.0000 moveto\n"},
      {"one pen-up stroke", Page({"PU 0,0", "PD 100,0"}), {"PU", "PU"}, "stroke\n"},
      {"overflowing number unreadable", Page({"PU 0,0"}), {"PD 1e999,5", "PD 5,1e999"}, ""},
      {"words are no numbers", Page({"PU 0,0"}), {"PU nan,nan", "PD inf,1", "PD x"}, ""},
      {"huge values held", Page({"PU 0,0"}), {"PD 3e38,0"}, "1000000000.0000 0.0000 lineto\n"},
  });
}

// SC 0,1,0,1 makes one user unit span the whole frame, so the mapped point overflows. The bare
// "PA;" then writes that point with two decimals, and the output shows it held at plus or minus
// 1e9.
TEST(Motion, NoNumberTextFromInfinitePoint) {
  plot_test::TestPlot plot;
  // 3.4e38 user units of 680 pt each overflow the 32-bit current point.
  plot_test::Exec(plot.ps, {"IN", "SC 0,1,0,1", "PU 3.4e38,-3.4e38", "PA;", "PD 1,1"});
  std::string text = plot.Finish();
  EXPECT_EQ(text.find("inf"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_NE(text.find("1000000000.00 -1000000000.00 moveto\n"), std::string::npos);
}

// SC 1,1000 puts P1 at x = 1 and P2 at x = 1000. On the log axis 10 is one of three decades, so it
// lands a third of the way to P2.
TEST(Motion, LogarithmicMapping) {
  PlotState ps;
  plot_test::Exec(ps, {"IN", "SC 1,1000,0,7200"});
  ps.logX = true;
  const double p2 = MapX(ps, 1000);
  EXPECT_DOUBLE_EQ(MapX(ps, 1), ps.originX);
  EXPECT_NEAR(p2, 9600 * 0.070866, 1e-3);
  EXPECT_NEAR(MapX(ps, 10), p2 / 3, 1e-4);
  // 0 and below fall back to the linear rule; relative moves never use log.
  EXPECT_DOUBLE_EQ(MapX(ps, 0), ps.originX - static_cast<double>(ps.ptPerX));
  EXPECT_DOUBLE_EQ(MapY(ps, 3600), 3600 * static_cast<double>(ps.ptPerY));
  // Equal bounds give no logarithmic range; the linear rule keeps it finite.
  plot_test::Exec(ps, {"SC 5,5"});
  EXPECT_TRUE(std::isfinite(MapX(ps, 50)));
}

TEST(Motion, CircleThroughPenCommands) {
  plot_test::TestPlot plot(/*copy=*/true);
  plot_test::Exec(plot.ps, {"IN", "PU 500,500"});
  // CI reads only the radius: the 5 after it is ignored and the steps stay 5 degrees.
  std::string ps_text = plot_test::Capture(plot.ps, {"CI 100,5"});
  EXPECT_EQ(plot.ps.userX, 500.0f);
  EXPECT_EQ(plot.ps.userY, 500.0f);
  EXPECT_FALSE(plot.ps.penDown);
  // The nested PU and PD calls have all returned their frames.
  EXPECT_EQ(plot.ps.echoDepth, 0);
  // The pen ends up again at the centre: 500 x 0.070866 pt.
  const std::string tail = "stroke\n35.4330 35.4330 moveto\n";
  ASSERT_GE(ps_text.size(), tail.size());
  EXPECT_EQ(ps_text.substr(ps_text.size() - tail.size()), tail);
  plot.Finish();

  std::vector<std::string> copy = plot_test::Lines(plot.Copy());
  // The 74 circle lines are one opening PU, 72 PD chords for 5 to 360 degrees, and the PU back to
  // the centre.
  ASSERT_EQ(copy.size(), 2u + 74u + 1u);
  EXPECT_EQ(copy[0], "IN");
  EXPECT_EQ(copy[1], "PU 500,500");
  EXPECT_EQ(copy[2], "PU 6.000e+02  5.000e+02");
  // 100 * cos 45 degrees is 70.71, so x = 570.7 at four significant digits.
  EXPECT_EQ(copy[2 + 9], "PD 5.707e+02  5.707e+02");   // 45 degrees
  EXPECT_EQ(copy[2 + 18], "PD 5.000e+02  6.000e+02");  // 90 degrees
  EXPECT_EQ(copy[2 + 72], "PD 6.000e+02  5.000e+02");  // 360 degrees
  EXPECT_EQ(copy[2 + 73], "PU 5.000e+02  5.000e+02");
}

TEST(Motion, CircleInRelativeMode) {
  plot_test::TestPlot plot(/*copy=*/true);
  plot_test::Exec(plot.ps, {"IN", "PU 500,500", "PR", "CI 100"});
  // Offsets pass through four significant digits; the circle still closes
  // on its centre within that rounding.
  EXPECT_NEAR(plot.ps.userX, 500.0f, 0.1f);
  EXPECT_NEAR(plot.ps.userY, 500.0f, 0.1f);
  EXPECT_TRUE(plot.ps.relMode);
  plot.Finish();
  std::vector<std::string> copy = plot_test::Lines(plot.Copy());
  ASSERT_GE(copy.size(), 4u);
  // After IN, PU 500,500 and PR, the first circle line is the offset 600 - 500 = 100, 0 from the
  // centre.
  EXPECT_EQ(copy[3], "PU 1.000e+02  0.000e+00");
}

TEST(Motion, CircleWithoutRadiusDoesNothing) {
  plot_test::TestPlot plot(/*copy=*/true);
  // Neither text starts with a number, so ScanLeadingFloat fails and CI writes nothing to the page
  // or the copy.
  plot_test::Exec(plot.ps, {"CI", "CI ,5"});
  EXPECT_EQ(plot.Finish(), "");
  EXPECT_EQ(plot.Copy(), "\033%0A\n");
}

TEST(Motion, FullPolygonBufferEndsPenCommands) {
  plot_test::TestPlot plot;
  plot_test::Exec(plot.ps, {"IN", "PU 0,0"});
  plot.ps.polyMode = true;
  // One slot is left: pair 1,1 fills it and the next PolyAppend fails. PlotPenDown then returns
  // before it sets penDown, and PU 4,4 adds nothing either.
  plot.ps.polyCount = kPolyMax - 1;
  EXPECT_EQ(plot_test::Capture(plot.ps, {"PD 1,1,2,2,3,3", "PU 4,4"}), "");
  EXPECT_EQ(plot.ps.polyCount, kPolyMax);
  EXPECT_EQ(plot.ps.polyOp[kPolyMax - 1], kOpLineTo);
  EXPECT_FALSE(plot.ps.penDown);  // the PD ended before it set the pen down
  EXPECT_EQ(plot.ps.echoDepth, 0);
  plot.ps.polyMode = false;
  plot.Finish();
}

// IN resets the colours of pens 0 to 15 only, but the widths of all pens. It keeps the current pen
// and stores the text after "IN" in inText.
TEST(Motion, InitialiseResetsTheTable) {
  PlotState ps;
  ps.pen = 5;
  ps.penColour[3][0] = 1;
  ps.penColour[20][1] = 50;
  plot_test::Exec(ps, {"IN;sample"});
  EXPECT_STREQ(ps.inText, ";sample");
  EXPECT_EQ(ps.outState, kOutInitialised);
  EXPECT_EQ(ps.pen, 5);
  EXPECT_EQ(ps.penColour[3][0], 0.0f);
  EXPECT_EQ(ps.penColour[3][1], 66.0f);
  EXPECT_EQ(ps.penColour[20][1], 50.0f);  // pens 16 to 255 keep their colours
  EXPECT_EQ(ps.penWidth[255], 0.3527f);
  EXPECT_EQ(ps.fontSize, 20);
  EXPECT_EQ(ps.labelOrigin, 1);
  EXPECT_EQ(ps.dirRun, 1.0f);
  EXPECT_EQ(ps.ptPerX, 0.070866f);
  EXPECT_EQ(ps.xMax, 9600.0f);
  EXPECT_EQ(ps.defP2y, 7200.0f);
}

}  // namespace
