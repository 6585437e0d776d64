// Polyline encoded (PE): pen moves, lines and pen changes packed into base-64
// or base-32 numbers. The points go through the same pen-motion cores as PU
// and PD, so pen, line type, width, clipping and polygon mode all apply.
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "hpgl/hpgl_internal.h"

namespace {

// Numbers wider than this are lost: a plotter's coordinates are 32-bit.
constexpr std::uint64_t kNumberLimit = std::uint64_t{1} << 32;
// Fractional bits a plotter accepts.
constexpr int kFractionMax = 26;

enum class Event { kPair, kPen, kEnd };

// Decodes a PE text item by item. Bytes outside the digit ranges and the
// flags are skipped, as a plotter skips them.
class PeDecoder {
 public:
  explicit PeDecoder(const char* text)
      : p_(reinterpret_cast<const unsigned char*>(text)) {}

  // Decodes up to the next complete pair or pen number; the item stays
  // available until Take().
  Event Peek() {
    if (!taken_) return event_;
    event_ = decode();
    taken_ = event_ == Event::kEnd;
    return event_;
  }
  void Take() { taken_ = true; }

  double x() const { return x_; }
  double y() const { return y_; }
  bool penUp() const { return pairUp_; }
  bool absolute() const { return pairAbs_; }
  int pen() const { return pen_; }

 private:
  enum class Expect { kX, kY, kPen, kFraction };

  Event decode() {
    for (;;) {
      unsigned c = *p_;
      if (c == 0) return Event::kEnd;
      ++p_;
      if (sevenBit_) c &= 0x7f;
      int digit = -1;
      bool last = false;
      if (!sevenBit_) {
        if (c >= 63 && c <= 126) digit = static_cast<int>(c - 63);
        else if (c >= 191 && c <= 254) digit = static_cast<int>(c - 191), last = true;
      } else {
        if (c >= 63 && c <= 94) digit = static_cast<int>(c - 63);
        else if (c >= 95 && c <= 126) digit = static_cast<int>(c - 95), last = true;
      }
      if (digit >= 0) {
        // Past 36 bits the number is lost anyway; the shift stops growing
        // there, however long a number that never ends runs.
        if (shift_ <= 36) {
          acc_ |= static_cast<std::uint64_t>(digit) << shift_;
          shift_ += sevenBit_ ? 5 : 6;
        } else if (digit != 0) {
          overflow_ = true;
        }
        if (last) {
          const Event e = finish_number();
          if (e != Event::kEnd) return e;
        }
        continue;
      }
      const unsigned flag = c & 0x7f;
      if (flag == ':' || flag == '<' || flag == '>' || flag == '=' || flag == '7') {
        // A flag cuts what was incomplete: a number, the x of a pair, or a
        // flag still waiting for its value.
        drop_partial();
        switch (flag) {
          case ':': expect_ = Expect::kPen; break;
          case '>': expect_ = Expect::kFraction; break;
          case '<': up_ = true; break;
          case '=': abs_ = true; break;
          default: sevenBit_ = true; break;
        }
      }
    }
  }

  void drop_partial() {
    acc_ = 0;
    shift_ = 0;
    overflow_ = false;
    expect_ = Expect::kX;
  }

  // One number is complete; returns the item it completes, or kEnd when
  // more is needed.
  Event finish_number() {
    const bool lost = overflow_ || acc_ >= kNumberLimit;
    overflow_ = false;
    const std::uint64_t raw = acc_;
    acc_ = 0;
    shift_ = 0;
    // Sign in the lowest bit.
    const auto magnitude = static_cast<std::int64_t>(raw >> 1);
    const std::int64_t value = (raw & 1) ? -magnitude : magnitude;
    switch (expect_) {
      case Expect::kPen:
        expect_ = Expect::kX;
        if (lost) return Event::kEnd;
        pen_ = static_cast<int>(value);
        return Event::kPen;
      case Expect::kFraction:
        expect_ = Expect::kX;
        if (!lost && value >= -kFractionMax && value <= kFractionMax) {
          fraction_ = static_cast<int>(value);
        }
        return Event::kEnd;
      case Expect::kX:
        xLost_ = lost;
        xRaw_ = value;
        expect_ = Expect::kY;
        return Event::kEnd;
      case Expect::kY:
        break;
    }
    expect_ = Expect::kX;
    const bool up = up_, abs = abs_;
    up_ = abs_ = false;
    // A lost number loses its pair, and with it the flags that led it.
    if (lost || xLost_) return Event::kEnd;
    x_ = static_cast<double>(xRaw_);
    y_ = static_cast<double>(value);
    // Most files have no fractional bits; ldexp by 0 would give the same.
    if (fraction_ != 0) {
      x_ = std::ldexp(x_, -fraction_);
      y_ = std::ldexp(y_, -fraction_);
    }
    pairUp_ = up;
    pairAbs_ = abs;
    return Event::kPair;
  }

  const unsigned char* p_;
  bool sevenBit_ = false;
  int fraction_ = 0;
  bool up_ = false, abs_ = false;
  Expect expect_ = Expect::kX;
  std::uint64_t acc_ = 0;
  int shift_ = 0;
  bool overflow_ = false;
  std::int64_t xRaw_ = 0;
  bool xLost_ = false;

  Event event_ = Event::kEnd;
  bool taken_ = true;
  double x_ = 0, y_ = 0;
  bool pairUp_ = false, pairAbs_ = false;
  int pen_ = 0;
};

// The pairs of one run: consecutive pairs with the same pen state and the
// same absolute or relative form, as one PU or PD would take them.
class RunPairs : public PairSource, public FloatPairSource {
 public:
  RunPairs(PeDecoder& decoder, bool up, bool absolute)
      : d_(decoder), up_(up), abs_(absolute) {}
  bool Next(double& x, double& y) override {
    if (!more()) return false;
    x = d_.x();
    y = d_.y();
    d_.Take();
    return true;
  }
  bool Next(float& x, float& y) override {
    if (!more()) return false;
    x = static_cast<float>(d_.x());
    y = static_cast<float>(d_.y());
    d_.Take();
    return true;
  }

  // Drops the pairs of the run that were not taken.
  void Drain() {
    while (more()) d_.Take();
  }

 private:
  bool more() {
    return d_.Peek() == Event::kPair && d_.penUp() == up_ && d_.absolute() == abs_;
  }
  PeDecoder& d_;
  bool up_, abs_;
};

}  // namespace

// Polyline encoded: pairs are relative and drawn with the pen down unless a
// flag says otherwise; afterwards the pen stays as the last pair left it and
// the plotting mode (PA or PR) is restored.
void HpglPE(PlotState& ps, const char* text) {
  // The copy line keeps its ";", as PE's text rule asks (text_rules.h).
  HandlerFrame frame(ps, "PE", text);
  const bool relMode = ps.relMode;
  PeDecoder decoder(frame.text());
  for (Event e = decoder.Peek(); e != Event::kEnd; e = decoder.Peek()) {
    if (e == Event::kPen) {
      decoder.Take();
      char number[16];
      std::snprintf(number, sizeof number, "%d", decoder.pen());
      HpglSP(ps, number);
      continue;
    }
    RunPairs run(decoder, decoder.penUp(), decoder.absolute());
    ps.relMode = !decoder.absolute();
    if (decoder.penUp()) {
      PlotPenUp(ps, static_cast<FloatPairSource&>(run));
    } else {
      PlotPenDown(ps, static_cast<PairSource&>(run));
    }
    // A full polygon buffer ends a run before its pairs are all taken;
    // they are dropped, as PU and PD drop theirs.
    run.Drain();
  }
  ps.relMode = relMode;
}
