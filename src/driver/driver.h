// Driver and command stream: the run context, the reader and the dispatcher.
#ifndef KORVID_DRIVER_DRIVER_H_
#define KORVID_DRIVER_DRIVER_H_

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "charts/charts.h"
#include "driver/macros.h"
#include "fields/fields.h"
#include "hpgl/hpgl.h"

/// Parameter text buffer of one command: at most 7999 characters and a NUL.
constexpr int kCmdBufferSize = 8000;
/// Label terminator before any DT: ETX.
constexpr int kDefaultLabelTerm = 3;
/// Most include files one run opens. A file that includes itself twice
/// would otherwise open 2^200 files before the nesting limit stops it.
constexpr int kMaxIncludeFiles = 10000;

/// Settings and stream state of the driver for one run.
struct DriverState {
  unsigned debugFlags = 0;      ///< -C bit set
  std::string homeDir;          ///< directory of the input, with its "/"
  int labelTerm = kDefaultLabelTerm;  ///< ends labels, starts comments
  std::FILE* hpInput = nullptr; ///< command file being read
  float contourDefault = 0.001f;  ///< -E: default of GL's fourth item
  int decimalComma = 0;         ///< -G: axis numbers with ","
  char pending[3] = {};         ///< mnemonic read ahead by GetHp, or empty
  int includeDepth = 0;         ///< include files being read now
  int includeFiles = 0;         ///< include files opened so far in this run
  int includeFileLimit = kMaxIncludeFiles;  ///< IF fails once this many were opened
  /// Files named by commands (IF, GI, GR) must lie in the working directory;
  /// set for in-process fuzzing, where a command must not reach other files.
  bool plainNamesOnly = false;
  /// Where a plot file's last line, what its page does not show, goes;
  /// none: not written.
  std::FILE* notDrawnOut = stderr;
};

/// Everything one conversion owns; a test can build one and run a whole
/// conversion inside it.
struct RunContext {
  DriverState drv;
  MacroTable macros;
  FieldStore fields;
  PlotState plot;
  UserView view;
};

/// Reads one command from `in`: 1 read (mnemonic and text NUL-terminated),
/// 0 no further command. `text` holds kCmdBufferSize bytes.
[[nodiscard]] int GetHp(RunContext& ctx, char* mnemonic, char* text, std::FILE* in);
/// Skips a comment that began with the label terminator; returns the
/// character after it, or EOF.
int SkipComment(RunContext& ctx, std::FILE* in);
/// Gives the command file `in` a read buffer of 64 KB, held by `buffer`,
/// which must outlive the stream (declare it before the stream's owner).
/// Without memory for it the stream keeps its own buffer.
void BufferCommandFile(std::FILE* in, std::unique_ptr<char[]>& buffer);
/// Runs a command file: the number of commands processed, -1 unreadable.
int HpRead(RunContext& ctx, char* path);
/// Runs a plot file, as a plotter reads it (no macros, include or output
/// files, data or chart commands, comments): the number of commands read,
/// -1 unreadable. Sets the interpreter's `plotFile`.
int PlotRead(RunContext& ctx, const char* path);
/// Carries out one command: 0, or for IF the commands read from the include
/// file (-1 when it failed).
int HpGl(RunContext& ctx, const char* mnemonic, char* text);
/// What the command line names, taken argument by argument (the last wins).
struct RunSettings {
  std::string inputName;
  std::string outputName;         ///< -e, -p
  std::string defaultExt = ".ps"; ///< ".eps" after -e, ".ps" after -p
  std::string copyName;           ///< -h; empty: no HP-GL copy
  bool forcePlot = false;         ///< -P: the input is a plot file, read under its own name
};

/// The files of a run.
struct RunPaths {
  std::string inputPath;   ///< the ".hgl" file, or the plot file read under its own name
  bool plotFile = false;   ///< the input is a plot file
  std::string outputPath;  ///< PostScript document or EPS name pattern
  std::string copyPath;    ///< HP-GL copy; empty for none
};

/// Applies the options and the input name of argv[1..argc-1] to the context
/// (-C, -D, -E, -G) and to `settings` (-e, -p, -h, input name).
void ParseArguments(RunContext& ctx, int argc, char** argv, RunSettings& settings);
/// Derives the input, output and copy paths; sets `homeDir` to the input's
/// directory. Turns every "\" of the names in `settings` into "/".
RunPaths DerivePaths(RunSettings& settings, std::string& homeDir);
/// Chooses the kind of input: a plot file when -P forces it (the input name
/// as given) or when no ".hgl" file of that name exists but the named file
/// does; otherwise the ".hgl" command file.
void ChooseInput(const RunSettings& settings, RunPaths& paths);
/// `time` as "Fri Jul 14 10:02:33 2006" and a line feed (day space-padded).
std::string FormatCTime(const std::tm& time);
/// The whole program run: options, outputs, input; returns the exit status
/// after finishing the outputs.
int KorvidMain(RunContext& ctx, int argc, char** argv);
/// True when `name` may be opened under `plainNamesOnly`: a name without "/"
/// that is not "." or "..".
bool IsPlainName(const std::string& name);
/// Takes a path apart into dir (with its "/" or ":"), base and extension.
/// Turns every "\" into "/" in place first.
void SplitPath(std::string& path, std::string& dir, std::string& base,
               std::string& ext);

#endif  // KORVID_DRIVER_DRIVER_H_
