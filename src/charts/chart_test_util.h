// Test helpers for the chart commands: a whole run context writing into a
// scratch directory, commands sent through the dispatcher, and what reached
// the HP-GL copy and the PostScript output.
#ifndef KORVID_CHARTS_CHART_TEST_UTIL_H_
#define KORVID_CHARTS_CHART_TEST_UTIL_H_

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "context/console.h"
#include "driver/driver.h"
#include "hpgl/plot_test_util.h"

namespace chart_test {

/// The lines of all parts, one after the other.
inline std::vector<std::string> Join(
    std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const std::vector<std::string>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

/// A run context with a PostScript output and an HP-GL copy in a scratch
/// directory. Commands go through the dispatcher as if read from a file.
class ChartRun {
 public:
  ChartRun() {
    ctx.plot.fixedDate = plot_test::kTestDate;
    EXPECT_EQ(OpenOutput(ctx.plot, (dir / "out.ps").c_str()), 0);
    EXPECT_EQ(OpenOutput(ctx.plot, (dir / "out.hgl").c_str()), 0);
  }
  ~ChartRun() {
    // Outputs a test did not read are finished too: an open output holds
    // its stream until then.
    FinishCopy(ctx.plot);
    FinishPlot(ctx.plot);
  }
  ChartRun(const ChartRun&) = delete;
  ChartRun& operator=(const ChartRun&) = delete;
  /// Runs one command ("GZ 0 0 1000 0 10 0 0": mnemonic, then the text);
  /// returns the console text. A command that ends the run sets `ended`.
  std::string Run(const std::string& command) {
    std::vector<char> text(command.begin() + 2, command.end());
    text.resize(kCmdBufferSize, '\0');
    testing::internal::CaptureStdout();
    try {
      HpGl(ctx, command.substr(0, 2).c_str(), text.data());
    } catch (const RunExit& exit) {
      ended = true;
      status = exit.status;
    }
    return testing::internal::GetCapturedStdout();
  }
  /// Runs several commands; returns their console text.
  std::string Run(const std::vector<std::string>& commands) {
    std::string out;
    for (const std::string& c : commands) out += Run(c);
    return out;
  }
  /// Finishes both outputs (Ghostscript must accept the PostScript) and
  /// returns the lines of the HP-GL copy, its final escape line removed.
  std::vector<std::string> CopyLines() {
    Finish();
    std::vector<std::string> lines = plot_test::Lines(plot_test::ReadFile(dir / "out.hgl"));
    if (!lines.empty() && lines.back() == "\033%0A") lines.pop_back();
    return lines;
  }
  /// Finishes both outputs; returns the PostScript lines.
  std::vector<std::string> PsLines() {
    Finish();
    return plot_test::Lines(plot_test::ReadFile(dir / "out.ps"));
  }

  plot_test::ScratchDir dir;
  RunContext ctx;
  bool ended = false;
  int status = -1;

 private:
  void Finish() {
    FinishCopy(ctx.plot);
    FinishPlot(ctx.plot);
    if (!plot_test::ReadFile(dir / "out.ps").empty()) {
      EXPECT_TRUE(plot_test::GhostscriptAccepts(dir / "out.ps"));
    }
  }
};

}  // namespace chart_test

#endif  // KORVID_CHARTS_CHART_TEST_UTIL_H_
