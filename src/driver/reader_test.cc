// The command reader: mnemonics, parameter modes, comments and limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "context/console.h"
#include "driver/driver.h"

namespace {

// Reads every command of `input` the way the dispatcher would, keeping the
// label terminator in step with DT; returns "MN[text]" per command.
std::vector<std::string> read_stream(std::FILE* in) {
  // A fresh context has no pending mnemonic, so the first GetHp call scans the stream itself.
  RunContext ctx;
  std::vector<std::string> commands;
  char mnemonic[3];
  // Sized like the text buffer HpReadStream allocates, so the command-mode limit of 7995 and the
  // label-mode limit of 7999 both fit with their terminating NUL.
  std::vector<char> text(kCmdBufferSize);
  // GetHp returns 0 at the end of input, and also when a label or one-character text meets EOF
  // first; that is why "PU;LBno terminator" yields only PU[].
  while (GetHp(ctx, mnemonic, text.data(), in)) {
    commands.push_back(std::string(mnemonic) + "[" + text.data() + "]");
    // Without this, label texts and comments would keep using the old terminator: "DT!;LBHello!"
    // would read past the "!" to EOF and lose the LB.
    if (mnemonic[0] == 'D' && mnemonic[1] == 'T')
      ctx.plot.labelTerm = text[0] ? static_cast<unsigned char>(text[0]) : 3;
  }
  return commands;
}

std::vector<std::string> read_all(const std::string& input) {
  std::FILE* in = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), in);
  // fwrite leaves the position at the end; without rewinding, the first read would return EOF and
  // no command would be found.
  std::rewind(in);
  std::vector<std::string> commands = read_stream(in);
  std::fclose(in);
  return commands;
}

struct ReaderCase {
  const char* input;
  std::vector<std::string> expected;
};

TEST(CommandReaderTest, SplitsCommandsAsWritten) {
  // Worked example: "IFDATA.HGL;" splits because two capitals in a row end the current text and
  // become the pending mnemonic, giving IF[], DA[], TA[.] and HG[L]. Only one trailing line end is
  // trimmed, so "SP1\n\n" keeps one "\n". A comment from "!" to its line end vanishes, joining
  // "10,20" and "30,40".
  const ReaderCase cases[] = {
      {"PU;PD;", {"PU[]", "PD[]"}},
      {"PU10,20PD30,40", {"PU[10,20]", "PD[30,40]"}},
      {"PA 10 , 20 ;", {"PA[ 10 , 20 ]"}},
      {"SP1\r\nPA1,1;", {"SP[1]", "PA[1,1]"}},
      {"SP1\n\nPA1,1;", {"SP[1\n]", "PA[1,1]"}},
      {"PA1,2$$x=3\003", {"PA[1,2]", "$$[x=3]"}},
      {"PU;LBno terminator", {"PU[]"}},
      {"GIdata\nmore\nPU;", {}},
      {"DT!;LBHello!", {"DT[!]", "LB[Hello]"}},
      {"DT!;! a comment\n!and another\nPU1;", {"DT[!]", "PU[1]"}},
      {"DT;PA1;2\nPU;", {"DT[;]", "PA[1]", "PU[]"}},
      {"DT\nLBab\nPU;", {"DT[\n]", "LB[ab]", "PU[]"}},
      {"X1PU;", {"PU[]"}},
      {"DT!;PA10,20!note\n30,40;", {"DT[!]", "PA[10,2030,40]"}},
      {"DT!;PA10,20 !note\n30,40;", {"DT[!]", "PA[10,20 30,40]"}},
      {"PA1,2", {"PA[1,2]"}},
      {"PU;DT", {"PU[]"}},
      {"PA1E2,3;", {"PA[1E2,3]"}},
      {"$x PU;pu;PD;", {"PU[]", "PD[]"}},
      {"LBa;b$$c\nd\003", {"LB[a;b$$c\nd]"}},
      {"GA x y\003PU;", {"GA[ x y]", "PU[]"}},
      {"DTx", {"DT[x]"}},
      {"$$x=1\nPU;", {}},
      {"GA x\nPU;", {}},
      {"DT\r\nLBab\rPU;", {"DT[\r]", "LB[ab]", "PU[]"}},
      {"IFDATA.HGL;", {"IF[]", "DA[]", "TA[.]", "HG[L]"}},
      {"\003c\n\003d\n$$x=1\003", {"$$[x=1]"}},
      {"$\003c\n$x=1\003", {"$$[x=1]"}},
      {"P\003c\nU;PD;", {"PD[]"}},
      {"PA1,2$x;", {"PA[1,2$x]"}},
      {"SP1\r\r\n;", {"SP[1\r]"}},
      {"SP1\r;", {"SP[1\r]"}},
      {"PU1\003c\n", {"PU[1]"}},
  };
  for (const ReaderCase& c : cases) {
    // Tags each failure with the input that produced it.
    SCOPED_TRACE(c.input);
    EXPECT_EQ(read_all(c.input), c.expected);
  }
}

TEST(CommandReaderTest, LabelTextKeepsItsFirst7999Characters) {
  std::string label(9000, 'a');
  // 9000 characters are read, but only the first 7999 are stored; the rest are consumed, so PU
  // still follows.
  auto commands = read_all("LB" + label + "\003PU;");
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0], "LB[" + std::string(7999, 'a') + "]");
  EXPECT_EQ(commands[1], "PU[]");
}

TEST(CommandReaderTest, CommandTextOf7995CharactersFits) {
  // The limit check runs before storing, so n reaches 7995 without overflowing.
  std::string numbers(7995, '1');
  EXPECT_EQ(read_all("PA" + numbers + ";"),
            std::vector<std::string>{"PA[" + numbers + "]"});
}

TEST(CommandReaderTest, MnemonicAfter7995CharactersIsNoOverflow) {
  // Trace: 7994 digits and then "X" bring n to 7995. "Y" follows a capital, so it becomes the
  // pending mnemonic and leaves the loop before the limit check.
  std::string numbers(7994, '1');
  EXPECT_EQ(read_all("PA" + numbers + "XY;"),
            (std::vector<std::string>{"PA[" + numbers + "]", "XY[]"}));
}

TEST(CommandReaderTest, HundredMegabyteLabelKeeps7999Characters) {
  // Streamed through a pipe, so nothing of that size is stored.
  std::FILE* in = popen(
      "printf LB; head -c 104857600 /dev/zero | tr '\\000' a; printf '\\003PU;'", "r");
  ASSERT_NE(in, nullptr);
  std::vector<std::string> commands = read_stream(in);
  EXPECT_EQ(pclose(in), 0);
  EXPECT_EQ(commands, (std::vector<std::string>{"LB[" + std::string(7999, 'a') + "]",
                                                "PU[]"}));
}

TEST(CommandReaderTest, LongerCommandTextEndsTheRunWithStatus1) {
  testing::internal::CaptureStdout();
  // Staying -1 means nothing was thrown.
  int status = -1;
  try {
    // The 7996th digit finds n at 7995, so overflow prints to stdout and throws RunExit{1}.
    read_all("PA" + std::string(7996, '1') + ";");
  } catch (const RunExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "GetHp: BUFFER OVERFLOW!\n");
  EXPECT_EQ(status, 1);
}

TEST(CommandReaderTest, ArbitraryBytesNeverFailTheReader) {
  std::string garbage;
  // A spread of byte values followed by NULs; the only requirement is that no exception escapes.
  for (int i = 0; i < 20000; ++i) garbage.push_back(static_cast<char>((i * 7919) % 256));
  garbage += std::string("\0\0\0", 3);
  EXPECT_NO_THROW(read_all(garbage));
}

}  // namespace

namespace {

// PE data is read up to ";" whatever it holds: capitals, "$$", the label
// terminator and line ends never form commands or comments inside it.
TEST(CommandReaderTest, EncodedPolylineUpToSemicolon) {
  const ReaderCase cases[] = {
      {"PEOF$$IN\003x\n\xBF;PU;", {"PE[OF$$IN\003x\n\xBF]", "PU[]"}},
      {"PE;PD1,1;", {"PE[]", "PD[1,1]"}},
      {"PE=G\xC2\xBF", {"PE[=G\xC2\xBF]"}},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(read_all(c.input), c.expected);
  }
  // A NUL inside the data is skipped (PE ignores it) instead of ending the text.
  EXPECT_EQ(read_all(std::string("PEG\0\xC2;PU;", 9)),
            (std::vector<std::string>{"PE[G\xC2]", "PU[]"}));
}

// The command-mode limit holds for PE in command files too.
TEST(CommandReaderTest, EncodedPolylineOverflows) {
  testing::internal::CaptureStdout();
  int status = -1;
  try {
    // The same 7995-character limit applies to encoded text.
    read_all("PE" + std::string(7996, 'G') + ";");
  } catch (const RunExit& exit) {
    status = exit.status;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "GetHp: BUFFER OVERFLOW!\n");
  EXPECT_EQ(status, 1);
}

}  // namespace
