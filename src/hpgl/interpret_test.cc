// Tests of the dispatch table, the handler frame, parameter items and
// HpglEmit.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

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
  for (const Dialect* dialect : {&kCommandFileDialect, &kPlotFileDialect}) {
    const Dialect& d = *dialect;
    for (const char* m : known) EXPECT_NE(HpglFind(d, m), nullptr) << m;
    EXPECT_EQ(HpglFind(d, "PAX"), HpglFind(d, "PA"));  // two characters compared
    EXPECT_NE(HpglFind(d, "PA"), HpglFind(d, "PD"));
    for (const char* m : {"pa", "IF", "GA", "$$", "P", "", "XX"}) {
      EXPECT_EQ(HpglFind(d, m), nullptr) << m;
    }
    EXPECT_EQ(HpglFind(d, nullptr), nullptr);
  }
  // The dialects differ in DT, SA, SS and UC (no command of command files)
  // alone.
  int differ = 0;
  for (char a = 'A'; a <= 'Z'; ++a) {
    for (char b = 'A'; b <= 'Z'; ++b) {
      const char m[3] = {a, b, '\0'};
      if (HpglFind(kCommandFileDialect, m) != HpglFind(kPlotFileDialect, m)) ++differ;
    }
  }
  EXPECT_EQ(differ, 4);
  EXPECT_NE(HpglFind(kCommandFileDialect, "DT"), HpglFind(kPlotFileDialect, "DT"));
  EXPECT_EQ(HpglFind(kCommandFileDialect, "UC"), nullptr);
  EXPECT_NE(HpglFind(kPlotFileDialect, "UC"), nullptr);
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
  // The whole text is read: 16667 pairs "10,10,".
  ASSERT_EQ(pairs.size(), 16667u * 6);
  Exec(plot.ps, {"IN", "PU 0,0", "PR", "PD " + pairs});
  EXPECT_EQ(plot.ps.userX, 166670.0f);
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


// Texts of every shape the readers meet: signs, leading zeros, fractions,
// exponents, long mantissas, junk after the number, and decimals at and
// around the rounding boundaries of float and double.
std::vector<std::string> NumberTexts() {
  std::vector<std::string> texts = {
      "0",          "-0",           "+0",          "-0.0",      ".5",         "5.",
      "-.5",        "+.",           ".",           "-",         "e5",         "1e",
      "1e+",        "1e-x",         "1.5e3",       "1E-3",      "nan",        "inf",
      "2147483647", "-2147483648",  "2147483648",  "999999999", "-999999999", "1000000000",
      "0000000001", "000000000001", "9007199254740993",         "900719925474099.3",
      "123456789012345",            "1234567890123456",         "0.1",        "0.2",
      "0.3",        "16777217",     "8388609",     "3.4028235e38",            "3.5e38",
      "1e-50",      "1e400",        "1e00005",     "0e99999", "1e4294967297", "1e00000000000000000001", "1.5e-0010",        "-1e400",      "4.9e-324",  "1e22",       "1e23",
      "0.0000000000000000000001",   "0.00000000000000000000001",              "12.34x",
      "7,5",        "-12;"};
  std::mt19937_64 rng(20261216);
  auto pick = [&rng](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char* const kSigns[] = {"", "", "+", "-"};
  const char* const kJunk[] = {"", "", "", "x", "e", "e+", ".", ".5", "-", "E-x", "nan", "e7"};
  for (int i = 0; i < 200000; ++i) {
    std::string t = kSigns[pick(4)];
    const int whole = pick(4) == 0 ? pick(21) : pick(8);
    if (pick(5) == 0) t.append(static_cast<std::size_t>(pick(4)), '0');
    for (int k = 0; k < whole; ++k) t += static_cast<char>('0' + pick(10));
    if (pick(3) != 0) {
      t += '.';
      const int fraction = pick(4) == 0 ? pick(26) : pick(9);
      for (int k = 0; k < fraction; ++k) t += static_cast<char>('0' + pick(10));
    }
    if (pick(6) == 0) {
      t += pick(2) ? 'e' : 'E';
      t += kSigns[pick(4)];
      const int digits = pick(4);
      for (int k = 0; k < digits; ++k) t += static_cast<char>('0' + pick(10));
    }
    t += kJunk[pick(12)];
    texts.push_back(t);
  }
  // Exact midpoints between neighbouring floats and doubles, the shortest
  // texts of values, and all of them cut to fewer digits, so that the texts
  // fall on both sides of the ties.
  char buffer[512];
  for (int i = 0; i < 10000; ++i) {
    const double scale = std::ldexp(1.0, pick(60) - 30);
    const float f = static_cast<float>(static_cast<double>(rng() % 100000000) * 1e-4 * scale);
    const double fmid =
        (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2 * f + 1))) / 2;
    const double d = static_cast<double>(rng() % 100000000000000000ULL) * 1e-7 * scale;
    const long double dmid =
        (static_cast<long double>(d) + static_cast<long double>(std::nextafter(d, 2 * d + 1))) /
        2;
    std::vector<std::string> whole;
    std::snprintf(buffer, sizeof buffer, "%.60f", fmid);
    whole.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.80Lf", dmid);
    whole.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(f));
    whole.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.17g", d);
    whole.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%10.3e", static_cast<double>(f));
    whole.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.6e", d);
    whole.emplace_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.14e", d);
    whole.emplace_back(buffer);
    for (const std::string& w : whole) {
      texts.push_back(w);
      for (std::size_t cut = 1; cut < w.size() && cut < 24; ++cut) {
        texts.push_back(w.substr(0, cut));
        texts.push_back(w.substr(0, cut) + "e" + std::to_string(pick(61) - 30));
      }
    }
  }
  return texts;
}

template <typename T>
std::uint64_t Bits(T value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}

TEST(Interpret, NumberShortcutMatchesGeneralPath) {
  // The readers convert short plain decimals themselves; for every text they
  // must agree with the general converter to the bit, and on failure.
  for (const std::string& text : NumberTexts()) {
    SCOPED_TRACE(text);
    double d = -7, dRef = -7;
    float f = -7, fRef = -7;
    int i = -7, iRef = -7;
    ItemReader doubles(text.c_str()), floats(text.c_str()), ints(text.c_str());
    ASSERT_EQ(doubles.ReadDouble(d), ScanNumberGeneral(text.c_str(), dRef));
    ASSERT_EQ(Bits(d), Bits(dRef));
    ASSERT_EQ(floats.ReadFloat(f), ScanNumberGeneral(text.c_str(), fRef));
    ASSERT_EQ(Bits(f), Bits(fRef));
    ASSERT_EQ(ints.ReadInt(i), ScanNumberGeneral(text.c_str(), iRef));
    ASSERT_EQ(i, iRef);
    float g = -7;
    ASSERT_EQ(ScanLeadingFloat(text.c_str(), g), ScanNumberGeneral(text.c_str(), fRef));
    ASSERT_EQ(Bits(g), Bits(fRef));
  }
}

TEST(Interpret, EveryCommandTakesExtremeParameters) {
  // Plot files bring numbers far beyond any int: every handler must turn
  // them into something drawable or ignore them, in either kind of input,
  // with the pen down, in polygon mode and under scaling that maps small
  // user units to huge plotter units. The sanitizer build checks each
  // conversion; Ghostscript reads every document.
  const std::vector<std::string> params = {
      "1e30,-1e30,3e38,-3e38,1e30,1e30,1e30,1e30",
      "-3e38,3e38,-1e30,1e30,-1e30,-1e30",
      "2147483648,-2147483649,4294967296,1e10,-1e10,1e10,1e10",
      "nan,inf,-inf,nan,inf,-inf",
      "0,0,0,0,0,0,0,0",
      "-1,-1,-1,-1,-1,-1",
      "1e-30,1e-30,1e-30,1e-30,1e-30,1e-30",
      "1,1e30",
      "3,1e-30",
      "1e10",
      ""};
  const std::vector<std::vector<std::string>> scenes = {
      {"IN", "SP1", "PD"},
      {"IN", "SP1", "PA 5,5", "PM0", "PD 10,10"},
      {"IN", "SP2", "IP 0,0,1,1", "SC 0,1e-30,0,1e-30", "PD"},
      {"IN", "SP3", "SC -1e30,1e30,-1e30,1e30,1", "PA 1e30,1e30", "PD"},
  };
  for (const bool plotter : {false, true}) {
    for (const auto& scene : scenes) {
      plot_test::TestPlot plot(/*copy=*/true);
      plot.ps.dialect = plotter ? &kPlotFileDialect : &kCommandFileDialect;
      Exec(plot.ps, scene);
      for (char a = 'A'; a <= 'Z'; ++a) {
        for (char b = 'A'; b <= 'Z'; ++b) {
          const std::string m{a, b};
          // OF names output files; it has tests of its own.
          if (HpglFind(*plot.ps.dialect, m.c_str()) == nullptr || m == "OF") continue;
          for (const std::string& p : params) {
            SCOPED_TRACE(m + " " + p);
            // What the command set up meets commands that draw with it.
            Exec(plot.ps, {m + " " + p, "PA 20,20", "EP", "FP", "PM2", "EP", "LBAb\r\ncd\x03",
                           "CI 5", "PD 30,30", "EW 5,0,90", "RA 40,40", "SM*", "PR 1,1",
                           "SM", "BZ 1,1,2,2,3,3", "AA 0,0,45", "XT", "ER 3,3"});
            Exec(plot.ps, scene);
          }
        }
      }
      const std::string text = plot.Finish();
      // Labels show their text; a number never reads "nan" or "inf".
      for (const char* word : {"nan", "inf"}) {
        for (const char* before : {" ", "\n", " -", "\n-"}) {
          for (const char* after : {" ", "\n"}) {
            const std::string bad = std::string(before) + word + after;
            EXPECT_EQ(text.find(bad), std::string::npos) << bad;
          }
        }
      }
    }
  }
}

}  // namespace
