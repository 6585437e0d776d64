// Decoder for the .Z format of the Unix compress program: LZW codes of 9 up
// to 16 bits, least significant bit first, with table clearing in block mode.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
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
constexpr std::size_t kReadBlock = 1 << 16;

// Code width `bits`: its largest code, 2^bits - 1, or 2^maxbits at maxbits.
long largest_code(int bits, int maxbits) {
  return bits == maxbits ? 1L << maxbits : (1L << bits) - 1;
}

// A chain entry: the code a string extends and its last byte.
inline std::uint32_t link(long prefix, int suffix) {
  return static_cast<std::uint32_t>(prefix) | static_cast<std::uint32_t>(suffix) << 16;
}

void start_stream(LzwState* s) {
  s->maxbits = s->header[2] & kBitsMask;
  s->block_mode = (s->header[2] & kBlockModeFlag) != 0;
  s->n_bits = kInitBits;
  s->maxcode = (1L << kInitBits) - 1;
  // The bytes, and 256, which a stream in block mode enters only after a
  // clear; no byte has been written yet.
  for (int c = 0; c <= 256; ++c) {
    s->chain[c] = link(0, c & 0xFF);
    s->piece[c] = LzwPiece{0, 0, 0};
  }
  s->free_code = s->block_mode ? kFirstFree : 256;
  s->entered_end = kFirstFree;
}

// The end of the codes ever entered in this stream: the higher of the
// mark and the next free code (the mark is kept up at clears).
inline long entered_end(const LzwState* s) {
  return std::max(s->entered_end, s->free_code);
}

// The `bits`-bit code at bit `offset` of a chunk, least significant bit
// first. The chunk has zeros behind its bytes, so a 4-byte word can be read
// at any code of it.
inline long code_at(const unsigned char* chunk, int offset, int bits) {
  const unsigned char* p = chunk + (offset >> 3);
  const std::uint32_t word = static_cast<std::uint32_t>(p[0]) |
                             static_cast<std::uint32_t>(p[1]) << 8 |
                             static_cast<std::uint32_t>(p[2]) << 16 |
                             static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<long>((word >> (offset & 7)) & ((1u << bits) - 1));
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
  long code = code_at(s->chunk, s->bit_offset, s->n_bits);
  s->bit_offset += s->n_bits;
  s->widest = std::max(s->widest, s->n_bits);
  return code;
}

// Writes the pending string (the last stack_len bytes of the stack, in
// order); false when the output is full first.
bool flush_stack(LzwState* s) {
  if (s->stack_len == 0) return true;
  const std::size_t n = std::min(static_cast<std::size_t>(s->stack_len), s->avail_out);
  if (n > 0) std::memcpy(s->next_out, s->stack + (s->entries - s->stack_len), n);
  s->next_out += n;
  s->avail_out -= n;
  s->total_out += static_cast<long long>(n);
  s->stack_len -= static_cast<int>(n);
  return s->stack_len == 0;
}

LzwResult fail(LzwState* s, LzwResult result) {
  s->failed = true;
  s->failure = result;
  return result;
}

// Result of one code that lets decoding go on.
constexpr LzwResult kGoOn = LzwResult::kNeedInput;

// Takes a clear code: the table starts again. The code after a clear is
// read at 9 bits from a fresh chunk and taken as it is, even another 256.
bool took_clear(LzwState* s, long code) {
  if (code == kClearCode && s->block_mode && !s->after_clear) {
    s->entered_end = entered_end(s);
    s->free_code = 256;
    s->clear_pending = true;
    s->after_clear = true;
    ++s->clears;
    return true;
  }
  s->after_clear = false;
  return false;
}

// Writes the string of `code` down the stack, last byte first, before
// `first`, and moves `first` to its first byte, the root of its chain. A
// chain without a loop visits each code entered so far (below `end`) at
// most once, and at most one code never entered, which ends it (as an
// empty entry, prefix 0 and suffix 0); a longer walk has met a loop (only
// a corrupt stream can make one): false. So the stack holds every string,
// at most 1 + (end - 255) + 1 bytes with the byte chain_code may add.
inline bool walk(const std::uint32_t* chain, long end, long code, std::uint8_t*& first) {
  const auto entered = static_cast<unsigned long>(end);
  auto c = static_cast<unsigned long>(code);
  unsigned long steps_left = entered - 255;
  while (c >= 256) {
    if (steps_left == 0) return false;
    --steps_left;
    const std::uint32_t entry = c < entered ? chain[c] : 0;
    *--first = static_cast<std::uint8_t>(entry >> 16);
    c = entry & 0xFFFF;
  }
  *--first = static_cast<std::uint8_t>(c);
  return true;
}

// One code by walking its prefix chain: every stream can be decoded so.
LzwResult chain_code(LzwState* s, long code) {
  if (!s->started) {
    // The first code stands for itself.
    s->started = true;
    s->old_code = static_cast<int>(code);
    s->fin_char = static_cast<int>(code & 0xFF);
    s->stack[s->entries - 1] = static_cast<std::uint8_t>(s->fin_char);
    s->stack_len = 1;
    return flush_stack(s) ? kGoOn : LzwResult::kOutputFull;
  }
  if (took_clear(s, code)) return kGoOn;

  // The string is built from its last byte down to the end of the stack.
  std::uint8_t* const stack_end = s->stack + s->entries;
  std::uint8_t* first = stack_end;
  const long incode = code;
  if (code >= s->free_code) {
    // Not yet in the table: the previous string and its first byte.
    *--first = static_cast<std::uint8_t>(s->fin_char);
    code = s->old_code;
  }
  if (!walk(s->chain, entered_end(s), code, first)) {
    std::snprintf(s->error, sizeof s->error,
                  "corrupt input: code %ld loops in the table\n", incode);
    s->stack_len = 0;
    return fail(s, LzwResult::kCorrupt);
  }
  s->fin_char = *first;
  s->stack_len = static_cast<int>(stack_end - first);

  // Enter the new string before writing, so that a full output can be
  // resumed later without losing it.
  if (s->free_code < (1L << s->maxbits)) {
    s->chain[s->free_code] = link(s->old_code, s->fin_char);
    ++s->free_code;
  }
  s->old_code = static_cast<int>(incode);
  return flush_stack(s) ? kGoOn : LzwResult::kOutputFull;
}

// Whether `code` is one that compress never writes at this point of a
// stream: the first code or the one after a clear must be a byte, and no
// code may lie above the next free one, nor equal it when the table has no
// room for it. From such a code on, the string of the code last taken may
// differ from the bytes written last, so strings are no longer pieces of
// the output, and the chains take over.
inline bool strays(const LzwState* s, long code) {
  if (!s->started) return code >= 256;
  if (code >= s->free_code)
    return code > s->free_code || s->after_clear || s->free_code >= (1L << s->maxbits);
  return false;
}

// Copies `length` bytes from `from` to `to` in blocks of 16, so up to 15
// bytes more on both sides; `from` + `length` <= `to`. The bytes needed
// are never among those written here, as they all lie before `to`.
inline void copy_wide(unsigned char* to, const unsigned char* from, std::uint32_t length) {
  for (std::uint32_t done = 0; done < length; done += 16) {
    unsigned char block[16];
    std::memcpy(block, from + done, 16);
    std::memcpy(to + done, block, 16);
  }
}

// Turns from pieces to chains: every code ever entered gets the prefix
// and suffix it would have had all along (the suffix is the last byte of
// its piece; entries of earlier tables keep theirs, as the chains would),
// and the first byte of the string written last.
void take_chains(LzwState* s, const unsigned char* base) {
  const auto end = static_cast<std::size_t>(entered_end(s));
  for (std::size_t c = 256; c < end; ++c) {
    const LzwPiece& p = s->piece[c];
    if (p.length == 0) continue;
    s->chain[c] = link(p.prefix, base[p.offset + p.length - 1u]);
  }
  if (s->started) s->fin_char = base[s->last_offset];
  s->chains = true;
}

// Enters the string written last and the first byte of the one after it
// as the next free code.
inline void enter(LzwPiece* piece, long& free_code, long table_end,
                  std::uint32_t last_offset, std::uint32_t last_length, int old_code) {
  if (free_code >= table_end) return;
  piece[free_code] = LzwPiece{last_offset, static_cast<std::uint16_t>(last_length + 1),
                              static_cast<std::uint16_t>(old_code)};
  ++free_code;
}

// One code of a stream as compress writes it, byte by byte near the end of
// the output. `base` is the first byte of the stream's output.
LzwResult piece_code(LzwState* s, unsigned char* base, long code) {
  if (strays(s, code)) {
    take_chains(s, base);
    return chain_code(s, code);
  }
  const auto pos = static_cast<std::uint32_t>(s->total_out);
  if (!s->started) {
    if (s->avail_out == 0) return fail(s, LzwResult::kOutputFull);
    s->started = true;
    *s->next_out++ = static_cast<unsigned char>(code);
    --s->avail_out;
    ++s->total_out;
    s->old_code = static_cast<int>(code);
    s->last_offset = pos;
    s->last_length = 1;
    return kGoOn;
  }
  if (took_clear(s, code)) return kGoOn;
  std::uint32_t from = 0;
  std::uint32_t length = 1;
  if (code == s->free_code) {  // the string written last and its first byte
    from = s->last_offset;
    length = s->last_length + 1;
  } else if (code >= 256) {
    from = s->piece[code].offset;
    length = s->piece[code].length;
  }
  enter(s->piece, s->free_code, 1L << s->maxbits, s->last_offset, s->last_length,
        s->old_code);
  // Byte by byte, so that the last byte of a string made of the one before
  // is copied from its own first byte.
  const std::uint32_t fits =
      length <= s->avail_out ? length : static_cast<std::uint32_t>(s->avail_out);
  if (code < 256) {
    if (fits > 0) base[pos] = static_cast<unsigned char>(code);
  } else {
    for (std::uint32_t i = 0; i < fits; ++i) base[pos + i] = base[from + i];
  }
  s->next_out += fits;
  s->avail_out -= fits;
  s->total_out += fits;
  s->old_code = static_cast<int>(code);
  s->last_offset = pos;
  s->last_length = length;
  return fits == length ? kGoOn : fail(s, LzwResult::kOutputFull);
}

// Where the fast loops below read codes, held in locals while they run:
// the chunk, the code width and the input left.
struct ChunkReader {
  // A chunk is read where it lies in the input when 8 bytes more follow it
  // there (codes are read as 4-byte words); else from the state's copy.
  static constexpr std::size_t kReadAhead = 8;

  int n_bits;
  long maxcode;
  int bit;
  int usable;
  bool clear_pending;
  const unsigned char* in;
  std::size_t in_left;
  const unsigned char* chunk;

  explicit ChunkReader(const LzwState* s)
      : n_bits(s->n_bits), maxcode(s->maxcode), bit(s->bit_offset),
        usable(s->usable_bits), clear_pending(s->clear_pending), in(s->next_in),
        in_left(s->avail_in), chunk(s->chunk) {}

  // Makes the next code readable: moves to a new chunk when the old one is
  // used up, the table has outgrown the width or a clear came, but only
  // when all of the new chunk is there. False when it is not.
  bool ready(LzwState* s, long free_code) {
    if (bit < usable && free_code <= maxcode && !clear_pending) return true;
    int bits = n_bits;
    long largest = maxcode;
    if (free_code > largest) largest = largest_code(++bits, s->maxbits);
    if (clear_pending) {
      bits = kInitBits;
      largest = (1L << kInitBits) - 1;
    }
    const auto chunk_bytes = static_cast<std::size_t>(bits);
    if (bits > kLzwMaxBits || in_left < chunk_bytes) return false;
    n_bits = bits;
    maxcode = largest;
    clear_pending = false;
    if (in_left >= chunk_bytes + kReadAhead) {
      chunk = in;
    } else {
      std::memset(s->chunk, 0, sizeof s->chunk);
      std::memcpy(s->chunk, in, chunk_bytes);
      chunk = s->chunk;
    }
    in += chunk_bytes;
    in_left -= chunk_bytes;
    s->total_in += n_bits;
    s->chunk_len = n_bits;
    bit = 0;
    usable = 7 * n_bits + 1;  // 8 codes: 8 * n_bits - (n_bits - 1)
    s->widest = std::max(s->widest, n_bits);
    return true;
  }

  long code() const { return code_at(chunk, bit, n_bits); }
  void take() { bit += n_bits; }

  void store(LzwState* s) const {
    if (chunk != s->chunk) {
      std::memset(s->chunk, 0, sizeof s->chunk);
      std::memcpy(s->chunk, chunk, static_cast<std::size_t>(n_bits));
    }
    s->n_bits = n_bits;
    s->maxcode = maxcode;
    s->bit_offset = bit;
    s->usable_bits = usable;
    s->clear_pending = clear_pending;
    s->next_in = in;
    s->avail_in = in_left;
  }
};

// Decodes codes of a stream as compress writes it as long as whole chunks
// are in the input and the output has room for the string and a block of
// 16 bytes. Stops before a code it leaves to piece_code or chain_code (a
// straying code, a short chunk, the end of the output), with the state as
// that code finds it.
void piece_run(LzwState* s, unsigned char* base) {
  constexpr std::size_t kSlack = 16;
  ChunkReader r(s);
  long free_code = s->free_code;
  bool after_clear = s->after_clear;
  auto pos = static_cast<std::uint32_t>(s->total_out);
  std::size_t room = s->avail_out;
  std::uint32_t last_offset = s->last_offset;
  std::uint32_t last_length = s->last_length;
  int old_code = s->old_code;
  const long table_end = 1L << s->maxbits;
  const bool block_mode = s->block_mode;
  LzwPiece* const piece = s->piece;

  while (r.ready(s, free_code)) {
    const long code = r.code();
    std::uint32_t from = 0;
    std::uint32_t length = 0;
    if (code < free_code && (code != kClearCode || !block_mode)) {
      // A byte is copied like a string from where it was first written;
      // only its first time goes the long way.
      from = piece[code].offset;
      length = piece[code].length;
      if (length == 0) {
        if (room < kSlack) break;
        r.take();
        after_clear = false;
        enter(piece, free_code, table_end, last_offset, last_length, old_code);
        base[pos] = static_cast<unsigned char>(code);
        piece[code] = LzwPiece{pos, 1, 0};
        last_offset = pos;
        last_length = 1;
        ++pos;
        --room;
        old_code = static_cast<int>(code);
        continue;
      }
    } else if (code == kClearCode && block_mode && !after_clear) {
      r.take();
      s->entered_end = std::max(s->entered_end, free_code);
      free_code = 256;
      r.clear_pending = true;
      after_clear = true;
      ++s->clears;
      continue;
    } else if (code == free_code && !after_clear && free_code < table_end) {
      // The string written last and its own first byte.
      from = last_offset;
      length = last_length + 1;
    } else {
      break;  // strays
    }
    if (length + kSlack > room) break;
    r.take();
    after_clear = false;
    enter(piece, free_code, table_end, last_offset, last_length, old_code);
    unsigned char* const out = base + pos;
    if (from + length > pos) {
      copy_wide(out, base + from, length - 1);
      out[length - 1] = base[from];
    } else {
      copy_wide(out, base + from, length);
    }
    last_offset = pos;
    last_length = length;
    pos += length;
    room -= length;
    old_code = static_cast<int>(code);
  }

  r.store(s);
  s->free_code = free_code;
  s->after_clear = after_clear;
  s->next_out += pos - static_cast<std::uint32_t>(s->total_out);
  s->avail_out = room;
  s->total_out = pos;
  s->last_offset = last_offset;
  s->last_length = last_length;
  s->old_code = old_code;
}

// Decodes codes by walking their chains, as chain_code does, as long as
// whole chunks are in the input and the output has room for the string.
// Stops before a code it leaves to chain_code (a short chunk, a string the
// output cannot take whole, a loop), with the state as that code finds it.
void chain_run(LzwState* s) {
  ChunkReader r(s);
  long free_code = s->free_code;
  long entered = s->entered_end;
  bool after_clear = s->after_clear;
  unsigned char* out = s->next_out;
  std::size_t room = s->avail_out;
  int old_code = s->old_code;
  int fin_char = s->fin_char;
  const long table_end = 1L << s->maxbits;
  const bool block_mode = s->block_mode;
  std::uint32_t* const chain = s->chain;
  std::uint8_t* const stack_end = s->stack + s->entries;

  while (r.ready(s, free_code)) {
    const long code = r.code();
    if (code == kClearCode && block_mode && !after_clear) {
      r.take();
      entered = std::max(entered, free_code);
      free_code = 256;
      r.clear_pending = true;
      after_clear = true;
      ++s->clears;
      continue;
    }
    // The string into the stack, as chain_code builds it.
    std::uint8_t* first = stack_end;
    long c = code;
    if (c >= free_code) {
      *--first = static_cast<std::uint8_t>(fin_char);
      c = old_code;
    }
    if (!walk(chain, std::max(entered, free_code), c, first)) break;  // a loop
    const auto length = static_cast<std::size_t>(stack_end - first);
    if (length > room) break;  // no room for all of it
    r.take();
    after_clear = false;
    fin_char = *first;
    std::memcpy(out, first, length);
    out += length;
    room -= length;
    if (free_code < table_end) {
      chain[free_code] = link(old_code, fin_char);
      ++free_code;
    }
    old_code = static_cast<int>(code);
  }

  r.store(s);
  s->free_code = free_code;
  s->entered_end = entered;
  s->after_clear = after_clear;
  s->total_out += out - s->next_out;
  s->next_out = out;
  s->avail_out = room;
  s->old_code = old_code;
  s->fin_char = fin_char;
}

}  // namespace

namespace {

// A decoder whose tables hold `entries` entries (257 to 65536), or nullptr
// without memory. The tables are not cleared; each is a block of its own,
// so that a sanitizer sees a step beyond one.
LzwState* create(long entries) {
  auto* s = new (std::nothrow) LzwState;
  if (s == nullptr) return nullptr;
  const auto n = static_cast<std::size_t>(entries);
  s->entries = entries;
  s->piece = static_cast<LzwPiece*>(std::malloc(n * sizeof *s->piece));
  s->chain = static_cast<std::uint32_t*>(std::malloc(n * sizeof *s->chain));
  s->stack = static_cast<std::uint8_t*>(std::malloc(n));
  if (s->piece == nullptr || s->chain == nullptr || s->stack == nullptr) {
    LzwFree(s);
    return nullptr;
  }
  return s;
}

}  // namespace

LzwState* LzwCreate() { return create(kLzwTableSize); }

void LzwFree(LzwState* state) {
  if (state == nullptr) return;
  std::free(state->piece);
  std::free(state->chain);
  std::free(state->stack);
  delete state;
}

void LzwReset(LzwState* state) { static_cast<LzwStream&>(*state) = LzwStream(); }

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

  // The stream's output so far lies right before next_out.
  unsigned char* const base = s->next_out - s->total_out;
  for (;;) {
    if (s->started && s->chunk_ready) {
      if (s->chains) chain_run(s);
      else piece_run(s, base);
    }
    const long code = next_code(s, final);
    if (code == -2) return LzwResult::kNeedInput;
    if (code == -1) return LzwResult::kEnd;
    const LzwResult result = s->chains ? chain_code(s, code) : piece_code(s, base, code);
    if (result != kGoOn) return result;
  }
}

int LzwDecode(std::FILE* file, long long length, unsigned char* block,
              long long size) {
  // Each code takes at least a byte of the stream and enters at most one
  // entry, so a short stream needs tables only as long as itself.
  LzwState* s = create(static_cast<long>(std::min<long long>(
      kLzwTableSize, kFirstFree + 1 + std::max(0LL, length - 3))));
  if (s == nullptr) return kLzwNoMemory;
  s->next_out = block;
  s->avail_out = size > 0 ? static_cast<std::size_t>(size) : 0;

  // A short stream needs no more than its own bytes of input buffer.
  long long left = length > 0 ? length : 0;
  const auto block_size = static_cast<std::size_t>(
      std::max(1LL, std::min(left, static_cast<long long>(kReadBlock))));
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[block_size]);
  if (!buffer) {
    LzwFree(s);
    return kLzwNoMemory;
  }
  unsigned char* const input = buffer.get();
  bool final = false;
  LzwResult result = LzwResult::kNeedInput;
  while (result == LzwResult::kNeedInput) {
    std::size_t want = static_cast<std::size_t>(
        std::min<long long>(left, static_cast<long long>(block_size)));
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
  // The first code writes one byte, the k-th at most k + 1: its string
  // walks a chain of entries, each visited once and each entered by one of
  // the k - 2 codes between (the chain may end at one entry that holds
  // nothing of its own instead: 256 as the table starts, or one never
  // entered, a byte 0), then comes the root byte, and a code just beyond
  // the table adds the first byte once more. Streams as compress writes
  // them stay within k bytes; only stray codes reach k + 1. No string is
  // longer than 65282 bytes. Codes are 9 bits at the least; only a last
  // chunk of a single byte gives a code of its 8 bits.
  constexpr long long kLongest = kLzwTableSize - 256 + 2;
  long long bytes = length - 3;
  if (bytes < 1) return 0;
  long long codes = (bytes - 1) * 8 / 9 + 1;
  // 1 + the sum of min(k + 1, kLongest) for k = 2 to codes.
  if (codes + 1 <= kLongest) return codes * (codes + 1) / 2 + codes - 1;
  const long long full = kLongest - 1;  // the last k with k + 1 <= kLongest
  return full * (full + 1) / 2 + full - 1 + (codes - full) * kLongest;
}
