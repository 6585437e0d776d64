// Fuzz target: the .Z decoder alone on arbitrary streams.
//
// The input is the stream. It is decoded four ways, which must agree:
// whole, in small pieces (the piece size taken from the input length), by
// walking the prefix chains of every code, and through LzwDecode from a
// file; then once more into a small output, which
// must give a prefix of the same bytes. No stream may decode to more than
// LzwMaxOutput promises, since the reader sizes its checks by that bound.
//
// Every decoding gets an output of one byte more than that bound (at most
// 64 KB), so that a byte beyond the bound is seen. The outputs are the
// ends of buffers allocated once, so that a write beyond an output is
// still AddressSanitizer's to catch, without fresh memory for every input.
// One decoder, reset for each decoding, serves them all; the file of
// LzwDecode is the input itself, opened in memory.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "arrlib/arrlib_internal.h"

namespace {

// Output room of the whole decodings; larger outputs are cut there.
constexpr std::size_t kOutputMax = 1 << 16;

struct Decoded {
  const unsigned char* out = nullptr;
  std::size_t size = 0;
  LzwResult result = LzwResult::kEnd;

  bool same(const Decoded& other) const {
    return result == other.result && size == other.size &&
           std::equal(out, out + size, other.out);
  }
};

// The last `room` bytes of an output buffer of its own for each use. Not
// cleared: the decoder writes every byte it hands back.
enum Use { kWhole, kPieces, kWalked, kCut, kFile, kUses };
unsigned char* output(Use use, std::size_t room) {
  static unsigned char* buffers[kUses] = {};
  if (buffers[use] == nullptr) buffers[use] = new unsigned char[kOutputMax];
  return buffers[use] + (kOutputMax - room);
}

LzwState* decoder() {
  static LzwState* const state = LzwCreate();
  if (state == nullptr) std::abort();
  return state;
}

Decoded inflate(const std::uint8_t* data, std::size_t size, std::size_t piece,
                Use use, std::size_t room, bool chains = false) {
  Decoded d;
  LzwState* s = decoder();
  LzwReset(s);
  s->chains = chains;
  unsigned char* const out = output(use, room);
  s->next_out = out;
  s->avail_out = room;
  std::size_t pos = 0;
  do {
    std::size_t take = std::min(piece, size - pos);
    s->next_in = data + pos;
    s->avail_in = take;
    pos += take;
    d.result = LzwInflate(s, pos == size);
    if (d.result == LzwResult::kNeedInput && s->avail_in != 0) __builtin_trap();
  } while (d.result == LzwResult::kNeedInput && pos < size);
  if (d.result == LzwResult::kNeedInput) d.result = LzwInflate(s, true);
  if (s->total_out < 0 || static_cast<std::size_t>(s->total_out) > room) __builtin_trap();
  d.out = out;
  d.size = static_cast<std::size_t>(s->total_out);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const long long bound = LzwMaxOutput(static_cast<long long>(size));
  const auto room = static_cast<std::size_t>(
      std::min(bound + 1, static_cast<long long>(kOutputMax)));
  const std::size_t whole_piece = size > 0 ? size : 1;
  const Decoded whole = inflate(data, size, whole_piece, kWhole, room);
  if (static_cast<long long>(whole.size) > bound) __builtin_trap();

  const std::size_t piece = 1 + size % 7;
  const Decoded pieces = inflate(data, size, piece, kPieces, room);
  if (!pieces.same(whole)) __builtin_trap();

  // Strings copied from the output must be what walking the chains makes.
  const Decoded walked = inflate(data, size, whole_piece, kWalked, room, true);
  if (!walked.same(whole)) __builtin_trap();

  const std::size_t small = size % 97;
  const Decoded cut = inflate(data, size, piece, kCut, small);
  if (cut.size > whole.size || !std::equal(cut.out, cut.out + cut.size, whole.out))
    __builtin_trap();

  // LzwDecode reports a bad header on standard error; the decodings above
  // already agree on it, so the file decoding is left out for those.
  if (whole.result == LzwResult::kBadHeader) return 0;
  static unsigned char empty[1];
  std::FILE* f = fmemopen(size > 0 ? const_cast<std::uint8_t*>(data) : empty,
                          size > 0 ? size : 1, "rb");
  if (f == nullptr) std::abort();
  unsigned char* const block = output(kFile, room);
  const int n = LzwDecode(f, static_cast<long long>(size), block,
                          static_cast<long long>(room));
  const long consumed = std::ftell(f);
  std::fclose(f);
  if (consumed > static_cast<long>(size)) __builtin_trap();
  if (n < 0 || static_cast<std::size_t>(n) != whole.size ||
      !std::equal(whole.out, whole.out + whole.size, block))
    __builtin_trap();
  return 0;
}
