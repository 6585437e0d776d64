// GS: a marker symbol or a text label at each of a list of points, the points
// optionally joined by a line; and DrawSymbol, the marker drawer that the
// curve commands share.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "charts/charts.h"
#include "charts/charts_internal.h"
#include "context/run_context.h"
#include "fields/fields.h"
#include "hpgl/hpgl.h"

namespace {

// GS mode bits.
constexpr int kModeLabel = 4;   ///< item 1 is a text written at each point
constexpr int kModeLine = 8;    ///< every point after the first with the pen down
constexpr int kModeLimX = 16;   ///< x outside the window goes onto its edge
constexpr int kModeLimY = 32;   ///< y likewise

/// Longest GS item kept, in characters; longer items are cut.
constexpr std::size_t kMaxItemLength = 79;

/// One move of a symbol figure, in hundredths of the symbol's full width.
struct FigureMove {
  bool down;
  int dx, dy;
};

/// A closed figure, drawn from the point it marks.
struct Figure {
  int number;
  int moveCount;
  FigureMove moves[5];
};

constexpr Figure kFigures[] = {
    {1, 5, {{false, 0, 50}, {true, -50, -50}, {true, 50, -50}, {true, 50, 50}, {true, -50, 50}}},
    {2, 5, {{false, -50, 50}, {true, 0, -100}, {true, 100, 0}, {true, 0, 100}, {true, -100, 0}}},
    {3, 4, {{false, 0, 50}, {true, -50, -100}, {true, 100, 0}, {true, -50, 100}}},
    {4, 4, {{false, -50, 50}, {true, 50, -100}, {true, 50, 100}, {true, -100, 0}}},
};

/// Largest move of any figure, in table units.
constexpr float kLongestMove = 100.0f;

/// The items of a GS command, each cut to kMaxItemLength characters. The
/// splitter keeps its own copy and position, so HP-GL emitted between two
/// items cannot disturb the reading.
class GsItems {
 public:
  explicit GsItems(const char* text) : items_(text) {}
  /// The next item, valid until the next call, or nullptr.
  const char* Next() {
    const char* item = items_.Next();
    if (item == nullptr) return nullptr;
    kept_.assign(item, strnlen(item, kMaxItemLength));
    return kept_.c_str();
  }

 private:
  ItemSplitter items_;
  std::string kept_;
};

/// Pulls `v` onto lo .. hi when `pull`, else tells whether it lies inside.
/// The limits are taken as they stand: a reversed window holds no value and
/// pulls every value onto hi.
bool fit_window(float& v, float lo, float hi, bool pull) {
  if (!pull) return !(v < lo || v > hi);
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return true;
}

/// What GS draws at each point.
struct PointStep {
  RunContext& ctx;
  int mode;
  int symbol;                ///< below 0: none
  float size;                ///< mm for symbols, cm for labels
  int pen;                   ///< selected before GS
  const std::string& label;  ///< item 1
  const char* later;         ///< mnemonic of every point after the first

  /// Draws the point with `mnemonic`; false when it was dropped.
  bool Place(const char* mnemonic, float x, float y) const {
    // A value that is not a number lies nowhere in the window.
    if (std::isnan(x) || std::isnan(y)) return false;
    const PlotState& ps = ctx.plot;
    if (!fit_window(x, ps.xMin, ps.xMax, (mode & kModeLimX) != 0)) return false;
    if (!fit_window(y, ps.yMin, ps.yMax, (mode & kModeLimY) != 0)) return false;
    EmitPoint(ctx, mnemonic, x, y);
    if (mode & kModeLabel) HpglInterpret(ctx.plot, "LB", label.c_str());
    if (symbol >= 0 && size > 0) {
      const int drawn = DrawSymbol(ctx, symbol, mode, size);
      if ((mode & (kAreaEdge | kAreaFill)) == (kAreaEdge | kAreaFill)) {
        NumText command;
        HpglEmit(ctx.plot, command.Add("SP ").Int(pen));
      }
      // The symbol leaves the pen at the user origin; the joining line goes
      // on from the point, not from there.
      if (drawn > 0 && (mode & kModeLine)) EmitPoint(ctx, "PU", x, y);
    }
    return true;
  }
};

}  // namespace

void CloseArea(PlotState& ps, int mode, int pen) {
  HpglInterpret(ps, "PM", "2");
  if (mode & kAreaFill) HpglInterpret(ps, "FP", "");
  if (mode & kAreaEdge) {
    if (mode & kAreaFill) HpglInterpret(ps, "SP", "1");
    HpglInterpret(ps, "EP", "");
  }
  if ((mode & (kAreaEdge | kAreaFill)) == (kAreaEdge | kAreaFill)) {
    NumText command;
    HpglEmit(ps, command.Add("SP ").Int(pen));
  }
}

int DrawSymbol(RunContext& ctx, int number, int mode, float size) {
  PlotState& ps = ctx.plot;
  int pen = 0;
  if ((mode & (kAreaEdge | kAreaFill)) == (kAreaEdge | kAreaFill)) PlotQuery(ps, "Pen", pen);

  // User units per table unit: 0.4 plotter units per table unit and
  // millimetre of size make the figure `size` mm wide.
  const auto fx = static_cast<float>(size * 0.4 / ctx.view.sx);
  const auto fy = static_cast<float>(size * 0.4 / ctx.view.sy);

  const Figure* figure = nullptr;
  for (const Figure& f : kFigures) {
    if (f.number == number) figure = &f;
  }
  if (figure == nullptr) return 0;
  // Without a scale (no window yet) or with a size beyond the float range,
  // the moves or their projection would not be finite.
  if (!std::isfinite(kLongestMove * fx) || !std::isfinite(kLongestMove * fy) ||
      !(std::fabs(size) <= FLT_MAX / kLongestMove)) {
    return 0;
  }

  EmitPoint(ctx, "PR", 0, 0);
  HpglInterpret(ps, "PM", "0");
  for (int k = 0; k < figure->moveCount; ++k) {
    const FigureMove& m = figure->moves[k];
    EmitPoint(ctx, m.down ? "PD" : "PU", static_cast<float>(m.dx) * fx,
              static_cast<float>(m.dy) * fy);
  }
  CloseArea(ps, mode, pen);
  HpglInterpret(ps, "PU", "");
  EmitPoint(ctx, "PA", 0, 0);
  return 1;
}

void CmdGS(RunContext& ctx, char* text) {
  GsItems items(text);
  const char* item = items.Next();
  if (item == nullptr) EndOnItemError("GS", text, 1);
  const std::string first = item;
  item = items.Next();
  if (item == nullptr) EndOnItemError("GS", text, 2);
  const int mode = ChartReadMode(item, {{"edge", kAreaEdge}, {"fill", kAreaFill},
                                          {"label", kModeLabel}, {"line", kModeLine},
                                          {"limx", kModeLimX}, {"limy", kModeLimY}});
  if (mode < 1) EndOnItemError("GS", text, 3);
  int symbol = -1;
  if (!(mode & kModeLabel) && !ReadItemInt(first.c_str(), symbol)) {
    EndOnItemError("GS", text, 4);
  }
  item = items.Next();
  if (item == nullptr) EndOnItemError("GS", text, 5);
  float size = 0;
  if (!ReadItemFloat(item, size)) EndOnItemError("GS", text, 6);

  PlotState& ps = ctx.plot;
  ChartRefreshScale(ctx);
  int pen = 0;
  PlotQuery(ps, "Pen", pen);

  if (mode & kModeLabel) {
    // A size of 0 or below keeps the interpreter's character size.
    if (size > 0) {
      NumText command;
      command.Add("SI ").Fixed(size, 3).Add(' ').Fixed(5.0 * size + 1, 3).Add('\n');
      HpglEmit(ps, command);
    }
    HpglInterpret(ps, "LO", "5");
  }

  const PointStep step{ctx, mode, symbol, size, pen, first, (mode & kModeLine) ? "PD" : "PU"};
  item = items.Next();
  if (item == nullptr) return;
  float x = 0;
  float y = 0;
  if (ReadItemFloat(item, x)) {
    // Inline pairs: the first pair read is the PA point, kept or dropped.
    const char* mnemonic = "PA";
    for (;;) {
      item = items.Next();
      if (item == nullptr || !ReadItemFloat(item, y)) return;
      (void)step.Place(mnemonic, x, y);
      mnemonic = step.later;
      item = items.Next();
      if (item == nullptr || !ReadItemFloat(item, x)) return;
    }
  }

  // Two field vectors, point k from the k-th value of each; the first point
  // kept is the PA point.
  float start = 0, spacing = 0;
  int xCount = 0, xStride = 0, yCount = 0, yStride = 0;
  const float* xs = GetVec(ctx.fields, item, start, spacing, xCount, xStride);
  if (xs == nullptr) EndOnItemError("GS", text, 7);
  item = items.Next();
  if (item == nullptr) EndOnItemError("GS", text, 8);
  const float* ys = GetVec(ctx.fields, item, start, spacing, yCount, yStride);
  if (ys == nullptr) EndOnItemError("GS", text, 9);
  const int count = xCount < yCount ? xCount : yCount;
  bool placedAny = false;
  for (int k = 0; k < count; ++k) {
    const float xk = xs[static_cast<std::ptrdiff_t>(k) * xStride];
    const float yk = ys[static_cast<std::ptrdiff_t>(k) * yStride];
    if (step.Place(placedAny ? step.later : "PA", xk, yk)) placedAny = true;
  }
}
