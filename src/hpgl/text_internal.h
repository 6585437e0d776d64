// Shared by the label handlers: the page's current point for text, the turn
// of a label, the label paths of command and plot files, character sets,
// the font of plot-file labels and symbol mode.
#ifndef KORVID_HPGL_TEXT_INTERNAL_H_
#define KORVID_HPGL_TEXT_INTERNAL_H_

#include <string>

#include "hpgl/hpgl_internal.h"

/// Strokes pending segments and makes sure the text has a current point.
void TextStart(PlotState& ps);

/// The operands of "atan" that turn a label: rise and run, scaled when the
/// one-decimal form could not hold them.
void TurnOperands(const PlotState& ps, double& rise, double& run);

/// The label origin (LO) of a label with letters `letterHeight` pt high: h =
/// 0, 1, 2 for left, centre, right and v = 0, 1, 2 for bottom, middle, top of
/// the text; codes above 10 keep a margin of (ox, oy).
struct LabelOrigin {
  LabelOrigin(int originCode, double letterHeight)
      : code(originCode),
        h((originCode % 10 - 1) / 3),
        v((originCode % 10 - 1) % 3),
        s(letterHeight),
        ox(originCode > 10 ? letterHeight / 6 : 0.0),
        oy(originCode > 10 ? letterHeight / 4 : 0.0) {}
  /// Moves a label shown at the current point to this origin.
  void Place(LabelPlacement& place) const {
    if (code == 1) return;
    place.placed = true;
    place.dyWritten = v != 0 || oy != 0;
    if (place.dyWritten) place.dy = (1 - v) * oy - v * s * 0.5;
    place.widthFactor = -0.5 * h;
    place.dx = (1 - h) * ox;
  }
  int code, h, v;
  double s, ox, oy;
};

/// Draws a label as LB does in a command file: the text up to its first
/// control character (the command-file dialect's drawLabel).
void DrawCommandLabel(PlotState& ps, const char* text);
/// Draws a label as a plotter does, its control characters moving the pen
/// and its bytes read in the character set in use (the plot-file dialect's
/// drawLabel).
void DrawPlotterLabel(PlotState& ps, const char* text);

/// Where a label's text has brought the pen, in the label's own frame (pt),
/// and how far a character and a line move it.
struct LabelCursor {
  double along = 0;    ///< along the text path
  double lines = 0;    ///< across it, towards the following lines
  double advance = 0;  ///< one character along the path
  double feed = 0;     ///< one line across it
  double home = 0;     ///< where CR takes the cursor along the path
  int moves = 0;       ///< CR, LF and BS read so far
};

/// Walks a label's text as a plotter reads it: CR, LF and BS each end the
/// portion of text before them (`flush()`) and take the cursor back to the
/// carriage-return point (`home`), one line on or one character back; other control
/// characters and DEL are skipped; every other byte goes to `character(c)`.
/// The last portion is flushed at the end. A plot file's text (`mapped`)
/// also has SO and SI choose the alternate or the standard character set,
/// and ends in the terminator where DT asked to show it. Stroke lettering
/// and the PostScript faces differ only in what they do with a portion.
template <class Flush, class Character>
void WalkLabel(PlotState& ps, const char* text, bool mapped, LabelCursor& cursor, Flush flush,
               Character character) {
  constexpr unsigned char kBackspace = 8;
  constexpr unsigned char kLineFeed = 10;
  constexpr unsigned char kCarriageReturn = 13;
  constexpr unsigned char kShiftOut = 14;
  constexpr unsigned char kShiftIn = 15;
  std::string bytes = text;
  if (mapped && ps.termPrinted) bytes += static_cast<char>(ps.labelTerm);
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == kCarriageReturn) {
      flush();
      ++cursor.moves;
      cursor.along = cursor.home;
    } else if (c == kLineFeed) {
      flush();
      ++cursor.moves;
      cursor.lines += cursor.feed;
    } else if (c == kBackspace) {
      flush();
      ++cursor.moves;
      cursor.along -= cursor.advance;
    } else if (mapped && (c == kShiftOut || c == kShiftIn)) {
      ps.activeSet = c == kShiftOut ? 1 : 0;
    } else if (c >= 32 && c != 127) {
      character(c);
    }
  }
  flush();
}

/// Draws a label whose control characters move the pen as on a plotter
/// (CR, LF, BS, SO, SI) along the label's path (DV). `mapped`: bytes of the
/// upper half are read in the selected character set (plot files); otherwise
/// the text already holds label codes.
void DrawLabelRuns(PlotState& ps, const char* text, bool mapped);

/// The set that a CS or CA number selects (kSetRoman8, kSetLatin1 or
/// kSetRoman8Ext).
[[nodiscard]] int CharSetOfNumber(int number);

/// The label code that shows byte `c` of character set `set`, or 0 when the
/// label encoding has no such character. Bytes below 128 are themselves
/// (in set 7, only the blank and the control codes).
[[nodiscard]] unsigned char LabelCodeInSet(int set, unsigned char c);

/// Font size of labels in pt: the one SR asks for from the present P1 and
/// P2 while relative size is in force, otherwise `fontSize`.
[[nodiscard]] double LabelSizePt(PlotState& ps);

/// Puts the font of `slot` at the label size on the canvas unless it is
/// there already on this page.
void EnsureLabelFont(PlotState& ps, int slot);

/// The extra advance after each character (ES), pt, held within what a
/// page can show.
[[nodiscard]] double ExtraAdvancePt(double extra);

/// Records the font a handler just put on the canvas.
void NoteLabelFont(PlotState& ps, const char* name, double size);

/// The text settings that IN returns to their defaults.
void PlotTextReset(PlotState& ps);

/// Symbol mode: draws the SM character centred on the current point. The
/// pen-motion code calls it at every point it reaches.
void PlotSymbolAt(PlotState& ps);

/// Plot files letter with the stroke font unless the font of the character
/// set in use is proportional (SD or AD with spacing 1) or korvid was built
/// without the font.
[[nodiscard]] bool PlotStrokeLabels(const PlotState& ps);

/// Draws a plot-file label in the stroke font; control characters move the
/// pen as DrawLabelRuns has them.
void DrawStrokeLabel(PlotState& ps, const char* text);

/// Symbol mode in the stroke font: the character centred on the current
/// point, turned, slanted and sized as labels are.
void StrokeSymbolAt(PlotState& ps);

/// CP of a plot file lettered in the stroke font: the pen moves by
/// character cells along the label direction and by lines across it.
void StrokeCP(PlotState& ps, const char* text);

#endif  // KORVID_HPGL_TEXT_INTERNAL_H_
