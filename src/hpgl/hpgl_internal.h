// Shared inside the interpreter: the handlers, the frame every handler
// follows, the parameter item reader, the page start and the PostScript writer.
#ifndef KORVID_HPGL_HPGL_INTERNAL_H_
#define KORVID_HPGL_HPGL_INTERNAL_H_

#include <cstddef>

#include "hpgl/hpgl.h"

// The handlers, alphabetical. Calling one is the same as HpglInterpret
// with its mnemonic in a dialect whose command index holds it.
void HpglAA(PlotState& ps, const char* text);  // arcs.cc
void HpglAD(PlotState& ps, const char* text);  // text.cc
void HpglAR(PlotState& ps, const char* text);  // arcs.cc
void HpglAT(PlotState& ps, const char* text);  // arcs.cc
void HpglBL(PlotState& ps, const char* text);  // labels_plot.cc
void HpglBR(PlotState& ps, const char* text);  // arcs.cc
void HpglBZ(PlotState& ps, const char* text);  // arcs.cc
void HpglCA(PlotState& ps, const char* text);  // labels_plot.cc
void HpglCI(PlotState& ps, const char* text);  // motion.cc
void HpglCP(PlotState& ps, const char* text);  // text.cc
void HpglCR(PlotState& ps, const char* text);  // pens.cc
void HpglCS(PlotState& ps, const char* text);  // labels_plot.cc
void HpglCT(PlotState& ps, const char* text);  // arcs.cc
void HpglDF(PlotState& ps, const char* text);  // setup.cc
void HpglDI(PlotState& ps, const char* text);  // text.cc
void HpglDR(PlotState& ps, const char* text);  // labels_plot.cc
void HpglDT(PlotState& ps, const char* text);  // text.cc, command files
void HpglDV(PlotState& ps, const char* text);  // labels_plot.cc
void HpglEA(PlotState& ps, const char* text);  // arcs.cc
void HpglEP(PlotState& ps, const char* text);  // areas.cc
void HpglER(PlotState& ps, const char* text);  // areas.cc
void HpglES(PlotState& ps, const char* text);  // labels_plot.cc
void HpglEW(PlotState& ps, const char* text);  // arcs.cc
void HpglFP(PlotState& ps, const char* text);  // areas.cc
void HpglFT(PlotState& ps, const char* text);  // areas.cc
void HpglIN(PlotState& ps, const char* text);  // motion.cc
void HpglIP(PlotState& ps, const char* text);  // scaling.cc
void HpglIR(PlotState& ps, const char* text);  // setup.cc
void HpglIW(PlotState& ps, const char* text);  // areas.cc
void HpglJP(PlotState& ps, const char* text);  // scaling.cc
void HpglLA(PlotState& ps, const char* text);  // lines.cc
void HpglLB(PlotState& ps, const char* text);  // text.cc
void HpglLO(PlotState& ps, const char* text);  // text.cc
void HpglLT(PlotState& ps, const char* text);  // pens.cc
void HpglNP(PlotState& ps, const char* text);  // lines.cc
void HpglOF(PlotState& ps, const char* text);  // output.cc
void HpglPA(PlotState& ps, const char* text);  // motion.cc
void HpglPB(PlotState& ps, const char* text);  // labels_plot.cc
void HpglPC(PlotState& ps, const char* text);  // pens.cc
void HpglPD(PlotState& ps, const char* text);  // motion.cc
void HpglPE(PlotState& ps, const char* text);  // encoded.cc
void HpglPG(PlotState& ps, const char* text);  // output.cc
void HpglPM(PlotState& ps, const char* text);  // areas.cc
void HpglPR(PlotState& ps, const char* text);  // motion.cc
void HpglPS(PlotState& ps, const char* text);  // scaling.cc
void HpglPU(PlotState& ps, const char* text);  // motion.cc
void HpglPW(PlotState& ps, const char* text);  // pens.cc
void HpglRA(PlotState& ps, const char* text);  // arcs.cc
void HpglRO(PlotState& ps, const char* text);  // setup.cc
void HpglRR(PlotState& ps, const char* text);  // areas.cc
void HpglRT(PlotState& ps, const char* text);  // arcs.cc
void HpglSA(PlotState& ps, const char* text);  // text.cc, command files
void HpglSC(PlotState& ps, const char* text);  // scaling.cc
void HpglSD(PlotState& ps, const char* text);  // text.cc
void HpglSI(PlotState& ps, const char* text);  // text.cc
void HpglSL(PlotState& ps, const char* text);  // labels_plot.cc
void HpglSM(PlotState& ps, const char* text);  // labels_plot.cc
void HpglSP(PlotState& ps, const char* text);  // pens.cc
void HpglSR(PlotState& ps, const char* text);  // labels_plot.cc
void HpglSS(PlotState& ps, const char* text);  // text.cc, command files
void HpglTL(PlotState& ps, const char* text);  // arcs.cc
void HpglTR(PlotState& ps, const char* text);  // setup.cc
void HpglUC(PlotState& ps, const char* text);  // labels_stroke.cc, plot files
void HpglUL(PlotState& ps, const char* text);  // lines.cc
void HpglWG(PlotState& ps, const char* text);  // arcs.cc
void HpglWU(PlotState& ps, const char* text);  // lines.cc
void HpglXT(PlotState& ps, const char* text);  // arcs.cc
void HpglYT(PlotState& ps, const char* text);  // arcs.cc
// Plot files' own DT, SA and SS (text.cc): DT also says whether labels show
// the terminator, SA and SS choose character sets.
void HpglPlotterDT(PlotState& ps, const char* text);
void HpglPlotterSA(PlotState& ps, const char* text);
void HpglPlotterSS(PlotState& ps, const char* text);

/// Commands of HP-GL/2 that korvid accepts without an effect on the page
/// (configuration, plotter control, comments): written to the HP-GL copy,
/// nothing else; they do not begin the page.
template <char A, char B>
void HpglAccept(PlotState& ps, const char* text);

/// The commands of each dialect by mnemonic (interpret.cc): those both
/// share and each one's own.
extern const MnemonicIndex<HpglHandler> kCommandFileCommands;
extern const MnemonicIndex<HpglHandler> kPlotFileCommands;

/// The handler of a mnemonic (first two characters compared) in `dialect`,
/// or nullptr.
[[nodiscard]] HpglHandler HpglFind(const Dialect& dialect, const char* mnemonic);

/// Which steps of the common frame a handler takes.
enum class FrameKind {
  kDrawing,  ///< begin the page, echo to the copy, nest (most handlers)
  kNoPage,   ///< echo and nest, no page start (DT, IN, PS)
  kPlain,    ///< private copy only (CI, OF, PG)
};

/// The frame every handler follows: the parameter text whole (no command
/// loses items beyond a buffer's length), the lazy page start, the line to the
/// HP-GL copy while `echoDepth` is 0, and `echoDepth` raised for the
/// handler's lifetime so that nested handlers write no copy lines.
class HandlerFrame {
 public:
  HandlerFrame(PlotState& ps, const char* mnemonic, const char* text,
               FrameKind kind = FrameKind::kDrawing);
  ~HandlerFrame();
  HandlerFrame(const HandlerFrame&) = delete;
  HandlerFrame& operator=(const HandlerFrame&) = delete;

  /// The parameter text, whole.
  const char* text() const { return text_; }

 private:
  PlotState& ps_;
  bool nested_;
  const char* text_;
};

/// Reads the items of a parameter text in order. Items are separated by any
/// run of blank, ",", tab, CR, LF and ";". An item is read as a decimal
/// number (optional sign, digits, optional fraction and exponent); characters
/// after the number are ignored. A number out of the range of its type is
/// unreadable. Every Read consumes one item.
class ItemReader {
 public:
  explicit ItemReader(const char* text) : p_(text) {}
  /// True when another item follows.
  [[nodiscard]] bool HasItem();
  /// "%f": false when the item is missing or unreadable.
  [[nodiscard]] bool ReadFloat(float& value);
  /// "%lf": false when the item is missing or unreadable.
  [[nodiscard]] bool ReadDouble(double& value);
  /// "%d": false when the item is missing or unreadable.
  [[nodiscard]] bool ReadInt(int& value);

 private:
  const char* NextItem();
  const char* p_;
};

/// Coordinate pairs for the pen-motion cores, taken one by one; false when
/// no further pair follows.
class PairSource {
 public:
  virtual ~PairSource() = default;
  virtual bool Next(double& x, double& y) = 0;
};
class FloatPairSource {
 public:
  virtual ~FloatPairSource() = default;
  virtual bool Next(float& x, float& y) = 0;
};

/// Records one polygon entry, held as 32-bit floats; false when the buffer
/// is full (a plot file's grows as far as its dialect lets it).
inline bool PolyAppend(PlotState& ps, double x, double y, int op) {
  if (ps.polyCount >= ps.dialect->polygonEntries) return false;
  const auto i = static_cast<std::size_t>(ps.polyCount++);
  if (i >= ps.polyX.size()) {
    ps.polyX.push_back(0);
    ps.polyY.push_back(0);
    ps.polyOp.push_back(0);
  }
  ps.polyX[i] = static_cast<float>(x);
  ps.polyY[i] = static_cast<float>(y);
  ps.polyOp[i] = op;
  return true;
}
/// Replaces the polygon buffer by the closed rectangle from the pen to the
/// corner (x, y), pt (EA, RA, ER, RR and the plot files' rectangles).
inline void PolyRectangle(PlotState& ps, double x, double y) {
  ps.polyCount = 0;
  PolyAppend(ps, ps.penX, ps.penY, kOpMoveTo);
  PolyAppend(ps, x, ps.penY, kOpLineTo);
  PolyAppend(ps, x, y, kOpLineTo);
  PolyAppend(ps, ps.penX, y, kOpLineTo);
  PolyAppend(ps, ps.penX, ps.penY, kOpLineTo);
}

/// What PD does with its pairs after its frame: segments in double
/// precision, or polygon entries in polygon mode; sets the pen down.
void PlotPenDown(PlotState& ps, PairSource& pairs);
/// What PU does with its pairs after its frame: a stroke of what was drawn,
/// then moves in 32-bit floats; lifts the pen.
void PlotPenUp(PlotState& ps, FloatPairSource& pairs);

/// Single-number handlers convert the text itself: white space, then the
/// number. False when there is none (a leading "," or ";" makes it unreadable).
[[nodiscard]] bool ScanLeadingInt(const char* text, int& value);
[[nodiscard]] bool ScanLeadingFloat(const char* text, float& value);
/// The number readers' general path, without the shortcut for short plain
/// decimals; tests hold the two equal.
[[nodiscard]] bool ScanNumberGeneral(const char* text, double& value);
[[nodiscard]] bool ScanNumberGeneral(const char* text, float& value);
[[nodiscard]] bool ScanNumberGeneral(const char* text, int& value);

/// Names the EPS file of `page` from `pattern` into `out` (`size` bytes).
/// The pattern may hold "%%" and at most one integer conversion: "%", flags
/// from "-0+ " and a width of up to two digits, then "d", "i" or "u". False
/// for any other pattern or a name that does not fit; the pattern never
/// reaches a printf-style formatter.
[[nodiscard]] bool FormatEpsName(const char* pattern, int page, char* out,
                                 std::size_t size);

/// Truncates toward zero into an int; values beyond the int range are held
/// at its ends and a non-finite value gives 0 (a plain cast would be undefined).
[[nodiscard]] int PlotTrunc(double value);

/// Gives `pen` its default colour: the 16-pen table, black for pens 16 to 255.
void PlotDefaultColour(PlotState& ps, int pen);
/// Gives every pen `width` (mm), or the user's width where a plot file's
/// run names one (-W).
void PlotDefaultWidths(PlotState& ps, float width);

/// Begins the page: runs IN when none has run for this file, writes the
/// document or EPS header and the page setup. Call when `outState` < 3.
void BeginPage(PlotState& ps);

// --- Page output ------------------------------------------------------------
// Handlers draw through Canvas(ps). Without an open output a canvas draws
// nothing, so handlers may run when no file exists.

/// The canvas that the page goes to: the PDF, SVG or PNG canvas when one is
/// in use, otherwise the PostScript writer.
/// The canvas of the output file in use, PostScript or another kind.
inline PlotCanvas& OutputCanvas(PlotState& ps) {
  if (ps.fileCanvas != nullptr) return *ps.fileCanvas;
  return *ps.psCanvas;
}

/// The canvas of the document: pages with sheets of their own go through
/// the sheet canvas.
inline PlotCanvas& DocumentCanvas(PlotState& ps) {
  if (ps.dialect->ownSheets) return ps.sheetCanvas;
  return OutputCanvas(ps);
}

/// The canvas handlers draw on: the document's, or nothing for a page the
/// run leaves out.
inline PlotCanvas& Canvas(PlotState& ps) {
  if (!ps.pages.Wants(ps.pageNo + 1)) return *ps.nullCanvas;
  return DocumentCanvas(ps);
}

/// Pages written before the page `pageNo` + 1.
inline int PagesWrittenBefore(const PlotState& ps) {
  if (ps.pages.All()) return ps.pageNo;
  int last = ps.pageNo;
  if (ps.pages.last != 0 && ps.pages.last < last) last = ps.pages.last;
  return last >= ps.pages.first ? last - ps.pages.first + 1 : 0;
}

template <char A, char B>
void HpglAccept(PlotState& ps, const char* text) {
  static constexpr char kMnemonic[3] = {A, B, '\0'};
  HandlerFrame frame(ps, kMnemonic, text, FrameKind::kNoPage);
}

// --- Geometry and set-up of HP-GL/2 (arcs.cc, lines.cc, fills.cc, setup.cc) --

/// The pen position in user units from which arcs and curves start: the
/// current point, or in polygon mode the last recorded point.
void GeomPosition(const PlotState& ps, double& x, double& y);
/// Draws (pen down) or moves (pen up) to the absolute user point, in
/// polygon mode into the buffer; whatever PA or PR is in force.
void GeomPenTo(PlotState& ps, double x, double y);
/// A PW width in the unit WU chose, as millimetres.
[[nodiscard]] float GeomWidthMm(const PlotState& ps, float width);
/// Writes the line attributes in force when a page is open.
void GeomLineStyle(PlotState& ps);
/// User line types back to the defaults, line attributes too once LA set them.
void GeomResetLines(PlotState& ps);
/// The coordinate system's turn and line attributes at a page start.
void GeomPageStart(PlotState& ps);
/// True when the page is turned upright under the drawing: PJL said the
/// sheet is portrait and PS gave a landscape one (DesignJet drivers write
/// a portrait drawing so, turned by RO90).
[[nodiscard]] bool GeomPageTurned(const PlotState& ps);
/// What IN resets in a plot file beyond a command file's IN.
void GeomPlotFileIN(PlotState& ps);
/// SC's type in a plot file, read after its four numbers: 1 isotropic
/// (left and bottom place the window, 50 % each by default), 2 factors in
/// place of xmax and ymax (plotter units per user unit). The request is
/// kept for GeomScaleAgain.
void GeomScaleType(PlotState& ps, ItemReader items);
/// After P1 and P2 moved in a plot file: SC's kept request of type 1 or 2
/// scales anew, as a plotter does.
void GeomScaleAgain(PlotState& ps);
/// User units become plotter units again (scaling off).
void GeomPlotterUnits(PlotState& ps);
/// The colour of a pen in a plotter's default palette, % per component.
void GeomPlotterColour(int pen, float rgb[3]);
/// FT 3 and 4 options in a plot file: spacing and angle of the hatching.
void GeomFillOptions(PlotState& ps, int type, ItemReader items);
/// FP in a plot file: hatching, tinted or solid fill, by the fill rule of
/// its parameter text (the plot-file dialect's fillPolygon).
void GeomPlotFileFill(PlotState& ps, const char* text);
/// FP in a command file: the pen's colour or a grey (the command-file
/// dialect's fillPolygon).
void PolyFill(PlotState& ps, const char* text);
/// Writes the polygon buffer as FP (fill) or EP draws it.
void PolyOutline(PlotState& ps, bool fill);

// --- The pen in a plot file's polygon mode (polygon_pen.cc) ------------------
// A plotter's pen goes where polygon mode records it. A pen-up move begins
// a new subpolygon there, as the first point after PM1 or after a circle
// does; CI, arcs and curves start from the pen.

/// The pen reached the user point (x, y) by an entry just recorded in
/// polygon mode, drawn (a line) or moved. Command files only keep the place.
void PolyPenTo(PlotState& ps, double x, double y, bool drawn);
/// True when the next point of a plot file's polygon begins a subpolygon
/// after a closed one: a relative entry must be recorded as absolute there,
/// since the outline's current point is then not the pen's.
[[nodiscard]] bool PolyStartsAnew(const PlotState& ps);
/// A pen-up move to (x, y), user units, in a plot file's polygon mode: it
/// ends the subpolygon being recorded and begins the next at its point,
/// recorded as absolute. False when the buffer is full.
[[nodiscard]] bool PolyPenUpMove(PlotState& ps, double x, double y);
/// PM0 of a plot file: the first subpolygon begins at the pen.
void PolyBegin(PlotState& ps);
/// PM1 of a plot file: an open subpolygon with lines is closed, which takes
/// the pen back to its first point; the next point begins a new one.
void PolyCloseSub(PlotState& ps);
/// CI in a plot file's polygon mode: a circle of radius r (user units) as a
/// subpolygon of its own around the pen.
void PolyCircle(PlotState& ps, double r);
/// Rectangles and wedges in a plot file's polygon mode: a plotter ignores
/// them there (they fill the buffer themselves). True when `mnemonic` is
/// to be ignored; it is then counted as not drawn.
[[nodiscard]] bool PolyRefuses(PlotState& ps, const char* mnemonic);
/// Counts a command of a plot file that the page does not show.
void PlotNotDrawn(PlotState& ps, const char* mnemonic);

#endif  // KORVID_HPGL_HPGL_INTERNAL_H_
