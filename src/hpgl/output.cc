// Output files and the PostScript document frame: OpenOutput (OF), BeginPage,
// the headers and prolog, PG, FinishPlot and FinishCopy.
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "hpgl/hpgl_internal.h"

namespace {

// A4 in points: 210 x 297 mm.
constexpr double kA4WidthPt = 210 * kPtPerMm;
constexpr double kA4HeightPt = 297 * kPtPerMm;

// Written unchanged into every document and every EPS file. Line 24 ends in
// one blank and line 37 is empty.
constexpr const char* kProlog =
    "%%BeginProcSet: MYproc.ps 1.0\n"
    "/MyEncoding where not{\n"
    "/MyEncoding StandardEncoding 256 array copy def\n"
    "0 [129/Agrave/Aacute/Acircumflex/Atilde/Adieresis/Aring/Ccedilla/Egrave\n"
    "/Eacute/Ecircumflex/Edieresis/Igrave/Iacute/Icircumflex/Idieresis\n"
    "/Eth/Ntilde/Ograve/Oacute/Ocircumflex/Otilde/Odieresis/Ugrave/Uacute\n"
    "/Ucircumflex/Udieresis/Yacute/Thorn/mu/multiply/divide/copyright\n"
    "176/registered 181/brokenbar 190/logicalnot 192/onesuperior 201/twosuperior\n"
    "204/threesuperior 209/plusminus/onequarter/onehalf/threequarters/agrave\n"
    "/aacute/acircumflex/atilde/adieresis/aring/ccedilla/egrave/eacute\n"
    "/ecircumflex/edieresis/igrave 226/iacute 228/icircumflex/idieresis/eth\n"
    "/ntilde 236/ograve/oacute/ocircumflex/otilde/odieresis 242/ugrave/uacute\n"
    "/ucircumflex 246/udieresis/yacute 252/thorn/ydieresis]\n"
    "{dup type /nametype eq\n"
    " {MyEncoding 2 index 2 index put pop 1 add}{exch pop}ifelse\n"
    "}forall pop\n"
    "/MyEncoding MyEncoding readonly def\n"
    "/_MYfstr 128 string dup 0 (_MY) putinterval def\n"
    "/_MYfindfont /findfont load def\n"
    "/findfont{\n"
    " /currentshared where {pop currentshared} {false} ifelse\n"
    " {_MYfindfont}\n"
    " {dup _MYfstr 3 125 getinterval cvs length 3 add _MYfstr 0 3 -1 roll\n"
    "  getinterval cvn exch FontDirectory 2 index known \n"
    "  {pop FontDirectory exch get}\n"
    "  {_MYfindfont dup /Encoding get StandardEncoding eq\n"
    "   {   dup length dict exch\n"
    "       {1 index /FID ne {2 index 3 1 roll put}{pop pop}ifelse}forall\n"
    "        dup /Encoding MyEncoding put definefont\n"
    "       }{exch pop} ifelse\n"
    "   }ifelse\n"
    " }ifelse\n"
    "}bind def\n"
    "}{pop}ifelse\n"
    "%%EndProcSet\n"
    "%%EndProlog\n"
    "\n"
    "%%BeginSetup\n"
    "%%PaperSize: A4\n"
    "statusdict begin 0 setjobtimeout /waittimeout 0 def end\n"
    "/Helvetica findfont 10 scalefont setfont\n"
    "1.0 setlinewidth\n"
    "%%EndSetup\n";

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

// The latest IN text as it may appear in a header comment: a comment ends at
// the line end, so the text is cut at its first control character.
void write_document_fonts(PlotState& ps) {
  std::size_t n = 0;
  while (ps.inText[n] != '\0' && static_cast<unsigned char>(ps.inText[n]) >= 32) ++n;
  NumText line;
  PsWrite(ps, line.Add("%%DocumentFonts: Courier ").Add(ps.inText, n).Add('\n'));
}

void write_header(PlotState& ps, bool eps, float lengthPt, float widthPt) {
  char date[32];
  creation_date(ps, date, sizeof date);
  PsWrite(ps, eps ? "%!PS-Adobe-2.0 EPSF-1.2\n" : "%!PS-Adobe-2.0\n");
  PsWrite(ps, "%%Creator: RAVURI\n");
  PsWrite(ps, "%%Title: HPGL-Grafik\n");
  NumText line;
  PsWrite(ps, line.Add("%%CreationDate: ").Add(date).Add('\n'));
  if (eps) {
    line.Clear().Add("%%BoundingBox: ").Fixed(0.0, 0).Add(' ').Fixed(0.0, 0).Add(' ');
    line.Fixed(PsNum(lengthPt), 0).Add(' ').Fixed(PsNum(widthPt), 0).Add('\n');
    PsWrite(ps, line);
  } else {
    PsWrite(ps, "%%Pages: (atend)\n");
  }
  write_document_fonts(ps);
  PsWrite(ps, "%%EndComments\n");
  PsWrite(ps, kProlog);
  PsWrite(ps, "1 setlinecap\n");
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
std::FILE* open_output_file(const PlotState& ps, const char* name) {
  for (const std::string& input : ps.commandFiles)
    if (same_file(name, input.c_str())) return nullptr;
  return std::fopen(name, "wb");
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
  if (ps.plainNamesOnly && std::strchr(work, '/') != nullptr) return keep_progress(-1);
  char* dot = std::strrchr(work, '.');
  char* slash = std::strrchr(work, '/');
  if (dot == nullptr || (slash != nullptr && slash > dot)) {
    if (len + 4 >= sizeof work) return keep_progress(-1);
    std::memcpy(work + len, ".eps", 5);
    dot = work + len;
  }

  // A document in progress is finished with its own state before its file is
  // replaced: an EPS file gets no showpage or trailer, a PostScript document
  // gets both, whatever kind of file replaces it.
  auto finish_previous = [&ps, before, wasEps]() {
    if (ps.psOut == nullptr) {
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

  if (std::strncmp(dot, ".eps", 4) == 0) {
    ps.epsMode = true;
    char first[kWorkNameMax];
    bool named = FormatEpsName(work, ps.pageNo + 1, first, sizeof first);
    finish_previous();
    if (named) ps.psOut = open_output_file(ps, first);
    std::snprintf(ps.psName, sizeof ps.psName, "%s", work);
    if (ps.psOut == nullptr) return -1;
  } else if (std::strncmp(dot, ".ps", 3) == 0) {
    ps.epsMode = false;
    std::snprintf(ps.psName, sizeof ps.psName, "%s", work);
    finish_previous();
    ps.psOut = open_output_file(ps, ps.psName);
    if (ps.psOut == nullptr) return -1;
  } else if (std::strncmp(dot, ".hgl", 4) == 0) {
    std::snprintf(ps.copyName, sizeof ps.copyName, "%s", work);
    if (ps.copyOut != nullptr) std::fclose(ps.copyOut);
    ps.copyOut = open_output_file(ps, ps.copyName);
    return keep_progress(ps.copyOut == nullptr ? -1 : 0);
  } else {
    return keep_progress(0);
  }
  ps.outState = kOutOpened;
  return 0;
}

void BeginPage(PlotState& ps) {
  if (ps.outState < kOutInitialised) HpglIN(ps, "");
  const float lengthPt = static_cast<float>(ps.plLength * kPtPerPu);
  const float widthPt = static_cast<float>(ps.plWidth * kPtPerPu);

  if (ps.epsMode) {
    if (ps.psOut == nullptr) {
      ps.outState = kOutOpened;
      char name[kWorkNameMax];
      if (FormatEpsName(ps.psName, ps.pageNo + 1, name, sizeof name)) {
        ps.psOut = open_output_file(ps, name);
      }
      // A page whose file cannot be opened is drawn into nothing; the next
      // page tries its own file again.
      if (ps.psOut == nullptr) {
        ps.outState = kOutPageOpen;
        return;
      }
      ps.outState = kOutInitialised;
    }
    write_header(ps, /*eps=*/true, lengthPt, widthPt);
    ps.outState = kOutPageOpen;
    return;
  }

  if (ps.outState < kOutBetweenPages) {
    write_header(ps, /*eps=*/false, lengthPt, widthPt);
    ps.outState = kOutBetweenPages;
  }
  NumText line;
  line.Add("%%Page: ").Int(ps.pageNo).Add(' ').Int(static_cast<long long>(ps.pageNo) + 1);
  PsWrite(ps, line.Add('\n'));
  // Every page starts in Courier, sized from the character width. A font
  // scaled by 0 can neither show nor measure text, so such a size is 1.
  ps.fontSize = PlotTrunc(ps.charW * 25.0 * kPtPerMm);
  if (ps.fontSize == 0) ps.fontSize = 1;
  line.Clear().Add("/Courier findfont ").Int(ps.fontSize).Add(" scalefont setfont\n");
  PsWrite(ps, line);
  // Centre the plot area on the A4 sheet, turned when it is landscape.
  line.Clear();
  if (ps.plLength > ps.plWidth) {
    line.Fixed(PsNum((kA4WidthPt - widthPt) / 2), 1).Add(' ');
    line.Fixed(PsNum((kA4HeightPt + lengthPt) / 2), 1).Add(" translate -90 rotate\n");
  } else {
    line.Fixed(PsNum((kA4WidthPt - lengthPt) / 2), 1).Add(' ');
    line.Fixed(PsNum((kA4HeightPt - widthPt) / 2), 1).Add(" translate\n");
  }
  PsWrite(ps, line);
  ps.outState = kOutPageOpen;
  PsWrite(ps, "1 setlinecap\n");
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
    PsWrite(ps, "stroke\n");
    ps.pathState = 0;
  }
  if (ps.epsMode) {
    if (ps.psOut != nullptr) std::fclose(ps.psOut);
    ps.psOut = nullptr;
  } else {
    PsWrite(ps, "showpage\n");
  }
  ++ps.pageNo;
  ps.outState = kOutBetweenPages;
}

void FinishPlot(PlotState& ps) {
  if (ps.psOut == nullptr) return;
  if (ps.pathState > 1 && !ps.polyMode) {
    PsWrite(ps, "stroke\n");
    ps.pathState = 0;
  }
  if (!ps.epsMode && ps.outState >= kOutBetweenPages) {
    if (ps.outState == kOutPageOpen) HpglPG(ps, "");
    PsWrite(ps, "%%Trailer\n");
    NumText line;
    PsWrite(ps, line.Add("%%Pages: ").Int(ps.pageNo).Add('\n'));
  }
  std::fclose(ps.psOut);
  ps.psOut = nullptr;
  // The current point went with the file: a file that OF opens next must
  // not begin with lineto, rmoveto or show and no current point, not even
  // when an area recorded in polygon mode is drawn there.
  ps.pathState = 0;
}

void FinishCopy(PlotState& ps) {
  if (ps.copyOut == nullptr) return;
  std::fprintf(ps.copyOut, "\033%s\n", "%0A");
  std::fclose(ps.copyOut);
  ps.copyOut = nullptr;
}
