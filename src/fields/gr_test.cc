// GR: array files written here in both byte orders, raw and compressed, loaded
// as fields with their grid and macros; failures that abandon only the command.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "arrlib/arrlib_test_util.h"
#include "fields/test_util.h"
#include "macros/macros.h"

namespace {

using arrtest::Bytes;
using Bounds = std::vector<std::pair<int, int>>;
using Macros = std::vector<std::pair<std::string, std::string>>;

// Writes array file records: every word and every 4-byte value in the file's
// byte order, headers padded to an even length.
class ArrayFile {
 public:
  explicit ArrayFile(bool big_endian = false) : big_(big_endian) {}

  // One record with a plain array: header, element size, number of dimensions, low and high bound
  // per dimension, then the values, each float's bits written as a word so they share the file's
  // byte order.
  ArrayFile& Raw(const std::string& header, int elmsz, const Bounds& bounds,
                 const std::vector<float>& values) {
    Header(header);
    Word(elmsz);
    Word(static_cast<std::int32_t>(bounds.size()));
    Dims(bounds);
    for (float v : values) {
      std::uint32_t u;
      std::memcpy(&u, &v, 4);
      Word(static_cast<std::int32_t>(u));
    }
    return *this;
  }
  // One compressed record: behind the header a word holding minus the stream's byte count, then
  // one word with the element size in its upper 16 bits and the number of dimensions in its lower
  // 16, the bounds, and the stream bytes as given.
  ArrayFile& Compressed(const std::string& header, int elmsz, const Bounds& bounds,
                        const Bytes& stream) {
    Header(header);
    Word(-static_cast<std::int32_t>(stream.size()));
    Word(static_cast<std::int32_t>(static_cast<std::uint32_t>(elmsz) << 16 |
                                   static_cast<std::uint32_t>(bounds.size())));
    Dims(bounds);
    bytes_.insert(bytes_.end(), stream.begin(), stream.end());
    return *this;
  }
  // A header followed by a zero word where Raw puts the element size; GR reports such a record as
  // holding no array.
  ArrayFile& NoArray(const std::string& header) {
    Header(header);
    Word(0);
    return *this;
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  // Least significant byte first, or most significant first in a big-endian file: the shifts run
  // 0, 8, 16, 24 or 24, 16, 8, 0.
  void Word(std::int32_t w) {
    auto u = static_cast<std::uint32_t>(w);
    for (int i = 0; i < 4; ++i)
      bytes_.push_back(static_cast<unsigned char>(u >> (big_ ? 24 - 8 * i : 8 * i)));
  }
  // The length word holds the unpadded length; a header of odd length gets one blank behind it.
  void Header(const std::string& text) {
    Word(static_cast<std::int32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    if (text.size() % 2 != 0) bytes_.push_back(' ');
  }
  void Dims(const Bounds& bounds) {
    for (const auto& [low, high] : bounds) {
      Word(low);
      Word(high);
    }
  }

  bool big_;
  Bytes bytes_;
};

/// 0.5, 1.5, 2.5, ...: no value is zero, so a copy that stops short shows.
std::vector<float> numbered(int count) {
  std::vector<float> values;
  for (int i = 0; i < count; ++i) values.push_back(0.5f + static_cast<float>(i));
  return values;
}

// Floats per element times the extent of every dimension; with no bounds it is elmsz / 4, one
// value for 4-byte elements.
int value_count(const Bounds& bounds, int elmsz) {
  int count = elmsz / 4;
  for (const auto& [low, high] : bounds) count *= high - low + 1;
  return count;
}

class GrTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }

  // Without a name the file is data.arr, which a later Write in the same test replaces.
  std::string Write(const ArrayFile& file, const std::string& name = "data.arr") {
    arrtest::WriteFile(dir_.File(name), file.bytes());
    return dir_.File(name);
  }
  static std::string MacroValue(RunContext& ctx, const std::string& name) {
    MacEntry* entry = MacFind(ctx.macros, name.c_str());
    if (entry == nullptr) return "<none>";
    return entry->value != nullptr ? entry->value : "<empty>";
  }

  arrtest::TempDir dir_;
};

TEST_F(GrTest, LoadsArraysWithGridAndMacros) {
  struct Case {
    const char* title;
    const char* field;
    std::string header;
    int elmsz;
    Bounds bounds;
    bool big;
    std::vector<FieldAxis> axes;
    Macros macros;
  };
  // Counted from 1, x starts at 100 + 2 * 0.5 = 101 and y at 0 + 1 = 1, while xmax is 50 * 2 + 100
  // = 200 and ymax 40 * 2 = 80; counted from 0, xmax is 49 * 2 + 100 = 198. Header items are
  // published under lower-case names, so f.xmin shows the header's "100" instead of "100.0".
  const Case cases[] = {
      {"cells counted from 1 are shifted by half a step", "f",
       "Delta = 2 Xmin = 100", 4, {{1, 50}, {1, 40}}, false,
       {{101, 2, 50}, {1, 2, 40}},
       {{"f.ni", "50"}, {"f.nj", "40"}, {"f.xmax", "200.0"}, {"f.ymin", "0.0"},
        {"f.ymax", "80.0"}, {"f.delta", "2"}, {"f.xmin", "100"}, {"f.nk", "<none>"}}},
      {"indexes from 0 are not shifted", "f", "Delta = 2 Xmin = 100", 4,
       {{0, 49}, {0, 39}}, false, {{100, 2, 50}, {0, 2, 40}},
       {{"f.ni", "50"}, {"f.nj", "40"}, {"f.xmax", "198.0"}, {"f.ymin", "0.0"},
        {"f.ymax", "78.0"}, {"f.delta", "2"}, {"f.xmin", "100"}}},
      {"the same from a big-endian file", "f", "Delta = 2 Xmin = 100", 4,
       {{0, 49}, {0, 39}}, true, {{100, 2, 50}, {0, 2, 40}},
       {{"f.xmax", "198.0"}, {"f.ymax", "78.0"}}},
      {"8-byte elements add a last dimension of 2", "w", "-", 8,
       {{1, 3}, {0, 1}}, false, {{0.5f, 1, 3}, {0, 1, 2}, {0, 1, 2}},
       {{"w.ni", "3"}, {"w.nj", "2"}, {"w.nk", "2"}, {"w.xmin", "0.0"},
        {"w.xmax", "3.0"}, {"w.ymin", "0.0"}, {"w.ymax", "1.0"}}},
      {"8-byte elements from a big-endian file", "w", "FORMAT=%[2]4f", 8,
       {{1, 3}, {0, 1}}, true, {{0.5f, 1, 3}, {0, 1, 2}, {0, 1, 2}},
       {{"w.nk", "2"}, {"w.format", "%[2]4f"}}},
      {"one dimension without grid items", "v", "no items here", 4, {{1, 5}},
       false, {{0.5f, 1, 5}},
       {{"v.ni", "5"}, {"v.nj", "<none>"}, {"v.xmin", "0.0"}, {"v.xmax", "5.0"},
        {"v.ymin", "0.0"}, {"v.ymax", "0.0"}}},
      {"short names, explicit maxima and a shifted y start", "g",
       "Dd=0.5 Xa=-3 Ya=10 Xmax=7 Ymax=99", 4, {{0, 9}, {1, 4}}, false,
       {{-3, 0.5f, 10}, {10.25f, 0.5f, 4}},
       {{"g.xmin", "-3.0"}, {"g.ymin", "10.0"}, {"g.xmax", "7"}, {"g.ymax", "99"},
        {"g.dd", "0.5"}, {"g.xa", "-3"}}},
      {"Delta and Xmin take the first alternative, other keys are ignored", "g",
       "Dd = 4 Delta = 3 Xa = 1 Xmin = 2", 4, {{2, 3}}, false, {{2, 3, 2}},
       {{"g.xmin", "2"}, {"g.xmax", "11.0"}}},
      {"grid values that are no finite number keep the defaults", "n",
       "Dd = inf Xa = nan Ya = -inf", 4, {{1, 2}, {1, 2}}, false,
       {{0.5f, 1, 2}, {0.5f, 1, 2}},
       {{"n.xmin", "0.0"}, {"n.xmax", "2.0"}, {"n.ymin", "0.0"}, {"n.ymax", "2.0"},
        {"n.dd", "inf"}}},
      {"header items become macros", "p1", "Title = {Run 7} Units = mbar", 4,
       {{0, 1}}, false, {{0, 1, 2}},
       {{"p1.title", "Run 7"}, {"p1.units", "mbar"}}},
      {"five dimensions, only the first two shifted", "m", "-", 4,
       {{0, 1}, {1, 3}, {1, 1}, {0, 0}, {-1, 1}}, false,
       {{0, 1, 2}, {0.5f, 1, 3}, {0, 1, 1}, {0, 1, 1}, {0, 1, 3}},
       {{"m.nk", "1"}, {"m.nl", "1"}, {"m.nm", "3"}, {"m.ymax", "3.0"}}},
      {"no dimensions at all: a single value", "s", "Xmin = 4", 4, {}, false, {},
       {{"s.xmin", "4"}, {"s.xmax", "4.0"}, {"s.ymax", "0.0"}}},
  };
  // 8-byte elements add a dimension of 2 floats counted from 0. In "g" the header's Xmax and Ymax
  // replace the computed maxima, while Xa and Ya keep their own names, so g.xmin stays "-3.0"; y
  // counted from 1 starts at 10 + 0.25. With "Dd = 4 Delta = 3" Delta wins and x from 2 is not
  // shifted: xmax = 3 * 3 + 2 = 11. Non-finite grid values leave delta 1, so xmax is 2, though
  // n.dd still reads "inf".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const int count = value_count(c.bounds, c.elmsz);
    const std::string path = Write(
        ArrayFile(c.big).Raw(c.header, c.elmsz, c.bounds, numbered(count)));
    RunContext ctx;
    CmdOutcome outcome = RunCmd(CmdGR, ctx, std::string(c.field) + " " + path);
    EXPECT_FALSE(outcome.ended);
    EXPECT_EQ(outcome.out, "");
    const Field* field = FindField(ctx.fields, c.field);
    ASSERT_NE(field, nullptr);
    ASSERT_EQ(field->ndim, static_cast<int>(c.axes.size()));
    // Axes beyond the field's dimensions must keep the default FieldAxis.
    for (int d = 0; d < kMaxDims; ++d) {
      const FieldAxis want = d < field->ndim ? c.axes[d] : FieldAxis{};
      EXPECT_EQ(field->axis[d].start, want.start) << "dimension " << d;
      EXPECT_EQ(field->axis[d].step, want.step) << "dimension " << d;
      EXPECT_EQ(field->axis[d].count, want.count) << "dimension " << d;
    }
    ASSERT_EQ(field->nbytes, 4 * count);
    // Every value is checked, so a block taken over short or from the wrong place shows.
    for (int i = 0; i < count; ++i)
      ASSERT_EQ(field->data[i], 0.5f + static_cast<float>(i)) << "value " << i;
    for (const auto& [name, value] : c.macros)
      EXPECT_EQ(MacroValue(ctx, name), value) << name;
  }
}

TEST_F(GrTest, ReadsCompressedRecordsAndRecordSelectors) {
  // The fixture decodes to the 28000 bytes of the generator's text.
  const Bytes stream = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
  ASSERT_FALSE(stream.empty());
  // A plain record comes first, so the selector "[2]" must pass over it; the 70 x 100 floats fill
  // the fixture's 28000 bytes.
  const std::string path =
      Write(ArrayFile()
                .Raw("first", 4, {{0, 1}}, numbered(2))
                .Compressed("Delta = 0.25", 4, {{1, 70}, {1, 100}}, stream));
  RunContext ctx;
  CmdOutcome outcome = RunCmd(CmdGR, ctx, "z " + path + "[2]");
  EXPECT_EQ(outcome.out, "");
  const Field* field = FindField(ctx.fields, "z");
  ASSERT_NE(field, nullptr);
  ASSERT_EQ(field->ndim, 2);
  EXPECT_EQ(field->axis[0].count, 70);
  EXPECT_EQ(field->axis[1].count, 100);
  // 0 + 0.25 * 0.5: y counted from 1 is shifted by half a step.
  EXPECT_EQ(field->axis[1].start, 0.125f);
  ASSERT_EQ(field->nbytes, 28000);
  const Bytes text = arrtest::GenerateText(20000, 8000);
  // The decoded bytes are taken over as they lie, so the field's memory equals the generator's
  // text byte for byte.
  EXPECT_EQ(std::memcmp(field->data, text.data(), text.size()), 0);
  // 70 * 0.25 and 100 * 0.25, with no Xmin or Ymin in the header.
  EXPECT_EQ(MacroValue(ctx, "z.xmax"), "17.5");
  EXPECT_EQ(MacroValue(ctx, "z.ymax"), "25.0");
}

TEST_F(GrTest, AFieldHoldsItsValuesOnce) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address space limit does not go with AddressSanitizer";
#else
  if (!arrtest::HaveTool("compress")) {
    GTEST_SKIP() << "\n*** compress (package ncompress) is not installed: GR's "
                    "memory for a large compressed array is NOT checked. ***\n";
  }
  // 40 MB of zero floats as one compressed record; a child process loads
  // it with 64 MB of address space to spare, room for the values once but
  // not twice (the child checks that first).
  constexpr int kValues = 10 << 20;
  // 10 << 20 floats are 40 MiB, the forty blocks of 1 MiB of zeros written here.
  const std::string plain = dir_.File("zeros");
  {
    std::FILE* f = std::fopen(plain.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::vector<char> zeros(1 << 20, 0);
    for (int i = 0; i < 40; ++i)
      ASSERT_EQ(std::fwrite(zeros.data(), 1, zeros.size(), f), zeros.size());
    std::fclose(f);
  }
  ASSERT_EQ(arrtest::RunTool("compress -c", plain, plain + ".Z"), 0);
  const std::string path =
      Write(ArrayFile().Compressed("big", 4, {{1, kValues}}, arrtest::ReadFile(plain + ".Z")),
            "big.arr");
  // Flushed before fork so output buffered so far is not written by both processes.
  std::fflush(stdout);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Exit codes: 2 no limit could be set, 3 stdout could not be redirected, 1 GR ended the run or
    // left no complete field, 0 success.
    if (!arrtest::LimitAddressSpace(std::size_t{64} << 20, std::size_t{80} << 20)) _exit(2);
    // The child's output goes to /dev/null, away from the test's own.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(3);
    RunContext ctx;
    std::string text = "big " + path;
    // CmdGR takes a writable buffer; the text is padded with NUL bytes to the size of a command
    // buffer.
    text.resize(kCmdBufferSize);
    try {
      CmdGR(ctx, text.data());
    } catch (const RunExit&) {
      // _exit leaves the child without running test teardown or atexit handlers.
      _exit(1);
    }
    const Field* field = FindField(ctx.fields, "big");
    // Reading the last value touches the far end of the block.
    if (field == nullptr || field->nbytes != 4 * kValues || field->data[kValues - 1] != 0.0f)
      _exit(1);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_NE(WEXITSTATUS(status), 2) << "no address space limit could be set";
  EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}

TEST_F(GrTest, ItemsAreCutAndTildeStandsForTheInputDirectory) {
  std::filesystem::create_directory(dir_.File("sub"));
  const std::string long_name(118, 'a');  // with its "~", item 2 is cut here
  Write(ArrayFile().Raw("x", 4, {{0, 2}}, numbered(3)), long_name);
  Write(ArrayFile().Raw("x", 4, {{0, 3}}, numbered(4)), "sub/small.arr");
  RunContext ctx;
  ctx.drv.homeDir = dir_.File("");
  const std::string field_name(100, 'x');
  // The item "~", 118 a's and "bcd" is cut to 119 characters, dropping "bcd", and "~" becomes the
  // directory; the 100-character field name is found under its first 79.
  EXPECT_EQ(RunCmd(CmdGR, ctx, field_name + " ~" + long_name + "bcd").out, "");
  const Field* field = FindField(ctx.fields, field_name.substr(0, 79).c_str());
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->axis[0].count, 3);

  // The backslash becomes "/" before the file is opened.
  EXPECT_EQ(RunCmd(CmdGR, ctx, "b ~sub\\small.arr").out, "");
  field = FindField(ctx.fields, "b");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->axis[0].count, 4);
}

TEST_F(GrTest, FailuresAbandonOnlyTheCommand) {
  const std::string good = Write(ArrayFile().Raw("x", 4, {{0, 1}}, numbered(2)));
  const std::string missing = dir_.File("missing.arr");
  const std::string empty = Write(
      ArrayFile().Raw("x", 4, {{0, 1}}, numbered(2)).NoArray("nothing"), "empty.arr");
  // Element sizes 6 and 2 are refused before any value is used.
  const std::string odd = Write(ArrayFile().Raw("x", 6, {{0, 1}}, numbered(3)), "odd.arr");
  const std::string narrow =
      Write(ArrayFile().Raw("x", 2, {{0, 1}}, numbered(1)), "narrow.arr");
  // Five dimensions of 8-byte elements would need a sixth for the two floats of an element.
  const std::string wide5 = Write(
      ArrayFile().Raw("x", 8, {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 1}}, numbered(4)),
      "wide5.arr");
  const std::string reversed =
      Write(ArrayFile().Raw("x", 4, {{5, 1}}, numbered(1)), "reversed.arr");
  // An extent of 0 is an empty array; two reversed ranges make a block of
  // positive size (-3 x -1 values) but no field.
  const std::string none = Write(ArrayFile().Raw("x", 4, {{1, 0}}, {}), "none.arr");
  const std::string backwards =
      Write(ArrayFile().Raw("x", 4, {{5, 1}, {3, 1}}, numbered(3)), "backwards.arr");
  // 65536 x 65536 values need more than 32 bits; the reader refuses this block, like the single
  // reversed range, with ArrReadMul-21, so these two cases compare only the end of the output.
  const std::string huge =
      Write(ArrayFile().Raw("x", 4, {{1, 65536}, {1, 65536}}, {}), "huge.arr");
  struct Case {
    std::string text;
    std::string out;  ///< whole output, or with `tail` only its end
    bool tail;
  };
  // One run: the error log numbers its messages on from command to command.
  const Case cases[] = {
      {"", "GR: no id\n", false},
      {" ;, ", "GR: no id\n", false},
      {"f", "GR: no filename\n", false},
      {"f " + missing,
       "########: ERROR LOG\ne0010000: can't open file " + missing +
           "! (ZORIO:ArrReadMul-4)\nGR: can't read file " + missing + "\n",
       false},
      {"f " + missing + "[2]",
       "e0020000: can't open file " + missing +
           "! (ZORIO:ArrReadMul-4)\nGR: can't read file " + missing + "[2]\n",
       false},
      {"f " + good + "[3]", "GR: can't read file " + good + "[3]\n", false},
      {"f " + empty + "[2]", "GR: no array in file " + empty + "[2]\n", false},
      {"f " + odd, "GR: elmsz=6 not a multiple of 4\n", false},
      {"f " + narrow, "GR: elmsz=2 not a multiple of 4\n", false},
      {"f " + none, "GR: no array in file " + none + "\n", false},
      {"f " + backwards, "GR: extent=-3 of dimension 1\n", false},
      {"f " + wide5, "GR: numdim=5\n", false},
      {"f " + reversed,
       "(ZORIO:ArrReadMul-21)\nGR: can't read file " + reversed + "\n", true},
      {"f " + huge, "(ZORIO:ArrReadMul-21)\nGR: can't read file " + huge + "\n",
       true},
  };
  // The first library message opens the error log with its "########" line and e0010000, the next
  // is e0020000, because the status word goes back to the field store after each command. "[3]"
  // names a record the file lacks; record 2 of "empty.arr" has no array.
  RunContext ctx;
  ctx.drv.debugFlags = 0x10;  // lists the macros only after a success
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CmdOutcome outcome = RunCmd(CmdGR, ctx, c.text);
    EXPECT_FALSE(outcome.ended);
    if (c.tail) {
      ASSERT_GE(outcome.out.size(), c.out.size()) << outcome.out;
      EXPECT_EQ(outcome.out.substr(outcome.out.size() - c.out.size()), c.out);
    } else {
      EXPECT_EQ(outcome.out, c.out);
    }
    // A failure leaves no field and defines no macro.
    EXPECT_EQ(ctx.fields.head, nullptr);
    EXPECT_EQ(ctx.macros.cmdHead, nullptr);
  }
  // The next command works as ever.
  (void)RunCmd(CmdGR, ctx, "f " + good);
  EXPECT_NE(FindField(ctx.fields, "f"), nullptr);
}

TEST_F(GrTest, FuzzingRunsReadPlainNamesOnly) {
  const std::string good = Write(ArrayFile().Raw("x", 4, {{0, 1}}, numbered(2)));
  RunContext ctx;
  // With plain names only, an absolute path and a "~" that expands to one are refused, as are
  // "../data.arr" and ".."; the message shows the expanded, slashed path.
  ctx.drv.sandbox.plainNamesOnly = true;
  ctx.drv.homeDir = dir_.File("");
  struct Case {
    std::string text;
    std::string out;
  };
  const Case cases[] = {
      {"f " + good, "GR: can't read file " + good + "\n"},
      {"f ~data.arr", "GR: can't read file " + good + "\n"},
      {"f ..\\data.arr", "GR: can't read file ../data.arr\n"},
      {"f ..", "GR: can't read file ..\n"},
      // A plain name is tried; the selector is not part of the name.
      {"f korvid_no_such_file.arr[2]",
       "########: ERROR LOG\ne0010000: can't open file korvid_no_such_file.arr! "
       "(ZORIO:ArrReadMul-4)\nGR: can't read file korvid_no_such_file.arr[2]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RunCmd(CmdGR, ctx, c.text).out, c.out);
  }
  EXPECT_EQ(ctx.fields.head, nullptr);
}

TEST_F(GrTest, ListsTheMacrosAfterEverySuccessWithDebugBit0x10) {
  const std::string path = Write(ArrayFile().Raw(
      "Delta = 2 Xmin = 100", 4, {{1, 50}, {1, 40}}, numbered(2000)));
  RunContext ctx;
  ctx.drv.debugFlags = 0x10;
  // Newest first; the header's xmin replaces f.xmin where it stands.
  CmdOutcome outcome = RunCmd(CmdGR, ctx, "f " + path);
  // "f.delta" is padded to 16 characters; f.xmin keeps its place in the list but holds the
  // header's "100".
  EXPECT_EQ(outcome.out,
            "         f.delta=2\n"
            "          f.ymax=80.0\n"
            "          f.ymin=0.0\n"
            "          f.xmax=200.0\n"
            "          f.xmin=100\n"
            "            f.nj=40\n"
            "            f.ni=50\n");
  // The second listing starts with the new field's macros and still ends
  // with the first field's; names of 16 characters and more are not padded.
  outcome = RunCmd(CmdGR, ctx, "longername " + path);
  const std::string head = "longername.delta=2\n longername.ymax=80.0\n";
  const std::string tail = "          f.xmin=100\n            f.nj=40\n            f.ni=50\n";
  ASSERT_GT(outcome.out.size(), head.size() + tail.size());
  EXPECT_EQ(outcome.out.substr(0, head.size()), head);
  EXPECT_EQ(outcome.out.substr(outcome.out.size() - tail.size()), tail);
}

TEST_F(GrTest, ANameInUseEndsTheRun) {
  const std::string path = Write(ArrayFile().Raw("x", 4, {{0, 1}}, numbered(2)));
  RunContext ctx;
  EXPECT_FALSE(RunCmd(CmdGR, ctx, "f " + path).ended);
  // Unlike every other failure, a second field named f ends the run with status 1 and the field
  // store's message.
  CmdOutcome outcome = RunCmd(CmdGR, ctx, "f " + path);
  EXPECT_TRUE(outcome.ended);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "CrtField: id=f schon vorhanden!\n");
}

}  // namespace
