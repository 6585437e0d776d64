// Field references: vectors and planes out of fields of one to five dimensions.
#include <gtest/gtest.h>

#include <string>

#include "fields/test_util.h"

namespace {

// Every case starts with t of 10 points (start 10, step 0.5), f of 3 x 4, m of 2 x 3, g of 4 x 5 x
// 6 and h of 2 x 3 x 4 x 5 x 6. Their strides in values are 4, 1 for f; 30, 6, 1 for g; and 360,
// 120, 30, 6, 1 for h.
class FieldRefTest : public testing::Test {
 protected:
  void SetUp() override {
    MakeNumberedField(ctx_, "t 1 10 0.5 10");
    MakeNumberedField(ctx_, "f 2 0 1 3 0 1 4");
    MakeNumberedField(ctx_, "m 2 -1 2 2 5 0.25 3");
    MakeNumberedField(ctx_, "g 3 0 1 4 0 1 5 100 3 6");
    MakeNumberedField(ctx_, "h 5 0 1 2 0 1 3 0 1 4 0 1 5 0 1 6");
  }
  RunContext ctx_;
};

// Values are numbered by storage position, so the first value read is the
// position of the vector.
struct VecCase {
  const char* ref;
  float pos;
  int count;
  int stride;
  float start;
  float step;
};

TEST_F(FieldRefTest, GetVecSelectsOneFreeAxis) {
  // On a one-axis field a single index is ignored, so t[5] is all of t. Range ends are clamped to
  // 0..count-1, and a reversed range keeps one point at its first end: t[8..2] is a point at 8 and
  // t[20..30] a point at 9. g[1][2][4..9] starts at value 30 + 2 x 6 + 4 = 46 with two points
  // left, at coordinate 100 + 4 x 3 = 112.
  const VecCase cases[] = {
      {"t", 0, 10, 1, 10.0f, 0.5f},
      {"t[5]", 0, 10, 1, 10.0f, 0.5f},
      {"t[]", 0, 10, 1, 10.0f, 0.5f},
      {"t[-3..2]", 0, 3, 1, 10.0f, 0.5f},
      {"t[7..100]", 7, 3, 1, 13.5f, 0.5f},
      {"t[8..2]", 8, 1, 1, 14.0f, 0.5f},
      {"t[2..4]", 2, 3, 1, 11.0f, 0.5f},
      {"t[20..30]", 9, 1, 1, 14.5f, 0.5f},
      {"f[1][]", 4, 4, 1, 0.0f, 1.0f},
      {"f[][2]", 2, 3, 4, 0.0f, 1.0f},
      {"f[1][1..9]", 5, 3, 1, 1.0f, 1.0f},
      {"f[1] x [0..1] y", 4, 2, 1, 0.0f, 1.0f},
      {"g[2][3][]", 78, 6, 1, 100.0f, 3.0f},
      {"g[][1][2]", 8, 4, 30, 0.0f, 1.0f},
      {"g[1][2][4..9]", 46, 2, 1, 112.0f, 3.0f},
      {"h[1][2][3][4][]", 714, 6, 1, 0.0f, 1.0f},
      {"h[][2][3][4][5]", 359, 2, 360, 0.0f, 1.0f},
  };
  for (const VecCase& c : cases) {
    SCOPED_TRACE(c.ref);
    // The -9 sentinels reveal any output GetVec leaves unwritten.
    float start = -9, step = -9;
    int count = -9, stride = -9;
    testing::internal::CaptureStdout();
    const float* vec = GetVec(ctx_.fields, c.ref, start, step, count, stride);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(vec, nullptr) << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(*vec, c.pos);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(stride, c.stride);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(step, c.step);
    // Since every value equals its storage index, the last point must read the first value +
    // (count - 1) x stride, for example 359 + 360 for h[][2][3][4][5].
    EXPECT_EQ(vec[(count - 1) * stride], c.pos + static_cast<float>((count - 1) * stride));
  }
}

TEST_F(FieldRefTest, GetVecReportsEveryFailure) {
  struct Case {
    const char* ref;
    int code;
  };
  // The codes tell the checks apart. An unknown or differently cased name gives 1. An unclosed
  // group gives 2 on one axis and 5 otherwise. Open range ends on one axis give 3, and too few
  // groups give 4. A second free group gives 6 before its ends are read, so f[][x..2] is 6 but
  // f[x..2][] is 8. Unreadable indexes give 9, indexes outside 0..count-1 give 10, and no free
  // axis gives 11.
  const Case cases[] = {
      {"t[..4]", 3},
      {"t[2..]", 3},
      {"t[1..3", 2},
      {"T", 1},
      {"nosuch[1]", 1},
      {"f[1..2][]", 6},
      {"f[][1..2]", 6},
      {"f[][]", 6},
      {"f[][x..2]", 6},
      {"f[x..2][]", 8},
      {"f[1..][]", 8},
      {"f[x][]", 9},
      {"f[ ][]", 9},
      {"f[1][5]", 10},
      {"f[-1][]", 10},
      {"f[1][2]", 11},
      {"f[1]", 4},
      {"f", 4},
      {"f[1][", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ref);
    float start = -9, step = -9;
    int count = -9, stride = -9;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetVec(ctx_.fields, c.ref, start, step, count, stride), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ERROR: " + std::string(c.ref) + " (GetVec-" + std::to_string(c.code) + ")\n");
    // Failure resets the outputs to an empty vector: start 0, step 1, count 0, stride 1.
    EXPECT_EQ(start, 0.0f);
    EXPECT_EQ(step, 1.0f);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(stride, 1);
  }
}

TEST_F(FieldRefTest, GetVecCutsLongReferencesTo79Characters) {
  float start, step;
  int count, stride;
  const std::string padded = "f[1][0..1]" + std::string(100, ' ');
  testing::internal::CaptureStdout();
  EXPECT_NE(GetVec(ctx_.fields, padded.c_str(), start, step, count, stride), nullptr);
  EXPECT_EQ(count, 2);
  // The second group lies beyond the 79 characters kept.
  const std::string late = "f[1]" + std::string(80, ' ') + "[]";
  // Only f[1] lies within the 79 kept characters, which is one group for two dimensions, hence
  // code 4; the message still shows the whole reference.
  EXPECT_EQ(GetVec(ctx_.fields, late.c_str(), start, step, count, stride), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "ERROR: " + late + " (GetVec-4)\n");
}

struct MatCase {
  const char* ref;
  float pos;
  int count1, stride1, count2, stride2;
  float start1, step1, start2, step2;
};

TEST_F(FieldRefTest, GetMatSelectsTwoWholeFreeAxes) {
  // A field of exactly two dimensions ignores its indexes, so m[1][2] is all of m, and a range on
  // a fixed axis takes its first end. h[1][][2][][3] starts at 360 + 2 x 30 + 3 = 423, with 3
  // points 120 apart and 5 points 6 apart.
  const MatCase cases[] = {
      {"m", 0, 2, 3, 3, 1, -1.0f, 2.0f, 5.0f, 0.25f},
      {"m[1][2]", 0, 2, 3, 3, 1, -1.0f, 2.0f, 5.0f, 0.25f},
      {"g[2][][]", 60, 5, 6, 6, 1, 0.0f, 1.0f, 100.0f, 3.0f},
      {"g[][1][]", 6, 4, 30, 6, 1, 0.0f, 1.0f, 100.0f, 3.0f},
      {"g[][][5]", 5, 4, 30, 5, 6, 0.0f, 1.0f, 0.0f, 1.0f},
      {"g[2..5][][]", 60, 5, 6, 6, 1, 0.0f, 1.0f, 100.0f, 3.0f},
      {"h[1][][2][][3]", 423, 3, 120, 5, 6, 0.0f, 1.0f, 0.0f, 1.0f},
  };
  for (const MatCase& c : cases) {
    SCOPED_TRACE(c.ref);
    float start1 = -9, step1 = -9, start2 = -9, step2 = -9;
    int count1 = -9, stride1 = -9, count2 = -9, stride2 = -9;
    testing::internal::CaptureStdout();
    const float* plane = GetMat(ctx_.fields, c.ref, start1, step1, count1, stride1,
                                start2, step2, count2, stride2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(*plane, c.pos);
    EXPECT_EQ(count1, c.count1);
    EXPECT_EQ(stride1, c.stride1);
    EXPECT_EQ(count2, c.count2);
    EXPECT_EQ(stride2, c.stride2);
    EXPECT_EQ(start1, c.start1);
    EXPECT_EQ(step1, c.step1);
    EXPECT_EQ(start2, c.start2);
    EXPECT_EQ(step2, c.step2);
  }
}

TEST_F(FieldRefTest, GetMatFailsSilently) {
  // Unlike GetVec, GetMat prints nothing on any of these: three free axes, too few groups, an
  // unclosed group, bad indexes, no free axis, a one-axis field or an unknown name.
  const char* refs[] = {"g[][][]",  "g[2][]",     "g[2][][",
                        "g[4][][]", "g[-1][][]",  "g[x][][]",
                        "g[1][2][3]", "t",        "nosuch"};
  for (const char* ref : refs) {
    SCOPED_TRACE(ref);
    float start1 = -9, step1 = -9, start2 = -9, step2 = -9;
    int count1 = -9, stride1 = -9, count2 = -9, stride2 = -9;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetMat(ctx_.fields, ref, start1, step1, count1, stride1, start2, step2,
                     count2, stride2),
              nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(start1, 0.0f);
    EXPECT_EQ(start2, 0.0f);
    EXPECT_EQ(step1, 1.0f);
    EXPECT_EQ(step2, 1.0f);
    EXPECT_EQ(count1, 0);
    EXPECT_EQ(count2, 0);
    EXPECT_EQ(stride1, 1);
    EXPECT_EQ(stride2, 1);
  }
}

}  // namespace
