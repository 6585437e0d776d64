// Axes (GA) and axis types (GG): what reaches the HP-GL copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "charts/chart_test_util.h"
#include "charts/charts_time.h"

namespace {

using chart_test::ChartRun;
using Lines = std::vector<std::string>;

// IN and a window of 0..10 in x and y over the default plot size: 68.03 pt
// per user unit in x, labels of 20.2 pt (0.285 cm character width).
const Lines kSetup = {"IN", "SC0,10,0,10"};

// Coordinates as GA writes them, and labels of the format "%.6f".
std::string f3(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%1.3f", v);
  return text;
}
std::string f6(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6f", v);
  return text;
}
std::string at(const char* mnemonic, double x, double y) {
  return std::string(mnemonic) + " " + f3(x) + "," + f3(y);
}

// A horizontal tick of zero length (no frame) at t on the axis y.
void add_tick(Lines& out, double t, double y, double end) {
  out.push_back(at("PU", t, y));
  out.push_back(at("PD", t, end));
}
// The labelled horizontal tick: down by the offset, then the label.
void add_labelled(Lines& out, double t, double y, double end, const char* offset,
                  const std::string& label) {
  out.push_back(at("PU", t, y));
  out.push_back(std::string("CP 0,") + offset);
  out.push_back(at("PD", t, end));
  out.push_back(at("PU", t, y));
  out.push_back(std::string("CP 0,") + offset);
  out.push_back("LB" + label);
}
// A vertical tick with its label (when `label` is not null).
void add_vtick(Lines& out, double x, double t, double end, const char* offset,
               const char* label) {
  out.push_back(at("PU", x, t));
  out.push_back(std::string("CP ") + offset + ",0");
  out.push_back(at("PD", end, t));
  if (label == nullptr) return;
  out.push_back(at("PU", x, t));
  out.push_back(std::string("CP ") + offset + ",0");
  out.push_back(std::string("LB") + label);
}

Lines run_lines(const Lines& setup, const std::string& command, int decimalComma = 0) {
  ChartRun run;
  run.ctx.drv.decimalComma = decimalComma;
  run.Run(setup);
  EXPECT_EQ(run.Run(command), "");  // GA never prints
  EXPECT_FALSE(run.ended);
  // Every setup command but GG leaves one line in the copy.
  long skip = 0;
  for (const std::string& c : setup) skip += c.compare(0, 2, "GG") != 0;
  Lines lines = run.CopyLines();
  lines.erase(lines.begin(), lines.begin() + std::min(skip, static_cast<long>(lines.size())));
  return lines;
}

TEST(AxisTest, LinearHorizontal) {
  // Zero-length ticks at 0..10 along the axis line.
  Lines bare = {"PA", "LO16", "PU 0.000,0.000", "PD 10.000,0.000"};
  for (int t = 0; t <= 10; ++t) add_tick(bare, t, 0, 0);
  bare.push_back("LO1");
  EXPECT_EQ(run_lines(kSetup, "GA 0 1"), bare);
  // 1000 ticks are too many: a tenth of the range, step 1, instead.
  EXPECT_EQ(run_lines(kSetup, "GA 0 0.01"), bare);
  // The word "x" is a horizontal axis as well.
  EXPECT_EQ(run_lines(kSetup, "GA x,1"), bare);

  // "%g" labels of up to 6 characters fit: every tick is labelled.
  Lines every = {"PA", "LO16", "PU 0.000,0.000", "PD 10.000,0.000"};
  for (int t = 0; t <= 10; ++t) {
    add_tick(every, t, 0, 0);
    add_labelled(every, t, 0, 0, "-0.25", std::to_string(t));
  }
  every.push_back("LO1");
  EXPECT_EQ(run_lines(kSetup, "GA 0 1 %g"), every);

  // Nine characters ("-0.000001") need 1.34 tick distances: every second
  // tick is labelled, from the first tick in the range.
  Lines second = {"PA", "LO16", "PU 0.000,0.000", "PD 10.000,0.000"};
  for (int t = 0; t <= 10; ++t) {
    add_tick(second, t, 0, 0);
    if (t % 2 == 0) add_labelled(second, t, 0, 0, "-0.25", f6(t));
  }
  second.push_back("LO1");
  EXPECT_EQ(run_lines(kSetup, "GA 0 1 %.6f"), second);

  // From -0.5 the tick -1 lies outside; counting starts at 0.
  Lines shifted = {"PA", "LO16", "PU -0.500,0.000", "PD 10.000,0.000"};
  for (int t = 0; t <= 10; ++t) {
    add_tick(shifted, t, 0, 0);
    if (t % 2 == 0) add_labelled(shifted, t, 0, 0, "-0.25", f6(t));
  }
  shifted.push_back("LO1");
  EXPECT_EQ(run_lines({"IN", "SC-0.5,10,0,10"}, "GA 0 1 %.6f"), shifted);
}

TEST(AxisTest, HorizontalFrameMirrorAndTitle) {
  // l and o: frame, axis at the upper edge, grid lines down to the lower.
  Lines grid = {"PA",           "PU 0.000,0.000", "PD 10.000,0.000", "PD 10.000,10.000",
                "PD 0.000,10.000", "PD 0.000,0.000", "LO16"};
  for (int t : {0, 5, 10}) add_tick(grid, t, 10, 0);
  grid.push_back("LO1");
  EXPECT_EQ(run_lines(kSetup, "GA lo 5"), grid);

  // m: labels above the axis; the title 1.75 lines above it.
  Lines titled = {"PA", "LO14", "PU 0.000,0.000", "PD 10.000,0.000"};
  for (int t : {0, 5, 10}) {
    add_tick(titled, t, 0, 0);
    add_labelled(titled, t, 0, 0, "0.25", std::to_string(t));
  }
  for (const char* line : {"LO5", "PU 5.000,0.000", "CP 0.0,1.75", "LBTime, in s", "LO1"})
    titled.push_back(line);
  EXPECT_EQ(run_lines(kSetup, "GA m 5 %g Time, in s"), titled);

  // Labels below: the title 1.75 lines below; it ends at the line feed.
  const Lines below = run_lines(kSetup, "GA 0 5 %g;x  y\nrest");
  ASSERT_GE(below.size(), 4u);
  EXPECT_EQ(Lines(below.end() - 4, below.end()),
            (Lines{"PU 5.000,0.000", "CP 0.0,-1.75", "LBx  y", "LO1"}));
}

TEST(AxisTest, LinearVertical) {
  // Labels end 0.6 characters left of the axis; the title beside the
  // longest label ("10"): 2 + 2.5 + 0.6 characters to the left, upwards.
  Lines left = {"PA", "LO18", "PU 0.000,0.000", "PD 0.000,10.000"};
  for (int t : {0, 5, 10}) add_vtick(left, 0, t, 0, "-0.60", std::to_string(t).c_str());
  for (const char* line : {"LO5", "PU 0.000,5.000", "CP -5.10,0.0", "DI0,1", "LBAxis title",
                           "DI1,0", "LO1"})
    left.push_back(line);
  EXPECT_EQ(run_lines(kSetup, "GA y 5 %g Axis title"), left);

  // Bits 8 and 4: at the right edge with labels on its right.
  Lines right = {"PA", "LO12", "PU 10.000,0.000", "PD 10.000,10.000"};
  for (int t : {0, 5, 10}) add_vtick(right, 10, t, 10, "0.60", std::to_string(t).c_str());
  right.push_back("LO1");
  EXPECT_EQ(run_lines(kSetup, "GA 13 5 %g"), right);

  // A frame and grid lines, no labels: the ticks start on the axis.
  Lines grid = {"PA",           "PU 0.000,0.000", "PD 10.000,0.000", "PD 10.000,10.000",
                "PD 0.000,10.000", "PD 0.000,0.000", "LO18"};
  for (int t : {0, 5, 10}) add_vtick(grid, 0, t, 10, "0.00", nullptr);
  grid.push_back("LO1");
  EXPECT_EQ(run_lines(kSetup, "GA 3 5"), grid);
  // The same without labels but mirrored: still no offset.
  Lines mirrored = grid;
  mirrored[6] = "LO12";
  EXPECT_EQ(run_lines(kSetup, "GA yml 5"), mirrored);

  // No labels and a title is impossible; a title needs a format. With labels
  // on the right the title stands right of them.
  const Lines t = run_lines(kSetup, "GA ym 5 %g T");
  ASSERT_GE(t.size(), 5u);
  EXPECT_EQ(t[t.size() - 5], "CP 5.10,0.0");
}

TEST(AxisTest, LabelFormats) {
  const Lines unit = {"IN", "SC0,1,0,1"};
  struct Case {
    const char* command;
    std::vector<const char*> labels;  // at 0, 0.25, 0.5, 0.75, 1
  };
  const Case cases[] = {
      {"GA y 0.25 %(*100).0f", {"0", "25", "50", "75", "100"}},
      {"GA y 0.25 %(/4)g", {"0", "0.0625", "0.125", "0.1875", "0.25"}},
      {"GA y 0.25 %(/0)g", {"0", "0", "0", "0", "0"}},  // the factor stays 0
      {"GA y 0.25 %(*x)g", {"0", "0.25", "0.5", "0.75", "1"}},  // unreadable: 1
      {"GA y 0.25 x=%+.1e%%", {"x=+0.0e+00%", "x=+2.5e-01%", "x=+5.0e-01%", "x=+7.5e-01%",
                               "x=+1.0e+00%"}},
      {"GA y 0.25 %-#8.3G|", {"0.00    ", "0.250   ", "0.500   ", "0.750   ", "1.00    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Lines expected = {"PA", "LO18", "PU 0.000,0.000", "PD 0.000,1.000"};
    for (int k = 0; k < 5; ++k) add_vtick(expected, 0, k * 0.25, 0, "-0.60", c.labels[k]);
    expected.push_back("LO1");
    EXPECT_EQ(run_lines(unit, c.command), expected);
  }

  // A label is cut to 79 characters.
  const Lines wide = run_lines(unit, "GA y 1 %079.1f");
  ASSERT_GE(wide.size(), 10u);
  EXPECT_EQ(wide[9], "LB" + std::string(76, '0') + "0.0");
  const Lines cut = run_lines(unit, "GA y 1 %300.1f");
  ASSERT_GE(cut.size(), 10u);
  EXPECT_EQ(cut[9], "LB" + std::string(79, ' '));
}

TEST(AxisTest, DecimalComma) {
  Lines expected = {"PA", "LO18", "PU 0.000,0.000", "PD 0.000,2.000"};
  const char* labels[] = {"0", "0,5", "1", "1,5", "2"};
  for (int k = 0; k < 5; ++k) add_vtick(expected, 0, k * 0.5, 0, "-0.60", labels[k]);
  expected.push_back("LO1");
  EXPECT_EQ(run_lines({"IN", "SC0,2,0,2"}, "GA y 0.5 %g", /*decimalComma=*/1), expected);
  // Coordinates keep their points.
  Lines plain = expected;
  for (std::string& line : plain) {
    if (line == "LB0,5") line = "LB0.5";
    if (line == "LB1,5") line = "LB1.5";
  }
  EXPECT_EQ(run_lines({"IN", "SC0,2,0,2"}, "GA y 0.5 %g"), plain);
}

TEST(AxisTest, NothingDrawnForBadItems) {
  const char* commands[] = {
      "GA", "GA 0", "GA y", "GA 0 0", "GA 0 -0", "GA 0 abc", "GA 0 /", "GA 0 /0", "GA 0 /x",
      "GA 0 1e999", "GA 0 nan",
      // Label formats that are not one conversion of a double.
      "GA 0 1 %d", "GA 0 1 %s", "GA 0 1 %n", "GA 0 1 %g%g", "GA 0 1 abc", "GA 0 1 %",
      "GA 0 1 %1000g", "GA 0 1 %.1000g", "GA 0 1 %lf", "GA 0 1 %*g", "GA 0 1 %(*2)",
      "GA 0 1 %(*2)d", "GA 0 1 %(*2", "GA 0 1 %%", "GA y 1 %tg", "GA y 1 date",
      "GA 0 1 %p%g"};
  // One run for all: none of them leaves a line in the copy.
  ChartRun run;
  run.Run(kSetup);
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    EXPECT_EQ(run.Run(command), "");
  }
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(run.CopyLines(), (Lines{"IN", "SC0,10,0,10"}));
  // A format longer than 79 characters is cut, then checked.
  const std::string longFormat = "GA y 5 %g" + std::string(80, 'x');
  const Lines cut = run_lines(kSetup, longFormat);
  ASSERT_GE(cut.size(), 10u);
  EXPECT_EQ(cut[9], "LB0" + std::string(77, 'x'));
  EXPECT_EQ(run_lines(kSetup, "GA y 5 " + std::string(78, 'x') + "%g"), Lines{});
}

TEST(AxisTest, Logarithmic) {
  const Lines wide = {"IN", "SC3,700,1,10"};
  // The multipliers 1, 2, 5: of 1 ... 1000 those from 3 to 700 are drawn.
  Lines h = {"PA", "LO16", "PU 3.000,1.000", "PD 700.000,1.000"};
  for (int t : {5, 10, 20, 50, 100, 200, 500}) add_tick(h, t, 1, 1);
  h.push_back("LO1");
  EXPECT_EQ(run_lines(wide, "GA 0 /5"), h);
  // Logarithmic ticks label every tick, and on a logarithmic mapping the
  // same ticks come out in user coordinates.
  Lines hl = {"PA", "LO16", "PU 3.000,1.000", "PD 700.000,1.000"};
  for (int t : {5, 10, 20, 50, 100, 200, 500}) {
    add_tick(hl, t, 1, 1);
    add_labelled(hl, t, 1, 1, "-0.25", std::to_string(t));
  }
  hl.push_back("LO1");
  EXPECT_EQ(run_lines({"IN", "SC3,700,1,10", "GGxlog"}, "GA 0 /3 %g"), hl);

  // The ends of the range are ticks: 1, 2, 5, 10 on 1 ... 10 with {1, 2, 5};
  // the set {1} for v below 2, {1, 3} from 2, {1, 1.5, 2, 3, 5, 7} from 6.
  struct Case {
    const char* step;
    std::vector<const char*> ticks;
  };
  const Case cases[] = {
      {"/3", {"1", "2", "5", "10"}},
      {"/1", {"1", "10"}},
      {"/-4", {"1", "10"}},
      {"/2", {"1", "3", "10"}},
      {"/6", {"1", "1.5", "2", "3", "5", "7", "10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    Lines v = {"PA", "LO18", "PU 3.000,1.000", "PD 3.000,10.000"};
    for (const char* t : c.ticks) add_vtick(v, 3, std::stod(t), 3, "-0.60", t);
    v.push_back("LO1");
    EXPECT_EQ(run_lines(wide, std::string("GA y ") + c.step + " %g"), v);
  }

  // On a logarithmic mapping the title stands at the geometric middle.
  const Lines titled = run_lines({"IN", "SC1,10,1,1000", "GGylog"}, "GA y /1 %g T");
  ASSERT_GE(titled.size(), 6u);
  EXPECT_EQ(titled[titled.size() - 6], "PU 1.000,31.623");
}

TEST(AxisTest, LogarithmicMappingNeedsPositiveRange) {
  const Lines setup = {"IN", "SC0,10,0,10", "GGxlog"};
  // Only the frame; not even LO.
  EXPECT_EQ(run_lines(setup, "GA 2 1 %g"),
            (Lines{"PA", "PU 0.000,0.000", "PD 10.000,0.000", "PD 10.000,10.000",
                   "PD 0.000,10.000", "PD 0.000,0.000"}));
  EXPECT_EQ(run_lines(setup, "GA 0 1 %g"), Lines{"PA"});
  // The vertical axis follows the y mapping, which is linear here.
  EXPECT_EQ(run_lines(setup, "GA y 10").size(), 4u + 2 * 3 + 1);
  // Logarithmic ticks on a linear mapping over 0 have no first tick.
  EXPECT_EQ(run_lines(kSetup, "GA 0 /5 %g Title"),
            (Lines{"PA", "LO16", "PU 0.000,0.000", "PD 10.000,0.000", "LO5", "PU 5.000,0.000",
                   "CP 0.0,-1.75", "LBTitle", "LO1"}));
}

TEST(AxisTest, DateTime) {
  // 2006-07-14 06:00 to 2006-07-17 06:00, daily: the ticks of the 15th to the
  // 17th, labelled month-day; the range is not widened at its end.
  Lines daily = {"PA", "LO16", "PU 1038912.250,0.000", "PD 1038915.250,0.000"};
  const char* days[] = {"07-15", "07-16", "07-17"};
  for (int k = 0; k < 3; ++k) {
    add_tick(daily, 1038913 + k, 0, 0);
    add_labelled(daily, 1038913 + k, 0, 0, "-0.25", days[k]);
  }
  daily.push_back("LO1");
  EXPECT_EQ(run_lines({"IN", "SC1038912.25,1038915.25,0,10"}, "GA 0 -1 t"), daily);

  // Monthly from the first of the month: August to October 2006.
  Lines monthly = {"PA", "LO16", "PU 1038912.250,0.000", "PD 1038991.000,0.000"};
  const std::pair<int, const char*> months[] = {
      {1038930, "2006-08-01"}, {1038961, "2006-09-01"}, {1038991, "2006-10-01"}};
  for (const auto& [t, label] : months) {
    add_tick(monthly, t, 0, 0);
    add_labelled(monthly, t, 0, 0, "-0.25", label);
  }
  monthly.push_back("LO1");
  EXPECT_EQ(run_lines({"IN", "SC1038912.25,1038991,0,10"}, "GA 0 -31 date"), monthly);

  // Six-hourly from the start of lo's hour, labelled month-day.hour.
  Lines hourly = {"PA", "LO16", "PU 1038912.250,0.000", "PD 1038913.250,0.000"};
  const char* hours[] = {"07-14.06::", "07-14.12::", "07-14.18::", "07-15.00::", "07-15.06::"};
  for (int k = 0; k < 5; ++k) {
    const double t = 1038912.25 + 0.25 * k;
    add_tick(hourly, t, 0, 0);
    add_labelled(hourly, t, 0, 0, "-0.25", hours[k]);
  }
  hourly.push_back("LO1");
  ChartRun run;
  run.Run({"IN", "SC1038912.25,1038913.25,0,10", "GA 0 0.25 %t"});
  Lines lines = run.CopyLines();
  lines.erase(lines.begin(), lines.begin() + 2);
  EXPECT_EQ(lines, hourly);
  // DateParts hold the date of the last tick looked at (the one past hi).
  EXPECT_EQ(run.ctx.dates.day, 15);
  EXPECT_EQ(run.ctx.dates.hour, 12);

  // Durations have no calendar date to start from: no ticks.
  EXPECT_EQ(run_lines(kSetup, "GA 0 1 t"),
            (Lines{"PA", "LO16", "PU 0.000,0.000", "PD 10.000,0.000", "LO1"}));
  // A vertical axis is never a date-time axis; "t" is no format for it.
  EXPECT_EQ(run_lines({"IN", "SC0,10,1038912,1038915"}, "GA y -1 t"), Lines{});
}

TEST(AxisTest, TickWalksAreBounded) {
  // A huge range with a tiny step: tenths of the range.
  const Lines huge = run_lines({"IN", "SC0,1,0,10240"}, "GA y 1e-30 %g");
  ASSERT_EQ(huge.size(), 4u + 6 * 11 + 1);
  EXPECT_EQ(huge[huge.size() - 2], "LB10240");
  // lo / step overflows: the walk starts at lo.
  
  EXPECT_EQ(run_lines({"IN", "SC-3e38,3e38,0,1"}, "GA 0 1e-300").size(), 4u + 2 * 11 + 1);

  // A date-time axis with a tiny step stops after 10000 ticks; the labels
  // then stand too far apart for more than the first.
  const Lines dense = run_lines({"IN", "SC1038912,1048912,0,10"}, "GA 0 0.00001 t");
  EXPECT_EQ(dense.size(), 4u + 2 * 10000 + 6 + 1);
  // A step below the resolution of the values ends the walk at once.
  EXPECT_EQ(run_lines({"IN", "SC1038912,1048912,0,10"}, "GA 0 1e-12 t").size(), 4u + 2 + 6 + 1);

  // A vertical axis walks in 32-bit floats: at 1e8 a step of 1 is lost, so
  // the walk ends after the first tick.
  EXPECT_EQ(run_lines({"IN", "SC0,10,1e8,1.000001e8"}, "GA y 1"),
            (Lines{"PA", "LO18", "PU 0.000,100000000.000", "PD 0.000,100000096.000",
                   "PU 0.000,100000000.000", "CP 0.00,0", "PD 0.000,100000000.000", "LO1"}));

  // Logarithmic ticks over the whole float range: 6 per decade.
  const Lines decades = run_lines({"IN", "SC1e-30,1e30,0,1"}, "GA 0 /6");
  EXPECT_EQ(decades.size(), 4u + 2 * (6 * 60 + 1) + 1);
}

int count_labels(const Lines& lines) {
  int labels = 0;
  for (const std::string& line : lines) labels += line.compare(0, 2, "LB") == 0;
  return labels;
}

TEST(AxisTest, LabelSpacingWithoutScale) {
  // P1 = P2 leaves no points per unit: the quotient has no bound, so only
  // the first tick in range is labelled.
  EXPECT_EQ(count_labels(run_lines({"IN", "SC0,10,0,10", "IP0,0,0,0"}, "GA 0 1 %g")), 1);
  // A reversed window has a negative scale: every tick is labelled.
  EXPECT_EQ(count_labels(run_lines({"IN", "SC10,0,0,10"}, "GA 0 1 %.6f")), 11);
}

TEST(AxisTest, WindowOfTheUserView) {
  // While the view is on, GA keeps the window captured by GZ (0..10),
  // although the interpreter now works in plotter units.
  ChartRun run;
  run.Run(kSetup);
  run.Run("GZ 0 0 1000 0 10 0 0");
  run.Run("GA 0 5");
  Lines lines = run.CopyLines();
  lines.erase(lines.begin(), lines.begin() + 4);
  Lines expected = {"PA", "LO16", "PU 0.000,0.000", "PD 10.000,0.000"};
  for (int t : {0, 5, 10}) add_tick(expected, t, 0, 0);
  expected.push_back("LO1");
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(run.ctx.view.X2, 10.0f);

  // Off, GA refreshes the window from the interpreter.
  ChartRun off;
  off.Run(kSetup);
  off.ctx.view.X2 = 99;
  off.ctx.view.Y1 = -4;
  off.Run("GA 0 5");
  EXPECT_EQ(off.ctx.view.X2, 10.0f);
  EXPECT_EQ(off.ctx.view.Y1, 0.0f);
}

TEST(AxisTypeTest, SetsTheMappingFlags) {
  struct Case {
    const char* command;
    bool logX, logY;
  };
  const Case cases[] = {
      {"GG xlog", true, false},       {"GG ylog", false, true},
      {"GG xlog;ylog", true, true},   {"GG xlog,xlin", false, false},
      {"GG xlin|xlog", true, false},  {"GG XLOG xlogs logx", false, false},
      {"GG", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ChartRun run;
    EXPECT_EQ(run.Run(c.command), "");
    EXPECT_EQ(run.ctx.plot.logX, c.logX);
    EXPECT_EQ(run.ctx.plot.logY, c.logY);
    EXPECT_EQ(run.CopyLines(), Lines{});  // GG emits nothing
  }
  // Flags stay until the next GG names them.
  ChartRun run;
  run.Run(Lines{"GG xlog ylog", "GG ylin"});
  EXPECT_TRUE(run.ctx.plot.logX);
  EXPECT_FALSE(run.ctx.plot.logY);
}

TEST(AxisTypeTest, LogarithmicMapX) {
  // The interpreter maps in 32-bit floats: points to a few millionths.
  constexpr double kMapTolerance = 1e-3;
  ChartRun run;
  run.Run(Lines{"IN", "SC1,100,1,100"});
  const double perUnit = run.ctx.plot.ptPerX;  // 96.97 pu per unit in points
  EXPECT_NEAR(MapX(run.ctx.plot, 10), 9 * perUnit, kMapTolerance);
  run.Run("GG xlog");
  // 10 lies half way between 1 and 100 on a logarithmic axis.
  EXPECT_NEAR(MapX(run.ctx.plot, 10), 99 * perUnit * 0.5, kMapTolerance);
  EXPECT_NEAR(MapX(run.ctx.plot, 100), 99 * perUnit, kMapTolerance);
  EXPECT_NEAR(MapY(run.ctx.plot, 10), 9 * run.ctx.plot.ptPerY, kMapTolerance);
  run.Run("GG xlin");
  EXPECT_NEAR(MapX(run.ctx.plot, 10), 9 * perUnit, kMapTolerance);
  EXPECT_NEAR(perUnit, 9600.0 / 99 * 0.070866, 1e-4);
}

}  // namespace
