// Array-file library: the error log, the header data parser, array
// descriptors and the reader of binary array files (plain or .Z compressed).
#ifndef KORVID_ARRLIB_ARRLIB_H_
#define KORVID_ARRLIB_ARRLIB_H_

#include <cstdint>
#include <cstdio>
#include <type_traits>

// ---------------------------------------------------------------------------
// Error log

/// The library's error status word, one per run; the caller owns it and
/// passes it to every library routine that can fail.
///   bits 31..29  all set once any error was reported (the word is negative)
///   bits 28..16  number of messages printed so far (stops at 8191)
///   bits 15..0   number given with the first report that carried one
/// It is never cleared: 0xE0010000 after the first message, 0xE0020000 after
/// the second, and so on.
struct ErrStatus {
  std::int32_t word = 0;
};

/// Reports an error: sets bits 31..29, keeps `number`'s low 16 bits when the
/// low bits are still 0, and prints the message with ErrLog. Returns the
/// (negative) status word.
std::int32_t ErrReport(ErrStatus& status, int number, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

/// Receives the library's console text, one piece per call (the banner, a
/// status prefix, a message with its line feed).
using ArrMessageSink = void (*)(const char* text);
/// Sends all later messages to `sink`; nullptr restores the default, which
/// writes each piece to standard output and flushes it. The program sets
/// its console here once at start.
void ArrSetMessageSink(ArrMessageSink sink);

/// Prints one message in the error-log form through the message sink: the banner
/// "########: ERROR LOG" before the first message of the run, then the status
/// word as "%08x: " and the message. Counts the message when bits 31..29 are
/// set. Returns the status word.
std::int32_t ErrLog(ErrStatus& status, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// ---------------------------------------------------------------------------
// Header data parser

/// Finds the item `names` (alternatives separated by "|", each at most 79
/// characters, tried in order) in the header `text` as "name = value" or
/// "name # value" and converts its value. `format` is "%f" (dest: a 32-bit
/// float; "?", "UNDEF" and "undef" store the undefined pattern, a zero is
/// stored as +0.0) or "%s" (dest: a char buffer large enough for any value
/// of the text, that is strlen(text) + 1 bytes). Returns 1 when a value was
/// stored, 0 otherwise (dest unchanged).
[[nodiscard]] int GetData(const char* names, const char* text,
                          const char* format, void* dest);

/// Position in `text` right after the first whole-word, case-insensitive
/// occurrence of `name` outside double-quoted strings; nullptr if none.
[[nodiscard]] const char* FindItem(const char* name, const char* text);

/// Folded form of a name character (A-Z, a-z folded up, 0-9 . _ + - $ [ ] @
/// / #, and the Latin-1 letters ae oe ue (both cases) and sharp s), or 0 for
/// a separator.
[[nodiscard]] int FoldNameChar(int c);

/// Stores the undefined pattern 0x80000000 (a float -0.0) in 4 bytes at dest.
void SetUndef(void* dest);

/// The undefined pattern as GetData stores it.
constexpr std::uint32_t kUndefPattern = 0x80000000u;

// ---------------------------------------------------------------------------
// Array descriptors

constexpr int kArrMaxDims = 5;

/// Index bounds of one dimension; its extent is hgh - low + 1.
struct ArrDim {
  std::int32_t low = 0;  ///< lowest index
  std::int32_t hgh = 0;  ///< highest index (included)
  std::int32_t mul = 0;  ///< bytes between neighbouring indexes
};

/// A block of up to five-dimensional data, row-major (last dimension
/// fastest). Element (i0, ..., in-1) lies at
/// start + offset + i0 * dim[0].mul + ... + in-1 * dim[n-1].mul.
/// A default-constructed descriptor is cleared (as by ArrDefine with 0).
struct ArrDsc {
  void* start = nullptr;       ///< data block (from calloc), or nullptr
  std::int32_t usrcnt = 0;     ///< users of the block; negative: not owned
  std::int32_t elmsz = 0;      ///< bytes per element
  std::int32_t maxdm = kArrMaxDims;  ///< always 5
  std::int32_t numdm = 0;      ///< dimensions, 0..5
  std::int32_t ttlsz = 0;      ///< bytes of the whole block
  std::int32_t offset = 0;     ///< bytes; lowest indexes address `start`
  ArrDim dim[kArrMaxDims];     ///< per dimension, first to last
};

/// Sets up `desc` from a list of bounds; always sets `start` to nullptr.
/// `elmsz` 0 clears the descriptor. `elmsz` > 0 takes `numdm` and then
/// `numdm` pairs low, high (missing values count as 0) and derives.
/// `elmsz` < 0 keeps elmsz, numdm and the bounds and derives only.
/// Deriving fails for a number of dimensions outside 0..5, a negative size,
/// and a size, byte distance or offset beyond 32 bits. An element
/// size or an extent of 0 gives an empty array (ttlsz 0).
/// Returns 0, or the negative status word after a report.
int ArrDefineList(ErrStatus& status, ArrDsc* desc, int elmsz,
                  const int* args, int nargs);

template <typename... Ints>
int ArrDefine(ErrStatus& status, ArrDsc* desc, int elmsz, Ints... args) {
  static_assert((std::is_integral_v<Ints> && ...),
                "ArrDefine takes whole numbers only");
  const int list[] = {static_cast<int>(args)..., 0};
  return ArrDefineList(status, desc, elmsz, list,
                       static_cast<int>(sizeof...(Ints)));
}

/// Releases the block: 0, or the remaining use count while it is in use.
/// A negative use count releases nothing.
int ArrFree(ArrDsc* desc);

// ---------------------------------------------------------------------------
// Array file reader

/// Header buffer the reader fills: headers up to 4002 bytes and a NUL.
constexpr int kArrHeaderSize = 4004;

/// Result of ArrRead/ArrReadMul for a record without an array. It is not
/// negative, but the descriptor then holds no data: callers treat it as
/// "nothing read".
constexpr int kArrNoArray = 2;

/// An open array file with the byte order decided at its first record.
struct ArrFile {
  std::FILE* fp = nullptr;  ///< nullptr: the reader opens the named file
  bool bigEndian = false;   ///< words and elements need reversing
};

/// Reads record `name`[N] (N from 1; no selector: 1) of an array file into
/// `header` (kArrHeaderSize bytes, NUL-terminated text) and `desc` (cleared
/// with ArrDefine 0; the block is calloc'ed and released with ArrFree).
/// `count` is always 2. Returns 0 when the array was read, kArrNoArray for a
/// record without an array, -r when the file ends before record r (no
/// message), or the negative status word after a reported error.
[[nodiscard]] int ArrRead(ErrStatus& status, const char* name, int count,
                          char* header, ArrDsc* desc);

/// The core of ArrRead, reading from `file`: when `file.fp` is nullptr it
/// opens the named file (binary) and leaves the stream in `file.fp` for the
/// caller to close; otherwise it reads on from the stream's position. The
/// record selector of `name` counts from there. Results as for ArrRead.
[[nodiscard]] int ArrReadMul(ErrStatus& status, const char* name, int count,
                             char* header, ArrDsc* desc, ArrFile& file);

#endif  // KORVID_ARRLIB_ARRLIB_H_
