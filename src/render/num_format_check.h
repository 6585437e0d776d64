// Differential check of the number formatter against snprintf: values drawn to
// hit rounding ties, boundaries near powers of ten, negative zero, denormals,
// the writer's limit of 1e9, non-finite values and random doubles and floats of
// every magnitude, for every conversion korvid writes. Shared by the unit test
// (a quick size) and korvid_numcheck (any size, for the benchmark).
#ifndef KORVID_RENDER_NUM_FORMAT_CHECK_H_
#define KORVID_RENDER_NUM_FORMAT_CHECK_H_

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "render/num_format.h"

namespace num_check {

enum class Kind { kFixed, kExp, kInt };

struct Conversion {
  Kind kind;
  int width;
  int precision;  // digits after the point, or the minimum digits of an integer
};

/// Every conversion korvid writes numbers with.
inline const std::vector<Conversion>& Conversions() {
  static const std::vector<Conversion> kAll = {
      {Kind::kFixed, 1, 0},  {Kind::kFixed, 1, 1},  {Kind::kFixed, 1, 2},
      {Kind::kFixed, 1, 3},  {Kind::kFixed, 1, 4},  {Kind::kFixed, 1, 5},
      {Kind::kFixed, 2, 2},  {Kind::kFixed, 2, 3},  {Kind::kFixed, 10, 6},
      {Kind::kExp, 10, 3},   {Kind::kInt, 1, 1},    {Kind::kInt, 2, 1},
      {Kind::kInt, 3, 1},    {Kind::kInt, 1, 2},
  };
  return kAll;
}

inline std::string Name(const Conversion& c) {
  std::string name = "%" + std::to_string(c.width) + "." + std::to_string(c.precision);
  return name + (c.kind == Kind::kFixed ? "f" : c.kind == Kind::kExp ? "e" : "d");
}

/// Values that land on or next to the rounding points of `precision` decimals.
class ValueSource {
 public:
  ValueSource(std::uint64_t seed, int precision) : rng_(seed), precision_(precision) {
    const double fixed[] = {0.0,     -0.0,     0.5,      1.5,      2.5,     -0.5,
                            -2.5,    9.5,      99.5,     999.5,    9.99995, 0.00005,
                            0.0005,  0.005,    0.05,     0.125,    0.375,   -0.125,
                            1e9,     -1e9,     1e9 - 0.5, 999999999.5, 4.9406564584124654e-324,
                            -4.9406564584124654e-324, 2.2250738585072014e-308,
                            std::numeric_limits<double>::max(),
                            -std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN(),
                            -std::numeric_limits<double>::quiet_NaN()};
    for (double v : fixed) {
      pending_.push_back(v);
      pending_.push_back(std::nextafter(v, 0.0));
      pending_.push_back(std::nextafter(v, v < 0 ? -INFINITY : INFINITY));
    }
    // Powers of ten and the points just below them where rounding carries.
    for (int e = -12; e <= 22; ++e) {
      const double p = std::pow(10.0, e);
      const double carry = p - 0.5 * std::pow(10.0, -precision_);
      for (double v : {p, -p, carry, -carry}) {
        pending_.push_back(v);
        pending_.push_back(std::nextafter(v, 0.0));
        pending_.push_back(std::nextafter(v, INFINITY));
      }
    }
  }

  double Next() {
    if (!pending_.empty()) {
      const double v = pending_.back();
      pending_.pop_back();
      return v;
    }
    const std::uint64_t r = rng_();
    const double sign = (r & 1) ? -1.0 : 1.0;
    switch ((r >> 1) % 16) {
      case 0:
      case 1:
      case 2: {  // k / 2^n: exact binary values, many of them exact ties
        const int n = static_cast<int>((r >> 8) % 24);
        const double k = static_cast<double>((r >> 16) % (1u << 30));
        return sign * std::ldexp(k, -n);
      }
      case 3:
      case 4:
      case 5: {  // m.xxx5 at this precision (rarely exact), and its neighbours
        const double scale = std::pow(10.0, precision_);
        const double m = static_cast<double>((r >> 8) % 2000000000u);
        const double tie = (m + 0.5) / scale;
        const int step = static_cast<int>((r >> 60) % 3);
        const double v = step == 0 ? tie : std::nextafter(tie, step == 1 ? 0.0 : INFINITY);
        return sign * v;
      }
      case 6:
      case 7: {  // one decimal more than printed, ending in 5, small numbers
        const double scale = std::pow(10.0, precision_ + 1);
        return sign * static_cast<double>(((r >> 8) % 100000u) * 10 + 5) / scale;
      }
      case 8:
      case 9:
      case 10: {  // page-sized coordinates as the writer gets them
        std::uniform_real_distribution<double> page(-2000.0, 2000.0);
        return page(rng_);
      }
      case 11:
      case 12: {  // every magnitude the writer lets through, log-uniform
        std::uniform_real_distribution<double> exponent(-20.0, 9.0);
        return sign * std::pow(10.0, exponent(rng_));
      }
      case 13:
      case 14: {  // random floats, as 32-bit values widened
        float f;
        const std::uint32_t bits = static_cast<std::uint32_t>(r >> 32);
        std::memcpy(&f, &bits, sizeof f);
        return static_cast<double>(f);
      }
      default: {  // random doubles of all magnitudes, NaN and infinities among them
        double d;
        const std::uint64_t bits = rng_();
        std::memcpy(&d, &bits, sizeof d);
        // Mostly within the range that prints short, so the check stays quick.
        if ((r >> 8) % 8 != 0 && std::isfinite(d) && std::fabs(d) > 1e22) {
          d = std::ldexp(d, -std::ilogb(d) + static_cast<int>((r >> 12) % 74));
        }
        return d;
      }
    }
  }

  long long NextInt() {
    const std::uint64_t r = rng_();
    switch (r % 4) {
      case 0: {
        const long long edges[] = {0, -1, 1, 9, 10, 99, 100, -9, -10, -99, -100,
                                   2147483647LL, -2147483647LL - 1};
        return edges[(r >> 8) % (sizeof edges / sizeof edges[0])];
      }
      case 1:
        return static_cast<long long>((r >> 8) % 2001) - 1000;
      default:
        return static_cast<long long>(static_cast<std::int32_t>(r >> 16));
    }
  }

 private:
  std::mt19937_64 rng_;
  int precision_;
  std::vector<double> pending_;
};

struct Result {
  std::uint64_t checked = 0;
  std::uint64_t mismatches = 0;
  std::string first;  // the first mismatch, readable
};

/// Compares `count` values of conversion `c` with snprintf.
inline void CheckConversion(const Conversion& c, std::uint64_t count, std::uint64_t seed,
                            Result& result) {
  ValueSource source(seed, c.precision);
  char expected[512];
  char got[kNumTextMax + 1];
  for (std::uint64_t i = 0; i < count; ++i) {
    std::size_t n = 0;
    int want = 0;
    double v = 0;
    long long k = 0;
    if (c.kind == Kind::kInt) {
      k = source.NextInt();
      want = std::snprintf(expected, sizeof expected, "%*.*lld", c.width, c.precision, k);
      n = NumInt(got, k, c.width, c.precision);
    } else {
      v = source.Next();
      if (c.kind == Kind::kFixed) {
        want = std::snprintf(expected, sizeof expected, "%*.*f", c.width, c.precision, v);
        n = NumFixed(got, v, c.precision, c.width);
      } else {
        want = std::snprintf(expected, sizeof expected, "%*.*e", c.width, c.precision, v);
        n = NumExp(got, v, c.precision, c.width);
      }
    }
    got[n] = '\0';
    ++result.checked;
    if (want < 0 || static_cast<std::size_t>(want) != n || std::strcmp(expected, got) != 0) {
      if (result.mismatches++ == 0) {
        char value[64];
        if (c.kind == Kind::kInt) {
          std::snprintf(value, sizeof value, "%lld", k);
        } else {
          std::snprintf(value, sizeof value, "%a", v);
        }
        result.first = Name(c) + " of " + value + ": printf \"" + expected + "\", got \"" +
                       got + "\"";
      }
    }
  }
}

/// All conversions, `count` values each.
inline Result CheckAll(std::uint64_t count, std::uint64_t seed) {
  Result result;
  std::uint64_t s = seed;
  for (const Conversion& c : Conversions()) CheckConversion(c, count, s++, result);
  return result;
}

}  // namespace num_check

#endif  // KORVID_RENDER_NUM_FORMAT_CHECK_H_
