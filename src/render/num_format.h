// Number text for every number korvid writes: PostScript, the HP-GL copy and
// the console. Each function gives exactly the bytes of the printf conversion
// it names, for every value (rounding ties, negative zero, "inf", "nan"), but
// without printf's cost: the digits come from std::to_chars, which rounds the
// exact binary value as glibc does.
#ifndef KORVID_RENDER_NUM_FORMAT_H_
#define KORVID_RENDER_NUM_FORMAT_H_

#include <cstddef>

/// Room for the longest text of one call with a width and a precision of at
/// most kNumMaxDigits: a fixed-point double near 1.8e308 has 309 integer
/// digits.
constexpr int kNumMaxDigits = 40;
constexpr std::size_t kNumTextMax = 320 + 2 * kNumMaxDigits;

/// printf("%<width>.<precision>f", value) into `out` (kNumTextMax bytes, no
/// terminating NUL); returns the length. Width and precision are held within
/// 0..kNumMaxDigits.
std::size_t NumFixed(char* out, double value, int precision, int width = 1);
/// The double that reading back printf("%.<precision>f", value) gives:
/// `value` rounded to `precision` decimals exactly as the text rounds it,
/// without making and reading the text for ordinary magnitudes.
double NumRounded(double value, int precision);
/// printf("%<width>.<precision>e", value), as NumFixed.
std::size_t NumExp(char* out, double value, int precision, int width = 1);
/// printf("%<width>.<digits>d", value) for an int or a long, as NumFixed.
std::size_t NumInt(char* out, long long value, int width = 1, int digits = 1);

/// A text of at most 3999 characters built piece by piece, cut like
/// snprintf into a 4000-byte buffer when longer. Lives on the stack, so
/// formatting a line allocates nothing.
class NumText {
 public:
  static constexpr std::size_t kCapacity = 4000;

  NumText() { buf_[0] = '\0'; }
  NumText(const NumText&) = delete;
  NumText& operator=(const NumText&) = delete;

  NumText& Add(const char* text);
  NumText& Add(const char* text, std::size_t size);
  NumText& Add(char c);
  /// "%<width>.<precision>f", "%<width>.<precision>e" and "%<width>.<digits>d".
  NumText& Fixed(double value, int precision, int width = 1);
  NumText& Exp(double value, int precision, int width = 1);
  NumText& Int(long long value, int width = 1, int digits = 1);

  const char* c_str() const { return buf_; }
  std::size_t size() const { return size_; }
  NumText& Clear() {
    size_ = 0;
    buf_[0] = '\0';
    return *this;
  }

 private:
  char buf_[kCapacity];
  std::size_t size_ = 0;
};

#endif  // KORVID_RENDER_NUM_FORMAT_H_
