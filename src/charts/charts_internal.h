// Drawing helpers shared by the chart commands of this folder: marker
// symbols, boxes and the fill or outline of a finished polygon.
#ifndef KORVID_CHARTS_CHARTS_INTERNAL_H_
#define KORVID_CHARTS_CHARTS_INTERNAL_H_

struct RunContext;
struct PlotState;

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

#endif  // KORVID_CHARTS_CHARTS_INTERNAL_H_
