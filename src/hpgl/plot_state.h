// The interpreter state of one run: output files and page progress, plot
// frame and scale, pen motion, pens, polygon buffer, clipping and fonts.
#ifndef KORVID_HPGL_PLOT_STATE_H_
#define KORVID_HPGL_PLOT_STATE_H_

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "context/run_context.h"
#include "hpgl/dialect.h"
#include "hpgl/geom_state.h"
#include "render/dxf_canvas.h"
#include "render/file_canvas.h"
#include "render/output_file.h"
#include "render/page_units.h"
#include "render/plot_canvas.h"
#include "render/sheet_canvas.h"

/// Default plot size in plotter units (240 x 180 mm, landscape).
constexpr float kDefaultLength = 9600.0f;
constexpr float kDefaultWidth = 7200.0f;

constexpr int kPenCount = 256;        ///< pens 0 to 255
constexpr int kPolyMax = 30000;       ///< entries of the polygon buffer
/// Entries a plot file's polygon buffer may grow to (12 bytes each).
constexpr int kPlotPolyMax = 1 << 28;
constexpr int kTextMax = 400;         ///< private copy of a parameter text, NUL included
constexpr int kNameMax = 128;         ///< psName, copyName, NUL included
constexpr int kWorkNameMax = 120;     ///< a name being opened, NUL included
constexpr int kFontCount = 8;         ///< two slots and six catalogue fonts
constexpr int kFontNameMax = 24;      ///< PostScript font name, NUL included

/// Polygon buffer operations; a set lowest bit makes a move a line.
constexpr int kOpMoveTo = 0;
constexpr int kOpLineTo = 1;
constexpr int kOpRMoveTo = 2;
constexpr int kOpRLineTo = 3;
constexpr int kOpSubEnd = 8;  ///< end of a subpolygon; position 0, 0; no operator

/// How far the output has come (`outState`).
constexpr int kOutOpening = -1;     ///< OpenOutput running, or its last call failed
constexpr int kOutOpened = 0;       ///< file open, nothing written, IN not run
constexpr int kOutInitialised = 1;  ///< IN has run, no header in the current file
constexpr int kOutBetweenPages = 2; ///< header written (or previous EPS done), no page open
constexpr int kOutPageOpen = 3;     ///< page header written; drawing goes to psOut

/// What the upper half of a character set shows (CS, CA).
constexpr int kSetRoman8 = 0;  ///< HP Roman-8, a plotter's own set
constexpr int kSetLatin1 = 1;  ///< ISO 8859-1
constexpr int kSetRoman8Ext = 2;  ///< HP-GL set 7: ASCII codes show Roman-8's upper half

/// One font: HP-GL/2 attributes and the PostScript font name.
struct FontDef {
  int symbolSet;  ///< e.g. 341
  int spacing;    ///< 0 fixed, 1 proportional
  int pitch;      ///< characters per inch (never compared)
  int height;     ///< points
  int posture;    ///< 0 upright, 1 italic
  int weight;     ///< stroke weight: 0 medium, 3 bold
  int typeface;   ///< 3 Courier, 4 Helvetica, 5 Times
  char name[kFontNameMax];
};

/// The font table before any SD or AD: two slots (0 standard, 1 alternate)
/// and the catalogue, entries 2 to 7.
constexpr FontDef kInitialFonts[kFontCount] = {
    {341, 0, 0, 12, 0, 0, 3, "Courier"},
    {341, 0, 0, 12, 0, 0, 3, "Courier"},
    {341, 0, 0, 12, 0, 0, 3, "Courier"},
    {341, 0, 0, 12, 0, 3, 3, "Courier-Bold"},
    {341, 1, 0, 12, 0, 0, 5, "Times-Roman"},
    {341, 1, 0, 12, 1, 0, 5, "Times-Italic"},
    {341, 1, 0, 12, 1, 3, 5, "Times-BoldItalic"},
    {341, 1, 0, 12, 0, 0, 4, "Helvetica"},
};

/// The user's pens for plot files (options -W, -F, -B, -X): a width or a
/// colour for a pen stands where the file sets none, or over the file's PW
/// and PC when `override` is set; `black` draws every pen but pen 0 black.
/// Command files never use them.
struct PenControls {
  std::array<float, kPenCount> width{};  ///< mm; below 0: the file's own
  std::array<std::array<float, 3>, kPenCount> colour{};  ///< red, green, blue in %
  std::array<bool, kPenCount> hasColour{};
  bool black = false;
  bool override = false;
  PenControls() { width.fill(-1); }
  bool Any() const {
    if (black) return true;
    for (int n = 0; n < kPenCount; ++n)
      if (width[n] >= 0 || hasColour[n]) return true;
    return false;
  }
};

/// The pages a run writes (option -n): first to last, counted from 1.
struct PageRange {
  int first = 1;
  int last = 0;  ///< 0: to the end
  bool Wants(int page) const { return page >= first && (last == 0 || page <= last); }
  bool All() const { return first <= 1 && last == 0; }
};

/// The one interpreter state of a run. Values before the first IN are the
/// initialisers below; IN resets the members its handler names.
struct PlotState {
  PlotState() = default;
  // The PostScript canvas refers to psOut: the state stays where it was made.
  PlotState(const PlotState&) = delete;
  PlotState& operator=(const PlotState&) = delete;

  // --- Output files and page progress -------------------------------------
  int outState = kOutOpened;     ///< kOut... above
  bool epsMode = false;          ///< PostScript output is EPS, one file per page
  std::FILE* psOut = nullptr;    ///< PostScript (or current EPS) file, or none
  char psName[kNameMax] = {};    ///< ".ps": file name; ".eps": the name pattern
  std::FILE* copyOut = nullptr;  ///< HP-GL copy, or none
  /// Stream buffers of psOut and copyOut when the writer opened them; freed
  /// once their stream is closed (a stream left open keeps its buffer).
  char* psBuffer = nullptr;
  char* copyBuffer = nullptr;
  char copyName[kNameMax] = {};  ///< file name of the HP-GL copy
  int pageNo = 0;                ///< pages ended so far; never reset
  char inText[kTextMax] = {};    ///< parameter text of the latest IN
  int echoDepth = 0;             ///< handlers echo to the copy only at depth 0
  /// Draws into psOut: PostScript and EPS output.
  std::unique_ptr<PlotCanvas> psCanvas = MakePsCanvas(&psOut);
  /// PDF, SVG or PNG output in place of psOut, when such a name was opened.
  std::unique_ptr<FileCanvas> fileCanvas;
  /// Plot files draw through this one: it puts each page on its sheet and
  /// hands it on to the canvas above.
  SheetCanvas sheetCanvas;
  /// The sheet the user chose for plot files' pages (options -S, -R, -M).
  PaperChoice paper;
  /// Plot files: the sheet comes from the ink even where PS gives one
  /// (option -N).
  bool ignorePs = false;
  /// The user's pens for plot files.
  PenControls penControls;
  /// SVG pages without their white paper (option -T).
  bool svgTransparent = false;
  /// The pages written; the others are read and drawn into nothing.
  PageRange pages;
  /// Draws nothing: pages outside `pages` go here.
  std::unique_ptr<PlotCanvas> nullCanvas = MakeNullCanvas();
  /// A plot file's page without a PS gets a sheet that fits its ink; when
  /// unset, the plot area is its sheet and the page is written as it is
  /// drawn (the unit tests read pages in progress).
  bool sheetFromInk = true;
  /// Creation date written into headers when not empty (24 characters, like
  /// "Tue Mar  4 09:05:00 2025"); empty: the local time of the moment.
  std::string fixedDate;

  // --- Plot frame and scale ------------------------------------------------
  float plLength = kDefaultLength;  ///< plot size along x, pu
  float plWidth = kDefaultWidth;    ///< plot size along y, pu
  float defP2x = 0, defP2y = 0;     ///< P2 that IP falls back to, pu
  float p1x = 0, p1y = 0;           ///< P1, pu
  float p2x = 0, p2y = 0;           ///< P2, pu
  float xMin = 0, xMax = 0;         ///< user x at P1 and P2
  float yMin = 0, yMax = 0;         ///< user y at P1 and P2
  float puPerX = 0, puPerY = 0;     ///< pu per user unit
  float ptPerX = 0, ptPerY = 0;     ///< pt per user unit
  float originX = 0, originY = 0;   ///< P1 in pt
  bool logX = false, logY = false;  ///< logarithmic axes; written by GG only

  // --- Pen motion ----------------------------------------------------------
  float userX = 0, userY = 0;  ///< current point, user units
  float penX = 0, penY = 0;    ///< current point, pt on the page
  bool relMode = false;        ///< PR in force: PU/PD coordinates are offsets
  bool penDown = false;        ///< PD in force: what PA/PR do with coordinates
  int pathState = 0;           ///< 0 no current point, 1 moved, 2 strokes pending

  // --- Pens, colours, line types -------------------------------------------
  int pen = 0;                              ///< selected pen, 0 to 255
  float penWidth[kPenCount] = {};           ///< mm
  float penColour[kPenCount][3] = {};       ///< red, green, blue in %
  float blackRef[3] = {0, 0, 0};            ///< CR black reference per colour
  float whiteRef[3] = {255, 255, 255};      ///< CR white reference per colour
  int lineType = 0;                         ///< 0 to 8
  float patLength = 0;                      ///< pattern length last given to LT
  int patMode = 0;                          ///< 0: % of P1-P2 diagonal, 1: mm

  // --- Polygon buffer, fill, clipping --------------------------------------
  bool polyMode = false;                        ///< PU/PD record instead of drawing
  int polyCount = 0;  ///< entries used, 0 to the dialect's polygonEntries
  std::vector<float> polyX = std::vector<float>(kPolyMax);  ///< pt (offsets for relative ops)
  std::vector<float> polyY = std::vector<float>(kPolyMax);  ///< pt
  std::vector<int> polyOp = std::vector<int>(kPolyMax);     ///< kOp... above
  int fillType = 0;                             ///< FT type; below 10 pen colour, else grey
  float shade = 0;                              ///< FT grey level, % black
  bool clipOn = false;                          ///< an IW window is in force

  // --- Text and fonts ------------------------------------------------------
  float charW = 0, charH = 0;       ///< character size, cm
  int fontSize = 0;                 ///< pt, used for label placement
  float dirRun = 0, dirRise = 0;    ///< label direction
  int labelOrigin = 0;              ///< LO code
  int fontSlot = 0;                 ///< 0 standard (SS), 1 alternate (SA)
  FontDef fontTable[kFontCount] = {
      kInitialFonts[0], kInitialFonts[1], kInitialFonts[2], kInitialFonts[3],
      kInitialFonts[4], kInitialFonts[5], kInitialFonts[6], kInitialFonts[7]};
  // Relative size, direction, spacing, slant, path and character sets of
  // labels (SR, DR, ES, SL, DV, CS/CA); the label buffer (BL) and the
  // symbol of symbol mode (SM).
  bool relSize = false;               ///< SR in force: the size follows P1 and P2
  float relSizeW = 0, relSizeH = 0;   ///< SR width and height, % of P2 - P1
  double labelPt = 0;                 ///< font size SR chose, pt; 0: fontSize
  float extraSpace = 0, extraLine = 0;  ///< ES: cells added between characters, lines
  float slant = 0;                    ///< SL: tangent of the slant angle
  int textPath = 0;                   ///< DV: 0 right, 1 down, 2 left, 3 up
  int charSet[2] = {kSetRoman8, kSetRoman8};  ///< standard (CS) and alternate (CA) set
  int activeSet = 0;                  ///< plot files: 0 standard, 1 alternate set in use
  bool proportional[2] = {false, false};  ///< plot files: SD, AD chose spacing 1
  /// Ends labels, and in command files starts comments: DT sets it, the
  /// readers read by it. A byte, 0 to 255, as the readers compare it.
  int labelTerm = kDefaultLabelTerm;
  bool termPrinted = false;           ///< plot files: DT mode 0, the terminator is shown
  std::string labelBuffer;            ///< BL text, control characters kept
  char symbolChar = 0;                ///< SM character; 0: symbol mode off
  /// The font a plot-file label last chose on the canvas, and on which page.
  char labelFontName[kFontNameMax] = {};
  double labelFontPt = 0;
  int labelFontPage = -1;
  /// Console stream for the one line AD prints; standard output in a run.
  std::FILE* consoleOut = stdout;
  /// Resolution of PNG pages, dots per inch (option -r).
  int pngDpi = kPngDpiDefault;
  /// The dialect of the input, chosen before its first command: where a
  /// plotter and korvid's command files differ, it says how to act.
  const Dialect* dialect = &kCommandFileDialect;
  /// Plot files: how often each mnemonic (two capitals, 26 x 26, "AA" first)
  /// was read without showing on the page: unknown, accepted without an
  /// effect that the page would show, or ignored where it stood.
  std::array<int, 26 * 26> notDrawn{};
  /// HP-GL/2 geometry and set-up state (geom_state.h).
  PlotGeom geom;
  /// The run's sandbox (RunContext::drv), which OF's names obey too; none
  /// when the state stands alone: every name may be opened.
  const FileSandbox* sandbox = nullptr;
  /// The command files being read (main input, include files): no output
  /// is ever opened over one of them.
  std::vector<std::string> commandFiles;
  /// While set, every output file opened that did not exist before is
  /// named in `createdFiles`.
  bool recordCreated = false;
  std::vector<std::string> createdFiles;
  /// Every output opened in this run, in order, and what became of it
  /// (render/output_file.h): written whole, or failed and why.
  std::shared_ptr<OutputLog> outputLog = std::make_shared<OutputLog>();
  /// Why the last output could not be opened (an errno; 0 when none).
  int openError = 0;
  /// The EPS, SVG or PNG output was opened with its first page file: a
  /// later page whose file cannot be opened ends the run. After an output
  /// that failed to open (a silent OF) pages go nowhere, as before.
  bool pageFilesOpened = false;
  /// The input the run reads, named in korvid's own messages when a
  /// command line has several; empty otherwise.
  std::string inputLabel;
  /// The command line's output name: its extension chooses the kind in any
  /// case (".PDF"), set only while the run opens it.
  std::string kindExt;
  /// An output name that stands for standard output ("-.pdf"), and the
  /// descriptor the document goes to; it is taken by the first open only.
  std::string stdoutName;
  int stdoutFd = -1;
  /// Page files refused because standard output had its page already.
  int stdoutRefused = 0;
  /// An output page or file is not whole (a spool or a write failed): the
  /// run ends with status 1.
  bool outputFailed = false;
};

#endif  // KORVID_HPGL_PLOT_STATE_H_
