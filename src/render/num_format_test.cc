#include "render/num_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "render/num_format_check.h"

namespace {

// kNumTextMax bytes hold any text, since width and precision are clamped; the returned length
// makes the string because no NUL is written.
std::string fixed(double v, int precision, int width = 1) {
  char out[kNumTextMax];
  return std::string(out, NumFixed(out, v, precision, width));
}

std::string exp(double v, int precision, int width) {
  char out[kNumTextMax];
  return std::string(out, NumExp(out, v, precision, width));
}

std::string integer(long long v, int width = 1, int digits = 1) {
  char out[kNumTextMax];
  return std::string(out, NumInt(out, v, width, digits));
}

TEST(NumFormat, FixedRoundsTheExactBinaryValue) {
  struct Case {
    double value;
    int precision;
    int width;
    const char* text;
  } const cases[] = {
      {0.125, 2, 1, "0.12"},      // exact tie: to even
      {0.375, 2, 1, "0.38"},      // exact tie: to even
      {2.5, 0, 1, "2"},           // exact tie: to even
      {3.5, 0, 1, "4"},
      {0.03125, 4, 1, "0.0312"},  // 1/32
      {1.005, 2, 1, "1.00"},      // 1.00499999999999989...
      {9.99995, 4, 1, "10.0000"},  // 9.99995000000000011...
      {9.9999499999999, 4, 1, "9.9999"},
      {0.00005, 4, 1, "0.0001"},  // 5.00000000000000024e-05
      {-0.0, 4, 1, "-0.0000"},
      {-0.00001, 4, 1, "-0.0000"},
      {1e9, 4, 1, "1000000000.0000"},
      {-1e9, 1, 1, "-1000000000.0"},
      {0.5, 3, 2, "0.500"},
      {7.0, 0, 4, "   7"},
      {-1.25, 6, 10, " -1.250000"},
      {std::numeric_limits<double>::infinity(), 2, 1, "inf"},
      {-std::numeric_limits<double>::infinity(), 2, 6, "  -inf"},
      {std::numeric_limits<double>::quiet_NaN(), 3, 1, "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), 3, 1, "-nan"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fixed(c.value, c.precision, c.width), c.text)
        << c.value << " precision " << c.precision << " width " << c.width;
  }
  // 1e300 has 301 integer digits, and the point and five decimals make 307 characters;
  // scaled_integer refuses values this large, so the to_chars path writes them.
  EXPECT_EQ(fixed(1e300, 5).size(), 301u + 6u);
}

TEST(NumFormat, ExponentFormPadsToItsWidth) {
  EXPECT_EQ(exp(123.456, 3, 10), " 1.235e+02");
  EXPECT_EQ(exp(-123.456, 3, 10), "-1.235e+02");
  EXPECT_EQ(exp(0.0, 3, 10), " 0.000e+00");
  EXPECT_EQ(exp(-0.0, 3, 10), "-0.000e+00");
  EXPECT_EQ(exp(1.0625, 3, 10), " 1.062e+00");  // exact tie: to even
  EXPECT_EQ(exp(9.9995e-7, 3, 10), " 1.000e-06");  // 9.99950000...057e-07
  EXPECT_EQ(exp(9.99949e-7, 3, 10), " 9.999e-07");
  // A three-digit exponent fills the ten-character width by itself, so no blank is added.
  EXPECT_EQ(exp(1e100, 3, 10), "1.000e+100");
  EXPECT_EQ(exp(-1e-100, 3, 10), "-1.000e-100");
  EXPECT_EQ(exp(-std::numeric_limits<double>::infinity(), 3, 10), "      -inf");
}

TEST(NumFormat, IntegersTakeWidthAndDigits) {
  EXPECT_EQ(integer(0), "0");
  EXPECT_EQ(integer(-7), "-7");
  EXPECT_EQ(integer(5, 3), "  5");
  EXPECT_EQ(integer(-5, 3), " -5");
  EXPECT_EQ(integer(1234, 2), "1234");
  EXPECT_EQ(integer(4, 1, 2), "04");
  EXPECT_EQ(integer(-4, 1, 2), "-04");
  // Zero with zero minimum digits gives no digits at all, as %.0d does, so width 1 leaves one
  // blank and width 0 leaves nothing.
  EXPECT_EQ(integer(0, 1, 0), " ");
  EXPECT_EQ(integer(0, 0, 0), "");
  EXPECT_EQ(integer(-2147483647LL - 1), "-2147483648");
  EXPECT_EQ(integer(std::numeric_limits<long long>::min()), "-9223372036854775808");
}

TEST(NumFormat, TextIsCutLikeSnprintfInto4000Bytes) {
  NumText text;
  text.Add("PU ").Fixed(1.5, 3).Add(',').Fixed(-2.0, 3);
  EXPECT_STREQ(text.c_str(), "PU 1.500,-2.000");
  EXPECT_EQ(text.size(), 15u);
  NumText full;
  // Twenty texts of 307 characters make 6140, so Add clips the last piece to the room left and
  // size stops at kCapacity - 1.
  for (int i = 0; i < 20; ++i) full.Fixed(1e300, 5);
  EXPECT_EQ(full.size(), NumText::kCapacity - 1);
  EXPECT_EQ(std::string(full.c_str()).substr(0, 4), "1000");
  text.Clear();
  EXPECT_STREQ(text.Int(42, 3).c_str(), " 42");
}

// Every conversion in use against snprintf; korvid_numcheck runs the same
// check at any size.
TEST(NumFormat, MatchesSnprintfForEveryConversionInUse) {
  const num_check::Result r = num_check::CheckAll(200000, 11);
  EXPECT_EQ(r.mismatches, 0u) << r.first;
  // Each conversion gets its own seed (11, 12, ...) and every value is counted, so the total is
  // 200000 times the number of conversions.
  EXPECT_EQ(r.checked, 200000u * num_check::Conversions().size());
}

}  // namespace

// The value drawn is the value the text holds: the rounding agrees with
// reading the printed text back, ties and magnitudes beyond 2^53 included.
TEST(NumFormat, RoundedIsTheTextReadBack) {
  struct Case {
    double value;
    int precision;
    double rounded;
  } const cases[] = {
      {0.125, 2, 0.12},       // exact tie: to even
      {0.375, 2, 0.38},
      {1.005, 2, 1.0},        // 1.00499999999999989...
      {412.6015625, 1, 412.6},
      {-7.25, 1, -7.2},
      {1e9, 3, 1e9},
      {123456789.123456789, 9, 123456789.123456789},  // integer beyond 2^53
      {1e20, 2, 1e20},        // beyond the integer path
      {5e-324, 3, 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NumRounded(c.value, c.precision), c.rounded) << c.value << " " << c.precision;
  }
  // The text of -0.0001 at two decimals is "-0.00", which reads back as negative zero, so the sign
  // bit must survive.
  EXPECT_TRUE(std::signbit(NumRounded(-0.0001, 2)));
  // Random values at every precision the canvases use, against the text.
  std::uint64_t state = 88172645463325252ULL;
  for (int i = 0; i < 200000; ++i) {
    // One xorshift64 step; the fixed seed makes every run draw the same values.
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    const int precision = static_cast<int>(state % 4);
    // The shift leaves a non-negative number, and dividing by 128 gives at most seven binary
    // fraction digits, so exact ties such as 16/128 = 0.125 at two decimals come up often.
    double v = static_cast<double>(static_cast<std::int64_t>(state >> 20) % 20000000) / 128.0;
    // Every third value is instead spread evenly over [-1e5, 1e5) from 53 random bits.
    if (i % 3 == 0) v = static_cast<double>(state >> 11) * 0x1p-53 * 2e5 - 1e5;
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", precision, v);
    ASSERT_EQ(NumRounded(v, precision), std::strtod(text, nullptr)) << text;
  }
}
