// Array-file library internals shared by its files: the message code table,
// the byte-order helpers, the swap table and the .Z (LZW) decoder.
#ifndef KORVID_ARRLIB_ARRLIB_INTERNAL_H_
#define KORVID_ARRLIB_ARRLIB_INTERNAL_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "arrlib/arrlib.h"

// ---------------------------------------------------------------------------
// Message codes: one row per failure place. ORDER ArrCode: the enum and
// kArrCodeRows in errlog.cc list the same places in the same order.

enum class ArrCode : int {
  kReadMulEmptyName,    // ZORIO:ArrReadMul-1
  kReadMulNoBracket,    // ZORIO:ArrReadMul-2
  kReadMulBadRecord,    // ZORIO:ArrReadMul-3
  kReadMulOpen,         // ZORIO:ArrReadMul-4
  kReadMulHeaderSize,   // ZORIO:ArrReadMul-6
  kReadMulHeaderRead,   // ZORIO:ArrReadMul-7
  kReadMulDescUsed,     // ZORIO:ArrReadMul-8
  kReadMulW1,           // ZORIO:ArrReadMul-10
  kReadMulW2,           // ZORIO:ArrReadMul-11
  kReadMulLow,          // ZORIO:ArrReadMul-12
  kReadMulHgh,          // ZORIO:ArrReadMul-13
  kReadMulNumdim,       // ZORIO:ArrReadMul-20
  kReadMulDefine,       // ZORIO:ArrReadMul-21
  kReadMulSeek,         // ZORIO:ArrReadMul-22
  kReadMulSwapTable,    // ZORIO:ArrReadMul-23
  kReadMulRedefine,     // ZORIO:ArrReadMul-32
  kReadMulAllocRaw,     // ZORIO:ArrReadMul-33
  kReadMulReadRaw,      // ZORIO:ArrReadMul-34
  kReadMulDecompressed, // ZORIO:ArrReadMul-45
  kReadMulAllocLzw,     // ZORIO:ArrReadMul-47
  kReadClose,           // ZORIO:ArrRead-1
  kSwapMissing,         // ZORIO:ZorDefSwap-2
  kSwapNoBracket,       // ZORIO:ZorDefSwap-3
  kSwapNoParen,         // ZORIO:ZorDefSwap-4
  kSwapNoWidth,         // ZORIO:ZorDefSwap-5
  kSwapEndAfterWidth,   // ZORIO:ZorDefSwap-6
  kSwapEndAfterSize,    // ZORIO:ZorDefSwap-7
  kSwapBadConversion,   // ZORIO:ZorDefSwap-8
  kSwapTotal,           // ZORIO:ZorDefSwap-9
  kSwapBadCount,        // ZORIO:ZorDefSwap-10
  kSwapTooManyFields,   // ZORIO:ZorDefSwap-11
  kSwapTooLong,         // ZORIO:ZorDefSwap-12
  kDefineNumdm,         // ZORARR:ArrDefine-1
  kDefineSize,          // ZORARR:ArrDefine-4
  kCount
};

/// One failure place: its tag, its number, and the message text in front of
/// " (code)" (a printf format for the arguments given to ArrReport).
struct ArrCodeRow {
  ArrCode code;
  const char* tag;
  int place;
  const char* text;
};

/// The row of a code.
const ArrCodeRow& ArrCodeInfo(ArrCode code);

/// Writes the code text, for example "ZORIO:ArrReadMul-4", into `out`.
void ArrCodeText(ArrCode code, char* out, std::size_t size);

/// Reports `code` through ErrReport: its message text formatted with the
/// arguments, then " (" the code text ")". Returns the negative status word.
/// Arguments must match the row's text: %d int, %ld long, %s const char*.
std::int32_t ArrReport(ErrStatus& status, ArrCode code, ...);

// ---------------------------------------------------------------------------
// Byte order: the reader works in little-endian words, whatever the host.

/// The 4 bytes at `p` as a little-endian signed word.
std::int32_t ArrWordLE(const unsigned char* p);
/// A word with its four bytes reversed.
std::int32_t ArrWordReverse(std::int32_t w);

/// Fields of one element for byte-order conversion: a positive entry s is a
/// number of s bytes to reverse, a negative entry -w a text of w bytes left
/// as it is; 0 ends the table.
constexpr int kSwapTableMax = 99;
struct SwapTable {
  std::int32_t entry[kSwapTableMax + 1] = {};
};

/// Longest FORMAT item text accepted.
constexpr int kFormatMax = 399;

/// Builds `table` for the elements of `desc` from the header's FORMAT item
/// (no FORMAT and 4-byte elements: one reversed word). Returns the number
/// of entries, or the negative status word after a report.
int ZorDefSwap(ErrStatus& status, const char* header, const ArrDsc& desc,
               SwapTable& table);

/// Converts one element in place by `table`.
void SwapBytes(const SwapTable& table, unsigned char* element);

// ---------------------------------------------------------------------------
// LZW decoder for the .Z format of compress

constexpr int kLzwMaxBits = 16;
constexpr int kLzwTableSize = 1 << kLzwMaxBits;
/// Results of LzwDecode for a bad header.
constexpr int kLzwNotCompressed = -13;
constexpr int kLzwTooManyBits = -14;
/// Result of LzwDecode when the decoder state cannot be allocated.
constexpr int kLzwNoMemory = -15;

/// What LzwInflate stopped at.
enum class LzwResult {
  kNeedInput,   // all input taken; feed more (or finish with final = true)
  kOutputFull,  // the output is full; decoding is over
  kEnd,         // the stream has ended
  kBadHeader,   // not a .Z stream, or too many bits; see `error`
  kCorrupt,     // a string longer than any table can make; see `error`
};

/// The string of a code as a piece of the output already written, and the
/// code it extends by its last byte. A byte (codes 0 to 255) is the piece
/// where it was first written. No initial values: the table is written
/// before it is read, so a new decoder need not clear it.
struct LzwPiece {
  std::uint32_t offset;  ///< from the first byte of the stream's output
  std::uint16_t length;  ///< 0: never entered (not yet written); at most 65282
  std::uint16_t prefix;
};

/// Where the decoding of one stream stands: everything of a decoder but its
/// tables. LzwReset sets it back to the start of a new stream.
struct LzwStream {
  const unsigned char* next_in = nullptr;
  std::size_t avail_in = 0;
  unsigned char* next_out = nullptr;
  std::size_t avail_out = 0;
  long long total_in = 0;   ///< stream bytes taken, header included
  long long total_out = 0;  ///< bytes written

  int header_len = 0;        ///< header bytes taken so far (0..3)
  unsigned char header[3] = {};
  int maxbits = 0;           ///< largest code width, from the header
  bool block_mode = false;   ///< code 256 clears the table
  int n_bits = 9;            ///< current code width
  long maxcode = 511;        ///< largest code of the current width
  long free_code = 257;      ///< next table entry
  /// Codes from 257 up to here, and 256, were ever entered (or set at the
  /// start); the entries above were never written, and a chain that
  /// reaches one takes it as empty, prefix 0 and suffix 0.
  long entered_end = 257;
  bool clear_pending = false;
  bool after_clear = false;  ///< the next code follows a clear
  bool started = false;      ///< the first code was taken
  int old_code = 0;
  int fin_char = 0;          ///< first byte of the last string

  /// Codes of one width, n bytes, and zeros behind them for reading a
  /// code as a 4-byte word at any bit offset.
  unsigned char chunk[kLzwMaxBits + 8] = {};
  int chunk_len = 0;         ///< bytes in `chunk`
  bool chunk_ready = false;  ///< `chunk` complete (or the last, short one)
  int bit_offset = 0;
  int usable_bits = 0;

  /// While the stream keeps to what compress writes, each string is found
  /// as a piece of the output (`piece`). A stream that uses a code compress
  /// never writes (a code above the next free one, a string code first or
  /// right after a clear) goes on from there by walking the prefix chains
  /// (`chains`), with prefix and suffix made from the pieces; set before
  /// the first call, `chains` decodes the whole stream so.
  bool chains = false;
  std::uint32_t last_offset = 0;  ///< the string written last
  std::uint32_t last_length = 0;
  int stack_len = 0;         ///< bytes still to write: the end of `stack`

  char error[96] = {};       ///< text of a kBadHeader or kCorrupt result
  bool failed = false;       ///< stopped for good with kBadHeader/kCorrupt
  LzwResult failure = LzwResult::kEnd;

  int clears = 0;            ///< statistics: clear codes taken
  int widest = 0;            ///< statistics: widest code taken (bits)
};

/// Decoder state of one stream. The caller sets next_in/avail_in and
/// next_out/avail_out and calls LzwInflate until it stops for good. The
/// output of one stream is one block: every call goes on writing where the
/// previous one stopped (next_out advanced by the decoder), because strings
/// are copied from the bytes written before them.
///
/// The tables start unset: the decoder sets the entries of the bytes and of
/// code 256 when the header has come, and reads no other entry it has not
/// written in this stream (`entered_end`). So neither a new decoder nor a
/// reset one clears them, and a short stream touches few of their pages.
struct LzwState : LzwStream {
  /// Entries of each table (and bytes of the stack): as many as a stream
  /// the decoder is made for can enter, which is every code for a decoder
  /// from LzwCreate.
  long entries = 0;
  LzwPiece* piece = nullptr;
  /// The chains: the code each string extends in the low 16 bits, its last
  /// byte above them.
  std::uint32_t* chain = nullptr;
  std::uint8_t* stack = nullptr;  ///< one string, at the end
};

/// A fresh decoder for any stream (about 850 KB, not cleared), or nullptr
/// without memory.
LzwState* LzwCreate();
/// Makes a decoder ready for a new stream, as a fresh one is.
void LzwReset(LzwState* state);
/// Decodes what the input allows into the output. `final` says that no
/// input follows the current one.
LzwResult LzwInflate(LzwState* state, bool final);
/// Releases a decoder.
void LzwFree(LzwState* state);

/// Decodes one .Z stream from `file` (positioned at its first byte),
/// consuming at most `length` bytes, into `block` (at most `size` bytes).
/// Returns the bytes written, kLzwNotCompressed or kLzwTooManyBits (with a
/// message on standard error), or kLzwNoMemory.
int LzwDecode(std::FILE* file, long long length, unsigned char* block,
              long long size);

/// Largest number of bytes an LZW stream of `length` bytes (header
/// included) can decode to.
long long LzwMaxOutput(long long length);

#endif  // KORVID_ARRLIB_ARRLIB_INTERNAL_H_
