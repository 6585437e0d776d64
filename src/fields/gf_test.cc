// GF: refinement of a plane to doubled resolution, with bound and log mode.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "fields/test_util.h"

namespace {

using Source = std::function<double(double a, double e)>;

/// Defines an n1 x n2 field `name` with value f(a, e) at index (a, e).
Field* make_source(RunContext& ctx, const std::string& name, int n1, int n2,
                   const Source& f) {
  // The numbered values are overwritten with f(a, e) in row-major order, the second index fastest.
  Field* field = MakeNumberedField(
      ctx, name + " 2 0 1 " + std::to_string(n1) + " 0 1 " + std::to_string(n2));
  for (int a = 0; a < n1; ++a)
    for (int e = 0; e < n2; ++e) field->data[a * n2 + e] = static_cast<float>(f(a, e));
  return field;
}

// Value at row r, column c of a two-dimensional field whose rows are axis[1].count values long.
float at(const Field& field, int r, int c) {
  return field.data[r * field.axis[1].count + c];
}

TEST(GfTest, DoublesTheGridAndKeepsTheSourcePoints) {
  RunContext ctx;
  // Both source axes have three points, one starting at 10 with step 2 and one at 20 with step 4.
  // The result has 5 x 5 values, keeps the starts and halves the steps to 1 and 2.
  MakeNumberedField(ctx, "s 2 10 2 3 20 4 3");
  CmdOutcome outcome = RunCmd(CmdGF, ctx, "s r");
  ASSERT_FALSE(outcome.ended) << outcome.out;
  EXPECT_EQ(outcome.out, "");
  const Field* r = FindField(ctx.fields, "r");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->ndim, 2);
  EXPECT_EQ(r->nbytes, 4 * 25);
  const FieldAxis expected[] = {{10, 1, 5}, {20, 2, 5}};
  for (int d = 0; d < 2; ++d) {
    EXPECT_EQ(r->axis[d].start, expected[d].start);
    EXPECT_EQ(r->axis[d].step, expected[d].step);
    EXPECT_EQ(r->axis[d].count, expected[d].count);
  }
  for (int a = 0; a < 3; ++a)
    for (int e = 0; e < 3; ++e) EXPECT_EQ(at(*r, 2 * a, 2 * e), static_cast<float>(a * 3 + e));
}

// Up to second order along each axis the interpolation is exact at every new
// point, the centres included; all values here are exact in 32 bits.
TEST(GfTest, ReproducesSourcesOfUpToSecondOrderExactly) {
  struct Case {
    const char* name;
    Source f;
  };
  const Case cases[] = {
      {"constant", [](double, double) { return 7.0; }},
      {"linear", [](double a, double e) { return 1 + 2 * a - 3 * e; }},
      {"quadratic", [](double a, double e) { return a * a + 0.5 * e * e - a * e; }},
      {"product", [](double a, double e) { return a * a * e * e; }},
  };
  // 3 x 3 uses only the end rules, since k = 0 and k = n - 2 cover every midpoint of three points;
  // 4 x 5 and six rows also reach the four-point rule inside.
  const int shapes[][2] = {{3, 3}, {4, 5}, {6, 3}};
  for (const Case& c : cases) {
    for (const auto& shape : shapes) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(shape[0]) + "x" +
                   std::to_string(shape[1]));
      RunContext ctx;
      make_source(ctx, "s", shape[0], shape[1], c.f);
      ASSERT_FALSE(RunCmd(CmdGF, ctx, "s r").ended);
      const Field& r = *FindField(ctx.fields, "r");
      ASSERT_EQ(r.axis[0].count, 2 * shape[0] - 1);
      ASSERT_EQ(r.axis[1].count, 2 * shape[1] - 1);
      for (int row = 0; row < r.axis[0].count; ++row)
        for (int col = 0; col < r.axis[1].count; ++col)
          EXPECT_EQ(at(r, row, col), static_cast<float>(c.f(row * 0.5, col * 0.5)))
              << "at " << row << "," << col;
    }
  }
}

TEST(GfTest, BoundRaisesUndershootsAfterInterpolation) {
  // Along the second axis 0, 0, 10: the end rules give -1.25 and 3.75.
  struct Case {
    const char* text;
    float low;
  };
  // With an unreadable bound item there is no bound, so log is never read and -1.25 stays. A bound
  // of 0 is not positive, so log mode is off and 0 acts as a plain lower bound. 3.75 and 10 lie
  // above it unchanged.
  const Case cases[] = {{"s r", -1.25f}, {"s r 0", 0.0f}, {"s r 0 log", 0.0f},
                        {"s r x log", -1.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RunContext ctx;
    make_source(ctx, "s", 3, 3, [](double, double e) { return e == 2 ? 10.0 : 0.0; });
    ASSERT_FALSE(RunCmd(CmdGF, ctx, c.text).ended);
    const Field& r = *FindField(ctx.fields, "r");
    for (int row = 0; row < 5; ++row) {
      EXPECT_EQ(at(r, row, 1), c.low);
      EXPECT_EQ(at(r, row, 3), 3.75f);
      EXPECT_EQ(at(r, row, 4), 10.0f);
    }
  }
}

TEST(GfTest, LogModeInterpolatesLogarithms) {
  // Only the first three letters of the item after the bound are compared, so logarithmic also
  // selects log mode.
  const char* texts[] = {"s r 1 log", "s r 1 logarithmic"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    RunContext ctx;
    // Powers of ten along the first axis, below the bound in one corner.
    make_source(ctx, "s", 3, 3, [](double a, double e) {
      // The -5 is raised to the bound 1, whose logarithm 0 matches that of 10^0. The logarithms
      // are then a x ln 10 throughout, so row 1 becomes 10^0.5.
      return a == 0 && e == 0 ? -5.0 : std::pow(10.0, a);
    });
    ASSERT_FALSE(RunCmd(CmdGF, ctx, text).ended);
    const Field& r = *FindField(ctx.fields, "r");
    for (int col = 2; col < 5; ++col) {
      EXPECT_NEAR(at(r, 1, col), std::sqrt(10.0), 1e-5 * std::sqrt(10.0));
      EXPECT_NEAR(at(r, 2, col), 10.0, 1e-5 * 10);
      EXPECT_NEAR(at(r, 3, col), std::pow(10.0, 1.5), 1e-5 * std::pow(10.0, 1.5));
    }
    // The value below the bound entered as the bound; every result is positive.
    EXPECT_NEAR(at(r, 0, 0), 1.0f, 1e-6);
    for (int i = 0; i < 25; ++i) EXPECT_GT(r.data[i], 0.0f);
  }
}

TEST(GfTest, RefinesOnePlaneOfALargerField) {
  RunContext ctx;
  // Plane 4 of the first dimension holds 36 + 3a + e: linear, so exact.
  MakeNumberedField(ctx, "g 3 0 1 5 1 2 3 5 -1 3");
  ASSERT_FALSE(RunCmd(CmdGF, ctx, "g[4][][] r").ended);
  const Field& r = *FindField(ctx.fields, "r");
  // The refined axes keep the plane's starts 1 and 5 and halve its steps 2 and -1.
  EXPECT_EQ(r.axis[0].start, 1.0f);
  EXPECT_EQ(r.axis[0].step, 1.0f);
  EXPECT_EQ(r.axis[1].start, 5.0f);
  EXPECT_EQ(r.axis[1].step, -0.5f);
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 5; ++col)
      EXPECT_EQ(at(r, row, col), 36.0f + 1.5f * static_cast<float>(row) +
                                     0.5f * static_cast<float>(col));
}

TEST(GfTest, FailuresEndTheRunBeforeAnyFieldIsMade) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Each failure is found before CrtField, or is CrtField's own duplicate refusal. A missing name
  // gives 1 or 2, and any plane GetMat rejects gives 3. A plane with fewer than 3 points on an
  // axis gives 5: narrow 3 x 2, short 2 x 3 and g[][][1] of 5 x 2. m m fails only when the new
  // field is created.
  const Case cases[] = {
      {"", "ERROR: GF  (GF-1)\n"},
      {"m", "ERROR: GF m (GF-2)\n"},
      {"nosuch r", "ERROR: GF nosuch r (GF-3)\n"},
      {"t r", "ERROR: GF t r (GF-3)\n"},
      {"g[][][] r", "ERROR: GF g[][][] r (GF-3)\n"},
      {"g[1][] r", "ERROR: GF g[1][] r (GF-3)\n"},
      {"narrow r", "ERROR: GF narrow r (GF-5)\n"},
      {"short r", "ERROR: GF short r (GF-5)\n"},
      {"g[][][1] r", "ERROR: GF g[][][1] r (GF-5)\n"},
      {"m m", "CrtField: id=m schon vorhanden!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RunContext ctx;
    MakeNumberedField(ctx, "m 2 0 1 3 0 1 3");
    MakeNumberedField(ctx, "t 1 0 1 5");
    MakeNumberedField(ctx, "narrow 2 0 1 3 0 1 2");
    MakeNumberedField(ctx, "short 2 0 1 2 0 1 3");
    Field* last = MakeNumberedField(ctx, "g 3 0 1 5 0 1 2 0 1 4");
    CmdOutcome outcome = RunCmd(CmdGF, ctx, c.text);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, c.message);
    // The head is still the last field made before the command, so no field was added.
    EXPECT_EQ(ctx.fields.head, last);
  }
}

}  // namespace
