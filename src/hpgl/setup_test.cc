// Tests of the HP-GL/2 line and set-up commands (WU, UL, LA, NP, RO, IR, DF)
// and of the plotter habits that plot files get: IP without SC, PS before
// IN, IN's resets, hatching, tinted shading, the fill rule and the palette.
#include <string>
#include <vector>

#include "hpgl/plot_test_util.h"

namespace {

using plot_test::Page;

// Runs `setup`, then returns what `commands` write; the input is a plot
// file when `plotter` is set.
std::string Draw(bool plotter, const std::vector<std::string>& setup,
                 const std::vector<std::string>& commands) {
  plot_test::TestPlot plot;
  plot.ps.dialect = plotter ? &kPlotFileDialect : &kCommandFileDialect;
  plot_test::Exec(plot.ps, setup);
  std::string text = plot_test::Capture(plot.ps, commands);
  EXPECT_EQ(plot.ps.echoDepth, 0);
  plot.Finish();
  return text;
}

TEST(LinesAndPens, WidthUnits) {
  // After IN the P1-P2 diagonal is 12000 pu: 0.1 % is 12 pu = 0.3 mm.
  plot_test::ExpectDrawCases({
      {"WU1 gives every pen 0.1 % of the diagonal", Page({"SP1"}), {"WU1"},
       "0.85 setlinewidth\n"},
      {"PW in % of the diagonal", Page({"SP1", "WU1"}), {"PW 1", "PW 1,2", "PW"},
       "8.51 setlinewidth\n0.85 setlinewidth\n"},
      {"WU0 and millimetres again", Page({"SP1", "WU1", "PW 1"}), {"WU0", "PW 1"},
       "1.00 setlinewidth\n2.84 setlinewidth\n"},
      {"WU with another type is ignored", Page({"SP1"}), {"WU2"}, ""},
  });
}

TEST(LinesAndPens, UserLineTypes) {
  // Pattern length 4 % of 12000 pu = 480 pu = 34.02 pt.
  plot_test::ExpectDrawCases({
      {"UL dash, gap, dash as % of their sum", Page({"SP1"}), {"UL 2,1,1,2", "LT 2"},
       "[ 8.50 8.50 17.01 ] 0 setdash\n"},
      {"UL with the index alone restores the type", Page({"SP1", "UL 2,1,1,2"}),
       {"UL 2", "LT 2"}, "[ 17.01 17.01 ] 0 setdash\n"},
      {"UL alone restores all; zero dashes are dots", Page({"SP1", "UL 3,1,1"}),
       {"UL 5,0,10", "LT 5", "UL", "LT 3"},
       "[ 1.00 34.02 ] 0 setdash\n[ 23.81 10.20 ] 0 setdash\n"},
      {"bad UL is ignored", Page({"SP1"}), {"UL 9,1,1", "UL 2,-1,1", "UL 2,0,0", "LT 2"},
       "[ 17.01 17.01 ] 0 setdash\n"},
  });
}

TEST(LinesAndPens, LineAttributes) {
  plot_test::ExpectDrawCases({
      {"round ends and joins", Page({"SP1"}), {"LA 1,4,2,4"},
       "1 setlinecap 1 setlinejoin 5.0 setmiterlimit\n"},
      {"butt, bevel, miter limit", Page({"SP1"}), {"LA 1,1,2,5,3,10"},
       "0 setlinecap 2 setlinejoin 10.0 setmiterlimit\n"},
      {"LA alone: HP-GL's defaults", Page({"SP1", "LA 1,4,2,4,3,8"}), {"LA"},
       "0 setlinecap 0 setlinejoin 5.0 setmiterlimit\n"},
      {"an open path is stroked first", Page({"SP1", "PU 0,0", "PD 100,0"}), {"LA 1,2"},
       "stroke 7.1 0.0 moveto\n2 setlinecap 0 setlinejoin 5.0 setmiterlimit\n"},
  });
}

TEST(SetUp, Rotation) {
  // The plot area is 680.31 x 510.24 pt.
  plot_test::ExpectDrawCases({
      {"RO 90 on an open page", Page({"SP1"}), {"RO 90"}, "680.31 0.00 translate 90 rotate\n"},
      {"back to RO 0", Page({"SP1", "RO 90"}), {"RO"}, "0.00 680.31 translate 270 rotate\n"},
      {"other angles are ignored", Page({"SP1"}), {"RO 45", "RO 90.5x"},
       "680.31 0.00 translate 90 rotate\n"},
      {"RO 180 strokes first", Page({"SP1", "PU 0,0", "PD 100,0"}), {"RO 180"},
       "stroke 7.1 0.0 moveto\n680.31 510.24 translate 180 rotate\n"},
  });
  plot_test::TestPlot plot;
  PlotState& ps = plot.ps;
  plot_test::Exec(ps, {"IN", "RO 90", "IP", "SP1"});
  // The pen stays at the paper's lower left, now (0, 9600) of the turned
  // system whose P2 is (7200, 9600).
  EXPECT_NEAR(ps.userX, 0, 0.01);
  EXPECT_NEAR(ps.userY, 9600, 0.01);
  EXPECT_EQ(ps.p2x, 7200);
  EXPECT_EQ(ps.p2y, 9600);
  plot_test::Exec(ps, {"PG", "PU 0,0"});
  const std::string doc = plot.Finish();
  // Both pages start turned.
  const std::string start = "-90 rotate\n1 setlinecap\n680.31 0.00 translate 90 rotate\n";
  const auto first = doc.find(start);
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(doc.find(start, first + 1), std::string::npos);
}

TEST(SetUp, InputRelativeAndDefaults) {
  plot_test::TestPlot plot;
  PlotState& ps = plot.ps;
  plot_test::Exec(ps, {"IN", "IR 10,10,90,90"});
  EXPECT_FLOAT_EQ(ps.p1x, 960);
  EXPECT_FLOAT_EQ(ps.p1y, 720);
  EXPECT_FLOAT_EQ(ps.p2x, 8640);
  EXPECT_FLOAT_EQ(ps.p2y, 6480);
  plot_test::Exec(ps, {"IR 50,50"});  // P2 keeps its distance
  EXPECT_FLOAT_EQ(ps.p1x, 4800);
  EXPECT_FLOAT_EQ(ps.p2x, 12480);
  EXPECT_FLOAT_EQ(ps.p2y, 9360);
  plot_test::Exec(ps, {"IR"});
  EXPECT_FLOAT_EQ(ps.p1x, 0);
  EXPECT_FLOAT_EQ(ps.p2x, 9600);

  // IR alone, as IP alone, keeps the origin of IR 50,50 (4800, 3600 pu).
  plot_test::Exec(ps, {"SC 0,10,0,10", "SP1", "PR", "FT 10,30", "CT1", "PM0", "SR 2,3",
                       "SL 0.5", "SM*"});
  EXPECT_EQ(plot_test::Capture(ps, {"LT 2", "IW 0,0,5,5", "DF"}),
            "[ 17.01 17.01 ] 0 setdash\n340.16 255.12 moveto\n340.16 510.24 lineto 680.31 510.24 lineto\n"
            "680.31 255.12 lineto 340.16 255.12 lineto\nclip newpath\ninitclip newpath\n[] 0 setdash\n");
  EXPECT_FALSE(ps.relMode);
  EXPECT_FALSE(ps.polyMode);
  EXPECT_EQ(ps.fillType, 1);
  EXPECT_EQ(ps.lineType, 0);
  EXPECT_EQ(ps.geom.chordMode, 0);
  EXPECT_FALSE(ps.clipOn);
  EXPECT_FLOAT_EQ(ps.ptPerX, 0.070866f);  // scaling off
  // Label size, slant and symbol mode are back to their defaults too.
  EXPECT_FALSE(ps.relSize);
  EXPECT_EQ(ps.slant, 0);
  EXPECT_EQ(ps.symbolChar, 0);
  plot.Finish();
}

TEST(PlotFiles, PlotterUnitsWithoutScale) {
  const std::vector<std::string> setup = {"IN", "IP 1000,1000,5000,5000", "SP1"};
  EXPECT_EQ(Draw(true, setup, {"PU 2000,2000"}), "141.7320 141.7320 moveto\n");
  // A command file maps the plotter's 0..9600 into P1..P2.
  EXPECT_EQ(Draw(false, setup, {"PU 2000,2000"}), "129.9210 149.6060 moveto\n");
  EXPECT_EQ(Draw(true, setup, {"SC 0,100,0,100", "PU 100,100", "SC", "PU 100,100"}),
            "354.3300 354.3300 moveto\n7.0866 7.0866 moveto\n");
}

TEST(PlotFiles, LaterPagesKeepPenWidthAndLineType) {
  // Pen 2 red, 0.8 mm = 2.27 pt; LT 2 at 5 % of the 12000 pu diagonal:
  // 600 pu, dash and gap 50 % each, 21.26 pt.
  const std::vector<std::string> commands = {"IN", "SP2", "PW 0.8", "LT 2,5", "PD 100,100",
                                             "PG", "PD 200,200"};
  // The plot area, 9600 x 7200 pu = 680.31 x 510.24 pt, is the sheet,
  // and nothing is drawn beyond it.
  const std::string pageTwo =
      "%%Page: 1 2\n%%PageBoundingBox: 0 0 681 511\n<< /PageSize [680.31 510.24] >> setpagedevice\n"
      "/Courier findfont 20 scalefont setfont\n0.00 0.00 680.31 510.24 rectclip\n"
      "1 setlinecap\n1.000 0.000 0.000 setrgbcolor 2.27 setlinewidth\n[ 21.26 21.26 ] 0 setdash\n";
  for (const bool plotter : {true, false}) {
    plot_test::TestPlot plot;
    plot.ps.dialect = plotter ? &kPlotFileDialect : &kCommandFileDialect;
    plot_test::Exec(plot.ps, commands);
    const std::string text = plot.Finish();
    // A command file's page starts as the document's default.
    EXPECT_EQ(text.find(pageTwo) != std::string::npos, plotter) << text;
  }
  // Width without a pen, and a solid line again.
  plot_test::TestPlot plot;
  plot.ps.dialect = &kPlotFileDialect;
  plot_test::Exec(plot.ps, {"IN", "WU1", "LT 2", "LT", "PD 1,1", "PG", "PD 2,2"});
  EXPECT_NE(plot.Finish().find("1 setlinecap\n0.85 setlinewidth\n0.0709 0.0709 moveto\n"),
            std::string::npos);
}

TEST(PlotFiles, ScaleTypes) {
  // Isotropic: 72 pu per unit (the height), the window centred in x with
  // (9600 - 7200) / 2 = 1200 pu to spare on the left.
  const std::vector<std::string> setup = {"IN", "SP1"};
  EXPECT_EQ(Draw(true, setup, {"SC 0,100,0,100,1", "PU 0,0", "PU 100,100"}),
            "85.0392 0.0000 moveto\n595.2744 510.2352 moveto\n");
  EXPECT_EQ(Draw(true, setup, {"SC 0,100,0,100,1,0,0", "PU 100,100"}),
            "510.2352 510.2352 moveto\n");
  // Factors: 10 and 20 pu per unit.
  EXPECT_EQ(Draw(true, setup, {"SC 0,10,0,20,2", "PU 100,100"}),
            "70.8660 141.7320 moveto\n");
  // A command file reads four numbers only.
  EXPECT_EQ(Draw(false, setup, {"SC 0,100,0,100,1", "PU 100,100"}),
            "680.3136 510.2352 moveto\n");
  // P1 and P2 moved after SC: the request fits itself to them anew. Into
  // 1000 x 2000 pu the window 0..100 goes at 10 pu per unit, 1000 pu to
  // spare in y, half of them below: (100, 100) is at (1000, 1500) pu.
  EXPECT_EQ(Draw(true, setup, {"IP 0,0,2000,1000", "SC 0,100,0,100,1", "IP 0,0,1000,2000",
                               "PU 100,100"}),
            "70.8660 106.2990 moveto\n");
  // Factors stay factors, from the new P1: (1000 + 100 * 10, 1000 + 100 * 20).
  EXPECT_EQ(Draw(true, setup, {"SC 0,10,0,20,2", "IP 1000,1000,5000,5000", "PU 100,100"}),
            "141.7320 212.5980 moveto\n");
  // IR moves them too: 50 % of 9600 x 7200 pu.
  EXPECT_EQ(Draw(true, setup, {"SC 0,10,0,20,2", "IR 50,50", "PU 100,100"}),
            "411.0228 396.8496 moveto\n");
}

TEST(PlotFiles, InitialiseAsAPlotter) {
  plot_test::TestPlot plot;
  PlotState& ps = plot.ps;
  ps.dialect = &kPlotFileDialect;
  plot_test::Exec(ps, {"PS 12000,9000", "IN", "PR", "PD", "RO 90", "FT 10", "IN"});
  EXPECT_FLOAT_EQ(ps.plLength, 12000);
  EXPECT_FLOAT_EQ(ps.p2y, 9000);
  EXPECT_FLOAT_EQ(ps.xMax, 12000);
  EXPECT_FALSE(ps.relMode);
  EXPECT_FALSE(ps.penDown);
  EXPECT_EQ(ps.geom.rotation, 0);
  EXPECT_EQ(ps.fillType, 1);
  EXPECT_FLOAT_EQ(ps.penX, 0);
  plot.Finish();

  EXPECT_EQ(Draw(true, Page({"SP1", "PU 100,100"}), {"IN", "PD 200,200"}),
            "0.0000 0.0000 moveto\n14.1732 14.1732 lineto\n");

  plot_test::TestPlot command;
  plot_test::Exec(command.ps, {"PS 12000,9000", "IN"});
  EXPECT_FLOAT_EQ(command.ps.plLength, 9600);
  command.Finish();
}

TEST(PlotFiles, Palette) {
  EXPECT_EQ(Draw(true, Page(), {"SP 4", "SP 9", "PC 3,0,0,0", "PC 3", "SP 3"}),
            "1.000 1.000 0.000 setrgbcolor 1.00 setlinewidth\n"
            "1.000 0.000 0.000 setrgbcolor 1.00 setlinewidth\n"
            "0.000 1.000 0.000 setrgbcolor 1.00 setlinewidth\n");
  EXPECT_EQ(Draw(false, Page(), {"SP 4"}), "0.660 0.660 0.000 setrgbcolor 1.00 setlinewidth\n");
  // A new colour for the pen in hand draws at once in a plot file (the
  // default range is 0 to 255); a command file waits for the next SP.
  const std::vector<std::string> penTwo = {"IN", "SP 2"};
  EXPECT_EQ(Draw(true, penTwo, {"PC 2,0,0,255", "PC 2,0,0,255", "PC 2"}),
            "0.000 0.000 1.000 setrgbcolor 1.00 setlinewidth\n"
            "1.000 0.000 0.000 setrgbcolor 1.00 setlinewidth\n");
  EXPECT_EQ(Draw(false, penTwo, {"PC 2,0,0,255"}), "");
}

TEST(PlotFiles, Fills) {
  const std::vector<std::string> atOrigin = {"IN", "SP2", "PU 0,0"};
  const char* square =
      "0.00 0.00 lineto\n7.09 0.00 lineto\n7.09 7.09 lineto\n0.00 7.09 lineto\n0.00 0.00 lineto\n";
  EXPECT_EQ(Draw(true, atOrigin, {"FT 10,30", "RR 100,100"}),
            std::string("gsave 1.000 0.700 0.700 setrgbcolor\n") + square +
                "closepath eofill grestore\n");
  EXPECT_EQ(Draw(true, atOrigin, {"FT 11,3", "RR 100,100"}),
            std::string("gsave 1.000 0.000 0.000 setrgbcolor\n") + square +
                "closepath eofill grestore\n");
  EXPECT_EQ(Draw(true, atOrigin, {"PM0", "PD 100,0,100,100,0,100", "PM2", "FP 1"}),
            "gsave 1.000 0.000 0.000 setrgbcolor\n7.09 0.00 lineto\n7.09 7.09 lineto\n"
            "0.00 7.09 lineto\nclosepath fill grestore\n");
  // A command file keeps grey shading and the winding rule.
  EXPECT_EQ(Draw(false, atOrigin, {"FT 10,30", "RR 100,100"}),
            std::string("gsave 0.700 setgray\n") + square + "closepath fill grestore\n");
}

TEST(PlotFiles, Hatching) {
  // A square from (50, 50) to (1050, 1050) pu, lines 100 units (7.09 pt)
  // apart on multiples of the spacing: ten lines from 7.09 to 70.87 pt.
  const std::vector<std::string> at = {"IN", "SP1", "PU 50,50"};
  const char* ys[] = {"7.09", "14.17", "21.26", "28.35", "35.43",
                      "42.52", "49.61", "56.69", "63.78", "70.87"};
  std::string horizontal, vertical;
  for (const char* y : ys) horizontal += std::string("3.54 ") + y + " moveto\n74.41 " + y + " lineto\n";
  for (int k = 9; k >= 0; --k) {
    vertical += std::string(ys[k]) + " 3.54 moveto\n" + ys[k] + " 74.41 lineto\n";
  }
  const std::string head = "gsave \n0.000 0.000 0.000 setrgbcolor 1.00 setlinewidth\n[ ] 0 setdash\n";
  EXPECT_EQ(Draw(true, at, {"FT 3,100,0", "RR 1000,1000"}), head + horizontal + "stroke grestore\n");
  EXPECT_EQ(Draw(true, at, {"FT 3,100,90", "RR 1000,1000"}), head + vertical + "stroke grestore\n");
  EXPECT_EQ(Draw(true, at, {"FT 4,100,0", "RR 1000,1000"}),
            head + horizontal + vertical + "stroke grestore\n");
  // The spacing is kept per type; 0 means 1 % of the diagonal (120 pu).
  const auto lines = plot_test::Lines(Draw(true, at, {"FT 3,0,0", "RR 1000,1000"}));
  EXPECT_EQ(lines.size(), 3u + 2 * 8 + 1);
  // A ring: the even-odd rule leaves the hole out, the winding rule fills it
  // when both squares turn the same way.
  std::vector<std::string> ring = at;
  ring.insert(ring.end(), {"FT 3,100,0", "PM0", "PD 1050,50,1050,1050,50,1050,50,50", "PM1",
                           "PU 350,350", "PD 750,350,750,750,350,750,350,350", "PM2"});
  // The lines through the hole (28.35 to 49.61 pt) are cut in two by the
  // even-odd rule.
  EXPECT_EQ(plot_test::Lines(Draw(true, ring, {"FP"})).size(), 3u + 2 * (10 + 4) + 1);
  EXPECT_EQ(plot_test::Lines(Draw(true, ring, {"FP 1"})).size(), 3u + 2 * 10 + 1);
}

TEST(PlotFiles, HatchingFinerThanThePenIsSolid) {
  // Lines closer than 0.5 pt, or than the pen is wide, overlap on paper.
  const std::vector<std::string> at = {"IN", "SP1", "PU 50,50"};
  const std::string solid = Draw(true, at, {"FT 1", "RR 1000,1000"});
  EXPECT_NE(solid.find("fill"), std::string::npos);
  EXPECT_EQ(Draw(true, at, {"FT 3,5,0", "RR 1000,1000"}), solid);  // 0.35 pt
  EXPECT_EQ(Draw(true, at, {"FT 4,5,0", "RR 1000,1000"}), solid);
  // PW 1: 2.83 pt. 30 units are 2.13 pt, 50 units 3.54 pt.
  std::vector<std::string> wide = at;
  wide.insert(wide.begin() + 2, "PW 1");
  const std::string wideSolid = Draw(true, wide, {"FT 1", "RR 1000,1000"});
  EXPECT_EQ(Draw(true, wide, {"FT 3,30,0", "RR 1000,1000"}), wideSolid);
  EXPECT_EQ(plot_test::Lines(Draw(true, wide, {"FT 3,50,0", "RR 1000,1000"})).size(),
            3u + 2 * 20 + 1);  // 3.54 to 74.41 pt
}

TEST(PlotFiles, HatchingStaysNearTheSheet) {
  // A square of 2e7 pu around the origin, lines 100 pu (7.0866 pt) apart:
  // only those within twice A4's long side (842.08 pt) times the square
  // root of 2, 2381.75 pt, of the origin are drawn: from -336 to 336
  // spacings, 673 lines, each cut to that reach.
  const std::string text =
      Draw(true, {"IN", "SP1", "PU -1e7,-1e7"}, {"FT 3,100,0", "RR 2e7,2e7"});
  const auto lines = plot_test::Lines(text);
  EXPECT_EQ(lines.size(), 3u + 2 * 673 + 1);
  EXPECT_NE(text.find("-2381.75 -2381.10 moveto\n2381.75 -2381.10 lineto\n"), std::string::npos);
}

}  // namespace
