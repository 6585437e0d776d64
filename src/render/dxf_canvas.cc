// DXF drawings for CAD programs: one file per page, in millimetres at the
// page's true size, one layer per pen colour, lines as LWPOLYLINE, filled
// areas as solid HATCH, command files' labels as TEXT. Plot files letter
// with the stroke font, so their labels arrive as lines and stay lines.
// DXF has no clipping: what a clip would cut is drawn whole.
#include "render/dxf_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "render/canvas_common.h"

namespace {

constexpr double kMmPerPt = 25.4 / 72;

// A number as DXF holds it: up to six decimals, no exponent, no "-0".
std::string num(double v) {
  if (!std::isfinite(v)) v = 0;
  v = std::max(-1e9, std::min(1e9, v));
  char text[48];
  std::snprintf(text, sizeof text, "%.6f", v);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

struct Point {
  double x, y;
};

struct SubPath {
  std::vector<Point> points;
  bool closed = false;
};

// The graphics state the brackets save and restore, with the path.
struct State {
  double m[6] = {1, 0, 0, 1, 0, 0};  // page = (a x + c y + e, b x + d y + f)
  unsigned rgb = 0;                  // 0xRRGGBB of lines and labels
  unsigned fill = 0;                 // of the area being filled
  double width = 1;                  // pt
  double fontSize = 12;              // pt
  std::vector<SubPath> path;
  bool current = false;
  double cx = 0, cy = 0;  // current point, page
};

unsigned rgb_of(double r, double g, double b) {
  auto c = [](double v) {
    if (!(v >= 0)) v = 0;
    if (v > 1) v = 1;
    return static_cast<unsigned>(std::lround(v * 255));
  };
  return c(r) << 16 | c(g) << 8 | c(b);
}

std::string layer_name(unsigned rgb) {
  char name[16];
  std::snprintf(name, sizeof name, "PEN_%06X", rgb);
  return name;
}

// The nearest colour of the CAD palette's first nine, for programs that
// read no true colour.
int aci_of(unsigned rgb) {
  static const struct {
    int aci;
    unsigned rgb;
  } kAci[] = {{1, 0xFF0000}, {2, 0xFFFF00}, {3, 0x00FF00}, {4, 0x00FFFF}, {5, 0x0000FF},
              {6, 0xFF00FF}, {7, 0x000000}, {8, 0x808080}, {9, 0xC0C0C0}};
  int best = 7;
  long bestDistance = -1;
  for (const auto& entry : kAci) {
    long d = 0;
    for (int shift : {16, 8, 0}) {
      const long delta = static_cast<long>((rgb >> shift) & 0xFF) -
                         static_cast<long>((entry.rgb >> shift) & 0xFF);
      d += delta * delta;
    }
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = entry.aci;
    }
  }
  return best;
}

class DxfCanvas final : public FileCanvas {
 public:
  ~DxfCanvas() override { CloseFile(); }

  bool PagePerFile() const override { return true; }
  std::FILE* File() const override { return file_; }
  bool OpenFile(std::FILE* file) override {
    CloseFile();
    file_ = file;
    return file_ != nullptr;
  }
  void CloseFile() override {
    if (file_ == nullptr) return;
    if (pageOpen_) PageEnd();
    std::fclose(file_);
    file_ = nullptr;
  }

  void DocumentStart(const PageSetup&) override {}
  void DocumentEnd(int) override {}

  void PageStart(const PageSetup& page) override {
    state_ = State{};
    saved_.clear();
    entities_.clear();
    layers_.clear();
    extent_ = Extent{};
    handle_ = 0x100;
    pageOpen_ = true;
    // The page as the other canvases place it: on its sheet, as large as
    // its plot area, or centred on A4 (turned when landscape).
    double* m = state_.m;
    if (page.sheet.Given()) {
      const Sheet& s = page.sheet;
      double a = 0, b = 0;
      s.TurnColumn(a, b);
      const double placed[6] = {a, b, -b, a, AsWritten(s.originX, 2), AsWritten(s.originY, 2)};
      std::copy(placed, placed + 6, m);
      sheetW_ = s.width;
      sheetH_ = s.height;
    } else if (page.ownSize) {
      sheetW_ = page.lengthPt;
      sheetH_ = page.widthPt;
    } else if (page.lengthPt > page.widthPt) {
      sheetW_ = kSheetWidth;
      sheetH_ = kSheetHeight;
      TranslateRotate(m, AsWritten((kPlotSheetWidth - page.widthPt) / 2, 1),
                      AsWritten((kPlotSheetHeight + page.lengthPt) / 2, 1), -90);
    } else {
      sheetW_ = kSheetWidth;
      sheetH_ = kSheetHeight;
      m[4] = AsWritten((kPlotSheetWidth - page.lengthPt) / 2, 1);
      m[5] = AsWritten((kPlotSheetHeight - page.widthPt) / 2, 1);
    }
    state_.fontSize = page.fontSize;
  }

  void PageEnd() override {
    if (!pageOpen_) return;
    pageOpen_ = false;
    if (file_ == nullptr) return;
    std::string out;
    out.reserve(entities_.size() + 4096);
    auto g = [&out](int code, const std::string& value) {
      char c[16];
      std::snprintf(c, sizeof c, "%3d\n", code);
      out += c;
      out += value;
      out += '\n';
    };
    Extent box = extent_;
    if (box.empty) box = Extent{0, 0, sheetW_ * kMmPerPt, sheetH_ * kMmPerPt, false};
    g(0, "SECTION");
    g(2, "HEADER");
    g(9, "$ACADVER");
    g(1, "AC1015");
    g(9, "$INSUNITS");
    g(70, "4");  // millimetres
    g(9, "$MEASUREMENT");
    g(70, "1");
    g(9, "$EXTMIN");
    g(10, num(box.x0));
    g(20, num(box.y0));
    g(30, "0");
    g(9, "$EXTMAX");
    g(10, num(box.x1));
    g(20, num(box.y1));
    g(30, "0");
    g(9, "$LIMMIN");
    g(10, "0");
    g(20, "0");
    g(9, "$LIMMAX");
    g(10, num(sheetW_ * kMmPerPt));
    g(20, num(sheetH_ * kMmPerPt));
    g(0, "ENDSEC");
    g(0, "SECTION");
    g(2, "TABLES");
    g(0, "TABLE");
    g(2, "LAYER");
    g(5, "2");
    g(100, "AcDbSymbolTable");
    g(70, std::to_string(layers_.size() + 1));
    auto layer = [&](const std::string& name, unsigned rgb) {
      g(0, "LAYER");
      g(5, NextHandle());
      g(100, "AcDbSymbolTableRecord");
      g(100, "AcDbLayerTableRecord");
      g(2, name);
      g(70, "0");
      g(62, std::to_string(aci_of(rgb)));
      g(420, std::to_string(rgb));
      g(6, "Continuous");
    };
    layer("0", 0);
    for (const auto& entry : layers_) layer(entry.first, entry.second);
    g(0, "ENDTAB");
    g(0, "ENDSEC");
    g(0, "SECTION");
    g(2, "ENTITIES");
    out += entities_;
    g(0, "ENDSEC");
    g(0, "EOF");
    // A write that fails leaves the file short; the stream's error flag
    // says so when it is closed.
    (void)std::fwrite(out.data(), 1, out.size(), file_);
    // The page's file is whole: the next page opens its own.
    std::fclose(file_);
    file_ = nullptr;
  }

  void Point(PathOp op, double x, double y, int decimals) override {
    x = AsWritten(x, decimals);
    y = AsWritten(y, decimals);
    double px = 0, py = 0;
    const bool relative = op == PathOp::kRMoveTo || op == PathOp::kRLineTo;
    if (relative) {
      Vector(x, y, px, py);
      px += state_.cx;
      py += state_.cy;
    } else {
      Map(x, y, px, py);
    }
    const bool line = op == PathOp::kLineTo || op == PathOp::kRLineTo;
    if (line && state_.current) {
      if (state_.path.empty()) state_.path.push_back(SubPath{{{state_.cx, state_.cy}}, false});
      state_.path.back().points.push_back({px, py});
    } else if (!line || !relative) {
      state_.path.push_back(SubPath{{{px, py}}, false});
    }
    state_.current = true;
    state_.cx = px;
    state_.cy = py;
  }

  void ClosePath() override {
    if (state_.path.empty()) return;
    SubPath& sub = state_.path.back();
    sub.closed = true;
    state_.cx = sub.points.front().x;
    state_.cy = sub.points.front().y;
    // Drawing on after a close starts a new subpath at its start.
    state_.path.push_back(SubPath{{{state_.cx, state_.cy}}, false});
  }

  void Stroke() override {
    for (const SubPath& sub : state_.path) Polyline(sub);
    state_.path.clear();
  }

  void StrokeMoveTo(double x, double y) override {
    Stroke();
    Point(PathOp::kMoveTo, x, y, 1);
  }

  void OutlineBegin() override { saved_.push_back(state_); }
  void OutlineEnd() override {
    Stroke();
    Restore();
  }
  void FillBeginRgb(double r, double g, double b) override {
    saved_.push_back(state_);
    state_.fill = rgb_of(r, g, b);
  }
  void FillBeginGrey(double grey) override {
    saved_.push_back(state_);
    state_.fill = rgb_of(grey, grey, grey);
  }
  void FillEnd() override {
    Hatch();
    Restore();
  }
  void FillEndEvenOdd() override {
    Hatch();
    Restore();
  }
  void ClipRect(double, double, double, double) override { state_.current = false; }
  void ClipOff() override { state_.current = false; }

  void PenStyle(double r, double g, double b, double width) override {
    state_.rgb = rgb_of(r, g, b);
    state_.width = width;
  }
  void LineWidth(double width) override { state_.width = width; }
  void LineWidthDefault() override { state_.width = 1; }
  void Dash(const double*, int, bool) override {}
  void LineStyle(int, int, double) override {}

  void Rotate(double x, double y, int degrees) override { TranslateRotate(state_.m, x, y, degrees); }

  void Font(const char*, double size) override { state_.fontSize = size; }

  void CharMove(double dx, double dy) override {
    double vx = 0, vy = 0;
    Vector(dx, dy, vx, vy);
    state_.cx += vx;
    state_.cy += vy;
  }

  void Label(const char* text, const LabelPlacement& place) override {
    if (!state_.current || text == nullptr || *text == '\0') return;
    // The text's direction on the page, and its size.
    double angle = place.turned ? std::atan2(place.rise, place.run) : 0;
    double ux = 0, uy = 0;
    Vector(std::cos(angle), std::sin(angle), ux, uy);
    double sx = 0, sy = 0;
    Vector(0, 1, sx, sy);
    const double scale = std::hypot(sx, sy);
    const double size = state_.fontSize * scale;
    const double len = std::hypot(ux, uy);
    if (len > 0) ux /= len, uy /= len;
    // Where a placed label starts: its width is taken as a fixed pitch of
    // 0.6 em, as DXF's own fonts are no PostScript faces.
    double x = state_.cx, y = state_.cy;
    if (place.placed) {
      const double width = 0.6 * size * static_cast<double>(std::strlen(text));
      const double along = width * place.widthFactor + place.dx * scale;
      const double up = place.dy * scale;
      x += ux * along - uy * up;
      y += uy * along + ux * up;
    }
    // ASCII as it is; every other character as DXF's \U+XXXX, which reads
    // the same whatever code page a CAD program assumes.
    std::string shown;
    std::size_t glyphs = 0;
    for (const char* p = text; *p != '\0'; ++p) {
      const std::uint16_t code = LabelUnicode(static_cast<unsigned char>(*p));
      if (code < 0x20) continue;
      ++glyphs;
      if (code < 0x80 && code != '\\') {
        shown += static_cast<char>(code);
      } else {
        char escaped[16];
        std::snprintf(escaped, sizeof escaped, "\\U+%04X", static_cast<unsigned>(code));
        shown += escaped;
      }
    }
    if (shown.empty()) return;
    Entity("TEXT", state_.rgb);
    Group(100, "AcDbText");
    Group(10, num(x * kMmPerPt));
    Group(20, num(y * kMmPerPt));
    Group(30, "0");
    Group(40, num(size * kMmPerPt));
    Group(1, shown);
    Group(50, num(std::atan2(uy, ux) * 180 / M_PI));
    Group(100, "AcDbText");
    extent_.Add(x * kMmPerPt, y * kMmPerPt);
    const double w = 0.6 * size * static_cast<double>(glyphs);
    extent_.Add((x + ux * w - uy * size) * kMmPerPt, (y + uy * w + ux * size) * kMmPerPt);
  }

  void RasterProcs() override {}

  void Raster(const CellRaster& raster) override {
    if (raster.bits == nullptr || raster.rows <= 0 || raster.rowBytes <= 0) return;
    // Each run of set cells in a row is one filled rectangle.
    const unsigned saved = state_.fill;
    state_.fill = state_.rgb;
    for (int row = 0; row < raster.rows; ++row) {
      const unsigned char* bits = raster.bits + static_cast<std::size_t>(row) * raster.rowBytes;
      const int cells = raster.rowBytes * 8;
      for (int i = 0; i < cells;) {
        if (!(bits[i / 8] & (0x80 >> (i % 8)))) {
          ++i;
          continue;
        }
        int j = i;
        while (j < cells && (bits[j / 8] & (0x80 >> (j % 8)))) ++j;
        const double x0 = raster.x + i * raster.dx, x1 = raster.x + j * raster.dx;
        const double y0 = raster.y + row * raster.dy, y1 = y0 + raster.dy;
        SubPath box;
        for (const auto& c : {std::make_pair(x0, y0), std::make_pair(x1, y0),
                              std::make_pair(x1, y1), std::make_pair(x0, y1)}) {
          double px = 0, py = 0;
          Map(c.first, c.second, px, py);
          box.points.push_back({px, py});
        }
        box.closed = true;
        std::vector<SubPath> one{box};
        std::swap(state_.path, one);
        Hatch();
        std::swap(state_.path, one);
        i = j;
      }
    }
    state_.fill = saved;
    double px = 0, py = 0;
    Map(raster.x + raster.rowBytes * 8 * raster.dx, raster.y + raster.rows * raster.dy, px, py);
    state_.cx = px;
    state_.cy = py;
  }

 private:
  void Map(double x, double y, double& px, double& py) const {
    const double* m = state_.m;
    px = m[0] * x + m[2] * y + m[4];
    py = m[1] * x + m[3] * y + m[5];
  }
  void Vector(double x, double y, double& px, double& py) const {
    const double* m = state_.m;
    px = m[0] * x + m[2] * y;
    py = m[1] * x + m[3] * y;
  }

  void Restore() {
    if (saved_.empty()) return;
    state_ = saved_.back();
    saved_.pop_back();
  }

  std::string NextHandle() {
    char text[16];
    std::snprintf(text, sizeof text, "%X", handle_++);
    return text;
  }

  void Group(int code, const std::string& value) {
    char c[16];
    std::snprintf(c, sizeof c, "%3d\n", code);
    entities_ += c;
    entities_ += value;
    entities_ += '\n';
  }

  // An entity's head on the layer of its colour.
  void Entity(const char* type, unsigned rgb) {
    const std::string layer = layer_name(rgb);
    layers_.emplace(layer, rgb);
    Group(0, type);
    Group(5, NextHandle());
    Group(100, "AcDbEntity");
    Group(8, layer);
  }

  void Polyline(const SubPath& sub) {
    if (sub.points.size() < 2) return;
    Entity("LWPOLYLINE", state_.rgb);
    Group(100, "AcDbPolyline");
    Group(90, std::to_string(sub.points.size()));
    Group(70, sub.closed ? "1" : "0");
    // The pen's width on the page: the line width scaled as its points are.
    double sx = 0, sy = 0;
    Vector(1, 0, sx, sy);
    Group(43, num(state_.width * std::hypot(sx, sy) * kMmPerPt));
    for (const struct Point& p : sub.points) {
      Group(10, num(p.x * kMmPerPt));
      Group(20, num(p.y * kMmPerPt));
      extent_.Add(p.x * kMmPerPt, p.y * kMmPerPt);
    }
  }

  void Hatch() {
    std::vector<const SubPath*> loops;
    for (const SubPath& sub : state_.path)
      if (sub.points.size() >= 3) loops.push_back(&sub);
    if (loops.empty()) return;
    Entity("HATCH", state_.fill);
    Group(420, std::to_string(state_.fill));
    Group(100, "AcDbHatch");
    Group(10, "0");
    Group(20, "0");
    Group(30, "0");
    Group(210, "0");
    Group(220, "0");
    Group(230, "1");
    Group(2, "SOLID");
    Group(70, "1");
    Group(71, "0");
    Group(91, std::to_string(loops.size()));
    for (const SubPath* sub : loops) {
      Group(92, "2");  // a polyline boundary
      Group(72, "0");
      Group(73, "1");
      Group(93, std::to_string(sub->points.size()));
      for (const struct Point& p : sub->points) {
        Group(10, num(p.x * kMmPerPt));
        Group(20, num(p.y * kMmPerPt));
        extent_.Add(p.x * kMmPerPt, p.y * kMmPerPt);
      }
      Group(97, "0");
    }
    Group(75, "0");
    Group(76, "1");
    Group(98, "0");
  }

  std::FILE* file_ = nullptr;
  bool pageOpen_ = false;
  State state_;
  std::vector<State> saved_;
  std::string entities_;
  std::map<std::string, unsigned> layers_;
  Extent extent_;  // mm
  unsigned handle_ = 0x100;
  double sheetW_ = kSheetWidth, sheetH_ = kSheetHeight;
};

}  // namespace

std::unique_ptr<FileCanvas> MakeDxfCanvas() { return std::make_unique<DxfCanvas>(); }
