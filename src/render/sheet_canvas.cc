// Plot-file pages on their sheets: calls pass through, or are spooled while
// the ink is measured and replayed once the sheet is known.
#include "render/sheet_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "render/canvas_common.h"
#include "render/page_units.h"

namespace {

// Ink within this distance beyond a PS sheet is no drawing cut by it: the
// measure of labels is generous, and a frame on the sheet's edge reaches
// half its pen beyond it.
constexpr double kCutTolerancePt = 2 * 72 / 25.4;

// How far a glyph may reach from its cell: a character's width at most
// one em (the faces' widest letters stay within it), descenders a third of
// an em below the baseline, accents above the em.
constexpr double kGlyphWidthEm = 1.0;
constexpr double kFixedPitchEm = 0.6;
constexpr double kDescentEm = 0.35;
constexpr double kAscentEm = 1.05;

}  // namespace

std::string SheetCanvas::TakeNotice() {
  std::string notice;
  notice.swap(notice_);
  return notice;
}

std::string SheetCanvas::TakeFailure() {
  std::string failure;
  failure.swap(failure_);
  return failure;
}

void SheetCanvas::Arrange(PlotCanvas* target, const Extent* given, const PaperChoice& paper,
                          const Extent* atLeast) {
  target_ = target;
  haveGiven_ = given != nullptr && !given->empty;
  if (haveGiven_) given_ = *given;
  atLeast_ = atLeast != nullptr ? *atLeast : Extent{};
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
    Extent corners;
    for (const double x : {given_.x0, given_.x1})
      for (const double y : {given_.y0, given_.y1}) {
        double sx = 0, sy = 0;
        SheetMap(s, x, y, sx, sy);
        corners.Add(sx, sy);
      }
    Sheet::Clip limits{corners.x0, corners.y0, corners.x1, corners.y1, true};
    if (s.clip.on) {
      limits.x0 = std::max(limits.x0, s.clip.x0);
      limits.y0 = std::max(limits.y0, s.clip.y0);
      limits.x1 = std::min(limits.x1, s.clip.x1);
      limits.y1 = std::min(limits.y1, s.clip.y1);
    }
    s.clip = limits;
    NoteSheet(sheeted.sheet);
    target_->PageStart(sheeted);
    ResetSpool();
    measuring_ = true;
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
    if (measuring_) NoteCut();
    measuring_ = false;
    return;
  }
  if (!spool_.Failure().empty()) {
    // A page that the spool could not keep whole is not drawn at all.
    failure_ = spool_.Failure();
    spooling_ = false;
    ResetSpool();
    return;
  }
  PageSetup page = setup_;
  page.date = date_.c_str();
  page.inText = inText_.c_str();
  page.sheet = HeldSheet();
  NoteSheet(page.sheet);
  spooling_ = false;
  target_->PageStart(page);
  spool_.Replay(*target_);
  target_->PageEnd();
  ResetSpool();
}

void SheetCanvas::EndEpsPage() {
  if (target_ == nullptr || !spooling_ || !eps_) return;
  if (!spool_.Failure().empty()) {
    failure_ = spool_.Failure();
    spooling_ = false;
    ResetSpool();
    return;
  }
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
  spool_.Replay(*target_);
  ResetSpool();
}

void SheetCanvas::DocumentEnd(int pages) {
  if (target_ != nullptr) target_->DocumentEnd(pages);
}

void SheetCanvas::NoteSheet(const Sheet& sheet) {
  lastSheet_ = sheet;
  if (!paper_.named && sheet.scale < 1) {
    notice_ = "die Zeichnung reicht ueber " + std::to_string(static_cast<int>(kSheetMaxPt)) +
              " pt hinaus und ist auf " + std::to_string(sheet.scale) + " ihrer Groesse verkleinert";
  }
}

void SheetCanvas::NoteCut() {
  const Extent& e = ink_;
  if (e.empty || !haveGiven_) return;
  const double t = kCutTolerancePt;
  if (e.x0 >= given_.x0 - t && e.y0 >= given_.y0 - t && e.x1 <= given_.x1 + t &&
      e.y1 <= given_.y1 + t) {
    return;
  }
  notice_ = "ein Teil der Zeichnung liegt ausserhalb des Blatts von " +
            std::to_string(std::lround(given_.x1 - given_.x0)) + " x " +
            std::to_string(std::lround(given_.y1 - given_.y0)) +
            " pt und ist abgeschnitten, wie ein Plotter ihn abschneidet";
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
  source.Add(atLeast_);
  return SheetFor(source, paper_);
}

// --- The spool ---------------------------------------------------------------

void SheetCanvas::ResetSpool() {
  spool_.Reset();
  measuring_ = false;
  state_ = State{};
  saved_.clear();
  ink_ = Extent{};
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

// Each call goes to the spool while the page is held back; otherwise to
// the output, and on to the measurement only while a PS sheet's page is
// watched for ink beyond it (Measured()).

void SheetCanvas::Point(PathOp op, double x, double y, int decimals) {
  if (PlotCanvas* to = Receiver()) to->Point(op, x, y, decimals);
  if (!Measured()) return;
  State& s = state_;
  if (op == PathOp::kRLineTo && s.startMeasured) {
    // The bulk of a plot file's points (PE's, polylines): kept cheap, as
    // every point of a page on its PS sheet comes through here.
    const double* m = s.m;
    s.cx += m[0] * x + m[2] * y;
    s.cy += m[1] * x + m[3] * y;
    s.path.x0 = std::min(s.path.x0, s.cx);
    s.path.x1 = std::max(s.path.x1, s.cx);
    s.path.y0 = std::min(s.path.y0, s.cy);
    s.path.y1 = std::max(s.path.y1, s.cy);
    return;
  }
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
    // A segment's start is the last one's end, measured already, but for
    // the first after the current point moved otherwise.
    if (!s.startMeasured) s.path.Add(s.cx, s.cy);
    s.path.Add(px, py);
    s.startMeasured = true;
  } else {
    s.sx = px;
    s.sy = py;
    s.startMeasured = false;
  }
  s.cx = px;
  s.cy = py;
  s.current = true;
}

void SheetCanvas::ClosePath() {
  if (PlotCanvas* to = Receiver()) to->ClosePath();
  if (!Measured()) return;
  state_.cx = state_.sx;
  state_.cy = state_.sy;
}

void SheetCanvas::Stroke() {
  if (PlotCanvas* to = Receiver()) to->Stroke();
  if (!Measured()) return;
  Ink(state_.path, stroke_pad(state_));
  state_.path = Extent{};
  state_.current = false;
}

void SheetCanvas::StrokeMoveTo(double x, double y) {
  if (PlotCanvas* to = Receiver()) to->StrokeMoveTo(x, y);
  if (!Measured()) return;
  Ink(state_.path, stroke_pad(state_));
  state_.path = Extent{};
  state_.startMeasured = false;
  Map(x, y, state_.cx, state_.cy);
  state_.sx = state_.cx;
  state_.sy = state_.cy;
  state_.current = true;
}

void SheetCanvas::OutlineBegin() {
  if (PlotCanvas* to = Receiver()) to->OutlineBegin();
  if (!Measured()) return;
  saved_.push_back(state_);
}

void SheetCanvas::OutlineEnd() {
  if (PlotCanvas* to = Receiver()) to->OutlineEnd();
  if (!Measured()) return;
  Ink(state_.path, stroke_pad(state_));
  if (!saved_.empty()) {
    state_ = saved_.back();
    saved_.pop_back();
  }
}

void SheetCanvas::FillBeginRgb(double r, double g, double b) {
  if (PlotCanvas* to = Receiver()) to->FillBeginRgb(r, g, b);
  if (!Measured()) return;
  saved_.push_back(state_);
}

void SheetCanvas::FillBeginGrey(double grey) {
  if (PlotCanvas* to = Receiver()) to->FillBeginGrey(grey);
  if (!Measured()) return;
  saved_.push_back(state_);
}

void SheetCanvas::FillEnd() {
  if (PlotCanvas* to = Receiver()) to->FillEnd();
  if (!Measured()) return;
  Ink(state_.path, 0);
  if (!saved_.empty()) {
    state_ = saved_.back();
    saved_.pop_back();
  }
}

void SheetCanvas::FillEndEvenOdd() {
  if (PlotCanvas* to = Receiver()) to->FillEndEvenOdd();
  if (!Measured()) return;
  Ink(state_.path, 0);
  if (!saved_.empty()) {
    state_ = saved_.back();
    saved_.pop_back();
  }
}

void SheetCanvas::ClipRect(double x1, double y1, double x2, double y2) {
  if (PlotCanvas* to = Receiver()) to->ClipRect(x1, y1, x2, y2);
  if (!Measured()) return;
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
  if (PlotCanvas* to = Receiver()) to->ClipOff();
  if (!Measured()) return;
  state_.clipped = false;
  state_.path = Extent{};
  state_.current = false;
}

void SheetCanvas::PenStyle(double r, double g, double b, double width) {
  if (PlotCanvas* to = Receiver()) to->PenStyle(r, g, b, width);
  if (!Measured()) return;
  state_.lineWidth = width;
}

void SheetCanvas::LineWidth(double width) {
  if (PlotCanvas* to = Receiver()) to->LineWidth(width);
  if (!Measured()) return;
  state_.lineWidth = width;
}

void SheetCanvas::LineWidthDefault() {
  if (PlotCanvas* to = Receiver()) to->LineWidthDefault();
  if (!Measured()) return;
  state_.lineWidth = 1;
}

void SheetCanvas::Dash(const double* lengths, int count, bool bare) {
  if (PlotCanvas* to = Receiver()) to->Dash(lengths, count, bare);
}

void SheetCanvas::LineStyle(int cap, int join, double miterLimit) {
  if (PlotCanvas* to = Receiver()) to->LineStyle(cap, join, miterLimit);
  if (!Measured()) return;
  state_.squareCaps = cap == 2;
}

void SheetCanvas::Rotate(double x, double y, int degrees) {
  if (PlotCanvas* to = Receiver()) to->Rotate(x, y, degrees);
  if (!Measured()) return;
  TranslateRotate(state_.m, x, y, degrees);
}

void SheetCanvas::Font(const char* name, double size) {
  if (PlotCanvas* to = Receiver()) to->Font(name, size);
  if (!Measured()) return;
  state_.fontSize = size;
  state_.fixedPitch = name != nullptr && std::strncmp(name, "Courier", 7) == 0;
}

void SheetCanvas::CharMove(double dx, double dy) {
  if (PlotCanvas* to = Receiver()) to->CharMove(dx, dy);
  if (!Measured()) return;
  double px = 0, py = 0;
  MapVector(dx, dy, px, py);
  state_.cx += px;
  state_.startMeasured = false;
  state_.cy += py;
}

void SheetCanvas::Label(const char* text, const LabelPlacement& place) {
  if (PlotCanvas* to = Receiver()) to->Label(text, place);
  if (!Measured()) return;
  const std::string shown = text != nullptr ? text : "";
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
  s.startMeasured = false;
  s.cy += py;
}

void SheetCanvas::RasterProcs() {
  if (PlotCanvas* to = Receiver()) to->RasterProcs();
}

void SheetCanvas::Raster(const CellRaster& raster) {
  if (PlotCanvas* to = Receiver()) to->Raster(raster);
  if (!Measured()) return;
  CellRaster copy = raster;
  if (copy.rows < 0 || copy.rowBytes < 0 || copy.bits == nullptr) copy.rows = copy.rowBytes = 0;
  Extent box;
  double px = 0, py = 0;
  Map(copy.x, copy.y, px, py);
  box.Add(px, py);
  Map(copy.x + copy.rowBytes * 8 * copy.dx, copy.y + copy.rows * copy.dy, px, py);
  box.Add(px, py);
  Ink(box, 0);
  Map(copy.x, copy.y, state_.cx, state_.cy);
  state_.startMeasured = false;
}

