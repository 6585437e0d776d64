// ShowMsg's code page conversion.
#include "context/console.h"

#include <gtest/gtest.h>

#include <string>

// Each of the ten special bytes must come out as its own code page 850 byte, while the plain text
// after them stays unchanged.
TEST(ConsoleTest, ConvertsTheTenSpecialCharacters) {
  std::string text = "\344\366\374\304\326\334\265\337\262\263 plain";
  ConvertToCp850(text.data(), text.size());
  EXPECT_EQ(text, "\x84\x94\x81\x8E\x99\x9A\xE6\xE1\xFD\xFC plain");
}

TEST(ConsoleTest, ShowMsgConvertsAfterFormatting) {
  testing::internal::CaptureStdout();
  ShowMsg("GL: Maximalzahl der Liniensegmente \374berschritten!\n");
  // The expected string is split after \x81 so that the following "b" is not read as part of the
  // hex escape.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "GL: Maximalzahl der Liniensegmente \x81" "berschritten!\n");
}

TEST(ConsoleTest, OtherBytesPassUnchanged) {
  const std::string special = "\344\366\374\304\326\334\265\337\262\263";
  std::string text;
  // Every byte from 1 to 255 except the ten special ones, so the check covers all the nonzero
  // bytes the table must leave alone.
  for (int c = 1; c < 256; ++c)
    if (special.find(static_cast<char>(c)) == std::string::npos) text.push_back(static_cast<char>(c));
  std::string converted = text;
  ConvertToCp850(converted.data(), converted.size());
  EXPECT_EQ(converted, text);
}

TEST(ConsoleTest, LongMessageCutTo3999Characters) {
  const std::string long_text(5000, 'a');
  testing::internal::CaptureStdout();
  // 5000 characters plus the newline overflow the 4000-byte buffer, so vsnprintf keeps 3999 and a
  // NUL. Both the return value and the output stop at 3999, and the newline is lost.
  EXPECT_EQ(ShowMsg("%s\n", long_text.c_str()), 3999);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(3999, 'a'));
}
