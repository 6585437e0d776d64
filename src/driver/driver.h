// Driver and command stream: the reader, the dispatcher and the whole run.
#ifndef KORVID_DRIVER_DRIVER_H_
#define KORVID_DRIVER_DRIVER_H_

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "charts/charts.h"
#include "context/run_context.h"
#include "fields/fields.h"
#include "hpgl/hpgl.h"
#include "macros/macros.h"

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
/// Runs the command file `in`, opened by the caller: the number of
/// commands processed.
int HpReadStream(RunContext& ctx, std::FILE* in);
/// Runs a plot file, as a plotter reads it (no macros, include or output
/// files, data or chart commands, comments): the number of commands read,
/// -1 unreadable. Chooses the interpreter's plot-file dialect.
int PlotRead(RunContext& ctx, const char* path);
/// What PlotReadStream returns when the input's first command is no HP-GL
/// (nothing run, `start` never called), and when `start` said no.
constexpr int kPlotNoHpgl = -2;
constexpr int kPlotStartFailed = -3;
/// Runs the plot file `in` (opened and buffered by the caller, read once,
/// as it comes):
/// the number of commands read, -1 when reading failed. With `start`, the
/// input is first checked as PlotProbe checks it, from the same bytes, and
/// `start` is called before the first command runs; a label longer than the
/// reader's limit is cut there and the cut said on standard error.
int PlotReadStream(RunContext& ctx, std::FILE* in, const std::function<bool()>* start);
/// Whether `path` holds HP-GL: 1 when its first command (past blanks,
/// control characters, separators, PCL and PJL) is an HP-GL mnemonic, 0
/// when anything else comes first or nothing does, -1 unreadable. Runs
/// nothing.
int PlotProbe(RunContext& ctx, const char* path);
/// Carries out one command: 0, or for IF the commands read from the include
/// file (-1 when it failed).
int HpGl(RunContext& ctx, const char* mnemonic, char* text);
/// What the command line names, taken argument by argument (the last wins).
struct RunSettings {
  std::string inputName;          ///< the last input
  std::vector<std::string> inputNames;  ///< every input, in order ("-": standard input)
  std::string outputName;         ///< -e, -p, -o, --output
  std::string defaultExt = ".ps"; ///< ".eps" after -e, ".ps" after -p or -o
  std::string copyName;           ///< -h; empty: no HP-GL copy
  bool copyAsked = false;         ///< -h was given
  bool forcePlot = false;         ///< -P: the input is a plot file, read under its own name
  bool help = false;              ///< --help
  bool version = false;           ///< --version, -V
  bool quiet = false;             ///< -q: the console says only a failed run
  std::string refusal;            ///< why the command line cannot run, or empty
};

/// The files of a run.
struct RunPaths {
  std::string inputPath;   ///< the ".hgl" file, or the plot file read under its own name
  bool plotFile = false;   ///< the input is a plot file
  bool folder = false;     ///< the name typed is a folder, and no ".hgl" file stands for it
  std::string outputPath;  ///< PostScript document or EPS name pattern
  bool toStdout = false;   ///< the output is standard output ("-", "-.pdf")
  std::string copyPath;    ///< HP-GL copy; empty for none
};

/// Applies the options and the input name of argv[1..argc-1] to the context
/// (-C, -D, -E, -G) and to `settings` (-e, -p, -h, input name).
void ParseArguments(RunContext& ctx, int argc, char** argv, RunSettings& settings);
/// Derives the input, output and copy paths; sets `homeDir` to the input's
/// directory. Turns every "\" of the names in `settings` into "/".
RunPaths DerivePaths(RunSettings& settings, std::string& homeDir);
/// Chooses the kind of input: a plot file, read under the name as typed,
/// when -P forces it, for "-", when the name has an extension other than
/// ".hgl" and names an existing file, when no ".hgl" file of its stem exists
/// but the named file does, or when neither exists and the extension is a
/// plot file's (".plt", ".hpgl", ...); otherwise the ".hgl" command file.
void ChooseInput(const RunSettings& settings, RunPaths& paths);
/// `time` as "Fri Jul 14 10:02:33 2006" and a line feed (day space-padded).
std::string FormatCTime(const std::tm& time);
/// The whole program run: options, outputs, input; returns the exit status
/// after finishing the outputs.
int KorvidMain(RunContext& ctx, int argc, char** argv);
/// Takes a path apart into dir (with its "/" or ":"), base and extension.
/// Turns every "\" into "/" in place first.
void SplitPath(std::string& path, std::string& dir, std::string& base,
               std::string& ext);

#endif  // KORVID_DRIVER_DRIVER_H_
