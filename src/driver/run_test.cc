// The program run: options, file names, the time macro and the listings.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "driver/driver.h"
#include "macros/macro_test_util.h"

namespace {

// argv for the given arguments, with the program name in front.
class Args {
 public:
  // Copies the arguments and puts the program name in front as argv[0]; the pointers are taken
  // only after that insert, because inserting can move the strings and their buffers.
  explicit Args(const std::vector<std::string>& args) : strings_(args) {
    strings_.insert(strings_.begin(), "korvid");
    // Since C++11 each string buffer ends in a null character, so &s[0] is a writable C string as
    // main expects.
    for (std::string& s : strings_) pointers_.push_back(&s[0]);
    // argv[argc] must be a null pointer, as in a real main.
    pointers_.push_back(nullptr);
  }
  // Counts the program name, so one argument gives argc 2.
  int argc() const { return static_cast<int>(strings_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

// Expected state after ParseArguments reads one command line; flags, contour and comma are
// compared with ctx.drv.debugFlags, contourDefault and decimalComma.
struct OptionCase {
  std::vector<std::string> args;
  unsigned flags;
  // 0.001 is what every case expects when no -E value is accepted.
  float contour;
  int comma;
  std::string macros;   // MacDump of the table
  std::string console;
  std::string input;
  std::string output;
  std::string ext;
  std::string copy;
};

TEST(ParseArgumentsTest, Options) {
  // The -C value is read as hex ("-C1f" gives 31), and a later unreadable -C or -E keeps the
  // earlier value. The MacDump widths show that -D splits at "=" if there is one and at "#"
  // otherwise ("-Da#b=c" names a#b), with the name right-aligned in 16 columns. Redefining x moves
  // it behind y. The last plain argument becomes the input, and -e only sets the output and ".eps"
  // when it comes after -p.
  const OptionCase cases[] = {
      {{"-C5"}, 5, 0.001f, 0, "", "", "", "", ".ps", ""},
      {{"-C0x10"}, 16, 0.001f, 0, "", "", "", "", ".ps", ""},
      {{"-C1f"}, 31, 0.001f, 0, "", "", "", "", ".ps", ""},
      {{"-C4", "-Cz"}, 4, 0.001f, 0, "", "", "", "", ".ps", ""},
      {{"-E0.5"}, 0, 0.5f, 0, "", "", "", "", ".ps", ""},
      {{"-E0.5", "-Ex"}, 0, 0.5f, 0, "", "", "", "", ".ps", ""},
      {{"-G"}, 0, 0.001f, 1, "", "", "", "", ".ps", ""},
      {{"-Gxyz"}, 0, 0.001f, 1, "", "", "", "", ".ps", ""},
      {{"-Dsize=10"}, 0, 0.001f, 0, "            size=10\n", "", "", "", ".ps", ""},
      {{"-Dsize#10"}, 0, 0.001f, 0, "            size=10\n", "", "", "", ".ps", ""},
      {{"-Da=b#c"}, 0, 0.001f, 0, "               a=b#c\n", "", "", "", ".ps", ""},
      {{"-Da#b=c"}, 0, 0.001f, 0, "             a#b=c\n", "", "", "", ".ps", ""},
      {{"-Dx="}, 0, 0.001f, 0, "               x=(NULL)\n", "", "", "", ".ps", ""},
      {{"-Dx"}, 0, 0.001f, 0, "", "invalid option -Dx\n", "", "", ".ps", ""},
      {{"-D"}, 0, 0.001f, 0, "", "invalid option -D\n", "", "", ".ps", ""},
      {{"-Dx=1", "-Dy=2", "-Dx=3"}, 0, 0.001f, 0,
       "               y=2\n               x=3\n", "", "", "", ".ps", ""},
      {{"-c1", "-", "-Z9", "-H", "plot"}, 0, 0.001f, 0, "", "", "plot", "", ".ps", ""},
      {{"a", "b"}, 0, 0.001f, 0, "", "", "b", "", ".ps", ""},
      {{"-eout", "-p"}, 0, 0.001f, 0, "", "", "", "", ".ps", ""},
      {{"-p", "-eout"}, 0, 0.001f, 0, "", "", "", "out", ".eps", ""},
      {{"-h"}, 0, 0.001f, 0, "", "", "", "", ".ps", "hplog"},
      {{"-hx"}, 0, 0.001f, 0, "", "", "", "", ".ps", "x"},
  };
  // Each case gets a fresh RunContext and RunSettings, so no option carries over into the next
  // case.
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    RunContext ctx;
    RunSettings settings;
    Args args(c.args);
    // Capture starts before parsing, so messages such as "invalid option -Dx" are compared as
    // console text.
    testing::internal::CaptureStdout();
    ParseArguments(ctx, args.argc(), args.argv(), settings);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.console);
    EXPECT_EQ(ctx.drv.debugFlags, c.flags);
    EXPECT_EQ(ctx.drv.contourDefault, c.contour);
    EXPECT_EQ(ctx.drv.decimalComma, c.comma);
    EXPECT_EQ(macro_test::Dump(ctx.macros), c.macros);
    EXPECT_EQ(settings.inputName, c.input);
    EXPECT_EQ(settings.outputName, c.output);
    EXPECT_EQ(settings.defaultExt, c.ext);
    EXPECT_EQ(settings.copyName, c.copy);
  }
}

// -r takes the PNG resolution in whole dots per inch from 10 to 1200; any
// other value is reported like a bad -D and leaves the resolution alone.
TEST(ParseArgumentsTest, PngResolution) {
  // The same help text follows every refusal, after the option and its raw value.
  const std::string accepted =
      ": erlaubt ist eine ganze Zahl von 10 bis 1200 (Punkte je Zoll, -r300)!\n";
  // 150 is the resolution expected whenever no -r value is accepted. "-r" with no attached digits
  // takes the next argument as its value. Signs, trailing text, a space inside the argument or an
  // overflowing number are refused. A refused value after a good one keeps the good one.
  const struct {
    std::vector<std::string> args;
    int dpi;
    std::string refusal;  // empty: accepted
  } cases[] = {
      {{"plot"}, 150, ""},
      {{"-r300"}, 300, ""},
      {{"-r10"}, 10, ""},
      {{"-r1200"}, 1200, ""},
      {{"-r72", "-r96"}, 96, ""},
      {{"-r", "600"}, 600, ""},
      {{"-r300", "-r9"}, 300, "Option -r 9 ungueltig" + accepted},
      {{"-r1201"}, 150, "Option -r 1201 ungueltig" + accepted},
      {{"-r"}, 150, "Option -r ohne Wert" + accepted},
      {{"-r300dpi"}, 150, "Option -r 300dpi ungueltig" + accepted},
      {{"-r-300"}, 150, "Option -r -300 ungueltig" + accepted},
      {{"-r+300"}, 150, "Option -r +300 ungueltig" + accepted},
      {{"-r 300"}, 150, "Option -r  300 ungueltig" + accepted},
      {{"-r99999999999999999999"}, 150, "Option -r 99999999999999999999 ungueltig" + accepted},
      // x, c and Z stay ignored, whatever their value.
      {{"-x300", "-c300", "-Z300"}, 150, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    RunContext ctx;
    RunSettings settings;
    Args args(c.args);
    testing::internal::CaptureStdout();
    ParseArguments(ctx, args.argc(), args.argv(), settings);
    // Refused before the run, never on the console of a run.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The refusal is stored in the settings rather than printed.
    EXPECT_EQ(settings.refusal, c.refusal);
    EXPECT_EQ(ctx.plot.pngDpi, c.dpi);
    EXPECT_EQ(settings.outputName, "");
    // A value after a space is never an input.
    EXPECT_TRUE(settings.inputNames.empty() || settings.inputNames[0] == "plot");
  }
}

struct PathCase {
  std::vector<std::string> args;
  // What DerivePaths writes into its home argument: the input directory with its trailing slash,
  // or empty.
  std::string home;
  std::string input;
  std::string output;
  std::string copy;
};

// Backslashes become slashes, and only the text after the last dot is replaced, so "plot.v2.hgl"
// keeps ".v2". An output or copy name with its own directory, like "q/r/p%d" or "sub/x", is not
// put under home. The copy name gets ".hgl" unless it already ends in lowercase ".hgl" after some
// other text, so ".hgl" gives ".hgl.hgl" and "log.HGL" gives "log.HGL.hgl".
TEST(DerivePathsTest, Names) {
  const PathCase cases[] = {
      {{"plot.txt"}, "", "plot.hgl", "plot.ps", ""},
      {{"dir\\plot"}, "dir/", "dir/plot.hgl", "dir/plot.ps", ""},
      {{".hgl"}, "", ".hgl", ".ps", ""},
      {{"c:\\data\\plot.v2.hgl"}, "c:/data/", "c:/data/plot.v2.hgl", "c:/data/plot.v2.ps", ""},
      {{"-e", "d/plot"}, "d/", "d/plot.hgl", "d/plot.eps", ""},
      {{"-eout", "d/plot"}, "d/", "d/plot.hgl", "d/out.eps", ""},
      {{"-p/tmp/", "d/plot"}, "d/", "d/plot.hgl", "/tmp/plot.ps", ""},
      {{"-ex.ps", "d/plot"}, "d/", "d/plot.hgl", "d/x.ps", ""},
      {{"-e", "-p", "d/plot"}, "d/", "d/plot.hgl", "d/plot.ps", ""},
      {{"-pa.ps", "-eb", "d/plot"}, "d/", "d/plot.hgl", "d/b.eps", ""},
      {{"-eq\\r\\p%d", "d/plot.x.y"}, "d/", "d/plot.x.hgl", "q/r/p%d.eps", ""},
      {{"-pc:out", "p"}, "", "p.hgl", "c:out.ps", ""},
      {{"-h", "p"}, "", "p.hgl", "p.ps", "hplog.hgl"},
      {{"-hx.hgl", "p"}, "", "p.hgl", "p.ps", "x.hgl"},
      {{"-h.hgl", "p"}, "", "p.hgl", "p.ps", ".hgl.hgl"},
      {{"-hlog.HGL", "p"}, "", "p.hgl", "p.ps", "log.HGL.hgl"},
      {{"-hx.hg", "p"}, "", "p.hgl", "p.ps", "x.hg.hgl"},
      {{"-hsub\\x", "d/p"}, "d/", "d/p.hgl", "d/p.ps", "sub/x.hgl"},
      {{"-ha.hgl", "-h", "p"}, "", "p.hgl", "p.ps", "hplog.hgl"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    RunContext ctx;
    RunSettings settings;
    Args args(c.args);
    ParseArguments(ctx, args.argc(), args.argv(), settings);
    // Starting from a non-empty value shows that DerivePaths overwrites home, even with an empty
    // string.
    std::string home = "old/";
    RunPaths paths = DerivePaths(settings, home);
    EXPECT_EQ(home, c.home);
    EXPECT_EQ(paths.inputPath, c.input);
    EXPECT_EQ(paths.outputPath, c.output);
    EXPECT_EQ(paths.copyPath, c.copy);
  }
}

// The format is fixed: 24 characters plus a line feed, a space-padded day and a zero-padded time.
TEST(FormatCTimeTest, FixedWidthWithLineFeed) {
  struct {
    int year, month, day, wday, hour, minute, second;
    const char* expected;
  } cases[] = {
      {2006, 7, 4, 2, 9, 5, 3, "Tue Jul  4 09:05:03 2006\n"},
      {2006, 7, 14, 5, 10, 2, 33, "Fri Jul 14 10:02:33 2006\n"},
      {2024, 12, 25, 3, 23, 59, 59, "Wed Dec 25 23:59:59 2024\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    std::tm t{};
    // std::tm counts years from 1900 and months from 0; tm_wday is set by hand because the cases
    // give the weekday directly.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_wday = c.wday;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    t.tm_sec = c.second;
    EXPECT_EQ(FormatCTime(t), c.expected);
    EXPECT_EQ(FormatCTime(t).size(), 25u);
  }
}

// A whole run with the substitution trace and both listings.
TEST(KorvidMainTest, ListingsFrameTheRun) {
  // mkdtemp replaces the XXXXXX in place, so the template must be a writable array.
  char tmpl[] = "/tmp/korvid_run_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // The two QQ commands make the trace show one plain macro and the cTime macro being replaced.
  std::ofstream(dir + "/in.hgl", std::ios::binary) << "QQ$q;QQ$cTime;";

  RunContext ctx;
  // The input is named in.txt, but the run reads in.hgl, because the extension is replaced as in
  // DerivePaths.
  Args args({"-C5", "-Dq=1", dir + "/in.txt"});
  testing::internal::CaptureStdout();
  int status = KorvidMain(ctx, args.argc(), args.argv());
  std::string console = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);

  std::smatch time;
  // Captures the cTime value together with its line feed, so it can be reused in the expected
  // console text.
  ASSERT_TRUE(std::regex_search(console, time, std::regex("cTime=([^\n]*\n)")));
  const std::string t = time[1];
  EXPECT_TRUE(std::regex_match(
      t, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                    "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                    "[ 123][0-9] [012][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n")))
      << t;
  // The value keeps its line feed; the listing adds its own.
  const std::string listing = "               q=1\n           cTime=" + t + "\n";
  // The banner comes first, then the listing before the run, the OLD/NEW trace and the command
  // count. The listing after the run has sHome added, ending in the temporary directory.
  EXPECT_EQ(console, "Korvid Vers. 0.98\n" + listing +
                         "OLD:QQ:$q<<<\nNEW:QQ:1<<<\n"
                         "OLD:QQ:$cTime<<<\nNEW:QQ:" + t + "<<<\n"
                         "2 commands processed\n" + listing +
                         "           sHome=" + dir + "/\n");

  // No command began a page: the document exists and is empty.
  struct stat st;
  // The output path comes from the input name with ".ps".
  ASSERT_EQ(stat((dir + "/in.ps").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 0);
  EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

// The real program in a shell sequence, as make or a script runs it: a
// command error stops the sequence, a normal run lets it go on.
TEST(KorvidMainTest, CommandErrorStopsAShellSequence) {
  char tmpl[] = "/tmp/korvid_seq_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // The GD argument "x" makes bad.hgl fail with code GD-10 after three good commands.
  std::ofstream(dir + "/good.hgl", std::ios::binary) << "IN;SP1;PA0,0;PD100,100;";
  std::ofstream(dir + "/bad.hgl", std::ios::binary)
      << "IN;SP1;PA0,0;PD100,100;GDa 1 0 1 x;PA5,5;";

  struct Case {
    const char* input;
    std::string console;
    int status;
  };
  const Case cases[] = {
      {"good.hgl", "Korvid Vers. 0.98\n4 commands processed\nnext\n", 0},
      {"bad.hgl", "Korvid Vers. 0.98\nERROR: GD a 1 0 1 x (GD-10)\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // KORVID_BINARY must be a string literal, joined with its neighbours at compile time. Standard
    // input comes from /dev/null so the program cannot wait on it. "echo next" runs only if the
    // program exits with status 0.
    const std::string sequence = "cd '" + dir + "' && '" KORVID_BINARY "' " + c.input +
                                 " </dev/null && echo next";
    std::FILE* shell = popen(sequence.c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string console;
    char chunk[256];
    // Reads the shell's standard output in chunks until end of file.
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, shell)) > 0;)
      console.append(chunk, n);
    // pclose gives the shell's wait status. For bad.hgl the echo is skipped, so the shell exits
    // with the program's 1.
    const int wait_status = pclose(shell);
    ASSERT_TRUE(WIFEXITED(wait_status));
    EXPECT_EQ(WEXITSTATUS(wait_status), c.status);
    EXPECT_EQ(console, c.console);
  }
  // The stopped run still finished its page and document.
  std::ifstream ps(dir + "/bad.ps", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(ps)), std::istreambuf_iterator<char>());
  const std::string end = "showpage\n%%Trailer\n%%Pages: 1\n";
  // This assertion keeps the substr start from going below zero on a short file.
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  EXPECT_EQ(std::system(("rm -rf " + dir).c_str()), 0);
}

}  // namespace
