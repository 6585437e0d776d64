// Tests of LB, DI, DT, LO, CP, SI, SA, SS, AD and SD.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "hpgl/plot_test_util.h"

namespace {

using plot_test::Page;

// With the pen up at the origin a path is open and labels need no moveto.
const std::vector<std::string> kAtOrigin = Page({"PU 0,0"});

// Returns a copy of kAtOrigin with `more` appended, so each case starts with the pen up at the
// origin and an open path, and the captured output holds no moveto of its own.
std::vector<std::string> With(std::vector<std::string> more) {
  std::vector<std::string> setup = kAtOrigin;
  setup.insert(setup.end(), more.begin(), more.end());
  return setup;
}

// After IN the font size is 20 pt: s = 13.4 pt, ox = s / 6 = 2.233 pt,
// oy = s / 4 = 3.35 pt.
TEST(Text, LabelPlacement) {
  // Each expected string follows LabelOrigin with s = 13.4. LO 5 gives h = v = 1 and no margin, so
  // dy = -0.5 × 13.4 = -6.70, widthFactor = -0.50 and dx = 0. LO -5 gives -5 % 10 = -5, so h = -6
  // / 3 = -2 and v = 0, with no dy written and widthFactor = 1.00. LO 10 gives h = 0 and v = -1,
  // so dy = +6.70.
  plot_test::ExpectDrawCases({
      {"LO 1", With({"LO 1"}), {"LBT"}, "(T) show \n"},
      {"LO 5", With({"LO 5"}), {"LBT"},
       "(T) stringwidth -6.70 add exch -0.50 mul 0.00 add exch rmoveto\n(T) show \n"},
      {"LO 3", With({"LO 3"}), {"LBT"},
       "(T) stringwidth -13.40 add exch -0.00 mul 0.00 add exch rmoveto\n(T) show \n"},
      {"LO 13", With({"LO 13"}), {"LBT"},
       "(T) stringwidth -16.75 add exch -0.00 mul 2.23 add exch rmoveto\n(T) show \n"},
      {"LO 11", With({"LO 11"}), {"LBT"},
       "(T) stringwidth 3.35 add exch -0.00 mul 2.23 add exch rmoveto\n(T) show \n"},
      {"LO 7", With({"LO 7"}), {"LBT"},
       "(T) stringwidth exch -1.00 mul -0.00 add exch rmoveto\n(T) show \n"},
      {"LO 19", With({"LO 19"}), {"LBT"},
       "(T) stringwidth -16.75 add exch -1.00 mul -2.23 add exch rmoveto\n(T) show \n"},
      {"LO 10", With({"LO 10"}), {"LBT"},
       "(T) stringwidth 6.70 add exch -0.00 mul 0.00 add exch rmoveto\n(T) show \n"},
      {"LO -5", With({"LO -5"}), {"LBT"},
       "(T) stringwidth exch 1.00 mul 0.00 add exch rmoveto\n(T) show \n"},
      {"LO smallest int", With({"LO -2147483648"}), {"LBT"},
       "(T) stringwidth exch 1.50 mul 0.00 add exch rmoveto\n(T) show \n"},
      {"LO largest int", With({"LO 2147483647"}), {"LBT"},
       "(T) stringwidth 3.35 add exch -1.00 mul -2.23 add exch rmoveto\n(T) show \n"},
      {"LO without a readable number keeps the code", With({"LO 5"}),
       {"LO", "LO 99999999999", "LO x", "LBT"},
       "(T) stringwidth -6.70 add exch -0.50 mul 0.00 add exch rmoveto\n(T) show \n"},
      {"DI 0,1 without a path", Page({"DI 0,1"}), {"LBT"},
       "0.00 0.00 moveto\ngsave currentpoint translate 1.0 0.0 atan rotate\n(T) show grestore\n"},
      {"turned and placed", With({"DI 0,1", "LO 5"}), {"LBT"},
       "gsave currentpoint translate 1.0 0.0 atan rotate\n"
       "(T) stringwidth -6.70 add exch -0.50 mul 0.00 add exch rmoveto\n(T) show grestore\n"},
      {"segments are stroked first", Page({"PU 0,0", "PD 100,0", "DI -1,0.5"}), {"LBT"},
       "stroke\n7.09 0.00 moveto\ngsave currentpoint translate 0.5 -1.0 atan rotate\n"
       "(T) show grestore\n"},
      {"DI with one number or none is horizontal", With({"DI 0,1"}), {"DI 1", "LBT", "DI 0,1", "DI", "LBT"},
       "(T) show \n(T) show \n"},
      // atan needs a direction that survives the one-decimal form.
      {"DI 0,0", With({"DI 0,0"}), {"LBT"},
       "gsave currentpoint translate 0.0 1.0 atan rotate\n(T) show grestore\n"},
      {"DI too small to write", With({"DI 0.02,0.04"}), {"LBT"},
       "gsave currentpoint translate 1.0 0.5 atan rotate\n(T) show grestore\n"},
      {"DI 1e-30", With({"DI 1e-30"}), {"LBT"},
       "gsave currentpoint translate 0.0 1.0 atan rotate\n(T) show grestore\n"},
      {"DI too large to write", With({"DI -1e30,3e38"}), {"LBT"},
       "gsave currentpoint translate 1.0 -0.0 atan rotate\n(T) show grestore\n"},
  });
}

// Written codes: a umlaut 217, o umlaut 240, u umlaut 246, A umlaut 133,
// O umlaut 150, U umlaut 154, micro 157, sharp s 251, superscripts 201, 204.
TEST(Text, LabelText) {
  // The "umlauts", "only escapes" and "Latin-1 letters" cases expect the written codes listed
  // above. The Latin-1 input bytes yield the same string as the escapes. A control character ends
  // the text, so "\tx" writes an empty label.
  plot_test::ExpectDrawCases({
      {"parentheses", kAtOrigin, {"LBf(x)"}, "(f\\(x\\)) show \n"},
      {"backslash", kAtOrigin, {"LBa\\b"}, "(a\\\\b) show \n"},
      {"umlauts", kAtOrigin, {"LBGr^o^se"}, "(Gr\360\373e) show \n"},
      {"only escapes", kAtOrigin, {"LB^a^o^u^A^O^U^m^s^2^3"},
       "(\331\360\366\205\226\232\235\373\311\314) show \n"},
      {"Latin-1 letters", kAtOrigin, {"LB\344\366\374\304\326\334\265\337\262\263"},
       "(\331\360\366\205\226\232\235\373\311\314) show \n"},
      {"other bytes stay", kAtOrigin, {"LB^x^^a^\331\177"}, "(^x^\331^\331\177) show \n"},
      {"cut at a control character", kAtOrigin, {"LBab\001cd", "LB\tx"}, "(ab) show \n() show \n"},
      {"empty", kAtOrigin, {"LB"}, "() show \n"},
  });
}

// Each case checks the written label against its 399-byte limit. The command copy must still hold
// the whole text.
TEST(Text, LongLabels) {
  // Written labels hold at most 399 bytes, whatever the length of the text.
  const std::string kEscapedParens = [] {
    std::string s;
    // Here 199 escaped parentheses take 398 bytes; a 200th would need bytes 399 and 400, so it is
    // dropped rather than split.
    for (int i = 0; i < 199; ++i) s += "\\(";
    return s;
  }();
  const struct {
    const char* name;
    std::string label;
    std::string written;
  } cases[] = {
      {"letters", std::string(100000, 'A'), std::string(399, 'A')},
      {"parentheses", std::string(100000, '('), kEscapedParens},
      {"escapes", [] {
         std::string s;
         for (int i = 0; i < 50000; ++i) s += "^a";
         return s;
       }(),
       std::string(399, '\331')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plot_test::TestPlot plot(/*copy=*/true);
    plot_test::Exec(plot.ps, kAtOrigin);
    // The placement for LO 5 measures the same string with stringwidth that it then shows, so `s`
    // appears twice in the expectation.
    const std::string s = "(" + c.written + ")";
    EXPECT_EQ(plot_test::Capture(plot.ps, {"LO 5", "LB" + c.label}),
              s + " stringwidth -6.70 add exch -0.50 mul 0.00 add exch rmoveto\n" + s +
                  " show \n");
    plot.Finish();
    EXPECT_NE(plot.Copy().find("LB" + c.label + "\n"), std::string::npos);
  }
}

TEST(Text, CharacterPlot) {
  plot_test::ExpectDrawCases({
      {"no path", Page(), {"CP"}, "0.00 0.00 moveto\n0.00 0.00 moveto\n0.00 -24.00 rmoveto\n"},
      {"path open", kAtOrigin, {"CP"}, "0.00 0.00 moveto\n0.00 -24.00 rmoveto\n"},
      {"segments stroked", Page({"PU 0,0", "PD 100,0"}), {"CP"},
       "stroke\n7.09 0.00 moveto\n7.09 0.00 moveto\n0.00 -24.00 rmoveto\n"},
      {"spaces and lines", kAtOrigin, {"CP 3,1"}, "30.00 24.00 rmoveto\n"},
      {"spaces alone", Page(), {"CP 3"}, "0.00 0.00 moveto\n"},
      {"unreadable", kAtOrigin, {"CP x,1", "CP 1,x"}, ""},
      {"in a 12 pt font", With({"SS"}), {"CP -2,0.5"}, "-12.00 7.20 rmoveto\n"},
      // 7 x 0.01 in float is 0.07000000030, half of it rounds up.
      {"cells scaled in float", With({"SD 4,7", "SS"}), {"CP 0.01,0"}, "0.04 0.00 rmoveto\n"},
  });
}

// Flushes first so buffered writes reach the file, then rewinds and reads every byte to EOF; the
// stream stays open for the caller to close.
std::string ReadStream(std::FILE* f) {
  std::string text;
  std::fflush(f);
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  return text;
}

// For each case this compares three things: the font lines written to the page, the messages sent
// to the console stream, and the resulting fontSize.
TEST(Text, Fonts) {
  const struct {
    const char* name;
    std::vector<std::string> commands;
    const char* written;
    const char* console;
    int fontSize;
  } cases[] = {
      {"SI", {"SI 0.285,0.375"}, "/Courier findfont 20 scalefont setfont\n", "", 20},
      {"SI with the width alone", {"SI 0.5"}, "", "", 20},
      {"SI below one point", {"SI 0.01,0.01"}, "/Courier findfont 1 scalefont setfont\n", "", 1},
      {"SS", {"SS"}, "/Courier findfont 12 scalefont setfont\n", "", 12},
      {"AD Helvetica", {"AD 1,341,2,1,4,10,5,0,6,0,7,4", "SA"},
       "/Helvetica findfont 10 scalefont setfont\n", "Alternate Font = 7\n", 10},
      {"AD without parameters", {"AD"}, "", "Alternate Font = 2\n", 20},
      {"SD keeps fixed spacing in the key", {"SD 7,5", "SS"},
       "/Courier findfont 12 scalefont setfont\n", "", 12},
      {"SD Times", {"SD 2,1,7,5", "SS"}, "/Times-Roman findfont 12 scalefont setfont\n", "", 12},
      {"height truncated", {"SD 2,1,7,5,4,14.7", "SS"},
       "/Times-Roman findfont 14 scalefont setfont\n", "", 14},
      {"pitch ignored, list ends at a lone kind", {"AD 3,10,6,3,5", "SA"},
       "/Courier-Bold findfont 12 scalefont setfont\n", "Alternate Font = 3\n", 12},
      {"seven pairs at most", {"AD 1,341,2,1,4,10,5,0,6,0,7,4,3,0,9,9", "SA"},
       "/Helvetica findfont 10 scalefont setfont\n", "Alternate Font = 7\n", 10},
      {"weight truncated", {"AD 2,1,5,1,6,3.9,7,5", "SA"},
       "/Times-BoldItalic findfont 12 scalefont setfont\n", "Alternate Font = 6\n", 12},
      {"negative value", {"AD 2,1,7,4,4,-1", "SA"}, "/Courier findfont 12 scalefont setfont\n", "", 12},
      {"kind out of range", {"AD 8,1", "AD 0,1", "SA"},
       "/Courier findfont 12 scalefont setfont\n", "", 12},
      {"no match", {"AD 7,9", "SA"}, "/Courier findfont 12 scalefont setfont\n", "", 12},
      {"SI uses the selected slot", {"AD 2,1,7,4", "SA", "SI 0.285,0.375"},
       "/Helvetica findfont 12 scalefont setfont\n/Helvetica findfont 20 scalefont setfont\n",
       "Alternate Font = 7\n", 20},
      {"SS after SA", {"AD 2,1,7,4", "SA", "SS"},
       "/Helvetica findfont 12 scalefont setfont\n/Courier findfont 12 scalefont setfont\n",
       "Alternate Font = 7\n", 12},
      {"height 0", {"AD 4,0", "SA"}, "/Courier findfont 1 scalefont setfont\n",
       "Alternate Font = 2\n", 1},
      {"huge width", {"SI 1e30,1"}, "/Courier findfont 2147483647 scalefont setfont\n", "",
       2147483647},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    plot_test::TestPlot plot;
    // A temporary file stands in for the console, so messages such as "Alternate Font = 7" can be
    // read back and compared.
    std::FILE* console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    plot.ps.consoleOut = console;
    plot_test::Exec(plot.ps, kAtOrigin);
    EXPECT_EQ(plot_test::Capture(plot.ps, c.commands), c.written);
    EXPECT_EQ(ReadStream(console), c.console);
    EXPECT_EQ(plot.ps.fontSize, c.fontSize);
    // Every font must still show and measure a label.
    plot_test::Exec(plot.ps, {"LO 5", "LB^aT", "CP 1,1"});
    plot.Finish();
    std::fclose(console);
  }
}

// This runs on a bare PlotState with consoleOut unset, so the AD message is caught on stdout
// instead. SA selects slot 1 and takes the character cell from that font; a later SI replaces it
// with the given width and height.
TEST(Text, SelectedFontSetsTheCharacterCell) {
  PlotState ps;
  testing::internal::CaptureStdout();
  plot_test::Exec(ps, {"IN", "AD 1,341,2,1,4,10,5,0,6,0,7,4", "SA"});
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Alternate Font = 7\n");
  EXPECT_EQ(ps.fontSlot, 1);
  EXPECT_FLOAT_EQ(ps.charW, 0.14108f);
  // The height is compared within 5e-6 rather than as a float.
  EXPECT_NEAR(ps.charH, 0.18566, 5e-6);
  plot_test::Exec(ps, {"SI 0.4,0.6"});
  EXPECT_FLOAT_EQ(ps.charW, 0.4f);
  EXPECT_FLOAT_EQ(ps.charH, 0.6f);
}

// DT opens no page, since outState stays below kOutPageOpen and Finish writes nothing. The command
// still reaches the copy as its first line.
TEST(Text, TerminatorOnlyReachesTheCopy) {
  plot_test::TestPlot plot(/*copy=*/true);
  plot_test::Exec(plot.ps, {"DT*"});
  EXPECT_LT(plot.ps.outState, kOutPageOpen);
  EXPECT_EQ(plot.Finish(), "");
  EXPECT_EQ(plot.Copy().rfind("DT*\n", 0), 0u);
}

// A binary PGM ("P5") as width, height and grey bytes.
struct Grey {
  int width = 0;
  int height = 0;
  std::string pixels;
  // Counts the pixels with a grey value below 128 in the half-open box [x0, x1) × [y0, y1),
  // clipped to the image, so a box partly off the page still works. Rows are stored from the top,
  // at index y × width + x.
  int Dark(int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
        if (static_cast<unsigned char>(pixels[static_cast<std::size_t>(y * width + x)]) < 128) ++n;
      }
    }
    return n;
  }
};

// Returns an empty Grey (width and height 0) for a file that is not "P5", or whose comment runs to
// the end, or whose pixel data is shorter than width × height. The maximum is read but not used.
Grey ReadPgm(const std::string& path) {
  const std::string data = plot_test::ReadFile(path);
  if (data.compare(0, 2, "P5") != 0) return Grey{};
  // Width, height and maximum, each after blanks and "#" comment lines.
  std::size_t at = 2;
  int fields[3] = {};
  for (int& field : fields) {
    // A "#" jumps to the end of its line, and the ++at below then steps past that newline as it
    // does past a blank.
    while (at < data.size() && (std::isspace(static_cast<unsigned char>(data[at])) || data[at] == '#')) {
      if (data[at] == '#') at = data.find('\n', at);
      if (at == std::string::npos) return Grey{};
      ++at;
    }
    // Digits accumulate into the field; a field that starts with no digit stays 0.
    while (at < data.size() && std::isdigit(static_cast<unsigned char>(data[at]))) {
      field = field * 10 + (data[at++] - '0');
    }
  }
  Grey g;
  g.width = fields[0];
  g.height = fields[1];
  // `at` stands on the single whitespace byte that ends the maximum, so the grey bytes begin one
  // byte later.
  g.pixels = data.substr(at + 1);
  if (g.pixels.size() < static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height)) {
    return Grey{};
  }
  return g;
}

// Ten escaped letters go in the row at y = 4000 and the six plain letters below them at y = 2000,
// all at x = 300 + 400i. The page is rendered by Ghostscript at 72 dpi to a raw PGM, and the ink
// in each character cell is counted.
TEST(Text, AccentedLettersRender) {
  // An EPS page has no translation: user units times 0.070866 are points
  // from the lower left, and at 72 dpi points are pixels.
  const char* const kEscapes[] = {"^a", "^o", "^u", "^A", "^O", "^U", "^s", "^m", "^2", "^3"};
  const char* const kPlain[] = {"a", "o", "u", "A", "O", "U"};
  plot_test::ScratchDir dir;
  PlotState ps;
  ASSERT_EQ(OpenOutput(ps, (dir / "label.eps").c_str()), 0);
  std::vector<std::string> commands = {"IN", "SI 0.285,0.375"};
  for (int i = 0; i < 10; ++i) {
    // For example, i = 2 puts the label at x = 1100 user units, which the cell lambda turns into
    // pixel column 77 (1100 × 0.070866 = 77.95).
    const std::string x = std::to_string(300 + 400 * i);
    commands.push_back("PU " + x + ",4000");
    commands.push_back(std::string("LB") + kEscapes[i]);
    if (i < 6) {
      commands.push_back("PU " + x + ",2000");
      commands.push_back(std::string("LB") + kPlain[i]);
    }
  }
  plot_test::Exec(ps, commands);
  FinishPlot(ps);
  ASSERT_TRUE(plot_test::GhostscriptAccepts(dir / "label.eps"));
  const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r72 -sDEVICE=pgmraw "
                          "-sOutputFile='" + (dir / "label.pgm") + "' '" + (dir / "label.eps") +
                          "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const Grey page = ReadPgm(dir / "label.pgm");
  // The cell arithmetic below assumes this pixel grid, so a different size stops the test before
  // any counting.
  ASSERT_EQ(page.width, 680);
  ASSERT_EQ(page.height, 510);
  // One cell per character: 12 pt wide, from below the baseline to above the
  // accents of a 20 pt Courier.
  auto cell = [&page](int i, int userY) {
    const int x = static_cast<int>((300 + 400 * i) * 0.070866);
    // PGM rows count from the top while points count from the bottom. For y = 4000 this gives 283
    // points, so the baseline is row 510 - 283 = 227.
    const int base = page.height - static_cast<int>(userY * 0.070866);
    // The box spans 15 columns from one left of the label's x, and runs from 20 rows above the
    // baseline to 6 below.
    return page.Dark(x - 1, base - 20, x + 14, base + 6);
  };
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(kEscapes[i]);
    // More than 10 dark pixels shows that the escape drew a visible character.
    EXPECT_GT(cell(i, 4000), 10);
    // The umlaut's dots add ink to the plain letter.
    if (i < 6) {
      // The escaped letter must carry at least 3 more dark pixels than its plain letter at the
      // same x.
      EXPECT_GT(cell(i, 4000), cell(i, 2000) + 2);
    }
  }
}

}  // namespace
