// GC: the cells of a field plane whose value lies in a class [lo, hi), as a
// one-bit raster written straight into the PostScript output, or as filled
// quadrilaterals between corner heights of a second plane.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

#include "charts/charts.h"
#include "charts/charts_internal.h"
#include "context/console.h"
#include "context/run_context.h"
#include "fields/fields.h"
#include "hpgl/hpgl.h"

namespace {

/// Longest raster row: 50 bytes, 400 columns; further columns are not drawn.
constexpr int kMaxRowBytes = 50;
constexpr int kMaxColumns = 8 * kMaxRowBytes;
/// The class [lo, hi) of the cells to mark.
struct CellClass {
  float lo = 0, hi = 0;
  bool Holds(float v) const { return lo <= v && v < hi; }
};

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// Raster form: the PU to the lower-left corner, the cell size and the rows
/// of the bitmap, first row at the bottom.
void draw_raster(RunContext& ctx, const Plane& v, const CellClass& cls) {
  PlotState& ps = ctx.plot;
  // The scale is taken before the PU: when that PU begins the page of a run
  // without IN, the scale of the state before IN applies (cells of size 0).
  float ux = 0, uy = 0;
  PlotScale(ps, ux, uy);
  NumText command;
  command.Add("PU ").Fixed(v.start1 - v.step1 * 0.5, 2).Add(' ');
  HpglEmit(ps, command.Fixed(v.start2 - v.step2 * 0.5, 2));
  // The PU has begun the page; the procedures follow its header.
  PlotRasterProcsOnce(ctx.plot, ctx.rasterProcs);
  if (!PlotPageOpen(ps)) return;
  float a = 0, b = 0;
  PlotQuery(ps, "A", a);
  PlotQuery(ps, "B", b);

  const int columns = v.count1 < kMaxColumns ? v.count1 : kMaxColumns;
  const int bytes = columns < 1 ? 0 : (columns + 7) / 8;
  CellRaster raster;
  raster.x = a;
  raster.y = b;
  // Cell size in points: plotter units per user unit, 0.070866 pt per unit.
  raster.dx = static_cast<double>(v.step1) * ux * kPtPerPu;
  raster.dy = static_cast<double>(v.step2) * uy * kPtPerPu;
  raster.rowBytes = bytes;
  raster.rows = v.count2 > 0 ? v.count2 : 0;
  std::vector<unsigned char> bits(static_cast<std::size_t>(raster.rows) *
                                  static_cast<std::size_t>(bytes));
  for (int j = 0; j < raster.rows; ++j) {
    unsigned char* row = bits.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(bytes);
    for (int i = 0; i < columns; ++i) {
      if (cls.Holds(v.At(i, j))) row[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
    }
  }
  raster.bits = bits.data();
  PlotRaster(ps, raster);
  PlotMarkDrawn(ps, ctx.rasterProcs);
}

/// Polygon form: every cell of the class as a filled quadrilateral whose
/// corners take their heights from the corner plane.
void draw_cells(RunContext& ctx, const Plane& v, const Plane& corner, const CellClass& cls) {
  PlotState& ps = ctx.plot;
  for (int i = 0; i < v.count1; ++i) {
    const auto xl = static_cast<float>(v.start1 + (i - 0.5) * v.step1);
    const auto xr = static_cast<float>(v.start1 + (i + 0.5) * v.step1);
    for (int j = 0; j < v.count2; ++j) {
      if (!cls.Holds(v.At(i, j))) continue;
      const float y00 = corner.At(i, j);
      const float y10 = corner.At(i + 1, j);
      const float y11 = corner.At(i + 1, j + 1);
      const float y01 = corner.At(i, j + 1);
      // A cell without a place on the page is left out.
      bool finite = std::isfinite(xl) && std::isfinite(xr);
      for (float y : {y00, y10, y11, y01}) finite = finite && std::isfinite(y);
      if (!finite) continue;
      EmitPoint(ctx, "PU", xl, y00);
      HpglInterpret(ps, "PM", "0");
      EmitPoint(ctx, "PD", xr, y10);
      EmitPoint(ctx, "PD", xr, y11);
      EmitPoint(ctx, "PD", xl, y01);
      HpglInterpret(ps, "PM", "2");
      HpglInterpret(ps, "FP", "");
    }
  }
  HpglInterpret(ps, "PU", "");
}

}  // namespace

void CmdGC(RunContext& ctx, char* text) {
  PlotRasterProcsOnce(ctx.plot, ctx.rasterProcs);

  ItemSplitter items(text);
  const char* item = items.Next();
  if (item == nullptr) EndOnItemError("GC", text, 1);
  char name[kMaxNameLength + 1] = {};
  std::strncpy(name, item, kMaxNameLength);

  // A second item that begins with a letter names the corner plane.
  item = items.Next();
  if (item == nullptr) EndOnItemError("GC", text, 2);
  char corner_name[kMaxNameLength + 1] = {};
  const bool with_corners = is_letter(item[0]);
  if (with_corners) {
    std::strncpy(corner_name, item, kMaxNameLength);
    item = items.Next();
    if (item == nullptr) EndOnItemError("GC", text, 7);
  }
  CellClass cls;
  if (!ReadItemFloat(item, cls.lo)) EndOnItemError("GC", text, 3);
  item = items.Next();
  if (item == nullptr) EndOnItemError("GC", text, 4);
  if (!ReadItemFloat(item, cls.hi)) EndOnItemError("GC", text, 5);
  // Every further number scales the class; other items are ignored.
  while ((item = items.Next()) != nullptr) {
    float factor = 0;
    if (!ReadItemFloat(item, factor)) continue;
    cls.lo *= factor;
    cls.hi *= factor;
  }

  const Plane values = ChartPlane(ctx.fields, name);
  if (values.data == nullptr) EndOnItemError("GC", text, 6);
  if (!with_corners) {
    draw_raster(ctx, values, cls);
    return;
  }
  const Plane corners = ChartPlane(ctx.fields, corner_name);
  if (corners.data == nullptr) EndOnItemError("GC", text, 8);
  if (static_cast<long long>(corners.count1) != values.count1 + 1LL ||
      static_cast<long long>(corners.count2) != values.count2 + 1LL) {
    ShowMsg("ERROR inconsistent structure: GC %s (%s)\n", text, "GC-9");
    throw RunExit{1};
  }
  draw_cells(ctx, values, corners, cls);
}
