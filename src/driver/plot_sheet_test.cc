// The sheets of plot files' pages: the plotter's sheet that PS gives, laid
// as a plotter lays it; the extent of the ink without one; the paper the
// user names (-S); and what very large sheets become in PDF and PNG.
//
// Hand figures: a plotter unit is 0.070866 pt; the margin around the ink is
// 5 mm = 5 / 0.3527 = 14.176354 pt; PW0.5 draws 0.5 mm = 1.417635 pt wide,
// so the ink reaches 0.708818 pt beyond the pen's path, and a sheet that
// fits the ink is the path's extent plus 1.417635 + 2 x 14.176354 =
// 29.770343 pt each way, its origin 14.885171 pt inside the ink's corner.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "hpgl/plot_test_util.h"

namespace {

constexpr double kPt = 0.070866;         // per plotter unit
constexpr double kAround = 29.770343;    // pen width and both margins
constexpr double kInside = 14.885171;    // margin and half the pen width

using plot_test::ReadFile;
using plot_test::ScratchDir;

// Converts `plot` as a plot file with the options; the console's error
// stream is returned.
std::string convert(const ScratchDir& dir, const std::string& plot,
                    const std::vector<std::string>& options) {
  std::ofstream(dir / "in.plt", std::ios::binary) << plot;
  std::vector<std::string> strings{"korvid", "-P"};
  strings.insert(strings.end(), options.begin(), options.end());
  strings.push_back(dir / "in.plt");
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  RunContext ctx;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(KorvidMain(ctx, static_cast<int>(strings.size()), argv.data()), 0);
  (void)testing::internal::GetCapturedStdout();
  return testing::internal::GetCapturedStderr();
}

// Every page's sheet as its PostScript names it, and where the plot frame
// lies on it ("x y translate", "s s scale"; 0 0 and 1 when absent).
struct PageSheet {
  double width = 0, height = 0;
  double x = 0, y = 0, scale = 1;
};

std::vector<PageSheet> sheets_of(const std::string& ps) {
  std::vector<PageSheet> pages;
  std::istringstream in(ps);
  std::smatch m;
  const std::regex size(R"(<< /PageSize \[([-0-9.]+) ([-0-9.]+)\] >> setpagedevice)");
  const std::regex move(R"(([-0-9.]+) ([-0-9.]+) translate)");
  const std::regex scale(R"(([-0-9.]+) [-0-9.]+ scale)");
  bool inSetup = false;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_match(line, m, size)) {
      pages.push_back({std::stod(m[1]), std::stod(m[2])});
      inSetup = true;
    } else if (inSetup && std::regex_match(line, m, move)) {
      pages.back().x = std::stod(m[1]);
      pages.back().y = std::stod(m[2]);
    } else if (inSetup && std::regex_match(line, m, scale)) {
      pages.back().scale = std::stod(m[1]);
    } else if (line == "1 setlinecap") {
      inSetup = false;
    }
  }
  return pages;
}

void expect_sheet(const PageSheet& got, const PageSheet& want) {
  EXPECT_NEAR(got.width, want.width, 0.006);
  EXPECT_NEAR(got.height, want.height, 0.006);
  EXPECT_NEAR(got.x, want.x, 0.006);
  EXPECT_NEAR(got.y, want.y, 0.006);
  EXPECT_NEAR(got.scale, want.scale, 1e-7);
}

struct SheetCase {
  const char* name;
  const char* plot;
  std::vector<PageSheet> sheets;
};

TEST(PlotSheet, EachPageOnTheSheetItsPlotterUsed) {
  const std::vector<SheetCase> cases = {
      // Origin in the middle of the paper: 8000 x 6000 pu about it.
      {"centred origin", "IN;SP1;PW0.5;PU-4000,-3000;PD4000,-3000,4000,3000,-4000,3000,-4000,-3000;",
       {{8000 * kPt + kAround, 6000 * kPt + kAround, 4000 * kPt + kInside,
         3000 * kPt + kInside}}},
      // An A1 frame without PS: beyond A4, all of it on its sheet.
      {"A1 frame, no PS", "IN;SP1;PW0.5;PU0,0;PD30000,0,30000,20000,0,20000,0,0;",
       {{30000 * kPt + kAround, 20000 * kPt + kAround, kInside, kInside}}},
      // PS names the A1 sheet's short side first; the frame runs 33000
      // along X, so the sheet lies with its long side along X.
      {"A1 by PS, length the shorter side",
       "IN;PS23760,33640;SP1;PU0,0;PD33000,0,33000,23000,0,23000,0,0;",
       {{33640 * kPt, 23760 * kPt}}},
      {"A2 by PS", "IN;PS16800,23760;SP1;PU0,0;PD23000,0,23000,16000;",
       {{23760 * kPt, 16800 * kPt}}},
      {"roll by PS", "IN;PS60000,33640;SP1;PU0,0;PD59000,0;", {{60000 * kPt, 33640 * kPt}}},
      // Two pages, each its own extent: a corner, then a line left of and
      // below the origin (a line of no width across: only pen and margins).
      {"two pages", "IN;SP1;PW0.5;PU0,0;PD4000,0,4000,2000;PG;PU-1000,-1000;PD-1000,9000;",
       {{4000 * kPt + kAround, 2000 * kPt + kAround, kInside, kInside},
        {kAround, 10000 * kPt + kAround, 1000 * kPt + kInside, 1000 * kPt + kInside}}},
  };
  for (const SheetCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    (void)convert(dir, c.plot, {"-p" + (dir / "out.ps")});
    const std::vector<PageSheet> got = sheets_of(ReadFile(dir / "out.ps"));
    ASSERT_EQ(got.size(), c.sheets.size());
    for (std::size_t i = 0; i < got.size(); ++i) expect_sheet(got[i], c.sheets[i]);
  }
}

// -S: the drawing fitted onto a named paper and centred, or at true size.
TEST(PlotSheet, NamedPaperFitsOrHoldsTheDrawing) {
  // An A0-sized frame: 46000 x 33000 pu plus pen and margins.
  const char* a0 = "IN;SP1;PW0.5;PU0,0;PD46000,0,46000,33000,0,33000,0,0;";
  const double w = 46000 * kPt + kAround, h = 33000 * kPt + kAround;
  // Papers are exact to the point: 72 points to the inch.
  const double a4Short = 210 * 72 / 25.4, a4Long = 297 * 72 / 25.4;
  struct PaperCase {
    const char* option;
    double width, height, scale;
  };
  const PaperCase cases[] = {
      {"-Sa4", a4Short, a4Long, std::min(a4Short / w, a4Long / h)},
      {"-SA4,landscape", a4Long, a4Short, std::min(a4Long / w, a4Short / h)},
      {"-Sa4,1:1", a4Short, a4Long, 1},
  };
  for (const PaperCase& c : cases) {
    SCOPED_TRACE(c.option);
    ScratchDir dir;
    (void)convert(dir, a0, {c.option, "-p" + (dir / "out.ps")});
    const std::vector<PageSheet> got = sheets_of(ReadFile(dir / "out.ps"));
    ASSERT_EQ(got.size(), 1u);
    // Centred: the ink's box with its margin, from -kInside on each axis,
    // has its corner at ((paper - s * w) / 2, (paper - s * h) / 2).
    const double x = (c.width - c.scale * w) / 2 + c.scale * (kInside);
    const double y = (c.height - c.scale * h) / 2 + c.scale * (kInside);
    EXPECT_NEAR(got[0].width, c.width, 0.006);
    EXPECT_NEAR(got[0].height, c.height, 0.006);
    // Within what the hand figures' six decimals allow.
    EXPECT_NEAR(got[0].scale, c.scale, 1e-7);
    EXPECT_NEAR(got[0].x, x, 0.006);
    EXPECT_NEAR(got[0].y, y, 0.006);
  }
}

#ifdef KORVID_HAVE_CAIRO

// A 15 m marker: 600000 x 36000 pu = 42519.6 x 2551.176 pt. PDF writes it
// in units of 3 points (42519.6 / 14400 = 2.95); PNG at 150 dpi would be
// 88583 pixels long, so it takes the highest whole resolution within 20000
// pixels a side: floor(20000 * 72 / 42519.6) = 33 dpi, 19488 x 1169 pixels.
TEST(PlotSheet, AMarkerStaysWholeInPdfAndPng) {
  const char* marker = "IN;PS600000,36000;SP1;PU0,0;PD600000,0,600000,36000,0,36000,0,0;";
  ScratchDir dir;
  const std::string pdfNote = convert(dir, marker, {"-p" + (dir / "m.pdf")});
  const std::string pdf = ReadFile(dir / "m.pdf");
  EXPECT_NE(pdf.find("/MediaBox [0 0 14173.2 850.392] /UserUnit 3"), std::string::npos);
  EXPECT_NE(pdfNote.find("korvid: Seite 1: PDF-Seite in Einheiten von 3 Punkten (UserUnit)"),
            std::string::npos)
      << pdfNote;

  const std::string pngNote = convert(dir, marker, {"-p" + (dir / "m-%d.png")});
  EXPECT_NE(pngNote.find("korvid: Seite 1: PNG-Seite mit 33 dpi"), std::string::npos) << pngNote;
  const std::string head = ReadFile(dir / "m-1.png").substr(0, 24);
  ASSERT_EQ(head.size(), 24u);
  const auto be32 = [&head](std::size_t at) {
    return (static_cast<unsigned char>(head[at]) << 24) |
           (static_cast<unsigned char>(head[at + 1]) << 16) |
           (static_cast<unsigned char>(head[at + 2]) << 8) |
           static_cast<unsigned char>(head[at + 3]);
  };
  EXPECT_EQ(be32(16), 19488);
  EXPECT_EQ(be32(20), 1169);
}

#endif  // KORVID_HAVE_CAIRO

// A page held back until its ink is known goes through the temporary file
// once it outgrows memory, and comes out whole: 300,000 lines (over 4 MB
// of spool), every one of them on the page.
TEST(PlotSheet, ALargePageComesOutWhole) {
  std::string plot = "IN;SP1;PU0,0;PD";
  const int lines = 300000;
  for (int i = 1; i <= lines; ++i) {
    plot += std::to_string(i % 2 == 0 ? 0 : 1000) + "," + std::to_string(i / 100);
    plot += i == lines ? ";" : ",";
  }
  ScratchDir dir;
  (void)convert(dir, plot, {"-p" + (dir / "out.ps")});
  const std::string ps = ReadFile(dir / "out.ps");
  std::size_t count = 0;
  for (std::size_t at = ps.find(" lineto\n"); at != std::string::npos;
       at = ps.find(" lineto\n", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, static_cast<std::size_t>(lines));
  EXPECT_NE(ps.find("%%Trailer"), std::string::npos);
}

// Ink that a PS sheet cuts is said on the error stream. The sheet of
// PS4000,3000 is 283.46 x 212.60 pt; ink within 2 mm (5.67 pt) beyond it
// is no drawing cut: a line 50 pu (3.54 pt) out, with its half pen of
// 0.50 pt, stays within; 100 pu (7.09 pt) out does not.
TEST(PlotSheet, InkBeyondThePsSheetIsSaid) {
  const std::string cut =
      "korvid: Seite 1: ein Teil der Zeichnung liegt ausserhalb des Blatts von 283 x 213 pt "
      "und ist abgeschnitten, wie ein Plotter ihn abschneidet\n";
  struct Case {
    const char* name;
    const char* plot;
    bool said;
  } cases[] = {
      {"within", "PU100,100;PD3900,2900;", false},
      {"a frame on the sheet's edge", "PW1;PU0,0;PD4000,0,4000,3000,0,3000,0,0;", false},
      {"around the origin", "PU0,0;PD-1000,-1000;", true},
      {"cut by IW first", "IW0,0,2000,2000;PU0,0;PD8000,8000;", false},
      {"50 pu out", "PU-50,0;PD-50,3000;", false},
      {"100 pu out", "PU-100,0;PD-100,3000;", true},
      {"beyond the top", "PU0,0;PD2000,3100;", true},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string err =
        convert(dir, std::string("IN;PS4000,3000;SP1;") + c.plot, {"-p" + (dir / "p.ps")});
    EXPECT_EQ(err.find(cut) != std::string::npos, c.said) << c.name << ": " << err;
  }
}

// EPS pages of plot files are bounded by their ink, without a margin.
TEST(PlotSheet, EpsPagesAreBoundedByTheirInk) {
  ScratchDir dir;
  (void)convert(dir, "IN;SP1;PW0.5;PU-1000,0;PD1000,0,1000,500;",
                {"-e" + (dir / "p%d.eps")});
  const std::string eps = ReadFile(dir / "p1.eps");
  // 2000 x 500 pu plus the pen: 141.732 + 1.4176 = 143.15 by 36.85 pt.
  EXPECT_NE(eps.find("%%BoundingBox: 0 0 144 37\n"), std::string::npos) << eps.substr(0, 300);
  EXPECT_NE(eps.find("71.57 0.71 translate\n"), std::string::npos);
}

}  // namespace
