// The program run: options, names, outputs, reading the input, final report.
#include <cerrno>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>

#include "arrlib/arrlib.h"
#include "driver/console.h"
#include "driver/driver.h"

namespace {

constexpr double kVersion = 0.98;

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

void define_option_macro(RunContext& ctx, const char* arg) {
  std::string def(arg + 2);
  std::size_t split = def.find('=');
  if (split == std::string::npos) split = def.find('#');
  if (split == std::string::npos) {
    ShowMsg("invalid option %s\n", arg);
    return;
  }
  MacDefine(ctx.macros, def.substr(0, split).c_str(), def.c_str() + split + 1);
}

// -r<dpi>: a whole number of dots per inch within the PNG range; anything
// else is reported and leaves the resolution as it was.
void set_png_resolution(RunContext& ctx, const char* arg, const char* value) {
  char* end = nullptr;
  errno = 0;
  const long dpi = std::strtol(value, &end, 10);
  if (end == value || *end != '\0' || errno != 0 || dpi < kPngDpiMin || dpi > kPngDpiMax) {
    ShowMsg("invalid option %s\n", arg);
    return;
  }
  ctx.plot.pngDpi = static_cast<int>(dpi);
}

// The array library speaks through the console like every other part.
void show_library_message(const char* text) { ShowMsg("%s", text); }

void dump_macros(RunContext& ctx) {
  MacDump(ctx.macros, stdout);
  std::fflush(stdout);
}

// Everything between the banner and the final report; returns the exit status.
int run(RunContext& ctx, int argc, char** argv) {
  NumText banner;
  ShowMsg("%s", banner.Add("Korvid Vers. ").Fixed(kVersion, 2).Add('\n').c_str());
  MacDefine(ctx.macros, "cTime", calendar_time_text().c_str());

  RunSettings settings;
  ParseArguments(ctx, argc, argv, settings);
  MacCloseCmdLine(ctx.macros);
  if (ctx.drv.debugFlags & 0x04) dump_macros(ctx);

  RunPaths paths = DerivePaths(settings, ctx.drv.homeDir);
  ChooseInput(settings, paths);
  if (MacEntry* home = MacFind(ctx.macros, "sHome"))
    (void)MacSet(ctx.macros, home, ctx.drv.homeDir.c_str());
  else
    (void)MacCreate(ctx.macros, "sHome", ctx.drv.homeDir.c_str());

  ctx.plot.commandFiles.push_back(paths.inputPath);
  // The files these opens create are removed again if the input turns out
  // to be unreadable: a failed run leaves nothing of its own behind.
  ctx.plot.createdFiles.clear();
  ctx.plot.recordCreated = true;
  if (OpenOutput(ctx.plot, paths.outputPath.c_str()) < 0) {
    ShowMsg("File %s nicht beschreibbar!\n", paths.outputPath.c_str());
    return 1;
  }
  if (!paths.copyPath.empty() && OpenOutput(ctx.plot, paths.copyPath.c_str()) < 0) {
    ShowMsg("File %s nicht beschreibbar!\n", paths.copyPath.c_str());
    return 1;
  }

  ctx.plot.recordCreated = false;

  int count = paths.plotFile ? PlotRead(ctx, paths.inputPath.c_str())
                             : HpRead(ctx, paths.inputPath.data());
  if (count < 0) {
    ShowMsg("HP-File %s nicht lesbar!\n", paths.inputPath.c_str());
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
      std::fputs(notDrawn.c_str(), ctx.drv.notDrawnOut);
      std::fflush(ctx.drv.notDrawnOut);
    }
  }
  if (ctx.drv.debugFlags & 0x04) dump_macros(ctx);
  return 0;
}

}  // namespace

std::string FormatCTime(const std::tm& time) {
  char text[64];
  std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &time);
  return text;
}

void ParseArguments(RunContext& ctx, int argc, char** argv, RunSettings& settings) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] != '-') {
      settings.inputName = arg;
      continue;
    }
    const char* value = arg[1] ? arg + 2 : arg + 1;
    switch (arg[1]) {
      case 'C': {
        unsigned flags = 0;
        if (std::sscanf(value, "%x", &flags) == 1) ctx.drv.debugFlags = flags;
        break;
      }
      case 'D':
        define_option_macro(ctx, arg);
        break;
      case 'E': {
        float contour = 0;
        if (std::sscanf(value, "%f", &contour) == 1) ctx.drv.contourDefault = contour;
        break;
      }
      case 'G':
        ctx.drv.decimalComma = 1;
        break;
      case 'e':
        settings.outputName = value;
        settings.defaultExt = ".eps";
        break;
      case 'p':
        settings.outputName = value;
        settings.defaultExt = ".ps";
        break;
      case 'h':
        settings.copyName = *value ? value : "hplog";
        break;
      case 'r':
        set_png_resolution(ctx, arg, value);
        break;
      case 'P':
        settings.forcePlot = true;
        break;
      default:
        break;  // other options are ignored without a message
    }
  }
}

RunPaths DerivePaths(RunSettings& settings, std::string& homeDir) {
  to_forward_slashes(settings.inputName);
  to_forward_slashes(settings.outputName);
  to_forward_slashes(settings.copyName);
  RunPaths paths;

  // Whatever extension was given, the file read is the ".hgl" file.
  std::string input_base, dropped_ext;
  SplitPath(settings.inputName, homeDir, input_base, dropped_ext);
  paths.inputPath = homeDir + input_base + ".hgl";

  std::string out_dir, out_base, out_ext;
  SplitPath(settings.outputName, out_dir, out_base, out_ext);
  paths.outputPath = (out_dir.empty() ? homeDir : out_dir) +
                     (out_base.empty() ? input_base : out_base) +
                     (out_ext.empty() ? settings.defaultExt : out_ext);

  // The copy name is not joined with the input's directory.
  paths.copyPath = settings.copyName;
  std::string& copy = paths.copyPath;
  if (!copy.empty() && (copy.size() < 5 || copy.compare(copy.size() - 4, 4, ".hgl") != 0))
    copy += ".hgl";
  return paths;
}

void ChooseInput(const RunSettings& settings, RunPaths& paths) {
  paths.plotFile = false;
  const std::string& given = settings.inputName;
  if (settings.forcePlot) {
    paths.inputPath = given;
    paths.plotFile = true;
    return;
  }
  if (given == paths.inputPath) return;
  struct stat st {};
  if (stat(paths.inputPath.c_str(), &st) == 0) return;
  if (stat(given.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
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
    return 0;
  }
  ArrSetMessageSink(show_library_message);
  int status = 0;
  try {
    status = run(ctx, argc, argv);
  } catch (const RunExit& exit) {
    status = exit.status;
  } catch (const std::bad_alloc&) {
    ShowMsg("Nicht genug Speicher!\n");
    status = 1;
  }
  // The HP-GL copy is finished before the PostScript output, on every way out.
  FinishCopy(ctx.plot);
  FinishPlot(ctx.plot);
  return status;
}
