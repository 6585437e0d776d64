// Array descriptors: derived byte distances, size and offset; failures for
// sizes that are negative or beyond 32 bits; empty arrays; use counts of
// ArrFree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "arrlib/arrlib.h"

namespace {

class DescriptorTest : public testing::Test {
 protected:
  // Capturing starts before every test so that Log(), read once at the end of each test, holds
  // exactly the messages that test caused. An empty string means nothing was reported.
  void SetUp() override { testing::internal::CaptureStdout(); }
  std::string Log() { return testing::internal::GetCapturedStdout(); }
  // gtest builds a new fixture for each test, so every test starts its own message count. The
  // first failure of each test therefore carries the banner and the prefix e0010000, as
  // NegativeDimensionsFail expects.
  ErrStatus st;
};

TEST_F(DescriptorTest, TwoDimensions) {
  ArrDsc d;
  // Element size 4 with bounds 1..10 and 0..4: the last dimension steps 4 bytes and the first 4 *
  // 5 = 20. The size is 20 * 10 = 200, and the offset is -(1 * 20 + 0 * 4) = -20.
  ASSERT_EQ(ArrDefine(st, &d, 4, 2, 1, 10, 0, 4), 0);
  EXPECT_EQ(d.dim[0].mul, 20);
  EXPECT_EQ(d.dim[1].mul, 4);
  EXPECT_EQ(d.ttlsz, 200);
  EXPECT_EQ(d.offset, -20);
  // Adding the offset puts the lowest element (1, 0) on byte 0 of the block.
  EXPECT_EQ(d.offset + 1 * d.dim[0].mul + 0 * d.dim[1].mul, 0);
  EXPECT_EQ(d.numdm, 2);
  EXPECT_EQ(d.maxdm, 5);
  EXPECT_EQ(d.usrcnt, 0);
  EXPECT_EQ(d.start, nullptr);
  EXPECT_EQ(Log(), "");
}

TEST_F(DescriptorTest, OffsetsAndSizes) {
  ArrDsc d;
  ASSERT_EQ(ArrDefine(st, &d, 4, 1, 0, 3), 0);
  EXPECT_EQ(d.offset, 0);
  EXPECT_EQ(d.ttlsz, 16);
  // Bounds -2..2 of 8-byte elements give a size of 5 * 8 = 40 and an offset of -(-2 * 8) = 16.
  ASSERT_EQ(ArrDefine(st, &d, 8, 1, -2, 2), 0);
  EXPECT_EQ(d.offset, 16);
  EXPECT_EQ(d.ttlsz, 40);
  // With no dimensions the array is one element, so the size equals the element size.
  ASSERT_EQ(ArrDefine(st, &d, 12, 0), 0);
  EXPECT_EQ(d.ttlsz, 12);
  EXPECT_EQ(d.offset, 0);
  // Extents 2, 3, 4, 5 and 6 multiply to 720 elements. The first dimension steps over the other
  // four, 3 * 4 * 5 * 6 = 360 elements.
  ASSERT_EQ(ArrDefine(st, &d, 4, 5, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6), 0);
  EXPECT_EQ(d.ttlsz, 4 * 720);
  EXPECT_EQ(d.dim[0].mul, 4 * 360);
  EXPECT_EQ(d.dim[4].mul, 4);
  EXPECT_EQ(Log(), "");
}

TEST_F(DescriptorTest, ClearAndDeriveOnly) {
  ArrDsc d;
  ASSERT_EQ(ArrDefine(st, &d, 4, 2, 1, 10, 0, 4), 0);
  // An element size of 0 is expected to reset the whole descriptor, bounds included, while maxdm
  // still reads 5.
  ASSERT_EQ(ArrDefine(st, &d, 0), 0);
  EXPECT_EQ(d.elmsz, 0);
  EXPECT_EQ(d.numdm, 0);
  EXPECT_EQ(d.ttlsz, 0);
  EXPECT_EQ(d.dim[0].hgh, 0);
  EXPECT_EQ(d.maxdm, 5);
  d.elmsz = 4;
  d.numdm = 1;
  d.dim[0] = {3, 7, 0};
  // An element size of -1 is expected to keep the fields set by hand and only derive from them.
  // Bounds 3..7 give 5 * 4 = 20 bytes and an offset of -3 * 4 = -12.
  ASSERT_EQ(ArrDefine(st, &d, -1), 0);
  EXPECT_EQ(d.ttlsz, 20);
  EXPECT_EQ(d.offset, -12);
  EXPECT_EQ(d.elmsz, 4);
  EXPECT_EQ(Log(), "");
}

TEST_F(DescriptorTest, NegativeDimensionsFail) {
  ArrDsc d;
  d.elmsz = 4;
  d.numdm = -1;
  // A negative dimension count is refused before any size is formed.
  EXPECT_LT(ArrDefine(st, &d, -1), 0);
  EXPECT_EQ(Log(),
            "########: ERROR LOG\n"
            "e0010000: invalid number of dimensions! (ZORARR:ArrDefine-1)\n");
}

TEST_F(DescriptorTest, BoundsWithoutAValidBlockFail) {
  ArrDsc d;
  // Six dimensions exceed the limit of five and are refused as a bad count, not as a bad size.
  EXPECT_LT(ArrDefine(st, &d, 4, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 0);
  EXPECT_LT(ArrDefine(st, &d, 4, 1, 5, -100), 0);                // -104 values
  // The full 32-bit range holds 2^32 values, so its product with the element size is far beyond 32
  // bits.
  EXPECT_LT(ArrDefine(st, &d, 4, 1, -2147483647 - 1, 2147483647), 0);
  EXPECT_LT(ArrDefine(st, &d, 4, 2, 1, 65536, 1, 65536), 0);     // 2^34 bytes
  EXPECT_LT(ArrDefine(st, &d, 1, 1, 0, 2147483647), 0);          // 2^31 bytes
  EXPECT_EQ(ArrDefine(st, &d, 1, 1, 0, 2147483646), 0);          // 2^31 - 1
  EXPECT_EQ(d.ttlsz, 2147483647);
  // The size is only 8 bytes, but the offset -(2000000000 * 4) lies below the 32-bit minimum.
  EXPECT_LT(ArrDefine(st, &d, 4, 1, 2000000000, 2000000001), 0); // offset
  // An empty first dimension leaves the size 0, but not the byte distance
  // of 2^32 behind it.
  EXPECT_LT(ArrDefine(st, &d, 4, 3, 1, 0, 1, 65536, 1, 16384), 0);
  d.elmsz = -4;
  d.numdm = 0;
  // Element size -4 with no dimensions leaves a size of -4, which is refused.
  EXPECT_LT(ArrDefine(st, &d, -1), 0);  // a negative element size
  std::string log = Log();
  EXPECT_NE(log.find("invalid number of dimensions! (ZORARR:ArrDefine-1)"),
            std::string::npos);
  EXPECT_NE(log.find("array size out of range! (ZORARR:ArrDefine-4)"),
            std::string::npos);
  // Eight calls fail with one message each, so the count reaches 8. The absence of a ninth message
  // shows that the successful 2^31 - 1 call logs nothing.
  EXPECT_NE(log.find("e0080000:"), std::string::npos) << log;
  EXPECT_EQ(log.find("e0090000:"), std::string::npos) << log;
}

TEST_F(DescriptorTest, EmptyAndReversedRanges) {
  // An extent or an element size of 0 gives an empty array; reversed
  // ranges whose extents multiply to a positive size are kept as they are.
  struct Row {
    const char* what;
    int elmsz;
    std::vector<int> args;  // numdm, then low, high pairs
    std::int32_t ttlsz;
    std::int32_t offset;
  };
  // In the second row the last dimension steps 4 bytes and the first 4 * 1000 = 4000, so the
  // offset is -(4000 + 4) = -4004 although the size is 0. In the last row the byte distances are 4
  // and 4 * (1 - 3 + 1) = -4, and the extents -1 and -3 multiply to 12.
  const Row rows[] = {
      {"extent 0", 4, {1, 5, 4}, 0, -20},
      {"extent 0 before a large one", 4, {2, 1, 0, 1, 1000}, 0, -4004},
      {"element size 0", 0, {1, 1, 10}, 0, 0},
      {"two reversed ranges", 4, {2, 5, 1, 3, 1}, 12, -(5 * -4 + 3 * 4)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ArrDsc d;
    d.elmsz = row.elmsz;
    d.numdm = row.args[0];
    for (int k = 0; k < d.numdm; ++k) {
      d.dim[k].low = row.args[static_cast<std::size_t>(1 + 2 * k)];
      d.dim[k].hgh = row.args[static_cast<std::size_t>(2 + 2 * k)];
    }
    // Each row sets the fields by hand and asks only for derivation, as in ClearAndDeriveOnly.
    ASSERT_EQ(ArrDefine(st, &d, -1), 0);
    EXPECT_EQ(d.ttlsz, row.ttlsz);
    EXPECT_EQ(d.offset, row.offset);
  }
  EXPECT_EQ(Log(), "");
}

TEST_F(DescriptorTest, FreeCountsUsers) {
  ArrDsc d;
  // A freshly defined descriptor has a use count of 0 and no block, so the first free returns 0
  // without releasing anything.
  ASSERT_EQ(ArrDefine(st, &d, 4, 1, 1, 4), 0);
  EXPECT_EQ(ArrFree(&d), 0);  // no block
  d.start = std::calloc(16, 1);
  // With count 0 the decrement gives -1, which is not above 0, so the block is released and the
  // count is reset to 0.
  EXPECT_EQ(ArrFree(&d), 0);  // fresh: the first free releases
  EXPECT_EQ(d.start, nullptr);

  d.start = std::calloc(16, 1);
  d.usrcnt = 2;
  // Count 2 falls to 1, so the block stays and 1 is returned. The next call reaches 0 and frees
  // the block.
  EXPECT_EQ(ArrFree(&d), 1);
  EXPECT_NE(d.start, nullptr);
  EXPECT_EQ(ArrFree(&d), 0);
  EXPECT_EQ(d.start, nullptr);
  EXPECT_EQ(d.usrcnt, 0);

  char not_owned[16];
  d.start = not_owned;
  // A negative count skips the release: the descriptor only drops the pointer and resets the
  // count.
  d.usrcnt = -1;
  EXPECT_EQ(ArrFree(&d), 0);
  EXPECT_EQ(d.start, nullptr);
  EXPECT_EQ(d.usrcnt, 0);
  EXPECT_EQ(ArrFree(nullptr), 0);
  EXPECT_EQ(Log(), "");
}

}  // namespace
