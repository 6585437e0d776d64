// ShowMsg's code page conversion.
#include "driver/console.h"

#include <gtest/gtest.h>

#include <string>

// The same table reached through driver/console.h: the ten bytes convert and the trailing text
// passes through.
TEST(ConsoleTest, ConvertsTheTenSpecialCharacters) {
  std::string text = "\344\366\374\304\326\334\265\337\262\263 plain";
  ConvertToCp850(text.data(), text.size());
  EXPECT_EQ(text, "\x84\x94\x81\x8E\x99\x9A\xE6\xE1\xFD\xFC plain");
}

TEST(ConsoleTest, ShowMsgConvertsAfterFormatting) {
  testing::internal::CaptureStdout();
  ShowMsg("GL: Maximalzahl der Liniensegmente \374berschritten!\n");
  // The expected string breaks after \x81 so that "b" does not extend the hex escape.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "GL: Maximalzahl der Liniensegmente \x81" "berschritten!\n");
}
