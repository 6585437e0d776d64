// The .Z decoder against streams made by the real compress tool, hand-made
// streams for its special cases, and corrupt or cut input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "arrlib/arrlib_internal.h"
#include "arrlib/arrlib_test_util.h"

namespace {

using arrtest::Bytes;
using arrtest::Pack9;

struct Decoded {
  Bytes out;
  LzwResult result = LzwResult::kEnd;
  int clears = 0;
  int widest = 0;
};

// Decodes `stream` through the state record, feeding it `piece` bytes at a
// time, into an output of `size` bytes; `chains` walks the prefix chains of
// every code from the start instead of copying strings from the output.
// The decoder `s` must be fresh or reset.
Decoded InflateWith(LzwState* s, const Bytes& stream, std::size_t size, std::size_t piece,
                    bool chains = false) {
  Decoded d;
  s->chains = chains;
  d.out.assign(size, 0);
  s->next_out = d.out.data();
  s->avail_out = size;
  std::size_t pos = 0;
  do {
    std::size_t take = std::min(piece, stream.size() - pos);
    s->next_in = stream.data() + pos;
    s->avail_in = take;
    pos += take;
    d.result = LzwInflate(s, pos == stream.size());
    EXPECT_EQ(s->avail_in, d.result == LzwResult::kNeedInput ? 0u : s->avail_in);
  } while (d.result == LzwResult::kNeedInput);
  d.out.resize(static_cast<std::size_t>(s->total_out));
  d.clears = s->clears;
  d.widest = s->widest;
  return d;
}

Decoded Inflate(const Bytes& stream, std::size_t size, std::size_t piece,
                bool chains = false) {
  std::unique_ptr<LzwState, void (*)(LzwState*)> s(LzwCreate(), LzwFree);
  return InflateWith(s.get(), stream, size, piece, chains);
}

// Decodes `stream` with LzwDecode from a temporary file.
int DecodeFile(const Bytes& stream, long long length, Bytes& out,
               long long size, long* consumed = nullptr) {
  std::FILE* f = std::tmpfile();
  std::fwrite(stream.data(), 1, stream.size(), f);
  std::rewind(f);
  out.assign(static_cast<std::size_t>(size), 0);
  int n = LzwDecode(f, length, out.data(), size);
  if (consumed != nullptr) *consumed = std::ftell(f);
  std::fclose(f);
  if (n >= 0) out.resize(static_cast<std::size_t>(n));
  return n;
}

Bytes Str(const char* s) { return Bytes(s, s + std::strlen(s)); }

TEST(LzwFixtureTest, SixteenBitsPassesEveryWidthAndAClear) {
  Bytes stream = arrtest::ReadFile(arrtest::FixturePath("text16.Z"));
  ASSERT_GT(stream.size(), 100000u) << "fixture text16.Z missing";
  ASSERT_EQ(stream[2], 0x90);  // block mode, 16 bits
  Bytes expected = arrtest::GenerateText(300000, 30000);

  Decoded d = Inflate(stream, expected.size() + 100, stream.size());
  EXPECT_EQ(d.result, LzwResult::kEnd);
  EXPECT_TRUE(d.out == expected);
  EXPECT_EQ(d.widest, 16);
  EXPECT_GE(d.clears, 1);

  Bytes out;
  int n = DecodeFile(stream, static_cast<long long>(stream.size()), out,
                     static_cast<long long>(expected.size()));
  EXPECT_EQ(n, static_cast<int>(expected.size()));
  EXPECT_TRUE(out == expected);
}

TEST(LzwFixtureTest, TwelveBitsStopsAddingCodesAndClears) {
  Bytes stream = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
  ASSERT_FALSE(stream.empty()) << "fixture text12.Z missing";
  ASSERT_EQ(stream[2] & 0x1F, 12);
  Bytes expected = arrtest::GenerateText(20000, 8000);
  Decoded d = Inflate(stream, expected.size(), stream.size());
  EXPECT_TRUE(d.out == expected);
  EXPECT_EQ(d.widest, 12);
  EXPECT_GE(d.clears, 1);
}

TEST(LzwFixtureTest, StreamCutShortGivesWhatGzipGives) {
  Bytes stream = arrtest::ReadFile(arrtest::FixturePath("cut12.Z"));
  Bytes expected = arrtest::ReadFile(arrtest::FixturePath("cut12.out"));
  ASSERT_FALSE(stream.empty());
  ASSERT_FALSE(expected.empty());
  Bytes out;
  EXPECT_EQ(DecodeFile(stream, 1 << 20, out, 1 << 20),
            static_cast<int>(expected.size()));
  EXPECT_TRUE(out == expected);
}

TEST(LzwFixtureTest, LengthLimitInsideAChunkEndsTheStream) {
  // The full stream read with a limit of 5007 bytes is the cut stream.
  Bytes stream = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
  Bytes expected = arrtest::ReadFile(arrtest::FixturePath("cut12.out"));
  Bytes out;
  long consumed = 0;
  EXPECT_EQ(DecodeFile(stream, 5007, out, 1 << 20, &consumed),
            static_cast<int>(expected.size()));
  EXPECT_TRUE(out == expected);
  EXPECT_LE(consumed, 5007);
}

TEST(LzwFixtureTest, SmallInputPiecesDecodeTheSame) {
  Bytes stream = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
  Bytes expected = arrtest::GenerateText(20000, 8000);
  for (std::size_t piece : {1u, 2u, 7u, 13u, 16u, 17u, 4096u}) {
    SCOPED_TRACE(piece);
    Decoded d = Inflate(stream, expected.size(), piece);
    EXPECT_TRUE(d.out == expected);
  }
}

TEST(LzwFixtureTest, OutputLimitCutsAndWritesNothingBeyond) {
  Bytes stream = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
  Bytes expected = arrtest::GenerateText(20000, 8000);
  std::FILE* f = std::tmpfile();
  std::fwrite(stream.data(), 1, stream.size(), f);
  for (long long size : {0LL, 1LL, 1000LL, 27999LL, 28000LL}) {
    SCOPED_TRACE(size);
    std::rewind(f);
    Bytes block(static_cast<std::size_t>(size) + 16, 0xA5);
    int n = LzwDecode(f, static_cast<long long>(stream.size()), block.data(), size);
    EXPECT_EQ(n, size);
    EXPECT_TRUE(std::equal(block.begin(), block.begin() + size, expected.begin()));
    for (std::size_t i = static_cast<std::size_t>(size); i < block.size(); ++i)
      ASSERT_EQ(block[i], 0xA5);
  }
  std::fclose(f);
}

TEST(LzwFixtureTest, TwoStreamsOneAfterTheOther) {
  Bytes a = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
  Bytes b = arrtest::ReadFile(arrtest::FixturePath("text16.Z"));
  Bytes both = a;
  both.insert(both.end(), b.begin(), b.end());
  std::FILE* f = std::tmpfile();
  std::fwrite(both.data(), 1, both.size(), f);
  std::rewind(f);
  Bytes ea = arrtest::GenerateText(20000, 8000);
  Bytes eb = arrtest::GenerateText(300000, 30000);
  Bytes out(eb.size());
  EXPECT_EQ(LzwDecode(f, static_cast<long long>(a.size()), out.data(),
                      static_cast<long long>(ea.size())),
            static_cast<int>(ea.size()));
  EXPECT_TRUE(std::equal(ea.begin(), ea.end(), out.begin()));
  // The first stream's last chunk may stop short of its end.
  std::fseek(f, static_cast<long>(a.size()), SEEK_SET);
  EXPECT_EQ(LzwDecode(f, static_cast<long long>(b.size()), out.data(),
                      static_cast<long long>(eb.size())),
            static_cast<int>(eb.size()));
  EXPECT_TRUE(out == eb);
  std::fclose(f);
}

TEST(LzwFixtureTest, FixturesAgreeWithGzip) {
  if (!arrtest::HaveTool("gzip")) GTEST_SKIP() << "gzip not installed";
  arrtest::TempDir dir;
  ASSERT_TRUE(dir.ok());
  for (const char* name : {"text16.Z", "text12.Z", "cut12.Z"}) {
    SCOPED_TRACE(name);
    Bytes stream = arrtest::ReadFile(arrtest::FixturePath(name));
    arrtest::RunTool("gzip -dc", arrtest::FixturePath(name), dir.File("out"));
    Bytes expected = arrtest::ReadFile(dir.File("out"));
    ASSERT_FALSE(expected.empty());
    Decoded d = Inflate(stream, expected.size() + 1000, 4096);
    EXPECT_TRUE(d.out == expected);
  }
}

// Streams made now by compress, for every code width limit and for inputs
// of different kinds, checked against the input and against uncompress.
TEST(LzwToolTest, AgreesWithCompressForEveryWidth) {
  if (!arrtest::HaveTool("compress")) {
    GTEST_SKIP() << "\n*** compress (package ncompress) is not installed: the "
                    "decoder is NOT checked against streams made now. ***\n";
  }
  arrtest::TempDir dir;
  ASSERT_TRUE(dir.ok());
  std::vector<std::pair<std::string, Bytes>> inputs;
  inputs.emplace_back("text", arrtest::GenerateText(150000, 20000, 777));
  inputs.emplace_back("zeros", Bytes(400000, 0));  // long runs: KwKwK codes
  inputs.emplace_back("noise", arrtest::GenerateText(0, 50000, 99));
  Bytes cycle;
  for (int i = 0; i < 300000; ++i) cycle.push_back(static_cast<unsigned char>(i % 251));
  inputs.emplace_back("cycle", cycle);
  for (const auto& [kind, input] : inputs) {
    arrtest::WriteFile(dir.File("in"), input);
    // Not 9: compress -b9 stays at 9 bits after its 512th entry, while
    // uncompress and gzip (and this decoder) widen to 10 bits there, so
    // neither tool can read such a stream.
    for (int bits = 10; bits <= 16; ++bits) {
      SCOPED_TRACE(kind + " -b" + std::to_string(bits));
      arrtest::RunTool("compress -c -b" + std::to_string(bits), dir.File("in"),
                       dir.File("in.Z"));
      Bytes stream = arrtest::ReadFile(dir.File("in.Z"));
      ASSERT_GE(stream.size(), 3u);
      ASSERT_EQ(stream[2] & 0x1F, bits);
      Decoded d = Inflate(stream, input.size() + 64, 4096);
      EXPECT_EQ(d.result, LzwResult::kEnd);
      EXPECT_TRUE(d.out == input);
      EXPECT_LE(static_cast<long long>(input.size()),
                LzwMaxOutput(static_cast<long long>(stream.size())));
      arrtest::RunTool("uncompress -c", dir.File("in.Z"), dir.File("un"));
      EXPECT_TRUE(arrtest::ReadFile(dir.File("un")) == d.out);
    }
  }
}

TEST(LzwToolTest, EveryCutOfASmallStream) {
  Bytes stream = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
  Bytes full = arrtest::GenerateText(20000, 8000);
  const bool gzip = arrtest::HaveTool("gzip");
  arrtest::TempDir dir;
  ASSERT_TRUE(dir.ok());
  // Codes 1 to 256 fill thirty-two 9-byte chunks from byte 3; 10-bit
  // chunks follow from byte 291. A cut one byte into a chunk still gives
  // that chunk's first code, made of the one byte: the output of the cut
  // before it plus that byte. Every other cut decodes to a prefix of the
  // whole; a sample of those is checked against gzip byte for byte.
  auto one_byte_into_a_chunk = [](std::size_t cut) {
    return cut <= 291 ? cut >= 4 && (cut - 4) % 9 == 0 : (cut - 292) % 10 == 0;
  };
  Bytes before;
  for (std::size_t cut = 0; cut <= 400; ++cut) {
    SCOPED_TRACE(cut);
    Bytes part(stream.begin(), stream.begin() + static_cast<long>(cut));
    Decoded d = Inflate(part, full.size(), 64);
    if (one_byte_into_a_chunk(cut)) {
      Bytes expected = before;
      expected.push_back(stream[cut - 1]);
      ASSERT_TRUE(d.out == expected);
    } else {
      ASSERT_LE(d.out.size(), full.size());
      ASSERT_TRUE(std::equal(d.out.begin(), d.out.end(), full.begin()));
      if (gzip && cut % 37 == 5) {
        arrtest::WriteFile(dir.File("cut.Z"), part);
        arrtest::RunTool("gzip -dc", dir.File("cut.Z"), dir.File("cut.out"));
        EXPECT_TRUE(arrtest::ReadFile(dir.File("cut.out")) == d.out);
      }
    }
    before = d.out;
  }
}

TEST(LzwCaseTest, ALastChunkOfOneByteGivesOneCode) {
  // a to h fill one 9-byte chunk; code 257 ("ab") starts the next one.
  std::vector<int> codes;
  for (char c = 'a'; c <= 'h'; ++c) codes.push_back(c);
  codes.push_back(257);
  Bytes stream = Pack9(codes);
  ASSERT_EQ(stream.size(), 14u);
  Bytes out;
  EXPECT_EQ(DecodeFile(stream, 14, out, 100), 10);
  EXPECT_TRUE(out == Str("abcdefghab"));
  // Limited to 13 bytes, the last chunk is the byte 0x01 alone: its code
  // is 1, the missing high bit counting as 0.
  EXPECT_EQ(DecodeFile(stream, 13, out, 100), 9);
  EXPECT_TRUE(out == Str("abcdefgh\x01"));
  EXPECT_EQ(DecodeFile(stream, 12, out, 100), 8);
  // A single byte after the header.
  EXPECT_EQ(DecodeFile({0x1F, 0x9D, 0x90, 0x61, 0x00}, 4, out, 100), 1);
  EXPECT_TRUE(out == Str("a"));
}

TEST(LzwCaseTest, CodeEqualToFreeRepeatsThePreviousString) {
  // "a", then 257 (not yet defined: "a" + "a"), then 258 ("aa" + "a").
  Decoded d = Inflate(Pack9({'a', 257, 258}), 100, 100);
  EXPECT_TRUE(d.out == Str("aaaaaa"));
  // The same without block mode: the first free code is 256.
  d = Inflate(Pack9({'a', 256, 257, 'b'}, 0x10), 100, 100);
  EXPECT_TRUE(d.out == Str("aaaaaab"));
}

TEST(LzwCaseTest, ClearStartsNineBitCodesInAFreshChunk) {
  // a b (clear) c d: after the clear, the rest of the 9-byte chunk is
  // dropped and the next code starts a new chunk.
  Bytes s = Pack9({'a', 'b', 256, 0, 0, 0, 0, 0});
  Bytes tail = Pack9({'c', 'd', 256 + 1});
  s.insert(s.end(), tail.begin() + 3, tail.end());
  Decoded d = Inflate(s, 100, 100);
  // After the clear, entry 256 is made first (b + c), then 257 (c + d), so
  // the last code gives "cd".
  EXPECT_TRUE(d.out == Str("abcdcd"));
  EXPECT_EQ(d.clears, 1);
}

TEST(LzwCaseTest, BadHeaders) {
  testing::internal::CaptureStderr();
  Bytes out;
  EXPECT_EQ(DecodeFile({0x1F, 0x8B, 0x08, 0, 0}, 5, out, 10), kLzwNotCompressed);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "input not in compressed format (header=1f8b)\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(DecodeFile({0x1F, 0x9D, 0x91, 0, 0}, 5, out, 10), kLzwTooManyBits);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "input compressed with 17 bits, can only handle 16 bits\n");
  // Shorter than a header: no bytes, no message.
  testing::internal::CaptureStderr();
  EXPECT_EQ(DecodeFile({0x1F, 0x9D}, 2, out, 10), 0);
  EXPECT_EQ(DecodeFile({0x1F, 0x9D, 0x90, 0x61}, 2, out, 10), 0);
  EXPECT_EQ(DecodeFile({0x1F, 0x9D, 0x90}, 3, out, 10), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(LzwCaseTest, CodesBeyondTheTableStayInside) {
  // Code 500 long before free reaches it, and the first code above 255.
  Decoded d = Inflate(Pack9({'a', 500, 'b', 511, 300}), 100, 100);
  EXPECT_EQ(d.result, LzwResult::kEnd);
  d = Inflate(Pack9({400, 'x', 511}), 100, 100);
  EXPECT_EQ(d.result, LzwResult::kEnd);
  // Two clears in a row: the second is taken as a code.
  d = Inflate(Pack9({'a', 256, 256, 'b'}), 100, 100);
  EXPECT_EQ(d.result, LzwResult::kEnd);
}

TEST(LzwCaseTest, ATableLoopIsCaught) {
  // 258 arrives while free is 257, so the next entry, 258, gets itself as
  // prefix; using it then would loop for ever.
  Decoded d = Inflate(Pack9({'a', 258, 'a', 258, 'b'}), 100, 100);
  EXPECT_EQ(d.result, LzwResult::kCorrupt);
  EXPECT_TRUE(d.out == Str("aaaa"));
  Bytes out;
  EXPECT_EQ(DecodeFile(Pack9({'a', 258, 'a', 258, 'b'}), 100, out, 100), 4);
}

TEST(LzwCaseTest, FailuresAreFinal) {
  std::unique_ptr<LzwState, void (*)(LzwState*)> s(LzwCreate(), LzwFree);
  Bytes bad = {0x1F, 0x8B, 0x90, 0x61, 0x00, 0x00};
  Bytes out(10);
  s->next_in = bad.data();
  s->avail_in = bad.size();
  s->next_out = out.data();
  s->avail_out = out.size();
  EXPECT_EQ(LzwInflate(s.get(), true), LzwResult::kBadHeader);
  EXPECT_EQ(LzwInflate(s.get(), true), LzwResult::kBadHeader);
  EXPECT_EQ(s->total_out, 0);
}

TEST(LzwCaseTest, RandomBytesAfterAValidHeaderNeverEscape) {
  std::uint32_t state = 4711;
  for (int round = 0; round < 300; ++round) {
    Bytes s = {0x1F, 0x9D, static_cast<unsigned char>(round % 2 ? 0x90 : 0x8C)};
    std::size_t len = 50 + static_cast<std::size_t>(round) * 37;
    for (std::size_t i = 0; i < len; ++i) {
      state = state * 1664525u + 1013904223u;
      s.push_back(static_cast<unsigned char>(state >> 24));
    }
    Decoded d = Inflate(s, 200000, 333);
    EXPECT_LE(d.out.size(), 200000u);
    EXPECT_TRUE(d.result == LzwResult::kEnd || d.result == LzwResult::kCorrupt ||
                d.result == LzwResult::kOutputFull);
  }
}

// Streams of random codes at every width and mode, and the hand-made
// oddities above: copying strings from the output gives what walking the
// chains gives, byte for byte and result for result, also where the
// stream strays from what compress writes and the chains take over.
TEST(LzwCaseTest, CopiedStringsAgreeWithWalkedChains) {
  std::vector<Bytes> streams = {
      Pack9({'a', 257, 258}),           Pack9({'a', 256, 257, 'b'}, 0x10),
      Pack9({'a', 500, 'b', 511, 300}), Pack9({400, 'x', 511}),
      Pack9({'a', 256, 256, 'b'}),      Pack9({'a', 258, 'a', 258, 'b'}),
      Pack9({'a', 'b', 256, 256, 257, 258, 'c', 259}),
  };
  std::uint32_t state = 1234567;
  auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state >> 16;
  };
  for (int round = 0; round < 400; ++round) {
    // Flags: block mode or not, maxbits 5 to 16; codes mostly below the
    // next free one (as compress writes them), some beyond it, and clears.
    const unsigned maxbits = 5 + static_cast<unsigned>(round) % 12;
    Bytes s = {0x1F, 0x9D, static_cast<unsigned char>((round % 3 ? 0x80 : 0) | maxbits)};
    std::vector<int> codes;
    int free_code = 257;
    const int count = 20 + static_cast<int>(next() % 3000);
    for (int i = 0; i < count; ++i) {
      unsigned pick = next() % 100;
      int code = static_cast<int>(next() % 256);
      if (i > 0 && pick < 60) code = 256 + static_cast<int>(next() % static_cast<unsigned>(free_code - 255));
      if (pick == 99) code = 256;
      if (pick == 98) code = free_code + static_cast<int>(next() % 40);
      codes.push_back(std::min(code, 511));
      if (free_code < 511) ++free_code;
    }
    Bytes packed = Pack9(codes, s[2]);
    streams.push_back(packed);
    // The same codes read at their growing widths: whatever they mean, the
    // two decoders must read them alike.
    Bytes raw = packed;
    for (std::size_t i = 3; i < raw.size(); ++i) raw[i] = static_cast<unsigned char>(next());
    streams.push_back(raw);
  }
  for (const char* name : {"text16.Z", "text12.Z", "cut12.Z"})
    streams.push_back(arrtest::ReadFile(arrtest::FixturePath(name)));
  for (std::size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(i);
    for (std::size_t room : {std::size_t{200000}, std::size_t{777}, std::size_t{5}}) {
      Decoded copied = Inflate(streams[i], room, 1 + i % 300);
      Decoded walked = Inflate(streams[i], room, 1 + i % 300, /*chains=*/true);
      ASSERT_EQ(copied.result, walked.result);
      ASSERT_TRUE(copied.out == walked.out) << copied.out.size() << " " << walked.out.size();
      ASSERT_EQ(copied.clears, walked.clears);
    }
  }
}

// A new decoder does not clear its tables, and a reset one keeps what the
// stream before left in them: neither may show in what a stream decodes
// to. Tables cleared to zero, filled with a pattern, or left from the
// stream before must give the same bytes, result and message, also where
// codes stray beyond the table, chains loop or clears restart it.
TEST(LzwCaseTest, WhatTheTablesHeldBeforeDoesNotShow) {
  std::vector<Bytes> streams = {
      Pack9({'a', 258, 'a', 258, 'b'}), Pack9({'a', 500, 'b', 511, 300}),
      Pack9({400, 'x', 511}),           Pack9({'a', 256, 256, 257, 258, 'c', 259}, 0x90),
      Pack9({'a', 256, 300, 257}, 0x90), Pack9({'a', 'b', 257, 258}, 0x0C),
  };
  for (const char* name : {"text16.Z", "text12.Z", "cut12.Z"})
    streams.push_back(arrtest::ReadFile(arrtest::FixturePath(name)));
  // Random codes at every width after valid headers, so that tables fill,
  // chains reach entries of earlier tables and entries never made.
  std::uint32_t state = 99;
  for (int round = 0; round < 200; ++round) {
    const auto bits = static_cast<unsigned char>(9 + round % 8);
    Bytes s = {0x1F, 0x9D, static_cast<unsigned char>((round % 4 ? 0x80 : 0) | bits)};
    const int len = 30 + round * 97;
    for (int i = 0; i < len; ++i) {
      state = state * 1664525u + 1013904223u;
      // Small values make codes below the next free one, as compress does.
      const unsigned v = state >> 24;
      s.push_back(static_cast<unsigned char>(state & 0x100 ? v & 3 : v));
    }
    streams.push_back(s);
  }

  std::unique_ptr<LzwState, void (*)(LzwState*)> reused(LzwCreate(), LzwFree);
  int corrupt = 0;
  for (std::size_t i = 0; i < streams.size(); ++i) {
    SCOPED_TRACE(i);
    for (bool chains : {false, true}) {
      Decoded got[3];
      std::string errors[3];
      // First with what the stream before left in the tables.
      for (int way : {2, 0, 1}) {
        LzwState* s = reused.get();
        LzwReset(s);
        if (way < 2) {
          const int fill = way == 0 ? 0 : 0xA5;
          const auto n = static_cast<std::size_t>(s->entries);
          std::memset(s->piece, fill, n * sizeof *s->piece);
          std::memset(s->chain, fill, n * sizeof *s->chain);
          std::memset(s->stack, fill, n * sizeof *s->stack);
        }
        got[way] = InflateWith(s, streams[i], 400000, 1 + i % 50, chains);
        errors[way] = s->error;
      }
      for (int way = 1; way < 3; ++way) {
        ASSERT_EQ(got[way].result, got[0].result) << way;
        ASSERT_TRUE(got[way].out == got[0].out) << way;
        ASSERT_EQ(got[way].clears, got[0].clears) << way;
        ASSERT_EQ(errors[way], errors[0]) << way;
      }
      if (got[0].result == LzwResult::kCorrupt) ++corrupt;
    }
  }
  EXPECT_GT(corrupt, 10);  // loops were met
}

// LzwDecode gives a stream of n bytes tables of about n entries, as each
// code takes a byte at least and enters one entry at most. Streams that
// enter an entry with nearly every byte, cut at every length, must decode
// from the file as they do through a decoder with full tables (the
// sanitizer build catches a table too short).
TEST(LzwCaseTest, TablesSizedByTheStreamLengthSuffice) {
  std::vector<int> bytes;  // every code a new byte: one entry per code
  std::vector<int> strays;  // codes beyond the table, loops and clears
  std::uint32_t state = 5;
  for (int i = 0; i < 600; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes.push_back(static_cast<int>(state >> 24));
    strays.push_back(i % 50 == 49 ? 256 : static_cast<int>(257 + (state >> 16) % 255));
  }
  Bytes text12 = arrtest::ReadFile(arrtest::FixturePath("text12.Z"));
  text12.resize(3000);
  const std::vector<Bytes> streams = {Pack9(bytes), Pack9(bytes, 0x10), Pack9(strays),
                                      text12};
  for (std::size_t i = 0; i < streams.size(); ++i) {
    for (std::size_t length = 0; length <= streams[i].size(); ++length) {
      SCOPED_TRACE(testing::Message() << i << " " << length);
      Bytes part(streams[i].begin(), streams[i].begin() + static_cast<long>(length));
      const Decoded d = Inflate(part, 1 << 20, part.size() + 1);
      Bytes out;
      const int n = DecodeFile(streams[i], static_cast<long long>(length), out, 1 << 20);
      ASSERT_EQ(n, static_cast<int>(d.out.size()));
      ASSERT_TRUE(out == d.out);
    }
  }
}

TEST(LzwCaseTest, MaxOutputBoundsTheMostCompressibleInput) {
  EXPECT_EQ(LzwMaxOutput(0), 0);
  EXPECT_EQ(LzwMaxOutput(3), 0);
  EXPECT_EQ(LzwMaxOutput(4), 1);   // one byte: one code
  EXPECT_EQ(LzwMaxOutput(5), 1);   // 16 bits: one 9-bit code
  EXPECT_EQ(LzwMaxOutput(12), 43); // a 9-byte chunk: 8 codes, 1 + 3 + ... + 9
  EXPECT_EQ(LzwMaxOutput(13), 53); // and one more byte: a ninth code, 10
  EXPECT_GT(LzwMaxOutput(1LL << 31), 1LL << 40);
}

// A stray first code is written as its low byte but stands in the table
// for an entry never entered, two bytes: the second code, beyond the
// table, repeats those two and the byte before, three bytes from the
// second code. Codes 278, 464 and 458 make 1 + 3 + 3 bytes.
TEST(LzwCaseTest, StrayCodesWriteOneByteMoreThanTheirPlace) {
  const Bytes stream = {0x1F, 0x9D, 0x8C, 0x16, 0xA1, 0x2B, 0x3F};
  for (bool chains : {false, true}) {
    const Decoded d = Inflate(stream, 100, stream.size(), chains);
    EXPECT_EQ(d.result, LzwResult::kEnd);
    EXPECT_TRUE(d.out == Bytes({0x16, 0, 0, 0x16, 0, 0, 0}));
  }
  EXPECT_EQ(LzwMaxOutput(static_cast<long long>(stream.size())), 8);
}

// No stream decodes to more than LzwMaxOutput promises: short streams of
// random codes, most of them beyond the table or never entered.
TEST(LzwCaseTest, MaxOutputBoundsShortStrayStreams) {
  std::uint32_t state = 77;
  for (int round = 0; round < 20000; ++round) {
    Bytes s = {0x1F, 0x9D, static_cast<unsigned char>(round % 2 ? 0x90 : 0x0C)};
    const int len = 1 + round % 14;
    for (int i = 0; i < len; ++i) {
      state = state * 1664525u + 1013904223u;
      s.push_back(static_cast<unsigned char>(state >> 24));
    }
    const Decoded d = Inflate(s, 1000, s.size(), round % 3 == 0);
    ASSERT_LE(static_cast<long long>(d.out.size()), LzwMaxOutput(static_cast<long long>(s.size())))
        << round;
  }
}

}  // namespace
