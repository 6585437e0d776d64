// The plot-file reader: what reaches the interpreter, seen through the
// HP-GL copy, which holds one line per HP-GL command read, ended as it reads
// back: a label by its terminator, any other command by ";".
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/driver.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

class PlotReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "korvid_plot_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cleanup failed\n");
  }

  // Runs `data` as a plot file; returns the HP-GL copy without its final
  // frame line. `count` receives the number of commands read.
  std::string Run(const std::string& data, int* count = nullptr) {
    const std::string in = dir_ + "/in.plt";
    std::ofstream(in, std::ios::binary) << data;
    RunContext ctx;
    ctx.plot.fixedDate = "Thu Jan  1 00:00:00 1970";
    EXPECT_EQ(OpenOutput(ctx.plot, (dir_ + "/out.ps").c_str()), 0);
    EXPECT_EQ(OpenOutput(ctx.plot, (dir_ + "/out.hgl").c_str()), 0);
    // Without an IN the first drawing command would run one, with a copy
    // line of its own.
    HpglInterpret(ctx.plot, "IN", "");
    const int n = PlotRead(ctx, in.c_str());
    if (count != nullptr) *count = n;
    EXPECT_EQ(ctx.plot.dialect, &kPlotFileDialect);
    FinishCopy(ctx.plot);
    FinishPlot(ctx.plot);
    std::string copy = read_file(dir_ + "/out.hgl");
    EXPECT_EQ(copy.compare(0, 3, "IN\n"), 0);
    copy.erase(0, 3);
    const std::string end = "\033%0A\n";
    if (copy.size() >= end.size() && copy.compare(copy.size() - end.size(), end.size(), end) == 0)
      copy.erase(copy.size() - end.size());
    return copy;
  }

  std::string dir_;
};

TEST_F(PlotReaderTest, CommandsAsAPlotterReadsThem) {
  struct Case {
    const char* name;
    std::string input;
    std::string copy;
  };
  const std::string esc = "\033";
  const std::string raster = "OFx.ps;PD9,9;INPU";
  const Case cases[] = {
      {"either case, no separators", "in;pu0,0;PD10,20pd30,40;", "IN;\nPU0,0;\nPD10,20;\nPD30,40;\n"},
      {"ESC E and HP-GL/2 mode", esc + "E" + esc + "%0BIN;" + esc + "%0A" + esc + "E",
       "IN;\n"},
      {"ESC %-1B", esc + "%-1BIN;PU1,1;", "IN;\nPU1,1;\n"},
      {"a raster block skipped by its count",
       esc + "%1B" + "IN;" + esc + "%1A" + esc + "*r1A" + esc + "*b" +
           std::to_string(raster.size()) + "W" + raster + esc + "*rC" + esc + "%1BPU;",
       "IN;\nPU;\n"},
      {"combined PCL parameters", esc + "&l1o0E" + esc + "(s0p12h10V" + esc + "%1BIN;", "IN;\n"},
      {"PCL text between escapes is no command", esc + "%1APD PU" + esc + "%1BIN;", "IN;\n"},
      {"transparent data by count",
       esc + "%1A" + esc + "&p4X" + esc + "%1BPD;" + esc + "%1BIN;", "IN;\n"},
      {"device control", esc + ".(;" + esc + ".I81;;17:" + esc + ".N;19:IN;", "IN;\n"},
      {"PJL lines", esc + "%-12345X@PJL SET RESOLUTION=600\r\n@PJL ENTER LANGUAGE=HPGL2\r\nIN;",
       "IN;\n"},
      {"PJL line in HP-GL mode", "@PJL COMMENT PD PU\nIN;", "IN;\n"},
      {"stray ETX first", "\003IN;PU1,1;", "IN;\nPU1,1;\n"},
      {"label keeps control characters", "LBab\r\ncd\016x\017\003;PU;",
       "LBab\r\ncd\016x\017\003\nPU;\n"},
      {"DT with its mode", "DT#,1;LBab#PU;DT;LBc\003", "DT#,1;\nLBab#\nPU;\nDT;\nLBc\003\n"},
      {"IN and DF restore ETX", "DT#;LBa#IN;LBb#\003DT#;LBc#DF;LBd\003",
       "DT#;\nLBa#\nIN;\nLBb#\003\nDT#;\nLBc#\nDF;\nLBd\003\n"},
      {"no terminator of line feed or ESC", "DT#;DT\n;LBa#DT\x1b;LBb#",
       "DT#;\nDT\n;\nLBa#\nDT\x1b;\nLBb#\n"},
      {"label cut by the end of the file", "LBabc", "LBabc\003\n"},
      {"symbol mode takes one character", "SM*PA1,1;SM;PU;", "SM*;\nPA1,1;\nSM;\nPU;\n"},
      {"a quoted comment is no command", "CO\"IN PD OF\";PU1,1;", "CO\"IN PD OF\";\nPU1,1;\n"},
      {"a bare comment up to its semicolon", "CO 1st quadrant;PU1,1;",
       "CO1st quadrant;\nPU1,1;\n"},
      {"a bare comment up to the line end", "CO Circles with DT and PD\nPU1,1;",
       "COCircles with DT and PD;\nPU1,1;\n"},
      {"PE up to its semicolon", "PE=G\xC2\xBFOFIN\003;PU;", "PE=G\xC2\xBFOFIN\003;\nPU;\n"},
      {"PE cut by the end of the file", "PEG\xC2", "PEG\xC2;\n"},
      {"own language is off", "$$x=5\003IF x.hgl;GA x\003PU1,1;", "PU1,1;\n"},
      {"exponent letter stays in the text", "PA1e2,3;", "PA1e2,3;\n"},
      {"lone letters are dropped", "X1PU;", "PU;\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Run(c.input), c.copy);
  }
}

TEST_F(PlotReaderTest, OutputFilesAreNeverOpened) {
  int count = 0;
  // OF would open "9.eps" in the working directory.
  ASSERT_FALSE(exists("9.eps"));
  EXPECT_EQ(Run("OF9;PU1,1;", &count), "PU1,1;\n");
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(exists("9.eps"));
}

TEST_F(PlotReaderTest, NoLengthLimit) {
  std::string pairs;
  for (int i = 0; i < 20000; ++i) pairs += std::to_string(i) + ",0,";
  pairs += "1,1";
  EXPECT_EQ(Run("PD" + pairs + ";PU;"), "PD" + pairs + ";\nPU;\n");
  const std::string label(50000, 'a');
  EXPECT_EQ(Run("LB" + label + "\003"), "LB" + label + "\003\n");
}

TEST_F(PlotReaderTest, UnreadableFile) {
  RunContext ctx;
  testing::internal::CaptureStdout();
  const std::string missing = dir_ + "/missing.plt";
  EXPECT_EQ(PlotRead(ctx, missing.c_str()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "File " + missing + " nicht lesbar!\n");
}

}  // namespace

// The input's kind by the name rule: a name typed with an extension is read
// under that name when it exists; otherwise the command file of its stem.
TEST(ChooseInputTest, PlotFilesByName) {
  std::string pattern = ::testing::TempDir() + "korvid_names_XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  ASSERT_NE(mkdtemp(buf.data()), nullptr);
  const std::string dir = buf.data();
  std::ofstream(dir + "/a.plt") << "IN;";
  std::ofstream(dir + "/b.plt") << "IN;";
  std::ofstream(dir + "/b.hgl") << "IN;";
  std::ofstream(dir + "/c") << "IN;";
  struct Case {
    std::string name;
    bool force;
    std::string path;
    bool plot;
    bool folder;
  };
  const std::string parent = dir.substr(0, dir.rfind('/') + 1);
  const std::string leaf = dir.substr(dir.rfind('/') + 1);
  const Case cases[] = {
      {dir + "/a.plt", false, dir + "/a.plt", true, false},   // no a.hgl
      {dir + "/b.plt", false, dir + "/b.plt", true, false},   // typed: b.hgl does not shadow it
      {dir + "/b", false, dir + "/b.hgl", false, false},      // the stem's command file
      {dir + "/b.txt", false, dir + "/b.hgl", false, false},  // b.txt does not exist
      {dir + "/b.plt", true, dir + "/b.plt", true, false},    // -P
      {dir + "/b.hgl", true, dir + "/b.hgl", true, false},    // -P on a .hgl name
      {dir + "/c", false, dir + "/c", true, false},           // no extension
      {dir + "/d.plt", false, dir + "/d.plt", true, false},   // missing, a plot file's name
      {dir + "/d.txt", false, dir + "/d.hgl", false, false},  // missing, another name
      {"-", false, "-", true, false},                         // standard input
      {dir, false, parent + leaf + ".hgl", false, true},      // a directory is no plot file
      {dir, true, dir, true, true},                           // not even with -P
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSettings settings;
    settings.inputName = c.name;
    settings.forcePlot = c.force;
    std::string home;
    RunPaths paths = DerivePaths(settings, home);
    ChooseInput(settings, paths);
    EXPECT_EQ(paths.inputPath, c.path);
    EXPECT_EQ(paths.plotFile, c.plot);
    EXPECT_EQ(paths.folder, c.folder);
  }
  std::string cmd = "rm -rf '" + dir + "'";
  if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cleanup failed\n");
}
