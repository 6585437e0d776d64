// Helpers shared by the chart commands of this folder: marker symbols,
// boxes, the fill or outline of a finished polygon, and the check of a
// user's value format.
#ifndef KORVID_CHARTS_CHARTS_INTERNAL_H_
#define KORVID_CHARTS_CHARTS_INTERNAL_H_

#include <cstddef>
#include <initializer_list>

struct FieldStore;
struct RunContext;
struct PlotState;

/// One plane resolved by GetMat.
struct Plane {
  const float* data = nullptr;
  float start1 = 0, step1 = 0, start2 = 0, step2 = 0;
  int count1 = 0, stride1 = 0, count2 = 0, stride2 = 0;

  float At(int k1, int k2) const {
    return data[static_cast<std::ptrdiff_t>(k1) * stride1 +
                static_cast<std::ptrdiff_t>(k2) * stride2];
  }
};

/// Resolves a reference to one plane through GetMat; `data` is nullptr when
/// it names none (GetMat prints nothing).
[[nodiscard]] Plane ChartPlane(const FieldStore& store, const char* ref);

/// Mode bits of the area drawers: outline and fill.
constexpr int kAreaEdge = 1;
constexpr int kAreaFill = 2;

/// Draws marker symbol `number` (1 diamond, 2 square, 3 triangle tip up,
/// 4 triangle tip down) centred on the current point, `size` mm wide, as a
/// polygon outlined and/or filled by the kArea bits of `mode`. Leaves the pen
/// up at the user origin in absolute plotting. Returns 1 when it drew, 0 for
/// a number not in the table or a figure beyond the float range (nothing
/// emitted then).
int DrawSymbol(RunContext& ctx, int number, int mode, float size);

/// Draws a box of width `w` and height `h` (user units) from the current
/// point as a polygon outlined and/or filled by the kArea bits of `mode`;
/// leaves the pen up in absolute plotting.
void DrawBox(RunContext& ctx, float w, float h, int mode);

/// Closes the polygon being recorded (PM 2), fills it (kAreaFill) and
/// outlines it (kAreaEdge, with pen 1 when it was filled too); after both,
/// pen `pen` is selected again.
void CloseArea(PlotState& ps, int mode, int pen);

/// Takes the interpreter's plotter units per user unit ("Fx", "Fy") into the
/// view's `sx`, `sy`, which size symbols; while the user view is on, its own
/// scales stay, being the ones its projection needs.
void ChartRefreshScale(RunContext& ctx);

/// A keyword of a mode item and the bit it sets.
struct ModeWord {
  const char* word;
  int bit;
};

/// A chart command's mode item: an integer, or a word in which every keyword
/// found anywhere sets its bit (0 when none is found).
[[nodiscard]] int ChartReadMode(const char* item, std::initializer_list<ModeWord> words);

/// True when a user's value format may reach printf: exactly one conversion
/// of a double ("%" flags "-+ #0", width and precision of at most 3 digits
/// each, then f, e, E, g or G) and otherwise plain text and "%%".
[[nodiscard]] bool ChartValueFormatOk(const char* format);

#endif  // KORVID_CHARTS_CHARTS_INTERNAL_H_
