// Inputs that once made the whole-conversion fuzz targets fail, replayed the
// way fuzz/fuzz_conversion.cc and fuzz/fuzz_plotfile.cc run them: each one
// as the command file (or plot file) of a fresh run in a private folder,
// with commands kept to plain names there and at most 400 include files.
// Ghostscript must accept every PostScript file a run leaves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/conversion_run.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> RegressionInputs(const std::string& target) {
  std::vector<fs::path> inputs;
  fs::path dir = fs::path(KORVID_SOURCE_DIR) / "tests" / "fuzz-regressions" / target;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Ghostscript's verdict on one file, read under a plain name: OF may have
// named it with any bytes.
bool GhostscriptAccepts(const fs::path& file) {
  fs::copy_file(file, "gs-check.input", fs::copy_options::overwrite_existing);
  return std::system("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "
                     "gs-check.input >/dev/null 2>&1 </dev/null") == 0;
}

// Runs every test of this file in its own folder, as the fuzz target does.
class ConversionReplay : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "korvid_replay_XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    ASSERT_NE(mkdtemp(buffer.data()), nullptr);
    dir_ = buffer.data();
    home_ = fs::current_path();
    fs::current_path(dir_);
  }
  // Empties the folder and writes the files every run starts with.
  void PrepareFolder() {
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(".")) left.push_back(entry.path());
    for (const fs::path& path : left) fs::remove_all(path);
    for (const char* name : {"le2.arr", "be.arr", "lzw.arr"})
      fs::copy_file(fs::path(KORVID_SOURCE_DIR) / "tests" / "fixtures" / "arr" / name, name);
    WriteText("inc.hgl", "PU1,1;PD2,2;$$k=3\003");
    WriteText("data.txt", "+1\nkey\n1 2 3\n4 5 6\n7 8 9\n");
  }
  // Runs every input of `target`'s folder as `in`, by `run`.
  void ReplayAll(const std::string& target, const char* in, int (*run)(RunContext&)) {
    const std::vector<fs::path> inputs = RegressionInputs(target);
    ASSERT_FALSE(inputs.empty()) << "no inputs in tests/fuzz-regressions/" << target;
    for (const fs::path& input : inputs) {
      SCOPED_TRACE(input.filename().string());
      PrepareFolder();
      fs::copy_file(input, in);
      RunContext ctx;
      testing::internal::CaptureStdout();
      const int status = run(ctx);
      testing::internal::GetCapturedStdout();
      EXPECT_TRUE(status == 0 || status == 1) << status;
      // Every way out finishes and closes both outputs.
      EXPECT_EQ(ctx.plot.psOut, nullptr);
      EXPECT_EQ(ctx.plot.copyOut, nullptr);
      EXPECT_LE(ctx.drv.includeFiles, 400);
      EXPECT_EQ(ctx.drv.includeDepth, 0);
      ExpectReadablePostScript();
    }
  }

  // Every PostScript file the run left is complete and readable.
  static void ExpectReadablePostScript() {
    std::vector<fs::path> made;
    for (const auto& entry : fs::directory_iterator(".")) made.push_back(entry.path());
    for (const fs::path& file : made) {
      // By the name's end: a file named just ".eps" has no extension for
      // std::filesystem, but it is PostScript all the same.
      const std::string name = file.filename().string();
      auto ends_with = [&name](const std::string& tail) {
        return name.size() >= tail.size() &&
               name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
      };
      if ((ends_with(".ps") || ends_with(".eps")) && fs::is_regular_file(file) &&
          fs::file_size(file) > 0) {
        EXPECT_TRUE(GhostscriptAccepts(file)) << file.filename().string();
      }
    }
  }

  void TearDown() override {
    fs::current_path(home_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
  fs::path home_;
};

TEST_F(ConversionReplay, EveryInputEndsWithFinishedOutputs) {
  ReplayAll("fuzz_conversion", "in.hgl", conversion_run::Run);
}

TEST_F(ConversionReplay, EveryPlotFileEndsWithFinishedOutputs) {
  ReplayAll("fuzz_plotfile", "in.plt", conversion_run::RunPlotFile);
}

}  // namespace
