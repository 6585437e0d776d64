// Tests of the dispatch table, the handler frame, parameter items and
// HpglEmit.
#include <cmath>

#include "hpgl/plot_test_util.h"

namespace {

using plot_test::Exec;

TEST(Interpret, ItemReader) {
  // Each row reads floats until one fails; `read` lists what was read.
  const struct {
    const char* text;
    std::vector<float> read;
  } cases[] = {
      {"1,2;3", {1, 2, 3}},
      {" \t1 ,, 2\r\n;;3;", {1, 2, 3}},
      {"-1.5e2abc,+4", {-150, 4}},
      {".5 5. -.25", {0.5f, 5, -0.25f}},
      {"1e 2E+1", {1, 20}},
      {"1e-999,7", {0, 7}},
      {"1,1e999,3", {1}},
      {"1,nan,3", {1}},
      {"inf", {}},
      {"x1", {}},
      {"-", {}},
      {".", {}},
      {"0x10", {0}},
      {"", {}},
      {";", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ItemReader items(c.text);
    std::vector<float> read;
    float v = 0;
    while (items.ReadFloat(v)) read.push_back(v);
    EXPECT_EQ(read, c.read);
  }
}

TEST(Interpret, IntegerItems) {
  const struct {
    const char* text;
    std::vector<int> read;
  } cases[] = {
      {"2.7,-3", {2, -3}},
      {"+5;x", {5}},
      {"2147483647,-2147483648", {2147483647, -2147483647 - 1}},
      {"2147483648", {}},
      {".5", {}},
      {"1e3", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ItemReader items(c.text);
    std::vector<int> read;
    int v = 0;
    while (items.ReadInt(v)) read.push_back(v);
    EXPECT_EQ(read, c.read);
  }
}

TEST(Interpret, ItemsPresentAndDoubles) {
  ItemReader items(" ;, ");
  EXPECT_FALSE(items.HasItem());
  ItemReader more("0.1, x");
  double d = 0;
  EXPECT_TRUE(more.HasItem());
  EXPECT_TRUE(more.ReadDouble(d));
  EXPECT_EQ(d, 0.1);
  EXPECT_TRUE(more.HasItem());
  EXPECT_FALSE(more.ReadDouble(d));
  EXPECT_FALSE(more.HasItem());
}

TEST(Interpret, LeadingNumbers) {
  int n = -1;
  float f = -1;
  EXPECT_TRUE(ScanLeadingInt(" \t\n 12;", n));
  EXPECT_EQ(n, 12);
  EXPECT_FALSE(ScanLeadingInt(",12", n));
  EXPECT_FALSE(ScanLeadingInt(";12", n));
  EXPECT_TRUE(ScanLeadingFloat("  -2.5e1,3", f));
  EXPECT_EQ(f, -25.0f);
  EXPECT_FALSE(ScanLeadingFloat("", f));
  EXPECT_EQ(PlotTrunc(20.9), 20);
  EXPECT_EQ(PlotTrunc(-20.9), -20);
  EXPECT_EQ(PlotTrunc(1e300), 2147483647);
  EXPECT_EQ(PlotTrunc(-1e300), -2147483647 - 1);
  EXPECT_EQ(PlotTrunc(std::nan("")), 0);
}

TEST(Interpret, CommandTable) {
  const char* const known[] = {"AD", "CI", "CP", "CR", "DI", "DT", "EP", "ER", "FP",
                               "FT", "IN", "IP", "IW", "JP", "LB", "LO", "LT", "OF",
                               "PA", "PC", "PD", "PG", "PM", "PR", "PS", "PU", "PW",
                               "RR", "SA", "SC", "SD", "SI", "SP", "SS"};
  for (const char* m : known) EXPECT_NE(HpglFind(m), nullptr) << m;
  EXPECT_EQ(HpglFind("PAX"), HpglFind("PA"));  // two characters compared
  EXPECT_NE(HpglFind("PA"), HpglFind("PD"));
  for (const char* m : {"pa", "IF", "GA", "$$", "P", "", "XX"}) {
    EXPECT_EQ(HpglFind(m), nullptr) << m;
  }
  EXPECT_EQ(HpglFind(nullptr), nullptr);
}

TEST(Interpret, EchoToTheCopy) {
  plot_test::TestPlot plot(/*copy=*/true);
  Exec(plot.ps, {"IN;", "pa 1,1", "XX 5", "PA 10,10", "PR", "CI 1"});
  EXPECT_EQ(plot.ps.echoDepth, 0);
  HpglInterpret(plot.ps, "PU", nullptr);
  HpglInterpret(plot.ps, nullptr, "1,1");
  plot.Finish();
  std::vector<std::string> lines = plot_test::Lines(plot.Copy());
  // PA's own PU and CI's frame write nothing; CI's pen steps do.
  ASSERT_EQ(lines.size(), 3u + 74u + 2u);
  EXPECT_EQ(lines[0], "IN;");
  EXPECT_EQ(lines[1], "PA 10,10");
  EXPECT_EQ(lines[2], "PR");
  EXPECT_EQ(lines[3].substr(0, 2), "PU");
  EXPECT_EQ(lines[77], "PU");
}

TEST(Interpret, Emit) {
  plot_test::TestPlot plot(/*copy=*/true);
  HpglEmit(plot.ps, "%s", "IN");
  HpglEmit(plot.ps, "PU %1.3f,%1.3f", 100.0, 0.0);
  HpglEmit(plot.ps, "SP %d", 2);
  HpglEmit(plot.ps, "%s", "P");  // no mnemonic: ignored
  HpglEmit(plot.ps, "%s", "");
  HpglEmit(plot.ps, "%c%c", 'P', '\0');
  std::string longText = "PD " + std::string(5000, '1');
  HpglEmit(plot.ps, "%s", longText.c_str());  // cut at 3999 characters
  EXPECT_EQ(plot.ps.userX, 100.0f);
  EXPECT_EQ(plot.ps.pen, 2);
  plot.Finish();
  std::vector<std::string> lines = plot_test::Lines(plot.Copy());
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "PU 100.000,0.000");
  EXPECT_EQ(lines[2], "SP 2");
  EXPECT_EQ(lines[3].size(), 3999u);
}

TEST(Interpret, HugeAndGarbageTexts) {
  plot_test::TestPlot plot(/*copy=*/true);
  std::string pairs;
  while (pairs.size() < 100000) pairs += "10,10,";
  const std::string words(100000, 'x');
  // The private copy keeps 399 characters: " ", 66 pairs "10,10," and "10".
  Exec(plot.ps, {"IN", "PU 0,0", "PR", "PD " + pairs});
  EXPECT_EQ(plot.ps.userX, 660.0f);
  Exec(plot.ps, {"PU " + words, "LT " + pairs, "SC " + pairs, "IP " + pairs, "PW " + words,
                "PC " + pairs, "CI " + pairs, "OF " + words, "PD 1e999,nan,-inf,1e-999",
                "SP 99999999999999999999", "IN " + words, "PA 5,5"});
  EXPECT_EQ(plot.ps.echoDepth, 0);
  EXPECT_EQ(std::string(plot.ps.inText), " " + words.substr(0, 398));
  std::string text = plot.Finish();
  EXPECT_EQ(text.find("%!PS-Adobe"), text.rfind("%!PS-Adobe"));
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("inf"), std::string::npos);
  // The copy keeps each text whole.
  EXPECT_NE(plot.Copy().find("PD " + pairs + "\n"), std::string::npos);
}

}  // namespace
