// GC: the cell raster written into the PostScript output, the cell polygons
// of the corner form, the item codes and the placement of the procedures.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "charts/chart_test_util.h"

namespace {

using chart_test::ChartRun;
using chart_test::Join;
using Lines = std::vector<std::string>;

// The procedure set GC puts after the page header: box fills one dx by dy cell and steps right,
// space only steps right, box8 tests the top bit of a byte eight times while shifting it left, and
// boxes takes the row index from the for loop, moves up index times dy, reads one hex row of hxstr
// bytes, draws it and returns to xmin ymin. Entry 0 marks where a set starts; entry 5 is counted
// to tell how many sets were written.
const Lines kProcs = {
    "/xmin 0 def",
    "/ymin 0 def",
    "/dx 1 def",
    "/dy 1 def",
    "/hxstr 1 string def",
    "/box {currentpoint dx 0 rlineto 0 dy rlineto dx neg 0 rlineto",
    " 0 dy neg rlineto closepath fill moveto dx 0 rmoveto} def",
    "/space {dx 0 rmoveto} def",
    "/box8 {0 1 7 {pop dup 128 and 0 ne {box}{space} ifelse 1 bitshift} for pop} def",
    "/boxes {0 exch dy mul rmoveto currentfile hxstr readhexstring pop {box8}",
    " forall xmin ymin moveto} def",
};

// A field defined with GD and filled with `values` in storage order (the
// last dimension fastest).
void field(ChartRun& run, const std::string& gd, const std::vector<float>& values) {
  // GD must answer with no message; the field is then taken from the head of the field list, so
  // this relies on the newest field standing there, and its byte count over 4 must equal the
  // number of floats given.
  EXPECT_EQ(run.Run("GD " + gd), "") << gd;
  Field* f = run.ctx.fields.head;
  ASSERT_EQ(f->nbytes / 4, static_cast<int>(values.size())) << gd;
  for (std::size_t k = 0; k < values.size(); ++k) f->data[k] = values[k];
}

// Values 0 to n - 1, so in a one-row field each cell's value is its column number and a class [lo,
// hi) marks exactly columns lo to hi - 1.
std::vector<float> numbered(int n) {
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) v[static_cast<std::size_t>(k)] = static_cast<float>(k);
  return v;
}

// The lines GC wrote itself: the PostScript from the first procedure line to
// the page end, without the interpreter's own moves and strokes.
Lines raster_lines(const Lines& ps) {
  // Interpreter moves of the form "x y moveto" and bare "stroke" lines are dropped. Without a
  // procedure set the find gives end and the result is empty; showpage itself is never included.
  const std::regex interpreter("-?[0-9.]+ -?[0-9.]+ moveto|stroke");
  Lines out;
  auto it = std::find(ps.begin(), ps.end(), kProcs[0]);
  for (; it != ps.end() && *it != "showpage"; ++it) {
    if (!std::regex_match(*it, interpreter)) out.push_back(*it);
  }
  return out;
}

long count(const Lines& lines, const std::string& line) {
  return std::count(lines.begin(), lines.end(), line);
}

// Gives lines.size() when the line is absent, so a missing line compares as coming after every
// present one.
long index_of(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) - lines.begin();
}

// 100 plotter units per user unit in x and y: 7.0866 points.
const Lines kSetup = {"IN", "SC0,96,0,72"};

void fields(ChartRun& run) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // 3 x 2 cells at x = 10, 12, 14 and y = 20, 21: 1, 5, 9 in the bottom row
  // and 2, 6, 10 in the top row.
  field(run, "c 2 10 2 3 20 1 2", {1, 2, 5, 6, 9, 10});
  // Nine columns numbered 0 to 8 in one row, from x = 0.
  field(run, "n 2 0 1 9 0 1 1", numbered(9));
  // A thousand columns numbered 0 to 999.
  field(run, "w 2 0 1 1000 0 1 1", numbered(1000));
  // One column of three rows: NaN, 1, infinity.
  field(run, "r 2 0 1 1 0 1 3", {nan, 1, inf});
}

struct RasterCase {
  const char* name;
  const char* command;
  Lines copy;     // the PU of the corner
  Lines written;  // what follows the procedures
};

// Worked values with 7.0866 points per unit: xmin = -0.5 x 7.0866 = -3.54; nine columns need (9 +
// 7) / 8 = 2 bytes; w is capped at 400 columns, 50 bytes or 100 hex digits, and columns 392 to 399
// fill its last byte.
TEST(GcTest, WritesRasterRows) {
  const std::string f50(100, 'f');
  const std::string z50(100, '0');
  const Lines nine = {"/xmin -3.54 def", "/ymin -3.54 def", "/dx 7.09 def", "/dy 7.09 def",
                      "/hxstr 2 string def", "xmin ymin moveto", "0 1 0 {boxes} for"};
  const Lines wide = {"/xmin -3.54 def", "/ymin -3.54 def", "/dx 7.09 def", "/dy 7.09 def",
                      "/hxstr 50 string def", "xmin ymin moveto", "0 1 0 {boxes} for"};
  // Column i is bit 0x80 >> (i % 8) of byte i / 8: class [2, 5) sets columns 2, 3, 4, so 0x20 |
  // 0x10 | 0x08 = 38; "0 0.05 100 x 0.5" gives hi = 0.05 x 100 x 0.5 = 2.5, columns 0 to 2, e0. In
  // c, class [4, 8) holds 5 and 6, both at x index 1, so each row is 40. In r, NaN fails lo <= v
  // and infinity fails v < hi.
  const RasterCase cases[] = {
      // Corner (9, 19.5) is 63.78, 138.19 points; a cell 2 x 1 units is
      // 14.17 x 7.09 points.
      {"the middle column of both rows", "GCc 4 8", {"PU 9.00 19.50"},
       {"/xmin 63.78 def", "/ymin 138.19 def", "/dx 14.17 def", "/dy 7.09 def",
        "/hxstr 1 string def", "xmin ymin moveto", "0 1 1 {boxes} for", "40", "40"}},
      {"nine columns take two bytes", "GCn 0 100", {"PU -0.50 -0.50"}, Join({nine, {"ff80"}})},
      {"column 8 is the top bit of byte 1", "GCn 8 9", {"PU -0.50 -0.50"},
       Join({nine, {"0080"}})},
      {"lo is in the class, hi is not", "GCn 2 5", {"PU -0.50 -0.50"}, Join({nine, {"3800"}})},
      {"a factor multiplies both limits", "GCn 0 1 100", {"PU -0.50 -0.50"},
       Join({nine, {"ff80"}})},
      {"factors multiply, other items are ignored", "GCn 0 0.05 100 x 0.5", {"PU -0.50 -0.50"},
       Join({nine, {"e000"}})},
      {"5e3 is a number", "GCn 5e3 1e4", {"PU -0.50 -0.50"}, Join({nine, {"0000"}})},
      {"400 columns at most", "GCw 0 1e6", {"PU -0.50 -0.50"}, Join({wide, {f50}})},
      {"columns from 400 on are not drawn", "GCw 400 1e6", {"PU -0.50 -0.50"},
       Join({wide, {z50}})},
      {"the last drawn byte", "GCw 392 1e6", {"PU -0.50 -0.50"},
       Join({wide, {std::string(98, '0') + "ff"}})},
      {"rows bottom up; NaN and infinity are in no class", "GCr 0 1e30", {"PU -0.50 -0.50"},
       {"/xmin -3.54 def", "/ymin -3.54 def", "/dx 7.09 def", "/dy 7.09 def",
        "/hxstr 1 string def", "xmin ymin moveto", "0 1 2 {boxes} for", "00", "80", "00"}},
  };
  // Each case starts a fresh run; the HPGL copy holds only the setup and GC's PU, never the
  // raster, which goes to the PostScript stream alone.
  for (const RasterCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRun run;
    run.Run(kSetup);
    fields(run);
    EXPECT_EQ(run.Run(c.command), "");
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.CopyLines(), Join({kSetup, c.copy}));
    EXPECT_EQ(raster_lines(run.PsLines()), Join({kProcs, c.written}));
  }
}

// The set is written at the start of GC, before its items are read, when a page is open, and again
// only after a new page begins; the corner form alone writes none, since draw_cells does not ask
// for it.
TEST(GcTest, ProceduresFollowThePageHeaderOncePerPage) {
  struct ProcCase {
    const char* name;
    Lines commands;
    long expected;  // procedure sets in the document
  };
  const ProcCase cases[] = {
      {"GC begins the page", {"GCn 0 1", "GCn 1 2"}, 1},
      {"on a page already begun", {"IN", "PU0,0", "GCn 0 1", "GCn 1 2"}, 1},
      {"each page defines them", {"GCn 0 1", "PG", "GCn 0 1", "GCn 1 2"}, 2},
      {"an item error on a begun page comes after them", {"PU0,0", "GC"}, 1},
      {"the corner form on a begun page", {"PU0,0", "GCn k 0 10"}, 1},
      {"the corner form draws without them", {"GCn k 0 10"}, 0},
  };
  for (const ProcCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRun run;
    field(run, "n 2 0 1 9 0 1 1", numbered(9));
    field(run, "k 2 0 1 10 0 1 2", std::vector<float>(20, 1));
    run.Run(c.commands);
    const Lines ps = run.PsLines();
    ASSERT_FALSE(ps.empty());
    EXPECT_EQ(ps[0], "%!PS-Adobe-2.0");
    EXPECT_EQ(count(ps, kProcs[5]), c.expected);
    if (c.expected > 0) {
      // The set must come after the page header of the page it serves.
      EXPECT_LT(index_of(ps, "%%Page: 0 1"), index_of(ps, kProcs[0]));
    }
    if (c.expected == 2) {
      const auto first = ps.begin() + index_of(ps, kProcs[0]);
      const long second = std::find(first + 1, ps.end(), kProcs[0]) - ps.begin();
      EXPECT_LT(index_of(ps, "%%Page: 1 2"), second);
    }
  }
}

// GC-1 ends the run before any page exists, so the set written at the start of GC has no page and
// the PostScript stays empty; the two spaces surround the empty item text.
TEST(GcTest, AnItemErrorBeforeAnyPageWritesNothing) {
  ChartRun run;
  EXPECT_EQ(run.Run("GC"), "ERROR: GC  (GC-1)\n");
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.PsLines(), Lines{});
}

struct ErrorCase {
  const char* command;
  const char* message;
};

// Items are checked in order, so the first failing one names the code: "#4" does not begin with a
// letter, so it is read as lo and fails with GC-3 before the plane "nope" is looked up; "e5"
// begins with a letter, so it is a corner name, not a number (GC-7, or GC-8 when that plane is
// missing); the value plane is looked up before the corner plane, so "nope e5" gives GC-6. The
// one-dimensional "line" gives GC-6 as well.
TEST(GcTest, ItemAndStructureErrorsEndTheRunWithStatus0) {
  const ErrorCase cases[] = {
      {"GC", "ERROR: GC  (GC-1)\n"},
      {"GC ;, ", "ERROR: GC  ;,  (GC-1)\n"},
      {"GCn", "ERROR: GC n (GC-2)\n"},
      {"GCn #4 8", "ERROR: GC n #4 8 (GC-3)\n"},
      {"GCnope # 1", "ERROR: GC nope # 1 (GC-3)\n"},
      {"GCn 4", "ERROR: GC n 4 (GC-4)\n"},
      {"GCn 4 x8", "ERROR: GC n 4 x8 (GC-5)\n"},
      {"GCnope 4 8", "ERROR: GC nope 4 8 (GC-6)\n"},
      {"GCline 4 8", "ERROR: GC line 4 8 (GC-6)\n"},
      {"GCn k", "ERROR: GC n k (GC-7)\n"},
      {"GCn e5", "ERROR: GC n e5 (GC-7)\n"},
      {"GCn k x 8", "ERROR: GC n k x 8 (GC-3)\n"},
      {"GCn e5 0 1", "ERROR: GC n e5 0 1 (GC-8)\n"},
      {"GCnope e5 0 1", "ERROR: GC nope e5 0 1 (GC-6)\n"},
      // Corners of nx x ny points instead of (nx + 1) x (ny + 1).
      {"GCn same 0 1", "ERROR inconsistent structure: GC n same 0 1 (GC-9)\n"},
      {"GCn wide 0 1", "ERROR inconsistent structure: GC n wide 0 1 (GC-9)\n"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.command);
    ChartRun run;
    field(run, "n 2 0 1 9 0 1 1", numbered(9));
    field(run, "same 2 0 1 9 0 1 1", numbered(9));
    // For n's 9 x 1 cells the corners need 10 x 2 points: same has 9 x 1 and wide 10 x 3, each
    // giving GC-9.
    field(run, "wide 2 0 1 10 0 1 3", numbered(30));
    field(run, "line 1 0 1 4", numbered(4));
    EXPECT_EQ(run.Run(c.command), c.message);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    // Every error comes before anything is drawn, so the copy stays empty.
    EXPECT_EQ(run.CopyLines(), Lines{});
  }
}

struct CellCase {
  const char* name;
  const char* command;
  Lines copy;
};

// Cell i spans x = 10 + (i - 0.5) x 2, so 9 to 11 and 11 to 13; its y values come from k alone. In
// storage order k(0,0)=0, k(0,1)=5, k(1,0)=1, k(1,1)=6, k(2,0)=2, k(2,1)=8, taken as corners
// (i,j), (i+1,j), (i+1,j+1), (i,j+1).
TEST(GcTest, DrawsCellsBetweenCornerHeights) {
  // Two cells at x = 10 and 12 (width 2); corner heights k(i, j): 0, 5 at
  // x = 9; 1, 6 at x = 11; 2, 8 at x = 13.
  const Lines left = {"PU 9.00000 0.00000", "PM0", "PD 11.00000 1.00000", "PD 11.00000 6.00000",
                      "PD 9.00000 5.00000", "PM2", "FP"};
  const Lines right = {"PU 11.00000 1.00000", "PM0", "PD 13.00000 2.00000",
                       "PD 13.00000 8.00000", "PD 11.00000 6.00000", "PM2", "FP"};
  // The factor case scales the class to [5, 10), holding only 7; in bad, k(0,1) is NaN, a corner
  // of the left cell only, so just the right cell is drawn. The final PU comes even when no cell
  // is drawn.
  const CellCase cases[] = {
      {"the cell of value 7", "GCv k 5 10", Join({right, {"PU"}})},
      {"both cells, left first", "GCv k 0 10", Join({left, right, {"PU"}})},
      {"a factor scales the class", "GCv k 0.5 1 10", Join({right, {"PU"}})},
      {"no cell: only the final PU", "GCv k 100 200", {"PU"}},
      {"a cell with a corner beyond the page is left out", "GCv bad 0 10",
       {"PU 11.00000 1.00000", "PM0", "PD 13.00000 2.00000", "PD 13.00000 8.00000",
        "PD 11.00000 6.00000", "PM2", "FP", "PU"}},
  };
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRun run;
    run.Run("IN");
    field(run, "v 2 10 2 2 0 1 1", {3, 7});
    field(run, "k 2 0 1 3 0 1 2", {0, 5, 1, 6, 2, 8});
    field(run, "bad 2 0 1 3 0 1 2",
          {0, std::numeric_limits<float>::quiet_NaN(), 1, 6, 2, 8});
    EXPECT_EQ(run.Run(c.command), "");
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.CopyLines(), Join({{"IN"}, c.copy}));
  }
}

// Cells 1e30 units wide would map far beyond the float range in points; the four definitions after
// the 11 procedure lines are expected at 1e9, and no inf or nan may appear anywhere in the
// PostScript.
TEST(GcTest, HugeStepsStayWithinThePage) {
  ChartRun run;
  run.Run(kSetup);
  field(run, "h 2 0 1e30 2 0 1e30 2", {1, 1, 1, 1});
  EXPECT_EQ(run.Run("GCh 0 2"), "");
  const Lines ps = run.PsLines();
  const Lines written = raster_lines(ps);
  ASSERT_GE(written.size(), 15u);
  EXPECT_EQ(Lines(written.begin() + 11, written.begin() + 15),
            (Lines{"/xmin -1000000000.00 def", "/ymin -1000000000.00 def",
                   "/dx 1000000000.00 def", "/dy 1000000000.00 def"}));
  for (const std::string& line : ps) {
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
  }
}

// 3000 rows of three columns with values 0 to 8999, all in [0, 9000), so each row is the three top
// bits, e0; written holds 11 procedure lines, 7 header lines and one line per row, the loop line
// being index 11 + 6 = 17.
TEST(GcTest, ManyRows) {
  ChartRun run;
  run.Run(kSetup);
  field(run, "t 2 0 1 3 0 1 3000", numbered(9000));
  EXPECT_EQ(run.Run("GCt 0 9000"), "");
  const Lines written = raster_lines(run.PsLines());
  ASSERT_EQ(written.size(), 11u + 7u + 3000u);
  EXPECT_EQ(written[17], "0 1 2999 {boxes} for");
  EXPECT_EQ(count(written, "e0"), 3000);
}

// Each page ends in its own EPS file named by the %d pattern; every checked file must hold the
// procedure set exactly once and be accepted by Ghostscript. FinishCopy and FinishPlot close the
// outputs before they are read.
TEST(GcTest, EveryEpsFileDefinesTheProcedures) {
  ChartRun run;
  ASSERT_EQ(OpenOutput(run.ctx.plot, (run.dir / "p%d.eps").c_str()), 0);
  field(run, "n 2 0 1 9 0 1 1", numbered(9));
  run.Run(Lines{"GCn 0 1", "GCn 1 2", "PG", "PU0,0", "GCn 0 1", "PG", "GCn 0 1"});
  // The same file opened again while its page is open: a new file that
  // needs the procedures again.
  ASSERT_EQ(OpenOutput(run.ctx.plot, (run.dir / "p%d.eps").c_str()), 0);
  run.Run("GCn 0 1");
  FinishCopy(run.ctx.plot);
  FinishPlot(run.ctx.plot);
  for (const char* name : {"p1.eps", "p2.eps", "p3.eps"}) {
    SCOPED_TRACE(name);
    const Lines eps = plot_test::Lines(plot_test::ReadFile(run.dir / name));
    ASSERT_FALSE(eps.empty());
    EXPECT_EQ(eps[0], "%!PS-Adobe-2.0 EPSF-1.2");
    EXPECT_EQ(count(eps, kProcs[5]), 1);
    EXPECT_TRUE(plot_test::GhostscriptAccepts(run.dir / name));
  }
}

// With an HPGL file as output there is no PostScript stream: each GC writes only its PU to the
// lower-left corner, the written flag of the procedure set stays false and no raster follows.
TEST(GcTest, WithoutAPostScriptStreamOnlyThePuIsEmitted) {
  plot_test::ScratchDir dir;
  RunContext ctx;
  ASSERT_EQ(OpenOutput(ctx.plot, (dir / "out.hgl").c_str()), 0);
  char gd[kCmdBufferSize] = "n 2 0 1 9 0 1 1";
  HpGl(ctx, "GD", gd);
  char gc[kCmdBufferSize] = "n 0 1";
  HpGl(ctx, "GC", gc);
  HpGl(ctx, "GC", gc);
  FinishCopy(ctx.plot);
  FinishPlot(ctx.plot);
  EXPECT_FALSE(ctx.rasterProcs.written);
  EXPECT_EQ(plot_test::ReadFile(dir / "out.hgl"), "IN\nPU -0.50 -0.50\nPU -0.50 -0.50\n\033%0A\n");
}

}  // namespace
