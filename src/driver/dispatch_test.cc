// The dispatcher: command counts, include files, the label terminator.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "driver/driver.h"

namespace {

class DispatchTest : public testing::Test {
 protected:
  void SetUp() override {
    // Include names must hold no two capitals in a row, or the reader
    // takes them for a mnemonic: the directory name is all lower case.
    char tmpl[] = "/tmp/korvid_dispatch_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    for (char& c : dir_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    ASSERT_EQ(std::rename(tmpl, dir_.c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // Writes a file into the test directory and returns its path.
  std::string write(const std::string& name, const std::string& text) {
    std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Runs a main file; returns the command count and keeps the console text.
  int run(const std::string& main_text) {
    std::string path = write("main.hgl", main_text);
    testing::internal::CaptureStdout();
    int count = HpRead(ctx_, path.data());
    console_ = testing::internal::GetCapturedStdout();
    return count;
  }

  RunContext ctx_;
  std::string dir_;
  std::string console_;
};

TEST_F(DispatchTest, CountsCommandsOfIncludeFiles) {
  write("inc.hgl", "PU1,1;PD2,2;PU;");
  EXPECT_EQ(run("IN;IF" + dir_ + "/inc.hgl;"), 5);
  EXPECT_EQ(console_, "");
}

TEST_F(DispatchTest, FailedIncludeAddsNothingAndReadingGoesOn) {
  EXPECT_EQ(run("IN;IF" + dir_ + "/none.hgl;PU;"), 2);
  EXPECT_EQ(console_, "IF: can't read file " + dir_ + "/none.hgl!\n");
}

TEST_F(DispatchTest, FailedNestedIncludeSkipsTheRestOfItsFile) {
  write("inc.hgl", "PU;IF" + dir_ + "/none.hgl;PD;PD;");
  // main: IN, IF (1 + PU + failed IF) and PU.
  EXPECT_EQ(run("IN;IF" + dir_ + "/inc.hgl;PU;"), 5);
}

// Inline GI data, a label text and the command after them read alike
// wherever the file's read buffer happens to end, in the main file and in an
// include file.
TEST_F(DispatchTest, ReadingDoesNotDependOnWhereTheReadBufferEnds) {
  const std::string tail =
      "GDw 2 0 1 2 0 1 3;GIw 0 i j\x03\n1 2 3\n4 5 6\n$$after=yes\x03GPw %4.0f;PU;";
  auto convert = [this](const std::string& main_text, std::string& console) {
    RunContext ctx;
    std::string path = write("main.hgl", main_text);
    testing::internal::CaptureStdout();
    int count = HpRead(ctx, path.data());
    console = testing::internal::GetCapturedStdout();
    MacEntry* after = MacFind(ctx.macros, "after");
    EXPECT_TRUE(after != nullptr && after->value != nullptr &&
                std::strcmp(after->value, "yes") == 0);
    return count;
  };
  std::string reference;
  const int commands = convert(tail, reference);
  ASSERT_NE(reference.find("   6"), std::string::npos) << reference;  // all read
  // "PU1,1;" is six bytes: the tail starts a little before 64 KB and the
  // buffer ends at each of its first bytes in turn.
  for (int before = 65536 - 48; before <= 65536; ++before) {
    const std::string pad(static_cast<std::size_t>(before % 6), ' ');
    const int pads = before / 6;
    std::string text = pad;
    for (int i = 0; i < pads; ++i) text += "PU1,1;";
    SCOPED_TRACE(before);
    std::string console;
    EXPECT_EQ(convert(text + tail, console), commands + pads);
    EXPECT_EQ(console, reference);
    write("inc.hgl", text + tail);
    EXPECT_EQ(convert("IF" + dir_ + "/inc.hgl;", console), 1 + commands + pads);
    EXPECT_EQ(console, reference);
  }
}

TEST_F(DispatchTest, BlankIncludeNameDoesNothing) {
  EXPECT_EQ(run("IF  \t;PU;"), 2);
  EXPECT_EQ(console_, "");
}

TEST_F(DispatchTest, TerminatorSetInIncludeFileHoldsAfterIt) {
  write("inc.hgl", "DT!;");
  // Without the new terminator LB would swallow the rest of the file.
  EXPECT_EQ(run("IF" + dir_ + "/inc.hgl;LBabc!PU;"), 4);
  EXPECT_EQ(ctx_.plot.labelTerm, '!');
}

TEST_F(DispatchTest, MnemonicReadAheadStaysWithItsFile) {
  write("inc.hgl", "PD1,1;");
  // The IF text ends at the PU that follows it; PU still belongs to main.
  EXPECT_EQ(run("IF" + dir_ + "/inc.hgl\nPU1,2;"), 3);
  EXPECT_EQ(console_, "");
}

TEST_F(DispatchTest, FileThatIncludesItselfEnds) {
  std::string self = dir_ + "/self.hgl";
  write("self.hgl", "IF" + self + ";");
  testing::internal::CaptureStdout();
  int count = HpRead(ctx_, self.data());
  console_ = testing::internal::GetCapturedStdout();
  EXPECT_GT(count, 1);
  EXPECT_EQ(console_, "IF: can't read file " + self + "!\n");
  EXPECT_EQ(ctx_.drv.includeDepth, 0);
}

TEST_F(DispatchTest, NameWithTwoCapitalsIsCutByTheReader) {
  // IF with an empty name, then DA, TA and HG, which the interpreter ignores.
  EXPECT_EQ(run("IFDATA.HGL;"), 4);
  EXPECT_EQ(console_, "");
}

TEST_F(DispatchTest, IncludeNameTrimmedAndSlashed) {
  EXPECT_EQ(run("IF \t none\\x.hgl \r\n;"), 0);
  EXPECT_EQ(console_, "IF: can't read file none/x.hgl!\n");
}

TEST_F(DispatchTest, DefinitionSeesTheMacrosOfItsMoment) {
  MacCloseCmdLine(ctx_.macros);
  ctx_.drv.debugFlags = 0x0B;
  EXPECT_EQ(run("$$x=5\003$$x=$x+1\003$$y=$x\003"), 3);
  ASSERT_NE(MacFind(ctx_.macros, "x"), nullptr);
  EXPECT_STREQ(MacFind(ctx_.macros, "x")->value, "5+1");
  EXPECT_EQ(console_,
            "DEF:x=5\n"
            "               x=5\n"
            "DEF:x=$x+1\n"
            "OLD:$$:x=$x+1<<<\n"
            "NEW:$$:x=5+1<<<\n"
            "               x=5+1\n"
            "DEF:y=$x\n"
            "OLD:$$:y=$x<<<\n"
            "NEW:$$:y=5+1<<<\n"
            "               y=5+1\n"
            "               x=5+1\n");
}

TEST(HpGlTest, DtSetsTheTerminatorFromItsText) {
  struct {
    const char* text;
    int term;
  } cases[] = {{"!", '!'}, {"", 3}, {"\377", 255}, {"$t", '#'}, {";x", ';'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    RunContext ctx;
    MacCloseCmdLine(ctx.macros);
    MacDefine(ctx.macros, "t", "#");
    ctx.plot.labelTerm = 'q';
    std::string text(kCmdBufferSize, '\0');
    text.replace(0, std::strlen(c.text), c.text);
    EXPECT_EQ(HpGl(ctx, "DT", &text[0]), 0);
    EXPECT_EQ(ctx.plot.labelTerm, c.term);
  }
}

TEST_F(DispatchTest, IncludeFilesOfARunAreLimited) {
  // Two includes of itself would double the work at every level. With room
  // for 10 files: levels 1 to 10 open, every later IF fails. Level 10 counts
  // its failed IF (1); each level above adds its IF, what the level below
  // read and its own failed second IF: 1 + 2 x 9 = 19 at level 1; main adds
  // 1 + 19 and 0 for its failed second IF.
  std::string self = dir_ + "/self.hgl";
  write("self.hgl", "IF" + self + ";IF" + self + ";");
  ctx_.drv.includeFileLimit = 10;
  testing::internal::CaptureStdout();
  int count = HpRead(ctx_, self.data());
  console_ = testing::internal::GetCapturedStdout();
  EXPECT_EQ(count, 20);
  EXPECT_EQ(ctx_.drv.includeFiles, 10);
  std::string message = "IF: can't read file " + self + "!\n";
  std::string expected;
  for (int i = 0; i < 11; ++i) expected += message;
  EXPECT_EQ(console_, expected);
}

TEST_F(DispatchTest, OwnOutputsAreNotIncluded) {
  // Enough commands before the IF that both outputs have reached the disk;
  // read as commands, each would echo itself into the file being read.
  const std::string ps = dir_ + "/out.ps";
  const std::string copy = dir_ + "/copy.hgl";
  ASSERT_EQ(OpenOutput(ctx_.plot, ps.c_str()), 0);
  ASSERT_EQ(OpenOutput(ctx_.plot, copy.c_str()), 0);
  std::string text = "IN;";
  for (int i = 1; i <= 600; ++i) text += "PD" + std::to_string(i) + ",1;";
  EXPECT_EQ(run(text + "IF" + copy + ";IF" + ps + ";PU;"), 602);
  FinishCopy(ctx_.plot);
  FinishPlot(ctx_.plot);
  EXPECT_EQ(console_, "IF: can't read file " + copy + "!\nIF: can't read file " + ps + "!\n");
  std::ifstream in(copy, std::ios::binary | std::ios::ate);
  EXPECT_LT(in.tellg(), 20000);
}

TEST(HpReadTest, UnreadableFileGivesMinusOne) {
  RunContext ctx;
  std::string path = "no\\such\\dir.hgl";
  testing::internal::CaptureStdout();
  EXPECT_EQ(HpRead(ctx, path.data()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "File no/such/dir.hgl nicht lesbar!\n");
}

struct SplitCase {
  const char* path;
  const char* dir;
  const char* base;
  const char* ext;
};

TEST(SplitPathTest, TakesNamesApart) {
  const SplitCase cases[] = {
      {"c:\\data\\plot.v2.hgl", "c:/data/", "plot.v2", ".hgl"},
      {"d:plot", "d:", "plot", ""},
      {"plot.txt", "", "plot", ".txt"},
      {".hgl", "", "", ".hgl"},
      {"/tmp/", "/tmp/", "", ""},
      {"out.d/plot", "out.d/", "plot", ""},
      {"", "", "", ""},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.path);
    std::string path = c.path, dir, base, ext;
    SplitPath(path, dir, base, ext);
    EXPECT_EQ(dir, c.dir);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(ext, c.ext);
  }
}

}  // namespace
