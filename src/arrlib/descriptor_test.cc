// Array descriptors: derived byte distances, size and offset; failures for
// bounds that give no valid block; use counts of ArrFree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "arrlib/arrlib.h"

namespace {

class DescriptorTest : public testing::Test {
 protected:
  void SetUp() override { testing::internal::CaptureStdout(); }
  std::string Log() { return testing::internal::GetCapturedStdout(); }
  ErrStatus st;
};

TEST_F(DescriptorTest, TwoDimensions) {
  ArrDsc d;
  ASSERT_EQ(ArrDefine(st, &d, 4, 2, 1, 10, 0, 4), 0);
  EXPECT_EQ(d.dim[0].mul, 20);
  EXPECT_EQ(d.dim[1].mul, 4);
  EXPECT_EQ(d.ttlsz, 200);
  EXPECT_EQ(d.offset, -20);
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
  ASSERT_EQ(ArrDefine(st, &d, 8, 1, -2, 2), 0);
  EXPECT_EQ(d.offset, 16);
  EXPECT_EQ(d.ttlsz, 40);
  ASSERT_EQ(ArrDefine(st, &d, 12, 0), 0);
  EXPECT_EQ(d.ttlsz, 12);
  EXPECT_EQ(d.offset, 0);
  ASSERT_EQ(ArrDefine(st, &d, 4, 5, 1, 2, 1, 3, 1, 4, 1, 5, 1, 6), 0);
  EXPECT_EQ(d.ttlsz, 4 * 720);
  EXPECT_EQ(d.dim[0].mul, 4 * 360);
  EXPECT_EQ(d.dim[4].mul, 4);
  EXPECT_EQ(Log(), "");
}

TEST_F(DescriptorTest, ClearAndDeriveOnly) {
  ArrDsc d;
  ASSERT_EQ(ArrDefine(st, &d, 4, 2, 1, 10, 0, 4), 0);
  ASSERT_EQ(ArrDefine(st, &d, 0), 0);
  EXPECT_EQ(d.elmsz, 0);
  EXPECT_EQ(d.numdm, 0);
  EXPECT_EQ(d.ttlsz, 0);
  EXPECT_EQ(d.dim[0].hgh, 0);
  EXPECT_EQ(d.maxdm, 5);
  d.elmsz = 4;
  d.numdm = 1;
  d.dim[0] = {3, 7, 0};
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
  EXPECT_LT(ArrDefine(st, &d, -1), 0);
  EXPECT_EQ(Log(),
            "########: ERROR LOG\n"
            "e0010000: invalid number of dimensions! (ZORARR:ArrDefine-1)\n");
}

TEST_F(DescriptorTest, BoundsWithoutAValidBlockFail) {
  ArrDsc d;
  EXPECT_LT(ArrDefine(st, &d, 4, 6, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1), 0);
  EXPECT_LT(ArrDefine(st, &d, 4, 1, 5, 4), 0);                   // extent 0
  EXPECT_LT(ArrDefine(st, &d, 4, 1, 5, -100), 0);                // negative
  EXPECT_LT(ArrDefine(st, &d, 4, 1, -2147483647 - 1, 2147483647), 0);
  EXPECT_LT(ArrDefine(st, &d, 4, 2, 1, 65536, 1, 65536), 0);     // 2^34 bytes
  EXPECT_LT(ArrDefine(st, &d, 1, 1, 0, 2147483647), 0);          // 2^31 bytes
  EXPECT_EQ(ArrDefine(st, &d, 1, 1, 0, 2147483646), 0);          // 2^31 - 1
  EXPECT_EQ(d.ttlsz, 2147483647);
  EXPECT_LT(ArrDefine(st, &d, 4, 1, 2000000000, 2000000001), 0); // offset
  d.elmsz = 0;
  d.numdm = 0;
  EXPECT_LT(ArrDefine(st, &d, -1), 0);  // no element size
  std::string log = Log();
  EXPECT_NE(log.find("invalid number of dimensions! (ZORARR:ArrDefine-1)"),
            std::string::npos);
  EXPECT_NE(log.find("invalid bounds 5..4 of dimension 1! (ZORARR:ArrDefine-3)"),
            std::string::npos);
  EXPECT_NE(log.find("array size out of range! (ZORARR:ArrDefine-4)"),
            std::string::npos);
  EXPECT_NE(log.find("invalid element size 0! (ZORARR:ArrDefine-2)"),
            std::string::npos);
  EXPECT_NE(log.find("e0080000:"), std::string::npos) << log;
}

TEST_F(DescriptorTest, FreeCountsUsers) {
  ArrDsc d;
  ASSERT_EQ(ArrDefine(st, &d, 4, 1, 1, 4), 0);
  EXPECT_EQ(ArrFree(&d), 0);  // no block
  d.start = std::calloc(16, 1);
  EXPECT_EQ(ArrFree(&d), 0);  // fresh: the first free releases
  EXPECT_EQ(d.start, nullptr);

  d.start = std::calloc(16, 1);
  d.usrcnt = 2;
  EXPECT_EQ(ArrFree(&d), 1);
  EXPECT_NE(d.start, nullptr);
  EXPECT_EQ(ArrFree(&d), 0);
  EXPECT_EQ(d.start, nullptr);
  EXPECT_EQ(d.usrcnt, 0);

  char not_owned[16];
  d.start = not_owned;
  d.usrcnt = -1;
  EXPECT_EQ(ArrFree(&d), 0);
  EXPECT_EQ(d.start, nullptr);
  EXPECT_EQ(d.usrcnt, 0);
  EXPECT_EQ(ArrFree(nullptr), 0);
  EXPECT_EQ(Log(), "");
}

}  // namespace
