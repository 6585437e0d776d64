// HP-GL interpreter and its page flow: the interface other subsystems use.
#ifndef KORVID_HPGL_HPGL_H_
#define KORVID_HPGL_HPGL_H_

#include <cstdio>
#include <string>

#include "render/num_format.h"
#include "hpgl/plot_state.h"

/// Runs one HP-GL command: the first two characters of `mnemonic` select the
/// handler among the commands of the state's dialect, `text` is its
/// parameter text. Unknown mnemonics are ignored.
/// Always returns 0.
int HpglInterpret(PlotState& ps, const char* mnemonic, const char* text);
/// Formats a command printf-style into 4000 bytes (longer texts are cut) and
/// runs it: the first two characters are the mnemonic, the rest the
/// parameter text. A formatted text shorter than two characters is ignored.
void HpglEmit(PlotState& ps, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
/// Runs a command built with the number formatter, as HpglEmit does with its
/// formatted text.
void HpglEmit(PlotState& ps, const NumText& command);

/// Opens an output by the extension of `name`: ".eps" (name pattern with one
/// integer conversion for the page number), ".ps", or ".hgl" (the HP-GL
/// copy). Returns 0 when done, -1 when a file could not be opened for writing
/// or the EPS pattern is not acceptable.
int OpenOutput(PlotState& ps, const char* name);
/// Finishes (last page, trailer) and closes the PostScript output; a second
/// call does nothing.
void FinishPlot(PlotState& ps);
/// Finishes and closes the HP-GL copy; a second call does nothing. At the end
/// of a run call FinishCopy first, then FinishPlot.
void FinishCopy(PlotState& ps);

/// The page that a printer job (PCL around HP-GL/2) gives a plot file's
/// picture: the paper as it stands and the picture frame on it, pt.
struct JobPage {
  double paperW = 0, paperH = 0;
  double frameX = 0, frameY = 0;  ///< the frame's lower left corner on the paper
  double frameW = 0, frameH = 0;
};
/// HP-GL/2 is entered on a PCL page whose frame changed: P1 and P2 go to
/// the frame's corners, the page is the sheet from the next page on, and
/// PS is ignored. Plot files only; sizes that are not positive are ignored.
void PlotJobPage(PlotState& ps, const JobPage& page);
/// PJL's ORIENTATION: a portrait job turns a landscape PS sheet upright.
void PlotJobPortrait(PlotState& ps, bool portrait);

/// User coordinates to points on the page, linear or logarithmic (`logX`,
/// `logY`).
double MapX(const PlotState& ps, double x);
double MapY(const PlotState& ps, double y);

/// Copies one state value by name ("X1", "Fx", "Pen", "Ps", ...) into `value`.
/// The overload must match the kind of the value; a name that is unknown or
/// of another kind leaves `value` unchanged.
void PlotQuery(const PlotState& ps, const char* name, float& value);
void PlotQuery(const PlotState& ps, const char* name, int& value);
void PlotQuery(const PlotState& ps, const char* name, std::FILE*& value);
/// Plotter units per user unit in x and y (the "Fx" and "Fy" values).
void PlotScale(const PlotState& ps, float& fx, float& fy);

/// The console line that names what a plot file asked for and the page does
/// not show, each mnemonic with its count, alphabetically
/// ("Nicht gezeichnete Befehle: LM 2, XY 1" and a line feed); empty when there is
/// nothing to name.
std::string PlotNotDrawnLine(const PlotState& ps);

/// True while a page is open on an output, PostScript or another kind.
bool PlotPageOpen(const PlotState& ps);
/// Writes what cell rasters need into the page in progress (PostScript
/// procedures; nothing for other kinds).
void PlotRasterProcs(PlotState& ps);
/// Draws a cell raster on the page in progress.
void PlotRaster(PlotState& ps, const CellRaster& raster);

/// Where the raster procedures were written last, so that a chart command
/// writes them once per page without knowing how pages are kept. A page
/// counts as the same only on the same stream, page, output kind and name,
/// and not rewound by a reopened file.
struct PageMark {
  bool written = false;          ///< written at least once in this run
  std::FILE* out = nullptr;      ///< the PostScript stream they went to
  int pageNo = -1;               ///< pages ended before that page
  bool epsMode = false;          ///< output kind at that time
  std::string psName;            ///< file name or EPS name pattern then
  long endPos = -1;              ///< stream position behind them or the latest rows
};
/// Writes the raster procedures into the PostScript page in progress unless
/// `mark` says that page has them; nothing while no PostScript page is open
/// (written before the document header, they would leave the file without
/// its "%!" line).
void PlotRasterProcsOnce(PlotState& ps, PageMark& mark);
/// Moves `mark` behind what was drawn since: the page's stream only grows,
/// so a reopened file that starts again below it cannot be the marked page.
void PlotMarkDrawn(const PlotState& ps, PageMark& mark);

#endif  // KORVID_HPGL_HPGL_H_
