// Tests of PE, the encoded polyline: hand-encoded texts against the pen
// motion they stand for.
#include <string>
#include <vector>

#include "hpgl/plot_test_util.h"

namespace {

using plot_test::Page;

// Hand-encoded numbers. 8-bit: value v is 2v (2|v|+1 when negative), written
// least significant base-64 digit first, 63 + d for every digit but the
// last, 191 + d for the last. 7-bit: base 32, 63 + d and 95 + d.
//   0 -> 0xBF; 1 -> 0xC1; 2 -> 0xC3; 30 -> 0xFB
//   50 -> 100 = 1*64+36 -> "c" 0xC0;   100 -> 200 = 3*64+8 -> "G" 0xC2
//   -100 -> 201 = 3*64+9 -> "H" 0xC2;  200 -> 400 = 6*64+16 -> "O" 0xC5
//   100.5 with one fractional bit: 201 -> 402 = 6*64+18 -> "Q" 0xC5
//   7-bit: 0 -> "_"; 100 -> 200 = 6*32+8 -> "Ge"; 50 -> 100 = 3*32+4 -> "Cb"
const std::string k0 = "\xBF";
const std::string k100 = "G\xC2";
const std::string kMinus100 = "H\xC2";
const std::string k200 = "O\xC5";
const std::string k50 = "c\xC0";

std::string PE(const std::string& data) { return "PE" + data; }

// 100 user units after IN are 7.0866 pt, 200 units 14.1732 pt, 50 units
// 3.5433 pt.
TEST(Encoded, HandEncodedTexts) {
  const auto at0 = Page({"SP1", "PU 0,0"});
  plot_test::ExpectDrawCases({
      {"relative pair, pen down", at0, {PE(k100 + k0)}, "7.0866 0.0000 rlineto\n"},
      {"absolute pair", at0, {PE("=" + k100 + k200)}, "7.0866 14.1732 lineto\n"},
      {"pen up absolute, then down relative", at0, {PE("<=" + k50 + k50 + k100 + k0)},
       "3.5433 3.5433 moveto\n7.0866 0.0000 rlineto\n"},
      {"only the next pair is absolute", at0, {PE("=" + k100 + k0 + k0 + k100)},
       "7.0866 0.0000 lineto\n0.0000 7.0866 rlineto\n"},
      {"7-bit mode", at0, {PE("7Ge_")}, "7.0866 0.0000 rlineto\n"},
      {"7-bit mode ignores the eighth bit", at0, {PE("7\xC7\xE5_")}, "7.0866 0.0000 rlineto\n"},
      {"negative", at0, {PE(kMinus100 + k0)}, "-7.0866 0.0000 rlineto\n"},
      // 100.5 x 0.070866 pt = 7.12203
      {"fractional bits", at0, {PE(">\xC1=Q\xC5" + k0)}, "7.1220 0.0000 lineto\n"},
      {"flags with the eighth bit", at0, {PE("\xBD" + k100 + k200)}, "7.0866 14.1732 lineto\n"},
      {"blanks, line ends and 128 to 160 skipped", at0, {PE("G \r\n\x80\xC2" + k0)},
       "7.0866 0.0000 rlineto\n"},
      {"no pairs draws nothing", at0, {PE("")}, ""},
      // Malformed data draws what was complete.
      {"a number that never ends", at0, {PE(k100 + k0 + "GGGG")}, "7.0866 0.0000 rlineto\n"},
      {"x without its y", at0, {PE(k100 + k0 + k100)}, "7.0866 0.0000 rlineto\n"},
      {"beyond 32 bits loses its pair", at0, {PE("??????\xC0" + k0 + k100 + k0)},
       "7.0866 0.0000 rlineto\n"},
      {"a high digit far beyond 32 bits loses its pair", at0,
       {PE("????????G\xBF" + k0 + k100 + k0)}, "7.0866 0.0000 rlineto\n"},
      {"a flag without its value", at0, {PE(":=" + k100 + k200)}, "7.0866 14.1732 lineto\n"},
      {"fraction flag at the end", at0, {PE(k100 + k0 + ">")}, "7.0866 0.0000 rlineto\n"},
      {"fraction beyond 26 bits ignored", at0, {PE(">\xFB" + k100 + k0)},
       "7.0866 0.0000 rlineto\n"},
      {"a flag inside a number drops it", at0, {PE("G<" + k100 + k0 + k100 + k0)},
       "7.0866 0.0000 rmoveto\n7.0866 0.0000 rlineto\n"},
  });
}

// PE draws as PU, PD, PA and PR would with the same points.
TEST(Encoded, SameAsPlainCommands) {
  struct Case {
    const char* name;
    std::vector<std::string> setup;
    std::vector<std::string> encoded;
    std::vector<std::string> plain;
  };
  const auto at0 = Page({"SP1", "PU 0,0"});
  const std::vector<Case> cases = {
      {"pen select", at0, {PE(":\xC3" + k100 + k0)}, {"SP2", "PD", "PR 100,0"}},
      {"line type and width apply", Page({"SP1", "PU 0,0", "LT2", "PW0.5"}),
       {PE(k100 + k0 + k0 + k100)}, {"PD", "PR 100,0,0,100"}},
      {"polygon mode", at0, {"PM0", PE(k100 + k0 + k0 + k100 + kMinus100 + k0), "PM2", "FP", "EP"},
       {"PM0", "PR", "PD 100,0,0,100,-100,0", "PM2", "FP", "EP"}},
      {"polygon mode with a pen-up pair", at0,
       {"PM0", PE(k100 + k0 + "<=" + k200 + k0 + k0 + k100), "PM2", "EP"},
       {"PM0", "PR", "PD 100,0", "PU", "PA 200,0", "PD", "PR 0,100", "PM2", "EP"}},
      {"clipping", Page({"SP1", "IW 0,0,50,50", "PU 0,0"}), {PE(k100 + k100)},
       {"PD", "PR 100,100"}},
      {"scaled user units", Page({"SP1", "SC 0,100,0,100", "PU 0,0"}), {PE("=" + k50 + k50)},
       {"PD", "PA 50,50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plot_test::TestPlot a, b;
    plot_test::Exec(a.ps, c.setup);
    plot_test::Exec(b.ps, c.setup);
    const std::string encoded = plot_test::Capture(a.ps, c.encoded);
    const std::string plain = plot_test::Capture(b.ps, c.plain);
    EXPECT_EQ(encoded, plain);
    EXPECT_FALSE(encoded.empty());
    a.Finish();
    b.Finish();
  }
}

TEST(Encoded, PenAndModeAfterwards) {
  plot_test::TestPlot plot;
  plot_test::Exec(plot.ps, {"IN", "SP1", "PA 0,0"});
  // Last pair pen down: the pen stays down; PA mode comes back.
  plot_test::Exec(plot.ps, {PE(k100 + k0)});
  EXPECT_TRUE(plot.ps.penDown);
  EXPECT_FALSE(plot.ps.relMode);
  EXPECT_FLOAT_EQ(plot.ps.userX, 100);
  // Last pair pen up: the pen stays up; PR mode comes back.
  plot_test::Exec(plot.ps, {"PR", PE(k100 + k0 + "<" + k100 + k0)});
  EXPECT_FALSE(plot.ps.penDown);
  EXPECT_TRUE(plot.ps.relMode);
  EXPECT_FLOAT_EQ(plot.ps.userX, 300);
  EXPECT_EQ(plot.ps.pen, 1);
  // Without pairs nothing changes.
  plot_test::Exec(plot.ps, {"PE"});
  EXPECT_FALSE(plot.ps.penDown);
  plot.Finish();
}

TEST(Encoded, CopyLineKeepsItsSemicolon) {
  plot_test::TestPlot plot(/*copy=*/true);
  plot_test::Exec(plot.ps, {"IN", PE(k100 + k0)});
  plot.Finish();
  EXPECT_EQ(plot.Copy(), "IN\nPE" + k100 + k0 + ";\n\033%0A\n");
}

// A full polygon buffer drops the rest, as PD does, and never hangs.
TEST(Encoded, FullPolygonBuffer) {
  plot_test::TestPlot plot;
  std::string data;
  for (int i = 0; i < kPolyMax + 10; ++i) data += k100 + k0;
  plot_test::Exec(plot.ps, {"IN", "SP1", "PU 0,0", "PM0", PE(data), "PM2"});
  EXPECT_EQ(plot.ps.polyCount, kPolyMax);
  plot.Finish();
}

// Parameter texts are read whole: a PA of 600 pairs draws 600 segments.
TEST(Encoded, WholeParameterTexts) {
  std::string pairs;
  for (int i = 1; i <= 600; ++i) pairs += (i > 1 ? "," : "") + std::to_string(i * 10) + ",0";
  ASSERT_GT(pairs.size(), 3000u);
  plot_test::TestPlot plot;
  plot_test::Exec(plot.ps, {"IN", "SP1", "PU 0,0", "PD"});
  const std::string out = plot_test::Capture(plot.ps, {"PA " + pairs});
  std::size_t lines = 0;
  for (std::size_t at = out.find("lineto"); at != std::string::npos; at = out.find("lineto", at + 1))
    ++lines;
  EXPECT_EQ(lines, 600u);
  // 6000 x 0.070866 pt = 425.196
  EXPECT_NE(out.find("425.1960 0.0000 lineto\n"), std::string::npos);
  plot.Finish();
}

}  // namespace
