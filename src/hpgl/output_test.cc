// Tests of the output files and the document frame: OpenOutput, OF,
// BeginPage, PG, FinishPlot, FinishCopy and the EPS name pattern.
#include <sys/stat.h>

#include <algorithm>
#include <regex>

#include "context/console.h"
#include "hpgl/plot_test_util.h"

namespace {

using plot_test::FileExists;
using plot_test::GhostscriptAccepts;
using plot_test::Lines;
using plot_test::ReadFile;
using plot_test::Exec;
using plot_test::ScratchDir;

// This matches what HpglPG writes to the copy for each page, without the newline that follows it
// there.
constexpr const char* kPageEnd = "PG;\033%0A\f\033%1B";

std::size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// Opens `name` in `dir`, runs the commands and finishes the output.
std::string Produce(const ScratchDir& dir, const std::string& name,
                    const std::vector<std::string>& commands) {
  PlotState ps;
  ps.fixedDate = plot_test::kTestDate;
  // Every later step assumes the output opened; a failed open would make the file read at the end
  // empty or missing.
  EXPECT_EQ(OpenOutput(ps, (dir / name).c_str()), 0);
  Exec(ps, commands);
  // FinishCopy comes before FinishPlot because the page that FinishPlot ends would otherwise also
  // reach the copy. Both streams are closed here, which flushes their 256 KB buffers, so the file
  // is read only afterwards.
  FinishCopy(ps);
  FinishPlot(ps);
  return ReadFile(dir / name);
}

TEST(Output, DocumentFrame) {
  plot_test::TestPlot plot;
  // A second IN on an open page changes no output state and writes nothing.
  Exec(plot.ps, {"IN", "PA 0,0", "IN"});
  // The second IN leaves the page open; no second header or page start is written.
  EXPECT_EQ(plot.ps.outState, kOutPageOpen);
  std::vector<std::string> lines = Lines(plot.Finish());
  const std::vector<std::string> head = {
      "%!PS-Adobe-2.0", "%%Creator: RAVURI", "%%Title: HPGL-Grafik",
      "%%CreationDate: Thu Jan  1 00:00:00 1970", "%%Pages: (atend)",
      "%%DocumentFonts: Courier ", "%%EndComments"};
  const std::vector<std::string> tail = {
      "1 setlinecap", "%%Page: 0 1", "/Courier findfont 20 scalefont setfont",
      "42.6 761.2 translate -90 rotate", "1 setlinecap", "0.0000 0.0000 moveto",
      "stroke", "showpage", "%%Trailer", "%%Pages: 1"};
  // The header is 7 lines, the prolog 43 and the tail 10; only these totals match a single page
  // with one moveto and one stroke.
  ASSERT_EQ(lines.size(), head.size() + 43 + tail.size());
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), head);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 10, lines.end()), tail);
  // The prolog: 43 lines; line 24 ends in a blank, line 37 is empty.
  EXPECT_EQ(lines[7], "%%BeginProcSet: MYproc.ps 1.0");
  // Index 23 is the prolog's 24th line, counted from lines[7]; its trailing blank must survive.
  EXPECT_EQ(lines[7 + 23], "  getinterval cvn exch FontDirectory 2 index known ");
  EXPECT_EQ(lines[7 + 35], "%%EndProlog");
  EXPECT_EQ(lines[7 + 36], "");
  EXPECT_EQ(lines[7 + 42], "%%EndSetup");
}

TEST(Output, NoPageLeavesAnEmptyFile) {
  ScratchDir dir;
  // No command here draws, so BeginPage never runs and no header is written; the file that
  // OpenOutput created stays empty.
  EXPECT_EQ(Produce(dir, "a.ps", {"IN", "PS 12000", "DT;", "IN"}), "");
  EXPECT_TRUE(FileExists(dir / "a.ps"));
  // An EPS pattern opens the first page's file at once, p1.eps, so the file exists even with no
  // page in it.
  EXPECT_EQ(Produce(dir, "p%d.eps", {"IN"}), "");
  EXPECT_TRUE(FileExists(dir / "p1.eps"));
}

TEST(Output, FontCommentCarriesTheLatestIn) {
  ScratchDir dir;
  const std::pair<std::vector<std::string>, const char*> cases[] = {
      {{"IN", "PA"}, "%%DocumentFonts: Courier "},
      {{"INA", "INB;", "PA"}, "%%DocumentFonts: Courier B;"},
      // A comment ends at the line end: the text is cut at a control character.
      {{"IN x\nshowpage", "PA"}, "%%DocumentFonts: Courier  x"},
  };
  for (const auto& [commands, expected] : cases) {
    // Each case reopens f.ps, replacing the previous case's file.
    std::vector<std::string> lines = Lines(Produce(dir, "f.ps", commands));
    EXPECT_EQ(Count(lines, expected), 1u) << expected;
    EXPECT_TRUE(GhostscriptAccepts(dir / "f.ps"));
  }
}

TEST(Output, PagesAndTrailer) {
  plot_test::TestPlot plot;
  // PG after PG gives an empty page; a final PG adds no page at the end.
  Exec(plot.ps, {"IN", "PA 0,0", "PG", "PG", "PD 10,10", "IN", "PG"});
  std::vector<std::string> lines = Lines(plot.Finish());
  EXPECT_EQ(Count(lines, "%!PS-Adobe-2.0"), 1u);
  EXPECT_EQ(Count(lines, "%%Page: 0 1"), 1u);
  EXPECT_EQ(Count(lines, "%%Page: 1 2"), 1u);
  EXPECT_EQ(Count(lines, "%%Page: 2 3"), 1u);
  EXPECT_EQ(Count(lines, "showpage"), 3u);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "showpage");
  EXPECT_EQ(lines[lines.size() - 2], "%%Trailer");
  EXPECT_EQ(lines[lines.size() - 1], "%%Pages: 3");
}

TEST(Output, ManyPages) {
  plot_test::TestPlot plot;
  // Each PG both begins and ends a page, so 10000 of them give 10000 pages and a trailer count of
  // that size.
  std::vector<std::string> commands(10000, "PG");
  Exec(plot.ps, commands);
  std::vector<std::string> lines = Lines(plot.Finish());
  EXPECT_EQ(Count(lines, "showpage"), 10000u);
  EXPECT_EQ(lines.back(), "%%Pages: 10000");
}

TEST(Output, EpsFilePerPage) {
  ScratchDir dir;
  PlotState ps;
  ps.fixedDate = plot_test::kTestDate;
  ASSERT_EQ(OpenOutput(ps, (dir / "p%d.eps").c_str()), 0);
  EXPECT_TRUE(ps.epsMode);
  // psName keeps the pattern, and BeginPage forms each later page's file name from it.
  EXPECT_EQ(std::string(ps.psName), dir / "p%d.eps");
  Exec(ps, {"IN", "PA 0,0", "PG"});
  // In EPS mode PG closes the page's stream; the next page opens its own file.
  EXPECT_EQ(ps.psOut, nullptr);
  EXPECT_EQ(ps.outState, kOutBetweenPages);
  // Drawing after PG runs BeginPage, which forms p2.eps from the pattern and writes a new header.
  Exec(ps, {"PA 100,0"});
  EXPECT_EQ(ps.outState, kOutPageOpen);
  FinishPlot(ps);
  for (const char* name : {"p1.eps", "p2.eps"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> lines = Lines(ReadFile(dir / name));
    // p1.eps ends with a moveto and a stroke from PG; p2.eps ends with only a moveto, since
    // FinishPlot strokes only when pathState is above 1.
    ASSERT_EQ(lines.size(), 7u + 43u + 1u + (name[1] == '1' ? 2u : 1u));
    EXPECT_EQ(lines[0], "%!PS-Adobe-2.0 EPSF-1.2");
    EXPECT_EQ(lines[3], "%%CreationDate: Thu Jan  1 00:00:00 1970");
    EXPECT_EQ(lines[4], "%%BoundingBox: 0 0 680 510");
    EXPECT_EQ(lines[5], "%%DocumentFonts: Courier ");
    EXPECT_EQ(lines[6], "%%EndComments");
    EXPECT_EQ(lines[7 + 43], "1 setlinecap");
    // EPS pages never get showpage, whether PG or FinishPlot ends them.
    EXPECT_EQ(Count(lines, "showpage"), 0u);
    EXPECT_TRUE(GhostscriptAccepts(dir / name));
  }
  // 100 plotter units come out as 7.0866 in the page's coordinates.
  EXPECT_EQ(Lines(ReadFile(dir / "p2.eps")).back(), "7.0866 0.0000 moveto");
}

TEST(Output, EpsNameWithoutConversionIsReused) {
  ScratchDir dir;
  // Without a conversion, FormatEpsName gives page 2 the same name, so page 2 reopens p.eps and
  // replaces page 1.
  Produce(dir, "p.eps", {"IN", "PA 0,0", "PG", "PA 100,0"});
  std::vector<std::string> lines = Lines(ReadFile(dir / "p.eps"));
  EXPECT_EQ(Count(lines, "7.0866 0.0000 moveto"), 1u);
  EXPECT_EQ(Count(lines, "0.0000 0.0000 moveto"), 0u);
}

TEST(Output, NamesWithoutExtensionBecomeEps) {
  ScratchDir dir;
  ASSERT_EQ(mkdir((dir / "out.d").c_str(), 0755), 0);
  // In "out.d/plot" the last dot comes before the last slash, so the name counts as having no
  // extension and gets ".eps".
  Produce(dir, "plot", {"PA 0,0"});
  Produce(dir, "out.d/plot", {"PA 0,0"});
  // The backslash becomes a slash before opening, so back.ps lands inside out.d.
  Produce(dir, "out.d\\back.ps", {"PA 0,0"});
  EXPECT_TRUE(FileExists(dir / "plot.eps"));
  EXPECT_TRUE(FileExists(dir / "out.d/plot.eps"));
  EXPECT_TRUE(FileExists(dir / "out.d/back.ps"));
  EXPECT_TRUE(GhostscriptAccepts(dir / "out.d/plot.eps"));
}

TEST(Output, EpsNamePattern) {
  const struct {
    const char* pattern;
    int page;
    const char* expected;  // nullptr: refused
  } cases[] = {
      {"p%d.eps", 1, "p1.eps"},
      {"plot%02d.eps", 3, "plot03.eps"},
      {"a%%b%i.eps", 7, "a%b7.eps"},
      {"%-3u.eps", 7, "7  .eps"},
      {"%+d.eps", 7, "+7.eps"},
      {"%+04d.eps", 7, "+007.eps"},
      {"%+u.eps", 7, "7.eps"},
      {"% 3u.eps", 7, "  7.eps"},
      {"% d.eps", 7, " 7.eps"},
      {"p.eps", 9, "p.eps"},
      {"%s.eps", 1, nullptr},
      {"%d%d.eps", 1, nullptr},
      {"%n.eps", 1, nullptr},
      {"%1$d.eps", 1, nullptr},
      {"%100d.eps", 1, nullptr},
      {"%ld.eps", 1, nullptr},
      {"p%", 1, nullptr},
      {"abcdefghijklmnopqrstuvwxyz%99d.eps", 1, nullptr},  // too long for a name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    char name[kWorkNameMax];
    // Refusals are: a second conversion, a width of three digits, any conversion letter other than
    // d, i or u (which covers %s, %n, %ld and %1$d), a '%' at the end of the pattern, and a result
    // that does not fit the buffer.
    bool ok = FormatEpsName(c.pattern, c.page, name, sizeof name);
    EXPECT_EQ(ok, c.expected != nullptr);
    // A refused pattern leaves no text to compare.
    if (ok && c.expected != nullptr) {
      EXPECT_STREQ(name, c.expected);
    }
  }
}

TEST(Output, RefusedAndUnopenableNames) {
  ScratchDir dir;
  // Names that would replace the PostScript output leave the state at -1;
  // the others keep the output's progress.
  const std::pair<std::string, int> names[] = {
      {dir / "p%s.eps", kOutOpening},     {dir / "p%d%d.eps", kOutOpening},
      {dir / "missing/x.ps", kOutOpening}, {dir / "missing/x.hgl", kOutOpened},
      {dir / std::string(200, 'n') + ".ps", kOutOpened}};
  for (const auto& [name, state] : names) {
    SCOPED_TRACE(name);
    PlotState ps;
    // The .hgl copy and the name too long for the work copy return through keep_progress; the
    // others fail after the PostScript output was given up, leaving kOutOpening.
    EXPECT_EQ(OpenOutput(ps, name.c_str()), -1);
    EXPECT_EQ(ps.outState, state);
    // Drawing without a stream is harmless.
    Exec(ps, {"IN", "PA 0,0", "PD 10,10", "LT 2", "SP 1", "CI 5", "PG", "PA 1,1"});
    FinishCopy(ps);
    FinishPlot(ps);
  }
  // The refused pattern formed no page name, so no first page file was made.
  EXPECT_FALSE(FileExists(dir / "p1.eps"));
}

TEST(Output, PlainNamesOnlyRefusesDirectories) {
  ScratchDir dir;
  PlotState ps;
  FileSandbox sandbox;
  sandbox.plainNamesOnly = true;
  ps.sandbox = &sandbox;
  // plainNamesOnly refuses this name because it holds a directory part.
  EXPECT_EQ(OpenOutput(ps, (dir / "x.ps").c_str()), -1);
  EXPECT_FALSE(FileExists(dir / "x.ps"));
  // A "\" is a "/" to the sandbox as it is to the name.
  EXPECT_EQ(OpenOutput(ps, "..\\x.ps"), -1);
}

TEST(Output, PageOfTinyCharactersStillShowsText) {
  plot_test::TestPlot plot;
  Exec(plot.ps, {"IN", "SI 0.001,0.001", "PG", "PA 10,10", "LBx"});
  // Finish has Ghostscript measure and show the label on the second page.
  std::vector<std::string> lines = Lines(plot.Finish());
  // A character width this small truncates the font size to 0, which BeginPage raises to 1. SI
  // comes before either page begins, so both pages use scale 1.
  EXPECT_EQ(Count(lines, "/Courier findfont 1 scalefont setfont"), 2u);
}

TEST(Output, UnknownExtensionOpensNothing) {
  ScratchDir dir;
  PlotState ps;
  // ".txt" names no known file kind, so OpenOutput returns 0 and opens nothing.
  EXPECT_EQ(OpenOutput(ps, (dir / "x.txt").c_str()), 0);
  // The extension comparison is case-sensitive: ".EPS" is not taken for EPS and opens nothing
  // either.
  EXPECT_EQ(OpenOutput(ps, (dir / "x.EPS").c_str()), 0);
  EXPECT_EQ(ps.outState, kOutOpened);
  Exec(ps, {"IN", "PA 0,0", "PD 10,10", "PG", "PD 1,1"});
  FinishPlot(ps);
  EXPECT_FALSE(FileExists(dir / "x.txt"));
  EXPECT_FALSE(FileExists(dir / "x.EPS"));
}

// A page whose file cannot be opened ends the run with status 1; the page
// before it is whole and nothing follows.
TEST(Output, UnopenableEpsPageEndsTheRun) {
  ScratchDir dir;
  ASSERT_EQ(mkdir((dir / "s1").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "s3").c_str(), 0755), 0);
  PlotState ps;
  // s1 and s3 exist but s2 does not, so page 2's file cannot be opened.
  ASSERT_EQ(OpenOutput(ps, (dir / "s%d/p.eps").c_str()), 0);
  Exec(ps, {"IN", "PA 0,0", "PG"});
  int status = 0;
  // With no input label set, the message has no prefix, and the whole text can be compared.
  testing::internal::CaptureStderr();
  try {
    Exec(ps, {"PA 10,0", "PD 20,0", "PG", "PA 30,0", "PG"});
  } catch (const RunExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Seite 2: Datei " + (dir / "s2/p.eps") + " nicht beschreibbar (Ordner fehlt)!\n");
  EXPECT_EQ(status, 1);
  // The throw comes from BeginPage, before PG counts page 2, so the count stays at the one
  // finished page.
  EXPECT_EQ(ps.pageNo, 1);
  FinishPlot(ps);
  EXPECT_TRUE(GhostscriptAccepts({dir / "s1/p.eps"}));
  // The run stops at page 2, so page 3's file is never opened.
  EXPECT_FALSE(FileExists(dir / "s3/p.eps"));
}

TEST(Output, CopyOpenedMidDocumentKeepsTheDocument) {
  ScratchDir dir;
  PlotState ps;
  ASSERT_EQ(OpenOutput(ps, (dir / "a.ps").c_str()), 0);
  Exec(ps, {"IN", "PA 0,0"});
  // A .hgl name leaves the PostScript document alone, so the page stays open and no second header
  // is written.
  HpglInterpret(ps, "OF", (dir / "a.hgl").c_str());
  EXPECT_EQ(ps.outState, kOutPageOpen);
  Exec(ps, {"PA 10,10"});
  FinishCopy(ps);
  FinishPlot(ps);
  std::vector<std::string> lines = Lines(ReadFile(dir / "a.ps"));
  EXPECT_EQ(Count(lines, "%!PS-Adobe-2.0"), 1u);
  EXPECT_EQ(Count(lines, "%%Page: 0 1"), 1u);
  // The copy holds only the commands that came after it was opened, followed by FinishCopy's
  // closing line.
  EXPECT_EQ(ReadFile(dir / "a.hgl"), "PA 10,10\n\033%0A\n");
  EXPECT_TRUE(GhostscriptAccepts(dir / "a.ps"));
}

TEST(Output, NewDocumentFinishesThePreviousOne) {
  ScratchDir dir;
  PlotState ps;
  ASSERT_EQ(OpenOutput(ps, (dir / "a.ps").c_str()), 0);
  Exec(ps, {"IN", "PA 0,0", "PD 10,10"});
  // Opening b.ps first finishes a.ps with its stroke, page end and trailer.
  HpglInterpret(ps, "OF", (dir / "b.ps").c_str());
  EXPECT_EQ(ps.outState, kOutOpened);
  Exec(ps, {"PA 0,0"});
  FinishPlot(ps);
  std::vector<std::string> a = Lines(ReadFile(dir / "a.ps"));
  ASSERT_GE(a.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(a.end() - 4, a.end()),
            (std::vector<std::string>{"stroke", "showpage", "%%Trailer", "%%Pages: 1"}));
  std::vector<std::string> b = Lines(ReadFile(dir / "b.ps"));
  EXPECT_EQ(Count(b, "%!PS-Adobe-2.0"), 1u);
  // pageNo is not reset by a new document, so b.ps's first page is labelled 1 2.
  EXPECT_EQ(Count(b, "%%Page: 1 2"), 1u);  // the page counter runs on
  EXPECT_TRUE(GhostscriptAccepts({dir / "a.ps", dir / "b.ps"}));
}

TEST(Output, ReplacedDocumentEndsAsItsOwnKind) {
  ScratchDir dir;
  {
    // A PostScript document replaced by EPS output still gets its page end
    // and trailer; the EPS name was formed before that page was counted.
    PlotState ps;
    ps.fixedDate = plot_test::kTestDate;
    ASSERT_EQ(OpenOutput(ps, (dir / "a.ps").c_str()), 0);
    Exec(ps, {"IN", "PA 0,0", "PD 10,10"});
    // The EPS name uses pageNo+1 taken before finish_previous ends a.ps's page, so the file is
    // b1.eps even though pageNo is 1 afterwards.
    HpglInterpret(ps, "OF", (dir / "b%d.eps").c_str());
    EXPECT_TRUE(ps.epsMode);
    EXPECT_EQ(ps.pageNo, 1);
    Exec(ps, {"PU 0,0"});
    FinishPlot(ps);
    std::vector<std::string> a = Lines(ReadFile(dir / "a.ps"));
    ASSERT_GE(a.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(a.end() - 4, a.end()),
              (std::vector<std::string>{"stroke", "showpage", "%%Trailer", "%%Pages: 1"}));
    std::vector<std::string> b = Lines(ReadFile(dir / "b1.eps"));
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b[0], "%!PS-Adobe-2.0 EPSF-1.2");
    EXPECT_EQ(b.back(), "0.0000 0.0000 moveto");
  }
  {
    // An EPS file replaced by a PostScript document gets no page end and no
    // trailer, and its page is not counted.
    PlotState ps;
    ps.fixedDate = plot_test::kTestDate;
    ASSERT_EQ(OpenOutput(ps, (dir / "p%d.eps").c_str()), 0);
    Exec(ps, {"IN", "PA 0,0", "PD 10,10"});
    // finish_previous restores EPS mode before FinishPlot, so p1.eps is stroked but gets no PG,
    // and pageNo stays 0.
    HpglInterpret(ps, "OF", (dir / "c.ps").c_str());
    EXPECT_FALSE(ps.epsMode);
    EXPECT_EQ(ps.pageNo, 0);
    Exec(ps, {"PA 0,0"});
    FinishPlot(ps);
    std::vector<std::string> p = Lines(ReadFile(dir / "p1.eps"));
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), "stroke");
    EXPECT_EQ(Count(p, "showpage"), 0u);
    EXPECT_EQ(Count(p, "%%Trailer"), 0u);
    std::vector<std::string> c = Lines(ReadFile(dir / "c.ps"));
    // Since the EPS page was not counted, c.ps starts again at page 0 1.
    EXPECT_EQ(Count(c, "%%Page: 0 1"), 1u);
    ASSERT_FALSE(c.empty());
    EXPECT_EQ(c.back(), "%%Pages: 1");
  }
  EXPECT_TRUE(GhostscriptAccepts(
      {dir / "a.ps", dir / "b1.eps", dir / "p1.eps", dir / "c.ps"}));
}

TEST(Output, NextEpsFileStartsWithoutACurrentPoint) {
  ScratchDir dir;
  PlotState ps;
  ps.fixedDate = plot_test::kTestDate;
  ASSERT_EQ(OpenOutput(ps, (dir / "a.eps").c_str()), 0);
  Exec(ps, {"IN", "PU 0,0"});
  HpglInterpret(ps, "OF", (dir / "b.eps").c_str());
  // FinishPlot on a.eps cleared pathState, so the first stroke in b.eps must begin with a moveto.
  EXPECT_EQ(ps.pathState, 0);
  Exec(ps, {"PD 100,0", "PR", "PU 10,0", "LB x\003"});
  FinishPlot(ps);
  // b.eps: header, prolog, "1 setlinecap", then the line from the pen.
  std::vector<std::string> b = Lines(ReadFile(dir / "b.eps"));
  ASSERT_GE(b.size(), 7u + 43u + 3u);
  // Index 7+43 is "1 setlinecap"; the moveto to the pen's point comes right after it.
  EXPECT_EQ(b[7 + 43 + 1], "0.0000 0.0000 moveto");
  EXPECT_EQ(b[7 + 43 + 2], "7.0866 0.0000 lineto");
  EXPECT_TRUE(GhostscriptAccepts({dir / "a.eps", dir / "b.eps"}));
}

TEST(Output, CopyFraming) {
  plot_test::TestPlot plot(/*copy=*/true);
  Exec(plot.ps, {"PA 0,0", "XX 1", "PG", "IN", "PR 1,1", "PG", "PA 0,0"});
  // HpglPG writes a newline after the page end, so the expected copy text includes it.
  const std::string pageEnd = std::string(kPageEnd) + "\n";
  std::vector<std::string> lines = Lines(plot.Finish());
  EXPECT_EQ(Count(lines, "showpage"), 3u);
  // The first drawing command runs IN itself, which reaches the copy first;
  // unknown commands and the page that finishing ends leave no line.
  EXPECT_EQ(plot.Copy(), "IN\nPA 0,0\n" + pageEnd + "IN\nPR 1,1\n" + pageEnd +
                             "PA 0,0\n\033%0A\n");
}

TEST(Output, FinishingTwiceChangesNothing) {
  plot_test::TestPlot plot(/*copy=*/true);
  Exec(plot.ps, {"IN", "PA 0,0"});
  std::string text = plot.Finish();
  std::string copy = plot.Copy();
  // A second FinishCopy returns because the copy stream is already null, and a second FinishPlot
  // returns because no output is open.
  FinishCopy(plot.ps);
  FinishPlot(plot.ps);
  EXPECT_EQ(ReadFile(plot.dir / "out.ps"), text);
  EXPECT_EQ(plot.Copy(), copy);
}

TEST(Output, CreationDateOfTheMoment) {
  ScratchDir dir;
  PlotState ps;
  // With no fixedDate set, the header takes the local date and time of the run.
  ASSERT_EQ(OpenOutput(ps, (dir / "d.ps").c_str()), 0);
  Exec(ps, {"PA 0,0"});
  FinishPlot(ps);
  std::vector<std::string> lines = Lines(ReadFile(dir / "d.ps"));
  ASSERT_GE(lines.size(), 4u);
  // The day of the month is padded to width 3, so a single-digit day appears as a blank and a
  // digit; the seconds field allows 60 for a leap second.
  EXPECT_TRUE(std::regex_match(
      lines[3], std::regex("%%CreationDate: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                           "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                           "[ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
      << lines[3];
}

}  // namespace
