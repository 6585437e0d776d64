// Output files and the PostScript document frame: OpenOutput (OF), BeginPage,
// the headers and prolog, PG, FinishPlot and FinishCopy.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string>

#include "context/console.h"
#include "hpgl/hpgl_internal.h"

namespace {

constexpr const char* kDayNames[7] = {"Sun", "Mon", "Tue", "Wed",
                                      "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[12] = {"Jan", "Feb", "Mar", "Apr",
                                         "May", "Jun", "Jul", "Aug",
                                         "Sep", "Oct", "Nov", "Dec"};

// The 24-character local date and time, "Tue Mar  4 09:05:00 2025", written
// without the locale so that headers never vary with the environment.
void creation_date(const PlotState& ps, char* out, std::size_t size) {
  if (!ps.fixedDate.empty()) {
    std::snprintf(out, size, "%s", ps.fixedDate.c_str());
    return;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) local = std::tm{};
  int day = (local.tm_wday >= 0 && local.tm_wday < 7) ? local.tm_wday : 0;
  int month = (local.tm_mon >= 0 && local.tm_mon < 12) ? local.tm_mon : 0;
  NumText text;
  text.Add(kDayNames[day], 3).Add(' ').Add(kMonthNames[month], 3).Int(local.tm_mday, 3);
  text.Add(' ').Int(local.tm_hour, 1, 2).Add(':').Int(local.tm_min, 1, 2).Add(':');
  text.Int(local.tm_sec, 1, 2).Add(' ').Int(static_cast<long long>(local.tm_year) + 1900);
  std::snprintf(out, size, "%s", text.c_str());
}

// The header of a document or EPS file and the setup of a page.
PageSetup page_setup(const PlotState& ps, bool eps, const char* date) {
  PageSetup page;
  page.eps = eps;
  page.date = date;
  page.inText = ps.inText;
  page.lengthPt = static_cast<float>(ps.plLength * kPtPerPu);
  page.widthPt = static_cast<float>(ps.plWidth * kPtPerPu);
  page.pageNo = PagesWrittenBefore(ps);
  page.fontSize = ps.fontSize;
  // PDF, SVG and PNG pages hold a plot area too large for A4 whole and at
  // scale; command files' PostScript keeps its A4 sheet. Plot files' pages
  // have sheets of their own (arrange_sheet).
  page.ownSize = !eps && ps.fileCanvas != nullptr && !ps.dialect->ownSheets &&
                 !FitsA4(page.lengthPt, page.widthPt) && page.lengthPt > 0 &&
                 page.widthPt > 0 && page.lengthPt <= kOwnPageMax &&
                 page.widthPt <= kOwnPageMax;
  return page;
}

// The next page with a sheet of its own: on the sheet a PS gave, or on one
// that fits its ink, drawn on the output in use.
void arrange_sheet(PlotState& ps) {
  if (!ps.dialect->ownSheets) return;
  const PlotGeom& g = ps.geom;
  // -N: neither PS nor a printer's page sizes the sheet; the ink does.
  const bool jobPage = g.jobPage && !ps.ignorePs;
  const bool sizeGiven = g.sizeGiven && !ps.ignorePs;
  Extent sheet;
  if (jobPage) {
    // The printer's page, around the picture frame that P1 and P2 span.
    sheet.Add(g.jobSheet[0], g.jobSheet[1]);
    sheet.Add(g.jobSheet[2], g.jobSheet[3]);
  } else if (GeomPageTurned(ps)) {
    sheet.Add(0, 0);
    sheet.Add(ps.plWidth * kPtPerPu, ps.plLength * kPtPerPu);
  } else {
    sheet.Add(0, 0);
    sheet.Add(ps.plLength * kPtPerPu, ps.plWidth * kPtPerPu);
  }
  // A length alone is the sheet's along X; across it the drawing decides.
  Extent length;
  length.Add(0, 0);
  length.Add(ps.plLength * kPtPerPu, 0);
  const bool lengthAlone = sizeGiven && g.lengthAlone && !jobPage && ps.sheetFromInk;
  const bool given = jobPage || ((sizeGiven || !ps.sheetFromInk) && !lengthAlone);
  ps.sheetCanvas.Arrange(&OutputCanvas(ps), given ? &sheet : nullptr, ps.paper,
                         lengthAlone ? &length : nullptr);
}

void write_header(PlotState& ps, bool eps) {
  char date[32];
  creation_date(ps, date, sizeof date);
  arrange_sheet(ps);
  // A document's header is written whichever pages it holds; an EPS file
  // is a page of its own.
  (eps ? Canvas(ps) : DocumentCanvas(ps)).DocumentStart(page_setup(ps, eps, date));
}

// A page's remark of its output (a lower PNG resolution, PDF units) goes
// to the console's error stream, where it cannot mix with a document.
void say_notice(PlotState& ps, int page) {
  for (const std::string& notice :
       {ps.sheetCanvas.TakeNotice(),
        ps.fileCanvas != nullptr ? ps.fileCanvas->TakeNotice() : std::string()}) {
    if (notice.empty()) continue;
    std::fprintf(stderr, "korvid: %sSeite %d: %s\n",
                 ps.inputLabel.empty() ? "" : (ps.inputLabel + ": ").c_str(), page, notice.c_str());
  }
}

// A page or file that did not come out whole is said on the error stream
// and fails the run; true when that happened.
bool say_failure(PlotState& ps, int page) {
  std::string why = ps.sheetCanvas.TakeFailure();
  if (why.empty() && ps.fileCanvas != nullptr) why = ps.fileCanvas->TakeFailure();
  if (why.empty()) return false;
  std::fprintf(stderr, "korvid: %sSeite %d: %s, Ausgabe unvollständig!\n",
               ps.inputLabel.empty() ? "" : (ps.inputLabel + ": ").c_str(), page, why.c_str());
  std::fflush(stderr);
  ps.outputFailed = true;
  return true;
}

// An EPS page on a sheet of its own is written once its ink is known.
void end_eps_page(PlotState& ps) {
  if (ps.dialect->ownSheets) ps.sheetCanvas.EndEpsPage();
}

// Appends `text` to `out` at `*pos`; false when it does not fit.
bool append(char* out, std::size_t size, std::size_t* pos, const char* text,
            std::size_t n) {
  if (*pos + n >= size) return false;
  std::memcpy(out + *pos, text, n);
  *pos += n;
  out[*pos] = '\0';
  return true;
}

}  // namespace

bool FormatEpsName(const char* pattern, int page, char* out, std::size_t size) {
  if (size == 0) return false;
  out[0] = '\0';
  std::size_t pos = 0;
  bool converted = false;
  for (const char* p = pattern; *p != '\0'; ++p) {
    if (*p != '%') {
      if (!append(out, size, &pos, p, 1)) return false;
      continue;
    }
    ++p;
    if (*p == '%') {
      if (!append(out, size, &pos, "%", 1)) return false;
      continue;
    }
    // One integer conversion: flags "-0+ ", a width of up to two digits,
    // then d, i or u.
    bool left = false, zero = false, plus = false, blank = false;
    for (;; ++p) {
      if (*p == '-') left = true;
      else if (*p == '0') zero = true;
      else if (*p == '+') plus = true;
      else if (*p == ' ') blank = true;
      else break;
    }
    int width = 0;
    for (int digits = 0; *p >= '0' && *p <= '9'; ++p, ++digits) {
      if (digits == 2) return false;
      width = width * 10 + (*p - '0');
    }
    if ((*p != 'd' && *p != 'i' && *p != 'u') || converted) return false;
    converted = true;
    // Unsigned conversions take no sign, as with printf.
    const bool hasSign = *p != 'u';
    char number[kNumTextMax];
    std::size_t signs = 0;
    if (hasSign && (plus || blank)) number[signs++] = plus ? '+' : ' ';
    const int n = static_cast<int>(signs + NumInt(number + signs, page));
    char field[128];
    std::size_t len = static_cast<std::size_t>(n);
    std::size_t pad = (width > n) ? static_cast<std::size_t>(width) - len : 0;
    if (left) {
      std::memcpy(field, number, len);
      std::memset(field + len, ' ', pad);
    } else if (zero) {
      std::size_t sign = (number[0] == '+' || number[0] == ' ') ? 1 : 0;
      std::memcpy(field, number, sign);
      std::memset(field + sign, '0', pad);
      std::memcpy(field + sign + pad, number + sign, len - sign);
    } else {
      std::memset(field, ' ', pad);
      std::memcpy(field + pad, number, len);
    }
    if (!append(out, size, &pos, field, len + pad)) return false;
  }
  return true;
}

namespace {

// True when both names lead to one existing file.
bool same_file(const char* a, const char* b) {
  struct stat sa {}, sb {};
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Opens an output for writing, unless that would empty a command file that
// is being read: a copy or OF name that repeats the input's name must not
// destroy the user's commands.
std::FILE* open_output_file(PlotState& ps, const char* name) {
  ps.openError = 0;
  if (!ps.stdoutName.empty() && ps.stdoutName == name) {
    // Standard output holds one document or one page; a second page file
    // of that name has nowhere to go.
    std::FILE* out =
        ps.stdoutFd >= 0 ? OpenOutputStreamFd(ps.outputLog, ps.stdoutFd, "-") : nullptr;
    if (out == nullptr) ++ps.stdoutRefused;
    ps.openError = -1;
    ps.stdoutFd = -1;
    return out;
  }
  for (const std::string& input : ps.commandFiles) {
    if (same_file(name, input.c_str())) {
      ps.openError = EEXIST;
      return nullptr;
    }
  }
  struct stat st {};
  const bool existed = stat(name, &st) == 0;
  // Written under a temporary name and renamed when whole: a file of this
  // name from an earlier run survives a run that fails or is stopped.
  std::FILE* file = OpenOutputStream(ps.outputLog, name);
  if (file == nullptr) ps.openError = errno != 0 ? errno : EIO;
  if (file != nullptr && !existed && ps.recordCreated) ps.createdFiles.emplace_back(name);
  return file;
}

// A page file that cannot be opened ends the run: pages are never left out
// of a run that reports success.
void page_file_failed(PlotState& ps, const char* name) {
  if (ps.openError == -1) return;  // standard output had its page; said at the end
  if (!ps.pageFilesOpened) return;
  std::fprintf(stderr, "%sSeite %d: Datei %s nicht beschreibbar (%s)!\n",
               ps.inputLabel.empty() ? "" : (ps.inputLabel + ": ").c_str(), ps.pageNo + 1, name,
               OutputErrorText(ps.openError).c_str());
  std::fflush(stderr);
  throw RunExit{1};
}

// Outputs write through a buffer of their own, one write call per 256 KB
// instead of one per block of the file system.
constexpr std::size_t kStreamBuffer = std::size_t{1} << 18;

void open_stream(PlotState& ps, const char* name, std::FILE*& stream,
                 char*& buffer) {
  stream = open_output_file(ps, name);
  if (stream == nullptr) return;
  buffer = new (std::nothrow) char[kStreamBuffer];
  if (buffer != nullptr && std::setvbuf(stream, buffer, _IOFBF, kStreamBuffer) != 0) {
    delete[] buffer;
    buffer = nullptr;
  }
}

void close_stream(std::FILE*& stream, char*& buffer) {
  if (stream != nullptr) std::fclose(stream);
  stream = nullptr;
  delete[] buffer;
  buffer = nullptr;
}

// A PostScript file, or a canvas of PDF, SVG or PNG files, is in use.
bool output_open(const PlotState& ps) {
  return ps.psOut != nullptr || ps.fileCanvas != nullptr;
}

}  // namespace

int OpenOutput(PlotState& ps, const char* name) {
  const int before = ps.outState;
  const bool wasEps = ps.epsMode;
  ps.outState = kOutOpening;
  if (name == nullptr) name = "";
  // A call that leaves the PostScript file alone (the copy, an unknown
  // extension, a name that does not fit) keeps its progress, so that no
  // second header lands in a document in progress.
  auto keep_progress = [&ps, before](int result) {
    ps.outState = (before == kOutOpening) ? kOutOpened : before;
    return result;
  };

  // The work copy, with "/" for every "\" and ".eps" where the name has no
  // extension of its own.
  char work[kWorkNameMax];
  std::size_t len = std::strlen(name);
  if (len >= sizeof work) return keep_progress(-1);
  std::memcpy(work, name, len + 1);
  for (char* c = work; *c != '\0'; ++c) {
    if (*c == '\\') *c = '/';
  }
  char* dot = std::strrchr(work, '.');
  char* slash = std::strrchr(work, '/');
  if (dot == nullptr || (slash != nullptr && slash > dot)) {
    if (len + 4 >= sizeof work) return keep_progress(-1);
    std::memcpy(work + len, ".eps", 5);
    dot = work + len;
  }
  // The name as it would be opened (an empty one is ".eps").
  if (ps.sandbox != nullptr && !ps.sandbox->Allows(work)) return keep_progress(-1);

  // A document in progress is finished with its own state before its file is
  // replaced: an EPS file gets no showpage or trailer, a PostScript document
  // gets both, whatever kind of file replaces it.
  auto finish_previous = [&ps, before, wasEps]() {
    if (!output_open(ps)) {
      // What was drawn without a file went nowhere: the new file starts
      // without a current point (FinishPlot sees to that otherwise).
      ps.pathState = 0;
      return;
    }
    const bool eps = ps.epsMode;
    ps.outState = before;
    ps.epsMode = wasEps;
    FinishPlot(ps);
    ps.epsMode = eps;
    ps.outState = kOutOpening;
  };

  // The kind: the name's own extension, or the command line's in any case.
  const char* kindOf = ps.kindExt.empty() ? dot : ps.kindExt.c_str();
  FileKind kind = FileKind::kPdf;
  if (std::strncmp(kindOf, ".eps", 4) == 0) {
    ps.epsMode = true;
    char first[kWorkNameMax];
    bool named = FormatEpsName(work, ps.pageNo + 1, first, sizeof first);
    finish_previous();
    // A page the run leaves out gets no file; the first page written opens
    // its own.
    const bool wanted = ps.pages.Wants(ps.pageNo + 1);
    if (named && wanted) open_stream(ps, first, ps.psOut, ps.psBuffer);
    std::snprintf(ps.psName, sizeof ps.psName, "%s", work);
    // A first page the run leaves out opens no file, and opens none in vain.
    ps.pageFilesOpened = ps.psOut != nullptr || (named && !wanted);
    if (ps.psOut == nullptr && (wanted || !named)) return -1;
  } else if (std::strncmp(kindOf, ".ps", 3) == 0) {
    ps.epsMode = false;
    std::snprintf(ps.psName, sizeof ps.psName, "%s", work);
    finish_previous();
    open_stream(ps, ps.psName, ps.psOut, ps.psBuffer);
    if (ps.psOut == nullptr) return -1;
  } else if (std::strncmp(kindOf, ".hgl", 4) == 0) {
    std::snprintf(ps.copyName, sizeof ps.copyName, "%s", work);
    close_stream(ps.copyOut, ps.copyBuffer);
    open_stream(ps, ps.copyName, ps.copyOut, ps.copyBuffer);
    return keep_progress(ps.copyOut == nullptr ? -1 : 0);
  } else if (FileKindOf(kindOf, kind) && (kind != FileKind::kDxf || !ps.kindExt.empty())) {
    // DXF is the command line's choice only: OF's names keep their kinds.
    // PDF, SVG and PNG run through the page flow of a PostScript document;
    // SVG and PNG pages each get a file named like EPS pages.
    std::unique_ptr<FileCanvas> canvas =
        kind == FileKind::kDxf ? MakeDxfCanvas() : MakeFileCanvas(kind, ps.pngDpi);
    if (canvas != nullptr) canvas->SetSvgPaper(!ps.svgTransparent);
    if (canvas == nullptr) {
      if (ps.consoleOut != nullptr) {
        std::fprintf(ps.consoleOut, "%s: %s\n", work, kFileCanvasMissing);
        std::fflush(ps.consoleOut);
      }
      return keep_progress(-1);
    }
    char first[kWorkNameMax];
    const bool named = !canvas->PagePerFile() ||
                       FormatEpsName(work, ps.pageNo + 1, first, sizeof first);
    finish_previous();
    ps.epsMode = false;
    std::snprintf(ps.psName, sizeof ps.psName, "%s", work);
    ps.pageFilesOpened = false;
    if (!named) return -1;
    if (!canvas->PagePerFile() || ps.pages.Wants(ps.pageNo + 1)) {
      std::FILE* file = open_output_file(ps, canvas->PagePerFile() ? first : work);
      ps.pageFilesOpened = file != nullptr;
      if (!canvas->OpenFile(file)) return -1;
    } else {
      ps.pageFilesOpened = true;
    }
    ps.fileCanvas = std::move(canvas);
  } else {
    return keep_progress(0);
  }
  ps.outState = kOutOpened;
  return 0;
}

void BeginPage(PlotState& ps) {
  if (ps.outState < kOutInitialised) HpglIN(ps, "");

  const bool wanted = ps.pages.Wants(ps.pageNo + 1);
  if (ps.epsMode) {
    // A page left out gets no file.
    if (ps.psOut == nullptr && !wanted) {
      ps.outState = kOutPageOpen;
      GeomPageStart(ps);
      return;
    }
    if (ps.psOut == nullptr) {
      ps.outState = kOutOpened;
      char name[kWorkNameMax];
      if (FormatEpsName(ps.psName, ps.pageNo + 1, name, sizeof name)) {
        open_stream(ps, name, ps.psOut, ps.psBuffer);
      } else {
        std::snprintf(name, sizeof name, "%.100s", ps.psName);
        ps.openError = EINVAL;
      }
      if (ps.psOut == nullptr) {
        ps.outState = kOutPageOpen;
        page_file_failed(ps, name);
        return;
      }
      ps.outState = kOutInitialised;
    }
    write_header(ps, /*eps=*/true);
    ps.outState = kOutPageOpen;
    GeomPageStart(ps);
    return;
  }

  if (ps.outState < kOutBetweenPages) {
    write_header(ps, /*eps=*/false);
    ps.outState = kOutBetweenPages;
  }
  // SVG and PNG pages each have a file; one that cannot be opened ends the
  // run (standard output takes only the first page and says so at the end).
  FileCanvas* canvas = ps.fileCanvas.get();
  if (wanted && canvas != nullptr && canvas->PagePerFile() && canvas->File() == nullptr) {
    char name[kWorkNameMax];
    ps.openError = EINVAL;
    if (FormatEpsName(ps.psName, ps.pageNo + 1, name, sizeof name)) {
      (void)canvas->OpenFile(open_output_file(ps, name));
    } else {
      std::snprintf(name, sizeof name, "%.100s", ps.psName);
    }
    if (canvas->File() == nullptr) page_file_failed(ps, name);
  }
  // Every page starts in Courier, sized from the character width. A font
  // scaled by 0 can neither show nor measure text, so such a size is 1.
  ps.fontSize = PlotTrunc(ps.charW * 25.0 * kPtPerMm);
  if (ps.fontSize == 0) ps.fontSize = 1;
  const PageSetup page = page_setup(ps, /*eps=*/false, "");
  arrange_sheet(ps);
  Canvas(ps).PageStart(page);
  say_notice(ps, ps.pageNo + 1);
  ps.outState = kOutPageOpen;
  GeomPageStart(ps);
}

// Open output file: the whole parameter text is the name; failures are silent.
void HpglOF(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "OF", text, FrameKind::kPlain);
  (void)OpenOutput(ps, frame.text());
}

// Page: ends the current page, beginning it first when nothing was drawn.
void HpglPG(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "PG", text, FrameKind::kPlain);
  // Leave HP-GL/2, eject the page and return: the printer's page frame.
  if (ps.copyOut != nullptr) {
    std::fprintf(ps.copyOut, "PG;\033%s\f\033%s\n", "%0A", "%1B");
  }
  if (ps.outState < kOutPageOpen) BeginPage(ps);
  if (ps.pathState != 0) {
    Canvas(ps).Stroke();
    ps.pathState = 0;
  }
  if (ps.epsMode) {
    if (ps.pages.Wants(ps.pageNo + 1)) end_eps_page(ps);
    say_notice(ps, ps.pageNo + 1);
    close_stream(ps.psOut, ps.psBuffer);
  } else {
    Canvas(ps).PageEnd();
    say_notice(ps, ps.pageNo + 1);
  }
  const bool failed = say_failure(ps, ps.pageNo + 1);
  ++ps.pageNo;
  ps.outState = kOutBetweenPages;
  // What follows a page that is not whole goes no further.
  if (failed) throw RunExit{1};
}

void FinishPlot(PlotState& ps) {
  if (!output_open(ps)) return;
  if (ps.pathState > 1 && !ps.polyMode) {
    Canvas(ps).Stroke();
    ps.pathState = 0;
  }
  if (!ps.epsMode && ps.outState >= kOutBetweenPages) {
    if (ps.outState == kOutPageOpen) {
      // The run is over: a page that is not whole has been said and marked.
      try {
        HpglPG(ps, "");
      } catch (const RunExit&) {
      }
    }
    DocumentCanvas(ps).DocumentEnd(PagesWrittenBefore(ps));
  }
  if (ps.epsMode && ps.outState == kOutPageOpen) {
    if (ps.pages.Wants(ps.pageNo + 1)) end_eps_page(ps);
    say_notice(ps, ps.pageNo + 1);
    say_failure(ps, ps.pageNo + 1);
  }
  close_stream(ps.psOut, ps.psBuffer);
  if (ps.fileCanvas != nullptr) {
    ps.fileCanvas->CloseFile();
    say_failure(ps, ps.pageNo);
  }
  ps.fileCanvas.reset();
  // The current point went with the file: a file that OF opens next must
  // not begin with lineto, rmoveto or show and no current point, not even
  // when an area recorded in polygon mode is drawn there.
  ps.pathState = 0;
}

bool PlotPageOpen(const PlotState& ps) {
  return ps.outState == kOutPageOpen && output_open(ps);
}

void PlotRasterProcs(PlotState& ps) { Canvas(ps).RasterProcs(); }

void PlotRaster(PlotState& ps, const CellRaster& raster) { Canvas(ps).Raster(raster); }

void FinishCopy(PlotState& ps) {
  if (ps.copyOut == nullptr) return;
  std::fprintf(ps.copyOut, "\033%s\n", "%0A");
  close_stream(ps.copyOut, ps.copyBuffer);
}
