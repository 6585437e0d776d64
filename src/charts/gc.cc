// GC: the cells of a field plane whose value lies in a class [lo, hi), as a
// one-bit raster written straight into the PostScript output, or as filled
// quadrilaterals between corner heights of a second plane.
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "charts/charts.h"
#include "charts/charts_internal.h"
#include "driver/console.h"
#include "driver/driver.h"
#include "fields/fields.h"
#include "hpgl/hpgl.h"

namespace {

/// Longest raster row: 50 bytes, 400 columns; further columns are not drawn.
constexpr int kMaxRowBytes = 50;
constexpr int kMaxColumns = 8 * kMaxRowBytes;
constexpr char kHexDigits[] = "0123456789abcdef";
/// Numbers written into the PostScript output stay within this magnitude.
constexpr double kPsLimit = 1e9;

/// The raster procedures: box fills one cell and steps right, space only
/// steps, box8 draws a byte from its top bit, boxes draws row r from the
/// hex data that follow in the file.
constexpr char kRasterProcs[] =
    "/xmin 0 def\n"
    "/ymin 0 def\n"
    "/dx 1 def\n"
    "/dy 1 def\n"
    "/hxstr 1 string def\n"
    "/box {currentpoint dx 0 rlineto 0 dy rlineto dx neg 0 rlineto\n"
    " 0 dy neg rlineto closepath fill moveto dx 0 rmoveto} def\n"
    "/space {dx 0 rmoveto} def\n"
    "/box8 {0 1 7 {pop dup 128 and 0 ne {box}{space} ifelse 1 bitshift} for pop} def\n"
    "/boxes {0 exch dy mul rmoveto currentfile hxstr readhexstring pop {box8}\n"
    " forall xmin ymin moveto} def\n";

/// The class [lo, hi) of the cells to mark.
struct CellClass {
  float lo = 0, hi = 0;
  bool Holds(float v) const { return lo <= v && v < hi; }
};

/// A number fit for the page: NaN as 0, magnitudes held within kPsLimit.
double ps_number(double value) {
  if (std::isnan(value)) return 0.0;
  if (value > kPsLimit) return kPsLimit;
  if (value < -kPsLimit) return -kPsLimit;
  return value;
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

/// Writes the raster procedures into the page in progress unless that page
/// has them already. Nothing happens while no page is open: written before
/// the document header, they would leave the file without its "%!" line.
void write_procs(RunContext& ctx) {
  const PlotState& ps = ctx.plot;
  std::FILE* out = nullptr;
  PlotQuery(ps, "Ps", out);
  if (out == nullptr || ps.outState != kOutPageOpen) return;
  UserView::RasterProcs& r = ctx.view.rasterProcs;
  // The same stream on the same page, not rewound by a reopened file.
  if (r.written && r.out == out && r.pageNo == ps.pageNo && r.epsMode == ps.epsMode &&
      r.psName == ps.psName && std::ftell(out) >= r.endPos) {
    return;
  }
  std::fputs(kRasterProcs, out);
  r.written = true;
  r.out = out;
  r.pageNo = ps.pageNo;
  r.epsMode = ps.epsMode;
  r.psName = ps.psName;
  r.endPos = std::ftell(out);
}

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
  write_procs(ctx);
  std::FILE* out = nullptr;
  PlotQuery(ps, "Ps", out);
  if (out == nullptr || ps.outState != kOutPageOpen) return;
  float a = 0, b = 0;
  PlotQuery(ps, "A", a);
  PlotQuery(ps, "B", b);

  const int columns = v.count1 < kMaxColumns ? v.count1 : kMaxColumns;
  const int bytes = columns < 1 ? 0 : (columns + 7) / 8;
  NumText setup;
  setup.Add("/xmin ").Fixed(ps_number(a), 2).Add(" def\n");
  setup.Add("/ymin ").Fixed(ps_number(b), 2).Add(" def\n");
  // Cell size in points: plotter units per user unit, 0.070866 pt per unit.
  setup.Add("/dx ").Fixed(ps_number(static_cast<double>(v.step1) * ux * kPtPerPu), 2);
  setup.Add(" def\n/dy ").Fixed(ps_number(static_cast<double>(v.step2) * uy * kPtPerPu), 2);
  setup.Add(" def\n/hxstr ").Int(bytes).Add(" string def\n");
  setup.Add("xmin ymin moveto\n");
  setup.Add("0 1 ").Int(static_cast<long long>(v.count2) - 1).Add(" {boxes} for\n");
  std::fwrite(setup.c_str(), 1, setup.size(), out);

  char line[2 * kMaxRowBytes + 2];
  for (int j = 0; j < v.count2; ++j) {
    unsigned char row[kMaxRowBytes] = {};
    for (int i = 0; i < columns; ++i) {
      if (cls.Holds(v.At(i, j))) row[i / 8] |= static_cast<unsigned char>(0x80 >> (i % 8));
    }
    for (int k = 0; k < bytes; ++k) {
      line[2 * k] = kHexDigits[row[k] >> 4];
      line[2 * k + 1] = kHexDigits[row[k] & 0x0f];
    }
    line[2 * bytes] = '\n';
    std::fwrite(line, 1, static_cast<std::size_t>(2 * bytes + 1), out);
  }
  // The page's stream only grows; a reopened file that starts again below
  // this point cannot be the page that holds the procedures.
  UserView::RasterProcs& r = ctx.view.rasterProcs;
  if (r.out == out) r.endPos = std::ftell(out);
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
  write_procs(ctx);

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
    throw RunExit{0};
  }
  draw_cells(ctx, values, corners, cls);
}
