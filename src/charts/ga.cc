// GA: one axis of a chart along an edge of the user window (axis line or
// frame, ticks or grid lines, numeric or date labels, a title) on linear,
// logarithmic and date-time scales. GG: the interpreter's linear or
// logarithmic mapping of x and y.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "charts/charts.h"
#include "charts/charts_internal.h"
#include "charts/charts_time.h"
#include "context/run_context.h"
#include "fields/fields.h"
#include "hpgl/hpgl.h"

namespace {

// Bits of item 1, and the letters that stand for them in a word.
constexpr int kVertical = 1;   // y
constexpr int kFrame = 2;      // l: frame and grid lines
constexpr int kMirrored = 4;   // m: labels on the other side of the axis
constexpr int kOtherEdge = 8;  // o: the axis lies at the other window edge

// A tick walk never draws more than kMaxTicks ticks nor visits more than
// kMaxWalkSteps tick positions (those below the range included). Linear
// ticks stay near 100 per axis and logarithmic ones below 600 over the whole
// float range; only date-time axes with fine steps come near the limits:
// 10000 ticks cover 27 years of daily ticks, and 100000 positions a day of
// one-second steps below the first tick in range. At most some 80000
// commands are emitted, however large the range and small the step.
constexpr int kMaxTicks = 10000;
constexpr int kMaxWalkSteps = 100000;

// A label, the label format and a date text are at most this long.
constexpr std::size_t kLabelMax = 79;
// Above this many linear ticks the axis gets ticks in tenths of its range.
constexpr double kMaxLinearTicks = 100;
// Ends of the range widened by this part of the step (or log range), so
// that ticks at the very ends are drawn.
constexpr double kEndMargin = 0.000001;
// Date-time steps with a meaning of their own.
constexpr double kMonthly = -31;
constexpr double kDaily = -1;
// Millimetres to points, for the label font size.
constexpr double kPointsPerMm = 2.835270768358378;

/// Everything GA gathers before it draws.
struct Axis {
  int flags = 0;
  double stepSigned = 0;  // as written; only date-time axes heed the sign
  double step = 0;        // user units (days on date-time axes), > 0
  bool logTicks = false;
  const double* multipliers = nullptr;  // logarithmic multiplier set
  int count = 0;                        // its length
  double factor = 1;                    // applied to values before formatting
  std::string format;                   // label format proper; empty: no labels
  std::string title;                    // empty: no title
  bool dateTime = false;
};

constexpr double kSet1[] = {1};
constexpr double kSet2[] = {1, 3};
constexpr double kSet3[] = {1, 2, 5};
constexpr double kSet6[] = {1, 1.5, 2, 3, 5, 7};

/// Formats a numeric label with a format that passed ChartValueFormatOk; with
/// the decimal comma every "." becomes ",".
std::string value_label(const Axis& axis, double value, bool decimalComma) {
  if (axis.format.empty()) return {};
  // A zero factor or tick must not read "-0".
  if (value == 0) value = 0;
  char text[kLabelMax + 1] = {};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  if (std::snprintf(text, sizeof text, axis.format.c_str(), value) < 0) text[0] = '\0';
#pragma GCC diagnostic pop
  if (decimalComma) std::replace(text, text + std::strlen(text), '.', ',');
  return text;
}

/// Reads items 1 to 4; false when GA has nothing to draw.
bool read_axis(const char* text, Axis& axis) {
  ItemSplitter items(text);
  const char* item = items.Next();
  if (item == nullptr) return false;
  if (!ReadItemInt(item, axis.flags)) {
    const char letters[] = "ylmo";
    for (int bit = 0; bit < 4; ++bit) {
      if (std::strchr(item, letters[bit]) != nullptr) axis.flags |= 1 << bit;
    }
  }

  item = items.Next();
  if (item == nullptr) return false;
  axis.logTicks = item[0] == '/';
  if (!ReadItemDouble(axis.logTicks ? item + 1 : item, axis.stepSigned)) return false;
  axis.step = std::fabs(axis.stepSigned);
  if (axis.step == 0) return false;
  if (axis.logTicks) {
    const double v = axis.stepSigned;
    if (v < 2) {
      axis.multipliers = kSet1;
      axis.count = 1;
    } else if (v < 3) {
      axis.multipliers = kSet2;
      axis.count = 2;
    } else if (v < 6) {
      axis.multipliers = kSet3;
      axis.count = 3;
    } else {
      axis.multipliers = kSet6;
      axis.count = 6;
    }
  }

  item = items.Next();
  if (item == nullptr) return true;
  // A longer format is cut to the label length; it is checked after the cut.
  const std::string token(item, strnlen(item, kLabelMax));
  axis.format = token;
  if (token.compare(0, 3, "%(*") == 0 || token.compare(0, 3, "%(/") == 0) {
    float f = 0;
    if (ReadItemFloat(token.c_str() + 3, f)) {
      axis.factor = f;
      if (token[2] == '/' && f != 0) {
        // The reciprocal as a float, unless a tiny factor makes it overflow.
        const float inverse = 1.0f / f;
        axis.factor = std::isfinite(inverse) ? inverse : 1.0 / f;
      }
    }
    const std::size_t paren = token.find(')');
    if (paren != std::string::npos) axis.format = "%" + token.substr(paren + 1);
  }
  const char* rest = items.Rest();
  axis.title.assign(rest, std::strcspn(rest, "\n"));
  return true;
}

/// Emits "CP <before><offset><after>", the offset with two decimals.
void emit_cp(PlotState& ps, const char* before, double offset, const char* after) {
  NumText command;
  HpglEmit(ps, command.Add("CP ").Add(before).Fixed(offset, 2).Add(after));
}

/// Emits "PU x,y" or "PD x,y".
void move(PlotState& ps, const char* mnemonic, double x, double y) {
  NumText command;
  HpglEmit(ps, command.Add(mnemonic).Add(' ').Fixed(x, 3).Add(',').Fixed(y, 3));
}

/// Tick positions of one axis: linear, logarithmic or date-time steps from
/// the first tick, bounded by kMaxTicks and kMaxWalkSteps.
class TickWalk {
 public:
  /// `single`: ticks are 32-bit floats (the vertical axis).
  TickWalk(const Axis& axis, DateParts& dp, double first, double hi, bool single)
      : axis_(axis), dp_(dp), single_(single), first_(first), hi_(hi),
        t_(single ? static_cast<float>(first) : first) {}

  double Tick() const { return t_; }
  /// True while there is a tick to look at.
  bool Going() const {
    return t_ <= hi_ && visited_ < kMaxWalkSteps && drawn_ < kMaxTicks;
  }
  void CountDrawn() { ++drawn_; }
  /// Moves to the next tick. A next tick that is not above this one
  /// (rounding, overflow) ends the walk.
  void Advance() {
    ++visited_;
    double next = 0;
    if (axis_.dateTime && axis_.stepSigned == kMonthly) {
      if (++dp_.month > 12) {
        dp_.month = 1;
        ++dp_.year;
      }
      char date[kLabelMax + 1];
      std::snprintf(date, sizeof date, "%04d-%02d-%02d", dp_.year, dp_.month, 1);
      next = TimeParse(dp_, date);
    } else if (axis_.dateTime) {
      next = t_ + axis_.step;
      (void)TimeFormat(dp_, next);
    } else if (axis_.logTicks) {
      if (++index_ == axis_.count) {
        index_ = 0;
        decade_ *= 10;
      }
      next = decade_ * axis_.multipliers[index_] * first_;
    } else {
      next = t_ + axis_.step;
    }
    if (single_) next = static_cast<float>(next);
    if (!(next > t_) || !std::isfinite(next)) {
      visited_ = kMaxWalkSteps;
      return;
    }
    t_ = next;
  }

 private:
  const Axis& axis_;
  DateParts& dp_;
  bool single_;
  double first_;
  double hi_;
  double t_;
  int index_ = 0;
  double decade_ = 1;
  int visited_ = 0;
  int drawn_ = 0;
};

/// The date label of the current tick, from DateParts.
std::string date_label(const Axis& axis, const DateParts& dp) {
  char text[kLabelMax + 1];
  if (axis.stepSigned == kMonthly) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", dp.year, dp.month, 1);
  } else if (axis.stepSigned == kDaily) {
    std::snprintf(text, sizeof text, "%02d-%02d", dp.month, dp.day);
  } else {
    std::snprintf(text, sizeof text, "%02d-%02d.%02d::", dp.month, dp.day, dp.hour);
  }
  return text;
}

/// Ticks, labels and title of a vertical axis.
void draw_vertical(RunContext& ctx, const Axis& axis, double first, double lo, double hi,
                   double mid, bool walk) {
  PlotState& ps = ctx.plot;
  const UserView& v = ctx.view;
  const bool labels = !axis.format.empty();
  const bool mirrored = (axis.flags & kMirrored) != 0;
  // Labels end left of their point, or start right of it when mirrored.
  double offset = labels ? -0.6 : 0.0;
  if (mirrored) offset = labels ? 0.6 : 0.0;
  HpglInterpret(ps, "LO", mirrored ? "12" : "18");

  const bool other = (axis.flags & kOtherEdge) != 0;
  const float at = other ? v.X2 : v.X1;
  float tickEnd = other ? v.X1 : v.X2;
  if ((axis.flags & kFrame) == 0) {
    move(ps, "PU", at, v.Y1);
    move(ps, "PD", at, v.Y2);
    tickEnd = at;
  }

  std::size_t longest = 0;
  if (walk) {
    TickWalk ticks(axis, ctx.dates, first, hi, /*single=*/true);
    for (; ticks.Going(); ticks.Advance()) {
      const double t = ticks.Tick();
      if (t < lo) continue;
      ticks.CountDrawn();
      move(ps, "PU", at, t);
      emit_cp(ps, "", offset, ",0");
      move(ps, "PD", tickEnd, t);
      if (!labels) continue;
      const std::string label = value_label(axis, axis.factor * t, ctx.drv.decimalComma != 0);
      longest = std::max(longest, label.size());
      move(ps, "PU", at, t);
      emit_cp(ps, "", offset, ",0");
      HpglInterpret(ps, "LB", label.c_str());
    }
  }

  // The title runs upwards beside the labels.
  if (!axis.title.empty()) {
    HpglInterpret(ps, "LO", "5");
    double d = static_cast<double>(longest) + 2.5;
    if (offset < 0) d = -d;
    move(ps, "PU", at, mid);
    emit_cp(ps, "", d + offset, ",0.0");
    HpglInterpret(ps, "DI", "0,1");
    HpglInterpret(ps, "LB", axis.title.c_str());
    HpglInterpret(ps, "DI", "1,0");
  }
  HpglInterpret(ps, "LO", "1");
}

/// Ticks, labels and title of a horizontal axis.
void draw_horizontal(RunContext& ctx, const Axis& axis, double first, double lo,
                     double hi, double mid, bool walk, int labelEvery) {
  PlotState& ps = ctx.plot;
  const UserView& v = ctx.view;
  const bool labels = !axis.format.empty();
  const bool mirrored = (axis.flags & kMirrored) != 0;
  // Labels hang below their point, or stand above it when mirrored.
  double offset = labels ? -0.25 : 0.0;
  if (mirrored) offset = labels ? 0.25 : 0.0;
  HpglInterpret(ps, "LO", mirrored ? "14" : "16");

  const bool other = (axis.flags & kOtherEdge) != 0;
  const float at = other ? v.Y2 : v.Y1;
  float tickEnd = other ? v.Y1 : v.Y2;
  if ((axis.flags & kFrame) == 0) {
    move(ps, "PU", v.X1, at);
    move(ps, "PD", v.X2, at);
    tickEnd = at;
  }

  if (walk) {
    DateParts& dp = ctx.dates;
    TickWalk ticks(axis, dp, first, hi, /*single=*/false);
    int counter = labelEvery;
    for (; ticks.Going(); ticks.Advance()) {
      const double t = ticks.Tick();
      if (t < lo) continue;
      ticks.CountDrawn();
      move(ps, "PU", t, at);
      move(ps, "PD", t, tickEnd);
      if (labels && counter >= labelEvery) {
        counter = 0;
        const std::string label =
            axis.dateTime ? date_label(axis, dp)
                          : value_label(axis, axis.factor * t, ctx.drv.decimalComma != 0);
        move(ps, "PU", t, at);
        emit_cp(ps, "0,", offset, "");
        move(ps, "PD", t, tickEnd);
        move(ps, "PU", t, at);
        emit_cp(ps, "0,", offset, "");
        HpglInterpret(ps, "LB", label.c_str());
      }
      ++counter;
    }
  }

  if (!axis.title.empty()) {
    HpglInterpret(ps, "LO", "5");
    const double s = offset < 0 ? -1.0 : 1.0;
    move(ps, "PU", mid, at);
    emit_cp(ps, "0.0,", s * 1.5 + offset, "");
    HpglInterpret(ps, "LB", axis.title.c_str());
  }
  HpglInterpret(ps, "LO", "1");
}

/// How many ticks apart labels of `sampleLength` characters stand on a
/// horizontal axis so that they do not overlap: 1 + the truncated quotient
/// of half the label width and the tick distance, both in points. A scale of
/// zero or a reversed window cannot make the quotient leave [-1, kMaxTicks].
int label_every(std::size_t sampleLength, double fontPt, double ptPerX, double step) {
  double q = (0.5 * static_cast<double>(sampleLength) * fontPt) / (ptPerX * step);
  if (std::isnan(q)) q = 0;
  q = std::clamp(q, -1.0, static_cast<double>(kMaxTicks));
  return 1 + static_cast<int>(q);
}

}  // namespace

void CmdGA(RunContext& ctx, char* text) {
  UserView& v = ctx.view;
  PlotState& ps = ctx.plot;
  // While the user view is on, its captured window stays the axis window.
  if (v.mode < 1) {
    PlotQuery(ps, "X1", v.X1);
    PlotQuery(ps, "X2", v.X2);
    PlotQuery(ps, "Y1", v.Y1);
    PlotQuery(ps, "Y2", v.Y2);
  }
  float charW = 0;
  PlotQuery(ps, "Cw", charW);
  const double fontPt = charW * 25.0 * kPointsPerMm;

  Axis axis;
  if (!read_axis(text, axis)) return;
  const bool vertical = (axis.flags & kVertical) != 0;
  axis.dateTime = !vertical && axis.format.find('t') != std::string::npos;
  // A user's format goes to printf only after the check; dates have forms of
  // their own.
  if (!axis.format.empty() && !axis.dateTime && !ChartValueFormatOk(axis.format.c_str())) return;

  HpglInterpret(ps, "PA", "");
  if ((axis.flags & kFrame) != 0) {
    move(ps, "PU", v.X1, v.Y1);
    move(ps, "PD", v.X2, v.Y1);
    move(ps, "PD", v.X2, v.Y2);
    move(ps, "PD", v.X1, v.Y2);
    move(ps, "PD", v.X1, v.Y1);
  }

  double lo = vertical ? std::min(v.Y1, v.Y2) : std::min(v.X1, v.X2);
  double hi = vertical ? std::max(v.Y1, v.Y2) : std::max(v.X1, v.X2);
  double mid = (lo + hi) * 0.5;
  if (vertical ? ps.logY : ps.logX) {
    if (lo <= 0) return;
    mid = std::sqrt(lo * hi);
  }

  // The first tick, the widened range and a sample label for the spacing.
  // Without a first tick (see below) only the axis line and the title stay.
  bool walk = true;
  double first = lo;
  std::string sample;
  DateParts& dp = ctx.dates;
  if (axis.dateTime) {
    // Durations and the infinities have no calendar date to start from.
    if (lo < kFirstDate || lo >= kPlusInfinity) {
      walk = false;
    } else {
      (void)TimeFormat(dp, lo);
      lo = std::floor(lo) + dp.hour / 24.0;
      char date[kLabelMax + 1];
      if (axis.stepSigned == kMonthly) {
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", dp.year, dp.month, 1);
      } else {
        std::snprintf(date, sizeof date, "%04d-%02d-%02d.00:00:00", dp.year, dp.month,
                      dp.day);
      }
      first = TimeParse(dp, date);
      if (axis.stepSigned < 0) {
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", dp.year, dp.month, 1);
      } else {
        std::snprintf(date, sizeof date, "%02d-%02d.%02d::", dp.month, dp.day, dp.hour);
      }
      sample = date;
    }
  } else if (axis.logTicks) {
    // Logarithmic ticks need a range above 0.
    if (lo <= 0) {
      walk = false;
    } else {
      const double e = (std::log(hi) - std::log(lo)) * kEndMargin;
      first = std::pow(10.0, std::floor((std::log(lo) - e) / std::log(10.0)));
      if (first > lo) first /= 10;
      hi = std::exp(std::log(hi) + e);
      lo = std::exp(std::log(lo) - e);
      sample = value_label(axis, axis.factor * lo, false);
    }
  } else {
    first = std::floor(lo / axis.step) * axis.step;
    // A step so small that lo / step overflows starts the walk at lo.
    if (!std::isfinite(first)) first = lo;
    if ((hi - lo) / axis.step > kMaxLinearTicks) axis.step = (hi - lo) * 0.1;
    const double e = axis.step * kEndMargin;
    lo -= e;
    hi += e;
    sample = value_label(axis, axis.factor * lo, false);
  }

  if (vertical) {
    draw_vertical(ctx, axis, first, lo, hi, mid, walk);
  } else {
    const int labelEvery =
        axis.logTicks ? 1 : label_every(sample.size(), fontPt, ps.ptPerX, axis.step);
    draw_horizontal(ctx, axis, first, lo, hi, mid, walk, labelEvery);
  }
}

void CmdGG(RunContext& ctx, char* text) {
  // Every word counts, so a later one wins; unknown words are ignored.
  ItemSplitter items(text);
  for (const char* word = items.Next(); word != nullptr; word = items.Next()) {
    if (std::strcmp(word, "xlog") == 0) {
      ctx.plot.logX = true;
    } else if (std::strcmp(word, "ylog") == 0) {
      ctx.plot.logY = true;
    } else if (std::strcmp(word, "xlin") == 0) {
      ctx.plot.logX = false;
    } else if (std::strcmp(word, "ylin") == 0) {
      ctx.plot.logY = false;
    }
  }
}
