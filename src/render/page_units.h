// Units of the page and the guard every number passes before it is drawn;
// shared by the canvases and the interpreter that feeds them.
#ifndef KORVID_RENDER_PAGE_UNITS_H_
#define KORVID_RENDER_PAGE_UNITS_H_

/// Plotter units to points: 40 units per mm, 0.070866 pt per unit.
constexpr double kPtPerPu = 0.070866;
/// Points to plotter units (1/0.070866).
constexpr double kPuPerPt = 1 / 0.070866;
/// Millimetres to points: a point is taken as 0.3527 mm.
constexpr double kPtPerMm = 1 / 0.3527;
/// The A4 sheet that plots are centred on, 210 x 297 mm, in points of
/// 0.3527 mm.
constexpr double kA4ShortPt = 210 / 0.3527;
constexpr double kA4LongPt = 297 / 0.3527;

/// A number fit for the output: magnitudes are held within +-1e9 (infinities
/// included) and NaN becomes 0, so no "nan" or "inf" text reaches the page.
[[nodiscard]] double PsNum(double value);

#endif  // KORVID_RENDER_PAGE_UNITS_H_
