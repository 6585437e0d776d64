// Helpers for the interpreter's unit tests: a scratch directory, a plot
// writing into it, command runs whose PostScript is captured, and the
// Ghostscript check every produced file must pass.
#ifndef KORVID_HPGL_PLOT_TEST_UTIL_H_
#define KORVID_HPGL_PLOT_TEST_UTIL_H_

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "hpgl/hpgl_internal.h"

namespace plot_test {

constexpr const char* kTestDate = "Thu Jan  1 00:00:00 1970";

/// A fresh directory for one test, removed with its files afterwards.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = ::testing::TempDir() + "korvid_hpgl_XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) != nullptr) path_ = buf.data();
  }
  ~ScratchDir() {
    if (!path_.empty()) {
      std::string cmd = "rm -rf '" + path_ + "'";
      if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cleanup failed\n");
    }
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// True when Ghostscript runs every file without an error (one run for all).
inline bool GhostscriptAccepts(const std::vector<std::string>& paths) {
  std::string cmd = "gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage";
  for (const std::string& path : paths) cmd += " '" + path + "'";
  return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0;
}

inline bool GhostscriptAccepts(const std::string& path) {
  return GhostscriptAccepts(std::vector<std::string>{path});
}

/// Runs commands written as mnemonic and parameter text in one string
/// ("PA 10,10": mnemonic "PA", text " 10,10").
inline void Exec(PlotState& ps, const std::vector<std::string>& commands) {
  for (const std::string& c : commands) {
    HpglInterpret(ps, c.c_str(), c.size() >= 2 ? c.c_str() + 2 : "");
  }
}

/// Runs commands and returns the PostScript they wrote.
inline std::string Capture(PlotState& ps, const std::vector<std::string>& commands) {
  if (ps.psOut == nullptr) {
    Exec(ps, commands);
    return "";
  }
  std::fflush(ps.psOut);
  long start = std::ftell(ps.psOut);
  Exec(ps, commands);
  std::fflush(ps.psOut);
  long end = std::ftell(ps.psOut);
  std::string text(static_cast<std::size_t>(end - start), '\0');
  // The file in progress has a temporary name until it is whole.
  const std::string path = "/proc/self/fd/" + std::to_string(OutputStreamFd(ps.psOut));
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) return "";
  std::fseek(in, start, SEEK_SET);
  std::size_t n = std::fread(&text[0], 1, text.size(), in);
  std::fclose(in);
  text.resize(n);
  return text;
}

/// A plot writing "out.ps" (and optionally "out.hgl") into a scratch
/// directory; Finish() closes both and checks the document with Ghostscript.
class TestPlot {
 public:
  explicit TestPlot(bool copy = false) {
    ps.fixedDate = kTestDate;
    // Plot files' pages are read while they are drawn: on the plot area.
    ps.sheetFromInk = false;
    EXPECT_EQ(OpenOutput(ps, (dir / "out.ps").c_str()), 0);
    if (copy) {
      EXPECT_EQ(OpenOutput(ps, (dir / "out.hgl").c_str()), 0);
    }
  }
  /// Finishes both outputs; returns the PostScript document.
  std::string Finish() {
    FinishCopy(ps);
    FinishPlot(ps);
    std::string text = ReadFile(dir / "out.ps");
    if (!text.empty()) {
      EXPECT_TRUE(GhostscriptAccepts(dir / "out.ps")) << text.substr(0, 4000);
    }
    return text;
  }
  std::string Copy() const { return ReadFile(dir / "out.hgl"); }

  ScratchDir dir;
  PlotState ps;
};

/// One drawing case: commands that set the scene (their output is not
/// compared), commands under test, and the PostScript they must write.
struct DrawCase {
  const char* name;
  std::vector<std::string> setup;
  std::vector<std::string> commands;
  const char* expected;
};

/// Runs each case on a fresh plot, compares the captured PostScript, and
/// has Ghostscript check all finished documents.
inline void ExpectDrawCases(const std::vector<DrawCase>& cases) {
  ScratchDir dir;
  std::vector<std::string> files;
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.name);
    PlotState ps;
    ps.fixedDate = kTestDate;
    files.push_back(dir / ("case" + std::to_string(files.size()) + ".ps"));
    ASSERT_EQ(OpenOutput(ps, files.back().c_str()), 0);
    Exec(ps, c.setup);
    EXPECT_EQ(Capture(ps, c.commands), c.expected);
    EXPECT_EQ(ps.echoDepth, 0);
    FinishPlot(ps);
  }
  if (!GhostscriptAccepts(files)) {
    for (const std::string& file : files) {
      EXPECT_TRUE(GhostscriptAccepts(file)) << file << "\n" << ReadFile(file);
    }
  }
}

/// Starts the page after IN without drawing anything (CR writes nothing).
inline std::vector<std::string> Page(std::vector<std::string> more = {}) {
  std::vector<std::string> setup = {"IN", "CR"};
  setup.insert(setup.end(), more.begin(), more.end());
  return setup;
}

}  // namespace plot_test

#endif  // KORVID_HPGL_PLOT_TEST_UTIL_H_
