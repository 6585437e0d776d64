// PDF, SVG and PNG output: names, pages, refusals and complete files at every
// way a run ends. How the pages look is compared with the PostScript pages
// by tests/run_formats.sh.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "hpgl/hpgl.h"

namespace {

// A scratch folder, removed with everything in it at the end of the test.
class ScratchDir {
 public:
  // Lower case only: names that OF takes from the command stream must not
  // hold two capitals in a row, which the reader takes for a command.
  ScratchDir() {
    char tmpl[] = "/tmp/korvid_canvas_XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    std::string lower = tmpl;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    path_ = (lower == tmpl || std::rename(tmpl, lower.c_str()) == 0) ? lower : tmpl;
  }
  ~ScratchDir() {
    if (!path_.empty()) (void)std::system(("rm -rf '" + path_ + "'").c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

struct RunResult {
  int status = -1;
  std::string console;
};

// One korvid run on `commands` (written to in.hgl) with the given options.
RunResult run(const ScratchDir& dir, const std::string& commands,
              const std::vector<std::string>& options) {
  std::ofstream(dir / "in.hgl", std::ios::binary) << commands;
  std::vector<std::string> strings{"korvid"};
  strings.insert(strings.end(), options.begin(), options.end());
  strings.push_back(dir / "in.hgl");
  std::vector<char*> argv;
  for (std::string& s : strings) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  RunContext ctx;
  RunResult result;
  testing::internal::CaptureStdout();
  result.status = KorvidMain(ctx, static_cast<int>(strings.size()), argv.data());
  result.console = testing::internal::GetCapturedStdout();
  return result;
}

#ifdef KORVID_HAVE_CAIRO

// Pages of a PDF as cairo writes them: one "/Type /Page" object each.
int pdf_pages(const std::string& pdf) {
  const std::regex page("/Type\\s*/Page\\b(?!s)");
  return static_cast<int>(std::distance(
      std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

// A complete PDF: its header, and the end-of-file marker after the trailer.
void expect_complete_pdf(const std::string& pdf, int pages) {
  EXPECT_EQ(pdf.rfind("%PDF-", 0), 0u);
  EXPECT_NE(pdf.find("trailer"), std::string::npos);
  EXPECT_NE(pdf.find("%%EOF", pdf.size() > 8 ? pdf.size() - 8 : 0), std::string::npos);
  EXPECT_EQ(pdf_pages(pdf), pages);
}

constexpr const char* kTwoPages = "IN;SP1;PA 0,0;PD 1000,1000;LB x\x03;PG;PD 0,0;";

TEST(FileOutputTest, PdfHoldsEveryPageInOneDocument) {
  ScratchDir dir;
  const RunResult r = run(dir, kTwoPages, {"-p" + (dir / "plot.pdf")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.console, "Korvid Vers. 0.98\n7 commands processed\n");
  expect_complete_pdf(read_file(dir / "plot.pdf"), 2);
  EXPECT_FALSE(exists(dir / "plot.ps"));
}

// A plot area that does not fit on A4 gets a page of its own size, in
// points: 16000 plotter units are 16000 x 0.070866 = 1133.856 pt; A4 is
// 595.276 x 841.890 pt. The next page, back to the default size (landscape),
// is A4 standing as landscape.
TEST(FileOutputTest, LargePlotAreaGetsAPageOfItsOwnSize) {
  ScratchDir dir;
  const RunResult r = run(dir, "IN;PS16000,12000;PU0,0;PD100,0;PG;IN;PU0,0;PD100,0;",
                          {"-p" + (dir / "plot.pdf")});
  EXPECT_EQ(r.status, 0);
  const std::string pdf = read_file(dir / "plot.pdf");
  expect_complete_pdf(pdf, 2);
  const std::regex box("/MediaBox \\[ ?0 0 ([0-9.]+) ([0-9.]+) ?\\]");
  std::vector<std::pair<double, double>> sizes;
  for (auto it = std::sregex_iterator(pdf.begin(), pdf.end(), box); it != std::sregex_iterator();
       ++it) {
    sizes.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
  }
  ASSERT_EQ(sizes.size(), 2u);
  EXPECT_NEAR(sizes[0].first, 1133.856, 0.01);
  EXPECT_NEAR(sizes[0].second, 850.392, 0.01);
  EXPECT_NEAR(sizes[1].first, 841.890, 0.01);
  EXPECT_NEAR(sizes[1].second, 595.276, 0.01);

  // PNG at 150 dpi: 1133.856 x 850.392 pt are 2362 x 1772 pixels.
  const RunResult png = run(dir, "IN;PS16000,12000;PU0,0;PD100,0;", {"-p" + (dir / "p-%d.png")});
  EXPECT_EQ(png.status, 0);
  const std::string head = read_file(dir / "p-1.png").substr(0, 24);
  ASSERT_EQ(head.size(), 24u);
  auto be32 = [&head](std::size_t at) {
    return (static_cast<unsigned char>(head[at]) << 24) |
           (static_cast<unsigned char>(head[at + 1]) << 16) |
           (static_cast<unsigned char>(head[at + 2]) << 8) | static_cast<unsigned char>(head[at + 3]);
  };
  EXPECT_EQ(be32(16), 2362);
  EXPECT_EQ(be32(20), 1772);
}

// SVG and PNG pages are named like EPS pages, from the page number.
TEST(FileOutputTest, SvgAndPngPagesFollowTheNamePattern) {
  struct Case {
    const char* pattern;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"p%d.svg", "p1.svg", "p2.svg"},
      {"p-%02d.png", "p-01.png", "p-02.png"},
      {"p%%%d.png", "p%1.png", "p%2.png"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const RunResult r = run(dir, kTwoPages, {"-e" + (dir / c.pattern)});
    EXPECT_EQ(r.status, 0) << c.pattern;
    const std::string first = read_file(dir / c.first);
    const std::string second = read_file(dir / c.second);
    if (std::string(c.pattern).find(".svg") != std::string::npos) {
      EXPECT_NE(first.find("<svg"), std::string::npos) << c.first;
      // The default plot area is landscape: so is its sheet on screen.
      EXPECT_NE(first.find("width=\"841.89pt\""), std::string::npos) << c.first;
      EXPECT_NE(second.find("</svg>"), std::string::npos) << c.second;
    } else {
      // The signature, then IHDR: A4 landscape at 150 dpi, 1754 x 1240 pixels.
      for (const std::string* png : {&first, &second}) {
        ASSERT_GE(png->size(), 24u) << c.pattern;
        EXPECT_EQ(png->substr(1, 3), "PNG");
        const auto byte = [png](std::size_t i) { return static_cast<unsigned char>((*png)[i]); };
        EXPECT_EQ((byte(16) << 24) | (byte(17) << 16) | (byte(18) << 8) | byte(19), 1754);
        EXPECT_EQ((byte(20) << 24) | (byte(21) << 16) | (byte(22) << 8) | byte(23), 1240);
      }
    }
  }
}

// -r sets the PNG resolution: the page's pixels and its pHYs chunk follow.
TEST(FileOutputTest, PngResolutionOption) {
  struct Case {
    const char* option;
    int width, height;
    int dotsPerMetre;
  };
  const Case cases[] = {
      // The default plot area is landscape: A4 lies as landscape,
      // 841.890 x 595.276 pt at 300 / 72.
      {"-r300", 3508, 2480, 11811},
      {"-r72", 842, 595, 2835},
  };
  {
    // A value that is no resolution is refused before anything is written.
    ScratchDir dir;
    const RunResult r = run(dir, kTwoPages, {"-rx", "-p" + (dir / "p%d.png")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(read_file(dir / "p1.png").empty());
  }
  for (const Case& c : cases) {
    ScratchDir dir;
    const RunResult r = run(dir, kTwoPages, {c.option, "-p" + (dir / "p%d.png")});
    EXPECT_EQ(r.status, 0);
    const std::string png = read_file(dir / "p2.png");
    ASSERT_GE(png.size(), 33u) << c.option;
    const auto word = [&png](std::size_t i) {
      return (static_cast<unsigned char>(png[i]) << 24) | (static_cast<unsigned char>(png[i + 1]) << 16) |
             (static_cast<unsigned char>(png[i + 2]) << 8) | static_cast<unsigned char>(png[i + 3]);
    };
    EXPECT_EQ(word(16), c.width) << c.option;
    EXPECT_EQ(word(20), c.height) << c.option;
    const std::size_t phys = png.find("pHYs");
    ASSERT_NE(phys, std::string::npos) << c.option;
    EXPECT_EQ(word(phys + 4), c.dotsPerMetre) << c.option;
    EXPECT_EQ(word(phys + 8), c.dotsPerMetre) << c.option;
  }
}

// A name without a page number serves every page: the last one stays.
TEST(FileOutputTest, PageFileWithoutNumberHoldsTheLastPage) {
  ScratchDir dir;
  const RunResult r = run(dir, "IN;PA 0,0;PD 10,10;PG;LB only on page two\x03;",
                          {"-p" + (dir / "page.svg")});
  EXPECT_EQ(r.status, 0);
  const std::string svg = read_file(dir / "page.svg");
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  EXPECT_FALSE(exists(dir / "page2.svg"));
}

// Refused like an unwritable PostScript name: message and status 1.
TEST(FileOutputTest, RefusedNamesEndTheRunWithStatusOne) {
  const char* names[] = {"bad%s.png", "bad%d%d.svg", "bad%f.png", "nodir/x.pdf",
                         "nodir/x%d.png", "nodir/x.svg"};
  for (const char* name : names) {
    ScratchDir dir;
    const RunResult r = run(dir, "IN;PD 1,1;", {"-p" + (dir / name)});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.console.find("nicht beschreibbar!"), std::string::npos) << name;
  }
}

// Every way a run ends leaves a complete document.
TEST(FileOutputTest, PdfIsCompleteWhereverTheRunStops) {
  struct Case {
    const char* what;
    std::string commands;
    int status;
  };
  const Case cases[] = {
      {"command error", "IN;PA 0,0;PD 100,100;GD x 1;PD 0,0;", 1},
      {"unreadable include", "IN;PU 0,0;PD 5,5;IFmissing.hgl;PU 1,1;", 0},
      {"overflow", "IN;PU0,0;PD" + std::string(9000, '1'), 1},
      {"nothing drawn", "IN;", 0},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const RunResult r = run(dir, c.commands, {"-p" + (dir / "stop.pdf")});
    EXPECT_EQ(r.status, c.status) << c.what;
    // A document without a page has no place in PDF: cairo gives it one
    // empty page.
    expect_complete_pdf(read_file(dir / "stop.pdf"), 1);
  }
}

// OF switches kinds in the middle of a run; each file is finished.
TEST(FileOutputTest, OfMovesFromPostScriptToPdfAndBack) {
  ScratchDir dir;
  const std::string commands = "IN;PA 0,0;PD 100,100;OF" + (dir / "mid.pdf") +
                               ";PD 200,200;PG;PD 300,300;OF" + (dir / "end.ps") +
                               ";PD 0,0;";
  const RunResult r = run(dir, commands, {"-p" + (dir / "start.ps")});
  EXPECT_EQ(r.status, 0);
  const std::string start = read_file(dir / "start.ps");
  EXPECT_NE(start.find("%%Trailer\n%%Pages: 1\n"), std::string::npos);
  expect_complete_pdf(read_file(dir / "mid.pdf"), 2);
  const std::string end = read_file(dir / "end.ps");
  EXPECT_EQ(end.rfind("%!PS-Adobe-2.0\n", 0), 0u);
  EXPECT_NE(end.find("%%Page: 3 4\n"), std::string::npos);
}

// Labels, rasters and bad numbers draw without a crash and leave a file.
TEST(FileOutputTest, AwkwardInputStillGivesFiles) {
  const char* kinds[] = {"a.pdf", "a%d.svg", "a%d.png"};
  const std::string commands =
      "IN;SP2;PA 0,0;PD 1e30,-1e30,nan,inf;DI 0,0;LO 15;LB ^a^o^u^A^O^U^m^s^2^3 (x)\\\x03;"
      "SI 0,0;LB tiny\x03;PW -1;LT 1,1e-9,1;PD 10,10;IW 5,5,1,1;PD 3,3;IW;"
      "PM0;PD 1,1;PM1;PU 5,5;PD 6,6;PM2;FT 10,150;FP;EP;"
      "GD f 2 0 1 3 0 1 2;GI f 0 i j\n0 1 2\n3 4 5\nGCf 1 4;CP 2,2;CI 100;";
  for (const char* kind : kinds) {
    ScratchDir dir;
    const RunResult r = run(dir, commands, {"-p" + (dir / kind)});
    EXPECT_EQ(r.status, 0) << kind;
    const std::string first = std::string(kind) == "a.pdf" ? "a.pdf"
                              : std::string(kind) == "a%d.svg" ? "a1.svg" : "a1.png";
    EXPECT_GT(read_file(dir / first).size(), 100u) << kind;
  }
}

#else  // no cairo

TEST(FileOutputTest, WithoutCairoTheNamesAreRefused) {
  for (const char* name : {"x.pdf", "x%d.svg", "x%d.png"}) {
    ScratchDir dir;
    const RunResult r = run(dir, "IN;PD 1,1;", {"-p" + (dir / name)});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_NE(r.console.find("ohne cairo"), std::string::npos) << name;
    EXPECT_NE(r.console.find("nicht beschreibbar!"), std::string::npos) << name;
  }
}

#endif

}  // namespace
