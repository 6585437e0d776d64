// GL: contour loops of a field plane, item errors, the missing-continuation
// report, the segment limit and sound results for absurd planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "charts/chart_test_util.h"

namespace {

using Lines = std::vector<std::string>;

// A run whose page was set up by IN, as a command file starts.
struct ChartRun : chart_test::ChartRun {
  // Every test therefore starts its copy with "IN", which is why with_pa begins with it and why a
  // failed GL leaves exactly {"IN"} in the copy.
  ChartRun() { Run("IN"); }
};

// Defines a field with GD and stores `values` in storage order (for a plane
// of nx x ny points the value of (i, j) is values[i * ny + j]).
void define_field(ChartRun& run, const std::string& gd, const std::vector<float>& values) {
  const std::string out = run.Run(gd);
  // An ASSERT in a void helper only returns from the helper, so a failed GD stops the filling here
  // but the calling test goes on and reports its own failures.
  ASSERT_FALSE(run.ended) << gd << ": " << out;
  // The field just defined is taken from the head of the list, so this relies on GD putting its
  // new field first.
  Field* field = run.ctx.fields.head;
  // nbytes / 4 counts four-byte floats, e.g. "GD p 2 0 1 3 0 1 3" gives 9 values; a count that
  // does not match the GD dimensions stops before the loop can write past the data.
  ASSERT_EQ(static_cast<std::size_t>(field->nbytes / 4), values.size()) << gd;
  for (std::size_t k = 0; k < values.size(); ++k) field->data[k] = values[k];
}

// nx x ny values, `inside` at the listed (i, j), `outside` everywhere else.
std::vector<float> plane(int nx, int ny, float outside,
                         const std::vector<std::vector<float>>& inside) {
  // Every point starts at `outside`; storage order puts (i, j) at i * ny + j.
  std::vector<float> values(static_cast<std::size_t>(nx) * ny, outside);
  // Each entry is {i, j, value}, e.g. {1, 1, 1} in a 3 x 3 plane writes index 1 * 3 + 1 = 4, the
  // centre.
  for (const std::vector<float>& p : inside)
    values[static_cast<std::size_t>(p[0]) * ny + static_cast<std::size_t>(p[1])] = p[2];
  return values;
}

// The copy of a GL after IN: the PA of the contour command, then `more`.
Lines with_pa(const Lines& more) {
  // GL emits its PA before anything else, so even a GL that draws nothing leaves {"IN", "PA"} in
  // the copy.
  Lines all = {"IN", "PA"};
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

// Non-finite floats are printed as text containing "nan" or "inf", so any line holding either
// substring counts, whatever else it says.
bool has_non_finite_text(const Lines& lines) {
  for (const std::string& line : lines) {
    if (line.find("nan") != std::string::npos || line.find("inf") != std::string::npos)
      return true;
  }
  return false;
}

// A single maximum of 1 at (1, 1) of a 3 x 3 plane of zeros, cut at 0.5:
// a ring of contour pieces through the edge midpoints around the maximum,
// counter-clockwise, starting where the first triangle's piece starts.
const Lines kRing = {"PU 0.500,1.000", "PM0",           "PD 0.500,0.500",
                     "PD 1.000,0.500", "PD 1.500,0.500", "PD 1.500,1.000",
                     "PD 1.500,1.500", "PD 1.000,1.500", "PD 0.500,1.500",
                     "PD 0.500,1.000"};

// Values (0, 0) = (0, 1) = 0, (1, 0) = (1, 1) = 2 cut at 1: the line x = 0.5
// and the border pieces around the right half, which lies above the level.
const Lines kSplit = {"PU 1.000,1.000", "PM0", "PU 0.500,1.000", "PD 0.500,0.500",
                      "PD 0.500,0.000", "PU 1.000,0.000", "PU 1.000,1.000"};

// One contour case: a GD that shapes the plane, its values in storage order, one GL command and
// the copy expected after the PA, where an empty copy means GL drew nothing.
struct ContourCase {
  const char* name;
  const char* gd;
  std::vector<float> values;
  const char* gl;
  Lines copy;  // after the PA
};

// Each case below pins one rule of how the cut triangles become loops: which values count as
// above, how loops are numbered and started, and how axis start and step place the coordinates.
TEST(GlTest, DrawsTheLoopsOfTheCutTriangles) {
  const ContourCase cases[] = {
      {"all above: one loop of border pieces around the grid",
       "GD p 2 0 1 2 0 1 2", {5, 5, 5, 5}, "GL p 3 1",
       {"PU 1.000,1.000", "PM0", "PU 0.000,1.000", "PU 0.000,0.000", "PU 1.000,0.000",
        "PU 1.000,1.000", "PM2", "FP", "EP"}},
      {"all below: no segments, no polygon", "GD p 2 0 1 3 0 1 3",
       plane(3, 3, -2, {{1, 1, 0.5f}}), "GL p 3 1", {}},
      {"a constant plane at the level draws nothing", "GD p 2 0 1 3 0 1 3",
       plane(3, 3, 1, {}), "GL p 3 1", {}},
      {"a value at the level counts as below it", "GD p 2 0 1 2 0 1 2", {1, 1, 1, 1},
       "GL p 3 1", {}},
      {"a single maximum gives one ring", "GD p 2 0 1 3 0 1 3",
       plane(3, 3, 0, {{1, 1, 1}}), "GL p 3 0.5", [] {
         // Mode 3 sets both the fill and the edge bit, so the ring is closed with PM2 and then
         // filled (FP) and outlined (EP).
         Lines l = kRing;
         l.insert(l.end(), {"PM2", "FP", "EP"});
         return l;
       }()},
      {"2 x 2: diagonal from the lower left, line and border pieces",
       "GD p 2 0 1 2 0 1 2", {0, 0, 2, 2}, "GL p 3 1", [] {
         // Border pieces are moved with PU and level-line pieces are drawn with PD, so only the
         // line x = 0.5 is visible in the outline.
         Lines l = kSplit;
         l.insert(l.end(), {"PM2", "FP", "EP"});
         return l;
       }()},
      {"two maxima: two loops, the second after PM1", "GD p 2 0 1 5 0 1 3",
       plane(5, 3, 0, {{1, 1, 1}, {3, 1, 1}}), "GL p fill 0.5",
       {"PU 0.500,1.000", "PM0",           "PD 0.500,0.500", "PD 1.000,0.500",
        "PD 1.500,0.500", "PD 1.500,1.000", "PD 1.500,1.500", "PD 1.000,1.500",
        "PD 0.500,1.500", "PD 0.500,1.000", "PM1",           "PU 2.500,1.000",
        "PD 2.500,0.500", "PD 3.000,0.500", "PD 3.500,0.500", "PD 3.500,1.000",
        "PD 3.500,1.500", "PD 3.000,1.500", "PD 2.500,1.500", "PD 2.500,1.000",
        "PM2",           "FP"}},
      // Maxima at (1, 2) and (2, 1) touch at (1, 1), which lies on the level.
      // Leaving (1, 1) the first matching start in table order belongs to the
      // right-hand maximum, so both become one loop through (1, 1) twice.
      {"a saddle: the first matching start in table order continues",
       "GD p 2 0 1 3 0 1 3", plane(3, 3, -1, {{1, 1, 0}, {1, 2, 1}, {2, 1, 1}}),
       "GL p edge 0",
       {"PU 1.000,2.000", "PM0", "PU 0.500,2.000", "PD 1.000,1.000", "PD 2.000,0.500",
        "PU 2.000,1.000", "PU 2.000,1.500", "PD 1.000,1.000", "PD 1.500,2.000",
        "PU 1.000,2.000", "PM2", "EP"}},
      {"border values at the level: the ring runs through the grid corners",
       "GD p 2 0 1 3 0 1 3", plane(3, 3, 0, {{1, 1, 1}}), "GL p 1 0",
       {"PU 0.000,1.000", "PM0", "PD 0.000,0.000", "PD 1.000,0.000", "PD 2.000,0.000",
        "PD 2.000,1.000", "PD 2.000,2.000", "PD 1.000,2.000", "PD 0.000,2.000",
        "PD 0.000,1.000", "PM2", "EP"}},
      {"coordinates are start + index x step of each axis", "GD p 2 10 2 3 -5 0.5 3",
       plane(3, 3, 0, {{1, 1, 1}}), "GL p 2 0.5",
       {"PU 11.000,-4.500", "PM0", "PD 11.000,-4.750", "PD 12.000,-4.750",
        "PD 13.000,-4.750", "PD 13.000,-4.500", "PD 13.000,-4.250", "PD 12.000,-4.250",
        "PD 11.000,-4.250", "PD 11.000,-4.500", "PM2", "FP"}},
      {"a negative step turns the loop round", "GD p 2 2 -1 3 0 1 3",
       plane(3, 3, 0, {{1, 1, 1}}), "GL p 2 0.5",
       {"PU 1.500,1.000", "PM0", "PD 1.500,0.500", "PD 1.000,0.500", "PD 0.500,0.500",
        "PD 0.500,1.000", "PD 0.500,1.500", "PD 1.000,1.500", "PD 1.500,1.500",
        "PD 1.500,1.000", "PM2", "FP"}},
      {"a plane of 1 x 5 has no cells", "GD p 2 0 1 1 0 1 5", {1, 2, 3, 4, 5}, "GL p 3 0",
       {}},
      {"a plane of 5 x 1 has no cells", "GD p 2 0 1 5 0 1 1", {1, 2, 3, 4, 5}, "GL p 3 0",
       {}},
      {"a plane selected from three dimensions", "GD g 3 0 1 2 0 1 3 0 1 3",
       [] {
         // A 2 x 3 x 3 field stores (i, j, k) at i * 9 + j * 3 + k, so g[1][1][1] is index 13 and
         // g[0][1][1] is index 4.
         std::vector<float> v(18, 0.0f);
         v[9 + 1 * 3 + 1] = 1;  // g[1][1][1]
         v[1 * 3 + 1] = 5;      // g[0][1][1] lies in the plane not drawn
         return v;
       }(),
       "GL g[1][][] 3 0.5", [] {
         Lines l = kRing;
         l.insert(l.end(), {"PM2", "FP", "EP"});
         return l;
       }()},
  };
  // A fresh ChartRun per case keeps the fields and contour table of one case out of the next.
  for (const ContourCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRun run;
    define_field(run, c.gd, c.values);
    // A GL that succeeds prints nothing on the console; everything it does shows up in the copy.
    EXPECT_EQ(run.Run(c.gl), "");
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.CopyLines(), with_pa(c.copy));
  }
}

// The same split plane is drawn under several mode texts; only the commands after PM2 depend on
// the mode.
TEST(GlTest, ModeBitsChooseFillAndEdge) {
  struct ModeCase {
    const char* mode;
    Lines tail;  // after PM2
  };
  // Bit 1 gives EP and bit 2 gives FP. "4" adds neither, "5" acts like 1, words are found inside
  // longer text ("xfillyedgez"), and in "2edge" the number counts and the word does not.
  const ModeCase cases[] = {
      {"1", {"EP"}},         {"2", {"FP"}},          {"3", {"FP", "EP"}},
      {"edge", {"EP"}},      {"fill", {"FP"}},       {"edgefill", {"FP", "EP"}},
      {"xfillyedgez", {"FP", "EP"}},                 {"2edge", {"FP"}},
      {"4", {}},             {"5", {"EP"}},          {"+fill", {"FP"}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(c.mode);
    ChartRun run;
    // Values 0, 0, 2, 2 cut at 1 are the kSplit plane, so the copy up to PM2 is known in advance.
    define_field(run, "GD p 2 0 1 2 0 1 2", {0, 0, 2, 2});
    EXPECT_EQ(run.Run(std::string("GL p ") + c.mode + " 1"), "");
    Lines expected = kSplit;
    expected.push_back("PM2");
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(run.CopyLines(), with_pa(expected));
  }
}

TEST(GlTest, ItemErrorsEndTheRunWithStatusZeroAndDrawNothing) {
  struct ErrorCase {
    std::string text;
    int code;
  };
  // Codes by item: 1 no field name, 2 no mode, 3 a mode of zero or less or one with no known word
  // (upper case is not matched), 4 no level, 5 a level that is unreadable or not finite (1e39 is
  // beyond the float range), 6 a reference that does not give a two-dimensional plane.
  const ErrorCase cases[] = {
      {"", 1},           {"  ", 1},          {" p", 2},           {" p 0 1", 3},
      {" p -3 1", 3},    {" p none 1", 3},   {" p EDGE 1", 3},    {" p 3", 4},
      {" p 3 x", 5},     {" p 3 nan", 5},    {" p 3 inf", 5},     {" p 3 1e39", 5},
      {" q 3 1", 6},     {" v 3 1", 6},      {" g 3 1", 6},       {" g[1][] 3 1", 6},
      {" g[5][][] 3 1", 6},  {" g[][][] 3 1", 6},  {" %s%n 3 1", 6},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    ChartRun run;
    // Fields p, v and g all exist, so code 6 for v, g and the bracketed forms comes from the shape
    // of the reference and not from a missing name.
    define_field(run, "GD p 2 0 1 2 0 1 2", {0, 0, 2, 2});
    define_field(run, "GD v 1 0 1 4", {0, 1, 2, 3});
    define_field(run, "GD g 3 0 1 2 0 1 2 0 1 2", std::vector<float>(8, 1.0f));
    const std::string& text = c.text;
    const std::string out = run.Run("GL" + text);
    // The message repeats the text after "GL" as given, including its leading blanks.
    EXPECT_EQ(out, "ERROR: GL " + text + " (GL-" + std::to_string(c.code) + ")\n");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    // An item error stops GL before its PA, so the copy keeps only the IN.
    EXPECT_EQ(run.CopyLines(), Lines{"IN"});
  }
}

TEST(GlTest, ReferenceKeepsItsFirst79Characters) {
  // The name is longer than the 79 characters that GD and GL keep.
  const std::string name(100, 'n');
  ChartRun run;
  define_field(run, "GD " + name + " 2 0 1 2 0 1 2", {0, 0, 2, 2});
  // The full 100-character reference still finds the field because both sides are cut to the same
  // 79 characters.
  EXPECT_EQ(run.Run("GL " + name + " 3 1"), "");
  EXPECT_FALSE(run.ended);
  // A reference that differs from the name only after 79 characters.
  EXPECT_EQ(run.Run("GL " + name.substr(0, 79) + "x 1 1"), "");
  EXPECT_FALSE(run.ended);
  // The first GL with mode 3 ends with FP and EP, the second with mode 1 ends with EP only, and
  // each starts with its own PA.
  Lines expected = with_pa(kSplit);
  expected.insert(expected.end(), {"PM2", "FP", "EP", "PA"});
  expected.insert(expected.end(), kSplit.begin(), kSplit.end());
  expected.insert(expected.end(), {"PM2", "EP"});
  EXPECT_EQ(run.CopyLines(), expected);
}

TEST(GlTest, ItemErrorKeepsThePreviousTable) {
  ChartRun run;
  define_field(run, "GD p 2 0 1 2 0 1 2", {0, 0, 2, 2});
  EXPECT_EQ(run.Run("GL p 3 1"), "");
  // The split plane gives five pieces: the top border, the two halves of the line x = 0.5 (split
  // at the diagonal crossing (0.5, 0.5)), the bottom border and the right border.
  ASSERT_EQ(run.ctx.contours.segCount, 5);
  const ContourSeg first = run.ctx.contours.SegTable[0];
  // The unknown field fails with code 6; the reference was given with a leading blank, so the echo
  // shows two spaces.
  EXPECT_EQ(run.Run("GL nosuch 3 1"), "ERROR: GL  nosuch 3 1 (GL-6)\n");
  EXPECT_EQ(run.ctx.contours.segCount, 5);
  // The table keeps its full size of 10000 entries, and the failed GL changes neither the count
  // nor the first piece.
  ASSERT_EQ(run.ctx.contours.SegTable.size(), 10000u);
  EXPECT_EQ(run.ctx.contours.SegTable[0].x1, first.x1);
  // The first piece joined into loop 1 is the top border, which is moved with PU and has kind 0.
  EXPECT_EQ(run.ctx.contours.SegTable[0].line, 1);
  EXPECT_EQ(run.ctx.contours.SegTable[0].kind, 0);
}

TEST(GlTest, JoinedTableHoldsNumberedLoops) {
  ChartRun run;
  define_field(run, "GD p 2 0 1 5 0 1 3", plane(5, 3, 0, {{1, 1, 1}, {3, 1, 1}}));
  EXPECT_EQ(run.Run("GL p 1 0.5"), "");
  const ContourTable& v = run.ctx.contours;
  // Each maximum is surrounded by eight cut triangles, so two rings give 16 pieces.
  ASSERT_EQ(v.segCount, 16);
  ASSERT_EQ(v.SegTable.size(), 10000u);
  for (int s = 0; s < 16; ++s) {
    SCOPED_TRACE(s);
    // Joining writes the pieces back in loop order: entries 0 to 7 form loop 1 and entries 8 to 15
    // form loop 2.
    EXPECT_EQ(v.SegTable[s].line, s < 8 ? 1 : 2);
    // Every piece of both rings lies on the level line and is drawn with PD, and each has kind 1.
    EXPECT_EQ(v.SegTable[s].kind, 1);
  }
  // The rest of the table stays zero-filled.
  EXPECT_EQ(v.SegTable[16].line, 0);
  // Entries past segCount are neither written nor left with stale data from this GL; they read as
  // zero.
  EXPECT_EQ(v.SegTable[16].x1, 0.0f);
}

// All four values above the level with a tolerance of 0: the first border
// piece finds no continuation.
const char* const kNoContinuation =
    "Keine Fortsetzung! (ia=0  ie=0)\n"
    "  0:  1 PU (  1.000000,  1.000000) -- (  0.000000,  1.000000)\n"
    "  1:  0 PU (  0.000000,  1.000000) -- (  0.000000,  0.000000)\n"
    "  2:  0 PU (  0.000000,  0.000000) -- (  1.000000,  0.000000)\n"
    "  3:  0 PU (  1.000000,  0.000000) -- (  1.000000,  1.000000)\n";

// With a tolerance of 0 even the corner (0, 1), shared by the first two border pieces, is not
// matched, so joining stops at the first piece.
TEST(GlTest, ToleranceOfZeroMatchesNothing) {
  ChartRun run;
  define_field(run, "GD p 2 0 1 2 0 1 2", {5, 5, 5, 5});
  EXPECT_EQ(run.Run("GL p 3 1 0"), kNoContinuation);
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.status, 1);
  // The PA is emitted before joining, but the loop commands are only written after every piece has
  // been joined, so nothing follows the PA.
  EXPECT_EQ(run.CopyLines(), with_pa({}));
}

TEST(GlTest, MissingContinuationListsTheTableAsJoinedSoFar) {
  // The diagonal crossing computed from its two ends differs in the last
  // bits (1/3 against 1 - 2/3); a tolerance far below that joins only
  // identical points, so the third piece finds no continuation.
  ChartRun run;
  // With -1 at (0, 0) and 2 elsewhere, the level 0 crosses the edges from (0, 0) at one third of
  // their length, e.g. (0, 0.333) and (0.333, 0).
  define_field(run, "GD p 2 0 1 2 0 1 2", {-1, 2, 2, 2});
  // The report lists the table at the moment of failure: pieces 0 to 2 already carry loop 1, while
  // pieces 3 to 5 still show 0.
  EXPECT_EQ(run.Run("GL p 3 0 1e-9"),
            "Keine Fortsetzung! (ia=0  ie=2)\n"
            "  0:  1 PU (  1.000000,  1.000000) -- (  0.000000,  1.000000)\n"
            "  1:  1 PU (  0.000000,  1.000000) -- (  0.000000,  0.333333)\n"
            "  2:  1 PD (  0.000000,  0.333333) -- (  0.333333,  0.333333)\n"
            "  3:  0 PU (  0.333333,  0.000000) -- (  1.000000,  0.000000)\n"
            "  4:  0 PU (  1.000000,  0.000000) -- (  1.000000,  1.000000)\n"
            "  5:  0 PD (  0.333333,  0.333333) -- (  0.333333,  0.000000)\n");
  EXPECT_EQ(run.status, 1);
  // After the report nothing but the PA reaches the copy.
  EXPECT_EQ(run.CopyLines(), with_pa({}));

  // With the default tolerance the same plane closes its loop.
  ChartRun joined;
  define_field(joined, "GD p 2 0 1 2 0 1 2", {-1, 2, 2, 2});
  // The default tolerance covers the last-bit difference, so the six pieces form one loop that is
  // filled and outlined.
  EXPECT_EQ(joined.Run("GL p 3 0"), "");
  EXPECT_EQ(joined.CopyLines(),
            with_pa({"PU 1.000,1.000", "PM0", "PU 0.000,1.000", "PU 0.000,0.333",
                     "PD 0.333,0.333", "PD 0.333,0.000", "PU 1.000,0.000", "PU 1.000,1.000",
                     "PM2", "FP", "EP"}));
}

TEST(GlTest, NegativeToleranceMatchesNothing) {
  ChartRun run;
  define_field(run, "GD q 2 0 1 3 0 1 3", plane(3, 3, 0, {{1, 1, 1}}));
  // All eight ring pieces are listed in triangle order; only the first has a loop number, because
  // no end matches when the tolerance is below zero.
  EXPECT_EQ(run.Run("GL q 3 0.5 -1"),
            "Keine Fortsetzung! (ia=0  ie=0)\n"
            "  0:  1 PD (  0.500000,  1.000000) -- (  0.500000,  0.500000)\n"
            "  1:  0 PD (  0.500000,  0.500000) -- (  1.000000,  0.500000)\n"
            "  2:  0 PD (  0.500000,  1.500000) -- (  0.500000,  1.000000)\n"
            "  3:  0 PD (  1.000000,  1.500000) -- (  0.500000,  1.500000)\n"
            "  4:  0 PD (  1.000000,  0.500000) -- (  1.500000,  0.500000)\n"
            "  5:  0 PD (  1.500000,  0.500000) -- (  1.500000,  1.000000)\n"
            "  6:  0 PD (  1.500000,  1.500000) -- (  1.000000,  1.500000)\n"
            "  7:  0 PD (  1.500000,  1.000000) -- (  1.500000,  1.500000)\n");
  // A failed join ends the run with status 1, as in the other reports.
  EXPECT_EQ(run.status, 1);
}

TEST(GlTest, TheFourthItemDefaultsToTheProgramWideTolerance) {
  struct ToleranceCase {
    const char* name;
    // Stored into ctx.drv.contourDefault before GL runs, and used when the command gives no usable
    // fourth item.
    float programDefault;
    const char* gl;
    bool fails;
  };
  const ToleranceCase cases[] = {
      {"default 0.001", 0.001f, "GL p 3 1", false},
      {"a default of 0 matches nothing", 0.0f, "GL p 3 1", true},
      {"the item beats the default", 0.0f, "GL p 3 1 0.001", false},
      {"an unreadable item keeps the default", 0.0f, "GL p 3 1 abc", true},
      {"an unreadable item keeps a usable default", 0.001f, "GL p 3 1 abc", false},
      {"a default that is no number falls back to 0.001",
       std::numeric_limits<float>::quiet_NaN(), "GL p 3 1", false},
      {"an infinite item keeps the default", 0.0f, "GL p 3 1 inf", true},
  };
  for (const ToleranceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRun run;
    // Set after the ChartRun constructor has run IN, so IN cannot overwrite it.
    run.ctx.drv.contourDefault = c.programDefault;
    define_field(run, "GD p 2 0 1 2 0 1 2", {5, 5, 5, 5});
    // All four values are above the level, so only the four border pieces have to be joined; a
    // failure prints exactly kNoContinuation.
    const std::string out = run.Run(c.gl);
    if (c.fails) {
      EXPECT_EQ(out, kNoContinuation);
      EXPECT_EQ(run.status, 1);
    } else {
      EXPECT_EQ(out, "");
      EXPECT_FALSE(run.ended);
      // Eleven lines: IN, PA, the start PU and PM0, four border PU, then PM2, FP and EP.
      EXPECT_EQ(run.CopyLines().size(), 11u);
    }
  }
}

TEST(GlTest, TenThousandSegmentsFitOneMoreStops) {
  // A plane of n x 2 values above the level: 2 (n - 1) + 2 border pieces.
  {
    ChartRun run;
    // With n = 5000, 2 (n - 1) + 2 = 10000 pieces, exactly the table size.
    define_field(run, "GD p 2 0 1 5000 0 1 2", std::vector<float>(10000, 1.0f));
    EXPECT_EQ(run.Run("GL p 2 0"), "");
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.ctx.contours.segCount, 10000);
    const Lines copy = run.CopyLines();
    // IN and PA, the start PU and PM0, the 10000 pieces, then PM2 and FP for mode 2.
    ASSERT_EQ(copy.size(), 2u + 2u + 10000u + 2u);
    EXPECT_EQ(Lines(copy.begin(), copy.begin() + 6),
              (Lines{"IN", "PA", "PU 1.000,1.000", "PM0", "PU 0.000,1.000", "PU 0.000,0.000"}));
    // Along the bottom to the right, up the right edge, back along the top.
    const auto corner = std::find(copy.begin(), copy.end(), "PU 4999.000,0.000");
    ASSERT_NE(corner, copy.end());
    EXPECT_EQ(*(corner + 1), "PU 4999.000,1.000");
    EXPECT_EQ(*(corner + 2), "PU 4998.000,1.000");
    // The loop closes at its start point (1, 1) and mode 2 only fills.
    EXPECT_EQ(Lines(copy.end() - 4, copy.end()),
              (Lines{"PU 2.000,1.000", "PU 1.000,1.000", "PM2", "FP"}));
  }
  {
    ChartRun run;
    // With n = 5001 the border needs 10002 pieces, two more than the table holds.
    define_field(run, "GD p 2 0 1 5001 0 1 2", std::vector<float>(10002, 1.0f));
    EXPECT_EQ(run.Run("GL p 2 0"), "GL: Maximalzahl der Liniensegmente \x81" "berschritten!\n");
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    // The limit is reached before anything past the PA is drawn.
    EXPECT_EQ(run.CopyLines(), with_pa({}));
  }
}

TEST(GlTest, HugePlanesStayBounded) {
  {
    // A chequerboard of 1000 x 1000 values cuts every cell: the limit stops it.
    ChartRun run;
    // 1000 x 1000 values alternating between -1 and 1 put every cell across the level, giving far
    // more pieces than the table holds.
    std::vector<float> values(1000000);
    for (int i = 0; i < 1000; ++i)
      for (int j = 0; j < 1000; ++j) values[i * 1000 + j] = (i + j) % 2 ? 1.0f : -1.0f;
    define_field(run, "GD p 2 0 1 1000 0 1 1000", values);
    EXPECT_EQ(run.Run("GL p 3 0"), "GL: Maximalzahl der Liniensegmente \x81" "berschritten!\n");
    EXPECT_EQ(run.status, 1);
  }
  {
    // Four million cells below the level: visited once, nothing drawn.
    ChartRun run;
    // Four million values all below the level yield no pieces, so only the PA appears.
    define_field(run, "GD p 2 0 1 2000 0 1 2000", std::vector<float>(4000000, -1.0f));
    EXPECT_EQ(run.Run("GL p 3 0"), "");
    EXPECT_EQ(run.CopyLines(), with_pa({}));
  }
}

TEST(GlTest, ManyLevelsEachStartAFreshTable) {
  ChartRun run;
  define_field(run, "GD p 2 0 1 3 0 1 3", plane(3, 3, 0, {{1, 1, 1}}));
  for (int k = 0; k < 200; ++k) {
    // std::to_string writes six decimals, e.g. k = 50 gives "0.000000" and k = 150 gives
    // "1.000000", so the levels run from -0.5 to 1.49.
    const std::string level = std::to_string(-0.5 + k * 0.01);
    const std::string gl = "GL p 3 " + level;
    ASSERT_EQ(run.Run(gl), "") << gl;
    ASSERT_FALSE(run.ended) << gl;
    // Below 0 the border goes round the whole grid, from 0 up to the maximum
    // the ring goes round it (through the corners at 0), at 1 and above
    // nothing is above the level.
    const int expected = std::stof(level) < 1.0f ? 8 : 0;
    // Each GL replaces the count rather than adding to it, and the table size stays fixed.
    ASSERT_EQ(run.ctx.contours.segCount, expected) << gl;
    ASSERT_EQ(run.ctx.contours.SegTable.size(), 10000u);
  }
}

TEST(GlTest, ValuesThatAreNoNumberLieOnTheLevel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  ChartRun run;
  // Every value but the centre is NaN, and with the level at 0 these act like zeros on the level.
  define_field(run, "GD p 2 0 1 3 0 1 3", plane(3, 3, nan, {{1, 1, 1}}));
  EXPECT_EQ(run.Run("GL p 1 0"), "");
  // The same as border values at the level.
  EXPECT_EQ(run.CopyLines(),
            with_pa({"PU 0.000,1.000", "PM0", "PD 0.000,0.000", "PD 1.000,0.000",
                     "PD 2.000,0.000", "PD 2.000,1.000", "PD 2.000,2.000", "PD 1.000,2.000",
                     "PD 0.000,2.000", "PD 0.000,1.000", "PM2", "EP"}));
}

TEST(GlTest, AbsurdValuesAndCoordinatesStayFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  struct AbsurdCase {
    const char* name;
    const char* gd;
    std::vector<float> values;
    const char* gl;
  };
  // Infinite values, the ends of the float range, a level near -FLT_MAX and coordinates whose
  // products overflow each test one way for the crossings or coordinates to leave the float range.
  const AbsurdCase cases[] = {
      {"infinite values", "GD p 2 0 1 3 0 1 3", plane(3, 3, -inf, {{1, 1, inf}}),
       "GL p 3 0"},
      {"values at both ends of the float range", "GD p 2 0 1 3 0 1 3",
       plane(3, 3, -big, {{1, 1, big}}), "GL p 3 0"},
      {"a level far from the values", "GD p 2 0 1 3 0 1 3", plane(3, 3, -big, {{1, 1, 0}}),
       "GL p 3 -3e38"},
      {"coordinates beyond the float range", "GD p 2 3e38 3e38 3 -3e38 3e38 3",
       plane(3, 3, 0, {{1, 1, 1}}), "GL p 3 0.5"},
  };
  for (const AbsurdCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRun run;
    define_field(run, c.gd, c.values);
    const std::string out = run.Run(c.gl);
    // The console output of any report must not show a non-finite number either.
    EXPECT_EQ(out.find("nan"), std::string::npos) << out;
    EXPECT_EQ(out.find("inf"), std::string::npos) << out;
    const Lines copy = run.CopyLines();
    EXPECT_FALSE(has_non_finite_text(copy));
    // At least the IN is always in the copy, so an empty copy would show the run broke down
    // altogether.
    EXPECT_GE(copy.size(), 1u);
  }
}

TEST(GlTest, StepsOfZeroEndWithoutAContinuation) {
  // Every grid point is the same point and the scaled tolerance is 0.
  ChartRun run;
  // A step of 0 on both axes puts all four grid points at (0, 0), and the tolerance, scaled by the
  // step, becomes 0 as well.
  define_field(run, "GD p 2 0 0 2 0 0 2", {5, 5, 5, 5});
  EXPECT_EQ(run.Run("GL p 3 1"),
            "Keine Fortsetzung! (ia=0  ie=0)\n"
            "  0:  1 PU (  0.000000,  0.000000) -- (  0.000000,  0.000000)\n"
            "  1:  0 PU (  0.000000,  0.000000) -- (  0.000000,  0.000000)\n"
            "  2:  0 PU (  0.000000,  0.000000) -- (  0.000000,  0.000000)\n"
            "  3:  0 PU (  0.000000,  0.000000) -- (  0.000000,  0.000000)\n");
  EXPECT_EQ(run.status, 1);
}

TEST(GlTest, FillAndOutlineReachThePostScript) {
  ChartRun run;
  // SP1 selects a pen, so the colour of the fill appears in the PostScript.
  run.Run("SP1");
  // Steps of 1000 map the level line x = 500 to 35.43 and the far side 1000 to 70.87 in the
  // PostScript.
  define_field(run, "GD p 2 0 1000 2 0 1000 2", {0, 0, 2, 2});
  EXPECT_EQ(run.Run("GL p 3 1"), "");
  const Lines ps = run.PsLines();
  // The polygon grows from the first start point (1000, 1000), the current point.
  const Lines expected = {"0.00 0.00 moveto",
                          "70.8660 70.8660 moveto",
                          "gsave 0.000 0.000 0.000 setrgbcolor",
                          "35.43 70.87 lineto",
                          "35.43 35.43 lineto",
                          "35.43 0.00 lineto",
                          "70.87 0.00 lineto",
                          "70.87 70.87 lineto",
                          "closepath fill grestore",
                          "gsave ",
                          "35.43 70.87 moveto",
                          "35.43 35.43 lineto",
                          "35.43 0.00 lineto",
                          "70.87 0.00 moveto",
                          "70.87 70.87 moveto",
                          "stroke grestore"};
  // The block is found by its first line, because setup lines come before it.
  auto at = std::find(ps.begin(), ps.end(), expected[0]);
  ASSERT_NE(at, ps.end());
  ASSERT_GE(static_cast<std::size_t>(ps.end() - at), expected.size());
  // The fill block traces all five pieces with lineto; in the stroke block the PU border pieces
  // become moveto, so only the level line is stroked.
  EXPECT_EQ(Lines(at, at + static_cast<long>(expected.size())), expected);
}

}  // namespace
