// The two dialects the interpreter speaks: korvid's command files (.hgl) and
// plot files, HP-GL written by other programs for a plotter. A run chooses
// one before its first command; every handler whose work differs between the
// two asks the habit it depends on here, never which kind of file it reads.
// The habits are those docs/commands.md lists under "Plot-file habits", in
// its order, then those its "Plot files" and "Sheets" sections name.
#ifndef KORVID_HPGL_DIALECT_H_
#define KORVID_HPGL_DIALECT_H_

#include "context/mnemonic_index.h"
#include "context/text_rules.h"

struct PlotState;

/// Every handler takes the state and the parameter text as received.
using HpglHandler = void (*)(PlotState& ps, const char* text);

struct Dialect {
  // --- Scaling ---------------------------------------------------------------
  /// Without SC a plotter draws in plotter units wherever IP or PS put P1
  /// and P2, and SC alone turns scaling off: it scales only when told to.
  bool plotterUnitsUnlessScaled;
  /// SC takes a type (1 isotropic, 2 factors), and a plotter keeps the
  /// request rather than its result, so it fits itself anew when P1 and P2
  /// move.
  bool scaleTypes;
  /// IP with P1 alone moves P2 along, so that the frame keeps its size; a
  /// command file's IP keeps P2 where IP without numbers puts it.
  bool p2TracksP1;

  // --- Plot size -------------------------------------------------------------
  /// A size set by PS holds over IN: a plotter keeps the paper it holds.
  bool sizeHoldsOverIN;

  // --- IN --------------------------------------------------------------------
  /// IN resets what a plotter's IN resets (absolute coordinates, pen up at
  /// the origin, no turn, scaling off, default palette, ...), beyond what a
  /// command file's IN resets.
  bool plotterIN;
  /// IN and DF restore a plotter's label terminator (ETX): a plotter's DT
  /// holds until the next DT, IN or DF; a command file's for the whole run.
  bool terminatorUntilIN;

  // --- Palette ---------------------------------------------------------------
  /// Pens the file does not define have a plotter's colours (white, black,
  /// red, green, yellow, blue, magenta, cyan, repeated), not korvid's table.
  bool plotterPalette;
  /// PC changes the colour of the pen in the plotter's hand at once; plot
  /// files colour the selected pen and draw (gnuplot's colour terminals).
  bool penColourAtOnce;

  // --- Fills and fill rule ---------------------------------------------------
  /// FT 3 and 4 take the spacing and angle of their hatching.
  bool hatchOptions;
  /// What FP (and RA, RR, WG) do with a polygon of two points or more: a
  /// plotter hatches with its pen, tints the pen's colour and fills by FP's
  /// rule; command files fill with the pen's colour or a grey.
  HpglHandler fillPolygon;

  // --- Polygon mode ----------------------------------------------------------
  /// A plotter's pen moves while polygon mode records: a pen-up move, PM1
  /// and a circle begin a subpolygon at the pen, and CI records its circle
  /// around the pen as one of its own.
  bool penInPolygon;
  /// Rectangles and wedges (EA, ER, RA, RR, EW, WG) fill the polygon buffer
  /// themselves, so a plotter ignores them in polygon mode.
  bool noShapesInPolygon;
  /// Entries the polygon buffer holds: a command file's fixed buffer; a
  /// plot file's grows with its polygon (CAD copper pours and map outlines
  /// pass 30,000 points), up to a bound that memory meets first.
  int polygonEntries;

  // --- Lettering -------------------------------------------------------------
  /// Labels, symbols and UC are drawn with the pen as strokes of a stroke
  /// font at a fixed pitch, as a pen plotter letters (unless the file chose
  /// a proportional font).
  bool strokeLettering;
  /// How LB and PB draw their text: a plotter moves the pen by the label's
  /// control characters and maps its bytes through the character set in
  /// use; command files show the text up to its first control character.
  HpglHandler drawLabel;
  /// A plotter letters in a standard and an alternate character set: SD and
  /// AD give their number and spacing, SS and SA (the command index) and the
  /// control characters SO and SI switch between them, and SR sizes the
  /// font of the set in use. Command files' SD and AD define fonts only.
  bool characterSets;
  /// SM's symbol is a character of the set in use, turned, slanted and
  /// sized as the labels are, as a plotter letters it.
  bool symbolsAsLabels;

  // --- Plot files and sheets -------------------------------------------------
  /// Every page has a sheet of its own, the paper a plotter holds: the PS
  /// size, or the page's ink with a margin (pages go through the sheet
  /// canvas).
  bool ownSheets;
  /// A plotter lays a sheet with its longer side along the X-axis, whichever
  /// of PS's two numbers names it (CAD programs give A1 as PS23760,33640).
  bool longerSideAlongX;
  /// A plotter has drawn the lines before a polygon already (PM0), so they
  /// never become part of its area.
  bool strokeBeforePolygon;
  /// A plotter keeps its pen, width and line type from sheet to sheet;
  /// every page of the document is told again what holds.
  bool penStateEachPage;
  /// AD names the catalogue font it chose on the console; a plotter's
  /// console stays quiet.
  bool fontReport;
  /// What the page does not show (unknown mnemonics, commands accepted
  /// without their effect) is counted for the run's last line.
  bool countNotDrawn;

  // --- Commands --------------------------------------------------------------
  /// The column of the text-rules table by which parameter texts are read
  /// (the HP-GL copy ends a command so that it reads back by it).
  InputKind textRules;
  /// The handlers by mnemonic: commands whose work is wholly the dialect's
  /// own (DT, SA, SS, UC) have an entry of their own in each.
  const MnemonicIndex<HpglHandler>* commands;
};

/// korvid's command files.
extern const Dialect kCommandFileDialect;
/// Plot files, read as a plotter reads them.
extern const Dialect kPlotFileDialect;

#endif  // KORVID_HPGL_DIALECT_H_
