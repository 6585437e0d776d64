// GV: arrows of a vector field, the arrow polygon, its modes and the
// failures that end the run with status 1.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "charts/chart_test_util.h"

namespace {

using chart_test::ChartRun;
using chart_test::Join;
using Lines = std::vector<std::string>;

// A field defined with GD and filled with `values` in storage order (the
// last dimension fastest).
void field(ChartRun& run, const std::string& gd, const std::vector<float>& values) {
  EXPECT_EQ(run.Run("GD " + gd), "") << gd;
  Field* f = run.ctx.fields.head;
  ASSERT_EQ(f->nbytes / 4, static_cast<int>(values.size())) << gd;
  for (std::size_t k = 0; k < values.size(); ++k) f->data[k] = values[k];
}

// 10 plotter units per user unit in x and y (0.25 mm per unit) and a
// character width of 0.5 cm: an arrow size of 5 mm, so that the shaft half
// width is 1 mm (4 units), the head overhang 1.5 mm (6 units), the head half
// width 2.5 mm (10 units) and the head length 4 mm (16 units).
const Lines kSetup = {"IN", "SC0,960,0,720", "SI0.5,0.5"};

// The eight moves of an arrow pointing right with a shaft of 0.25 mm.
const Lines kRight = {"PR 0.00000 -4.00000", "PR 1.00000 0.00000",  "PR 0.00000 -6.00000",
                      "PR 16.00000 10.00000", "PR -16.00000 10.00000", "PR 0.00000 -6.00000",
                      "PR -1.00000 -0.00000", "PR 0.00000 -4.00000"};
// The same arrow pointing up with a shaft of 0.5 mm; the angle of 90 degrees
// passes through the two conversion factors and comes back a hair below a
// right angle, so cos is a tiny positive number and -c x h1 prints as -0.
const Lines kUp = {"PR 4.00000 -0.00000",   "PR 0.00000 2.00000",    "PR 6.00000 -0.00000",
                   "PR -10.00000 16.00000", "PR -10.00000 -16.00000", "PR 6.00000 -0.00000",
                   "PR -0.00000 -2.00000",  "PR 4.00000 -0.00000"};

Lines arrow(const std::string& at, const Lines& moves, const Lines& tail = {"EP"}) {
  return Join({{at, "PD", "PM0"}, moves, {"PM2"}, tail, {"PU", "PA"}});
}

struct DrawCase {
  const char* name;
  Lines setup;      // HP-GL commands before the fields
  Lines command;    // the GV commands
  Lines expected;   // copy lines after the setup's own
};

// u and v of a 2 x 2 grid at x = 10, 11 and y = 20, 21: (1, 0) at (10, 20),
// (0, 2) at (10, 21), (0, 0) at (11, 20), (2, 0) at (11, 21).
void grid(ChartRun& run) {
  field(run, "u 2 10 1 2 20 1 2", {1, 0, 0, 2});
  field(run, "v 2 10 1 2 20 1 2", {0, 2, 0, 0});
  // One row per arrow: x, y, u, v.
  field(run, "p 2 0 1 2 0 1 4", {1, 2, 1, 0, 3, 4, 0, 0});
  // One vector (1, 2) at (3, 4).
  field(run, "a 2 3 1 1 4 1 1", {1});
  field(run, "b 2 3 1 1 4 1 1", {2});
  // A single vector (1, 0) at the origin.
  field(run, "e 2 0 1 1 0 1 1", {1});
  field(run, "z 2 0 1 1 0 1 1", {0});
}

TEST(GvTest, DrawsArrows) {
  const Lines at0 = {"PU 0.000,0.000"};
  const DrawCase cases[] = {
      {"right, up, none, and a longer one right",
       kSetup,
       {"GV u v 1"},
       Join({arrow("PU 10.000,20.000", kRight), arrow("PU 10.000,21.000", kUp),
               {"PU 11.000,20.000"},
               arrow("PU 11.000,21.000",
                     {"PR 0.00000 -4.00000", "PR 2.00000 0.00000", "PR 0.00000 -6.00000",
                      "PR 16.00000 10.00000", "PR -16.00000 10.00000", "PR 0.00000 -6.00000",
                      "PR -2.00000 -0.00000", "PR 0.00000 -4.00000"})})},
      // 20 pu per unit in x, 10 in y: the vector (1, 2) is (20, 20) on the
      // page, 45 degrees; the shaft in user units is the vector itself.
      {"different x and y scales",
       {"IN", "SC0,480,0,720", "SI0.5,0.5"},
       {"GV a b 1"},
       arrow("PU 3.000,4.000",
             {"PR 1.41421 -2.82843", "PR 1.00000 2.00000", "PR 2.12132 -4.24264",
              "PR 2.12132 18.38478", "PR -9.19239 -4.24264", "PR 2.12132 -4.24264",
              "PR -1.00000 -2.00000", "PR 1.41421 -2.82843"})},
      {"scale 2 doubles the shaft",
       kSetup,
       {"GV e z 2"},
       arrow("PU 0.000,0.000",
             {"PR 0.00000 -4.00000", "PR 2.00000 0.00000", "PR 0.00000 -6.00000",
              "PR 16.00000 10.00000", "PR -16.00000 10.00000", "PR 0.00000 -6.00000",
              "PR -2.00000 -0.00000", "PR 0.00000 -4.00000"})},
      {"an unreadable scale is 1", kSetup, {"GV e z x"}, arrow("PU 0.000,0.000", kRight)},
      {"a negative scale draws no arrow", kSetup, {"GV e z -1"}, at0},
      {"a zero vector leaves only its PU", kSetup, {"GV z z 1"}, at0},
      {"mode 2 fills", kSetup, {"GV e z 1 2"}, arrow(at0[0], kRight, {"FP"})},
      {"mode 3 fills, outlines with pen 1 and restores the pen",
       Join({kSetup, {"SP3"}}),
       {"GV e z 1 3"},
       arrow(at0[0], kRight, {"FP", "SP1", "EP", "SP 3"})},
      {"mode words", kSetup, {"GV e z 1 fill", "GV e z 1 edge", "GV e z 1 edge+fill"},
       Join({arrow(at0[0], kRight, {"FP"}), arrow(at0[0], kRight),
               arrow(at0[0], kRight, {"FP", "SP1", "EP", "SP 0"})})},
      {"mode 4 builds the polygon and draws nothing", kSetup, {"GV e z 1 4"},
       arrow(at0[0], kRight, {})},
      {"a mode below 1 draws nothing", kSetup,
       {"GV e z 1 0", "GV e z 1 -1", "GV e z 1 none"}, {}},
      {"list form: x, y, u, v per row", kSetup, {"GV p * 1"},
       Join({arrow("PU 1.000,2.000", kRight), {"PU 3.000,4.000"}})},
      {"missing items draw nothing", kSetup, {"GV", "GV u", "GV u v", "GV p *"}, {}},
      // Without an extent in x there are no millimetres per user unit.
      {"a scale of 0 pu per unit draws no arrow", {"IN", "IP0,0,0,7200", "SI0.5,0.5"},
       {"GV z e 1"}, at0},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRun run;
    run.Run(c.setup);
    grid(run);
    std::string console = run.Run(c.command);
    EXPECT_EQ(console, "");
    EXPECT_FALSE(run.ended);
    EXPECT_EQ(run.CopyLines(), Join({c.setup, c.expected}));
  }
}

TEST(GvTest, PlanesWithOtherStridesAgree) {
  ChartRun run;
  run.Run(kSetup);
  field(run, "u 2 0 1 1 0 1 2", {1, 0});
  // v is the plane at index 1 of the last dimension of a 1 x 2 x 2 field.
  field(run, "g 3 0 1 1 0 1 2 0 1 2", {9, 0, 9, 0});
  EXPECT_EQ(run.Run("GV u g[][][1] 1"), "");
  EXPECT_EQ(run.CopyLines(), Join({kSetup, arrow("PU 0.000,0.000", kRight), {"PU 0.000,1.000"}}));
}

TEST(GvTest, LeavesThePointEmitterRelative) {
  ChartRun run;
  run.Run(kSetup);
  grid(run);
  run.Run("GV e z 1");
  EXPECT_EQ(run.ctx.view.relative, 1);
  EXPECT_FLOAT_EQ(run.ctx.view.lastX, 0.0f);
}

TEST(GvTest, LongReferencesAreCut) {
  ChartRun run;
  run.Run(kSetup);
  const std::string name(100, 'q');
  field(run, name + " 2 0 1 1 0 1 1", {1});
  field(run, "z 2 0 1 1 0 1 1", {0});
  EXPECT_EQ(run.Run("GV " + name + " z 1"), "");
  EXPECT_EQ(run.CopyLines(), Join({kSetup, arrow("PU 0.000,0.000", kRight)}));
}

TEST(GvTest, ValuesBeyondThePageDrawNoArrow) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  ChartRun run;
  run.Run(kSetup);
  // u beyond what a float holds once scaled (twice 3e38 units of shaft), NaN,
  // infinity; and a second
  // grid point whose x overflows.
  field(run, "u 2 0 1 1 0 1 3", {3e38f, nan, inf});
  field(run, "v 2 0 1 1 0 1 3", {0, 0, 0});
  field(run, "w 2 3e38 3e38 2 0 1 1", {0, 0});
  EXPECT_EQ(run.Run(Lines{"GV u v 2", "GV w w 1"}), "");
  EXPECT_EQ(run.CopyLines(),
            Join({kSetup,
                    {"PU 0.000,0.000", "PU 0.000,1.000", "PU 0.000,2.000",
                     "PU 300000000549775575777803994281145270272.000,0.000"}}));
}

struct FailCase {
  const char* name;
  const char* command;
  const char* message;
};

TEST(GvTest, StructuralFailuresEndTheRunWithStatus1) {
  const FailCase cases[] = {
      {"first reference unknown", "GV nope v 1", "GV:  nope nicht gefunden!\n"},
      {"first reference unknown, nothing else", "GV nope", "GV:  nope nicht gefunden!\n"},
      {"second reference unknown", "GV u nope 1", "GV:  nope nicht gefunden!\n"},
      {"a name is not the list form", "GV u x 1", "GV:  x nicht gefunden!\n"},
      {"*x is a reference", "GV u *x 1", "GV:  *x nicht gefunden!\n"},
      {"a one-dimensional field is no plane", "GV u line 1", "GV:  line nicht gefunden!\n"},
      // The message's u-umlaut reaches the console in code page 850.
      {"list form needs 4 entries", "GV u * 1", "GV: u hat ung\x81ltige Struktur!\n"},
      {"3 x 4 and 4 x 3", "GV t34 t43 1", "GV: t34 und t43 nicht von gleicher Struktur!\n"},
      {"only the start differs", "GV u s 1", "GV: u und s nicht von gleicher Struktur!\n"},
      {"only the step differs", "GV u d 1", "GV: u und d nicht von gleicher Struktur!\n"},
      {"0 and -0 are not the same start", "GV u m 1",
       "GV: u und m nicht von gleicher Struktur!\n"},
      {"structure is checked before the scale is read", "GV t34 t43",
       "GV: t34 und t43 nicht von gleicher Struktur!\n"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    ChartRun run;
    run.Run(kSetup);
    field(run, "u 2 0 1 2 0 1 2", {1, 1, 1, 1});
    field(run, "s 2 0 1 2 0.5 1 2", {1, 1, 1, 1});
    field(run, "d 2 0 2 2 0 1 2", {1, 1, 1, 1});
    field(run, "m 2 -0 1 2 0 1 2", {1, 1, 1, 1});
    field(run, "t34 2 0 1 3 0 1 4", std::vector<float>(12, 1));
    field(run, "t43 2 0 1 4 0 1 3", std::vector<float>(12, 1));
    field(run, "line 1 0 1 4", {1, 1, 1, 1});
    EXPECT_EQ(run.Run(c.command), c.message);
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 1);
    // Nothing was drawn, and the outputs still finish as documents.
    EXPECT_EQ(run.CopyLines(), kSetup);
  }
}

}  // namespace
