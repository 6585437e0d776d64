// Tests of plot-file lettering in the stroke font: UC's grid, symbols that
// turn with the labels, the cell that SI and SR give, control characters,
// label origins and the pen's width. Expected points come from the
// Hershey glyphs' coordinates (a capital from y = -12 to the baseline at 9,
// 16 units across mapped onto the character body) and from the sizes the
// commands ask for.
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "hpgl/plot_test_util.h"
#include "hpgl/stroke_font.h"

namespace {

using plot_test::Page;

struct Point2 {
  double x, y;
};
using Stroke = std::vector<Point2>;

// The strokes of the lettering brackets ("gsave" ... "stroke grestore") in
// PostScript text: every moveto starts a stroke, every lineto extends it.
std::vector<Stroke> LetterStrokes(const std::string& text) {
  std::vector<Stroke> strokes;
  std::istringstream in(text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "gsave ") inside = true;
    if (line == "stroke grestore") inside = false;
    if (!inside) continue;
    std::istringstream words(line);
    double x = 0, y = 0;
    std::string op;
    if (!(words >> x >> y >> op)) continue;
    if (op == "moveto") strokes.emplace_back();
    if ((op == "moveto" || op == "lineto") && !strokes.empty()) strokes.back().push_back({x, y});
  }
  return strokes;
}

// The last "x y moveto" outside the brackets: where the pen went.
Point2 LastMove(const std::string& text) {
  Point2 p{NAN, NAN};
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    double x = 0, y = 0;
    std::string op;
    if (words >> x >> y >> op && op == "moveto") p = {x, y};
  }
  return p;
}

void ExpectStrokes(const std::vector<Stroke>& got, const std::vector<Stroke>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(got[i].size(), want[i].size()) << "stroke " << i;
    for (std::size_t k = 0; k < want[i].size(); ++k) {
      EXPECT_NEAR(got[i][k].x, want[i][k].x, 0.006) << "stroke " << i << " point " << k;
      EXPECT_NEAR(got[i][k].y, want[i][k].y, 0.006) << "stroke " << i << " point " << k;
    }
  }
}

// A plot file's interpreter writing into a scratch directory.
class PlotFile {
 public:
  PlotFile() {
    ps.fixedDate = plot_test::kTestDate;
    ps.dialect = &kPlotFileDialect;
    ps.sheetFromInk = false;  // the page is read while it is drawn
    EXPECT_EQ(OpenOutput(ps, (dir / "out.ps").c_str()), 0);
  }
  ~PlotFile() {
    FinishPlot(ps);
    EXPECT_TRUE(plot_test::GhostscriptAccepts(dir / "out.ps"));
  }
  std::string Run(const std::vector<std::string>& setup, const std::vector<std::string>& commands) {
    plot_test::Exec(ps, setup);
    return plot_test::Capture(ps, commands);
  }
  plot_test::ScratchDir dir;
  PlotState ps;
};

// Points: 1 pu = 0.070866 pt, 1 cm = 10 / 0.3527 pt.
constexpr double kPu = 0.070866;
constexpr double kCm = 10 / 0.3527;
// IN's character size: 0.285 cm wide, capitals 0.375 cm high.
constexpr double kW = 0.285 * kCm;
constexpr double kH = 0.375 * kCm;

class StrokeLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!StrokeFontPresent()) GTEST_SKIP() << "built without hershey-fonts-data";
  }
};

// A micro sign defined with UC, as instrument files do: SR 0.84, 1.8 of P2 - P1 (9600 x 7200 pu)
// makes the body 80.64 x 129.6 pu; a grid unit is a quarter of its width and an eighth of its
// height. From the pen (user 100,100 under SC 0,639,0,479), the pen down draws to (0.7,1); up to
// (0.7,6); down along (0.7,1), (1.7,0), (2.7,0), (3.7,1); up to (3.7,6); down to (3.7,0). Then the
// pen stands one cell (1.5 widths) on, where the "s" begins.
TEST_F(StrokeLabels, UserDefinedMicroSign) {
  PlotFile plot;
  const std::string text =
      plot.Run(Page({"SP1", "SC0,639,0,479", "SR0.84,1.8", "PU100,100"}),
               {"UC99,0.7,1,-99,0,5,99,0,-5,1,-1,1,0,1,1,-99,0,5,99,0,-6"});
  const double x0 = 100 * 9600.0 / 639 * kPu, y0 = 100 * 7200.0 / 479 * kPu;
  const double w = 0.0084 * 9600 * 0.0025 * kCm, h = 0.018 * 7200 * 0.0025 * kCm;
  auto at = [&](double gx, double gy) { return Point2{x0 + gx * w / 4, y0 + gy * h / 8}; };
  ExpectStrokes(LetterStrokes(text), {{at(0, 0), at(0.7, 1)},
                                      {at(0.7, 6), at(0.7, 1), at(1.7, 0), at(2.7, 0), at(3.7, 1)},
                                      {at(3.7, 6), at(3.7, 0)}});
  const Point2 end = LastMove(text);
  EXPECT_NEAR(end.x, x0 + 1.5 * w, 0.006);
  EXPECT_NEAR(end.y, y0, 0.006);
  EXPECT_NEAR(plot.ps.penX, x0 + 1.5 * w, 0.001);
  // The label that follows starts there: the "s" lies in the next cell.
  const std::vector<Stroke> s = LetterStrokes(plot_test::Capture(plot.ps, {"LBs\3"}));
  ASSERT_FALSE(s.empty());
  for (const Point2& p : s[0]) {
    EXPECT_GT(p.x, x0 + 1.5 * w);
    EXPECT_LT(p.x, x0 + 2.5 * w);
  }
}

TEST_F(StrokeLabels, UserDefinedCharacterEdges) {
  PlotFile plot;
  // Every value from 99 up lowers the pen and every one from -99 down lifts
  // it, however large; an item that forms no pair and an unreadable one end
  // the character.
  const std::string text =
      plot.Run(Page({"PU 0,0"}), {"UC99,4,0,-99,1,1", "UC99,1e30,-1e30,5", "UC99,1,x,2", "UC"});
  ExpectStrokes(LetterStrokes(text), {{{0, 0}, {kW, 0}}});
  // Four UCs, four cells on.
  EXPECT_NEAR(plot.ps.penX, 4 * 1.5 * kW, 0.001);
}

// An "A" (apex at (0,-12), feet at (-8,9) and (8,9), bar from (-5,2) to
// (5,2)) centred on the point: the body's middle at the pen. Upright, the
// apex is half a capital above the point; after DI 0,1 the text runs up
// the page and the apex points left; SL leans it by the slant times its
// height above the baseline.
TEST_F(StrokeLabels, SymbolsTurnWithTheLabels) {
  const double px = 1000 * kPu, py = 1000 * kPu;
  struct Case {
    const char* name;
    std::vector<std::string> setup;
    std::vector<Stroke> want;
  };
  const std::vector<Case> cases = {
      {"upright", {},
       {{{px, py + kH / 2}, {px - kW / 2, py - kH / 2}},
        {{px, py + kH / 2}, {px + kW / 2, py - kH / 2}},
        {{px - 5 * kW / 16, py - kH / 6}, {px + 5 * kW / 16, py - kH / 6}}}},
      {"DI 0,1", {"DI0,1"},
       {{{px - kH / 2, py}, {px + kH / 2, py - kW / 2}},
        {{px - kH / 2, py}, {px + kH / 2, py + kW / 2}},
        {{px + kH / 6, py - 5 * kW / 16}, {px + kH / 6, py + 5 * kW / 16}}}},
      {"SL 0.5", {"SL0.5"},
       {{{px + kH / 2, py + kH / 2}, {px - kW / 2, py - kH / 2}},
        {{px + kH / 2, py + kH / 2}, {px + kW / 2, py - kH / 2}},
        {{px - 5 * kW / 16 + kH / 6, py - kH / 6}, {px + 5 * kW / 16 + kH / 6, py - kH / 6}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotFile plot;
    std::vector<std::string> setup = Page({"SP1"});
    setup.insert(setup.end(), c.setup.begin(), c.setup.end());
    ExpectStrokes(LetterStrokes(plot.Run(setup, {"SMA", "PU1000,1000"})), c.want);
  }
  // A line drawn in symbol mode: an A at both ends, each turned.
  PlotFile plot;
  const std::vector<Stroke> two =
      LetterStrokes(plot.Run(Page({"SP1", "DI0,1"}), {"SMA", "PU1000,1000", "PD2000,1000", "SM"}));
  ASSERT_EQ(two.size(), 6u);
  EXPECT_NEAR(two[0][0].x, px - kH / 2, 0.006);
  EXPECT_NEAR(two[3][0].x, 2000 * kPu - kH / 2, 0.006);
  EXPECT_NEAR(two[3][0].y, py, 0.006);
}

// "I" is one stroke down the middle of its body: from (W/2, H) to (W/2, 0).
Stroke StrokeI(double x, double y, double w = kW, double h = kH) {
  return {{x + w / 2, y + h}, {x + w / 2, y}};
}

// A label's advance is its number of characters times the cell, 1.5 times
// the character width (ES adds cells); lines are 2 capital heights apart.
TEST_F(StrokeLabels, FixedPitch) {
  {
    PlotFile plot;
    const double w = 0.19 * kCm, h = 0.27 * kCm, cell = 1.5 * w;
    const std::string text = plot.Run(Page({"SP1", "SI0.19,0.27", "PU0,0"}), {"LBIIIIIIIIII\3"});
    std::vector<Stroke> want;
    for (int k = 0; k < 10; ++k) want.push_back(StrokeI(k * cell, 0, w, h));
    ExpectStrokes(LetterStrokes(text), want);
    // 10 cells of 0.285 cm: 80.81 pt.
    EXPECT_NEAR(plot.ps.penX, 10 * 1.5 * 0.19 * kCm, 0.001);
    EXPECT_NEAR(plot.ps.penX, 80.81, 0.01);
  }
  struct Case {
    const char* name;
    std::vector<std::string> setup;
    const char* label;
    std::vector<Stroke> want;
    Point2 end;
  };
  const double cell = 1.5 * kW, line = 2 * kH;
  const std::vector<Case> cases = {
      {"ES 1 doubles the cell", {"ES1"}, "II\3", {StrokeI(0, 0), StrokeI(2 * cell, 0)}, {4 * cell, 0}},
      {"CR LF", {}, "II\r\nI\3", {StrokeI(0, 0), StrokeI(cell, 0), StrokeI(0, -line)}, {cell, -line}},
      {"LF keeps the column", {}, "I\nI\3", {StrokeI(0, 0), StrokeI(cell, -line)}, {2 * cell, -line}},
      {"BS overstrikes", {}, "I\bI\3", {StrokeI(0, 0), StrokeI(0, 0)}, {cell, 0}},
      {"a missing character keeps its cell", {}, "\xFFI\3", {StrokeI(cell, 0)}, {2 * cell, 0}},
      {"DV 1 runs down by lines", {"DV1"}, "II\3", {StrokeI(0, 0), StrokeI(0, -line)}, {0, -2 * line}},
      // Centred: the extent is the first body's start to the last body's
      // end (one cell and a width for two characters), a capital high; the
      // pen stands where a third character would begin, as LO placed the
      // text.
      {"LO 5", {"LO5"}, "II\3",
       {StrokeI(-(cell + kW) / 2, -kH / 2), StrokeI(-(cell + kW) / 2 + cell, -kH / 2)},
       {-(cell + kW) / 2 + 2 * cell, -kH / 2}},
      // LO 19: right and top, kept half a width and half a height off.
      {"LO 19", {"LO19"}, "I\3", {StrokeI(-kW - kW / 2, -kH - kH / 2)},
       {-kW - kW / 2 + cell, -kH - kH / 2}},
      // A CR after the text takes the pen back to the point.
      {"LO 5, CR last", {"LO5"}, "II\r\3",
       {StrokeI(-(cell + kW) / 2, -kH / 2), StrokeI(-(cell + kW) / 2 + cell, -kH / 2)}, {0, 0}},
      {"DI 0,1 turns the text up", {"DI0,1"}, "I\3", {{{-kH, kW / 2}, {0, kW / 2}}}, {0, cell}},
      {"CP moves by cells and lines", {}, "I\3", {StrokeI(2 * cell, line)}, {3 * cell, line}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotFile plot;
    std::vector<std::string> setup = Page({"SP1", "PU0,0"});
    setup.insert(setup.end(), c.setup.begin(), c.setup.end());
    std::vector<std::string> commands;
    if (std::string(c.name).rfind("CP", 0) == 0) commands.push_back("CP2,1");
    commands.push_back(std::string("LB") + c.label);
    const std::string text = plot.Run(setup, commands);
    ExpectStrokes(LetterStrokes(text), c.want);
    EXPECT_NEAR(plot.ps.penX, c.end.x, 0.001);
    EXPECT_NEAR(plot.ps.penY, c.end.y, 0.001);
  }
}

// Lines of a label over several commands: CR in a label and CP alone go
// back to the carriage-return point, which holds while each label or CP
// goes on from where the last left the pen; CP's lines move it, a move of
// the pen or LO makes the pen's place the next one.
TEST_F(StrokeLabels, CarriageReturnPoint) {
  struct Case {
    const char* name;
    std::vector<std::string> commands;
    std::vector<Stroke> want;
    Point2 end;
  };
  const double cell = 1.5 * kW, line = 2 * kH;
  const std::vector<Case> cases = {
      {"CP alone is CR and LF", {"LBII\3", "CP", "LBI\3"},
       {StrokeI(0, 0), StrokeI(cell, 0), StrokeI(0, -line)}, {cell, -line}},
      // The second label goes on from the first; its CR returns to the
      // start of both.
      {"CR returns to the whole label's start", {"LBII\3", "LBI\r\nI\3"},
       {StrokeI(0, 0), StrokeI(cell, 0), StrokeI(2 * cell, 0), StrokeI(0, -line)}, {cell, -line}},
      // CP2,1 moves the point one line up with the pen, not two cells on.
      {"CP's lines move the point", {"CP2,1", "LBI\r\nI\3"},
       {StrokeI(2 * cell, line), StrokeI(0, 0)}, {cell, 0}},
      // A pen move between labels: CR goes back to the new place.
      {"a move makes a new point", {"LBII\3", "PU0,1000", "LBI\r\nI\3"},
       {StrokeI(0, 0), StrokeI(cell, 0), StrokeI(0, 1000 * kPu), StrokeI(0, 1000 * kPu - line)},
       {cell, 1000 * kPu - line}},
      // CP with cells alone keeps the point where it was.
      {"CP's cells keep the point", {"CP3,0", "LBI\r\nI\3"},
       {StrokeI(3 * cell, 0), StrokeI(0, -line)}, {cell, -line}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PlotFile plot;
    const std::string text = plot.Run(Page({"SP1", "PU0,0"}), c.commands);
    ExpectStrokes(LetterStrokes(text), c.want);
    EXPECT_NEAR(plot.ps.penX, c.end.x, 0.01);
    EXPECT_NEAR(plot.ps.penY, c.end.y, 0.01);
  }
}

// The strokes are drawn in the graphics state of the pen (its width and
// colour), with round ends and joins and solid, and leave it as it was.
TEST_F(StrokeLabels, StrokesInThePensWidth) {
  PlotFile plot;
  // PW 0.5 mm: 1.42 pt. Dashed lines stay dashed after the label.
  const std::string text = plot.Run(Page({"PW0.5,2", "SP2", "LT2", "PU0,0"}), {"LBI\3"});
  const std::string body = "gsave \n1 setlinecap 1 setlinejoin 5.0 setmiterlimit\n[] 0 setdash\n";
  ASSERT_NE(text.find(body), std::string::npos) << text;
  const std::string inside = text.substr(text.find(body), text.find("stroke grestore") - text.find(body));
  EXPECT_EQ(inside.find("setlinewidth"), std::string::npos);
  EXPECT_EQ(inside.find("setrgbcolor"), std::string::npos);
  std::fflush(plot.ps.psOut);
  // The document in progress, under its temporary name.
  const std::string page =
      plot_test::ReadFile("/proc/self/fd/" + std::to_string(OutputStreamFd(plot.ps.psOut)));
  const std::size_t label = page.rfind(body);
  const std::size_t width = page.rfind("setlinewidth", label);
  ASSERT_NE(width, std::string::npos);
  EXPECT_EQ(page.substr(width - 5, 5), "1.42 ") << page.substr(width - 60, 80);
}

// A proportional font (SD spacing 1) keeps the PostScript faces; command
// files know no UC and letter as before.
TEST_F(StrokeLabels, ProportionalAndCommandFiles) {
  {
    PlotFile plot;
    const std::string text = plot.Run(Page({"SD2,1", "PU0,0"}), {"LBAB\3"});
    EXPECT_NE(text.find("(AB) show"), std::string::npos) << text;
    EXPECT_EQ(text.find("gsave"), std::string::npos);
    // SD 2,0 goes back to the stroke font.
    EXPECT_NE(plot_test::Capture(plot.ps, {"SD2,0", "LBAB\3"}).find("gsave"), std::string::npos);
  }
  plot_test::TestPlot plot(/*copy=*/true);
  plot_test::Exec(plot.ps, Page({"PU0,0"}));
  EXPECT_EQ(plot_test::Capture(plot.ps, {"UC99,4,0"}), "");
  EXPECT_EQ(plot_test::Capture(plot.ps, {"LBA@"}).find("gsave"), std::string::npos);
  plot.Finish();
  EXPECT_EQ(plot.Copy().find("UC"), std::string::npos);
}

// Every byte of every character set draws something or keeps its cell; the
// page stays valid.
TEST_F(StrokeLabels, EveryCharacterOfEverySet) {
  for (const char* set : {"CS0", "CS7", "CS14"}) {
    SCOPED_TRACE(set);
    PlotFile plot;
    std::string label = "LB";
    for (int c = 32; c < 256; ++c) {
      if (c != 127) label += static_cast<char>(c);
    }
    label += '\3';
    plot.Run(Page({"SP1", "PU0,0", set}), {label});
    EXPECT_NEAR(plot.ps.penX, 223 * 1.5 * kW, 0.01);
  }
}

}  // namespace
