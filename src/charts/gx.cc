// GX and GY: a sequence of values over equidistant positions, drawn as a
// curve with its area down to 0, as a symbol at every point or as bars; and
// DrawBox, the bar drawer.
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

// Curve mode bits beside the area bits.
constexpr int kModeSymbol = 4;
constexpr int kModeBar = 8;

/// Where the values come from: inline items or a field vector.
class ValueSource {
 public:
  explicit ValueSource(ItemSplitter& items) : items_(&items) {}
  ValueSource(const float* data, int count, int stride, float factor)
      : data_(data), count_(count), stride_(stride), factor_(factor) {}
  /// Value number k (k counts up from 1 after the first value); false at
  /// the end of the values.
  bool Next(int k, float& value) {
    if (items_ != nullptr) {
      const char* item = items_->Next();
      return item != nullptr && ReadItemFloat(item, value);
    }
    if (k >= count_) return false;
    value = data_[static_cast<std::ptrdiff_t>(k) * stride_] * factor_;
    return true;
  }

 private:
  ItemSplitter* items_ = nullptr;
  const float* data_ = nullptr;
  int count_ = 0;
  int stride_ = 1;
  float factor_ = 1.0f;
};

/// Draws the points of GX (values are y over x positions) or of GY (values
/// are x over y positions). `pos` is the position along the stepped axis.
class CurveDrawer {
 public:
  CurveDrawer(RunContext& ctx, bool swapped, int mode, int n, float step, float charW, int pen)
      : ctx_(ctx), swapped_(swapped), mode_(mode), n_(n), charW_(charW), pen_(pen) {
    // Bar width: n percent of the step.
    barWidth_ = step * static_cast<float>(n) * 0.01f;
  }

  void Point(float pos, float value) {
    // A value or a position beyond the float range has no place on the page.
    if (!std::isfinite(pos) || !std::isfinite(value)) return;
    if (mode_ & kModeBar) {
      const float corner = pos - barWidth_ / 2;
      if (!std::isfinite(barWidth_) || !std::isfinite(corner)) return;
      move_to("PU", corner, 0.0f);
      if (swapped_) {
        DrawBox(ctx_, value, barWidth_, mode_);
      } else {
        DrawBox(ctx_, barWidth_, value, mode_);
      }
    } else if (mode_ & kModeSymbol) {
      move_to("PU", pos, value);
      DrawSymbol(ctx_, n_, mode_, 10 * charW_);
    } else if (!opened_) {
      move_to("PU", pos, 0.0f);
      HpglInterpret(ctx_.plot, "PM", "0");
      move_to("PU", pos, value);
      opened_ = true;
      firstPos_ = pos;
    } else {
      move_to("PD", pos, value);
    }
    lastPos_ = pos;
  }

  /// Closes a curve along the line 0 and fills and/or outlines its area.
  void Finish() {
    if (!opened_) return;
    move_to("PU", lastPos_, 0.0f);
    move_to("PU", firstPos_, 0.0f);
    CloseArea(ctx_.plot, mode_, pen_);
  }

 private:
  // (pos, value) is (x, y) for GX and (y, x) for GY.
  void move_to(const char* mnemonic, float pos, float value) {
    const float x = swapped_ ? value : pos;
    const float y = swapped_ ? pos : value;
    NumText command;
    command.Add(mnemonic).Add(' ').Fixed(static_cast<double>(x), 3).Add(',');
    HpglEmit(ctx_.plot, command.Fixed(static_cast<double>(y), 3));
  }

  RunContext& ctx_;
  bool swapped_;
  int mode_;
  int n_;
  float charW_;
  int pen_;
  float barWidth_ = 0;
  bool opened_ = false;
  float firstPos_ = 0, lastPos_ = 0;
};

void draw_curve(RunContext& ctx, const char* text, bool swapped) {
  ItemSplitter items(text);
  const char* item = items.Next();
  if (item == nullptr) return;
  const int mode = ChartReadMode(item, {{"edge", kAreaEdge}, {"fill", kAreaFill},
                                          {"symbol", kModeSymbol}, {"bar", kModeBar}});
  if (mode < 1) return;
  PlotState& ps = ctx.plot;
  ChartRefreshScale(ctx);
  float charW = 0;
  PlotQuery(ps, "Cw", charW);
  int pen = 0;
  PlotQuery(ps, "Pen", pen);

  int n = 0;
  if (mode & (kModeSymbol | kModeBar)) {
    item = items.Next();
    if (item == nullptr || !ReadItemInt(item, n)) return;
  }

  item = items.Next();
  if (item == nullptr) return;
  float step = 0, pos = 0, value = 0;
  ValueSource values(items);
  if (ReadItemFloat(item, step)) {
    item = items.Next();
    if (item == nullptr || !ReadItemFloat(item, pos)) return;
    item = items.Next();
    if (item == nullptr || !ReadItemFloat(item, value)) return;
  } else {
    // GX takes a factor for all values behind the last "*" of the reference.
    std::string ref = item;
    float factor = 1.0f;
    const std::size_t star = swapped ? std::string::npos : ref.rfind('*');
    if (star != std::string::npos) {
      if (!ReadItemFloat(ref.c_str() + star + 1, factor)) factor = 1.0f;
      ref.resize(star);
    }
    int count = 0, stride = 1;
    const float* data = GetVec(ctx.fields, ref.c_str(), pos, step, count, stride);
    if (data == nullptr || count < 1) return;
    value = data[0] * factor;
    values = ValueSource(data, count, stride, factor);
  }

  CurveDrawer drawer(ctx, swapped, mode, n, step, charW, pen);
  drawer.Point(pos, value);
  for (int k = 1; values.Next(k, value); ++k) {
    pos += step;
    drawer.Point(pos, value);
  }
  drawer.Finish();
}

}  // namespace

void DrawBox(RunContext& ctx, float w, float h, int mode) {
  PlotState& ps = ctx.plot;
  const UserView& v = ctx.view;
  // In the user view the sides are projected; a side beyond the float range
  // there draws nothing.
  if (v.mode >= 1 && (!std::isfinite(2 * w * v.sx) || !std::isfinite(2 * h * v.sy))) return;
  int pen = 0;
  if ((mode & (kAreaEdge | kAreaFill)) == (kAreaEdge | kAreaFill)) PlotQuery(ps, "Pen", pen);
  HpglInterpret(ps, "PD", "");
  HpglInterpret(ps, "PM", "0");
  EmitPoint(ctx, "PR", w, 0);
  EmitPoint(ctx, "PR", 0, h);
  EmitPoint(ctx, "PR", -w, 0);
  EmitPoint(ctx, "PR", 0, -h);
  CloseArea(ps, mode, pen);
  HpglInterpret(ps, "PU", "");
  HpglInterpret(ps, "PA", "");
}

void CmdGX(RunContext& ctx, char* text) { draw_curve(ctx, text, /*swapped=*/false); }
void CmdGY(RunContext& ctx, char* text) { draw_curve(ctx, text, /*swapped=*/true); }
