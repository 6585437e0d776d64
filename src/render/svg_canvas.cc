// SVG pages written directly, as the PDF canvas writes PDF: each painted
// path is one element with its own colour, width and dashes, written when
// it is painted, so a page costs the memory of one path and a buffer of
// text, and its time grows with what it draws. SVG knows no current point
// outside a path and no graphics-state stack, so the canvas keeps the path,
// the current point and the state itself (as a PostScript interpreter
// does). Clips are groups around what they clip; labels are text in the
// URW faces that stand for the PostScript base fonts.
#include "render/svg_canvas.h"


#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "render/canvas_common.h"
#include "render/num_format.h"
#include "render/text_page.h"

namespace {

// Path coordinates to a thousandth of a point, as in the PDF pages.
constexpr int kPathDecimals = 3;
// Text is handed to the file in pieces of this size.
constexpr std::size_t kWriteBuffer = std::size_t{1} << 16;
// A line of width 0 is the thinnest line a screen shows: one pixel at
// 150 dpi, as the other kinds draw it.
constexpr double kThinnestLine = 72.0 / 150;
// What the page group sets for every element: PostScript's line ends and
// miter limit as a page begins.
constexpr int kPageCap = 1;
constexpr int kPageJoin = 0;
constexpr double kPageMiterLimit = 10;

// The URW face of a base font, then the faces a viewer without it should
// take instead: the PostScript font itself, then its kind.
std::string FamilyList(const BaseFace& face) {
  const char* fallback = std::strcmp(face.family, "Nimbus Mono PS") == 0 ? "Courier, monospace"
                         : std::strcmp(face.family, "Nimbus Roman") == 0 ? "Times, serif"
                                                                          : "Helvetica, sans-serif";
  return std::string("'") + face.family + "', " + fallback;
}

// The graphics state that gsave saves besides the path.
struct State {
  double colour[3] = {0, 0, 0};
  double width = 1;
  std::string dash;  // stroke-dasharray, empty when solid
  int font = 0;
  double fontSize = 0;
  int cap = kPageCap, join = kPageJoin;
  double miterLimit = kPageMiterLimit;
  // Turns and shifts of the coordinate system (RO), applied to every point
  // as it is added, so that a path keeps where it was drawn.
  double m[6] = {1, 0, 0, 1, 0, 0};
  // The clips in force, innermost last, and how many of them were in force
  // at the gsave that made this state (initclip goes back to those).
  std::vector<int> clips;
  std::size_t clipBase = 0;
};

struct Segment {
  char op;  // 'M', 'L' or 'Z'
  double x, y;
};

// The path with its current point, kept between calls as PostScript keeps it.
struct Path {
  std::vector<Segment> segments;
  bool current = false;
  double x = 0, y = 0;            // current point
  double startX = 0, startY = 0;  // start of the subpath
};

class SvgCanvas final : public FileCanvas {
 public:
  SvgCanvas() = default;
  ~SvgCanvas() override {
    CloseFile();
  }
  SvgCanvas(const SvgCanvas&) = delete;
  SvgCanvas& operator=(const SvgCanvas&) = delete;

  bool PagePerFile() const override { return true; }
  std::FILE* File() const override { return file_; }

  bool OpenFile(std::FILE* file) override {
    CloseFile();
    file_ = file;
    out_.clear();
    return file_ != nullptr;
  }

  // A page begun is finished; a file whose page never began stays empty.
  void CloseFile() override {
    if (file_ == nullptr) return;
    if (pageOpen_) EndPage();
    Flush();
    if (std::fflush(file_) != 0 || std::ferror(file_) != 0) Fail(errno);
    if (std::fclose(file_) != 0) Fail(errno);
    file_ = nullptr;
  }

  void SetSvgPaper(bool white) override { paper_ = white; }

  std::string TakeFailure() override {
    std::string failure;
    failure.swap(failure_);
    return failure;
  }

  void DocumentStart(const PageSetup&) override {}
  void DocumentEnd(int) override {}

  void PageStart(const PageSetup& page) override {
    if (file_ == nullptr) return;
    if (pageOpen_) EndPage();
    pageOpen_ = true;
    path_ = Path{};
    saved_.clear();
    state_ = State{};
    open_.clear();
    nextClip_ = 0;
    // A plot area larger than A4 gets a sheet of its own size; otherwise it
    // is centred on A4, a landscape one upright on a landscape sheet.
    double w = page.ownSize ? page.lengthPt : kSheetWidth;
    double h = page.ownSize ? page.widthPt : kSheetHeight;
    if (page.sheet.Given()) {
      w = page.sheet.width;
      h = page.sheet.height;
    } else if (!page.ownSize && page.lengthPt > page.widthPt) {
      std::swap(w, h);
    }
    std::string& c = out_;
    c += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" xml:space=\"preserve\" "
         "width=\"";
    PutTrimmed(c, w, 3);
    c += "pt\" height=\"";
    PutTrimmed(c, h, 3);
    c += "pt\" viewBox=\"0 0 ";
    PutTrimmed(c, w, 3);
    c += ' ';
    PutTrimmed(c, h, 3);
    c += "\">\n";
    if (paper_) {
      // White paper under the drawing, as PNG pages have it: black lines
      // stay visible on a dark viewer.
      c += "<rect x=\"0\" y=\"0\" width=\"";
      PutTrimmed(c, w, 3);
      c += "\" height=\"";
      PutTrimmed(c, h, 3);
      c += "\" fill=\"#fff\"/>\n";
    }
    // PostScript's default user space: points up from the lower left.
    c += "<g transform=\"matrix(1 0 0 -1 0 ";
    PutTrimmed(c, h, 3);
    c += ")\">\n";
    pageGroups_ = 2;
    if (page.sheet.Given() && page.sheet.clip.on) {
      // The sheet's hard-clip limits, beneath everything of the page.
      const Sheet& sheet = page.sheet;
      c += "<clipPath id=\"sheet\"><rect x=\"";
      PutTrimmed(c, AsWritten(sheet.clip.x0, 2), 2);
      c += "\" y=\"";
      PutTrimmed(c, AsWritten(sheet.clip.y0, 2), 2);
      c += "\" width=\"";
      PutTrimmed(c, AsWritten(sheet.clip.x1 - sheet.clip.x0, 2), 2);
      c += "\" height=\"";
      PutTrimmed(c, AsWritten(sheet.clip.y1 - sheet.clip.y0, 2), 2);
      c += "\"/></clipPath>\n<g clip-path=\"url(#sheet)\">\n";
      ++pageGroups_;
    }
    c += "<g stroke-linecap=\"round\" stroke-miterlimit=\"10\" transform=\"matrix(";
    if (page.sheet.Given()) {
      const Sheet& sheet = page.sheet;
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
      PutTrimmed(c, AsWritten(page.sheet.originX, 2), 2);
      c += ' ';
      PutTrimmed(c, AsWritten(page.sheet.originY, 2), 2);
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
    c += ")\">\n";
    Font("Courier", page.fontSize);
  }

  // Every page is a file of its own.
  void PageEnd() override {
    if (file_ == nullptr) return;
    if (pageOpen_) EndPage();
    CloseFile();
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
    path_.segments.push_back({'Z', 0, 0});
    path_.x = path_.startX;
    path_.y = path_.startY;
  }

  void Stroke() override {
    if (!pageOpen_) return;
    if (Drawn()) {
      BeginElement();
      WritePath();
      out_ += "\" fill=\"none\" stroke=\"";
      PutColour();
      out_ += "\" stroke-width=\"";
      const double width = std::fabs(state_.width);
      PutTrimmed(out_, width < kThinnestLine ? kThinnestLine : width, 2);
      out_ += '"';
      if (!state_.dash.empty()) out_ += " stroke-dasharray=\"" + state_.dash + '"';
      if (state_.cap != kPageCap) {
        out_ += state_.cap == 0 ? " stroke-linecap=\"butt\"" : " stroke-linecap=\"square\"";
      }
      if (state_.join != kPageJoin) {
        out_ += state_.join == 1 ? " stroke-linejoin=\"round\"" : " stroke-linejoin=\"bevel\"";
      }
      if (state_.miterLimit != kPageMiterLimit) {
        out_ += " stroke-miterlimit=\"";
        PutTrimmed(out_, state_.miterLimit, 1);
        out_ += '"';
      }
      out_ += "/>\n";
      Spill();
    }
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
  void FillEnd() override { EndFill(false); }
  void FillEndEvenOdd() override { EndFill(true); }

  void ClipRect(double x1, double y1, double x2, double y2) override {
    if (!pageOpen_) return;
    x1 = AsWritten(x1, 2);
    y1 = AsWritten(y1, 2);
    x2 = AsWritten(x2, 2);
    y2 = AsWritten(y2, 2);
    path_ = Path{};
    const double corners[4][2] = {{x1, y1}, {x1, y2}, {x2, y2}, {x2, y1}};
    for (int k = 0; k < 4; ++k) {
      double x = corners[k][0], y = corners[k][1];
      Map(x, y);
      if (k == 0)
        MoveTo(x, y);
      else
        LineTo(x, y);
    }
    ClosePath();
    const int id = ++nextClip_;
    out_ += "<clipPath id=\"c" + std::to_string(id) + "\"><path d=\"";
    WritePath();
    out_ += "\"/></clipPath>\n";
    state_.clips.push_back(id);
    path_ = Path{};
  }

  void ClipOff() override {
    if (!pageOpen_) return;
    state_.clips.resize(state_.clipBase);
    path_ = Path{};
  }

  void PenStyle(double r, double g, double b, double width) override {
    if (!pageOpen_) return;
    SetColour(AsWritten(r, 3), AsWritten(g, 3), AsWritten(b, 3));
    LineWidth(width);
  }

  void LineWidth(double width) override {
    if (pageOpen_) state_.width = AsWritten(width, 2);
  }

  void LineWidthDefault() override { LineWidth(1); }

  void Dash(const double* lengths, int count, bool) override {
    if (!pageOpen_) return;
    std::string dash;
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
    if (!valid || !(total > 0)) dash.clear();
    state_.dash = dash;
  }

  void LineStyle(int cap, int join, double miterLimit) override {
    if (!pageOpen_) return;
    state_.cap = cap;
    state_.join = join;
    const double limit = AsWritten(miterLimit, 1);
    state_.miterLimit = limit < 1 ? 1 : limit;
  }

  void Rotate(double x, double y, int degrees) override {
    if (!pageOpen_) return;
    TranslateRotate(state_.m, AsWritten(x, 2), AsWritten(y, 2), degrees);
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
    const double size = AsWritten(state_.fontSize, 2);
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
    // The label's direction within the turned system, glyphs leaning by
    // the slant; SVG's text runs down its y axis, so that axis turns over.
    const double* m = state_.m;
    const double ta = m[0] * cos_a + m[2] * sin_a, tb = m[1] * cos_a + m[3] * sin_a;
    double tc = -m[0] * sin_a + m[2] * cos_a, td = -m[1] * sin_a + m[3] * cos_a;
    const double slant = AsWritten(place.slant, 4);
    tc += slant * ta;
    td += slant * tb;
    const double extra = AsWritten(place.extra, 2);
    if (!shown.empty() && size != 0) {
      BeginElement("<text transform=\"matrix(");
      std::string& c = out_;
      PutTrimmed(c, ta, 6);
      c += ' ';
      PutTrimmed(c, tb, 6);
      c += ' ';
      PutTrimmed(c, -tc, 6);
      c += ' ';
      PutTrimmed(c, -td, 6);
      c += ' ';
      PutTrimmed(c, x, 3);
      c += ' ';
      PutTrimmed(c, y, 3);
      c += ")\" font-family=\"";
      const BaseFace& face = kBaseFaces[state_.font];
      c += FamilyList(face);
      c += '"';
      if (face.bold) c += " font-weight=\"bold\"";
      if (face.italic) c += " font-style=\"italic\"";
      c += " font-size=\"";
      PutTrimmed(c, std::fabs(size), 2);
      c += "\" fill=\"";
      PutColour();
      c += '"';
      if (extra != 0) {
        // Extra room after every character: each one placed where
        // PostScript's ashow puts it.
        c += " x=\"";
        double at = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) {
          if (i > 0) c += ' ';
          PutTrimmed(c, at, 3);
          at += widths.Of(static_cast<unsigned char>(shown[i])) * size + extra;
        }
        c += '"';
      }
      c += '>';
      for (char ch : shown) {
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '&') {
          c += "&amp;";
        } else if (ch == '<') {
          c += "&lt;";
        } else if (ch == '>') {
          c += "&gt;";
        } else {
          AppendUtf8(c, LabelUnicode(u));
        }
      }
      c += "</text>\n";
      Spill();
    }
    // show moves the current point by the text's width; a turned label
    // leaves it where it was (the PostScript text restores it).
    if (!place.turned) {
      double ax = width + extra * static_cast<double>(shown.size()), ay = 0;
      MapVector(ax, ay);
      path_.x = x + ax;
      path_.y = y + ay;
      path_.segments.push_back({'M', path_.x, path_.y});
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
    bool any = false;
    for (int r = 0; r < raster.rows; ++r) {
      const unsigned char* row = raster.bits + static_cast<std::size_t>(r) *
                                                   static_cast<std::size_t>(raster.rowBytes);
      for (int i = 0; i < 8 * raster.rowBytes; ++i) {
        if ((row[i / 8] & (0x80 >> (i % 8))) == 0) continue;
        if (!any) {
          BeginElement();
          any = true;
        }
        double cx = x0 + i * dx, cy = y0 + r * dy;
        double wx = dx, wy = 0, hx = 0, hy = dy;
        Map(cx, cy);
        MapVector(wx, wy);
        MapVector(hx, hy);
        const double px[4] = {cx, cx + wx, cx + wx + hx, cx + hx};
        const double py[4] = {cy, cy + wy, cy + wy + hy, cy + hy};
        for (int k = 0; k < 4; ++k) {
          out_ += k == 0 ? 'M' : 'L';
          PutTrimmed(out_, px[k], 4);
          out_ += ' ';
          PutTrimmed(out_, py[k], 4);
        }
        out_ += 'Z';
        // The text of one element is written as it grows.
        if (out_.size() >= kWriteBuffer) Flush();
      }
    }
    if (any) {
      out_ += "\" fill=\"";
      PutColour();
      out_ += "\"/>\n";
      Spill();
    }
    path_ = Path{};
    double ex = x0, ey = y0;
    Map(ex, ey);
    MoveTo(ex, ey);
  }

 private:
  void MoveTo(double x, double y) {
    path_.segments.push_back({'M', x, y});
    path_.current = true;
    path_.x = path_.startX = x;
    path_.y = path_.startY = y;
  }

  void LineTo(double x, double y) {
    path_.segments.push_back({'L', x, y});
    path_.x = x;
    path_.y = y;
  }

  // Whether the path draws anything (a segment beyond moves).
  bool Drawn() const {
    for (const Segment& s : path_.segments) {
      if (s.op != 'M') return true;
    }
    return false;
  }

  // The path's segments as SVG path data.
  void WritePath() {
    std::string& c = out_;
    // Moves that another move follows do nothing.
    const std::size_t n = path_.segments.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Segment& s = path_.segments[i];
      if (s.op == 'M' && i + 1 < n && path_.segments[i + 1].op == 'M') continue;
      c += s.op;
      if (s.op != 'Z') {
        PutTrimmed(c, s.x, kPathDecimals);
        c += ' ';
        PutTrimmed(c, s.y, kPathDecimals);
      }
      if (c.size() >= kWriteBuffer) Flush();
    }
  }

  // The clip groups in force around the next element, then its opening.
  void BeginElement(const char* opening = "<path d=\"") {
    std::size_t common = 0;
    while (common < open_.size() && common < state_.clips.size() &&
           open_[common] == state_.clips[common]) {
      ++common;
    }
    while (open_.size() > common) {
      out_ += "</g>\n";
      open_.pop_back();
    }
    for (std::size_t i = common; i < state_.clips.size(); ++i) {
      out_ += "<g clip-path=\"url(#c" + std::to_string(state_.clips[i]) + ")\">\n";
      open_.push_back(state_.clips[i]);
    }
    out_ += opening;
  }

  void SetColour(double r, double g, double b) {
    state_.colour[0] = ColourPart(r);
    state_.colour[1] = ColourPart(g);
    state_.colour[2] = ColourPart(b);
  }

  void PutColour() {
    static const char kHex[] = "0123456789abcdef";
    out_ += '#';
    for (double v : state_.colour) {
      const int byte = static_cast<int>(std::lround(v * 255));
      out_ += kHex[byte >> 4];
      out_ += kHex[byte & 15];
    }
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

  void EndFill(bool evenOdd) {
    ClosePath();
    if (pageOpen_) {
      if (Drawn()) {
        BeginElement();
        WritePath();
        out_ += "\" fill=\"";
        PutColour();
        out_ += evenOdd ? "\" fill-rule=\"evenodd\"/>\n" : "\"/>\n";
        Spill();
      }
      path_ = Path{};
    }
    Restore();
  }

  // gsave: the state and the path.
  void Save() {
    if (!pageOpen_) return;
    saved_.push_back({state_, path_});
    state_.clipBase = state_.clips.size();
  }

  void Restore() {
    if (!pageOpen_ || saved_.empty()) return;
    state_ = saved_.back().first;
    path_ = saved_.back().second;
    saved_.pop_back();
  }


  void EndPage() {
    pageOpen_ = false;
    for (; !open_.empty(); open_.pop_back()) out_ += "</g>\n";
    for (; pageGroups_ > 0; --pageGroups_) out_ += "</g>\n";
    out_ += "</svg>\n";
    saved_.clear();
    path_ = Path{};
  }

  // The text goes to the file once the buffer is full.
  void Spill() {
    if (out_.size() >= kWriteBuffer) Flush();
  }

  void Flush() {
    if (file_ != nullptr && !out_.empty() && failure_.empty() &&
        std::fwrite(out_.data(), 1, out_.size(), file_) != out_.size()) {
      Fail(errno);
    }
    out_.clear();
  }

  void Fail(int error) {
    if (failure_.empty()) {
      failure_ = std::string("SVG-Datei nicht schreibbar (") + std::strerror(error) + ")";
    }
  }

  std::FILE* file_ = nullptr;
  std::string out_;  // text not yet handed to the file
  std::string failure_;
  bool pageOpen_ = false;
  bool paper_ = true;      // white paper under the drawing (-T: none)
  int pageGroups_ = 0;     // groups the page's frame opened
  int nextClip_ = 0;       // clip paths defined on the page
  std::vector<int> open_;  // clip groups open in the text, outermost first
  Path path_;
  State state_;
  std::vector<std::pair<State, Path>> saved_;
  FontWidths widths_;
};

}  // namespace

std::unique_ptr<FileCanvas> MakeSvgCanvas() { return std::make_unique<SvgCanvas>(); }
