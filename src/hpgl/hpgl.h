// HP-GL interpreter and PostScript writer: the interface other subsystems use.
#ifndef KORVID_HPGL_HPGL_H_
#define KORVID_HPGL_HPGL_H_

#include <cstdio>

/// The one interpreter state of a run (output files, scaling, pens, paths,
/// polygons, text).
struct PlotState {
  int outState = 0;
  std::FILE* psOut = nullptr;
  std::FILE* copyOut = nullptr;
};

/// Runs one HP-GL command; unknown mnemonics are ignored. Always returns 0.
int HpglInterpret(PlotState& ps, const char* mnemonic, const char* text);
/// Formats a command printf-style (mnemonic = first two characters) and runs it.
void HpglEmit(PlotState& ps, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
/// Opens an output by the extension of `name`: 0 done, -1 not writable.
int OpenOutput(PlotState& ps, const char* name);
/// Finishes and closes the PostScript output; a second call does nothing.
void FinishPlot(PlotState& ps);
/// Finishes and closes the HP-GL copy; a second call does nothing.
void FinishCopy(PlotState& ps);

#endif  // KORVID_HPGL_HPGL_H_
