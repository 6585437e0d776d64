// A plotter's and a printer's own rules where a plot file leaves something
// unsaid: PS with a length alone, the PCL page and picture frame around
// HP-GL/2, IP with P1 alone, a pen-up move in polygon mode, PJL's
// orientation, and a file that begins with any command the interpreter runs.
//
// Each case is converted end to end and Ghostscript's bbox device measures
// the ink on the page; the expected corners are worked out by hand below
// each case. A plotter unit is 0.070866 pt; PW0.5 draws 0.5 mm =
// 1.417635 pt wide, so the ink reaches 0.708818 pt beyond the pen's path;
// a sheet that fits the ink leaves 5 mm = 14.176354 pt around it, so the
// path's corner lies kInside = 14.885171 pt inside the sheet's.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "hpgl/dialect.h"
#include "hpgl/plot_test_util.h"

namespace {

constexpr double kPt = 0.070866;      // per plotter unit
constexpr double kHalfPen = 0.708818;  // PW0.5
constexpr double kInside = 14.885171;  // margin and half the pen
constexpr double kInch = 72;
constexpr double kMargin = 14.176354;  // 5 mm

using plot_test::ReadFile;
using plot_test::ScratchDir;

// Converts `plot` (bytes as a file holds them) with -P into out.ps; returns
// the status and keeps the error stream.
int convert(const ScratchDir& dir, const std::string& plot, std::string* err = nullptr) {
  std::ofstream(dir / "in.plt", std::ios::binary) << plot;
  std::vector<std::string> strings{"korvid", "-P", "-p" + (dir / "out.ps"), dir / "in.plt"};
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  RunContext ctx;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = KorvidMain(ctx, static_cast<int>(strings.size()), argv.data());
  (void)testing::internal::GetCapturedStdout();
  const std::string e = testing::internal::GetCapturedStderr();
  if (err != nullptr) *err = e;
  return status;
}

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The page's size and the ink on the first page as Ghostscript sees it.
struct Page {
  double width = 0, height = 0;
  Box ink;
  bool inked = false;
};

Page measure(const ScratchDir& dir) {
  Page page;
  const std::string ps = ReadFile(dir / "out.ps");
  std::smatch m;
  if (std::regex_search(ps, m, std::regex(R"(<< /PageSize \[([-0-9.]+) ([-0-9.]+)\] >>)"))) {
    page.width = std::stod(m[1]);
    page.height = std::stod(m[2]);
  }
  const std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -dLastPage=1 -sDEVICE=bbox '" +
                          (dir / "out.ps") + "' 2>&1";
  std::FILE* pipe = popen(cmd.c_str(), "r");
  if (pipe == nullptr) return page;
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  EXPECT_EQ(pclose(pipe), 0) << out;
  if (std::regex_search(out, m,
                        std::regex(R"(%%HiResBoundingBox: ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+))"))) {
    page.ink = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])};
    page.inked = page.ink.x1 > page.ink.x0;
  }
  return page;
}

struct RuleCase {
  const char* name;
  std::string plot;
  double width, height;  // the page, pt
  Box ink;               // the ink on it, pt
};

// Ghostscript's bbox device counts whole pixels of its 4000 dpi raster and
// the stroke adjustment widens lines by up to a pixel: within 0.1 pt.
constexpr double kInkSlack = 0.1;

void expect_cases(const std::vector<RuleCase>& cases) {
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    std::string err;
    EXPECT_EQ(convert(dir, c.plot, &err), 0);
    // Nothing of these drawings lies beyond its sheet.
    EXPECT_EQ(err.find("is cut"), std::string::npos) << err;
    const Page page = measure(dir);
    EXPECT_NEAR(page.width, c.width, 0.01);
    EXPECT_NEAR(page.height, c.height, 0.01);
    ASSERT_TRUE(page.inked);
    EXPECT_NEAR(page.ink.x0, c.ink.x0, kInkSlack);
    EXPECT_NEAR(page.ink.y0, c.ink.y0, kInkSlack);
    EXPECT_NEAR(page.ink.x1, c.ink.x1, kInkSlack);
    EXPECT_NEAR(page.ink.y1, c.ink.y1, kInkSlack);
  }
}

const std::string kEsc = "\x1b";

TEST(PlotRules, PsWithALengthAloneKeepsTheWholeDrawing) {
  // GNU plotutils' files begin with PS10668. The box is 9000 pu high, more
  // than 0.75 x 10668 = 8001: nothing of it is cut. The sheet is 10668 pu
  // = 756.0 pt along X from the origin, and as high as the ink with its
  // margin: 9000 pu = 637.794 pt plus 2 x 14.885171.
  const double len = 10668 * kPt, h = 9000 * kPt, w = 8000 * kPt;
  expect_cases({
      {"box taller than three quarters of the length",
       "BP;IN;PS10668;SP1;PW0.5;PU0,0;PD0,9000,8000,9000,8000,0,0,0;", kInside + len,
       h + 2 * kInside,
       {kInside - kHalfPen, kInside - kHalfPen, kInside + w + kHalfPen, kInside + h + kHalfPen}},
      // Wider than the length too: the sheet grows to hold it.
      {"box longer than the length",
       "IN;PS4000;SP1;PW0.5;PU0,0;PD8000,0,8000,9000,0,9000,0,0;", w + 2 * kInside,
       h + 2 * kInside,
       {kInside - kHalfPen, kInside - kHalfPen, kInside + w + kHalfPen, kInside + h + kHalfPen}},
  });
}

TEST(PlotRules, PclPictureFrameOnItsPage) {
  // libplot's -T pcl: no page set, so a LaserJet's default: letter,
  // portrait (612 x 792 pt); the logical page lies a quarter inch inside
  // the paper's sides, the default frame is its width (8 in) and the page
  // less half an inch at top and bottom (10 in), so P1 is at (18, 36) pt.
  // PS is ignored. IP0,1016,8128,9144 is 1 in to 9 in up, 0 to 8 in
  // across: the SC square of 10000 lies at 18..594 x 108..684 pt.
  const Box libplot{18 - kHalfPen, 36 + kInch - kHalfPen, 18 + 8 * kInch + kHalfPen,
                    36 + 9 * kInch + kHalfPen};
  // A4 turned (297 x 210 mm = 841.89 x 595.276 pt), a 5 x 4 in frame whose
  // anchor is the cursor at 1 in across (300 dots) and 2 in down (600
  // dots) from the logical page's left edge and the top margin. The
  // logical page of a metric paper lies 71 dots inside: the frame's left
  // edge is at 71/300 + 1 in = 89.04 pt; its top 2.5 in below the top,
  // its bottom 4 in lower: 595.276 - 180 - 288 = 127.276 pt. SC0,10,0,10
  // over P1 and P2, the frame's corners; the square from 1 to 9 lies a
  // tenth inside the frame.
  const double a4w = 297 / 25.4 * kInch, a4h = 210 / 25.4 * kInch;
  const double fx = (71.0 / 300 + 1) * kInch, fy = a4h - 2.5 * kInch - 4 * kInch;
  const Box framed{fx + 0.5 * kInch - kHalfPen, fy + 0.4 * kInch - kHalfPen,
                   fx + 4.5 * kInch + kHalfPen, fy + 3.6 * kInch + kHalfPen};
  // gnuplot's pcl5: ESC E, landscape, HP-GL/2 in the default frame of
  // letter turned: 792 x 612 pt, a sixth of an inch inside across, half
  // an inch at top and bottom; P1 at (12, 36) pt. A line from P1 10000
  // pu to the right and 7000 up.
  const Box turned{12 - kHalfPen, 36 - kHalfPen, 12 + 10000 * kPt + kHalfPen,
                   36 + 7000 * kPt + kHalfPen};
  // A DesignJet's job enters HP-GL/2 by PJL and ESC %0B after RTL's ESC E:
  // no PCL page there, PS gives the sheet (10000 x 7000 pu).
  const Box plotter{1000 * kPt - kHalfPen, 1000 * kPt - kHalfPen, 5000 * kPt + kHalfPen,
                    1000 * kPt + kHalfPen};
  expect_cases({
      {"a plotter's HP-GL/2 after PJL",
       kEsc + "E" + kEsc + "%-12345X@PJL ENTER LANGUAGE=HPGL2\r\n" + kEsc + "E" + kEsc +
           "%0BBP;IN;PS10000,7000;SP1;PW0.5;PU1000,1000;PD5000,1000;" + kEsc + "%0A",
       10000 * kPt, 7000 * kPt, plotter},
      {"libplot, default frame on letter",
       kEsc + "%0BBP;IN;PS10668;IP0,1016,8128,9144;SC0,10000,0,10000;SP1;PW0.5;PA0,0;"
              "PD10000,0,10000,10000,0,10000,0,0;PU;" + kEsc + "%0A",
       8.5 * kInch, 11 * kInch, libplot},
      {"frame and anchor on A4 landscape",
       kEsc + "E" + kEsc + "&l26a1O" + kEsc + "*c3600x2880Y" + kEsc + "*p300x600Y" + kEsc +
           "*c0T" + kEsc + "%1BIN;SC0,10,0,10;SP1;PW0.5;PU1,1;PD9,1,9,9,1,9,1,1;" + kEsc +
           "%0A" + kEsc + "E",
       a4w, a4h, framed},
      {"gnuplot's landscape letter",
       kEsc + "E" + kEsc + "&l1X" + kEsc + "&l1O\n" + kEsc + "%0B" + kEsc +
           "%0BIN;SP1;PW0.5;PU0,0;PD10000,0,10000,7000;PU;" + kEsc + "%1A" + kEsc + "&l0H\n" +
           kEsc + "%0A" + kEsc + "E",
       11 * kInch, 8.5 * kInch, turned},
  });
}

TEST(PlotRules, PjlPortraitTurnsALandscapeSheetUpright) {
  // A DesignJet driver's A4 portrait job: PS gives the sheet landscape
  // (11882 x 8402 pu) and RO90 turns the drawing onto it. PJL says the
  // sheet is portrait: the page is 8402 x 11882 pu = 595.416 x 842.030 pt,
  // and the drawing stands upright on it. A line from (1000,1000) to
  // (7000,1000) in the turned coordinates runs left to right 1000 pu
  // above the bottom edge; a line up from (1000,1000) to (1000,10000).
  const std::string job = kEsc + "%-12345X@PJL JOB\n@PJL SET ORIENTATION = PORTRAIT\n"
                                 "@PJL ENTER LANGUAGE = HPGL2\n";
  const std::string landscapeJob = kEsc + "%-12345X@PJL SET ORIENTATION=LANDSCAPE\n"
                                          "@PJL ENTER LANGUAGE=HPGL2\n";
  expect_cases({
      {"portrait",
       job + "IN;PS11882,8402;RO90;SP1;PW0.5;PU1000,10000;PD1000,1000,7000,1000;PU;" + kEsc +
           "%-12345X",
       8402 * kPt, 11882 * kPt,
       {1000 * kPt - kHalfPen, 1000 * kPt - kHalfPen, 7000 * kPt + kHalfPen,
        10000 * kPt + kHalfPen}},
      // Landscape: the sheet as PS lays it, RO90 turns the drawing on it
      // (the turned origin at the sheet's lower right).
      {"landscape",
       landscapeJob + "IN;PS11882,8402;RO90;SP1;PW0.5;PU1000,1000;PD7000,1000;PU;", 11882 * kPt,
       8402 * kPt,
       {(11882 - 1000) * kPt - kHalfPen, 1000 * kPt - kHalfPen, (11882 - 1000) * kPt + kHalfPen,
        7000 * kPt + kHalfPen}},
      // PAPERLENGTH and PAPERWIDTH (decipoints) give the sheet where no PS
      // does: 8419 x 5953 dp = A4, 11880 x 8400 pu (1016 to 720, rounded),
      // laid with its longer side along X.
      {"paper length and width",
       kEsc + "%-12345X@PJL SET PAPERLENGTH=8419\n@PJL SET PAPERWIDTH=5953\n"
              "@PJL ENTER LANGUAGE=HPGL2\nIN;SP1;PW0.5;PU1000,1000;PD5000,1000;",
       11880 * kPt, 8400 * kPt,
       {1000 * kPt - kHalfPen, 1000 * kPt - kHalfPen, 5000 * kPt + kHalfPen,
        1000 * kPt + kHalfPen}},
  });
}

TEST(PlotRules, IpWithP1AloneMovesP2Along) {
  // P1 and P2 default to (0,0) and (9600,7200); IP400,4500 moves P2 to
  // (10000,11700): SC0,100,0,100 spans 9600 x 7200 pu, the frame's shape,
  // not the 9200 x 2700 strip up to the old P2. The sheet fits the ink.
  const double w = 9600 * kPt, h = 7200 * kPt;
  expect_cases({
      {"P1 alone",
       "IN;IP400,4500;SC0,100,0,100;SP1;PW0.5;PU0,0;PD100,0,100,100,0,100,0,0;",
       w + 2 * kInside, h + 2 * kInside,
       {kInside - kHalfPen, kInside - kHalfPen, kInside + w + kHalfPen, kInside + h + kHalfPen}},
      // P2 keeps its distance from P1 wherever an earlier IP put both.
      {"after a full IP",
       "IN;IP0,0,2000,1000;IP500,500;SC0,1,0,1;SP1;PW0.5;PU0,0;PD1,0,1,1,0,1,0,0;",
       2000 * kPt + 2 * kInside, 1000 * kPt + 2 * kInside,
       {kInside - kHalfPen, kInside - kHalfPen, kInside + 2000 * kPt + kHalfPen,
        kInside + 1000 * kPt + kHalfPen}},
  });
}

TEST(PlotRules, APenUpMoveInPolygonModeIsNoEdge) {
  // The pen stands at (2000,2000) at PM0 and goes up to (1000,2000): the
  // circle of 300 around it is the only area. Nothing reaches to x = 2000.
  const double r = 300 * kPt;
  expect_cases({
      {"move then circle", "IN;SP1;PW0.5;PU2000,2000;PM0;PU1000,2000;CI300;PM2;FP;EP;",
       2 * r + 2 * kInside, 2 * r + 2 * kInside,
       {kInside - kHalfPen, kInside - kHalfPen, kInside + 2 * r + kHalfPen,
        kInside + 2 * r + kHalfPen}},
      // PM0 with the pen far off, a pen-up move to a square's corner, FP
      // alone: the square is the whole area (a fill has no pen width).
      {"far pen, square", "IN;SP1;PU5000,5000;PM0;PU0,0;PD1000,0,1000,1000,0,1000,0,0;PM2;FP;",
       1000 * kPt + 2 * kMargin, 1000 * kPt + 2 * kMargin,
       {kMargin, kMargin, kMargin + 1000 * kPt, kMargin + 1000 * kPt}},
  });
}

TEST(PlotRules, EveryCommandTheInterpreterRunsBeginsAPlotFile) {
  // The reader accepts as a first command whatever the interpreter runs
  // for plot files: the two lists cannot drift apart.
  ScratchDir dir;
  int checked = 0;
  for (int slot = 0; slot < 26 * 26; ++slot) {
    if (kPlotFileDialect.commands->slot[slot] == nullptr) continue;
    const std::string m{static_cast<char>('A' + slot / 26), static_cast<char>('A' + slot % 26)};
    SCOPED_TRACE(m);
    std::ofstream(dir / "first.plt", std::ios::binary) << m << ";PU0,0;";
    RunContext ctx;
    EXPECT_EQ(PlotProbe(ctx, (dir / "first.plt").c_str()), 1);
    ++checked;
  }
  EXPECT_GE(checked, 100);
}

TEST(PlotRules, AFileThatBeginsWithJpIsDrawn) {
  // JP as the first command; the square after it is drawn whole.
  const double s = 1000 * kPt;
  expect_cases({
      {"JP first", "JP0,0,100,100;IN;SP1;PW0.5;PU0,0;PD1000,0,1000,1000,0,1000,0,0;",
       s + 2 * kInside, s + 2 * kInside,
       {kInside - kHalfPen, kInside - kHalfPen, kInside + s + kHalfPen, kInside + s + kHalfPen}},
  });
}

}  // namespace
