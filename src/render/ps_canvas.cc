// The PostScript canvas: every byte of PostScript that the interpreter and
// the cell rasters write. Numbers pass through PsNum, so no "nan" or "inf"
// text reaches the page, and through the number formatter.
#include "render/ps_canvas.h"

#include <cmath>
#include <cstring>
#include <string>

#include "render/canvas_common.h"
#include "render/page_units.h"

namespace {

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

/// The raster procedures: box fills one cell and steps right, space only
/// steps, box8 draws a byte from its top bit, boxes draws row r from the
/// hex data that follow in the file.
constexpr char kRasterProcs[] =
    "/xmin 0 def\n"
    "/ymin 0 def\n"
    "/dx 1 def\n"
    "/dy 1 def\n"
    "/hxstr 1 string def\n"
    "/box {currentpoint dx 0 rlineto 0 dy rlineto dx neg 0 rlineto\n"
    " 0 dy neg rlineto closepath fill moveto dx 0 rmoveto} def\n"
    "/space {dx 0 rmoveto} def\n"
    "/box8 {0 1 7 {pop dup 128 and 0 ne {box}{space} ifelse 1 bitshift} for pop} def\n"
    "/boxes {0 exch dy mul rmoveto currentfile hxstr readhexstring pop {box8}\n"
    " forall xmin ymin moveto} def\n";

constexpr char kHexDigits[] = "0123456789abcdef";

// ORDER PathOp: kMoveTo, kLineTo, kRMoveTo, kRLineTo.
constexpr const char* kOpNames[4] = {"moveto", "lineto", "rmoveto", "rlineto"};
constexpr std::size_t kOpLengths[4] = {6, 6, 7, 7};

}  // namespace

// The run has one thread, so the stream is written without locking.
void PsCanvas::Write(const char* text) {
  if (*out_ != nullptr) fputs_unlocked(text, *out_);
}

void PsCanvas::Write(const NumText& text) {
  if (*out_ != nullptr) fwrite_unlocked(text.c_str(), 1, text.size(), *out_);
}

void PsCanvas::DocumentStart(const PageSetup& page) {
  sheetClip_ = Sheet::Clip{};
  Write(page.eps ? "%!PS-Adobe-2.0 EPSF-1.2\n" : "%!PS-Adobe-2.0\n");
  Write("%%Creator: RAVURI\n");
  Write("%%Title: HPGL-Grafik\n");
  NumText line;
  Write(line.Add("%%CreationDate: ").Add(page.date).Add('\n'));
  if (page.eps && page.sheet.Given()) {
    line.Clear().Add("%%BoundingBox: 0 0 ").Fixed(std::ceil(PsNum(page.sheet.width)), 0);
    Write(line.Add(' ').Fixed(std::ceil(PsNum(page.sheet.height)), 0).Add('\n'));
  } else if (page.eps) {
    line.Clear().Add("%%BoundingBox: ").Fixed(0.0, 0).Add(' ').Fixed(0.0, 0).Add(' ');
    line.Fixed(PsNum(page.lengthPt), 0).Add(' ').Fixed(PsNum(page.widthPt), 0).Add('\n');
    Write(line);
  } else {
    Write("%%Pages: (atend)\n");
  }
  // A comment ends at the line end: the IN text is cut at its first
  // control character.
  std::size_t n = 0;
  while (page.inText[n] != '\0' && static_cast<unsigned char>(page.inText[n]) >= 32) ++n;
  Write(line.Clear().Add("%%DocumentFonts: Courier ").Add(page.inText, n).Add('\n'));
  Write("%%EndComments\n");
  Write(kProlog);
  Write("1 setlinecap\n");
  if (page.eps && page.sheet.Given()) SheetPlacement(page.sheet);
}

// Where the plot frame lies on a plot file's sheet.
void PsCanvas::SheetPlacement(const Sheet& sheet) {
  NumText line;
  if (sheet.originX != 0 || sheet.originY != 0) {
    line.Fixed(PsNum(sheet.originX), 2).Add(' ').Fixed(PsNum(sheet.originY), 2);
    Write(line.Add(" translate\n"));
  }
  if (sheet.scale != 1) {
    line.Clear().Fixed(PsNum(sheet.scale), 10).Add(' ').Fixed(PsNum(sheet.scale), 10);
    Write(line.Add(" scale\n"));
  }
  if (sheet.turn != 0) Write(line.Clear().Int(sheet.turn).Add(" rotate\n"));
}

// The sheet's hard-clip limits, in the page's default coordinates: at the
// page start as they stand, later whatever the coordinate system in force.
void PsCanvas::SheetClip(bool pageStart) {
  if (!sheetClip_.on) return;
  NumText line;
  if (!pageStart) line.Add("matrix currentmatrix initmatrix ");
  line.Fixed(PsNum(sheetClip_.x0), 2).Add(' ').Fixed(PsNum(sheetClip_.y0), 2).Add(' ');
  line.Fixed(PsNum(sheetClip_.x1 - sheetClip_.x0), 2).Add(' ');
  line.Fixed(PsNum(sheetClip_.y1 - sheetClip_.y0), 2).Add(" rectclip");
  Write(line.Add(pageStart ? "\n" : " setmatrix\n"));
}

void PsCanvas::PageStart(const PageSetup& page) {
  sheetClip_ = page.sheet.clip;
  NumText line;
  line.Add("%%Page: ").Int(page.pageNo).Add(' ').Int(static_cast<long long>(page.pageNo) + 1);
  Write(line.Add('\n'));
  if (page.sheet.Given()) {
    // The sheet a plot file's page was drawn on; setpagedevice starts the
    // page's graphics state afresh, so the font and line cap follow it.
    const double width = PsNum(page.sheet.width), height = PsNum(page.sheet.height);
    line.Clear().Add("%%PageBoundingBox: 0 0 ").Fixed(std::ceil(width), 0).Add(' ');
    Write(line.Fixed(std::ceil(height), 0).Add('\n'));
    line.Clear().Add("<< /PageSize [").Fixed(width, 2).Add(' ').Fixed(height, 2);
    Write(line.Add("] >> setpagedevice\n"));
    Write(line.Clear().Add("/Courier findfont ").Int(page.fontSize).Add(" scalefont setfont\n"));
    SheetClip(/*pageStart=*/true);
    SheetPlacement(page.sheet);
    Write("1 setlinecap\n");
    return;
  }
  Write(line.Clear().Add("/Courier findfont ").Int(page.fontSize).Add(" scalefont setfont\n"));
  // Centre the plot area on the A4 sheet, turned when it is landscape.
  line.Clear();
  if (page.lengthPt > page.widthPt) {
    line.Fixed(PsNum((kPlotSheetWidth - page.widthPt) / 2), 1).Add(' ');
    line.Fixed(PsNum((kPlotSheetHeight + page.lengthPt) / 2), 1).Add(" translate -90 rotate\n");
  } else {
    line.Fixed(PsNum((kPlotSheetWidth - page.lengthPt) / 2), 1).Add(' ');
    line.Fixed(PsNum((kPlotSheetHeight - page.widthPt) / 2), 1).Add(" translate\n");
  }
  Write(line);
  Write("1 setlinecap\n");
}

void PsCanvas::PageEnd() { Write("showpage\n"); }

void PsCanvas::DocumentEnd(int pages) {
  Write("%%Trailer\n");
  NumText line;
  Write(line.Add("%%Pages: ").Int(pages).Add('\n'));
}

void PsCanvas::Point(PathOp op, double x, double y, int decimals) {
  if (*out_ == nullptr) return;
  // The most frequent line of all, so it is put together in place.
  const char* name = kOpNames[static_cast<int>(op) & 3];
  const std::size_t nameLength = kOpLengths[static_cast<int>(op) & 3];
  char line[2 * kNumTextMax + 16];
  std::size_t n = NumFixed(line, PsNum(x), decimals);
  line[n++] = ' ';
  n += NumFixed(line + n, PsNum(y), decimals);
  line[n++] = ' ';
  std::memcpy(line + n, name, nameLength);
  n += nameLength;
  line[n++] = '\n';
  fwrite_unlocked(line, 1, n, *out_);
}

void PsCanvas::ClosePath() { Write("closepath\n"); }

void PsCanvas::Stroke() { Write("stroke\n"); }

void PsCanvas::StrokeMoveTo(double x, double y) {
  if (*out_ == nullptr) return;
  NumText line;
  line.Add("stroke ").Fixed(PsNum(x), 1).Add(' ').Fixed(PsNum(y), 1);
  Write(line.Add(" moveto\n"));
}

void PsCanvas::OutlineBegin() { Write("gsave \n"); }

void PsCanvas::OutlineEnd() { Write("stroke grestore\n"); }

void PsCanvas::FillBeginRgb(double r, double g, double b) {
  NumText line;
  line.Add("gsave ").Fixed(PsNum(r), 3, 2).Add(' ');
  line.Fixed(PsNum(g), 3, 2).Add(' ').Fixed(PsNum(b), 3, 2);
  Write(line.Add(" setrgbcolor\n"));
}

void PsCanvas::FillBeginGrey(double grey) {
  NumText line;
  Write(line.Add("gsave ").Fixed(PsNum(grey), 3, 2).Add(" setgray\n"));
}

void PsCanvas::FillEnd() { Write("closepath fill grestore\n"); }

void PsCanvas::FillEndEvenOdd() { Write("closepath eofill grestore\n"); }

void PsCanvas::ClipRect(double x1, double y1, double x2, double y2) {
  x1 = PsNum(x1);
  y1 = PsNum(y1);
  x2 = PsNum(x2);
  y2 = PsNum(y2);
  NumText box;
  box.Fixed(x1, 2).Add(' ').Fixed(y1, 2).Add(" moveto\n");
  box.Fixed(x1, 2).Add(' ').Fixed(y2, 2).Add(" lineto ");
  box.Fixed(x2, 2).Add(' ').Fixed(y2, 2).Add(" lineto\n");
  box.Fixed(x2, 2).Add(' ').Fixed(y1, 2).Add(" lineto ");
  box.Fixed(x1, 2).Add(' ').Fixed(y1, 2).Add(" lineto\n");
  Write(box);
  Write("clip newpath\n");
}

void PsCanvas::ClipOff() {
  Write("initclip newpath\n");
  SheetClip(/*pageStart=*/false);
}

void PsCanvas::PenStyle(double r, double g, double b, double width) {
  NumText line;
  line.Fixed(PsNum(r), 3, 2).Add(' ').Fixed(PsNum(g), 3, 2).Add(' ');
  line.Fixed(PsNum(b), 3, 2).Add(" setrgbcolor ");
  Write(line.Fixed(PsNum(width), 2, 2).Add(" setlinewidth\n"));
}

void PsCanvas::LineWidth(double width) {
  NumText line;
  Write(line.Fixed(PsNum(width), 2, 2).Add(" setlinewidth\n"));
}

void PsCanvas::LineWidthDefault() { Write("1.0 setlinewidth\n"); }

void PsCanvas::Dash(const double* lengths, int count, bool bare) {
  if (bare) {
    Write("[] 0 setdash\n");
    return;
  }
  // A dash array of nothing but zeros is a PostScript error (rangecheck).
  // Lengths that all print as 0.00 draw a solid line anyway, so the array
  // stays empty then, as for line type 0.
  NumText line;
  line.Add('[');
  bool visible = false;
  for (int i = 0; i < count; ++i) {
    char number[kNumTextMax];
    const std::size_t n = NumFixed(number, PsNum(lengths[i]), 2);
    if (n != 4 || std::memcmp(number, "0.00", 4) != 0) visible = true;
    line.Add(' ').Add(number, n);
  }
  if (!visible) line.Clear().Add('[');
  Write(line.Add(" ] 0 setdash\n"));
}

void PsCanvas::LineStyle(int cap, int join, double miterLimit) {
  NumText line;
  line.Int(cap).Add(" setlinecap ").Int(join).Add(" setlinejoin ");
  // PostScript refuses a miter limit below 1.
  Write(line.Fixed(PsNum(miterLimit < 1 ? 1.0 : miterLimit), 1).Add(" setmiterlimit\n"));
}

void PsCanvas::Rotate(double x, double y, int degrees) {
  NumText line;
  line.Fixed(PsNum(x), 2).Add(' ').Fixed(PsNum(y), 2).Add(" translate ");
  Write(line.Int(degrees).Add(" rotate\n"));
}

void PsCanvas::Font(const char* name, double size) {
  NumText line;
  line.Add('/').Add(name).Add(" findfont ");
  // Whole sizes (all that command files choose, up to the largest int)
  // keep their integer form.
  if (std::fabs(size) < 1e18 && size == std::floor(size)) {
    line.Int(static_cast<long long>(size));
  } else {
    line.Fixed(PsNum(size), 2);
  }
  Write(line.Add(" scalefont setfont\n"));
}

void PsCanvas::CharMove(double dx, double dy) {
  NumText line;
  line.Fixed(PsNum(dx), 2).Add(' ').Fixed(PsNum(dy), 2);
  Write(line.Add(" rmoveto\n"));
}

void PsCanvas::Label(const char* text, const LabelPlacement& place) {
  // The text as a PostScript string: "\", "(" and ")" get a backslash.
  std::string quoted;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '(' || *p == ')') quoted += '\\';
    quoted += *p;
  }
  NumText line;
  if (place.turned) {
    line.Add("gsave currentpoint translate ").Fixed(PsNum(place.rise), 1).Add(' ');
    Write(line.Fixed(PsNum(place.run), 1).Add(" atan rotate\n"));
  }
  if (place.placed) {
    Write("(");
    Write(quoted.c_str());
    line.Clear().Add(") stringwidth ");
    if (place.dyWritten) line.Fixed(PsNum(place.dy), 2).Add(" add ");
    line.Add("exch ").Fixed(PsNum(place.widthFactor), 2).Add(" mul ");
    Write(line.Fixed(PsNum(place.dx), 2).Add(" add exch rmoveto\n"));
  }
  // A label of any length goes out whole: the quoted text is not held in a
  // line of bounded size.
  // A slant shears the glyphs of this label only: the font in use before
  // is left on the stack and set again after the text.
  if (place.slant != 0) {
    line.Clear().Add("currentfont dup [1 0 ").Fixed(PsNum(place.slant), 4);
    Write(line.Add(" 1 0 0] makefont setfont\n"));
  }
  if (place.extra != 0) {
    line.Clear().Fixed(PsNum(place.extra), 2);
    Write(line.Add(" 0 ("));
  } else {
    Write("(");
  }
  Write(quoted.c_str());
  Write(place.extra != 0 ? ") ashow" : ") show");
  if (place.slant != 0) Write(" setfont");
  Write(place.turned ? " grestore\n" : " \n");
}

void PsCanvas::RasterProcs() { Write(kRasterProcs); }

void PsCanvas::Raster(const CellRaster& raster) {
  if (*out_ == nullptr) return;
  NumText setup;
  setup.Add("/xmin ").Fixed(PsNum(raster.x), 2).Add(" def\n");
  setup.Add("/ymin ").Fixed(PsNum(raster.y), 2).Add(" def\n");
  setup.Add("/dx ").Fixed(PsNum(raster.dx), 2);
  setup.Add(" def\n/dy ").Fixed(PsNum(raster.dy), 2);
  setup.Add(" def\n/hxstr ").Int(raster.rowBytes).Add(" string def\n");
  setup.Add("xmin ymin moveto\n");
  setup.Add("0 1 ").Int(static_cast<long long>(raster.rows) - 1).Add(" {boxes} for\n");
  Write(setup);
  std::string line;
  for (int r = 0; r < raster.rows; ++r) {
    line.clear();
    const unsigned char* row =
        raster.bits + static_cast<std::size_t>(r) * static_cast<std::size_t>(raster.rowBytes);
    for (int k = 0; k < raster.rowBytes; ++k) {
      line += kHexDigits[row[k] >> 4];
      line += kHexDigits[row[k] & 0x0f];
    }
    line += '\n';
    fwrite_unlocked(line.data(), 1, line.size(), *out_);
  }
}

std::unique_ptr<PlotCanvas> MakePsCanvas(std::FILE* const* out) {
  return std::make_unique<PsCanvas>(out);
}
