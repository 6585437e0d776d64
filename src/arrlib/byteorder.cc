// Byte order of array files: little-endian words, and the swap table built
// from the FORMAT item that converts the elements of big-endian files.
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arrlib/arrlib.h"
#include "arrlib/arrlib_internal.h"

namespace {

// Parses "%d" the way scanf does (blanks, sign, digits) into `value`;
// returns the position after the number, or nullptr when there is none or
// it does not fit in an int.
const char* scan_int(const char* p, long* value) {
  char* end = nullptr;
  long v = std::strtol(p, &end, 10);
  if (end == p) return nullptr;
  if (v > 0x7FFFFFFFL || v < -0x7FFFFFFFL) return nullptr;
  *value = v;
  return end;
}

// Size of one field of a FORMAT item, or 0 for an unknown conversion:
// negative for text fields (-width), positive for number fields.
long field_size(char conversion, int size_letter, long width) {
  switch (conversion) {
    case 'c':
    case 's':
      return -std::labs(width);
    case 'd':
    case 'x':
      return size_letter > 0 ? size_letter : 2;
    case 'e':
    case 'f':
      return 4;
    default:
      return 0;
  }
}

}  // namespace

std::int32_t ArrWordLE(const unsigned char* p) {
  std::uint32_t w = static_cast<std::uint32_t>(p[0]) |
                    static_cast<std::uint32_t>(p[1]) << 8 |
                    static_cast<std::uint32_t>(p[2]) << 16 |
                    static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(w);
}

std::int32_t ArrWordReverse(std::int32_t w) {
  auto u = static_cast<std::uint32_t>(w);
  u = (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24);
  return static_cast<std::int32_t>(u);
}

int ZorDefSwap(ErrStatus& status, const char* header, const ArrDsc& desc,
               SwapTable& table) {
  // The value can be as long as the header itself.
  std::string format(std::strlen(header) + 1, '\0');
  if (GetData("FORMAT", header, "%s", format.data()) == 0 || format[0] == '\0') {
    if (desc.elmsz == 4) {
      table.entry[0] = 4;  // one reversed 4-byte word
      table.entry[1] = 0;
      return 1;
    }
    return ArrReport(status, ArrCode::kSwapMissing);
  }
  format.resize(std::strlen(format.c_str()));
  if (format.size() > static_cast<std::size_t>(kFormatMax))
    return ArrReport(status, ArrCode::kSwapTooLong,
                     format.substr(0, kFormatMax).c_str());
  const char* text = format.c_str();
  auto fail = [&](ArrCode code) {
    table.entry[0] = 0;
    return ArrReport(status, code, text);
  };

  int entries = 0;
  long long total = 0;
  for (const char* p = std::strchr(text, '%'); p != nullptr;
       p = std::strchr(p, '%')) {
    ++p;
    long count = 1;
    if (*p == '[') {
      const char* close = std::strchr(p + 1, ']');
      if (close == nullptr) return fail(ArrCode::kSwapNoBracket);
      if (scan_int(p + 1, &count) == nullptr || count < 1)
        return fail(ArrCode::kSwapBadCount);
      p = close + 1;
    }
    if (*p == '(') {
      const char* close = std::strchr(p + 1, ')');
      if (close == nullptr) return fail(ArrCode::kSwapNoParen);
      p = close + 1;
    }
    long width = 0;
    p = scan_int(p, &width);
    if (p == nullptr) return fail(ArrCode::kSwapNoWidth);
    p += std::strspn(p, "+-.0123456789");
    if (*p == '\0') return fail(ArrCode::kSwapEndAfterWidth);
    int size_letter = -1;
    switch (*p) {
      case 'b': size_letter = 1; break;
      case 'h': size_letter = 2; break;
      case 'l': size_letter = 4; break;
      case 'L': size_letter = 0; break;
      default: break;
    }
    if (size_letter >= 0) {
      ++p;
      if (*p == '\0') return fail(ArrCode::kSwapEndAfterSize);
    }
    long size = field_size(*p, size_letter, width);
    if (size == 0) return fail(ArrCode::kSwapBadConversion);
    ++p;
    if (count > kSwapTableMax - entries) return fail(ArrCode::kSwapTooManyFields);
    for (long i = 0; i < count; ++i)
      table.entry[entries++] = static_cast<std::int32_t>(size);
    total += static_cast<long long>(count) * std::labs(size);
  }
  table.entry[entries] = 0;
  if (total != desc.elmsz) return fail(ArrCode::kSwapTotal);
  return entries;
}

void SwapBytes(const SwapTable& table, unsigned char* element) {
  for (const std::int32_t* s = table.entry; *s != 0; ++s) {
    if (*s < 0) {
      element -= *s;
      continue;
    }
    for (std::int32_t i = 0, j = *s - 1; i < j; ++i, --j) {
      unsigned char c = element[i];
      element[i] = element[j];
      element[j] = c;
    }
    element += *s;
  }
}
