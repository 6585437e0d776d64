// Number text without printf: std::to_chars gives the digits, this file adds
// printf's width padding and integer precision.
#include "hpgl/num_format.h"

#include <charconv>
#include <cstring>

namespace {

// Clamps a requested width, precision or digit count into 0..kNumMaxDigits, so a negative request
// such as -3 becomes 0 and an oversized one is capped before any buffer arithmetic uses it.
int held(int n) { return n < 0 ? 0 : (n > kNumMaxDigits ? kNumMaxDigits : n); }

// Right-aligns the `len` characters at `out` in a field of `width` blanks.
std::size_t pad_left(char* out, std::size_t len, int width) {
  const std::size_t w = static_cast<std::size_t>(width);
  // A text already as wide as the field, or a width of 0, is left as it is.
  if (len >= w) return len;
  // The source and destination overlap, so memmove is needed: "7" in a width of 3 moves to out+2,
  // and out[0..1] become blanks, giving "  7".
  std::memmove(out + (w - len), out, len);
  std::memset(out, ' ', w - len);
  return w;
}

std::size_t float_text(char* out, double value, std::chars_format form, int precision,
                       int width) {
  // The buffer holds the longest fixed-point double, so this cannot fail.
  const std::to_chars_result r =
      std::to_chars(out, out + kNumTextMax, value, form, held(precision));
  // The length is r.ptr - out; to_chars writes no terminator, so callers must use the returned
  // size.
  return pad_left(out, static_cast<std::size_t>(r.ptr - out), held(width));
}

}  // namespace

std::size_t NumFixed(char* out, double value, int precision, int width) {
  return float_text(out, value, std::chars_format::fixed, precision, width);
}

std::size_t NumExp(char* out, double value, int precision, int width) {
  return float_text(out, value, std::chars_format::scientific, precision, width);
}

std::size_t NumInt(char* out, long long value, int width, int digits) {
  // Digits of the magnitude, right to left; unsigned so that LLONG_MIN works.
  char scratch[24];
  char* end = scratch + sizeof scratch;
  char* p = end;
  // For a negative value, 0 minus the unsigned cast wraps modulo 2^64 to the magnitude, with no
  // signed overflow even for LLONG_MIN.
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  // For value 0 this loop writes nothing and count stays 0, so any digit shown comes only from the
  // zero fill below.
  while (magnitude != 0) {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  }
  std::size_t count = static_cast<std::size_t>(end - p);
  const std::size_t minimum = static_cast<std::size_t>(held(digits));
  std::size_t len = 0;
  if (value < 0) out[len++] = '-';
  // The zero fill follows the sign and does not count it, as printf's precision does: -5 with
  // digits 3 gives "-005".
  if (count < minimum) {
    std::memset(out + len, '0', minimum - count);
    len += minimum - count;
  }
  std::memcpy(out + len, p, count);
  len += count;
  return pad_left(out, len, held(width));
}

NumText& NumText::Add(const char* text, std::size_t size) {
  // One byte is kept for the terminator; text beyond the room left is cut off without notice.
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
  // NumFixed leaves the digits unterminated; the size it returns tells Add how many bytes to copy.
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
