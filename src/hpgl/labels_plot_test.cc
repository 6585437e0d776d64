// Tests of SR, DR, DV, ES, SL, CS, CA, BL, PB, SM and of plot-file labels:
// control characters, character sets and the shown terminator.
#include <string>
#include <vector>

#include "hpgl/plot_test_util.h"
#include "hpgl/text_internal.h"

namespace {

using plot_test::Page;

struct TextCase {
  const char* name;
  bool plotter;
  std::vector<std::string> setup;
  std::vector<std::string> commands;
  std::string expected;
};

// As plot_test::ExpectDrawCases, with the kind of input chosen per case.
// Plot-file cases choose proportional fonts (SD and AD 2,1), which keep the
// PostScript faces; labels_stroke_test.cc letters with the stroke font.
void ExpectTextCases(const std::vector<TextCase>& cases) {
  plot_test::ScratchDir dir;
  std::vector<std::string> files;
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlotState ps;
    ps.fixedDate = plot_test::kTestDate;
    ps.dialect = c.plotter ? &kPlotFileDialect : &kCommandFileDialect;
    ps.sheetFromInk = false;
    files.push_back(dir / ("case" + std::to_string(files.size()) + ".ps"));
    ASSERT_EQ(OpenOutput(ps, files.back().c_str()), 0);
    plot_test::Exec(ps, c.setup);
    if (c.plotter) plot_test::Exec(ps, {"SD2,1", "AD2,1"});
    EXPECT_EQ(plot_test::Capture(ps, c.commands), c.expected);
    EXPECT_EQ(ps.echoDepth, 0);
    FinishPlot(ps);
  }
  EXPECT_TRUE(plot_test::GhostscriptAccepts(files));
}

// After IN: P1 0,0 and P2 9600,7200 plotter units (0.0025 cm each); font
// size 20 pt, so the cell is 12 pt and the placement height 13.4 pt; lines
// are 2 x 0.375 cm = 21.2645 pt apart. 1000 plotter units are 70.866 pt.
const std::vector<std::string> kPen = Page({"PU 1000,1000"});

// Font size = character width in cm x 25 / 0.3527.
TEST(TextPlot, RelativeSize) {
  ExpectTextCases({
      // 1 % of 9600 = 96 pu = 0.24 cm: 17.0116 pt.
      {"SR 1,2", false, Page(), {"SR 1,2"}, "/Courier findfont 17.01 scalefont setfont\n"},
      // The plotter's default 0.75 %: 72 pu = 0.18 cm, 12.7587 pt.
      {"SR alone", false, Page(), {"SR"}, "/Courier findfont 12.76 scalefont setfont\n"},
      // gnuplot's 0.2 %: 19.2 pu = 0.048 cm, 3.4023 pt.
      {"gnuplot's SR", true, Page(), {"SR0.200000,0.400000"},
       "/Courier findfont 3.40 scalefont setfont\n"},
      {"one number changes nothing", false, Page(), {"SR 1"}, ""},
      // Half the plot: 48 pu = 0.12 cm, 8.5058 pt, chosen again by the label.
      {"follows P1 and P2 in plot files", true, Page({"SR 1,2"}), {"IP 0,0,4800,3600", "LBT"},
       "/Courier findfont 8.51 scalefont setfont\n0.00 0.00 moveto\n(T) show \n"
       "5.11 0.00 moveto\n"},
      {"SI ends relative size", true, Page({"SR 1,2", "SI 0.285,0.375", "PU 0,0"}), {"LBT"},
       "0.00 0.00 moveto\n(T) show \n12.00 0.00 moveto\n"},
      // The placement of command files uses the whole points, 17 x 0.67.
      {"label after SR", false, Page({"SR 1,2", "PU 0,0", "LO 3"}), {"LBT"},
       "(T) stringwidth -11.39 add exch -0.00 mul 0.00 add exch rmoveto\n(T) show \n"},
  });
}

// DR is run and rise in % of P2 - P1: 1,1 is 96 pu along and 72 pu up.
TEST(TextPlot, RelativeDirection) {
  ExpectTextCases({
      {"DR 0,1 turns upward", false, Page({"PU 0,0", "DR 0,1"}), {"LBT"},
       "gsave currentpoint translate 1000.0 0.0 atan rotate\n(T) show grestore\n"},
      {"DR 1,1 follows the plot's sides", false, Page({"PU 0,0", "DR 1,1"}), {"LBT"},
       "gsave currentpoint translate 750.0 1000.0 atan rotate\n(T) show grestore\n"},
      {"DR 3,0 and DR alone are horizontal", false, Page({"PU 0,0", "DR 0,1"}),
       {"DR 3,0", "LBT", "DR 0,1", "DR", "LBT"}, "(T) show \n(T) show \n"},
      {"DR -1,0 turns around", false, Page({"PU 0,0"}), {"DR -1,0", "LBT"},
       "gsave currentpoint translate 0.0 -1000.0 atan rotate\n(T) show grestore\n"},
  });
}

// Extra space: cells of 0.6 x 20 = 12 pt; slant: the tangent as written.
TEST(TextPlot, SpaceAndSlant) {
  ExpectTextCases({
      {"ES 0.5", false, Page({"PU 0,0", "ES 0.5"}), {"LBT"}, "6.00 0 (T) ashow \n"},
      // Centred: the two extra 12 pt count into the width, half of it back.
      {"ES 1 centred", false, Page({"PU 0,0", "ES 1", "LO 5"}), {"LBTT"},
       "(TT) stringwidth -6.70 add exch -0.50 mul -12.00 add exch rmoveto\n12.00 0 (TT) ashow \n"},
      {"ES alone", false, Page({"PU 0,0", "ES 1"}), {"ES", "LBT"}, "(T) show \n"},
      {"SL 0.5", false, Page({"PU 0,0", "SL 0.5"}), {"LBT"},
       "currentfont dup [1 0 0.5000 1 0 0] makefont setfont\n(T) show setfont \n"},
      {"SL turned", false, Page({"PU 0,0", "SL -0.25", "DI 0,1"}), {"LBT"},
       "gsave currentpoint translate 1.0 0.0 atan rotate\n"
       "currentfont dup [1 0 -0.2500 1 0 0] makefont setfont\n(T) show setfont grestore\n"},
      {"SL alone and IN end it", false, Page({"PU 0,0", "SL 1", "ES 1"}), {"SL", "LBT", "SL 1", "IN", "LBT"},
       "12.00 0 (T) ashow \n(T) show \n"},
  });
}

// Plot-file labels: every portion of text is placed from the label's start
// (70.866, 70.866): a carriage return goes back along the line, a line feed
// 21.26 pt down, a backspace one 12 pt cell back; the pen ends after the text.
TEST(TextPlot, ControlCharacters) {
  const std::string font = "/Courier findfont 20 scalefont setfont\n";
  ExpectTextCases({
      {"plain", true, kPen, {"LBAB"}, font + "70.87 70.87 moveto\n(AB) show \n94.87 70.87 moveto\n"},
      {"CR LF", true, kPen, {"LBAB\r\nC"},
       font + "70.87 70.87 moveto\n(AB) show \n70.87 49.60 moveto\n(C) show \n82.87 49.60 moveto\n"},
      {"LF alone keeps the column", true, kPen, {"LBAB\nC"},
       font + "70.87 70.87 moveto\n(AB) show \n94.87 49.60 moveto\n(C) show \n106.87 49.60 moveto\n"},
      {"BS overstrikes", true, kPen, {"LBA\bB"},
       font + "70.87 70.87 moveto\n(A) show \n70.87 70.87 moveto\n(B) show \n82.87 70.87 moveto\n"},
      {"CR at the end returns the pen", true, kPen, {"LBAB\r", "LBC"},
       font + "70.87 70.87 moveto\n(AB) show \n70.87 70.87 moveto\n"
              "70.87 70.87 moveto\n(C) show \n82.87 70.87 moveto\n"},
      // Centred portions each, and the pen back at the start.
      {"LO 5 per line", true, Page({"PU 1000,1000", "LO 5"}), {"LBA\r\nBC"},
       font + "70.87 70.87 moveto\n(A) stringwidth -6.70 add exch -0.50 mul 0.00 add exch rmoveto\n"
              "(A) show \n70.87 49.60 moveto\n"
              "(BC) stringwidth -6.70 add exch -0.50 mul 0.00 add exch rmoveto\n(BC) show \n"
              "70.87 70.87 moveto\n"},
      // Turned upward, the next line lies 21.26 pt to the right.
      {"turned CR LF", true, Page({"PU 1000,1000", "DI 0,1"}), {"LBA\r\nB"},
       font + "70.87 70.87 moveto\ngsave currentpoint translate 1.0 0.0 atan rotate\n(A) show grestore\n"
              "92.13 70.87 moveto\ngsave currentpoint translate 1.0 0.0 atan rotate\n(B) show grestore\n"
              "92.13 82.87 moveto\n"},
      {"other control characters show nothing", true, kPen, {"LBA\tB\x7f"},
       font + "70.87 70.87 moveto\n(AB) show \n94.87 70.87 moveto\n"},
      // Command files still cut the label at its first control character.
      {"command files", false, Page({"PU 0,0"}), {"LBAB\r\nC"}, "(AB) show \n"},
  });
}

// Roman-8 is the standard set; CS and CA 14 choose ISO 8859-1, 7 the 7-bit
// Roman-8 extensions. Label codes:
// a umlaut 217, micro 157, o umlaut 240 (the re-encoded fonts).
TEST(TextPlot, CharacterSets) {
  const std::string font = "/Courier findfont 20 scalefont setfont\n";
  ExpectTextCases({
      {"Roman-8 a umlaut is 204", true, kPen, {"LB\xcc"},
       font + "70.87 70.87 moveto\n(\331) show \n82.87 70.87 moveto\n"},
      {"Latin-1 by CS 14", true, Page({"PU 1000,1000", "CS 14"}), {"LB\xe4\xb5"},
       font + "70.87 70.87 moveto\n(\331\235) show \n94.87 70.87 moveto\n"},
      {"SO and SI switch to the alternate set", true, Page({"PU 1000,1000", "CA 14"}),
       {"LBa\x0e\xf6\x0f" "b"}, font + "70.87 70.87 moveto\n(a\360b) show \n106.87 70.87 moveto\n"},
      // Roman-8 246 is a dash, shown as the encoding's emdash (208).
      {"SO holds until SI", true, Page({"PU 1000,1000", "CA 14"}), {"LB\x0e", "LB\xf6"},
       "70.87 70.87 moveto\n" + font + "70.87 70.87 moveto\n(\360) show \n82.87 70.87 moveto\n"},
      {"SA selects the alternate set", true, Page({"PU 1000,1000", "CA 14", "SA"}), {"LB\xf6", "SS", "LB\xf6"},
       font + "70.87 70.87 moveto\n(\360) show \n82.87 70.87 moveto\n"
              "82.87 70.87 moveto\n(\320) show \n94.87 70.87 moveto\n"},
      {"AD names the alternate set", true, Page({"PU 1000,1000", "AD 1,14", "SA"}), {"LB\xe4"},
       font + "70.87 70.87 moveto\n(\331) show \n82.87 70.87 moveto\n"},
      // HP-GL set 7: "A" is Roman-8 193, e circumflex (222); "3" is 179, the
      // degree sign, which the fonts show as the ring accent (202).
      {"set 7", true, Page({"PU 1000,1000", "CS 7"}), {"LBA3 "},
       font + "70.87 70.87 moveto\n(\336\312 ) show \n106.87 70.87 moveto\n"},
      {"stand-ins", true, Page({"PU 1000,1000", "CS 14"}), {"LB\xb0\xad", "CS", "LB\xfc\xeb"},
       font + "70.87 70.87 moveto\n(\312-) show \n94.87 70.87 moveto\n"
              "94.87 70.87 moveto\n( S) show \n118.87 70.87 moveto\n"},
      {"codes 128 to 159 show nothing", true, kPen, {"LBA\x85"},
       font + "70.87 70.87 moveto\n(A) show \n82.87 70.87 moveto\n"},
  });
}

// DT's mode in plot files: 0 shows the terminator, 1 does not.
TEST(TextPlot, TerminatorMode) {
  const std::string font = "/Courier findfont 20 scalefont setfont\n";
  ExpectTextCases({
      {"mode 0", true, Page({"PU 1000,1000", "DT$,0"}), {"LBA"},
       font + "70.87 70.87 moveto\n(A$) show \n94.87 70.87 moveto\n"},
      {"mode 1", true, Page({"PU 1000,1000", "DT$,1"}), {"LBA"},
       font + "70.87 70.87 moveto\n(A) show \n82.87 70.87 moveto\n"},
      {"no mode", true, Page({"PU 1000,1000", "DT$,0", "DT$"}), {"LBA"},
       font + "70.87 70.87 moveto\n(A) show \n82.87 70.87 moveto\n"},
      {"command files ignore the mode", false, Page({"PU 0,0", "DT$,0"}), {"LBA"}, "(A) show \n"},
  });
}

// DV 1 stacks characters 21.26 pt apart downward; the pen stays after the
// last one, whatever the label origin, and a line feed goes one 12 pt cell
// to the left.
TEST(TextPlot, TextPath) {
  const std::string font = "/Courier findfont 20 scalefont setfont\n";
  ExpectTextCases({
      {"DV 1", true, Page({"PU 1000,1000", "DV 1"}), {"LBAB"},
       font + "70.87 70.87 moveto\n(A) show \n70.87 49.60 moveto\n(B) show \n70.87 28.34 moveto\n"},
      {"DV 1 with LO 5", true, Page({"PU 1000,1000", "DV 1", "LO 5"}), {"LBA"},
       font + "70.87 70.87 moveto\n(A) show \n70.87 49.60 moveto\n"},
      {"DV 1 line feed", true, Page({"PU 1000,1000", "DV 1"}), {"LBA\nB"},
       font + "70.87 70.87 moveto\n(A) show \n58.87 49.60 moveto\n(B) show \n58.87 28.34 moveto\n"},
      {"DV 3 upward", true, Page({"PU 1000,1000", "DV 3"}), {"LBAB"},
       font + "70.87 70.87 moveto\n(A) show \n70.87 92.13 moveto\n(B) show \n70.87 113.40 moveto\n"},
      {"DV out of range keeps the path", true, Page({"PU 1000,1000", "DV 1"}), {"DV 4", "LBA"},
       font + "70.87 70.87 moveto\n(A) show \n70.87 49.60 moveto\n"},
      // Command files keep the alternate font SA chose (Courier 12 pt, lines
      // 2 x 12 x 0.014108 x 1.316 cm = 12.63 pt apart), not the Times of SD.
      {"command file after SA", false, Page({"PU 0,0", "SD 2,1,7,5", "SA", "DV 1"}), {"LBAB"},
       "0.00 0.00 moveto\n(A) show \n0.00 -12.63 moveto\n(B) show \n0.00 -25.27 moveto\n"},
  });
}

// BL keeps a label that PB draws; SM centres its character on every point.
TEST(TextPlot, BufferAndSymbols) {
  const std::string symbol =
      "(*) stringwidth -6.70 add exch -0.50 mul 0.00 add exch rmoveto\n(*) show \n";
  ExpectTextCases({
      {"BL draws nothing", false, Page({"PU 0,0"}), {"BLHi"}, ""},
      {"PB draws it", false, Page({"PU 0,0", "BLHi"}), {"PB", "PB"}, "(Hi) show \n(Hi) show \n"},
      {"PB in a plot file", true, kPen, {"BLA\r\nB", "PB"},
       "/Courier findfont 20 scalefont setfont\n70.87 70.87 moveto\n(A) show \n"
       "70.87 49.60 moveto\n(B) show \n82.87 49.60 moveto\n"},
      {"SM at PU and PD points", false, Page(), {"SM*", "PU 1000,1000", "PD 2000,1000"},
       "70.8660 70.8660 moveto\n" + symbol + "70.8660 70.8660 moveto\n141.7320 70.8660 lineto\n" +
           symbol + "141.7320 70.8660 moveto\n"},
      {"SM at PA and PR points", false, Page({"PU 0,0"}), {"SM*", "PR 1000,0"},
       "70.8660 0.0000 rmoveto\n" + symbol + "70.8660 0.0000 moveto\n"},
      // A plot file's symbols turn with the labels: DI 0,1 is atan(1, 0).
      {"SM turns with DI in a plot file", true, Page({"DI 0,1"}), {"SM*", "PU 1000,1000"},
       "70.8660 70.8660 moveto\n/Courier findfont 20 scalefont setfont\n"
       "gsave currentpoint translate 1.0 0.0 atan rotate\n" + symbol.substr(0, symbol.size() - 1) +
           "grestore\n70.8660 70.8660 moveto\n"},
      {"SM alone ends it", false, Page(), {"SM*", "SM", "PU 1000,1000"}, "70.8660 70.8660 moveto\n"},
      {"SM; ends it", false, Page(), {"SM*", "SM;", "PU 1000,1000"}, "70.8660 70.8660 moveto\n"},
      {"no symbols in polygon mode", false, Page({"PU 0,0", "SM*", "PM0"}), {"PD 1000,1000"}, ""},
  });
}

// New commands write their copy lines like the others.
TEST(TextPlot, CopyLines) {
  plot_test::TestPlot plot(true);
  plot_test::Exec(plot.ps, {"IN", "SR1,2", "DR0,1", "ES0.5", "SL0.1", "DV1", "CS14", "CA0",
                            "BLx", "PB", "SM*", "SM"});
  plot.Finish();
  const std::string lines = "IN\nSR1,2\nDR0,1\nES0.5\nSL0.1\nDV1\nCS14\nCA0\nBLx\nPB\nSM*\nSM\n";
  EXPECT_EQ(plot.Copy().substr(0, lines.size()), lines);
}

// The one walk through a label's control characters that both kinds of
// lettering share: what each byte asks of the cursor (advance 10, feed 20),
// written as each character with the set in use, and "|" with the cursor
// wherever a portion ends (the flush here moves nothing itself).
TEST(TextPlot, LabelWalk) {
  struct WalkCase {
    const char* name;
    const char* text;
    bool mapped;
    bool termShown;
    std::string expected;
  };
  const std::vector<WalkCase> cases = {
      {"CR, LF, BS", "ab\rc\nd\bE", true, false, "a0b0|0,0 c0|0,0 d0|0,20 E0|-10,20 "},
      {"SO and SI in a plot file", "a\x0e" "b\x0f" "c", true, false, "a0b1c0|0,0 "},
      {"SO and SI skipped elsewhere", "a\x0e" "b\x0f" "c", false, false, "a0b0c0|0,0 "},
      {"other controls and DEL skipped", "a\x01\x7f\tb", true, false, "a0b0|0,0 "},
      {"shown terminator", "a", true, true, "a0$0|0,0 "},
      {"terminator shown by plot files only", "a", false, true, "a0|0,0 "},
      {"empty", "", true, false, "|0,0 "},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlotState ps;
    ps.labelTerm = '$';
    ps.termPrinted = c.termShown;
    LabelCursor cursor;
    cursor.advance = 10;
    cursor.feed = 20;
    std::string log;
    auto flush = [&]() {
      log += "|" + std::to_string(static_cast<int>(cursor.along)) + "," +
             std::to_string(static_cast<int>(cursor.lines)) + " ";
    };
    WalkLabel(ps, c.text, c.mapped, cursor, flush, [&](unsigned char ch) {
      log += static_cast<char>(ch);
      log += static_cast<char>('0' + ps.activeSet);
    });
    EXPECT_EQ(log, c.expected);
  }
}

}  // namespace
