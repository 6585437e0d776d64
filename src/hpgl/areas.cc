// Polygons, rectangles, fills and clipping: PM, EP, FP, FT, ER, RR, IW.
// Areas come from the polygon buffer that PU and PD fill in polygon mode.
#include "hpgl/hpgl_internal.h"

namespace {

// Clearing the lowest bit turns a line into its move, setting it a move into
// its line.
int move_form(int op) { return op & ~1; }
int line_form(int op) { return op | 1; }

// The buffer's codes 0 to 3 are the path operators in their order.
PathOp path_op(int op) { return static_cast<PathOp>(op & 3); }

enum class Outline { kEdge, kFill };

// Writes the buffer as path operators. A marker ends a subpolygon: the entry
// after it becomes a move; a fill also closes the subpolygon there and turns
// every other entry into an edge.
// Lines and relative moves continue from the PostScript current point, which
// an interpreter insists on. Without one (no path open) the outline starts
// from the pen position, where a current point would be; inside
// gsave/grestore that leaves no trace on the path.
void write_outline(PlotState& ps, Outline kind) {
  bool haveCurrentPoint = ps.pathState != 0;
  bool afterMarker = false;
  const int count = ps.polyCount;
  for (int n = 0; n < count; ++n) {
    const auto i = static_cast<std::size_t>(n);
    const int op = ps.polyOp[i];
    if (op == kOpSubEnd) {
      if (kind == Outline::kFill) Canvas(ps).ClosePath();
      afterMarker = true;
      continue;
    }
    int written = op;
    if (afterMarker) {
      written = move_form(op);
    } else if (kind == Outline::kFill) {
      written = line_form(op);
    }
    if (!haveCurrentPoint && written != kOpMoveTo) {
      Canvas(ps).Point(PathOp::kMoveTo, ps.penX, ps.penY, 2);
    }
    Canvas(ps).Point(path_op(written), ps.polyX[i], ps.polyY[i], 2);
    haveCurrentPoint = true;
    afterMarker = false;
  }
}

}  // namespace

void PolyOutline(PlotState& ps, bool fill) {
  write_outline(ps, fill ? Outline::kFill : Outline::kEdge);
}

namespace {

// Reads the two rectangle sides; false unless both are there.
bool read_sides(const char* text, float& dx, float& dy) {
  ItemReader items(text);
  return items.ReadFloat(dx) && items.ReadFloat(dy);
}

// A closed rectangle from the current point to the opposite corner at
// (userX + dx, userY + dy), replacing whatever the buffer held.
void absolute_rectangle(PlotState& ps, float dx, float dy) {
  const auto xr = static_cast<float>(MapX(ps, ps.userX + dx));
  const auto yr = static_cast<float>(MapY(ps, ps.userY + dy));
  PolyRectangle(ps, xr, yr);
}

}  // namespace

// Edge polygon: strokes the recorded outline; the buffer stays.
void HpglEP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "EP", text);
  // One line entry is a line of its own, from the current point; a lone
  // move draws nothing.
  if (ps.polyCount < 1 || (ps.polyCount == 1 && (ps.polyOp[0] & 1) == 0)) return;
  Canvas(ps).OutlineBegin();
  write_outline(ps, Outline::kEdge);
  Canvas(ps).OutlineEnd();
}

// Edge rectangle, relative to the current point; the current point stays.
void HpglER(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "ER", text);
  if (PolyRefuses(ps, "ER")) return;
  float dx = 0, dy = 0;
  if (!read_sides(frame.text(), dx, dy)) return;
  if (ps.relMode) {
    const float w = ps.ptPerX * dx;
    const float h = ps.ptPerY * dy;
    ps.polyCount = 0;
    PolyAppend(ps, 0, 0, kOpRMoveTo);
    PolyAppend(ps, w, 0, kOpRLineTo);
    PolyAppend(ps, 0, h, kOpRLineTo);
    PolyAppend(ps, -w, 0, kOpRLineTo);
    PolyAppend(ps, 0, -h, kOpRLineTo);
  } else {
    absolute_rectangle(ps, dx, dy);
  }
  ps.polyMode = false;
  HpglEP(ps, "");
}

// Fill polygon: fills the recorded area as the dialect fills; the buffer
// stays.
void HpglFP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "FP", text);
  if (ps.polyCount < 2) return;
  ps.dialect->fillPolygon(ps, frame.text());
}

// A command file's fill: the pen colour or a grey shade.
void PolyFill(PlotState& ps, const char* /*text*/) {
  if (ps.fillType < 10) {
    const int pen = (ps.pen >= 0 && ps.pen < kPenCount) ? ps.pen : 0;
    const float* rgb = ps.penColour[pen];
    // A float quotient, as SP takes it: a fill and a line of the same pen
    // must get the very same colour.
    Canvas(ps).FillBeginRgb(rgb[0] / 100, rgb[1] / 100, rgb[2] / 100);
  } else {
    Canvas(ps).FillBeginGrey(1.0 - ps.shade * 0.01);
  }
  write_outline(ps, Outline::kFill);
  Canvas(ps).FillEnd();
}

// Fill type: below 10 the pen colour, from 10 on a grey of `shade` % black.
void HpglFT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "FT", text);
  ItemReader items(frame.text());
  int type = 1;
  const bool read = items.ReadInt(type);
  ps.fillType = read ? type : 1;
  if (ps.dialect->hatchOptions && read) GeomFillOptions(ps, type, ItemReader(items));
  if (!read || type < 10) return;
  if (items.HasItem()) {
    float shade = 0;
    if (items.ReadFloat(shade)) ps.shade = shade;
  }
}

// Input window: intersects the clip path with a rectangle in user units;
// without parameters removes every window.
void HpglIW(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "IW", text);
  if (ps.pathState == 2 && !ps.polyMode) {
    Canvas(ps).Stroke();
    ps.pathState = 0;
  }
  ItemReader items(frame.text());
  if (!items.HasItem()) {
    if (ps.clipOn) {
      Canvas(ps).ClipOff();
      ps.clipOn = false;
      ps.pathState = 0;
    }
    return;
  }
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (!items.ReadFloat(x1) || !items.ReadFloat(y1) || !items.ReadFloat(x2) ||
      !items.ReadFloat(y2)) {
    return;
  }
  Canvas(ps).ClipRect(MapX(ps, x1), MapY(ps, y1), MapX(ps, x2), MapY(ps, y2));
  ps.clipOn = true;
  ps.pathState = 0;  // "newpath" leaves no current point
}

// Polygon mode: 0 starts recording, 1 ends a subpolygon, anything else stops.
void HpglPM(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PM", text);
  int n = 0;
  if (!ScanLeadingInt(frame.text(), n)) n = 0;
  if (n == 0) {
    // A plotter has drawn the lines before the polygon already; korvid's
    // open path would otherwise become part of the area in a plot file.
    if (ps.dialect->strokeBeforePolygon && ps.pathState == 2 && !ps.polyMode) {
      Canvas(ps).Stroke();
      ps.pathState = 0;
    }
    ps.polyMode = true;
    ps.geom.polyAtX = ps.userX;
    ps.geom.polyAtY = ps.userY;
    PolyBegin(ps);
    // With no path open the area starts at the pen; an open path supplies
    // the PostScript current point instead.
    ps.polyCount = 0;
    if (ps.pathState == 0) PolyAppend(ps, ps.penX, ps.penY, kOpMoveTo);
  } else if (n == 1 && ps.polyCount < ps.dialect->polygonEntries) {
    PolyAppend(ps, 0, 0, kOpSubEnd);
    PolyCloseSub(ps);
  } else {
    ps.polyMode = false;
  }
}

// Fill rectangle, relative to the current point; always an absolute outline.
void HpglRR(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "RR", text);
  if (PolyRefuses(ps, "RR")) return;
  float dx = 0, dy = 0;
  if (!read_sides(frame.text(), dx, dy)) return;
  absolute_rectangle(ps, dx, dy);
  ps.polyMode = false;
  HpglFP(ps, "");
}
