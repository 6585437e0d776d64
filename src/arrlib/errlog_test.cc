// The error log: banner, hexadecimal prefixes, message count, and the code
// texts of the message table.
#include <gtest/gtest.h>

#include <string>

#include "arrlib/arrlib.h"
#include "arrlib/arrlib_internal.h"

namespace {

TEST(ErrLogTest, FirstMessageOfARunHasTheBanner) {
  ErrStatus st;
  testing::internal::CaptureStdout();
  std::int32_t r = ArrReport(st, ArrCode::kReadMulOpen, "x.arr");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "########: ERROR LOG\n"
            "e0010000: can't open file x.arr! (ZORIO:ArrReadMul-4)\n");
  EXPECT_EQ(static_cast<std::uint32_t>(r), 0xE0010000u);
  EXPECT_EQ(r, st.word);
  EXPECT_LT(r, 0);
}

TEST(ErrLogTest, LaterMessagesCountOnWithoutBanner) {
  ErrStatus st;
  testing::internal::CaptureStdout();
  ArrReport(st, ArrCode::kReadMulOpen, "x.arr");
  ArrReport(st, ArrCode::kReadMulDescUsed);
  ErrReport(st, 0, "third %d", 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "########: ERROR LOG\n"
            "e0010000: can't open file x.arr! (ZORIO:ArrReadMul-4)\n"
            "e0020000: array descriptor already used! (ZORIO:ArrReadMul-8)\n"
            "e0030000: third 3\n");
  EXPECT_EQ(static_cast<std::uint32_t>(st.word), 0xE0030000u);
}

TEST(ErrLogTest, TwoLogsAreIndependent) {
  ErrStatus a;
  ErrStatus b;
  testing::internal::CaptureStdout();
  ErrReport(a, 0, "one");
  ErrReport(b, 0, "two");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "########: ERROR LOG\ne0010000: one\n"
            "########: ERROR LOG\ne0010000: two\n");
}

TEST(ErrLogTest, NumberGoesToTheLowBitsOfTheFirstReportOnly) {
  ErrStatus st;
  testing::internal::CaptureStdout();
  ErrReport(st, 0x12345, "a");
  ErrReport(st, 7, "b");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "########: ERROR LOG\ne0012345: a\ne0022345: b\n");
}

TEST(ErrLogTest, ErrLogWithoutErrorBitsDoesNotCount) {
  ErrStatus st;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ErrLog(st, "note %s", "x"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "00000000: note x\n");
}

TEST(ErrLogTest, CounterStopsAtItsLargestValue) {
  ErrStatus st;
  st.word = static_cast<std::int32_t>(0xFFFE0000u);  // 8190 messages so far
  testing::internal::CaptureStdout();
  ErrReport(st, 0, "a");
  ErrReport(st, 0, "b");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ffff0000: a\nffff0000: b\n");
  EXPECT_LT(st.word, 0);
}

TEST(ErrLogTest, CodeTexts) {
  struct Row {
    ArrCode code;
    const char* text;
  };
  const Row rows[] = {
      {ArrCode::kReadMulEmptyName, "ZORIO:ArrReadMul-1"},
      {ArrCode::kReadMulHeaderSize, "ZORIO:ArrReadMul-6"},
      {ArrCode::kReadMulHgh, "ZORIO:ArrReadMul-13"},
      {ArrCode::kReadMulRedefine, "ZORIO:ArrReadMul-32"},
      {ArrCode::kReadMulAllocLzw, "ZORIO:ArrReadMul-47"},
      {ArrCode::kReadClose, "ZORIO:ArrRead-1"},
      {ArrCode::kSwapMissing, "ZORIO:ZorDefSwap-2"},
      {ArrCode::kSwapBadCount, "ZORIO:ZorDefSwap-10"},
      {ArrCode::kDefineNumdm, "ZORARR:ArrDefine-1"},
  };
  for (const Row& row : rows) {
    char text[48];
    ArrCodeText(row.code, text, sizeof text);
    EXPECT_STREQ(text, row.text);
  }
}

}  // namespace
