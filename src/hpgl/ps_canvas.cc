// The PostScript canvas: every byte of PostScript that the interpreter and
// the cell rasters write. Numbers pass through PsNum, so no "nan" or "inf"
// text reaches the page.
#include "hpgl/ps_canvas.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "hpgl/hpgl_internal.h"

namespace {

// A4 in points: 210 x 297 mm.
constexpr double kA4WidthPt = 210 * kPtPerMm;
// PageStart reads this with kA4WidthPt to centre the plot area on the sheet, unturned or turned.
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

// Indexed by a nibble: Raster writes each byte high nibble first, the order in which readhexstring
// in boxes reads it back.
constexpr char kHexDigits[] = "0123456789abcdef";

// ORDER PathOp: kMoveTo, kLineTo, kRMoveTo, kRLineTo.
constexpr const char* kOpNames[4] = {"moveto", "lineto", "rmoveto", "rlineto"};

}  // namespace

// out_ points at the stream pointer, so the canvas follows whichever stream its owner opens or
// swaps later; with no stream open the text is dropped.
void PsCanvas::Write(const char* text) {
  if (*out_ != nullptr) std::fputs(text, *out_);
}

// The null check comes before va_start, so nothing is formatted when no stream is open.
void PsCanvas::Printf(const char* format, ...) {
  if (*out_ == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(*out_, format, args);
  va_end(args);
}

// Must precede every PageStart: the prolog written here replaces findfont, which PageStart's
// Courier line then goes through.
void PsCanvas::DocumentStart(const PageSetup& page) {
  Write(page.eps ? "%!PS-Adobe-2.0 EPSF-1.2\n" : "%!PS-Adobe-2.0\n");
  Write("%%Creator: RAVURI\n");
  Write("%%Title: HPGL-Grafik\n");
  Printf("%%%%CreationDate: %s\n", page.date);
  if (page.eps) {
    // The bounding box is the plot area unturned, length across and width up, from the origin.
    Printf("%%%%BoundingBox: %1.0f %1.0f %1.0f %1.0f\n", 0.0, 0.0,
           PsNum(page.lengthPt), PsNum(page.widthPt));
  } else {
    // The count is promised for the trailer, which DocumentEnd writes.
    Write("%%Pages: (atend)\n");
  }
  // A comment ends at the line end: the IN text is cut at its first
  // control character.
  std::size_t n = 0;
  while (page.inText[n] != '\0' && static_cast<unsigned char>(page.inText[n]) >= 32) ++n;
  // The precision argument prints only the first n characters, so IN text "AB\nC" gives "AB".
  Printf("%%%%DocumentFonts: Courier %.*s\n", static_cast<int>(n), page.inText);
  Write("%%EndComments\n");
  Write(kProlog);
  Write("1 setlinecap\n");
}

void PsCanvas::PageStart(const PageSetup& page) {
  // The ordinal is one more than the label: pageNo 0 writes "%%Page: 0 1".
  Printf("%%%%Page: %d %d\n", page.pageNo, page.pageNo + 1);
  Printf("/Courier findfont %d scalefont setfont\n", page.fontSize);
  // Centre the plot area on the A4 sheet, turned when it is landscape.
  if (page.lengthPt > page.widthPt) {
    // With A4 at about 595 x 842 pt and a plot 800 pt long and 500 pt wide, the origin goes to
    // (47.6, 821) and the -90 rotation runs the length down the sheet to 21 pt, centred both ways.
    Printf("%1.1f %1.1f translate -90 rotate\n", PsNum((kA4WidthPt - page.widthPt) / 2),
           PsNum((kA4HeightPt + page.lengthPt) / 2));
  } else {
    // Upright: length across, width up, each margin half of what is left on the sheet.
    Printf("%1.1f %1.1f translate\n", PsNum((kA4WidthPt - page.lengthPt) / 2),
           PsNum((kA4HeightPt - page.widthPt) / 2));
  }
  // Repeated on every page because showpage resets the graphics state, line cap included.
  Write("1 setlinecap\n");
}

void PsCanvas::PageEnd() { Write("showpage\n"); }

// pages is the caller's count, filling the (atend) promise the header made.
void PsCanvas::DocumentEnd(int pages) {
  Write("%%Trailer\n");
  Printf("%%%%Pages: %d\n", pages);
}

// Masking op to two bits keeps any PathOp value inside kOpNames; decimals sets the precision of
// both coordinates.
void PsCanvas::Point(PathOp op, double x, double y, int decimals) {
  Printf("%1.*f %1.*f %s\n", decimals, PsNum(x), decimals, PsNum(y),
         kOpNames[static_cast<int>(op) & 3]);
}

void PsCanvas::ClosePath() { Write("closepath\n"); }

void PsCanvas::Stroke() { Write("stroke\n"); }

// Strokes the path so far and starts the next at (x, y) in one line, with one decimal.
void PsCanvas::StrokeMoveTo(double x, double y) {
  Printf("stroke %1.1f %1.1f moveto\n", PsNum(x), PsNum(y));
}

// Paired with OutlineEnd: grestore discards the path stroked in between and any style set inside.
void PsCanvas::OutlineBegin() { Write("gsave \n"); }

void PsCanvas::OutlineEnd() { Write("stroke grestore\n"); }

// Paired with FillEnd, whose grestore drops this colour again after the fill.
void PsCanvas::FillBeginRgb(double r, double g, double b) {
  Printf("gsave %2.3f %2.3f %2.3f setrgbcolor\n", PsNum(r), PsNum(g), PsNum(b));
}

void PsCanvas::FillBeginGrey(double grey) { Printf("gsave %2.3f setgray\n", PsNum(grey)); }

void PsCanvas::FillEnd() { Write("closepath fill grestore\n"); }

// Each number is cleaned once up front because it is printed twice in the four corners.
void PsCanvas::ClipRect(double x1, double y1, double x2, double y2) {
  x1 = PsNum(x1);
  y1 = PsNum(y1);
  x2 = PsNum(x2);
  y2 = PsNum(y2);
  Printf("%1.2f %1.2f moveto\n", x1, y1);
  Printf("%1.2f %1.2f lineto %1.2f %1.2f lineto\n", x1, y2, x2, y2);
  Printf("%1.2f %1.2f lineto %1.2f %1.2f lineto\n", x2, y1, x1, y1);
  // clip leaves the rectangle as the current path; newpath clears it so it does not join the next
  // drawing.
  Write("clip newpath\n");
}

// initclip gives the whole page back; newpath drops any path left over.
void PsCanvas::ClipOff() { Write("initclip newpath\n"); }

void PsCanvas::PenStyle(double r, double g, double b, double width) {
  Printf("%2.3f %2.3f %2.3f setrgbcolor %2.2f setlinewidth\n", PsNum(r), PsNum(g), PsNum(b),
         PsNum(width));
}

void PsCanvas::LineWidth(double width) { Printf("%2.2f setlinewidth\n", PsNum(width)); }

void PsCanvas::LineWidthDefault() { Write("1.0 setlinewidth\n"); }

// bare asks for a solid line outright; otherwise at most 16 lengths are written and the rest are
// ignored.
void PsCanvas::Dash(const double* lengths, int count, bool bare) {
  if (bare) {
    Write("[] 0 setdash\n");
    return;
  }
  // A dash array of nothing but zeros is a PostScript error (rangecheck).
  // Lengths that all print as 0.00 draw a solid line anyway, so the array
  // stays empty then.
  char text[16 * 24] = "";
  std::size_t used = 0;
  bool visible = false;
  // For lengths 0.001 and 0.004 both print as 0.00, visible stays false, and "[ ] 0 setdash" is
  // written.
  for (int i = 0; i < count && i < 16; ++i) {
    char number[24];
    std::snprintf(number, sizeof number, " %1.2f", PsNum(lengths[i]));
    if (std::strcmp(number, " 0.00") != 0) visible = true;
    used += static_cast<std::size_t>(
        std::snprintf(text + used, sizeof text - used, "%s", number));
  }
  Printf("[%s ] 0 setdash\n", visible ? text : "");
}

void PsCanvas::Font(const char* name, int size) {
  Printf("/%s findfont %d scalefont setfont\n", name, size);
}

void PsCanvas::CharMove(double dx, double dy) {
  Printf("%1.2f %1.2f rmoveto\n", PsNum(dx), PsNum(dy));
}

void PsCanvas::Label(const char* text, const LabelPlacement& place) {
  // The text as a PostScript string: "\", "(" and ")" get a backslash.
  char quoted[2 * kTextMax];
  std::size_t n = 0;
  // n + 2 leaves room for a backslash, its character and the terminator; longer text is cut short.
  for (const char* p = text; *p != '\0' && n + 2 < sizeof quoted; ++p) {
    if (*p == '\\' || *p == '(' || *p == ')') quoted[n++] = '\\';
    quoted[n++] = *p;
  }
  quoted[n] = '\0';
  if (place.turned) {
    // PostScript atan takes rise then run and returns degrees: rise 1 and run 1 turn the text by
    // 45.
    Printf("gsave currentpoint translate %1.1f %1.1f atan rotate\n", PsNum(place.rise),
           PsNum(place.run));
  }
  if (place.placed) {
    // stringwidth leaves its x and y; dy joins the y when written, and x becomes width times
    // widthFactor plus dx, so a factor of -0.5 moves back half the text's width.
    Printf("(%s) stringwidth ", quoted);
    if (place.dyWritten) Printf("%1.2f add ", PsNum(place.dy));
    Printf("exch %1.2f mul %1.2f add exch rmoveto\n", PsNum(place.widthFactor),
           PsNum(place.dx));
  }
  Printf("(%s) show ", quoted);
  // grestore closes the gsave written only for turned text.
  Write(place.turned ? "grestore\n" : "\n");
}

void PsCanvas::RasterProcs() { Write(kRasterProcs); }

// Needs RasterProcs written first; these lines only reset the variables its procedures read.
void PsCanvas::Raster(const CellRaster& raster) {
  Printf("/xmin %1.2f def\n", PsNum(raster.x));
  Printf("/ymin %1.2f def\n", PsNum(raster.y));
  Printf("/dx %1.2f def\n", PsNum(raster.dx));
  Printf("/dy %1.2f def\n", PsNum(raster.dy));
  Printf("/hxstr %d string def\n", raster.rowBytes);
  Write("xmin ymin moveto\n");
  // for hands boxes each row index from 0 to rows - 1, and boxes reads its row's hex from the
  // file, so the data lines must follow directly with nothing between.
  Printf("0 1 %d {boxes} for\n", raster.rows - 1);
  // Without a stream there is nowhere to write the rows.
  if (*out_ == nullptr) return;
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
    std::fwrite(line.data(), 1, line.size(), *out_);
  }
}
