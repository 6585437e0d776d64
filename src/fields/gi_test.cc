// GI: text data import from the command stream and from data files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "charts/charts.h"
#include "fields/test_util.h"

namespace {

/// A stream holding `content`, positioned at its start.
std::FILE* stream_of(const std::string& content) {
  // std::tmpfile gives a real FILE* that std::fclose also deletes, so GI reads the text with getc
  // as it would a command stream; rewinding puts the read position back at the first byte.
  std::FILE* stream = std::tmpfile();
  std::fwrite(content.data(), 1, content.size(), stream);
  std::rewind(stream);
  return stream;
}

// Collects everything from the current position to the end, which shows how far GI has read the
// stream.
std::string rest_of(std::FILE* stream) {
  std::string rest;
  for (int c = std::getc(stream); c != EOF; c = std::getc(stream))
    rest += static_cast<char>(c);
  return rest;
}

// Binary mode lets NUL bytes and "\r" reach the file unchanged; the full path returned is used as
// GI's data file item.
std::string write_file(const std::string& name, const std::string& content) {
  std::string path = testing::TempDir() + "korvid_gi_" + name;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(content.data(), 1, content.size(), file);
  std::fclose(file);
  return path;
}

/// Runs GI with `data` as the command stream; returns what is left of it.
std::string gi_inline(RunContext& ctx, const std::string& text, const std::string& data,
                      CmdOutcome& outcome) {
  std::FILE* stream = stream_of(data);
  // GI reads its numbers from hpInput right behind the command text; the pointer is cleared before
  // the stream is closed, and the rest is read before closing.
  ctx.drv.hpInput = stream;
  outcome = RunCmd(CmdGI, ctx, text);
  ctx.drv.hpInput = nullptr;
  std::string rest = rest_of(stream);
  std::fclose(stream);
  return rest;
}

// Each value is a 32-bit float, so the field holds nbytes / 4 of them.
std::vector<float> values_of(const Field& field) {
  return std::vector<float>(field.data, field.data + field.nbytes / 4);
}

TEST(GiTest, WalkLettersSetTheOrderAndDirection) {
  struct Case {
    const char* letters;
    const char* table;
  };
  // Field w has two values along i and three along j; GP prints one row per j index, highest
  // first, and one column per i. With "i j" the data fill the column i=0 first, with "-i j" they
  // start at i=1, and "jay iota" shows that only the first character of a letter item counts.
  const Case cases[] = {
      {"i j", "  2:   3   6\n  1:   2   5\n  0:   1   4\n"},
      {"+i +j", "  2:   3   6\n  1:   2   5\n  0:   1   4\n"},
      {"j i", "  2:   5   6\n  1:   3   4\n  0:   1   2\n"},
      {"-i j", "  2:   6   3\n  1:   5   2\n  0:   4   1\n"},
      {"i -j", "  2:   1   4\n  1:   2   5\n  0:   3   6\n"},
      {"-j -i", "  2:   2   1\n  1:   4   3\n  0:   6   5\n"},
      {"jay iota", "  2:   5   6\n  1:   3   4\n  0:   1   2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letters);
    RunContext ctx;
    MakeNumberedField(ctx, "w 2 0 1 2 0 1 3");
    CmdOutcome outcome;
    // The data start with an empty line, which holds no token and is passed over.
    gi_inline(ctx, std::string("w 0 ") + c.letters, "\n1 2 3\n4 5 6\n", outcome);
    ASSERT_FALSE(outcome.ended) << outcome.out;
    CmdOutcome table = RunCmd(CmdGP, ctx, "w %4.0f");
    EXPECT_EQ(table.out, c.table);
  }
}

TEST(GiTest, OuterLettersTurnSlowest) {
  RunContext ctx;
  const Field* field = MakeNumberedField(ctx, "c 3 0 1 2 0 1 2 0 1 2");
  CmdOutcome outcome;
  // k turns slowest, then i downwards from 1, then j fastest: 1 goes to (i1,j0,k0), 3 to
  // (i0,j0,k0). With strides k 1, j 2 and i 4, value 3 lands at index 0 and value 1 at index 4.
  gi_inline(ctx, "c 0 k -i j", "1 2 3 4 5 6 7 8\n", outcome);
  ASSERT_FALSE(outcome.ended) << outcome.out;
  EXPECT_EQ(values_of(*field), (std::vector<float>{3, 7, 4, 8, 1, 5, 2, 6}));
}

TEST(GiTest, InlineDataLeaveTheStreamBehindTheLastLineRead) {
  struct Case {
    const char* text;
    const char* data;
    std::vector<float> values;
    const char* rest;
  };
  // In the first case 7 is left unread because the line holding 6 is consumed whole; a line of
  // separators only yields nothing. With offset 10 the date labels and the digit lines vanish and
  // "short" gives nothing. "12abc" gives 12, and a last line without a newline is read as well.
  const Case cases[] = {
      {"t 0 i", "\n1 2\n\n ;;, |\n3\t4;5 6 7\nPA1,1;\n", {1, 2, 3, 4, 5, 6}, "PA1,1;\n"},
      {"t*0.5 0 i", "2,4,6,8,10,12\nSP1;", {1, 2, 3, 4, 5, 6}, "SP1;"},
      // Value and factor are multiplied as 32-bit floats.
      {"t*0.001 0 i", "1000 3 -250 1 0.5 7\n",
       {1.0f, 0.003000000026077032f, -0.25f, 0.0010000000474974513f,
        0.0005000000237487257f, 0.007000000216066837f},
       ""},
      {"t 10 i", "2024-01-01 1 2\n0123456789\nshort\n0123456789 \r\n2024-01-02 3|4 5 6\nXY",
       {1, 2, 3, 4, 5, 6}, "XY"},
      {"t 0 i", "0x1p3 12abc -2e-1 .5 7 +3", {8, 12, -0.2f, 0.5f, 7, 3}, ""},
      {"t 0 i", "1 2 3 4 5 6\n7\n", {1, 2, 3, 4, 5, 6}, "7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RunContext ctx;
    const Field* field = MakeNumberedField(ctx, "t 1 0 1 6");
    CmdOutcome outcome;
    EXPECT_EQ(gi_inline(ctx, c.text, c.data, outcome), c.rest);
    EXPECT_FALSE(outcome.ended) << outcome.out;
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(values_of(*field), c.values);
  }
}

TEST(GiTest, DataFileWithKeySkippedLinesAndColumnOffset) {
  const std::string key(150, 'K');
  // " KEY not at the start" holds the key, but not at its start, so the search passes it over and
  // stops at "KEY line"; the two "skip" lines must be dropped, or 99 would be read.
  const std::string path = write_file(
      "key.txt", "header\n KEY not at the start\nKEY line\nskip 1\nskip 2 99\n"
                 "0123456789 1 2 3\nshort\n0123456789\n2024-01-02 4\n9999999999 5 6 7 8\n");
  struct Case {
    std::string text;
    std::vector<float> values;
  };
  const std::string numbers_before_key =
      write_file("key_first.txt", "7 7\nKEY\n1 2 3\n4 5 6\n");
  std::string slashed = path;
  for (char& c : slashed)
    if (c == '/') c = '\\';
  // Case 1 finds "KEY line", drops two lines and with offset 10 reads 1 2 3, then 4 and 5 6,
  // doubled by the factor. Case 2 gives the path with backslashes and puts a ";" before a key that
  // keeps its blank. Case 3 drops through "short". Case 4 drops the first five lines and lands on
  // the same data.
  const Case cases[] = {
      {"t*2 10 i " + path + "+2 KEY", {2, 4, 6, 8, 10, 12}},
      {"t 10 i " + slashed + "+2;KEY line", {1, 2, 3, 4, 5, 6}},
      // Without the offset the line labels are read, each to its first non-digit.
      {"t 0 i " + path + "+4 KEY", {123456789.0f, 2024, 4, 9999999999.0f, 5, 6}},
      // Lines are skipped from the start of the file when there is no key.
      {"t 10 i " + path + "+5", {1, 2, 3, 4, 5, 6}},
      // The lines up to the key line and the key line itself are not read.
      {"t 0 i " + numbers_before_key + " KEY", {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RunContext ctx;
    const Field* field = MakeNumberedField(ctx, "t 1 0 1 6");
    CmdOutcome outcome = RunCmd(CmdGI, ctx, c.text);
    EXPECT_FALSE(outcome.ended) << outcome.out;
    EXPECT_EQ(values_of(*field), c.values);
  }
  // Keys are not cut: a long key is compared whole.
  const std::string long_key_path =
      write_file("long_key.txt", key.substr(0, 149) + "\n" + key + " tail\n1 2 3 4 5 6\n");
  RunContext ctx;
  const Field* field = MakeNumberedField(ctx, "t 1 0 1 6");
  // The first line, 149 K's and its newline, is as long as the key but differs in its last byte,
  // so the search goes on to the line starting with all 150.
  EXPECT_FALSE(RunCmd(CmdGI, ctx, "t 0 i " + long_key_path + " " + key).ended);
  EXPECT_EQ(values_of(*field), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

TEST(GiTest, ItemErrorsEndTheRun) {
  struct Case {
    const char* text;
    int code;
  };
  // Codes: 1 name or factor, 2 and 3 a missing, non-numeric or negative offset, 4 an unknown name
  // (T is not t), 5 too few letters for w's two dimensions, 6 no letter from i to m behind an
  // optional sign, 7 a letter beyond w's dimensions, 8 a dimension named twice, whatever its sign;
  // ";" separates items like a blank.
  const Case cases[] = {
      {"", 1},          {"t*abc 0 i", 1}, {"t* 0 i", 1},    {"t*1e999 0 i", 1},
      {"t", 2},         {"t x", 3},       {"t -1 i", 3},    {"nosuch 0 i", 4},
      {"T 0 i", 4},     {"w 0", 5},       {"w 0 i", 5},     {"w;0;x;j", 6},
      {"w 0 - j", 6},   {"w 0 +", 6},     {"w 0 I j", 6},   {"w 0 i k", 7},
      {"w 0 m i", 7},   {"w 0 i i", 8},   {"w 0 j -j", 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    RunContext ctx;
    MakeNumberedField(ctx, "t 1 0 1 6");
    MakeNumberedField(ctx, "w 2 0 1 2 0 1 3");
    CmdOutcome outcome = RunCmd(CmdGI, ctx, c.text);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, std::string("ERROR: GI ") + c.text + " (GI-" +
                               std::to_string(c.code) + ")\n");
  }
}

TEST(GiTest, BadDataEndTheRunWithAMessage) {
  // The length argument keeps the NUL byte and what follows it in the string.
  const std::string nul_line("1 2\0 3 4 5 6\n", 13);
  struct Case {
    const char* name;
    std::string content;
    const char* suffix;
    std::string message;
  };
  // "long" is cut at 7999 bytes without a newline; "limit" is exactly 7999 bytes with its newline
  // and is refused too. In "2\0" the NUL is no separator: it stays in the token, is shown as \0
  // and makes it invalid.
  const Case cases[] = {
      {"nokey", "a\nb\n", " KEY", "EOF during search for key KEY!\n"},
      {"drop", "1\n2\n", "+5", "EOF while dropping 5 lines!\n"},
      {"short", "1 2 3\n", "", "EOF while reading data!\n"},
      {"long", std::string(10000, ' ') + "1\n", "", "input line too long!\n"},
      {"limit", "1" + std::string(7997, ' ') + "\n", "", "input line too long!\n"},
      {"nul", nul_line, "", "invalid data found scanning 2\\0!\n"},
      {"huge", "1 1e999 2\n", "", "invalid data found scanning 1e999!\n"},
      {"nan", "nan\n", "", "invalid data found scanning nan!\n"},
      {"word", "1 2 abc\n", "", "invalid data found scanning abc!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunContext ctx;
    MakeNumberedField(ctx, "t 1 0 1 6");
    const std::string text = "t 0 i " + write_file(c.name, c.content) + c.suffix;
    CmdOutcome outcome = RunCmd(CmdGI, ctx, text);
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, c.message + "ERROR: GI " + text + " (GI-9)\n");
  }

  RunContext ctx;
  MakeNumberedField(ctx, "t 1 0 1 6");
  // The message names the path without "+3", which is cut off before the file is opened.
  const std::string missing = testing::TempDir() + "korvid_gi_missing.txt";
  const std::string text = "t 0 i " + missing + "+3";
  EXPECT_EQ(RunCmd(CmdGI, ctx, text).out,
            "can't read file " + missing + "!\nERROR: GI " + text + " (GI-9)\n");
  // With a two-dimensional field a third letter names the data file.
  MakeNumberedField(ctx, "w 2 0 1 2 0 1 3");
  EXPECT_EQ(RunCmd(CmdGI, ctx, "w 0 i j k").out,
            "can't read file k!\nERROR: GI w 0 i j k (GI-9)\n");
  // A scaled value that leaves the float range is refused as well.
  CmdOutcome outcome;
  gi_inline(ctx, "t*1e30 0 i", "1e10\n", outcome);
  EXPECT_EQ(outcome.out,
            "invalid data found scanning 1e10!\nERROR: GI t*1e30 0 i (GI-9)\n");
}

TEST(GiTest, LineJustBelowTheLimitIsRead) {
  RunContext ctx;
  const Field* field = MakeNumberedField(ctx, "t 1 0 1 1");
  CmdOutcome outcome;
  // 7996 blanks, "5" and the newline make 7998 bytes, one less than the 7999 at which a line is
  // refused.
  EXPECT_EQ(gi_inline(ctx, "t 0 i", std::string(7996, ' ') + "5\nLB", outcome), "LB");
  EXPECT_FALSE(outcome.ended) << outcome.out;
  EXPECT_EQ(field->data[0], 5.0f);
}

TEST(GiTest, ReadingPastTheEndOfTheCommandStream) {
  const bool streams[] = {true, false};
  // "1 2\n3" ends after three of six values and is read to its end; without a command stream
  // read_values takes the null stream as end of input, so both give the same message.
  for (bool has_stream : streams) {
    RunContext ctx;
    MakeNumberedField(ctx, "t 1 0 1 6");
    CmdOutcome outcome;
    if (has_stream)
      EXPECT_EQ(gi_inline(ctx, "t 0 i", "1 2\n3", outcome), "");
    else
      outcome = RunCmd(CmdGI, ctx, "t 0 i");
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "EOF while reading data!\nERROR: GI t 0 i (GI-9)\n");
  }
}

TEST(GiTest, FieldsWithoutDimensionsOrWithoutValues) {
  RunContext ctx;
  // A 4-byte field without dimensions takes one value and no walk letter; its line is consumed, so
  // "9" is lost and "rest" remains.
  Field* scalar = CrtField(ctx.fields, "s", 4);
  Field* empty = CrtField(ctx.fields, "e", 0);
  // With one dimension GI reads a walk letter, but the field holds no value, so no data are read
  // and the stream is untouched.
  empty->ndim = 1;
  CmdOutcome outcome;
  EXPECT_EQ(gi_inline(ctx, "s 0", "4.5 9\nrest", outcome), "rest");
  EXPECT_FALSE(outcome.ended) << outcome.out;
  EXPECT_EQ(scalar->data[0], 4.5f);
  EXPECT_EQ(gi_inline(ctx, "e 0 i", "untouched", outcome), "untouched");
  EXPECT_FALSE(outcome.ended) << outcome.out;
}

TEST(GiTest, ReadsAMillionValuesFromAFile) {
  // One line per row, each behind an eight-character row label.
  std::string content;
  content.reserve(8 * 1000 * 1000);
  char label[16];
  // Each label is eight characters, matching offset 8; the longest row, 1000 six-digit numbers
  // with a blank each plus label and newline, is 7009 bytes, under the 7999-byte limit.
  for (int row = 0; row < 1000; ++row) {
    std::snprintf(label, sizeof label, "%06d: ", row);
    content += label;
    for (int col = 0; col < 1000; ++col) content += std::to_string(row * 1000 + col) + " ";
    content += "\n";
  }
  const std::string path = write_file("million.txt", content);
  RunContext ctx;
  const Field* field = MakeNumberedField(ctx, "big 2 0 1 1000 0 1 1000");
  CmdOutcome outcome = RunCmd(CmdGI, ctx, "big 8 j i " + path);
  ASSERT_FALSE(outcome.ended) << outcome.out;
  // Rows of the file walk j, so value (i, j) is j * 1000 + i.
  EXPECT_EQ(field->data[0], 0.0f);
  EXPECT_EQ(field->data[1], 1000.0f);
  EXPECT_EQ(field->data[1000], 1.0f);
  // Value (999, 998) is row 998, column 999 of the file: 998 * 1000 + 999.
  EXPECT_EQ(field->data[999 * 1000 + 998], 998999.0f);
  EXPECT_EQ(field->data[999 * 1000 + 999], 999999.0f);
  std::remove(path.c_str());
}

}  // namespace
