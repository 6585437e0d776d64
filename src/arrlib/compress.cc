// Decoder for the .Z format of the Unix compress program: LZW codes of 9 up
// to 16 bits, least significant bit first, with table clearing in block mode.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <new>

#include "arrlib/arrlib_internal.h"

namespace {

constexpr unsigned char kMagic0 = 0x1F;
constexpr unsigned char kMagic1 = 0x9D;
constexpr unsigned kBitsMask = 0x1F;
constexpr unsigned kBlockModeFlag = 0x80;
constexpr int kInitBits = 9;
constexpr int kClearCode = 256;
constexpr int kFirstFree = 257;

// Input block LzwDecode reads from the file at a time.
constexpr std::size_t kReadBlock = 4096;

// Code width `bits`: its largest code, 2^bits - 1, or 2^maxbits at maxbits.
long largest_code(int bits, int maxbits) {
  return bits == maxbits ? 1L << maxbits : (1L << bits) - 1;
}

void start_stream(LzwState* s) {
  s->maxbits = s->header[2] & kBitsMask;
  s->block_mode = (s->header[2] & kBlockModeFlag) != 0;
  s->n_bits = kInitBits;
  s->maxcode = (1L << kInitBits) - 1;
  for (int c = 0; c < 256; ++c) {
    s->prefix[c] = 0;
    s->suffix[c] = static_cast<std::uint8_t>(c);
  }
  s->free_code = s->block_mode ? kFirstFree : 256;
}

// Fills the chunk of the current width from the input. Codes of one width
// come in chunks of n_bits bytes; a new chunk drops the rest of the old one.
// Only the last chunk of a stream may be short. Returns false when more
// input is needed to complete the chunk.
bool fill_chunk(LzwState* s, bool final) {
  std::size_t want = static_cast<std::size_t>(s->n_bits - s->chunk_len);
  std::size_t take = std::min(want, s->avail_in);
  std::copy(s->next_in, s->next_in + take, s->chunk + s->chunk_len);
  s->next_in += take;
  s->avail_in -= take;
  s->total_in += static_cast<long long>(take);
  s->chunk_len += static_cast<int>(take);
  if (s->chunk_len < s->n_bits && !final) return false;
  s->chunk_ready = true;
  s->bit_offset = 0;
  s->usable_bits = 8 * s->chunk_len - (s->n_bits - 1);
  return true;
}

// The next code, -1 at the end of the stream, or -2 when more input is
// needed (the state is kept, so the call can be repeated with more input).
long next_code(LzwState* s, bool final) {
  if (s->chunk_ready && (s->clear_pending || s->bit_offset >= s->usable_bits ||
                         s->free_code > s->maxcode)) {
    // A new chunk: first widen when the table has outgrown the width, or go
    // back to 9 bits after a clear.
    if (s->free_code > s->maxcode) {
      ++s->n_bits;
      s->maxcode = largest_code(s->n_bits, s->maxbits);
    }
    if (s->clear_pending) {
      s->n_bits = kInitBits;
      s->maxcode = (1L << kInitBits) - 1;
      s->clear_pending = false;
    }
    std::fill(std::begin(s->chunk), std::end(s->chunk), 0);
    s->chunk_len = 0;
    s->chunk_ready = false;
  }
  if (!s->chunk_ready) {
    if (s->n_bits > kLzwMaxBits) return -1;  // no width beyond 16 bits
    if (!fill_chunk(s, final)) return -2;
    if (s->chunk_len == 0) return -1;  // nothing was left to read
  }

  // n_bits bits from bit_offset, least significant first. The first code of
  // a fresh chunk is always taken: a last chunk of a single byte still gives
  // one code, whose bits beyond that byte are 0 (the buffer was cleared).
  // Every later code lies within the chunk, as bit_offset < usable_bits =
  // 8 * chunk_len - n_bits + 1.
  long code = 0;
  for (int i = 0; i < s->n_bits; ++i) {
    int bit = s->bit_offset + i;
    code |= static_cast<long>((s->chunk[bit >> 3] >> (bit & 7)) & 1) << i;
  }
  s->bit_offset += s->n_bits;
  s->widest = std::max(s->widest, s->n_bits);
  return code;
}

// Writes pending string bytes; false when the output is full first.
bool flush_stack(LzwState* s) {
  while (s->stack_len > 0) {
    if (s->avail_out == 0) return false;
    *s->next_out++ = s->stack[--s->stack_len];
    --s->avail_out;
    ++s->total_out;
  }
  return true;
}

LzwResult fail(LzwState* s, LzwResult result) {
  s->failed = true;
  s->failure = result;
  return result;
}

bool push(LzwState* s, int byte) {
  if (s->stack_len >= kLzwTableSize) return false;
  s->stack[s->stack_len++] = static_cast<std::uint8_t>(byte);
  return true;
}

}  // namespace

LzwState* LzwCreate() { return new (std::nothrow) LzwState(); }

void LzwFree(LzwState* state) { delete state; }

LzwResult LzwInflate(LzwState* s, bool final) {
  if (s->failed) return s->failure;
  // The three header bytes.
  while (s->header_len < 3) {
    if (s->avail_in == 0) return final ? LzwResult::kEnd : LzwResult::kNeedInput;
    s->header[s->header_len++] = *s->next_in++;
    --s->avail_in;
    ++s->total_in;
    if (s->header_len < 3) continue;
    if (s->header[0] != kMagic0 || s->header[1] != kMagic1) {
      std::snprintf(s->error, sizeof s->error,
                    "input not in compressed format (header=%02x%02x)\n",
                    s->header[0], s->header[1]);
      return fail(s, LzwResult::kBadHeader);
    }
    start_stream(s);
    if (s->maxbits > kLzwMaxBits) {
      std::snprintf(s->error, sizeof s->error,
                    "input compressed with %d bits, can only handle %d bits\n",
                    s->maxbits, kLzwMaxBits);
      return fail(s, LzwResult::kBadHeader);
    }
  }
  if (!flush_stack(s)) return LzwResult::kOutputFull;

  for (;;) {
    long code = next_code(s, final);
    if (code == -2) return LzwResult::kNeedInput;
    if (code == -1) return LzwResult::kEnd;

    if (!s->started) {
      // The first code stands for itself.
      s->started = true;
      s->old_code = static_cast<int>(code);
      s->fin_char = static_cast<int>(code & 0xFF);
      push(s, s->fin_char);
      if (!flush_stack(s)) return LzwResult::kOutputFull;
      continue;
    }
    if (code == kClearCode && s->block_mode && !s->after_clear) {
      // Start the table again. The code after a clear is read at 9 bits
      // from a fresh chunk and taken as it is, even another 256.
      for (int c = 0; c < 256; ++c) s->prefix[c] = 0;
      s->free_code = 256;
      s->clear_pending = true;
      s->after_clear = true;
      ++s->clears;
      continue;
    }
    s->after_clear = false;

    const long incode = code;
    if (code >= s->free_code) {
      // Not yet in the table: the previous string and its first byte.
      push(s, s->fin_char);
      code = s->old_code;
    }
    // Walk the chain to its root byte. No string the table can make is
    // longer than the stack, so a full stack means the chain loops (only a
    // corrupt stream can make one).
    bool fits = true;
    while (code >= 256 && fits) {
      fits = push(s, s->suffix[code]);
      code = s->prefix[code];
    }
    s->fin_char = static_cast<int>(code);
    if (!fits || !push(s, s->fin_char)) {
      std::snprintf(s->error, sizeof s->error,
                    "corrupt input: code %ld loops in the table\n", incode);
      s->stack_len = 0;
      return fail(s, LzwResult::kCorrupt);
    }

    // Enter the new string before writing, so that a full output can be
    // resumed later without losing it.
    if (s->free_code < (1L << s->maxbits)) {
      s->prefix[s->free_code] = static_cast<std::uint16_t>(s->old_code);
      s->suffix[s->free_code] = static_cast<std::uint8_t>(s->fin_char);
      ++s->free_code;
    }
    s->old_code = static_cast<int>(incode);
    if (!flush_stack(s)) return LzwResult::kOutputFull;
  }
}

int LzwDecode(std::FILE* file, long long length, unsigned char* block,
              long long size) {
  LzwState* s = LzwCreate();
  if (s == nullptr) return kLzwNoMemory;
  s->next_out = block;
  s->avail_out = size > 0 ? static_cast<std::size_t>(size) : 0;

  unsigned char input[kReadBlock];
  long long left = length > 0 ? length : 0;
  bool final = false;
  LzwResult result = LzwResult::kNeedInput;
  while (result == LzwResult::kNeedInput) {
    std::size_t want = static_cast<std::size_t>(
        std::min<long long>(left, static_cast<long long>(kReadBlock)));
    std::size_t got = want > 0 ? std::fread(input, 1, want, file) : 0;
    left -= static_cast<long long>(got);
    final = got < want || left == 0;
    s->next_in = input;
    s->avail_in = got;
    result = LzwInflate(s, final);
  }
  int written = static_cast<int>(s->total_out);
  if (result == LzwResult::kBadHeader) {
    std::fputs(s->error, stderr);
    written = s->header[0] == kMagic0 && s->header[1] == kMagic1
                  ? kLzwTooManyBits
                  : kLzwNotCompressed;
  }
  LzwFree(s);
  return written;
}

long long LzwMaxOutput(long long length) {
  // The k-th code of a stream writes at most k bytes (each table entry is
  // one byte longer than an earlier string), and never more than the
  // longest string the table holds. Codes are 9 bits at the least; only a
  // last chunk of a single byte gives a code of its 8 bits.
  constexpr long long kLongest = kLzwTableSize - 256 + 1;
  long long bytes = length - 3;
  if (bytes < 1) return 0;
  long long codes = (bytes - 1) * 8 / 9 + 1;
  if (codes <= kLongest) return codes * (codes + 1) / 2;
  return kLongest * (kLongest + 1) / 2 + (codes - kLongest) * kLongest;
}
