// The check every user-given value format passes before it reaches printf.
#include <cstring>

#include "charts/charts_internal.h"

namespace {

// Most digits in a width or a precision: enough for any table or label, and
// small enough that a value never needs an unbounded amount of padding.
constexpr int kMaxFormatDigits = 3;

// Skips up to kMaxFormatDigits digits; false when there are more.
bool skip_digits(const char*& p) {
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    if (++digits > kMaxFormatDigits) return false;
    ++p;
  }
  return true;
}

}  // namespace

bool ChartValueFormatOk(const char* format) {
  int conversions = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (*++p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    if (!skip_digits(p)) return false;
    if (*p == '.') {
      ++p;
      if (!skip_digits(p)) return false;
    }
    if (*p == '\0' || std::strchr("feEgG", *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}
