// Number text without printf: std::to_chars gives the digits, this file adds
// printf's width padding and integer precision.
#include "render/num_format.h"

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int held(int n) { return n < 0 ? 0 : (n > kNumMaxDigits ? kNumMaxDigits : n); }

// Right-aligns the `len` characters at `out` in a field of `width` blanks.
std::size_t pad_left(char* out, std::size_t len, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  if (len >= w) return len;
  std::memmove(out + (w - len), out, len);
  std::memset(out, ' ', w - len);
  return w;
}

constexpr std::uint64_t kPow10[] = {1ULL,
                                    10ULL,
                                    100ULL,
                                    1000ULL,
                                    10000ULL,
                                    100000ULL,
                                    1000000ULL,
                                    10000000ULL,
                                    100000000ULL,
                                    1000000000ULL,
                                    10000000000ULL,
                                    100000000000ULL,
                                    1000000000000ULL,
                                    10000000000000ULL,
                                    100000000000000ULL,
                                    1000000000000000ULL,
                                    10000000000000000ULL,
                                    100000000000000000ULL,
                                    1000000000000000000ULL,
                                    10000000000000000000ULL};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes the `count` lowest decimal digits of `v` to end the text at `end`
// and drops them from `v`; returns where they begin.
template <typename U>
char* put_digits(char* end, U& v, int count) {
  for (; count >= 2; count -= 2) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (count != 0) {
    *--end = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return end;
}

// Writes `v` without leading zeros (at least one digit) to end at `end`.
template <typename U>
char* put_number(char* end, U v) {
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * (v % 100), 2);
    v /= 100;
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, kDigitPairs + 2 * v, 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

// value * 10^precision rounded to an integer as printf rounds it, for
// |value| < 2^34 and precision <= 9, where every intermediate fits in 128
// bits: value = m * 2^e, so value * 10^precision = m * 10^precision * 2^e,
// rounded to nearest with exact ties to even. False for other values.
inline bool scaled_integer(std::uint64_t bits, int precision, std::uint64_t& q) {
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  if (e > 34 - 53 || precision > 9) return false;
  unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPow10[precision];
  q = 0;
  // m * 10^9 < 2^83, so beyond a shift of 84 the value is below one half.
  if (-e < 84) {
    const int shift = -e;
    const unsigned __int128 whole = scaled >> shift;
    const unsigned __int128 rest = scaled - (whole << shift);
    const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    q = static_cast<std::uint64_t>(whole);
    if (rest > half || (rest == half && (q & 1) != 0)) ++q;
  }
  return true;
}

// "%1.<precision>f" from the integer of scaled_integer; false where that
// gives none.
bool fixed_by_integers(char* out, double value, int precision, std::size_t& len) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::uint64_t q = 0;
  if (!scaled_integer(bits, precision, q)) return false;
  // Written straight into `out`, right to left, so the length comes first:
  // at least one integer digit, then the fraction's `precision` digits.
  int count = precision + 1;
  while (count < 20 && q >= kPow10[count]) ++count;
  const bool negative = (bits >> 63) != 0;
  len = static_cast<std::size_t>(count + (negative ? 1 : 0) + (precision > 0 ? 1 : 0));
  char* p = out + len;
  // Most texts fit 32 bits, whose divisions by constants are cheaper.
  if (q <= UINT32_MAX) {
    auto small = static_cast<std::uint32_t>(q);
    if (precision > 0) {
      p = put_digits(p, small, precision);
      *--p = '.';
    }
    put_number(p, small);
  } else {
    if (precision > 0) {
      p = put_digits(p, q, precision);
      *--p = '.';
    }
    put_number(p, q);
  }
  if (negative) out[0] = '-';
  return true;
}

std::size_t float_text(char* out, double value, std::chars_format form, int precision,
                       int width) {
  // The buffer holds the longest fixed-point double, so this cannot fail.
  const std::to_chars_result r =
      std::to_chars(out, out + kNumTextMax, value, form, held(precision));
  return pad_left(out, static_cast<std::size_t>(r.ptr - out), held(width));
}

}  // namespace

std::size_t NumFixed(char* out, double value, int precision, int width) {
  std::size_t len = 0;
  if (fixed_by_integers(out, value, held(precision), len)) return pad_left(out, len, held(width));
  return float_text(out, value, std::chars_format::fixed, precision, width);
}

double NumRounded(double value, int precision) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  std::uint64_t q = 0;
  precision = held(precision);
  // Below 2^53 the integer is exact as a double and 10^precision (at most
  // 10^9) too, so one correctly rounded division gives the double nearest
  // to the decimal text, as reading the text would.
  if (scaled_integer(bits, precision, q) && q < (std::uint64_t{1} << 53)) {
    const double magnitude =
        static_cast<double>(q) / static_cast<double>(kPow10[precision]);
    return (bits >> 63) != 0 ? -magnitude : magnitude;
  }
  char text[kNumTextMax + 1];
  const std::size_t len = NumFixed(text, value, precision);
  text[len] = '\0';
  return std::strtod(text, nullptr);
}

std::size_t NumExp(char* out, double value, int precision, int width) {
  return float_text(out, value, std::chars_format::scientific, precision, width);
}

std::size_t NumInt(char* out, long long value, int width, int digits) {
  // Digits of the magnitude, right to left; unsigned so that LLONG_MIN works.
  char scratch[24];
  char* end = scratch + sizeof scratch;
  char* p = end;
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  while (magnitude != 0) {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  std::size_t count = static_cast<std::size_t>(end - p);
  const std::size_t minimum = static_cast<std::size_t>(held(digits));
  std::size_t len = 0;
  if (value < 0) out[len++] = '-';
  if (count < minimum) {
    std::memset(out + len, '0', minimum - count);
    len += minimum - count;
  }
  std::memcpy(out + len, p, count);
  len += count;
  return pad_left(out, len, held(width));
}

NumText& NumText::Add(const char* text, std::size_t size) {
  const std::size_t room = kCapacity - 1 - size_;
  if (size > room) size = room;
  std::memcpy(buf_ + size_, text, size);
  size_ += size;
  buf_[size_] = '\0';
  return *this;
}

NumText& NumText::Add(const char* text) { return Add(text, std::strlen(text)); }

NumText& NumText::Add(char c) { return Add(&c, 1); }

NumText& NumText::Fixed(double value, int precision, int width) {
  char number[kNumTextMax];
  return Add(number, NumFixed(number, value, precision, width));
}

NumText& NumText::Exp(double value, int precision, int width) {
  char number[kNumTextMax];
  return Add(number, NumExp(number, value, precision, width));
}

NumText& NumText::Int(long long value, int width, int digits) {
  char number[kNumTextMax];
  return Add(number, NumInt(number, value, width, digits));
}
