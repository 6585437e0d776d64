// The stroke font of plot-file labels: the Hershey simplex fonts (Roman and
// Greek, from the hershey-fonts-data package, turned into a table when
// korvid is built), with the label encoding's accented letters and signs
// put together from their glyphs, drawn as pen strokes into a character's
// body.
#ifndef KORVID_HPGL_STROKE_FONT_H_
#define KORVID_HPGL_STROKE_FONT_H_

#include "render/plot_canvas.h"

/// One glyph of the generated table: its vertices, `count` pairs from
/// `first` (a pair of -128 lifts the pen), and its left and right side.
struct StrokeGlyphRow {
  int first;
  int count;
  int left, right;
};

/// Where a character's body lies on the page: the body's lower left corner
/// (the character origin), the unit vectors along the text and up from it,
/// the body's width and height (a capital's height), all in pt, and the
/// slant (tangent of the lean to the right).
struct StrokeFrame {
  double x = 0, y = 0;
  double alongX = 1, alongY = 0;
  double upX = 0, upY = 1;
  double width = 0, height = 0;
  double slant = 0;

  /// The page point of body coordinates (pt from the character origin).
  void Page(double bx, double by, double& px, double& py) const {
    const double a = bx + slant * by;
    px = x + a * alongX + by * upX;
    py = y + a * alongY + by * upY;
  }
};

/// True when korvid was built with the font (the package was installed).
[[nodiscard]] bool StrokeFontPresent();

/// True when the character of label code `code` leaves strokes.
[[nodiscard]] bool StrokeCharShown(unsigned char code);

/// Draws the character of label code `code` into the body as moveto and
/// lineto points of the current path (nothing for a blank or a character
/// the font cannot show). Returns false when the character has no glyph.
bool StrokeChar(PlotCanvas& canvas, const StrokeFrame& frame, unsigned char code);

#endif  // KORVID_HPGL_STROKE_FONT_H_
