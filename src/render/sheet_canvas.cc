// Plot-file pages on their sheets: calls pass through, or are spooled while
// the ink is measured and replayed once the sheet is known.
#include "render/sheet_canvas.h"

#include <cmath>
#include <cstring>

#include "render/page_units.h"

namespace {

// One byte leads every spooled call.
enum Op : unsigned char {
  kPoint,
  kClosePath,
  kStroke,
  kStrokeMoveTo,
  kOutlineBegin,
  kOutlineEnd,
  kFillRgb,
  kFillGrey,
  kFillEnd,
  kFillEndEvenOdd,
  kClipRect,
  kClipOff,
  kPenStyle,
  kLineWidth,
  kLineWidthDefault,
  kDash,
  kLineStyle,
  kRotate,
  kFont,
  kCharMove,
  kLabel,
  kRasterProcs,
  kRaster,
};

// The spool stays in memory up to this size; beyond it, it goes to a
// temporary file in pieces of this size, so a page of any size costs a
// bounded amount of memory.
constexpr std::size_t kSpoolBuffer = std::size_t{4} << 20;

// How far a glyph may reach from its cell: a character's width at most
// one em (the faces' widest letters stay within it), descenders a third of
// an em below the baseline, accents above the em.
constexpr double kGlyphWidthEm = 1.0;
constexpr double kFixedPitchEm = 0.6;
constexpr double kDescentEm = 0.35;
constexpr double kAscentEm = 1.05;

// Reads the spool back, from the temporary file first, then the buffer.
class SpoolReader {
 public:
  SpoolReader(std::FILE* file, const std::vector<unsigned char>& tail) : file_(file), tail_(tail) {
    if (file_ != nullptr) std::rewind(file_);
    Refill();
  }

  bool Get(void* out, std::size_t size) {
    auto* dst = static_cast<unsigned char*>(out);
    while (size > 0) {
      if (pos_ == end_ && !Refill()) return false;
      const std::size_t n = std::min(size, end_ - pos_);
      std::memcpy(dst, data_ + pos_, n);
      pos_ += n;
      dst += n;
      size -= n;
    }
    return true;
  }

  template <typename T>
  bool Value(T& value) { return Get(&value, sizeof value); }

  bool Text(std::string& text) {
    std::size_t n = 0;
    if (!Value(n)) return false;
    text.resize(n);
    return n == 0 || Get(&text[0], n);
  }

 private:
  bool Refill() {
    pos_ = 0;
    end_ = 0;
    if (file_ != nullptr) {
      if (chunk_.empty()) chunk_.resize(kSpoolBuffer);
      end_ = std::fread(chunk_.data(), 1, chunk_.size(), file_);
      data_ = chunk_.data();
      if (end_ > 0) return true;
      file_ = nullptr;
    }
    if (!tailDone_) {
      tailDone_ = true;
      data_ = tail_.data();
      end_ = tail_.size();
      return end_ > 0;
    }
    return false;
  }

  std::FILE* file_;
  const std::vector<unsigned char>& tail_;
  std::vector<unsigned char> chunk_;
  const unsigned char* data_ = nullptr;
  std::size_t pos_ = 0, end_ = 0;
  bool tailDone_ = false;
};

}  // namespace

std::string SheetCanvas::TakeNotice() {
  std::string notice;
  notice.swap(notice_);
  return notice;
}

SheetCanvas::~SheetCanvas() {
  if (spillFile_ != nullptr) std::fclose(spillFile_);
}

void SheetCanvas::Arrange(PlotCanvas* target, const Extent* given, const PaperChoice& paper) {
  target_ = target;
  haveGiven_ = given != nullptr && !given->empty;
  if (haveGiven_) given_ = *given;
  paper_ = paper;
}

// --- Frame -------------------------------------------------------------------

void SheetCanvas::DocumentStart(const PageSetup& page) {
  if (target_ == nullptr) return;
  if (!page.eps) {
    target_->DocumentStart(page);
    return;
  }
  // The EPS header carries the bounding box: it waits for the ink.
  ResetSpool();
  spooling_ = true;
  eps_ = true;
  setup_ = page;
  date_ = page.date;
  inText_ = page.inText;
}

void SheetCanvas::PageStart(const PageSetup& page) {
  if (target_ == nullptr) return;
  if (haveGiven_) {
    PageSetup sheeted = page;
    sheeted.sheet = SheetFor(given_, paper_);
    // The plotter draws within its sheet only.
    Sheet& s = sheeted.sheet;
    Sheet::Clip limits{s.originX + s.scale * given_.x0, s.originY + s.scale * given_.y0,
                       s.originX + s.scale * given_.x1, s.originY + s.scale * given_.y1, true};
    if (s.clip.on) {
      limits.x0 = std::max(limits.x0, s.clip.x0);
      limits.y0 = std::max(limits.y0, s.clip.y0);
      limits.x1 = std::min(limits.x1, s.clip.x1);
      limits.y1 = std::min(limits.y1, s.clip.y1);
    }
    s.clip = limits;
    NoteSheet(sheeted.sheet);
    target_->PageStart(sheeted);
    return;
  }
  ResetSpool();
  spooling_ = true;
  eps_ = false;
  setup_ = page;
  date_ = page.date;
  inText_ = page.inText;
}

void SheetCanvas::PageEnd() {
  if (target_ == nullptr) return;
  if (!spooling_ || eps_) {
    target_->PageEnd();
    return;
  }
  PageSetup page = setup_;
  page.date = date_.c_str();
  page.inText = inText_.c_str();
  page.sheet = HeldSheet();
  NoteSheet(page.sheet);
  spooling_ = false;
  target_->PageStart(page);
  Replay();
  target_->PageEnd();
  ResetSpool();
}

void SheetCanvas::EndEpsPage() {
  if (target_ == nullptr || !spooling_ || !eps_) return;
  PageSetup page = setup_;
  page.date = date_.c_str();
  page.inText = inText_.c_str();
  // An EPS file's box is its ink, cut where the plotter's sheet ends.
  Extent box = ink_;
  if (haveGiven_ && !box.empty) {
    box.x0 = std::max(box.x0, given_.x0);
    box.y0 = std::max(box.y0, given_.y0);
    box.x1 = std::min(box.x1, given_.x1);
    box.y1 = std::min(box.y1, given_.y1);
    if (box.x1 <= box.x0 || box.y1 <= box.y0) box.empty = true;
  }
  if (box.empty) box = haveGiven_ ? given_ : Extent{0, 0, setup_.lengthPt, setup_.widthPt, false};
  page.sheet = SheetFor(box, paper_);
  NoteSheet(page.sheet);
  spooling_ = false;
  target_->DocumentStart(page);
  Replay();
  ResetSpool();
}

void SheetCanvas::DocumentEnd(int pages) {
  if (target_ != nullptr) target_->DocumentEnd(pages);
}

void SheetCanvas::NoteSheet(const Sheet& sheet) {
  lastSheet_ = sheet;
  if (!paper_.named && sheet.scale < 1) {
    notice_ = "the drawing reaches beyond " + std::to_string(static_cast<int>(kSheetMaxPt)) +
              " pt and is drawn at " + std::to_string(sheet.scale) + " of its size";
  }
}

Sheet SheetCanvas::HeldSheet() const {
  Extent source = ink_;
  if (source.empty) {
    // A page without ink keeps the plot area's size.
    source = Extent{0, 0, setup_.lengthPt, setup_.widthPt, false};
  } else {
    source.x0 -= kSheetMarginPt;
    source.y0 -= kSheetMarginPt;
    source.x1 += kSheetMarginPt;
    source.y1 += kSheetMarginPt;
  }
  return SheetFor(source, paper_);
}

// --- The spool ---------------------------------------------------------------

void SheetCanvas::Put(const void* data, std::size_t size) {
  if (size == 0) return;
  const auto* bytes = static_cast<const unsigned char*>(data);
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  if (buffer_.size() >= kSpoolBuffer) FlushSpool();
}

void SheetCanvas::FlushSpool() {
  if (spillFailed_) return;  // the page stays in memory rather than be lost
  if (spillFile_ == nullptr) {
    spillFile_ = std::tmpfile();
    if (spillFile_ == nullptr) {
      spillFailed_ = true;
      return;
    }
  }
  if (std::fwrite(buffer_.data(), 1, buffer_.size(), spillFile_) != buffer_.size()) {
    // A full disk: what was written stays readable, the rest stays here.
    spillFailed_ = true;
    return;
  }
  buffer_.clear();
}

void SheetCanvas::ResetSpool() {
  buffer_.clear();
  if (buffer_.capacity() > kSpoolBuffer * 2) buffer_.shrink_to_fit();
  if (spillFile_ != nullptr) std::fclose(spillFile_);
  spillFile_ = nullptr;
  spillFailed_ = false;
  state_ = State{};
  saved_.clear();
  ink_ = Extent{};
}

void SheetCanvas::Replay() {
  if (spillFile_ != nullptr) std::fflush(spillFile_);
  SpoolReader in(spillFile_, buffer_);
  PlotCanvas& out = *target_;
  unsigned char op = 0;
  while (in.Value(op)) {
    switch (op) {
      case kPoint: {
        int kind = 0, decimals = 0;
        double x = 0, y = 0;
        if (!in.Value(kind) || !in.Value(x) || !in.Value(y) || !in.Value(decimals)) return;
        out.Point(static_cast<PathOp>(kind), x, y, decimals);
        break;
      }
      case kClosePath: out.ClosePath(); break;
      case kStroke: out.Stroke(); break;
      case kStrokeMoveTo: {
        double x = 0, y = 0;
        if (!in.Value(x) || !in.Value(y)) return;
        out.StrokeMoveTo(x, y);
        break;
      }
      case kOutlineBegin: out.OutlineBegin(); break;
      case kOutlineEnd: out.OutlineEnd(); break;
      case kFillRgb: {
        double r = 0, g = 0, b = 0;
        if (!in.Value(r) || !in.Value(g) || !in.Value(b)) return;
        out.FillBeginRgb(r, g, b);
        break;
      }
      case kFillGrey: {
        double grey = 0;
        if (!in.Value(grey)) return;
        out.FillBeginGrey(grey);
        break;
      }
      case kFillEnd: out.FillEnd(); break;
      case kFillEndEvenOdd: out.FillEndEvenOdd(); break;
      case kClipRect: {
        double v[4] = {};
        if (!in.Get(v, sizeof v)) return;
        out.ClipRect(v[0], v[1], v[2], v[3]);
        break;
      }
      case kClipOff: out.ClipOff(); break;
      case kPenStyle: {
        double v[4] = {};
        if (!in.Get(v, sizeof v)) return;
        out.PenStyle(v[0], v[1], v[2], v[3]);
        break;
      }
      case kLineWidth: {
        double w = 0;
        if (!in.Value(w)) return;
        out.LineWidth(w);
        break;
      }
      case kLineWidthDefault: out.LineWidthDefault(); break;
      case kDash: {
        int count = 0;
        bool bare = false;
        if (!in.Value(count) || !in.Value(bare) || count < 0) return;
        std::vector<double> lengths(static_cast<std::size_t>(count));
        if (count > 0 && !in.Get(lengths.data(), lengths.size() * sizeof(double))) return;
        out.Dash(lengths.data(), count, bare);
        break;
      }
      case kLineStyle: {
        int cap = 0, join = 0;
        double limit = 0;
        if (!in.Value(cap) || !in.Value(join) || !in.Value(limit)) return;
        out.LineStyle(cap, join, limit);
        break;
      }
      case kRotate: {
        double x = 0, y = 0;
        int degrees = 0;
        if (!in.Value(x) || !in.Value(y) || !in.Value(degrees)) return;
        out.Rotate(x, y, degrees);
        break;
      }
      case kFont: {
        std::string name;
        double size = 0;
        if (!in.Text(name) || !in.Value(size)) return;
        out.Font(name.c_str(), size);
        break;
      }
      case kCharMove: {
        double dx = 0, dy = 0;
        if (!in.Value(dx) || !in.Value(dy)) return;
        out.CharMove(dx, dy);
        break;
      }
      case kLabel: {
        std::string text;
        LabelPlacement place;
        if (!in.Text(text) || !in.Value(place)) return;
        out.Label(text.c_str(), place);
        break;
      }
      case kRasterProcs: out.RasterProcs(); break;
      case kRaster: {
        CellRaster raster;
        if (!in.Value(raster) || raster.rows < 0 || raster.rowBytes < 0) return;
        std::vector<unsigned char> bits(static_cast<std::size_t>(raster.rows) *
                                        static_cast<std::size_t>(raster.rowBytes));
        if (!bits.empty() && !in.Get(bits.data(), bits.size())) return;
        raster.bits = bits.data();
        out.Raster(raster);
        break;
      }
      default:
        return;  // the spool is written here only: nothing else can come
    }
  }
}

// --- The ink -----------------------------------------------------------------

void SheetCanvas::Map(double x, double y, double& px, double& py) const {
  const double* m = state_.m;
  px = m[0] * x + m[2] * y + m[4];
  py = m[1] * x + m[3] * y + m[5];
}

void SheetCanvas::MapVector(double x, double y, double& px, double& py) const {
  const double* m = state_.m;
  px = m[0] * x + m[2] * y;
  py = m[1] * x + m[3] * y;
}

void SheetCanvas::Ink(const Extent& box, double pad) {
  if (box.empty) return;
  Extent e{box.x0 - pad, box.y0 - pad, box.x1 + pad, box.y1 + pad, false};
  if (state_.clipped) {
    e.x0 = std::max(e.x0, state_.clip.x0);
    e.y0 = std::max(e.y0, state_.clip.y0);
    e.x1 = std::min(e.x1, state_.clip.x1);
    e.y1 = std::min(e.y1, state_.clip.y1);
    if (e.x1 < e.x0 || e.y1 < e.y0) return;
  }
  // Numbers the page writers hold within bounds are measured so too.
  ink_.Add(PsNum(e.x0), PsNum(e.y0));
  ink_.Add(PsNum(e.x1), PsNum(e.y1));
}

namespace {

// How far a line's ink reaches beyond its path: half its width, and a
// square cap's corner half a diagonal. (Miters of sharp angles may reach
// further; the sheet's margin holds them.)
double stroke_pad(const SheetCanvas::State& s) {
  const double half = std::fabs(s.lineWidth) / 2;
  return s.squareCaps ? half * std::sqrt(2.0) : half;
}

}  // namespace

// --- Calls while a page is held back: spooled and measured ---------------------

#define KORVID_PASS(call)          \
  do {                             \
    if (!spooling_) {              \
      if (target_ != nullptr) call; \
      return;                      \
    }                              \
  } while (0)

void SheetCanvas::Point(PathOp op, double x, double y, int decimals) {
  KORVID_PASS(target_->Point(op, x, y, decimals));
  PutOp(kPoint);
  PutValue(static_cast<int>(op));
  PutValue(x);
  PutValue(y);
  PutValue(decimals);
  State& s = state_;
  double px = 0, py = 0;
  if (op == PathOp::kMoveTo || op == PathOp::kLineTo) {
    Map(x, y, px, py);
  } else {
    MapVector(x, y, px, py);
    px += s.cx;
    py += s.cy;
  }
  if (op == PathOp::kLineTo || op == PathOp::kRLineTo) {
    if (!s.current) return;
    s.path.Add(s.cx, s.cy);
    s.path.Add(px, py);
  } else {
    s.sx = px;
    s.sy = py;
  }
  s.cx = px;
  s.cy = py;
  s.current = true;
}

void SheetCanvas::ClosePath() {
  KORVID_PASS(target_->ClosePath());
  PutOp(kClosePath);
  state_.cx = state_.sx;
  state_.cy = state_.sy;
}

void SheetCanvas::Stroke() {
  KORVID_PASS(target_->Stroke());
  PutOp(kStroke);
  Ink(state_.path, stroke_pad(state_));
  state_.path = Extent{};
  state_.current = false;
}

void SheetCanvas::StrokeMoveTo(double x, double y) {
  KORVID_PASS(target_->StrokeMoveTo(x, y));
  PutOp(kStrokeMoveTo);
  PutValue(x);
  PutValue(y);
  Ink(state_.path, stroke_pad(state_));
  state_.path = Extent{};
  Map(x, y, state_.cx, state_.cy);
  state_.sx = state_.cx;
  state_.sy = state_.cy;
  state_.current = true;
}

void SheetCanvas::OutlineBegin() {
  KORVID_PASS(target_->OutlineBegin());
  PutOp(kOutlineBegin);
  saved_.push_back(state_);
}

void SheetCanvas::OutlineEnd() {
  KORVID_PASS(target_->OutlineEnd());
  PutOp(kOutlineEnd);
  Ink(state_.path, stroke_pad(state_));
  if (!saved_.empty()) {
    state_ = saved_.back();
    saved_.pop_back();
  }
}

void SheetCanvas::FillBeginRgb(double r, double g, double b) {
  KORVID_PASS(target_->FillBeginRgb(r, g, b));
  PutOp(kFillRgb);
  PutValue(r);
  PutValue(g);
  PutValue(b);
  saved_.push_back(state_);
}

void SheetCanvas::FillBeginGrey(double grey) {
  KORVID_PASS(target_->FillBeginGrey(grey));
  PutOp(kFillGrey);
  PutValue(grey);
  saved_.push_back(state_);
}

void SheetCanvas::FillEnd() {
  KORVID_PASS(target_->FillEnd());
  PutOp(kFillEnd);
  Ink(state_.path, 0);
  if (!saved_.empty()) {
    state_ = saved_.back();
    saved_.pop_back();
  }
}

void SheetCanvas::FillEndEvenOdd() {
  KORVID_PASS(target_->FillEndEvenOdd());
  PutOp(kFillEndEvenOdd);
  Ink(state_.path, 0);
  if (!saved_.empty()) {
    state_ = saved_.back();
    saved_.pop_back();
  }
}

void SheetCanvas::ClipRect(double x1, double y1, double x2, double y2) {
  KORVID_PASS(target_->ClipRect(x1, y1, x2, y2));
  PutOp(kClipRect);
  const double v[4] = {x1, y1, x2, y2};
  Put(v, sizeof v);
  Extent box;
  double px = 0, py = 0;
  Map(x1, y1, px, py);
  box.Add(px, py);
  Map(x2, y2, px, py);
  box.Add(px, py);
  // Turns come in quarter turns, so two corners give the rectangle.
  if (state_.clipped) {
    box.x0 = std::max(box.x0, state_.clip.x0);
    box.y0 = std::max(box.y0, state_.clip.y0);
    box.x1 = std::min(box.x1, state_.clip.x1);
    box.y1 = std::min(box.y1, state_.clip.y1);
  }
  state_.clip = box;
  state_.clipped = true;
  state_.path = Extent{};
  state_.current = false;
}

void SheetCanvas::ClipOff() {
  KORVID_PASS(target_->ClipOff());
  PutOp(kClipOff);
  state_.clipped = false;
  state_.path = Extent{};
  state_.current = false;
}

void SheetCanvas::PenStyle(double r, double g, double b, double width) {
  KORVID_PASS(target_->PenStyle(r, g, b, width));
  PutOp(kPenStyle);
  const double v[4] = {r, g, b, width};
  Put(v, sizeof v);
  state_.lineWidth = width;
}

void SheetCanvas::LineWidth(double width) {
  KORVID_PASS(target_->LineWidth(width));
  PutOp(kLineWidth);
  PutValue(width);
  state_.lineWidth = width;
}

void SheetCanvas::LineWidthDefault() {
  KORVID_PASS(target_->LineWidthDefault());
  PutOp(kLineWidthDefault);
  state_.lineWidth = 1;
}

void SheetCanvas::Dash(const double* lengths, int count, bool bare) {
  KORVID_PASS(target_->Dash(lengths, count, bare));
  if (count < 0 || (count > 0 && lengths == nullptr)) count = 0;
  PutOp(kDash);
  PutValue(count);
  PutValue(bare);
  if (count > 0) Put(lengths, static_cast<std::size_t>(count) * sizeof(double));
}

void SheetCanvas::LineStyle(int cap, int join, double miterLimit) {
  KORVID_PASS(target_->LineStyle(cap, join, miterLimit));
  PutOp(kLineStyle);
  PutValue(cap);
  PutValue(join);
  PutValue(miterLimit);
  state_.squareCaps = cap == 2;
}

void SheetCanvas::Rotate(double x, double y, int degrees) {
  KORVID_PASS(target_->Rotate(x, y, degrees));
  PutOp(kRotate);
  PutValue(x);
  PutValue(y);
  PutValue(degrees);
  double* m = state_.m;
  const double ex = m[0] * x + m[2] * y + m[4];
  const double ey = m[1] * x + m[3] * y + m[5];
  const double a = degrees * M_PI / 180;
  const double c = std::cos(a), s = std::sin(a);
  const double m0 = m[0] * c + m[2] * s, m1 = m[1] * c + m[3] * s;
  const double m2 = -m[0] * s + m[2] * c, m3 = -m[1] * s + m[3] * c;
  m[0] = m0;
  m[1] = m1;
  m[2] = m2;
  m[3] = m3;
  m[4] = ex;
  m[5] = ey;
}

void SheetCanvas::Font(const char* name, double size) {
  KORVID_PASS(target_->Font(name, size));
  PutOp(kFont);
  const std::string text = name != nullptr ? name : "";
  PutValue(text.size());
  Put(text.data(), text.size());
  PutValue(size);
  state_.fontSize = size;
  state_.fixedPitch = text.compare(0, 7, "Courier") == 0;
}

void SheetCanvas::CharMove(double dx, double dy) {
  KORVID_PASS(target_->CharMove(dx, dy));
  PutOp(kCharMove);
  PutValue(dx);
  PutValue(dy);
  double px = 0, py = 0;
  MapVector(dx, dy, px, py);
  state_.cx += px;
  state_.cy += py;
}

void SheetCanvas::Label(const char* text, const LabelPlacement& place) {
  KORVID_PASS(target_->Label(text, place));
  const std::string shown = text != nullptr ? text : "";
  PutOp(kLabel);
  PutValue(shown.size());
  Put(shown.data(), shown.size());
  PutValue(place);
  State& s = state_;
  if (shown.empty() || !s.current) return;
  // The text's reach in its own frame (x along the baseline), measured
  // generously: korvid does not read the faces' metrics.
  const double size = std::fabs(s.fontSize);
  const double n = static_cast<double>(shown.size());
  const double width = n * (size * (s.fixedPitch ? kFixedPitchEm : kGlyphWidthEm) +
                            std::fabs(place.extra));
  double x0 = place.placed ? width * place.widthFactor + place.dx : 0;
  const double y0 = place.placed ? place.dy : 0;
  const double lean = std::fabs(place.slant) * size * kAscentEm;
  Extent local{x0 - lean, y0 - size * kDescentEm, x0 + width + lean, y0 + size * kAscentEm,
               false};
  double c = 1, sn = 0;
  if (place.turned) {
    const double a = std::atan2(place.rise, place.run);
    c = std::cos(a);
    sn = std::sin(a);
  }
  Extent box;
  const double xs[2] = {local.x0, local.x1}, ys[2] = {local.y0, local.y1};
  for (double lx : xs) {
    for (double ly : ys) {
      double px = 0, py = 0;
      MapVector(lx * c - ly * sn, lx * sn + ly * c, px, py);
      box.Add(s.cx + px, s.cy + py);
    }
  }
  Ink(box, 0);
  x0 += width;
  double px = 0, py = 0;
  MapVector(x0 * c - y0 * sn, x0 * sn + y0 * c, px, py);
  s.cx += px;
  s.cy += py;
}

void SheetCanvas::RasterProcs() {
  KORVID_PASS(target_->RasterProcs());
  PutOp(kRasterProcs);
}

void SheetCanvas::Raster(const CellRaster& raster) {
  KORVID_PASS(target_->Raster(raster));
  CellRaster copy = raster;
  if (copy.rows < 0 || copy.rowBytes < 0 || copy.bits == nullptr) copy.rows = copy.rowBytes = 0;
  copy.bits = nullptr;
  PutOp(kRaster);
  PutValue(copy);
  Put(raster.bits, static_cast<std::size_t>(copy.rows) * static_cast<std::size_t>(copy.rowBytes));
  Extent box;
  double px = 0, py = 0;
  Map(copy.x, copy.y, px, py);
  box.Add(px, py);
  Map(copy.x + copy.rowBytes * 8 * copy.dx, copy.y + copy.rows * copy.dy, px, py);
  box.Add(px, py);
  Ink(box, 0);
  Map(copy.x, copy.y, state_.cx, state_.cy);
}

#undef KORVID_PASS
