// Tests of SP, PW, PC, CR and LT.
#include "hpgl/plot_test_util.h"

namespace {

using plot_test::Page;

// Colours print as percent over 100, so pen 2's 66 gives 0.660. The 1.00 width is the default
// 0.3527 mm in points, and PW 0.5 gives 1.42. PC maps a value v to (v - black) * 100 / (white -
// black): 128 in the 0 to 255 range gives 50.2 %, so 0.502, and 50 gives 0.196. Under a reversed
// CR, 0 becomes 100 %.
TEST(Pens, SelectWidthColour) {
  // PW with a pen number stores only that pen's width, so "PW 0.5,3" writes nothing until SP 3. PC
  // with red only, or without blue, returns before storing, so pen 1 stays black. A pen number
  // alone restores that pen's default.
  plot_test::ExpectDrawCases({
      {"SP 2", Page(), {"SP 2"}, "0.660 0.000 0.000 setrgbcolor 1.00 setlinewidth\n"},
      {"SP alone is pen 0", Page(), {"SP"}, "1.000 1.000 1.000 setrgbcolor 1.00 setlinewidth\n"},
      {"SP 300 is pen 0", Page(), {"SP 300"},
       "1.000 1.000 1.000 setrgbcolor 1.00 setlinewidth\n"},
      {"SP -1 is pen 0", Page(), {"SP -1"},
       "1.000 1.000 1.000 setrgbcolor 1.00 setlinewidth\n"},
      {"SP strokes drawn segments", Page({"PU 0,0", "PD 100,0"}), {"SP 1"},
       "stroke 7.1 0.0 moveto\n0.000 0.000 0.000 setrgbcolor 1.00 setlinewidth\n"},
      {"SP keeps a bare move", Page({"PU 0,0"}), {"SP 1"},
       "0.000 0.000 0.000 setrgbcolor 1.00 setlinewidth\n"},
      {"PW all pens", Page(), {"PW 0.5"}, "1.42 setlinewidth\n"},
      {"PW other pen", Page({"SP 1"}), {"PW 0.5,3"}, ""},
      {"PW other pen changes it", Page({"SP 1", "PW 0.5,3"}), {"SP 3"},
       "0.000 0.660 0.000 setrgbcolor 1.42 setlinewidth\n"},
      {"PW selected pen", Page({"SP 1"}), {"PW 0.5,1"}, "1.42 setlinewidth\n"},
      {"PW pen out of range", Page(), {"PW 0.5,300"}, ""},
      {"PW negative", Page(), {"PW -1"}, "0.00 setlinewidth\n"},
      {"PW default after a move", Page({"PU 100,0"}), {"PW"},
       "stroke 7.1 0.0 moveto\n1.0 setlinewidth\n"},
      {"SP writes the stored width", Page({"PW 0.5,2"}), {"SP 2"},
       "0.660 0.000 0.000 setrgbcolor 1.42 setlinewidth\n"},
      {"PC in the default range", Page({"PC 1,128,128,128"}), {"SP 1"},
       "0.502 0.502 0.502 setrgbcolor 1.00 setlinewidth\n"},
      {"PC clamps", Page({"PC 1,300,0,0"}), {"SP 1"},
       "1.000 0.000 0.000 setrgbcolor 1.00 setlinewidth\n"},
      {"PC clamps each colour", Page({"PC 1,0,-10,510"}), {"SP 1"},
       "0.000 0.000 1.000 setrgbcolor 1.00 setlinewidth\n"},
      {"PC with red only", Page({"PC 1,128"}), {"SP 1"},
       "0.000 0.000 0.000 setrgbcolor 1.00 setlinewidth\n"},
      {"PC without blue", Page({"PC 1,128,128"}), {"SP 1"},
       "0.000 0.000 0.000 setrgbcolor 1.00 setlinewidth\n"},
      {"PC pen restores default", Page({"PC 1,50,50,50", "PC 1"}), {"SP 1"},
       "0.000 0.000 0.000 setrgbcolor 1.00 setlinewidth\n"},
      {"PC high pen restores black", Page({"PC 20,255,255,255", "PC 20"}), {"SP 20"},
       "0.000 0.000 0.000 setrgbcolor 1.00 setlinewidth\n"},
      {"PC alone restores the table", Page({"PC 2,0,0,255", "PC"}), {"SP 2"},
       "0.660 0.000 0.000 setrgbcolor 1.00 setlinewidth\n"},
      {"PC strokes after a move", Page({"PU 100,0"}), {"PC 1,1,1,1"},
       "stroke 7.1 0.0 moveto\n"},
      {"CR range", Page({"CR 0,100,0,100,0,100", "PC 1,50,50,50"}), {"SP 1"},
       "0.500 0.500 0.500 setrgbcolor 1.00 setlinewidth\n"},
      {"CR reversed", Page({"CR 255,0,255,0,255,0", "PC 1,0,0,0"}), {"SP 1"},
       "1.000 1.000 1.000 setrgbcolor 1.00 setlinewidth\n"},
      {"CR with five numbers ignored", Page({"CR 0,100,0,100,0", "PC 1,50,50,50"}), {"SP 1"},
       "0.196 0.196 0.196 setrgbcolor 1.00 setlinewidth\n"},
      {"CR without extent ignored", Page({"CR 0,0,0,255,0,255", "PC 1,128,128,128"}),
       {"SP 1"}, "0.502 0.502 0.502 setrgbcolor 1.00 setlinewidth\n"},
  });
}

// With the 480 pu pattern, a segment of s percent is s * 480 * 0.00070866 pt: LT 2's 50 gives
// 17.01, and 100 gives 34.02. A zero segment rises to the pen width in pt, 0.3527 * 2.83464 =
// 1.00, or 5.67 under PW 2. In mm mode 5 mm is 200 pu, so 50 gives 7.09. A refused mode 2 returns
// after storing length 5, so the next LT 2 takes 5 % of 12000, which is 600 pu and gives 21.26.
TEST(Pens, LineTypes) {
  // After IN the P1-P2 diagonal is 12000 pu; 4 percent of it is 480 pu.
  plot_test::ExpectDrawCases({
      {"LT 1", Page(), {"LT 1"}, "[ 1.00 34.02 ] 0 setdash\n"},
      {"LT 2", Page(), {"LT 2"}, "[ 17.01 17.01 ] 0 setdash\n"},
      {"LT 4", Page(), {"LT 4"}, "[ 27.21 3.40 1.00 3.40 ] 0 setdash\n"},
      {"LT -2", Page(), {"LT -2"}, "[ 17.01 17.01 ] 0 setdash\n"},
      {"LT 9", Page(), {"LT 9"}, ""},
      {"LT alone", Page(), {"LT"}, "[] 0 setdash\n"},
      {"LT 0", Page(), {"LT 0"}, "[ ] 0 setdash\n"},
      {"LT in mm", Page(), {"LT 2,5,1"}, "[ 7.09 7.09 ] 0 setdash\n"},
      {"mm mode persists", Page({"LT 2,5,1"}), {"LT 3"}, "[ 9.92 4.25 ] 0 setdash\n"},
      {"length kept by a refused mode", Page({"LT 2,5,2"}), {"LT 2"},
       "[ 21.26 21.26 ] 0 setdash\n"},
      {"zero length refused", Page(), {"LT 2,0", "LT 2,-1", "LT 2,1e999"}, ""},
      {"type out of int range", Page(), {"LT 2147483648", "LT -2147483648", "LT x"}, ""},
      {"minimum is the pen width", Page({"PW 2"}), {"LT 1"}, "[ 5.67 34.02 ] 0 setdash\n"},
      // 0.001 mm: 0.04 pu, halves of 0.0014 pt; with width 0 all print as 0.00.
      {"lengths that all print as zero", Page({"PW 0"}), {"LT 2,0.001,1"},
       "[ ] 0 setdash\n"},
      // 0.2 mm: 8 pu, halves of 0.28 pt.
      {"small lengths stay", Page({"PW 0"}), {"LT 2,0.2,1"}, "[ 0.28 0.28 ] 0 setdash\n"},
      {"one zero length stays", Page({"PW 0"}), {"LT 1"}, "[ 0.00 34.02 ] 0 setdash\n"},
      {"LT strokes segments", Page({"PU 0,0", "PD 100,0"}), {"LT"}, "stroke\n[] 0 setdash\n"},
      {"LT keeps a bare move", Page({"PU 0,0"}), {"LT 0"}, "[ ] 0 setdash\n"},
  });
}

// A refused LT leaves type and mode as the last accepted LT set them.
TEST(Pens, LineTypeState) {
  PlotState ps;
  // LT 3,2,1 sets type 3 and mm mode, and LT 9 changes nothing. LT 2,7,5 stores length 7, then
  // refuses mode 5 before type and mode are written.
  plot_test::Exec(ps, {"IN", "LT 3,2,1", "LT 9", "LT 2,7,5"});
  // Type 2 of the last LT never reaches lineType.
  EXPECT_EQ(ps.lineType, 3);
  EXPECT_EQ(ps.patMode, 1);
  EXPECT_EQ(ps.patLength, 7.0f);  // stored before the mode was refused
}

}  // namespace
