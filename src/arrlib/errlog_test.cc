// The error log: banner, hexadecimal prefixes, message count, and the code
// texts of the message table.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "arrlib/arrlib.h"
#include "arrlib/arrlib_internal.h"

namespace {

TEST(ErrLogTest, FirstMessageOfARunHasTheBanner) {
  ErrStatus st;
  testing::internal::CaptureStdout();
  // On a fresh status, ErrReport sets the error bits and the count becomes 1, giving 0xE0010000,
  // whose top half triggers the banner.
  std::int32_t r = ArrReport(st, ArrCode::kReadMulOpen, "x.arr");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "########: ERROR LOG\n"
            "e0010000: can't open file x.arr! (ZORIO:ArrReadMul-4)\n");
  EXPECT_EQ(static_cast<std::uint32_t>(r), 0xE0010000u);
  EXPECT_EQ(r, st.word);
  // The returned word is negative once the error bits are set.
  EXPECT_LT(r, 0);
}

// The library's text reaches whatever sink the program set, piece by piece,
// and nothing of it goes to standard output meanwhile.
std::string g_sunk;
// Appends each piece as it arrives, so g_sunk shows the banner, prefix and message in the order
// they were written.
void sink_into_string(const char* text) { g_sunk += text; }

TEST(ErrLogTest, MessagesGoToTheSinkTheProgramSet) {
  g_sunk.clear();
  ArrSetMessageSink(sink_into_string);
  ErrStatus st;
  testing::internal::CaptureStdout();
  ArrReport(st, ArrCode::kReadMulOpen, "x.arr");
  // 5000 characters overflow the 4000-byte buffer, so the message is cut to 3999 and still ends
  // with its line feed.
  ErrReport(st, 0, "%s", std::string(5000, 'a').c_str());
  const std::string stdout_text = testing::internal::GetCapturedStdout();
  // The sink is process-wide, not per status. Passing null restores the stdout writer that the
  // other tests capture.
  ArrSetMessageSink(nullptr);
  EXPECT_EQ(stdout_text, "");
  // A message is cut at 3999 characters before its line feed.
  EXPECT_EQ(g_sunk, "########: ERROR LOG\n"
                    "e0010000: can't open file x.arr! (ZORIO:ArrReadMul-4)\n"
                    "e0020000: " + std::string(3999, 'a') + "\n");
}

TEST(ErrLogTest, LaterMessagesCountOnWithoutBanner) {
  ErrStatus st;
  testing::internal::CaptureStdout();
  ArrReport(st, ArrCode::kReadMulOpen, "x.arr");
  // The count rises by one per error message (0xE0010000, 0xE0020000, 0xE0030000), and only the
  // first message carries the banner.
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
  // The count lives in each status word, so b's first report is again number 1 and prints its own
  // banner.
  ErrReport(a, 0, "one");
  ErrReport(b, 0, "two");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "########: ERROR LOG\ne0010000: one\n"
            "########: ERROR LOG\ne0010000: two\n");
}

TEST(ErrLogTest, NumberGoesToTheLowBitsOfTheFirstReportOnly) {
  ErrStatus st;
  testing::internal::CaptureStdout();
  // The bits above the low half of 0x12345 are masked off, leaving 0x2345. The later 7 finds the
  // low half nonzero and is dropped, while the count still rises.
  ErrReport(st, 0x12345, "a");
  ErrReport(st, 7, "b");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "########: ERROR LOG\ne0012345: a\ne0022345: b\n");
}

TEST(ErrLogTest, ErrLogWithoutErrorBitsDoesNotCount) {
  ErrStatus st;
  testing::internal::CaptureStdout();
  // ErrLog leaves the word at 0, which is not negative. So nothing is counted, no banner appears,
  // and ErrLog returns 0.
  EXPECT_EQ(ErrLog(st, "note %s", "x"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "00000000: note x\n");
}

TEST(ErrLogTest, CounterStopsAtItsLargestValue) {
  ErrStatus st;
  // The count bits read 0x1FFE. The next report raises them to 0x1FFF, the full mask, and after
  // that the word stays at 0xFFFF0000.
  st.word = static_cast<std::int32_t>(0xFFFE0000u);  // 8190 messages so far
  testing::internal::CaptureStdout();
  ErrReport(st, 0, "a");
  ErrReport(st, 0, "b");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ffff0000: a\nffff0000: b\n");
  // The count never carries into the error bits, so the word stays negative.
  EXPECT_LT(st.word, 0);
}

TEST(ErrLogTest, EveryCodeWithItsMessage) {
  struct Row {
    ArrCode code;
    const char* code_text;
    const char* message;
  };
  // Spells out each code's tag, place and format by hand, so a change to any row of the table
  // shows up here.
  const Row rows[] = {
      {ArrCode::kReadMulEmptyName, "ZORIO:ArrReadMul-1", "invalid file name %s!"},
      {ArrCode::kReadMulNoBracket, "ZORIO:ArrReadMul-2", "invalid file name %s!"},
      {ArrCode::kReadMulBadRecord, "ZORIO:ArrReadMul-3", "invalid file name %s!"},
      {ArrCode::kReadMulOpen, "ZORIO:ArrReadMul-4", "can't open file %s!"},
      {ArrCode::kReadMulHeaderSize, "ZORIO:ArrReadMul-6",
       "header size %d (at %d) too large!"},
      {ArrCode::kReadMulHeaderRead, "ZORIO:ArrReadMul-7",
       "can't read header of length %d!"},
      {ArrCode::kReadMulDescUsed, "ZORIO:ArrReadMul-8",
       "array descriptor already used!"},
      {ArrCode::kReadMulW1, "ZORIO:ArrReadMul-10", "can't read array descriptor!"},
      {ArrCode::kReadMulW2, "ZORIO:ArrReadMul-11", "can't read array descriptor!"},
      {ArrCode::kReadMulLow, "ZORIO:ArrReadMul-12", "can't read array descriptor!"},
      {ArrCode::kReadMulHgh, "ZORIO:ArrReadMul-13", "can't read array descriptor!"},
      {ArrCode::kReadMulNumdim, "ZORIO:ArrReadMul-20", "numdim=%ld out of range!"},
      {ArrCode::kReadMulDefine, "ZORIO:ArrReadMul-21", "invalid array descriptor!"},
      {ArrCode::kReadMulSeek, "ZORIO:ArrReadMul-22", "can't position input file!"},
      {ArrCode::kReadMulSwapTable, "ZORIO:ArrReadMul-23", "can't define swap table!"},
      {ArrCode::kReadMulRedefine, "ZORIO:ArrReadMul-32", "invalid array descriptor!"},
      {ArrCode::kReadMulAllocRaw, "ZORIO:ArrReadMul-33",
       "can't allocate array of size %ld!"},
      {ArrCode::kReadMulReadRaw, "ZORIO:ArrReadMul-34",
       "can't read array with %ld bytes!"},
      {ArrCode::kReadMulDecompressed, "ZORIO:ArrReadMul-45",
       "decompressed %d bytes of %d for %s!"},
      {ArrCode::kReadMulAllocLzw, "ZORIO:ArrReadMul-47",
       "can't allocate array of size %ld!"},
      {ArrCode::kReadClose, "ZORIO:ArrRead-1", "can't close file %s!"},
      {ArrCode::kSwapMissing, "ZORIO:ZorDefSwap-2", "missing FORMAT item!"},
      {ArrCode::kSwapNoBracket, "ZORIO:ZorDefSwap-3",
       "invalid format structure >>>%s<<<!"},
      {ArrCode::kSwapNoParen, "ZORIO:ZorDefSwap-4", "invalid format structure >>>%s<<<!"},
      {ArrCode::kSwapNoWidth, "ZORIO:ZorDefSwap-5", "invalid format structure >>>%s<<<!"},
      {ArrCode::kSwapEndAfterWidth, "ZORIO:ZorDefSwap-6",
       "invalid format structure >>>%s<<<!"},
      {ArrCode::kSwapEndAfterSize, "ZORIO:ZorDefSwap-7",
       "invalid format structure >>>%s<<<!"},
      {ArrCode::kSwapBadConversion, "ZORIO:ZorDefSwap-8",
       "invalid format structure >>>%s<<<!"},
      {ArrCode::kSwapTotal, "ZORIO:ZorDefSwap-9", "invalid format structure >>>%s<<<!"},
      {ArrCode::kSwapBadCount, "ZORIO:ZorDefSwap-10",
       "invalid format structure >>>%s<<<!"},
      {ArrCode::kSwapTooManyFields, "ZORIO:ZorDefSwap-11",
       "invalid format structure >>>%s<<<!"},
      {ArrCode::kSwapTooLong, "ZORIO:ZorDefSwap-12",
       "invalid format structure >>>%s<<<!"},
      {ArrCode::kDefineNumdm, "ZORARR:ArrDefine-1", "invalid number of dimensions!"},
      {ArrCode::kDefineSize, "ZORARR:ArrDefine-4", "array size out of range!"},
  };
  // The row count must equal kCount, so no code goes untested.
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(ArrCode::kCount));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.code_text);
    char text[48];
    ArrCodeText(row.code, text, sizeof text);
    EXPECT_STREQ(text, row.code_text);
    // Compares the format string itself, before any arguments fill it.
    EXPECT_STREQ(ArrCodeInfo(row.code).text, row.message);
  }
}

}  // namespace
