// The run context: what every command of one conversion reads and changes.
// It sits at the bottom, below the interpreter, the data and chart commands
// and the driver, so that each of them can take a RunContext without
// seeing the others: the parts it holds are only named here, and the driver,
// which knows them all, makes them (driver/run_context.cc).
#ifndef KORVID_CONTEXT_RUN_CONTEXT_H_
#define KORVID_CONTEXT_RUN_CONTEXT_H_

#include <cstdio>
#include <memory>
#include <string>

struct MacroTable;
struct FieldStore;
struct PlotState;
struct UserView;
struct DateParts;
struct PageMark;
struct ContourTable;

/// Parameter text buffer of one command: at most 7999 characters and a NUL.
constexpr int kCmdBufferSize = 8000;
/// Label terminator before any DT: ETX.
constexpr int kDefaultLabelTerm = 3;
/// Most include files one run opens. A file that includes itself twice
/// would otherwise open 2^200 files before the nesting limit stops it.
constexpr int kMaxIncludeFiles = 10000;

/// The files that commands (IF, GI, GR, OF) may name.
struct FileSandbox {
  /// Only plain names, files of the working directory; set for in-process
  /// fuzzing, where a command must not reach other files.
  bool plainNamesOnly = false;
  /// Whether a command may open `name` (its "\" turned into "/" already).
  bool Allows(const std::string& name) const;
};

/// Settings and stream state of the driver for one run.
struct DriverState {
  unsigned debugFlags = 0;      ///< -C bit set
  std::string homeDir;          ///< directory of the input, with its "/"
  std::FILE* hpInput = nullptr; ///< command file being read
  float contourDefault = 0.001f;  ///< -E: default of GL's fourth item
  int decimalComma = 0;         ///< -G: axis numbers with ","
  char pending[3] = {};         ///< mnemonic read ahead by GetHp, or empty
  int includeDepth = 0;         ///< include files being read now
  int includeFiles = 0;         ///< include files opened so far in this run
  int includeFileLimit = kMaxIncludeFiles;  ///< IF fails once this many were opened
  /// The files commands may name; the interpreter's OF obeys it too.
  FileSandbox sandbox;
  /// Where a plot file's last line, what its page does not show, goes;
  /// none: not written.
  std::FILE* notDrawnOut = stderr;
};

/// Everything one conversion owns; a test can build one and run a whole
/// conversion inside it.
struct RunContext {
  RunContext();
  ~RunContext();
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;

 public:
  DriverState drv;
  MacroTable& macros;
  FieldStore& fields;
  PlotState& plot;
  UserView& view;           ///< GZ's view and the point emitter
  DateParts& dates;         ///< GA's date (and the time functions')
  /// Where GC last wrote its PostScript raster procedures. They are written
  /// once per page: again only when the page in progress is another one (a
  /// later page, another EPS file, another document), so that every page and
  /// every EPS file that draws a raster defines them itself.
  PageMark& rasterProcs;
  ContourTable& contours;   ///< GL's segments
};

/// True for a plain name, one that `plainNamesOnly` lets a command open: a
/// name without "/" that is not "." or "..".
bool IsPlainName(const std::string& name);

#endif  // KORVID_CONTEXT_RUN_CONTEXT_H_
