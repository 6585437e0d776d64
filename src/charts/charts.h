// Chart commands: the user view, the point emitter and the drawing commands.
#ifndef KORVID_CHARTS_CHARTS_H_
#define KORVID_CHARTS_CHARTS_H_

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hpgl/hpgl.h"

struct RunContext;
struct PlotState;

/// The axonometric view of GZ and the state of the point emitter; one per run.
/// (GA's date, GC's raster bookkeeping and GL's segments are parts of their
/// own: DateParts, PageMark, ContourTable.)
/// Lengths in plotter units (pu) or user units as noted; angles in degrees.
struct UserView {
  int mode = -1;           ///< -1 never set up, 0 set up but off, 1 on
  float zLevel = 0;        ///< drawing level, user z units
  float pz1 = 0, pz2 = 0;  ///< extent of the z axis, pu
  float z1 = 0, z2 = 0;    ///< z range, user units
  float azimuth = 0;       ///< rotation about the vertical axis
  float elevation = 0;     ///< tilt back
  /// The interpreter's user window, P1/P2 (pu) and plot size (pu), captured
  /// when the view is switched on; the chart commands refresh some of them.
  float X1 = 0, X2 = 0, Y1 = 0, Y2 = 0;
  float Px1 = 0, Px2 = 0, Py1 = 0, Py2 = 0;
  float PlLength = 0, PlWidth = 0;
  float cx = 0, cy = 0, cz = 0;  ///< centres of the window and the z range
  float px = 0, py = 0;          ///< centre of P1/P2, pu
  float sx = 0, sy = 0, sz = 0;  ///< pu per user unit
  float kxx = 0, kxy = 0, kyx = 0, kyy = 0, kyz = 0;  ///< projection

  // The point emitter.
  float lastX = 0, lastY = 0;  ///< last point, user units (summed when relative)
  int relative = 0;            ///< 1 after a PR point, 0 after a PA point
};

/// GA's date: the broken-down date that TimeParse and TimeFormat leave
/// behind and that GA reads for date labels (and advances itself for monthly
/// ticks); one per run.
struct DateParts {
  int year = 0;    ///< four digits, e.g. 2006
  int month = 0;   ///< 1 to 12
  int day = 0;     ///< 1 to 31
  int hour = 0;    ///< 0 to 24 (24 when a fraction rounds up to a whole day)
  int minute = 0;
  int second = 0;
};

/// One directed piece of a contour loop, in user units; the region above
/// the level lies on its left for positive steps of both axes.
struct ContourSeg {
  float x1, y1;       ///< start point
  float x2, y2;       ///< end point
  std::int32_t kind;  ///< 1 piece of a contour line, 0 grid border above the level
  std::int32_t line;  ///< closed loop it belongs to, from 1; 0 before joining
};

/// GL's segments: the table of the last GL (10000 entries while allocated),
/// kept until the next GL replaces it, and the number of entries in use;
/// one per run.
struct ContourTable {
  std::vector<ContourSeg> SegTable;
  int segCount = 0;
};

/// Emits one motion command ("PU", "PD", "PA" or "PR") for the point (x, y)
/// in user units, projected while the user view is on.
void EmitPoint(RunContext& ctx, const char* mnemonic, float x, float y);

/// The chart commands; each takes the parameter text after macro substitution.
void CmdGA(RunContext& ctx, char* text);
void CmdGC(RunContext& ctx, char* text);
void CmdGG(RunContext& ctx, char* text);
void CmdGL(RunContext& ctx, char* text);
void CmdGP(RunContext& ctx, char* text);
void CmdGS(RunContext& ctx, char* text);
void CmdGV(RunContext& ctx, char* text);
void CmdGX(RunContext& ctx, char* text);
void CmdGY(RunContext& ctx, char* text);
void CmdGZ(RunContext& ctx, char* text);

/// User-mode pen and rectangle commands, used while the user view is on.
void UserPU(RunContext& ctx, char* text);
void UserPD(RunContext& ctx, char* text);
void UserER(RunContext& ctx, char* text);
void UserRR(RunContext& ctx, char* text);

#endif  // KORVID_CHARTS_CHARTS_H_
