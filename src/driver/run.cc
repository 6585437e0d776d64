// The program run: options, names, outputs, reading the input, final report.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "arrlib/arrlib.h"
#include "context/console.h"
#include "context/file_ptr.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "render/output_file.h"

namespace {

constexpr double kVersion = 0.98;
#ifndef KORVID_VERSION
#define KORVID_VERSION "0.98"  // the build gives the project's version
#endif

void to_forward_slashes(std::string& s) {
  for (char& c : s)
    if (c == '\\') c = '/';
}

std::string calendar_time_text() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return FormatCTime(local);
}

void define_option_macro(RunContext& ctx, const char* arg, bool loud) {
  std::string def(arg + 2);
  std::size_t split = def.find('=');
  if (split == std::string::npos) split = def.find('#');
  if (split == std::string::npos) {
    if (loud) ShowMsg("invalid option %s\n", arg);
    return;
  }
  MacDefine(ctx.macros, def.substr(0, split).c_str(), def.c_str() + split + 1);
}

// What -r accepts, and what -S does: the line a refused value gets.
constexpr const char* kDpiAccepted = "eine ganze Zahl von 10 bis 1200 (Punkte je Zoll, -r300)";
constexpr const char* kPaperAccepted =
    "a0 bis a6, b4, b5, letter, legal, tabloid, ledger, ansi-a bis ansi-e, "
    "dahinter ,landscape, ,portrait oder ,1:1 (-Sa4, -Sa3,landscape, -Sa4,1:1)";

// -r<dpi>: a whole number of dots per inch within the PNG range; false for
// anything else.
bool parse_png_resolution(const char* value, int& dpi) {
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || errno != 0 || v < kPngDpiMin || v > kPngDpiMax ||
      *value == ' ' || *value == '+')
    return false;
  dpi = static_cast<int>(v);
  return true;
}

// The array library speaks through the console like every other part.
void show_library_message(const char* text) { ShowMsg("%s", text); }

void dump_macros(RunContext& ctx) {
  MacDump(ctx.macros, stdout);
  std::fflush(stdout);
}

// New messages of the command line and of plot files go to standard error,
// so that standard output holds nothing but the document when it is one.
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The extension of a name (from its last "." behind the last "/" or ":").
std::string extension_of(std::string name) {
  std::string dir, base, ext;
  SplitPath(name, dir, base, ext);
  return ext;
}

// The kind an output extension chooses, by its first characters in any
// case as OpenOutput compares them: ".ps", ".eps", ".pdf", ".svg", ".png",
// or ".hgl" (an HP-GL copy); empty when none.
std::string output_kind(const std::string& ext) {
  const std::string e = lower(ext);
  for (const char* kind : {".eps", ".hgl", ".pdf", ".svg", ".png", ".dxf"})
    if (e.compare(0, 4, kind) == 0) return kind;
  if (e.compare(0, 3, ".ps") == 0) return ".ps";
  return "";
}

// A name that only an output can mean: "-p out.pdf" takes it as the name.
bool looks_like_output(const char* arg) {
  if (arg[0] == '-' || arg[0] == '\0') return false;
  const std::string e = lower(extension_of(arg));
  return e == ".ps" || e == ".eps" || e == ".pdf" || e == ".svg" || e == ".png" || e == ".dxf";
}

// Extensions that plot files carry: a missing input of such a name is
// reported under its own name, never as a ".hgl" file.
bool plot_file_extension(const std::string& ext) {
  const std::string e = lower(ext);
  for (const char* known : {".plt", ".plo", ".hpgl", ".hpg", ".hp", ".hp2", ".gl", ".gl2",
                            ".pcl", ".prn"})
    if (e == known) return true;
  return false;
}

// Takes the command line apart into `settings`; with a context, applies the
// options that set it (-C, -D, -E, -G, -r), printing their messages when
// `loud`. Arguments are taken left to right; the last output name wins.
void parse_command_line(int argc, char** argv, RunSettings& settings, RunContext* ctx,
                      bool loud) {
  // The options of plot files' pages and pens: a value that means nothing
  // refuses the command line, its first such value named.
  PenControls pens;
  PaperChoice shape;
  PageRange pages;
  bool ignorePs = false, transparent = false;
  auto refuse = [&settings](bool ok, const std::string& why) {
    if (!ok && settings.refusal.empty()) settings.refusal = why + "\n";
  };
  std::string why;
  auto set_output = [&settings](const char* name, const char* ext) {
    settings.outputName = name;
    settings.defaultExt = ext;
  };
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
      settings.inputNames.emplace_back(arg);
      settings.inputName = arg;
      continue;
    }
    if (arg[1] == '-') {
      const std::string option(arg);
      if (option == "--") {
        optionsEnded = true;
      } else if (option == "--help") {
        settings.help = true;
      } else if (option == "--version") {
        settings.version = true;
      } else if (option.compare(0, 9, "--output=") == 0) {
        set_output(arg + 9, ".ps");
      } else if (option == "--output" && i + 1 < argc) {
        set_output(argv[++i], ".ps");
      } else if (option == "--output") {
        settings.refusal = "Option --output ohne Namen!\n";
      } else {
        settings.refusal = "Option " + option + " unbekannt (korvid --help)!\n";
      }
      continue;
    }
    const char* value = arg + 2;
    switch (arg[1]) {
      case 'C': {
        unsigned flags = 0;
        if (ctx != nullptr && std::sscanf(value, "%x", &flags) == 1) ctx->drv.debugFlags = flags;
        break;
      }
      case 'D':
        if (ctx != nullptr) define_option_macro(*ctx, arg, loud);
        break;
      case 'E': {
        float contour = 0;
        if (ctx != nullptr && std::sscanf(value, "%f", &contour) == 1)
          ctx->drv.contourDefault = contour;
        break;
      }
      case 'G':
        if (ctx != nullptr) ctx->drv.decimalComma = 1;
        break;
      case 'e':
      case 'p':
        // "-p out.pdf": a lone -p takes a following name that only an
        // output can mean.
        if (*value == '\0' && i + 1 < argc && looks_like_output(argv[i + 1])) value = argv[++i];
        set_output(value, arg[1] == 'e' ? ".eps" : ".ps");
        break;
      case 'o':
        if (*value == '\0' && i + 1 < argc) value = argv[++i];
        if (*value == '\0') settings.refusal = "Option -o ohne Namen!\n";
        set_output(value, ".ps");
        break;
      case 'h':
        settings.copyName = *value ? value : "hplog";
        settings.copyAsked = true;
        break;
      case 'r': {
        // The value follows the letter or, as hp2xx users type it, the next
        // argument: it is never taken as an input.
        if (*value == '\0' && i + 1 < argc) value = argv[++i];
        int dpi = 0;
        if (!parse_png_resolution(value, dpi))
          settings.refusal = (*value == '\0' ? std::string("Option -r ohne Wert")
                                              : "Option -r " + std::string(value) + " ungueltig") +
                             ": erlaubt ist " + kDpiAccepted + "!\n";
        else if (ctx != nullptr)
          ctx->plot.pngDpi = dpi;
        break;
      }
      case 'P':
        settings.forcePlot = true;
        break;
      case 'S': {
        // The sheet of plot files' pages: a paper name, as ParsePaperChoice
        // reads it, after the letter or as the next argument.
        if (*value == '\0' && i + 1 < argc) value = argv[++i];
        PaperChoice paper;
        if (!ParsePaperChoice(value, paper))
          settings.refusal = (*value == '\0' ? std::string("Option -S ohne Papier")
                                              : "Option -S " + std::string(value) + " unbekannt") +
                             ": erlaubt sind " + kPaperAccepted + "!\n";
        else if (ctx != nullptr)
          ctx->plot.paper = paper;
        break;
      }
      case 'V':
        settings.version = true;
        break;
      case 'W':
        refuse(ParsePenWidths(value, pens, why), why);
        break;
      case 'F':
        refuse(ParsePenColours(value, pens, why), why);
        break;
      case 'B':
      case 'X':
      case 'N':
      case 'q':
      case 'T':
        refuse(*value == '\0', std::string("Option ") + arg + ": ohne Wert (-" + arg[1] + ")!");
        if (arg[1] == 'B') pens.black = true;
        if (arg[1] == 'X') pens.override = true;
        if (arg[1] == 'N') ignorePs = true;
        if (arg[1] == 'q') settings.quiet = true;
        if (arg[1] == 'T') transparent = true;
        break;
      case 'R':
        refuse(ParseTurn(value, shape.turn, why), why);
        break;
      case 'M':
        refuse(ParsePictureSize(value, shape, why), why);
        break;
      case 'n':
        refuse(ParsePageRange(value, pages, why), why);
        break;
      default:
        break;  // other options are ignored without a message
    }
  }
  if (ctx != nullptr) {
    ctx->plot.penControls = pens;
    ctx->plot.paper.turn = shape.turn;
    ctx->plot.paper.boxWidth = shape.boxWidth;
    ctx->plot.paper.boxHeight = shape.boxHeight;
    ctx->plot.pages = pages;
    ctx->plot.ignorePs = ignorePs;
    ctx->plot.svgTransparent = transparent;
  }
}

// One line per option; --help prints them in this order.
struct HelpRow {
  const char* option;
  const char* text;
};
constexpr HelpRow kHelpRows[] = {
    {"-p[NAME]", "output NAME, its extension the kind: .ps (default), .pdf, .svg, .png, .eps, .dxf"},
    {"-o NAME", "the same as -pNAME (also --output=NAME)"},
    {"-e[NAME]", "EPS output, one file per page; NAME may hold %d for the page number"},
    {"-h[NAME]", "also write an HP-GL copy (hplog.hgl without NAME)"},
    {"-P", "read the input as a plot file, under its own name"},
    {"-SPAPER", "plot files: every page on that paper, fitted (-Sa4, -Sa3,landscape) or 1:1 (-Sa4,1:1)"},
    {"-rDPI", "resolution of PNG pages, 10 to 1200 dots per inch (150)"},
    {"-RDEG", "plot files: the drawing turned by 90, 180 or 270 degrees counterclockwise"},
    {"-MWxH", "plot files: the picture fitted into W x H mm, aspect kept (-M200x150, -M180)"},
    {"-N", "plot files: the sheet from the ink, whatever size PS gives"},
    {"-WLIST", "plot files: pen widths in mm, all (-W0.35) or per pen (-W1=0.5,4=0.25)"},
    {"-FLIST", "plot files: pen colours, all (-Fblack) or per pen (-F4=black,2=#c00000)"},
    {"-B", "plot files: every pen black"},
    {"-X", "plot files: -W and -F override the file's PW and PC (else: where it sets none)"},
    {"-nPAGES", "only these pages: -n2, -n2:3, -n2: (to the end), -n:3"},
    {"-T", "SVG pages transparent (without it: on white paper)"},
    {"-q", "quiet: nothing on the console unless the run fails"},
    {"-Cxx", "debug bits, hexadecimal (1 trace, 2 definitions, 4 macro table)"},
    {"-Dname=value", "define a macro before the input is read"},
    {"-Enumber", "default tolerance of GL (0.001)"},
    {"-G", "axis numbers with a decimal comma"},
    {"-V", "print korvid's version (also --version)"},
    {"--help", "print this help"},
};

void print_help() {
  std::printf(
      "usage: korvid [options] input...\n"
      "Converts HP-GL command files (.hgl) and plot files (HP-GL, HP-GL/2) into\n"
      "PostScript, EPS, PDF, SVG, PNG or DXF. Input \"-\" is standard input (a plot file);\n"
      "output \"-\" is standard output (-p- PostScript, -p-.pdf PDF). Several inputs\n"
      "are converted in turn; then -p may name a folder or an extension only\n"
      "(-pout/, -p.pdf), and -h is refused. Values follow their letter: -pplot.pdf.\n"
      "Options:\n");
  for (const HelpRow& row : kHelpRows) std::printf("  %-14s %s\n", row.option, row.text);
  std::fflush(stdout);
}

// The console of a quiet run: standard output and standard error go into
// a memory file for the run; End shows it on standard error when asked.
class QuietConsole {
 public:
  ~QuietConsole() { End(false); }
  bool Begin() {
    std::fflush(stdout);
    std::fflush(stderr);
    fd_ = static_cast<int>(syscall(SYS_memfd_create, "korvid-console", 0));
    out_ = dup(STDOUT_FILENO);
    err_ = dup(STDERR_FILENO);
    if (fd_ < 0 || out_ < 0 || err_ < 0 || dup2(fd_, STDOUT_FILENO) < 0 ||
        dup2(fd_, STDERR_FILENO) < 0) {
      End(false);
      return false;
    }
    return true;
  }
  void End(bool show) {
    if (out_ < 0 && err_ < 0 && fd_ < 0) return;
    std::fflush(stdout);
    std::fflush(stderr);
    if (out_ >= 0) dup2(out_, STDOUT_FILENO);
    if (err_ >= 0) dup2(err_, STDERR_FILENO);
    if (show && fd_ >= 0 && lseek(fd_, 0, SEEK_SET) == 0) {
      char chunk[1 << 14];
      ssize_t n = 0;
      while ((n = read(fd_, chunk, sizeof chunk)) > 0)
        if (write(STDERR_FILENO, chunk, static_cast<std::size_t>(n)) != n) break;
    }
    for (int* fd : {&fd_, &out_, &err_}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }

 private:
  int fd_ = -1, out_ = -1, err_ = -1;
};

// The input a message belongs to, when the command line has several.
std::string label(const RunContext& ctx) {
  return ctx.plot.inputLabel.empty() ? std::string() : ctx.plot.inputLabel + ": ";
}

// Everything between the banner and the final report for one input; returns
// the exit status. `loud`: the options' own messages are printed (once per
// command line, for the first input).
int run(RunContext& ctx, int argc, char** argv, std::size_t input, bool loud, int stdoutFd) {
  MacDefine(ctx.macros, "cTime", calendar_time_text().c_str());

  RunSettings settings;
  parse_command_line(argc, argv, settings, &ctx, loud);
  if (input < settings.inputNames.size()) settings.inputName = settings.inputNames[input];
  MacCloseCmdLine(ctx.macros);
  if (ctx.drv.debugFlags & 0x04) dump_macros(ctx);

  RunPaths paths = DerivePaths(settings, ctx.drv.homeDir);
  ChooseInput(settings, paths);
  if (MacEntry* home = MacFind(ctx.macros, "sHome"))
    (void)MacSet(ctx.macros, home, ctx.drv.homeDir.c_str());
  else
    (void)MacCreate(ctx.macros, "sHome", ctx.drv.homeDir.c_str());

  const std::string& typed = settings.inputName;
  if (settings.inputNames.size() > 1) ctx.plot.inputLabel = typed;
  if (paths.folder) {
    note("File %s ist ein Ordner, keine Plotdatei!\n", typed.c_str());
    return 1;
  }
  // Every input is opened once and read once, as it comes: a pipe, a FIFO
  // or standard input gives its bytes only once.
  std::unique_ptr<char[]> streamBuffer;  // outlives the stream
  FilePtr source;
  if (typed == "-") {
    const int fd = dup(STDIN_FILENO);
    if (fd >= 0) {
      source.reset(fdopen(fd, "rb"));
      if (!source) close(fd);
    }
  } else {
    source.reset(std::fopen(paths.inputPath.c_str(), "rb"));
  }
  if (source) BufferCommandFile(source.get(), streamBuffer);
  if (!source && (paths.plotFile || paths.toStdout)) {
    // Said before any output exists: nothing is left behind.
    const std::string& name = paths.plotFile ? typed : paths.inputPath;
    ShowMsg("File %s nicht lesbar!\n", name.c_str());
    ShowMsg("HP-File %s nicht lesbar!\n", name.c_str());
    return 1;
  }

  bool started = false;
  std::function<bool()> open_outputs = [&]() {
    started = true;
    ctx.plot.commandFiles.push_back(paths.inputPath);
    // The files these opens create are removed again if the input turns
    // out to be unreadable: a failed run leaves nothing of its own behind.
    ctx.plot.createdFiles.clear();
    ctx.plot.recordCreated = true;
    if (paths.toStdout) {
      ctx.plot.stdoutName = paths.outputPath;
      ctx.plot.stdoutFd = stdoutFd;
    }
    // The command line's extension counts in any case; OF's stays exact.
    ctx.plot.kindExt = output_kind(extension_of(paths.outputPath));
    const int opened = OpenOutput(ctx.plot, paths.outputPath.c_str());
    ctx.plot.kindExt.clear();
    if (opened < 0) {
      ShowMsg("File %s nicht beschreibbar!\n", paths.outputPath.c_str());
      return false;
    }
    if (!paths.copyPath.empty() && OpenOutput(ctx.plot, paths.copyPath.c_str()) < 0) {
      ShowMsg("File %s nicht beschreibbar!\n", paths.copyPath.c_str());
      return false;
    }
    ctx.plot.recordCreated = false;
    return true;
  };

  int count = -1;
  if (paths.plotFile) {
    // The outputs open once the first command shows the input to be HP-GL,
    // from the bytes read so far: what is no plot file leaves nothing.
    count = PlotReadStream(ctx, source.get(), &open_outputs);
    if (count == kPlotNoHpgl) {
      note("File %s: kein HP-GL gefunden, keine Plotdatei!\n", typed.c_str());
      return 1;
    }
    if (count == kPlotStartFailed) return 1;
    if (count < 0 && !started) {
      ShowMsg("File %s nicht lesbar!\n", typed.c_str());
      ShowMsg("HP-File %s nicht lesbar!\n", typed.c_str());
      return 1;
    }
  } else {
    if (!source) {
      // Said before any output is opened, as for plot files: an input that
      // cannot be read leaves every output as it was.
      ShowMsg("File %s nicht lesbar!\n", paths.inputPath.c_str());
      ShowMsg("HP-File %s nicht lesbar!\n", paths.inputPath.c_str());
      return 1;
    }
    if (!open_outputs()) return 1;
    count = HpReadStream(ctx, source.get());
  }
  if (count < 0) {
    ShowMsg("HP-File %s nicht lesbar!\n", paths.inputPath.c_str());
    // Nothing of this run replaces an earlier file.
    DiscardOutputStreams(ctx.plot.outputLog.get());
    FinishCopy(ctx.plot);
    FinishPlot(ctx.plot);
    for (const std::string& name : ctx.plot.createdFiles) std::remove(name.c_str());
    return 1;
  }
  ShowMsg("%d commands processed\n", count);
  // A plot file names once what its page lacks, on standard error: the
  // console of command files stays as it is.
  if (paths.plotFile) {
    const std::string notDrawn = PlotNotDrawnLine(ctx.plot);
    if (!notDrawn.empty() && ctx.drv.notDrawnOut != nullptr) {
      std::fputs((label(ctx) + notDrawn).c_str(), ctx.drv.notDrawnOut);
      std::fflush(ctx.drv.notDrawnOut);
    }
  }
  if (ctx.drv.debugFlags & 0x04) dump_macros(ctx);
  return 0;
}

// One input from the banner on: its run, its finished outputs and the
// names of the files it wrote.
int convert(RunContext& ctx, int argc, char** argv, std::size_t input, int stdoutFd) {
  int status = 0;
  try {
    status = run(ctx, argc, argv, input, input == 0, stdoutFd);
  } catch (const RunExit& exit) {
    status = exit.status;
  } catch (const std::bad_alloc&) {
    note("%sNicht genug Speicher!\n", label(ctx).c_str());
    // A page that memory cut short is no page to keep.
    DiscardOutputStreams(ctx.plot.outputLog.get());
    status = 1;
  }
  // The HP-GL copy is finished before the PostScript output, on every way out.
  try {
    FinishCopy(ctx.plot);
    FinishPlot(ctx.plot);
  } catch (const std::bad_alloc&) {
    note("%sNicht genug Speicher!\n", label(ctx).c_str());
    DiscardOutputStreams(ctx.plot.outputLog.get());
    status = 1;
  }
  if (ctx.plot.outputFailed) status = 1;
  // Only a file written whole is named; one that failed is said with its
  // reason, and an earlier file of its name stays as it was.
  std::vector<std::string> said;
  for (const OutputLog::Entry& entry : ctx.plot.outputLog->Entries()) {
    if (!entry.done || entry.whole || entry.error == ECANCELED) continue;
    note("%sAusgabe %s nicht geschrieben: %s!\n", label(ctx).c_str(),
         entry.toStdout ? "Standardausgabe" : entry.name.c_str(),
         OutputErrorText(entry.error).c_str());
    status = 1;
  }
  for (const OutputLog::Entry& entry : ctx.plot.outputLog->Entries()) {
    if (!entry.whole || entry.toStdout) continue;
    bool known = false;
    for (const std::string& name : said) known = known || name == entry.name;
    struct stat st {};
    if (known || stat(entry.name.c_str(), &st) != 0) continue;
    said.push_back(entry.name);
    note("Geschrieben: %s\n", entry.name.c_str());
  }
  ctx.plot.outputLog->Clear();
  const PageRange& pages = ctx.plot.pages;
  if (status == 0 && !pages.All() && pages.first > ctx.plot.pageNo) {
    note("Seiten ab %d verlangt, die Eingabe hat %d, keine geschrieben!\n", pages.first,
         ctx.plot.pageNo);
    status = 1;
  }
  if (ctx.plot.stdoutRefused > 0) {
    note("Standardausgabe: nur die erste Seite, %d weitere nicht geschrieben!\n",
         ctx.plot.stdoutRefused);
    status = 1;
  }
  return status;
}

// True when two output names lead to one file: the same name, or names of
// one existing file.
bool same_output(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Why the command line cannot run, or empty; checked before the banner.
std::string refusal(const RunSettings& settings) {
  if (!settings.refusal.empty()) return settings.refusal;
  std::string name = settings.outputName, dir, base, ext;
  SplitPath(name, dir, base, ext);
  if (!ext.empty() && output_kind(ext).empty())
    return "Ausgabe " + settings.outputName +
           ": unbekannte Endung (.ps .eps .pdf .svg .png .dxf)!\n";
  if (settings.inputNames.size() > 1) {
    if (!base.empty())
      return "Ausgabe " + settings.outputName +
             " nur bei einer Eingabe (mehrere: -pOrdner/ oder -p.pdf)!\n";
    if (settings.copyAsked) return "HP-GL-Kopie -h nur bei einer Eingabe!\n";
    for (const std::string& input : settings.inputNames)
      if (input == "-") return "Standardeingabe - nur als einzige Eingabe!\n";
    // Two inputs into one file: the second would replace the first.
    std::vector<std::string> outputs;
    for (const std::string& input : settings.inputNames) {
      RunSettings one = settings;
      one.inputName = input;
      std::string home;
      RunPaths paths = DerivePaths(one, home);
      ChooseInput(one, paths);
      for (std::size_t k = 0; k < outputs.size(); ++k) {
        if (same_output(outputs[k], paths.outputPath))
          return "Eingaben " + settings.inputNames[k] + " und " + input + " schreiben beide " +
                 paths.outputPath + ": nichts umgewandelt (eigene Namen, etwa in Ordnern)!\n";
      }
      outputs.push_back(paths.outputPath);
    }
  }
  return "";
}
}  // namespace

std::string FormatCTime(const std::tm& time) {
  char text[64];
  std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &time);
  return text;
}

void ParseArguments(RunContext& ctx, int argc, char** argv, RunSettings& settings) {
  parse_command_line(argc, argv, settings, &ctx, /*loud=*/true);
}

RunPaths DerivePaths(RunSettings& settings, std::string& homeDir) {
  to_forward_slashes(settings.inputName);
  to_forward_slashes(settings.outputName);
  to_forward_slashes(settings.copyName);
  if (settings.outputName == "/dev/stdout") settings.outputName = "-";
  RunPaths paths;

  // Whatever extension was given, the file read is the ".hgl" file, unless
  // ChooseInput finds a plot file.
  std::string input_base, dropped_ext;
  SplitPath(settings.inputName, homeDir, input_base, dropped_ext);
  paths.inputPath = homeDir + input_base + ".hgl";

  std::string out_dir, out_base, out_ext;
  SplitPath(settings.outputName, out_dir, out_base, out_ext);
  const std::string ext = out_ext.empty() ? settings.defaultExt : out_ext;
  // "-" as the output's name, or standard input without one, is standard
  // output.
  if (out_dir.empty() && (out_base == "-" || (out_base.empty() && settings.inputName == "-"))) {
    paths.toStdout = true;
    paths.outputPath = "-" + ext;
  } else {
    // The outputs of an input under /dev/ or /proc/ (standard input, a
    // process substitution, a device) go to the current folder: none can
    // be written beside it. /dev/shm holds real files and folders.
    const bool device = (homeDir.compare(0, 5, "/dev/") == 0 &&
                         homeDir.compare(0, 9, "/dev/shm/") != 0) ||
                        homeDir.compare(0, 6, "/proc/") == 0;
    paths.outputPath = (out_dir.empty() ? (device ? std::string() : homeDir) : out_dir) +
                       (out_base.empty() ? input_base : out_base) + ext;
  }

  // The copy name is not joined with the input's directory.
  paths.copyPath = settings.copyName;
  std::string& copy = paths.copyPath;
  if (!copy.empty() && (copy.size() < 5 || copy.compare(copy.size() - 4, 4, ".hgl") != 0))
    copy += ".hgl";
  return paths;
}

void ChooseInput(const RunSettings& settings, RunPaths& paths) {
  paths.plotFile = false;
  paths.folder = false;
  const std::string& given = settings.inputName;
  struct stat st {};
  const bool exists = stat(given.c_str(), &st) == 0;
  const bool isDir = exists && S_ISDIR(st.st_mode);
  if (given == "-" || settings.forcePlot) {
    paths.inputPath = given;
    paths.plotFile = true;
    paths.folder = isDir;
    return;
  }
  const std::string ext = extension_of(given);
  // A name typed with its extension is read under that name: a plot file is
  // never shadowed by a ".hgl" file of its stem.
  if (exists && !isDir && !ext.empty() && lower(ext) != ".hgl" && given != paths.inputPath) {
    paths.inputPath = given;
    paths.plotFile = true;
    return;
  }
  struct stat hgl {};
  if (stat(paths.inputPath.c_str(), &hgl) == 0) {
    paths.folder = S_ISDIR(hgl.st_mode);
    return;
  }
  if (given == paths.inputPath) return;
  if (isDir) {
    paths.folder = true;
  } else if (exists || plot_file_extension(ext)) {
    paths.inputPath = given;
    paths.plotFile = true;
  }
}

void SplitPath(std::string& path, std::string& dir, std::string& base,
               std::string& ext) {
  to_forward_slashes(path);
  std::size_t cut = path.rfind('/');
  if (cut == std::string::npos) cut = path.find(':');
  dir = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
  base = cut == std::string::npos ? path : path.substr(cut + 1);
  std::size_t dot = base.rfind('.');
  if (dot == std::string::npos) {
    ext.clear();
  } else {
    ext = base.substr(dot);
    base.erase(dot);
  }
}

int KorvidMain(RunContext& ctx, int argc, char** argv) {
  if (argc < 2) {
    ShowMsg("Aufruf: korvid <file>\n");
    note("Optionen: korvid --help\n");
    return 0;
  }
  RunSettings settings;
  parse_command_line(argc, argv, settings, nullptr, false);
  if (settings.help) {
    print_help();
    return 0;
  }
  if (settings.version) {
    std::printf("korvid %s\n", KORVID_VERSION);
    std::fflush(stdout);
    return 0;
  }
  const std::string refused = refusal(settings);
  if (!refused.empty()) {
    note("%s", refused.c_str());
    return 1;
  }

  // A document on standard output keeps it to itself: the console, whatever
  // writes it, goes to standard error for the run.
  int savedStdout = -1, documentFd = -1;
  if (settings.inputNames.size() <= 1) {
    RunSettings first = settings;
    std::string home;
    if (DerivePaths(first, home).toStdout) {
      std::fflush(stdout);
      savedStdout = dup(STDOUT_FILENO);
      documentFd = dup(STDOUT_FILENO);
      if (savedStdout < 0 || documentFd < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        note("Standardausgabe nicht beschreibbar!\n");
        if (savedStdout >= 0) close(savedStdout);
        if (documentFd >= 0) close(documentFd);
        return 1;
      }
    }
  }

  // An output is replaced whole or not at all, also when the run is stopped.
  InstallOutputSignalHandlers();

  // Quiet: what the run says is kept aside and shown (on standard error)
  // only when it fails.
  QuietConsole quiet;
  if (settings.quiet && !quiet.Begin()) {
    note("Option -q: Konsole nicht umlenkbar!\n");
    return 1;
  }
  ArrSetMessageSink(show_library_message);
  NumText banner;
  ShowMsg("%s", banner.Add("Korvid Vers. ").Fixed(kVersion, 2).Add('\n').c_str());
  int status = 0;
  const std::size_t inputs = settings.inputNames.empty() ? 1 : settings.inputNames.size();
  for (std::size_t i = 0; i < inputs; ++i) {
    // Each input is a run of its own, with the settings the caller gave.
    std::unique_ptr<RunContext> own;
    if (i > 0) {
      own = std::make_unique<RunContext>();
      own->drv.sandbox = ctx.drv.sandbox;
      own->drv.includeFileLimit = ctx.drv.includeFileLimit;
      own->plot.fixedDate = ctx.plot.fixedDate;
      own->plot.consoleOut = ctx.plot.consoleOut;
    }
    RunContext& run_ctx = own ? *own : ctx;
    const int result = convert(run_ctx, argc, argv, i, documentFd);
    if (result > status) status = result;
    // A document taken by the run is closed with it.
    if (!run_ctx.plot.stdoutName.empty() && run_ctx.plot.stdoutFd < 0) documentFd = -1;
  }

  quiet.End(status != 0);
  if (settings.inputNames.empty()) {
    // The lines above are the console's; this one says what went wrong.
    note("Keine Eingabe angegeben! Aufruf: korvid [Optionen] Eingabe... (korvid --help)\n");
    status = 1;
  }
  if (savedStdout >= 0) {
    std::fflush(stdout);
    dup2(savedStdout, STDOUT_FILENO);
    close(savedStdout);
  }
  if (documentFd >= 0) close(documentFd);
  // The console on standard output is checked like every other output.
  errno = 0;
  const int flushed = std::fflush(stdout);
  const int flushError = errno;
  if (flushed != 0 || std::ferror(stdout)) {
    note("Standardausgabe nicht beschreibbar: %s!\n",
         OutputErrorText(flushed != 0 && flushError != 0 ? flushError : EIO).c_str());
    status = 1;
  }
  return status;
}
