// PDF pages written directly: the page description is the PostScript text in
// PDF's operators, with the same numbers (path coordinates to a thousandth
// of a point), so a page costs little more than its PostScript. PDF allows no state change while a path is being built and
// knows neither a current point outside a path nor initclip, so the canvas
// keeps the path, the current point and the graphics state itself (as a
// PostScript interpreter does) and writes a path when it is painted. Labels
// use the PostScript base fonts by name, as the PostScript text does, with
// its encoding; their widths come from the same URW faces through cairo.
#include "render/pdf_canvas.h"

#include <zlib.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/canvas_common.h"
#include "render/num_format.h"
#include "render/text_page.h"
#include "render/output_file.h"

namespace {

// The longest side a PDF page may have in its default unit: 200 inches.
constexpr double kPdfMaxSide = 14400;
// Path coordinates go out with at most 3 decimals: 0.001 pt is a seventieth
// of a plotter unit, and cairo's own PDF held them to 1/256 pt. The fourth
// decimal of the PostScript text would make the file a tenth larger.
constexpr int kPathDecimals = 3;
// Page streams are compressed with lazy matching as at level 4, but lazier
// (a match of up to 8 bytes is checked against the next position): on pages
// of path text this is 1.5 % smaller than level 4 for 20 % more time, while
// level 6 is 3 % smaller for twice the time and level 1 11 % larger.
constexpr int kDeflateLevel = 4;
constexpr int kDeflateGood = 4, kDeflateLazy = 8, kDeflateNice = 16, kDeflateChain = 16;
// A page's text beyond this many bytes is compressed as it is written, so
// that a page of a 50 MB plot file takes no more memory than a small one.
constexpr std::size_t kStreamBuffer = std::size_t{1} << 18;

// The PostScript prolog's encoding: the standard encoding (the base fonts'
// own) with the accented letters and signs at 129 to 253.
constexpr const char* kEncoding =
    "<< /Type /Encoding /Differences [129 /Agrave /Aacute /Acircumflex /Atilde /Adieresis\n"
    "/Aring /Ccedilla /Egrave /Eacute /Ecircumflex /Edieresis /Igrave /Iacute /Icircumflex\n"
    "/Idieresis /Eth /Ntilde /Ograve /Oacute /Ocircumflex /Otilde /Odieresis /Ugrave /Uacute\n"
    "/Ucircumflex /Udieresis /Yacute /Thorn /mu /multiply /divide /copyright 176 /registered\n"
    "181 /brokenbar 190 /logicalnot 192 /onesuperior 201 /twosuperior 204 /threesuperior\n"
    "209 /plusminus /onequarter /onehalf /threequarters /agrave /aacute /acircumflex /atilde\n"
    "/adieresis /aring /ccedilla /egrave /eacute /ecircumflex /edieresis /igrave 226 /iacute\n"
    "228 /icircumflex /idieresis /eth /ntilde 236 /ograve /oacute /ocircumflex /otilde\n"
    "/odieresis 242 /ugrave /uacute /ucircumflex 246 /udieresis /yacute 252 /thorn\n"
    "/ydieresis] >>";

// What gsave saves besides the path: the state that a clip bracket's Q
// would take back and that must then be written again.
struct State {
  double colour[3] = {0, 0, 0};
  double width = 1;
  std::string dash = "[] 0 d";
  int font = 0;
  double fontSize = 0;
  int clips = 0;  // clip brackets ("q ... W n") opened at this level
  int cap = 1, join = 0;
  double miterLimit = 10;
  // Turns and shifts of the coordinate system (RO) are applied here, not by
  // "cm": a clip bracket's Q would take a "cm" back, where PostScript's
  // initclip keeps the coordinate system. [a b c d e f] as in PDF.
  double m[6] = {1, 0, 0, 1, 0, 0};
};

struct Segment {
  char op;  // 'm', 'l' or 'h'
  double x, y;
};

// The path with its current point, kept between calls as PostScript keeps it.
struct Path {
  std::vector<Segment> segments;
  bool current = false;
  double x = 0, y = 0;          // current point
  double startX = 0, startY = 0;  // start of the subpath
};

class PdfCanvas final : public FileCanvas {
 public:
  PdfCanvas() = default;
  ~PdfCanvas() override {
    CloseFile();
  }
  PdfCanvas(const PdfCanvas&) = delete;
  PdfCanvas& operator=(const PdfCanvas&) = delete;

  std::string TakeNotice() override {
    std::string notice;
    notice.swap(notice_);
    return notice;
  }

  bool PagePerFile() const override { return false; }
  std::FILE* File() const override { return file_; }

  bool OpenFile(std::FILE* file) override {
    CloseFile();
    file_ = file;
    if (file_ == nullptr) return false;
    offset_ = 0;
    objects_.assign(kFirstPageObject, 0);
    pages_.clear();
    Put("%PDF-1.6\n%\xE2\xE3\xCF\xD3\n");
    return true;
  }

  void CloseFile() override {
    if (file_ == nullptr) return;
    // A page begun but never ended is kept; a document holds at least one.
    if (pageOpen_ || pages_.empty()) EndPage();
    Finish();
    std::fclose(file_);
    file_ = nullptr;
  }

  void DocumentStart(const PageSetup&) override {}
  void DocumentEnd(int) override {}

  void PageStart(const PageSetup& page) override {
    if (file_ == nullptr) return;
    if (pageOpen_) EndPage();
    pageOpen_ = true;
    content_.clear();
    path_ = Path{};
    saved_.clear();
    state_ = State{};
    std::string& c = content_;
    c += "1 J 0 j 10 M\n";
    // A plot area larger than A4 gets a sheet of its own size, the plot
    // area being the sheet; otherwise it is centred on A4 as PostScript
    // centres it (turned when it is landscape).
    sheetWidth_ = page.ownSize ? page.lengthPt : kSheetWidth;
    sheetHeight_ = page.ownSize ? page.widthPt : kSheetHeight;
    if (page.sheet.Given()) {
      sheetWidth_ = page.sheet.width;
      sheetHeight_ = page.sheet.height;
    } else if (!page.ownSize && page.lengthPt > page.widthPt) {
      // A screen shows a landscape plot on a landscape sheet, upright.
      std::swap(sheetWidth_, sheetHeight_);
    }
    // A side beyond the format's 200 inches is written in larger units
    // (UserUnit), so that the page keeps its true size.
    userUnit_ = std::ceil(std::max(sheetWidth_, sheetHeight_) / kPdfMaxSide);
    if (!(userUnit_ > 1)) userUnit_ = 1;
    if (userUnit_ > 1) {
      notice_ = "PDF-Seite in Einheiten von " + std::to_string(static_cast<int>(userUnit_)) +
                " Punkten (UserUnit): ihre laengere Seite misst ueber 200 Zoll";
      PutTrimmed(c, 1 / userUnit_, 6);
      c += " 0 0 ";
      PutTrimmed(c, 1 / userUnit_, 6);
      c += " 0 0 cm\n";
    }
    if (page.sheet.Given()) {
      const Sheet& sheet = page.sheet;
      if (sheet.clip.on) {
        // The sheet's hard-clip limits, beneath every bracket of the page.
        PutTrimmed(c, AsWritten(sheet.clip.x0, 2), 2);
        c += ' ';
        PutTrimmed(c, AsWritten(sheet.clip.y0, 2), 2);
        c += ' ';
        PutTrimmed(c, AsWritten(sheet.clip.x1 - sheet.clip.x0, 2), 2);
        c += ' ';
        PutTrimmed(c, AsWritten(sheet.clip.y1 - sheet.clip.y0, 2), 2);
        c += " re W n\n";
      }
      double a = 0, b = 0;
      sheet.TurnColumn(a, b);
      PutTrimmed(c, a, 10);
      c += ' ';
      PutTrimmed(c, b, 10);
      c += ' ';
      PutTrimmed(c, b == 0 ? 0.0 : -b, 10);
      c += ' ';
      PutTrimmed(c, a, 10);
      c += ' ';
      PutTrimmed(c, AsWritten(sheet.originX, 2), 2);
      c += ' ';
      PutTrimmed(c, AsWritten(sheet.originY, 2), 2);
    } else if (page.ownSize) {
      c += "1 0 0 1 0 0";
    } else if (page.lengthPt > page.widthPt) {
      c += "1 0 0 1 ";
      PutTrimmed(c, AsWritten((kPlotSheetHeight - page.lengthPt) / 2, 1), 1);
      c += ' ';
      PutTrimmed(c, AsWritten((kPlotSheetWidth - page.widthPt) / 2, 1), 1);
    } else {
      c += "1 0 0 1 ";
      PutTrimmed(c, AsWritten((kPlotSheetWidth - page.lengthPt) / 2, 1), 1);
      c += ' ';
      PutTrimmed(c, AsWritten((kPlotSheetHeight - page.widthPt) / 2, 1), 1);
    }
    c += " cm\n";
    Font("Courier", page.fontSize);
  }

  void PageEnd() override {
    if (file_ != nullptr && pageOpen_) EndPage();
  }

  void Point(PathOp op, double x, double y, int decimals) override {
    if (!pageOpen_) return;
    x = AsWritten(x, decimals);
    y = AsWritten(y, decimals);
    if (op == PathOp::kMoveTo || op == PathOp::kLineTo)
      Map(x, y);
    else
      MapVector(x, y);
    switch (op) {
      case PathOp::kMoveTo: MoveTo(x, y); break;
      case PathOp::kLineTo:
        if (path_.current) LineTo(x, y);
        break;
      case PathOp::kRMoveTo:
        if (path_.current) MoveTo(path_.x + x, path_.y + y);
        break;
      case PathOp::kRLineTo:
        if (path_.current) LineTo(path_.x + x, path_.y + y);
        break;
    }
  }

  void ClosePath() override {
    if (!pageOpen_ || !path_.current) return;
    path_.segments.push_back({'h', 0, 0});
    path_.x = path_.startX;
    path_.y = path_.startY;
  }

  void Stroke() override {
    if (!pageOpen_) return;
    if (WritePath()) content_ += "S\n";
    path_ = Path{};
  }

  void StrokeMoveTo(double x, double y) override {
    Stroke();
    Point(PathOp::kMoveTo, x, y, 1);
  }

  void OutlineBegin() override { Save(); }
  void OutlineEnd() override {
    Stroke();
    Restore();
  }

  void FillBeginRgb(double r, double g, double b) override {
    Save();
    SetColour(AsWritten(r, 3), AsWritten(g, 3), AsWritten(b, 3));
  }
  void FillBeginGrey(double grey) override {
    Save();
    const double g = AsWritten(grey, 3);
    SetColour(g, g, g);
  }
  void FillEnd() override { EndFill("f\n"); }
  void FillEndEvenOdd() override { EndFill("f*\n"); }

  void LineStyle(int cap, int join, double miterLimit) override {
    if (!pageOpen_) return;
    state_.cap = cap;
    state_.join = join;
    // PostScript refuses a miter limit below 1, and so does PDF.
    const double limit = AsWritten(miterLimit, 1);
    state_.miterLimit = limit < 1 ? 1 : limit;
    WriteLineStyle();
  }

  void Rotate(double x, double y, int degrees) override {
    if (!pageOpen_) return;
    x = AsWritten(x, 2);
    y = AsWritten(y, 2);
    TranslateRotate(state_.m, x, y, degrees);
  }

  void ClipRect(double x1, double y1, double x2, double y2) override {
    if (!pageOpen_) return;
    x1 = AsWritten(x1, 2);
    y1 = AsWritten(y1, 2);
    x2 = AsWritten(x2, 2);
    y2 = AsWritten(y2, 2);
    // A clip bracket of its own, so that the clip can be taken back.
    content_ += "q ";
    ++state_.clips;
    Path box;
    path_ = box;
    const double corners[5][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}, {x1, y1}};
    for (int k = 0; k < 5; ++k) {
      double x = corners[k][0], y = corners[k][1];
      Map(x, y);
      if (k == 0)
        MoveTo(x, y);
      else
        LineTo(x, y);
    }
    WritePath();
    content_ += "W n\n";
    path_ = Path{};
  }

  void ClipOff() override {
    if (!pageOpen_) return;
    // initclip: the clip brackets of this level close; the state they held
    // is written again.
    if (state_.clips > 0) {
      for (; state_.clips > 0; --state_.clips) content_ += "Q ";
      content_ += '\n';
      WriteState();
    }
    path_ = Path{};
  }

  void PenStyle(double r, double g, double b, double width) override {
    if (!pageOpen_) return;
    SetColour(AsWritten(r, 3), AsWritten(g, 3), AsWritten(b, 3));
    LineWidth(width);
  }

  void LineWidth(double width) override {
    if (!pageOpen_) return;
    state_.width = AsWritten(width, 2);
    WriteWidth();
  }

  void LineWidthDefault() override { LineWidth(1); }

  void Dash(const double* lengths, int count, bool) override {
    if (!pageOpen_) return;
    std::string dash = "[";
    double total = 0;
    bool valid = true;
    for (int i = 0; i < count; ++i) {
      const double d = AsWritten(lengths[i], 2);
      if (d < 0) valid = false;
      total += d;
      if (i > 0) dash += ' ';
      PutTrimmed(dash, d, 2);
    }
    // A pattern of nothing but zeros draws solid, as in the PostScript text.
    if (!valid || !(total > 0)) dash = "[";
    state_.dash = dash + "] 0 d";
    content_ += state_.dash;
    content_ += '\n';
  }

  void Font(const char* name, double size) override {
    if (!pageOpen_) return;
    int font = 0;
    for (int k = 0; k < kBaseFaceCount; ++k) {
      if (std::strcmp(kBaseFaces[k].name, name) == 0) font = k;
    }
    state_.font = font;
    state_.fontSize = size;
  }

  void CharMove(double dx, double dy) override { Point(PathOp::kRMoveTo, dx, dy, 2); }

  void Label(const char* text, const LabelPlacement& place) override {
    if (!pageOpen_ || !path_.current) return;
    // The string as shown: codes without a glyph are left out.
    std::string shown;
    double width = 0;
    const BaseFontWidths& widths = widths_.Of(state_.font);
    for (const char* p = text; *p != '\0'; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (LabelUnicode(c) == 0) continue;
      shown += static_cast<char>(c);
      width += widths.Of(c);
    }
    width *= state_.fontSize;
    // The text runs along (cos, sin) from the current point.
    double cos_a = 1, sin_a = 0;
    if (place.turned) {
      const double rise = AsWritten(place.rise, 1);
      const double run = AsWritten(place.run, 1);
      if (rise != 0 || run != 0) {
        const double angle = std::atan2(rise, run);
        cos_a = std::cos(angle);
        sin_a = std::sin(angle);
      }
    }
    double dx = 0, dy = 0;
    if (place.placed) {
      dx = width * AsWritten(place.widthFactor, 2) + AsWritten(place.dx, 2);
      dy = place.dyWritten ? AsWritten(place.dy, 2) : 0;
    }
    double ox = dx * cos_a - dy * sin_a, oy = dx * sin_a + dy * cos_a;
    MapVector(ox, oy);
    const double x = path_.x + ox;
    const double y = path_.y + oy;
    // The text matrix: the label's direction within the turned system.
    const double* m = state_.m;
    const double ta = m[0] * cos_a + m[2] * sin_a, tb = m[1] * cos_a + m[3] * sin_a;
    double tc = -m[0] * sin_a + m[2] * cos_a, td = -m[1] * sin_a + m[3] * cos_a;
    // A slant shears the glyphs: text space's y axis leans by its tangent.
    const double slant = AsWritten(place.slant, 4);
    tc += slant * ta;
    td += slant * tb;
    // Extra advance after every character, as PostScript's ashow adds it.
    const double extra = AsWritten(place.extra, 2);
    Spill();
    std::string& c = content_;
    c += "BT /F";
    c += static_cast<char>('0' + state_.font);
    c += ' ';
    PutTrimmed(c, AsWritten(state_.fontSize, 2), 2);
    c += " Tf ";
    PutTrimmed(c, ta, 6);
    c += ' ';
    PutTrimmed(c, tb, 6);
    c += ' ';
    PutTrimmed(c, tc, 6);
    c += ' ';
    PutTrimmed(c, td, 6);
    c += ' ';
    PutTrimmed(c, x, 3);
    c += ' ';
    PutTrimmed(c, y, 3);
    c += " Tm ";
    if (extra != 0) {
      PutTrimmed(c, extra, 2);
      c += " Tc ";
    }
    c += '(';
    for (char ch : shown) {
      const auto u = static_cast<unsigned char>(ch);
      if (ch == '(' || ch == ')' || ch == '\\') {
        c += '\\';
        c += ch;
      } else if (u < 32 || u == 127) {
        char octal[8];
        std::snprintf(octal, sizeof octal, "\\%03o", u);
        c += octal;
      } else {
        c += ch;
      }
    }
    c += extra != 0 ? ") Tj 0 Tc ET\n" : ") Tj ET\n";
    // show moves the current point by the text's width; a turned label
    // leaves it where it was (the PostScript text restores it).
    if (!place.turned) {
      double ax = width + extra * static_cast<double>(shown.size()), ay = 0;
      MapVector(ax, ay);
      path_.x = x + ax;
      path_.y = y + ay;
      path_.segments.push_back({'m', path_.x, path_.y});
      path_.startX = path_.x;
      path_.startY = path_.y;
    }
  }

  void RasterProcs() override {}

  void Raster(const CellRaster& raster) override {
    if (!pageOpen_) return;
    const double x0 = AsWritten(raster.x, 2);
    const double y0 = AsWritten(raster.y, 2);
    const double dx = AsWritten(raster.dx, 2);
    const double dy = AsWritten(raster.dy, 2);
    std::string& c = content_;
    bool any = false;
    for (int r = 0; r < raster.rows; ++r) {
      Spill();
      const unsigned char* row = raster.bits + static_cast<std::size_t>(r) *
                                                   static_cast<std::size_t>(raster.rowBytes);
      for (int i = 0; i < 8 * raster.rowBytes; ++i) {
        if ((row[i / 8] & (0x80 >> (i % 8))) == 0) continue;
        double cx = x0 + i * dx, cy = y0 + r * dy;
        double wx = dx, wy = 0, hx = 0, hy = dy;
        Map(cx, cy);
        MapVector(wx, wy);
        MapVector(hx, hy);
        if (wy == 0 && hx == 0) {
          PutTrimmed(c, cx, 4);
          c += ' ';
          PutTrimmed(c, cy, 4);
          c += ' ';
          PutTrimmed(c, wx, 2);
          c += ' ';
          PutTrimmed(c, hy, 2);
          c += " re\n";
        } else {  // a turned cell is a quadrilateral of its own
          const double px[4] = {cx, cx + wx, cx + wx + hx, cx + hx};
          const double py[4] = {cy, cy + wy, cy + wy + hy, cy + hy};
          for (int k = 0; k < 4; ++k) {
            PutTrimmed(c, px[k], 4);
            c += ' ';
            PutTrimmed(c, py[k], 4);
            c += k == 0 ? " m\n" : " l\n";
          }
          c += "h\n";
        }
        any = true;
      }
    }
    if (any) c += "f\n";
    path_ = Path{};
    double ex = x0, ey = y0;
    Map(ex, ey);
    MoveTo(ex, ey);
  }

 private:
  // Objects 1 to 11: catalog, page tree, resources, info, the fonts and
  // their encoding; the pages' objects follow.
  static constexpr int kCatalog = 1, kPageTree = 2, kResources = 3, kInfo = 4, kFontBase = 5;
  static constexpr int kEncodingObject = kFontBase + kBaseFaceCount;
  static constexpr int kFirstPageObject = kEncodingObject + 1;

  void MoveTo(double x, double y) {
    path_.segments.push_back({'m', x, y});
    path_.current = true;
    path_.x = path_.startX = x;
    path_.y = path_.startY = y;
  }

  void LineTo(double x, double y) {
    path_.segments.push_back({'l', x, y});
    path_.x = x;
    path_.y = y;
  }

  // The path's segments as PDF text; false when it draws nothing (no
  // segment beyond moves).
  bool WritePath() {
    Spill();
    bool drawn = false;
    for (const Segment& s : path_.segments) {
      if (s.op != 'm') drawn = true;
    }
    if (!drawn) return false;
    std::string& c = content_;
    // Moves that another move follows do nothing.
    const std::size_t n = path_.segments.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Segment& s = path_.segments[i];
      if (s.op == 'm' && i + 1 < n && path_.segments[i + 1].op == 'm') continue;
      if (s.op == 'h') {
        c += "h\n";
        continue;
      }
      PutTrimmed(c, s.x, kPathDecimals);
      c += ' ';
      PutTrimmed(c, s.y, kPathDecimals);
      c += s.op == 'm' ? " m\n" : " l\n";
    }
    return true;
  }

  void SetColour(double r, double g, double b) {
    state_.colour[0] = ColourPart(r);
    state_.colour[1] = ColourPart(g);
    state_.colour[2] = ColourPart(b);
    WriteColour();
  }

  void WriteColour() {
    std::string rgb;
    for (double v : state_.colour) {
      PutTrimmed(rgb, v, 3);
      rgb += ' ';
    }
    content_ += rgb + "RG " + rgb + "rg\n";
  }

  void WriteWidth() {
    PutTrimmed(content_, std::fabs(state_.width), 2);
    content_ += " w\n";
  }

  void WriteState() {
    WriteColour();
    WriteWidth();
    content_ += state_.dash;
    content_ += '\n';
    WriteLineStyle();
  }

  void WriteLineStyle() {
    std::string& c = content_;
    PutTrimmed(c, state_.cap, 0);
    c += " J ";
    PutTrimmed(c, state_.join, 0);
    c += " j ";
    PutTrimmed(c, state_.miterLimit, 1);
    c += " M\n";
  }

  // A point of the current coordinate system on the page, and a distance.
  void Map(double& x, double& y) const {
    const double* m = state_.m;
    const double px = m[0] * x + m[2] * y + m[4];
    y = m[1] * x + m[3] * y + m[5];
    x = px;
  }
  void MapVector(double& x, double& y) const {
    const double* m = state_.m;
    const double px = m[0] * x + m[2] * y;
    y = m[1] * x + m[3] * y;
    x = px;
  }

  void EndFill(const char* op) {
    ClosePath();
    if (pageOpen_) {
      if (WritePath()) content_ += op;
      path_ = Path{};
    }
    Restore();
  }

  // gsave: the state and the path.
  void Save() {
    if (!pageOpen_) return;
    content_ += "q\n";
    saved_.push_back({state_, path_});
    state_.clips = 0;
  }

  void Restore() {
    if (!pageOpen_ || saved_.empty()) return;
    for (; state_.clips > 0; --state_.clips) content_ += "Q ";
    content_ += "Q\n";
    state_ = saved_.back().first;
    path_ = saved_.back().second;
    saved_.pop_back();
  }


  void Put(const char* data, std::size_t size) {
    if (file_ != nullptr && size != 0) std::fwrite(data, 1, size, file_);
    offset_ += size;
  }
  void Put(const std::string& text) { Put(text.data(), text.size()); }
  void Put(const char* text) { Put(text, std::strlen(text)); }

  // Starts object `number` (0: the next one); returns its number.
  int BeginObject(int number = 0) {
    if (number == 0) {
      objects_.push_back(0);
      number = static_cast<int>(objects_.size()) - 1;
    }
    objects_[static_cast<std::size_t>(number)] = offset_;
    Put(std::to_string(number) + " 0 obj\n");
    return number;
  }

  void EndPage() {
    // Brackets still open (a page ended inside a fill) close.
    while (!saved_.empty()) Restore();
    for (; state_.clips > 0; --state_.clips) content_ += "Q ";
    pageOpen_ = false;
    int stream = 0;
    if (streaming_) {
      // The rest of a page whose text went out as it grew; its length
      // follows the page as an object of its own.
      Compress(Z_FINISH);
      deflateEnd(&z_);
      streaming_ = false;
      Put("\nendstream\nendobj\n");
      stream = stream_;
    } else {
      // The compressed page text.
      std::vector<Bytef> packed;
      const std::size_t size = Deflate(content_, packed);
      // A page that could not be compressed would be an empty page: the
      // document fails instead.
      if (size == 0) FailOutputStream(file_, ENOMEM);
      stream = BeginObject();
      Put("<< /Length " + std::to_string(size) + " /Filter /FlateDecode >>\nstream\n");
      Put(reinterpret_cast<const char*>(packed.data()), size);
      Put("\nendstream\nendobj\n");
    }
    const int page = BeginObject();
    std::string box;
    PutTrimmed(box, sheetWidth_ / userUnit_, 3);
    box += ' ';
    PutTrimmed(box, sheetHeight_ / userUnit_, 3);
    if (userUnit_ > 1) {
      box += "] /UserUnit ";
      PutTrimmed(box, userUnit_, 0);
    } else {
      box += ']';
    }
    Put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + " /Resources 3 0 R /Contents " +
        std::to_string(stream) + " 0 R >>\nendobj\n");
    pages_.push_back(page);
    if (length_ != 0) {
      BeginObject(length_);
      Put(std::to_string(streamBytes_) + "\nendobj\n");
      length_ = 0;
    }
    content_.clear();
    content_.shrink_to_fit();
  }

  // Compresses the page text so far into the page's stream once it holds
  // kStreamBuffer bytes, beginning the stream object at the first time.
  void Spill() {
    if (content_.size() < kStreamBuffer || file_ == nullptr) return;
    if (!streaming_) {
      if (!BeginStream()) {
        // The page text keeps growing in memory until it can be written;
        // a failure there is said when the page ends.
        return;
      }
      streaming_ = true;
    }
    z_.next_in = reinterpret_cast<Bytef*>(content_.data());
    z_.avail_in = static_cast<uInt>(content_.size());
    Compress(Z_NO_FLUSH);
    content_.clear();
  }

  bool BeginStream() {
    z_ = z_stream{};
    if (deflateInit2(&z_, kDeflateLevel, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
      return false;
    }
    deflateTune(&z_, kDeflateGood, kDeflateLazy, kDeflateNice, kDeflateChain);
    stream_ = BeginObject();
    objects_.push_back(0);
    length_ = static_cast<int>(objects_.size()) - 1;
    streamBytes_ = 0;
    Put("<< /Length " + std::to_string(length_) + " 0 R /Filter /FlateDecode >>\nstream\n");
    return true;
  }

  // Feeds z_ its input (all of content_ when finishing) and writes what
  // comes out.
  void Compress(int flush) {
    if (flush == Z_FINISH) {
      z_.next_in = reinterpret_cast<Bytef*>(content_.data());
      z_.avail_in = static_cast<uInt>(content_.size());
    }
    Bytef out[1 << 14];
    for (;;) {
      z_.next_out = out;
      z_.avail_out = sizeof out;
      const int status = deflate(&z_, flush);
      const std::size_t have = sizeof out - z_.avail_out;
      Put(reinterpret_cast<const char*>(out), have);
      streamBytes_ += have;
      if (status == Z_STREAM_ERROR) FailOutputStream(file_, EIO);
      if (status == Z_STREAM_ERROR || status == Z_STREAM_END) break;
      if (flush != Z_FINISH && z_.avail_out != 0) break;
    }
    content_.clear();
  }

  // The page text compressed (zlib format); its length, 0 on failure.
  static std::size_t Deflate(const std::string& text, std::vector<Bytef>& packed) {
    z_stream z{};
    if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return 0;
    deflateTune(&z, kDeflateGood, kDeflateLazy, kDeflateNice, kDeflateChain);
    packed.resize(deflateBound(&z, static_cast<uLong>(text.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = packed.data();
    z.avail_out = static_cast<uInt>(packed.size());
    const bool done = deflate(&z, Z_FINISH) == Z_STREAM_END;
    const std::size_t size = done ? z.total_out : 0;
    deflateEnd(&z);
    return size;
  }

  void Finish() {
    BeginObject(kCatalog);
    Put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    BeginObject(kPageTree);
    std::string kids;
    for (int page : pages_) kids += std::to_string(page) + " 0 R ";
    Put("<< /Type /Pages /Count " + std::to_string(pages_.size()) + " /Kids [" + kids +
        "] >>\nendobj\n");
    BeginObject(kResources);
    std::string fonts;
    for (int k = 0; k < kBaseFaceCount; ++k) {
      fonts += "/F" + std::to_string(k) + ' ' + std::to_string(kFontBase + k) + " 0 R ";
    }
    Put("<< /ProcSet [/PDF /Text] /Font << " + fonts + ">> >>\nendobj\n");
    BeginObject(kInfo);
    Put("<< /Creator (korvid) /Title (HPGL-Grafik) >>\nendobj\n");
    for (int k = 0; k < kBaseFaceCount; ++k) {
      BeginObject(kFontBase + k);
      Put(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + kBaseFaces[k].name +
          " /Encoding " + std::to_string(kEncodingObject) + " 0 R >>\nendobj\n");
    }
    BeginObject(kEncodingObject);
    Put(std::string(kEncoding) + "\nendobj\n");
    const std::size_t xref = offset_;
    Put("xref\n0 " + std::to_string(objects_.size()) + "\n0000000000 65535 f \n");
    for (std::size_t k = 1; k < objects_.size(); ++k) {
      char entry[24];
      std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", objects_[k]);
      Put(entry);
    }
    Put("trailer\n<< /Size " + std::to_string(objects_.size()) +
        " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  }

  std::FILE* file_ = nullptr;
  std::size_t offset_ = 0;
  std::vector<std::size_t> objects_;  // offset of each object, [0] unused
  std::vector<int> pages_;
  double sheetWidth_ = kSheetWidth, sheetHeight_ = kSheetHeight;  // of the page in progress
  double userUnit_ = 1;  // points per unit of the page's MediaBox
  std::string notice_;
  bool pageOpen_ = false;
  std::string content_;  // the page text not yet compressed
  bool streaming_ = false;   // the page's stream object has begun
  z_stream z_{};             // its compression, while streaming_
  int stream_ = 0, length_ = 0;  // the stream's object and the one of its length
  std::size_t streamBytes_ = 0;
  Path path_;
  State state_;
  std::vector<std::pair<State, Path>> saved_;
  FontWidths widths_;
};

}  // namespace

std::unique_ptr<FileCanvas> MakePdfCanvas() { return std::make_unique<PdfCanvas>(); }
