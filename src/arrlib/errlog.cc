// Error log of the array-file library: the status word, the banner, the
// hexadecimal prefixes, and the table of message codes.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iterator>

#include "arrlib/arrlib.h"
#include "arrlib/arrlib_internal.h"

namespace {

// Flushing after each piece makes every message appear at once, in order with other output on
// stdout.
void write_to_stdout(const char* text) {
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// Set once at start; the library keeps no other state between calls.
ArrMessageSink g_message_sink = write_to_stdout;

// Messages longer than this are cut to one character less, leaving room for the terminator.
constexpr std::size_t kMsgBufferSize = 4000;
// The status word keeps its three top bits as the error flag, a 13-bit message count in bits 16 to
// 28 (up to 8191), and a number in the low 16 bits. Once the error bits are set, the signed word
// is negative.
constexpr std::uint32_t kErrorBits = 0xE0000000u;
constexpr std::uint32_t kCountUnit = 0x10000u;
constexpr std::uint32_t kCountMask = 0x1FFF0000u;

constexpr const char kReadMul[] = "ZORIO:ArrReadMul";
constexpr const char kRead[] = "ZORIO:ArrRead";
constexpr const char kSwap[] = "ZORIO:ZorDefSwap";
constexpr const char kDefine[] = "ZORARR:ArrDefine";
constexpr const char kBadName[] = "invalid file name %s!";
constexpr const char kBadDesc[] = "can't read array descriptor!";
constexpr const char kBadFormat[] = "invalid format structure >>>%s<<<!";

// ORDER ArrCode
constexpr ArrCodeRow kArrCodeRows[] = {
    {ArrCode::kReadMulEmptyName, kReadMul, 1, kBadName},
    {ArrCode::kReadMulNoBracket, kReadMul, 2, kBadName},
    {ArrCode::kReadMulBadRecord, kReadMul, 3, kBadName},
    {ArrCode::kReadMulOpen, kReadMul, 4, "can't open file %s!"},
    {ArrCode::kReadMulHeaderSize, kReadMul, 6,
     "header size %d (at %d) too large!"},
    {ArrCode::kReadMulHeaderRead, kReadMul, 7,
     "can't read header of length %d!"},
    {ArrCode::kReadMulDescUsed, kReadMul, 8, "array descriptor already used!"},
    {ArrCode::kReadMulW1, kReadMul, 10, kBadDesc},
    {ArrCode::kReadMulW2, kReadMul, 11, kBadDesc},
    {ArrCode::kReadMulLow, kReadMul, 12, kBadDesc},
    {ArrCode::kReadMulHgh, kReadMul, 13, kBadDesc},
    {ArrCode::kReadMulNumdim, kReadMul, 20, "numdim=%ld out of range!"},
    {ArrCode::kReadMulDefine, kReadMul, 21, "invalid array descriptor!"},
    {ArrCode::kReadMulSeek, kReadMul, 22, "can't position input file!"},
    {ArrCode::kReadMulSwapTable, kReadMul, 23, "can't define swap table!"},
    {ArrCode::kReadMulRedefine, kReadMul, 32, "invalid array descriptor!"},
    {ArrCode::kReadMulAllocRaw, kReadMul, 33,
     "can't allocate array of size %ld!"},
    {ArrCode::kReadMulReadRaw, kReadMul, 34,
     "can't read array with %ld bytes!"},
    {ArrCode::kReadMulDecompressed, kReadMul, 45,
     "decompressed %d bytes of %d for %s!"},
    {ArrCode::kReadMulAllocLzw, kReadMul, 47,
     "can't allocate array of size %ld!"},
    {ArrCode::kReadClose, kRead, 1, "can't close file %s!"},
    {ArrCode::kSwapMissing, kSwap, 2, "missing FORMAT item!"},
    {ArrCode::kSwapNoBracket, kSwap, 3, kBadFormat},
    {ArrCode::kSwapNoParen, kSwap, 4, kBadFormat},
    {ArrCode::kSwapNoWidth, kSwap, 5, kBadFormat},
    {ArrCode::kSwapEndAfterWidth, kSwap, 6, kBadFormat},
    {ArrCode::kSwapEndAfterSize, kSwap, 7, kBadFormat},
    {ArrCode::kSwapBadConversion, kSwap, 8, kBadFormat},
    {ArrCode::kSwapTotal, kSwap, 9, kBadFormat},
    {ArrCode::kSwapBadCount, kSwap, 10, kBadFormat},
    {ArrCode::kSwapTooManyFields, kSwap, 11, kBadFormat},
    {ArrCode::kSwapTooLong, kSwap, 12, kBadFormat},
    {ArrCode::kDefineNumdm, kDefine, 1, "invalid number of dimensions!"},
    {ArrCode::kDefineSize, kDefine, 4, "array size out of range!"},
};

// Together with rows_in_order, this check lets ArrCodeInfo index the table directly by enum value.
// Adding an ArrCode without its row, or out of place, stops the build.
static_assert(std::size(kArrCodeRows) == static_cast<std::size_t>(ArrCode::kCount),
              "one row per ArrCode");

constexpr bool rows_in_order() {
  for (std::size_t i = 0; i < std::size(kArrCodeRows); ++i)
    if (kArrCodeRows[i].code != static_cast<ArrCode>(i)) return false;
  return true;
}
static_assert(rows_in_order(), "kArrCodeRows follows the order of ArrCode");

__attribute__((format(printf, 2, 0))) void print_message(ErrStatus& status,
                                                        const char* format,
                                                        va_list args) {
  // Count the message; the counter stops at its largest value instead of
  // running into the error bits.
  if (status.word < 0 &&
      (static_cast<std::uint32_t>(status.word) & kCountMask) != kCountMask)
    status.word = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(status.word) + kCountUnit);
  // The banner goes out only when the top half reads 0xE001: error bits set and the count just
  // raised to 1. ErrLog on a word without error bits never counts and never prints it.
  if ((static_cast<std::uint32_t>(status.word) >> 16) == 0xE001u)
    g_message_sink("########: ERROR LOG\n");
  char prefix[16];
  // The prefix shows the whole word after counting, for example e0020000 for the second error
  // message with number 0.
  std::snprintf(prefix, sizeof prefix, "%08x: ", static_cast<unsigned>(status.word));
  g_message_sink(prefix);
  // One byte more than the message may hold, for its line feed.
  char buffer[kMsgBufferSize + 1];
  // vsnprintf keeps at most 3999 characters plus a terminator but returns the full length, so n
  // can exceed the buffer. Clipping len to 3999 lets the line feed and the terminator after it
  // both fit in the 4001 bytes, and an encoding failure (n < 0) leaves an empty line.
  int n = std::vsnprintf(buffer, kMsgBufferSize, format, args);
  std::size_t len = n < 0 ? 0 : std::min(static_cast<std::size_t>(n), kMsgBufferSize - 1);
  buffer[len] = '\n';
  buffer[len + 1] = '\0';
  g_message_sink(buffer);
}

}  // namespace

void ArrSetMessageSink(ArrMessageSink sink) {
  // A null sink restores the default stdout writer.
  g_message_sink = sink != nullptr ? sink : write_to_stdout;
}

// Prints without setting the error bits, so on a fresh word nothing is counted and the prefix is
// 00000000. The word is returned unchanged.
std::int32_t ErrLog(ErrStatus& status, const char* format, ...) {
  va_list args;
  va_start(args, format);
  print_message(status, format, args);
  va_end(args);
  return status.word;
}

std::int32_t ErrReport(ErrStatus& status, int number, const char* format, ...) {
  // The error bits are set first, so print_message counts this report and can print the banner.
  auto word = static_cast<std::uint32_t>(status.word) | kErrorBits;
  // The number fills the low half only while it is still zero, so the first report's number stays
  // for the whole run. For example, 0x12345 leaves 0x2345, and a later 7 is ignored.
  if ((word & 0xFFFFu) == 0) word |= static_cast<std::uint32_t>(number) & 0xFFFFu;
  status.word = static_cast<std::int32_t>(word);
  va_list args;
  va_start(args, format);
  print_message(status, format, args);
  va_end(args);
  return status.word;
}

const ArrCodeRow& ArrCodeInfo(ArrCode code) {
  // The row index is the enum value, so code must be one of the values below ArrCode::kCount.
  return kArrCodeRows[static_cast<std::size_t>(code)];
}

void ArrCodeText(ArrCode code, char* out, std::size_t size) {
  const ArrCodeRow& row = ArrCodeInfo(code);
  // Produces tag-place text, such as ZORIO:ArrReadMul-4.
  std::snprintf(out, size, "%s-%d", row.tag, row.place);
}

// The message texts come from the fixed table above, not from input.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::int32_t ArrReport(ErrStatus& status, ArrCode code, ...) {
  char text[kMsgBufferSize];
  va_list args;
  va_start(args, code);
  // The table text serves as the format for the caller's extra arguments, such as the file name
  // for kReadMulOpen.
  std::vsnprintf(text, sizeof text, ArrCodeInfo(code).text, args);
  va_end(args);
  char code_text[48];
  ArrCodeText(code, code_text, sizeof code_text);
  // Passing number 0 leaves the low half of the word as it was, so reports from the table never
  // set it.
  return ErrReport(status, 0, "%s (%s)", text, code_text);
}
#pragma GCC diagnostic pop
