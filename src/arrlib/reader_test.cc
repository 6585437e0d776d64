// The array file reader on files written here in both byte orders, raw and
// compressed, with several records; record selection, the FORMAT item, and
// bad input of every kind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "arrlib/arrlib.h"
#include "arrlib/arrlib_internal.h"
#include "arrlib/arrlib_test_util.h"

namespace {

using arrtest::Bytes;
using Bounds = std::vector<std::pair<int, int>>;

// Writes array files record by record in either byte order.
class ArrWriter {
 public:
  // big_endian fixes the byte order of every word and float written. The reader detects the order
  // from the first header length word.
  explicit ArrWriter(bool big_endian = false) : big_(big_endian) {}

  // The low byte comes first in little-endian order and the high byte first in big-endian order,
  // so 0x01020304 becomes 04 03 02 01 or 01 02 03 04.
  void Word(std::int32_t w) {
    auto u = static_cast<std::uint32_t>(w);
    for (int i = 0; i < 4; ++i) {
      int shift = big_ ? 24 - 8 * i : 8 * i;
      out_.push_back(static_cast<unsigned char>(u >> shift));
    }
  }
  // Header length word and text, padded to an even length.
  void Header(const std::string& text) {
    // The word holds the unpadded length. The reader rounds it with (h + 1) & ~1 and reads the pad
    // blank as part of the header, so 41 characters come back as 42.
    Word(static_cast<std::int32_t>(text.size()));
    Append(Bytes(text.begin(), text.end()));
    if (text.size() % 2 != 0) out_.push_back(' ');
  }
  void Raw(int elmsz, const Bounds& bounds, const Bytes& data) {
    // A positive W1 marks raw data. W2 is then the plain dimension count, followed by the low/high
    // pairs and the data unchanged.
    Word(elmsz);
    Word(static_cast<std::int32_t>(bounds.size()));
    Dims(bounds);
    Append(data);
  }
  void Compressed(int elmsz, const Bounds& bounds, const Bytes& stream) {
    // A negative W1 marks compression and gives the stream length. W2 packs the element size above
    // bit 16 and the dimension count below it, so 4-byte elements in one dimension give
    // 0x00040001.
    Word(-static_cast<std::int32_t>(stream.size()));
    Word(static_cast<std::int32_t>(static_cast<std::uint32_t>(elmsz) << 16 |
                                   static_cast<std::uint32_t>(bounds.size())));
    Dims(bounds);
    Append(stream);
  }
  void Append(const Bytes& b) { out_.insert(out_.end(), b.begin(), b.end()); }
  const Bytes& bytes() const { return out_; }

  // Float data 0.5, 1.5, ... in this file's byte order.
  Bytes Floats(int count, float first = 0.5f) const {
    Bytes b;
    for (int i = 0; i < count; ++i) {
      float f = first + static_cast<float>(i);
      std::uint32_t u;
      std::memcpy(&u, &f, 4);
      for (int k = 0; k < 4; ++k)
        b.push_back(static_cast<unsigned char>(u >> (big_ ? 24 - 8 * k : 8 * k)));
    }
    return b;
  }

 private:
  void Dims(const Bounds& bounds) {
    for (const auto& [low, high] : bounds) {
      Word(low);
      Word(high);
    }
  }
  bool big_;
  // All bytes written so far; ReaderTest::Write stores them as the file.
  Bytes out_;
};

// Reads at byte offset 4 * i whatever elmsz is, so with 12-byte elements index 2 is the third
// 4-byte field of the first element.
float FloatAt(const ArrDsc& d, int i) {
  float f;
  std::memcpy(&f, static_cast<const char*>(d.start) + 4 * i, 4);
  return f;
}

class ReaderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.ok()); }
  // Frees whatever the last read left attached, including the block of a compressed read that
  // decoded short.
  void TearDown() override { ArrFree(&desc_); }

  std::string Write(const ArrWriter& w, const std::string& name = "data.arr") {
    arrtest::WriteFile(dir_.File(name), w.bytes());
    return dir_.File(name);
  }
  // Reads `name` into desc_ and header_, capturing the log.
  int Read(const std::string& name) {
    // ArrReadMul refuses a descriptor whose start is set (code 8), so the previous array is freed
    // and the descriptor redefined before every read.
    ArrFree(&desc_);
    ArrDefine(st_, &desc_, 0);
    std::memset(header_, 0, sizeof header_);
    // The library's error log goes to stdout; it is captured into log_ for exact comparison.
    testing::internal::CaptureStdout();
    // ArrReadMul does not use the count argument of 2.
    int r = ArrRead(st_, name.c_str(), 2, header_, &desc_);
    log_ = testing::internal::GetCapturedStdout();
    return r;
  }

  arrtest::TempDir dir_;
  // One status serves the whole test. Its message numbers keep counting across reads, and its
  // "ERROR LOG" heading appears only before the first message.
  ErrStatus st_;
  ArrDsc desc_;
  char header_[kArrHeaderSize];
  std::string log_;
};

// An even size means Header adds no pad blank.
std::string Pad(std::string text, std::size_t size) {
  text.resize(size, ' ');
  return text;
}

// The last index runs fastest. dim[1].mul is the element size 4, dim[0].mul is 20 * 4 = 80, and
// ttlsz is 10 * 80 = 800.
TEST_F(ReaderTest, LittleEndianRecord) {
  ArrWriter w;
  w.Header(Pad("Delta = 2 Xmin = 100", 40));
  w.Raw(4, {{1, 10}, {1, 20}}, w.Floats(200));
  ASSERT_EQ(Read(Write(w)), 0);
  EXPECT_EQ(log_, "");
  EXPECT_EQ(std::string(header_), Pad("Delta = 2 Xmin = 100", 40));
  EXPECT_EQ(desc_.elmsz, 4);
  EXPECT_EQ(desc_.numdm, 2);
  EXPECT_EQ(desc_.dim[0].hgh - desc_.dim[0].low + 1, 10);
  EXPECT_EQ(desc_.dim[1].hgh - desc_.dim[1].low + 1, 20);
  EXPECT_EQ(desc_.dim[0].mul, 80);
  EXPECT_EQ(desc_.dim[1].mul, 4);
  EXPECT_EQ(desc_.ttlsz, 800);
  ASSERT_NE(desc_.start, nullptr);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(FloatAt(desc_, i), 0.5f + static_cast<float>(i));
}

TEST_F(ReaderTest, BigEndianRecordWithoutFormat) {
  ArrWriter w(/*big_endian=*/true);
  // Without a FORMAT item a 4-byte element still gets one 4-byte swap, as ZorDefSwap gives for an
  // empty header.
  w.Header(Pad("odd", 41));
  w.Raw(4, {{1, 10}, {1, 20}}, w.Floats(200));
  ASSERT_EQ(Read(Write(w)), 0);
  EXPECT_EQ(std::strlen(header_), 42u);  // padded to an even length
  EXPECT_EQ(desc_.dim[0].low, 1);
  EXPECT_EQ(desc_.dim[0].hgh, 10);
  EXPECT_EQ(desc_.dim[1].hgh, 20);
  ASSERT_NE(desc_.start, nullptr);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(FloatAt(desc_, i), 0.5f + static_cast<float>(i));
}

TEST_F(ReaderTest, BigEndianElementsByFormat) {
  // %4f%2d%2d: a float, then two 2-byte integers, each reversed alone.
  ArrWriter w(true);
  w.Header("FORMAT = %4f%2d%2d");
  Bytes data = {0x3F, 0xC0, 0x00, 0x00, 0x01, 0x02, 0x03, 0x04,
                0x40, 0x20, 0x00, 0x00, 0x0A, 0x0B, 0x0C, 0x0D};
  w.Raw(8, {{0, 1}}, data);
  ASSERT_EQ(Read(Write(w)), 0);
  // Each field is reversed within itself, not across the whole 8-byte element: 3F C0 00 00 becomes
  // 00 00 C0 3F, and 01 02 becomes 02 01.
  const auto* b = static_cast<const unsigned char*>(desc_.start);
  Bytes got(b, b + 16);
  Bytes expected = {0x00, 0x00, 0xC0, 0x3F, 0x02, 0x01, 0x04, 0x03,
                    0x00, 0x00, 0x20, 0x40, 0x0B, 0x0A, 0x0D, 0x0C};
  EXPECT_TRUE(got == expected);
  EXPECT_EQ(FloatAt(desc_, 0), 1.5f);
  EXPECT_EQ(FloatAt(desc_, 2), 2.5f);
}

TEST_F(ReaderTest, FormatWithRepeatAndText) {
  ArrWriter w(true);
  // The repeat count gives three 4-byte swaps, which fill the 12-byte element exactly.
  w.Header("FORMAT=%[3]4f");
  w.Raw(12, {{1, 2}}, w.Floats(6));
  ASSERT_EQ(Read(Write(w)), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(FloatAt(desc_, i), 0.5f + static_cast<float>(i));

  ArrWriter t(true);
  // The quotes make the format one value. The 8 text bytes stay as stored, and only the trailing
  // float is reversed.
  t.Header("FORMAT = \"%8s%4f\"");
  Bytes data = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x3F, 0x80, 0, 0};
  t.Raw(12, {}, data);
  ASSERT_EQ(Read(Write(t, "t.arr")), 0);
  EXPECT_EQ(std::string(static_cast<const char*>(desc_.start), 8), "abcdefgh");
  EXPECT_EQ(FloatAt(desc_, 2), 1.0f);
}

TEST_F(ReaderTest, FormatWithABlankFails) {
  ArrWriter w(true);
  // The unquoted value stops at the blank, so only "%4f" is seen. That is 4 bytes for an 8-byte
  // element: code 9 in ZorDefSwap, then code 23 in ArrReadMul.
  w.Header("FORMAT = %4f %4f");
  w.Raw(8, {{1, 2}}, w.Floats(4));
  EXPECT_LT(Read(Write(w)), 0);
  EXPECT_EQ(log_,
            "########: ERROR LOG\n"
            "e0010000: invalid format structure >>>%4f<<<! (ZORIO:ZorDefSwap-9)\n"
            "e0020000: can't define swap table! (ZORIO:ArrReadMul-23)\n");
  EXPECT_EQ(desc_.start, nullptr);
  // Little-endian files need no FORMAT.
  ArrWriter le;
  // The swap table is built only for big-endian files, so this header reads without error.
  le.Header("FORMAT = %4f %4f");
  le.Raw(8, {{1, 2}}, le.Floats(4));
  EXPECT_EQ(Read(Write(le, "le.arr")), 0);
}

TEST_F(ReaderTest, MissingFormat) {
  ArrWriter w(true);
  // An 8-byte element without a FORMAT item has no default table, hence code 2.
  w.Header("no items");
  w.Raw(8, {{1, 2}}, w.Floats(4));
  EXPECT_LT(Read(Write(w)), 0);
  EXPECT_EQ(log_,
            "########: ERROR LOG\n"
            "e0010000: missing FORMAT item! (ZORIO:ZorDefSwap-2)\n"
            "e0020000: can't define swap table! (ZORIO:ArrReadMul-23)\n");
}

TEST(ZorDefSwapTest, FormatItems) {
  struct Row {
    const char* header;
    int elmsz;
    int result;  // entries, or -code
    std::vector<std::int32_t> table;
  };
  // A positive result is the entry count. In passing rows, the entry sizes taken without sign add
  // up to elmsz: 1 + 2 + 4 + 2 + 2 = 11, and 8 + 4 = 12 with text as -8. Ninety-nine entries pass;
  // 100 fail with code 11, from one repeat or two.
  const Row rows[] = {
      {"", 4, 1, {4}},
      {"FORMAT = \"\"", 4, 1, {4}},
      {"", 8, -2, {}},
      {"FORMAT=%4f", 4, 1, {4}},
      {"FORMAT=%[3]4f", 12, 3, {4, 4, 4}},
      {"FORMAT=%8s%4f", 12, 2, {-8, 4}},
      {"FORMAT=%-8s%4f", 12, 2, {-8, 4}},
      {"FORMAT=%4f%2d%2d", 8, 3, {4, 2, 2}},
      {"FORMAT=%4bd%4hx%4ld%4Ld%4d", 11, 5, {1, 2, 4, 2, 2}},
      {"FORMAT=%8.3f%12.4le", 8, 2, {4, 4}},
      {"FORMAT=%[2](pair)4f,%(x)3c", 11, 3, {4, 4, -3}},
      {"FORMAT=%+5.2f_and_%+5.2f", 8, 2, {4, 4}},
      {"FORMAT=abc", 4, -9, {}},
      {"FORMAT=%4f", 8, -9, {}},
      {"FORMAT=%[34f", 4, -3, {}},
      {"FORMAT=%(x4f", 4, -4, {}},
      {"FORMAT=%f", 4, -5, {}},
      {"FORMAT=%.3f", 4, -5, {}},
      {"FORMAT=%4", 4, -6, {}},
      {"FORMAT=%4.", 4, -6, {}},
      {"FORMAT=%4l", 4, -7, {}},
      {"FORMAT=%4q", 4, -8, {}},
      {"FORMAT=%0s", 4, -8, {}},
      {"FORMAT=%4lq", 4, -8, {}},
      {"FORMAT=%[0]4f", 4, -10, {}},
      {"FORMAT=%[-2]4f", 4, -10, {}},
      {"FORMAT=%[x]4f", 4, -10, {}},
      {"FORMAT=%[99]1c", 99, 99, std::vector<std::int32_t>(99, -1)},
      {"FORMAT=%[100]1c", 100, -11, {}},
      {"FORMAT=%[50]1c%[50]1c", 100, -11, {}},
      {"FORMAT=%[2147483647]4f", 4, -11, {}},
      {"FORMAT=%99999999999s", 4, -5, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.header);
    ErrStatus st;
    ArrDsc d;
    d.elmsz = row.elmsz;
    SwapTable table;
    testing::internal::CaptureStdout();
    int r = ZorDefSwap(st, row.header, d, table);
    std::string log = testing::internal::GetCapturedStdout();
    if (row.result > 0) {
      ASSERT_EQ(r, row.result) << log;
      EXPECT_EQ(log, "");
      std::vector<std::int32_t> got(table.entry, table.entry + r);
      EXPECT_TRUE(got == row.table);
      // The entry after the last must be 0, which is where SwapBytes stops.
      EXPECT_EQ(table.entry[r], 0);
    } else {
      EXPECT_LT(r, 0);
      // Failing rows are matched by the code's tag only. The closing parenthesis keeps code 1 from
      // matching 10 or 11.
      std::string code = "ZORIO:ZorDefSwap-" + std::to_string(-row.result) + ")";
      EXPECT_NE(log.find(code), std::string::npos) << log;
    }
  }
}

TEST(ZorDefSwapTest, OverlongFormatFails) {
  ErrStatus st;
  ArrDsc d;
  d.elmsz = 400;
  std::string header = "FORMAT=%[99]1c" + std::string(400, 'x');
  SwapTable table;
  testing::internal::CaptureStdout();
  EXPECT_LT(ZorDefSwap(st, header.c_str(), d, table), 0);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("(ZORIO:ZorDefSwap-12)"), std::string::npos);
  // The log quotes the format cut to 399 characters: the 7 of "%[99]1c" and 392 of the x's.
  EXPECT_NE(log.find(">>>%[99]1c" + std::string(392, 'x') + "<<<!"), std::string::npos);
}

TEST(ZorDefSwapTest, SwapBytesWalksTheTable) {
  SwapTable table;
  // Entry 1 leaves byte 1, 2 swaps bytes 2 and 3, -3 passes over 4 to 6, and 4 reverses 7 to 10.
  // The 0 ends the walk, so 0xEE is untouched.
  const std::int32_t entries[] = {1, 2, -3, 4, 0};
  std::memcpy(table.entry, entries, sizeof entries);
  Bytes e = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xEE};
  SwapBytes(table, e.data());
  EXPECT_TRUE(e == Bytes({1, 3, 2, 4, 5, 6, 10, 9, 8, 7, 0xEE}));
}

// Three records: raw, compressed (the 12-bit fixture as 7000 4-byte
// elements), raw again.
ArrWriter ThreeRecords(bool big) {
  // The compressed record holds 7000 elements of 4 bytes, 28000 bytes. The third record's low
  // bounds of -1 and 5 give it a nonzero offset.
  ArrWriter w(big);
  w.Header("rec = 1");
  w.Raw(4, {{1, 3}}, w.Floats(3, 10.5f));
  w.Header("rec = 2 FORMAT=%4lx");
  w.Compressed(4, {{0, 6999}}, arrtest::ReadFile(arrtest::FixturePath("text12.Z")));
  w.Header("rec = 3");
  w.Raw(4, {{-1, 0}, {5, 6}}, w.Floats(4, 30.5f));
  return w;
}

TEST_F(ReaderTest, SelectsRecordsOverRawAndCompressedData) {
  for (bool big : {false, true}) {
    SCOPED_TRACE(big ? "big-endian" : "little-endian");
    std::string path = Write(ThreeRecords(big));
    ASSERT_EQ(Read(path + "[3]"), 0);
    EXPECT_EQ(log_, "");
    EXPECT_STREQ(header_, "rec = 3 ");
    EXPECT_EQ(desc_.numdm, 2);
    // dim[0].mul is 2 * 4 = 8 and dim[1].mul is 4, so the offset is -(-1 * 8 + 5 * 4) = -12.
    EXPECT_EQ(desc_.offset, -(-1 * 8 + 5 * 4));
    EXPECT_EQ(FloatAt(desc_, 3), 33.5f);

    ASSERT_EQ(Read(path + "[2]"), 0) << log_;
    EXPECT_EQ(desc_.ttlsz, 28000);
    Bytes text = arrtest::GenerateText(20000, 8000);
    const auto* b = static_cast<const unsigned char*>(desc_.start);
    for (int i = 0; i < 28000; ++i) {
      // With %4lx each 4-byte group is reversed, so i = 5 reads text[4 + 3 - 1] = text[6].
      int from = big ? (i & ~3) + 3 - (i & 3) : i;  // %4lx reverses 4 bytes
      ASSERT_EQ(b[i], text[static_cast<std::size_t>(from)]) << i;
    }

    ASSERT_EQ(Read(path), 0);
    EXPECT_EQ(FloatAt(desc_, 2), 12.5f);
    ASSERT_EQ(Read(path + "[1]"), 0);
    // Brackets holding no number leave the record at 1.
    ASSERT_EQ(Read(path + "[x]"), 0);
    EXPECT_STREQ(header_, "rec = 1 ");

    // A record past the last ends the sequence silently and returns minus the record reached, -4
    // for three records. "[]" selects record 0, which matches none, with the same result.
    EXPECT_EQ(Read(path + "[4]"), -4);
    EXPECT_EQ(log_, "");
    EXPECT_EQ(desc_.start, nullptr);
    EXPECT_EQ(Read(path + "[]"), -4);
    EXPECT_EQ(log_, "");
  }
}

TEST_F(ReaderTest, RecordNames) {
  std::string path = Write(ThreeRecords(false));
  // Record 0 and negative records are code 3. A '[' only at the very start, or none at all, is
  // code 2, and an empty name is code 1. Numbering runs on across these reads, hence e0030000 on
  // the fourth line.
  EXPECT_LT(Read(path + "[0]"), 0);
  EXPECT_EQ(log_, "########: ERROR LOG\ne0010000: invalid file name " + path +
                      "[0]! (ZORIO:ArrReadMul-3)\n");
  EXPECT_LT(Read(path + "[-2]"), 0);
  EXPECT_NE(log_.find("(ZORIO:ArrReadMul-3)"), std::string::npos);
  EXPECT_LT(Read("[2]"), 0);
  EXPECT_EQ(log_, "e0030000: invalid file name [2]! (ZORIO:ArrReadMul-2)\n");
  EXPECT_LT(Read("data.arr]"), 0);
  EXPECT_NE(log_.find("(ZORIO:ArrReadMul-2)"), std::string::npos);
  EXPECT_LT(Read(""), 0);
  EXPECT_EQ(log_, "e0050000: invalid file name ! (ZORIO:ArrReadMul-1)\n");
  // The open error names the path without the record selector.
  EXPECT_LT(Read(dir_.File("x.arr[2]")), 0);
  EXPECT_EQ(log_, "e0060000: can't open file " + dir_.File("x.arr") +
                      "! (ZORIO:ArrReadMul-4)\n");
  // Backslashes are path separators.
  std::string back = path;
  // Backslashes become slashes before opening, so this still finds the file.
  back[back.rfind('/')] = '\\';
  EXPECT_EQ(Read(back + "[2]"), 0);
}

TEST_F(ReaderTest, ErrorNumberingAcrossTwoFailuresAndARecovery) {
  std::string good = Write(ThreeRecords(false));
  EXPECT_LT(Read("x.arr"), 0);
  EXPECT_EQ(log_,
            "########: ERROR LOG\n"
            "e0010000: can't open file x.arr! (ZORIO:ArrReadMul-4)\n");
  // A successful read logs nothing, but the next failure continues at e0020000 with no new
  // heading.
  EXPECT_EQ(Read(good), 0);  // a good file still reads after a failure
  EXPECT_EQ(log_, "");
  EXPECT_LT(Read("y.arr"), 0);
  EXPECT_EQ(log_, "e0020000: can't open file y.arr! (ZORIO:ArrReadMul-4)\n");
  EXPECT_EQ(Read(good + "[2]"), 0);
}

TEST_F(ReaderTest, HeaderLength4003) {
  ArrWriter first;
  // 4003 rounds up to 4004, at or above the limit. In the first record, at offset 0, that is error
  // 6.
  first.Header(std::string(4003, 'h'));
  first.Raw(4, {}, first.Floats(1));
  EXPECT_LT(Read(Write(first)), 0);
  EXPECT_EQ(log_,
            "########: ERROR LOG\n"
            "e0010000: header size 4004 (at 0) too large! (ZORIO:ArrReadMul-6)\n");

  ArrWriter third;
  // Even and one below the limit, so the buffer holds it with its NUL.
  third.Header(std::string(4002, 'a'));  // the longest header accepted
  third.Raw(4, {}, third.Floats(1));
  third.Header("b");
  third.Raw(4, {}, third.Floats(1, 7.5f));
  third.Header(std::string(4003, 'c'));
  third.Raw(4, {}, third.Floats(1));
  std::string path = Write(third, "third.arr");
  // The third header, 4004 after padding, is not the first record, so it just ends the sequence:
  // -3 with no log.
  EXPECT_EQ(Read(path + "[3]"), -3);
  EXPECT_EQ(log_, "");
  EXPECT_EQ(Read(path + "[2]"), 0);
  EXPECT_EQ(FloatAt(desc_, 0), 7.5f);
  EXPECT_EQ(Read(path + "[1]"), 0);
  EXPECT_EQ(std::strlen(header_), 4002u);
}

TEST_F(ReaderTest, Header65535) {
  ArrWriter w;
  // 65535 has no upper bits, so it counts as a length and rounds up to 65536.
  w.Header(std::string(65535, 'h'));
  w.Raw(4, {}, w.Floats(1));
  EXPECT_LT(Read(Write(w)), 0);
  EXPECT_NE(log_.find("header size 65536 (at 0) too large! (ZORIO:ArrReadMul-6)"),
            std::string::npos);
  ArrWriter later;
  later.Header("a");
  later.Raw(4, {}, later.Floats(1));
  later.Header(std::string(65535, 'h'));
  later.Raw(4, {}, later.Floats(1));
  EXPECT_EQ(Read(Write(later, "later.arr") + "[2]"), -2);
  EXPECT_EQ(log_, "");
  // A length word with upper bits set also ends the sequence.
  ArrWriter upper;
  upper.Header("a");
  upper.Raw(4, {}, upper.Floats(1));
  // A bit in the upper half ends the sequence, so record 2 returns -2.
  upper.Word(0x10000);
  EXPECT_EQ(Read(Write(upper, "upper.arr") + "[2]"), -2);
}

TEST_F(ReaderTest, RecordWithoutArray) {
  ArrWriter w;
  w.Header("empty");
  // A W1 of 0 means no array. The reader returns kArrNoArray as soon as it reads it, before
  // checking which record is selected.
  w.Word(0);
  w.Header("full");
  w.Raw(4, {}, w.Floats(1));
  std::string path = Write(w);
  EXPECT_EQ(Read(path), kArrNoArray);
  EXPECT_EQ(desc_.start, nullptr);
  EXPECT_EQ(log_, "");
  EXPECT_EQ(Read(path + "[2]"), kArrNoArray);  // also before the selected one
  EXPECT_EQ(desc_.start, nullptr);
}

TEST_F(ReaderTest, DescriptorAlreadyUsed) {
  std::string path = Write(ThreeRecords(false));
  ASSERT_EQ(Read(path), 0);
  testing::internal::CaptureStdout();
  // Called without Read, so desc_ still holds the first block and the read stops with code 8.
  EXPECT_LT(ArrRead(st_, path.c_str(), 2, header_, &desc_), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "########: ERROR LOG\n"
            "e0010000: array descriptor already used! (ZORIO:ArrReadMul-8)\n");
}

TEST_F(ReaderTest, CompressedSizeMismatch) {
  Bytes stream = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
  ArrWriter shorter;
  shorter.Header("a");
  // 7001 four-byte elements make 28004 bytes, but the stream yields 28000, so code 45 reports both
  // counts.
  shorter.Compressed(4, {{1, 7001}}, stream);  // 4 bytes more than the stream
  std::string path = Write(shorter);
  EXPECT_LT(Read(path), 0);
  EXPECT_EQ(log_, "########: ERROR LOG\ne0010000: decompressed 28000 bytes of 28004 for " +
                      path + "! (ZORIO:ArrReadMul-45)\n");

  ArrWriter longer;
  longer.Header("a");
  // Only 400 bytes are needed; the block has that size and the read succeeds.
  longer.Compressed(4, {{1, 100}}, stream);  // 400 of the 28000 bytes
  ASSERT_EQ(Read(Write(longer, "longer.arr")), 0);
  Bytes text = arrtest::GenerateText(20000, 8000);
  EXPECT_EQ(std::memcmp(desc_.start, text.data(), 400), 0);

  ArrWriter bad;
  bad.Header("a");
  // The decoder reports the gzip header on stderr and returns -13. Code 45 shows that count
  // against 2 * 4 = 8 bytes.
  bad.Compressed(4, {{1, 2}}, Bytes{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  testing::internal::CaptureStderr();
  EXPECT_LT(Read(Write(bad, "bad.arr")), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "input not in compressed format (header=1f8b)\n");
  EXPECT_NE(log_.find("decompressed -13 bytes of 8 for"), std::string::npos);
}

TEST_F(ReaderTest, DescriptorFailures) {
  struct Row {
    const char* what;
    std::vector<std::int32_t> words;  // after the header
    const char* message;
  };
  // In "negative size" the second range runs from 10 down to 1. The compressed W2 0xFFFC0001
  // shifts down to an element size of -4.
  const Row rows[] = {
      {"numdim 6", {4, 6}, "numdim=6 out of range! (ZORIO:ArrReadMul-20)"},
      {"numdim -1", {4, -1}, "numdim=-1 out of range! (ZORIO:ArrReadMul-20)"},
      {"compressed numdim 6", {-10, (4 << 16) | 6},
       "numdim=6 out of range! (ZORIO:ArrReadMul-20)"},
      {"negative size", {4, 2, 1, 10, 10, 1},
       "invalid array descriptor! (ZORIO:ArrReadMul-21)"},
      {"huge size", {4, 3, 1, 2000, 1, 2000, 1, 2000},
       "array size out of range! (ZORARR:ArrDefine-4)"},
      {"wrapping extent", {4, 1, -2147483647 - 1, 2147483647},
       "array size out of range! (ZORARR:ArrDefine-4)"},
      {"compressed element size -4", {-10, static_cast<std::int32_t>(0xFFFC0001u), 1, 4},
       "array size out of range! (ZORARR:ArrDefine-4)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ArrWriter w;
    w.Header("x");
    for (std::int32_t word : row.words) w.Word(word);
    EXPECT_LT(Read(Write(w)), 0);
    EXPECT_NE(log_.find(row.message), std::string::npos) << log_;
    // No failed descriptor leaves a block attached.
    EXPECT_EQ(desc_.start, nullptr);
  }
}

TEST_F(ReaderTest, OddElementsAndEmptyArraysAreRead) {
  // Whether 2- or 6-byte elements make sense is the caller's business; an
  // extent or a compressed element size of 0 is an empty array, returned
  // without a block (its stream is still decoded, to nothing).
  struct Row {
    const char* what;
    std::vector<std::int32_t> words;  // after the header
    Bytes data;
    std::int32_t ttlsz;
  };
  // With no dimensions a 6-byte element is still one element. "extent 0" runs from 5 to 4. A
  // compressed W2 of 1 has 0 in its upper half, so the element size is 0. The ranges 3..1 and
  // 1..-2 give 8 bytes.
  const Row rows[] = {
      {"element size 2", {2, 1, 1, 4}, {1, 2, 3, 4, 5, 6, 7, 8}, 8},
      {"element size 6", {6, 0}, {1, 2, 3, 4, 5, 6}, 6},
      {"extent 0", {4, 1, 5, 4}, {}, 0},
      {"compressed element size 0", {-10, 1, 1, 4}, arrtest::Pack9({'a', 'b'}), 0},
      {"two reversed ranges", {4, 2, 3, 1, 1, -2}, {1, 2, 3, 4, 5, 6, 7, 8}, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ArrWriter w;
    w.Header("x");
    for (std::int32_t word : row.words) w.Word(word);
    w.Append(row.data);
    ASSERT_EQ(Read(Write(w)), 0) << log_;
    EXPECT_EQ(log_, "");
    EXPECT_EQ(desc_.ttlsz, row.ttlsz);
    if (row.ttlsz == 0) {
      EXPECT_EQ(desc_.start, nullptr);
    } else {
      ASSERT_NE(desc_.start, nullptr);
      EXPECT_EQ(std::memcmp(desc_.start, row.data.data(), row.data.size()), 0);
    }
  }
}

TEST_F(ReaderTest, ShortFiles) {
  struct Row {
    const char* what;
    std::vector<std::int32_t> words;  // after a header of "x" and a blank
    const char* message;
  };
  // Each missing word has its own code: W1 is 10, W2 is 11, a low bound is 12 and a high bound is
  // 13.
  const Row rows[] = {
      {"no W1", {}, "can't read array descriptor! (ZORIO:ArrReadMul-10)"},
      {"no W2", {4}, "can't read array descriptor! (ZORIO:ArrReadMul-11)"},
      {"no low", {4, 2, 1, 5}, "can't read array descriptor! (ZORIO:ArrReadMul-12)"},
      {"no hgh", {4, 2, 1, 5, 1}, "can't read array descriptor! (ZORIO:ArrReadMul-13)"},
      {"compressed, no hgh", {-20, (4 << 16) | 1, 1},
       "can't read array descriptor! (ZORIO:ArrReadMul-13)"},
  };
  for (bool big : {false, true}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.what) + (big ? ", big-endian" : ""));
      ArrWriter w(big);
      w.Header("x");
      for (std::int32_t word : row.words) w.Word(word);
      EXPECT_LT(Read(Write(w)), 0);
      EXPECT_NE(log_.find(std::string(": ") + row.message + "\n"), std::string::npos)
          << log_;
    }
  }
  // A header of 11 bytes is read as 12; the file holds 5 of them.
  ArrWriter h;
  // 11 rounds up to 12, but only 5 bytes follow, so the header read fails with code 7.
  h.Word(11);
  h.Append(Bytes(5, 'a'));
  EXPECT_LT(Read(Write(h)), 0);
  EXPECT_EQ(log_.substr(log_.find(": ")),
            ": can't read header of length 12! (ZORIO:ArrReadMul-7)\n");
}

// A run of zero bytes as compress codes it: 0, then 257, 258, ... 511, each
// code one byte longer than the one before (1 + 2 + ... + 256 = 32896
// bytes), 256 codes of 9 bits in 288 bytes.
Bytes ZeroRun() {
  // The codes take 256 * 9 = 2304 bits, 288 bytes. Pack9 output is 3 bytes longer, as the size
  // check below shows.
  std::vector<int> codes = {0};
  for (int code = 257; code <= 511; ++code) codes.push_back(code);
  return arrtest::Pack9(codes);
}

// A compressed record of `elmsz`-byte elements with the bounds 1..`count`,
// whose length word says `stored`, followed by `stream`, where the file ends.
std::string DamagedRecord(const arrtest::TempDir& dir, const std::string& name,
                          int count, long long stored, const Bytes& stream) {
  // W1 is -stored, so a stored length of 2147483647 still fits in a word. W2 gives 4-byte elements
  // in one dimension from 1 to count.
  ArrWriter w;
  w.Header("damaged");
  w.Word(static_cast<std::int32_t>(-stored));
  w.Word((4 << 16) | 1);
  w.Word(1);
  w.Word(count);
  w.Append(stream);
  arrtest::WriteFile(dir.File(name), w.bytes());
  return dir.File(name);
}

TEST_F(ReaderTest, DamagedCompressedRecords) {
  const Bytes text12 = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
  const Bytes zeros = ZeroRun();
  ASSERT_EQ(zeros.size(), 291u);
  const Bytes gzip_like = {0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0};
  struct Row {
    const char* what;
    int count;            // 4-byte elements
    long long stored;     // the record's length word
    Bytes stream;         // what the file holds of it
    std::string message;  // "" for success; else the count and size of code 45
    const char* stderr_text;
  };
  // Row 2 cuts after 3 + 9 + 5 = 17 bytes: 36 plus 42 gives 78 of 400. The 2 GB rows claim
  // 500000000 * 4 bytes, but the block is sized by what 291 bytes can expand to.
  const Row rows[] = {
      // The whole stream is there; only the length word overstates it.
      {"stored length 40 beyond a complete stream", 7000,
       static_cast<long long>(text12.size()) + 40, text12, "", ""},
      // Cut 5 bytes into the second chunk: the first chunk gives 8 codes
      // (1 + ... + 8 = 36 bytes), the 40 bits of the second hold 4 whole
      // codes (9 + 10 + 11 + 12 = 42 bytes).
      {"stream cut by the end of the file", 100, 291,
       Bytes(zeros.begin(), zeros.begin() + 3 + 9 + 5), "decompressed 78 bytes of 400", ""},
      {"9-byte stream with a gzip header for 16 bytes", 4, 9, gzip_like,
       "decompressed -13 bytes of 16", "input not in compressed format (header=1f8b)\n"},
      {"2 GB from a stream of 291 bytes", 500000000, 291, zeros,
       "decompressed 32896 bytes of 2000000000", ""},
      {"2 GB stored length in a small file", 500000000, 2147483647, zeros,
       "decompressed 32896 bytes of 2000000000", ""},
  };
  const Bytes text = arrtest::GenerateText(20000, 8000);
  int messages = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::string path = DamagedRecord(dir_, "damaged.arr", row.count, row.stored, row.stream);
    // Only the decoder writes to stderr, so it is captured separately from the log.
    testing::internal::CaptureStderr();
    int r = Read(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), row.stderr_text);
    if (row.message.empty()) {
      ASSERT_EQ(r, 0) << log_;
      EXPECT_EQ(log_, "");
      ASSERT_NE(desc_.start, nullptr);
      EXPECT_EQ(std::memcmp(desc_.start, text.data(), text.size()), 0);
      continue;
    }
    EXPECT_LT(r, 0);
    // st_ persists across rows, so each failure gets the next number and the heading appears once.
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%08x: ",
                  0xE0010000u + 0x10000u * static_cast<unsigned>(messages++));
    EXPECT_EQ(log_, std::string(messages == 1 ? "########: ERROR LOG\n" : "") + prefix +
                        row.message + " for " + path + "! (ZORIO:ArrReadMul-45)\n");
  }
}

TEST_F(ReaderTest, TwoGigabyteClaimsReadInLittleMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address space limit does not go with AddressSanitizer";
#else
  // Both records fail with code 45 as above; here a child process reads
  // them with 64 MB of address space to spare, where a block of the size
  // claimed cannot be had (the child checks that first).
  const Bytes zeros = ZeroRun();
  const std::string stream_short = DamagedRecord(dir_, "short.arr", 500000000, 291, zeros);
  const std::string stored_huge =
      DamagedRecord(dir_, "huge.arr", 500000000, 2147483647, zeros);
  const std::string log_file = dir_.File("log");
  // Flushing before fork keeps buffered output from being written twice, once by each process.
  std::fflush(stdout);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Exit codes 2 and 3 separate setup failures from a real result. _exit skips exit handlers, so
    // stdout is flushed by hand first.
    if (!arrtest::LimitAddressSpace(std::size_t{64} << 20, std::size_t{1} << 30)) _exit(2);
    if (std::freopen(log_file.c_str(), "w", stdout) == nullptr) _exit(3);
    ErrStatus st;
    char header[kArrHeaderSize];
    bool failed = true;
    for (const std::string& path : {stream_short, stored_huge}) {
      ArrDsc desc;
      // Stays true only if both reads fail and both leave start null.
      failed = failed && ArrRead(st, path.c_str(), 2, header, &desc) < 0 &&
               desc.start == nullptr;
      (void)ArrFree(&desc);
    }
    std::fflush(stdout);
    _exit(failed ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  // Status 2 means no limit was set, which would make the memory check meaningless.
  ASSERT_NE(WEXITSTATUS(status), 2) << "no address space limit could be set";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const Bytes log = arrtest::ReadFile(log_file);
  EXPECT_EQ(std::string(log.begin(), log.end()),
            "########: ERROR LOG\n"
            "e0010000: decompressed 32896 bytes of 2000000000 for " + stream_short +
                "! (ZORIO:ArrReadMul-45)\n"
                "e0020000: decompressed 32896 bytes of 2000000000 for " + stored_huge +
                "! (ZORIO:ArrReadMul-45)\n");
#endif
}

TEST_F(ReaderTest, SkippingPastTheEndOfTheFileEndsTheSequence) {
  ArrWriter w;
  w.Header("x");
  // The record claims 536870911 * 4 = 2147483644 bytes but holds 1000. Skipping it seeks past the
  // end, the next length read finds nothing, and record 2 returns -2.
  w.Raw(4, {{1, 536870911}}, w.Floats(250));
  EXPECT_EQ(Read(Write(w) + "[2]"), -2);
  EXPECT_EQ(log_, "");
}

TEST_F(ReaderTest, RawDataBeyondTheFileAllocateNothing) {
  // 2 GB - 4 of raw data in a file of a few bytes: the read would fail.
  ArrWriter raw;
  raw.Header("x");
  raw.Raw(4, {{1, 536870911}}, raw.Floats(250));
  // bytes_left shows far fewer bytes than claimed, so code 34 comes before any allocation.
  EXPECT_LT(Read(Write(raw)), 0);
  EXPECT_NE(log_.find("can't read array with 2147483644 bytes! (ZORIO:ArrReadMul-34)"),
            std::string::npos) << log_;
  EXPECT_EQ(desc_.start, nullptr);
}

TEST_F(ReaderTest, TruncatedAtEveryOffset) {
  for (bool big : {false, true}) {
    ArrWriter w(big);
    w.Header("first FORMAT=%4f");
    w.Raw(4, {{1, 3}, {0, 1}}, w.Floats(6));
    w.Header("second FORMAT=%4f");
    Bytes stream = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
    stream.resize(300);  // a valid start; decodes to fewer than ttlsz
    w.Compressed(4, {{1, 2}}, stream);
    const Bytes& all = w.bytes();
    // Every prefix length from 0 to the whole file is tried with three selections; no result may
    // be above 0.
    for (std::size_t cut = 0; cut <= all.size(); ++cut) {
      SCOPED_TRACE(cut);
      ArrWriter part;
      part.Append(Bytes(all.begin(), all.begin() + static_cast<long>(cut)));
      std::string path = Write(part);
      for (const char* sel : {"", "[2]", "[3]"}) {
        int r = Read(path + sel);
        EXPECT_LE(r, 0);
        if (r < 0) {
          // Only a stream that decodes short leaves its block attached.
          if (desc_.start != nullptr) {
            EXPECT_NE(log_.find("(ZORIO:ArrReadMul-45)"), std::string::npos) << log_;
          }
        } else {
          EXPECT_NE(desc_.start, nullptr);
        }
      }
    }
  }
}

TEST_F(ReaderTest, ReadMulReadsOnFromAnOpenFile) {
  std::string path = Write(ThreeRecords(true));
  ArrFile file;
  testing::internal::CaptureStdout();
  // fp starts null, so ArrReadMul opens the file, takes its byte order from the first word and
  // leaves it open.
  ASSERT_EQ(ArrReadMul(st_, path.c_str(), 2, header_, &desc_, file), 0);
  ASSERT_NE(file.fp, nullptr);
  EXPECT_TRUE(file.bigEndian);
  EXPECT_EQ(FloatAt(desc_, 0), 10.5f);
  ArrFree(&desc_);
  // The compressed record; afterwards the stream stands inside its data.
  ASSERT_EQ(ArrReadMul(st_, "next", 2, header_, &desc_, file), 0);
  EXPECT_STREQ(header_, "rec = 2 FORMAT=%4lx ");
  ArrFree(&desc_);
  // ArrReadMul does not close the file, unlike ArrRead, so the caller does.
  std::fclose(file.fp);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ReaderTest, ArraysCompressedNow) {
  if (!arrtest::HaveTool("compress")) {
    GTEST_SKIP() << "\n*** compress (package ncompress) is not installed: "
                    "compressed arrays made now are NOT checked. ***\n";
  }
  for (bool big : {false, true}) {
    ArrWriter helper(big);
    Bytes data = helper.Floats(50 * 40, -1000.25f);
    arrtest::WriteFile(dir_.File("plain"), data);
    // The stream is made by an outside tool, not by this library.
    arrtest::RunTool("compress -c", dir_.File("plain"), dir_.File("plain.Z"));
    ArrWriter w(big);
    w.Header("Delta = 2 Xmin = 100");
    w.Compressed(4, {{1, 50}, {1, 40}}, arrtest::ReadFile(dir_.File("plain.Z")));
    w.Header("second");
    w.Raw(4, {{1, 2}}, w.Floats(2));
    std::string path = Write(w);
    ASSERT_EQ(Read(path), 0);
    for (int i = 0; i < 2000; ++i)
      ASSERT_EQ(FloatAt(desc_, i), -1000.25f + static_cast<float>(i));
    float delta = 0;
    // The header from the read goes straight into GetData.
    EXPECT_EQ(GetData("Delta|Dd", header_, "%f", &delta), 1);
    EXPECT_EQ(delta, 2.0f);
    ASSERT_EQ(Read(path + "[2]"), 0);
    EXPECT_EQ(FloatAt(desc_, 1), 1.5f);
  }
}

}  // namespace
