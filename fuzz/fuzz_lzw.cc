// Fuzz target: the .Z decoder alone on arbitrary streams.
//
// The input is the stream. It is decoded four ways, which must agree:
// whole, in small pieces (the piece size taken from the input length), by
// walking the prefix chains of every code, and through LzwDecode from a
// file; then once more into a small output, which
// must give a prefix of the same bytes. No stream may decode to more than
// LzwMaxOutput promises, since the reader sizes its checks by that bound.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "arrlib/arrlib_internal.h"

namespace {

// Output room of the whole decodings; larger outputs are cut there.
constexpr std::size_t kOutputMax = 1 << 16;

struct Decoded {
  std::vector<unsigned char> out;
  LzwResult result = LzwResult::kEnd;
};

Decoded inflate(const std::uint8_t* data, std::size_t size, std::size_t piece,
                std::size_t room, bool chains = false) {
  Decoded d;
  LzwState* s = LzwCreate();
  if (s == nullptr) std::abort();
  s->chains = chains;
  d.out.assign(room, 0);
  s->next_out = d.out.data();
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
  d.out.resize(static_cast<std::size_t>(s->total_out));
  LzwFree(s);
  return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Decoded whole = inflate(data, size, size > 0 ? size : 1, kOutputMax);
  const long long bound = LzwMaxOutput(static_cast<long long>(size));
  if (static_cast<long long>(whole.out.size()) > bound) __builtin_trap();

  const std::size_t piece = 1 + size % 7;
  const Decoded pieces = inflate(data, size, piece, kOutputMax);
  if (pieces.result != whole.result || pieces.out != whole.out) __builtin_trap();

  // Strings copied from the output must be what walking the chains makes.
  const Decoded walked = inflate(data, size, size > 0 ? size : 1, kOutputMax, true);
  if (walked.result != whole.result || walked.out != whole.out) __builtin_trap();

  const std::size_t small = size % 97;
  const Decoded cut = inflate(data, size, piece, small);
  if (cut.out.size() > whole.out.size() ||
      !std::equal(cut.out.begin(), cut.out.end(), whole.out.begin()))
    __builtin_trap();

  // LzwDecode reports a bad header on standard error; the decodings above
  // already agree on it, so the file decoding is left out for those.
  if (whole.result == LzwResult::kBadHeader) return 0;
  std::FILE* f = std::tmpfile();
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::rewind(f);
  std::vector<unsigned char> block(kOutputMax);
  const int n = LzwDecode(f, static_cast<long long>(size), block.data(),
                          static_cast<long long>(block.size()));
  const long consumed = std::ftell(f);
  std::fclose(f);
  if (consumed > static_cast<long>(size)) __builtin_trap();
  if (n < 0 || static_cast<std::size_t>(n) != whole.out.size() ||
      !std::equal(whole.out.begin(), whole.out.end(), block.begin()))
    __builtin_trap();
  return 0;
}
