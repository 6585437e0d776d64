// PNG pages drawn through cairo (PDF and SVG pages are written by
// pdf_canvas.cc and svg_canvas.cc). The canvas keeps what a
// PostScript interpreter keeps for the program's text (current path and
// point across calls, graphics states saved with their path, fonts scaled
// in user space) so that each page looks like the PostScript page rendered.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "render/cairo_png.h"
#include "render/call_spool.h"
#include "render/canvas_common.h"
#include "render/file_canvas.h"
#include "render/output_file.h"
#include "render/pdf_canvas.h"
#include "render/svg_canvas.h"

namespace {

// A PNG page has at most 20,000 pixels on a side (the most that common
// viewers open); a larger sheet is drawn at the highest whole resolution
// within it, and the console says so. Its memory is bounded by the bands
// it is drawn in, not by its size.
constexpr double kPngMaxSide = 20000;
// A line of width 0 is the thinnest line the device can show: one pixel at
// the PNG resolution, the default one for PDF and SVG.
constexpr double kThinnestLine = 72.0 / kPngDpiDefault;


class CairoCanvas final : public FileCanvas {
 public:
  CairoCanvas(FileKind kind, int pngDpi, std::size_t bandBytes)
      : kind_(kind),
        bandBytes_(bandBytes < 1 ? 1 : bandBytes),
        dpi_(pngDpi < kPngDpiMin ? kPngDpiMin : pngDpi > kPngDpiMax ? kPngDpiMax : pngDpi),
        thinnest_(kind == FileKind::kPng ? 72.0 / dpi_ : kThinnestLine) {}
  ~CairoCanvas() override {
    CloseFile();
#ifdef KORVID_RELEASE_FONT_CACHES
    // No other cairo object lives now: a canvas makes its surfaces only
    // once it has a file, and a run has one canvas at a time.
    cairo_debug_reset_static_data();
    FcFini();
#endif
  }
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  std::string TakeNotice() override {
    std::string notice;
    notice.swap(notice_);
    return notice;
  }

  std::string TakeFailure() override {
    std::string failure;
    failure.swap(failure_);
    return failure;
  }

  bool PagePerFile() const override { return true; }
  std::FILE* File() const override { return file_; }

  bool OpenFile(std::FILE* file) override {
    CloseFile();
    file_ = file;
    return file_ != nullptr;
  }

  void CloseFile() override {
    EndCairo();
    recording_ = false;
    spool_.Reset();
    if (surface_ != nullptr) {
      cairo_surface_finish(surface_);
      // A surface that failed (memory) leaves a page that is not whole.
      if (file_ != nullptr && cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS)
        FailOutputStream(file_, cairo_surface_status(surface_) == CAIRO_STATUS_NO_MEMORY ? ENOMEM
                                                                                          : EIO);
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
    }
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
  }

  // The document header and prolog set nothing a page keeps.
  void DocumentStart(const PageSetup&) override {}

  void PageStart(const PageSetup& page) override {
    EndCairo();
    recording_ = false;
    spool_.Reset();
    if (file_ == nullptr) return;  // a page file that could not be opened
    if (surface_ != nullptr) {
      cairo_surface_destroy(surface_);
      surface_ = nullptr;
    }
    page_ = page;
    page_.date = page_.inText = "";  // not kept beyond the call; cairo shows neither
    // A plot area larger than A4 gets a sheet of its own size.
    sheetW_ = page.ownSize ? page.lengthPt : kSheetWidth;
    sheetH_ = page.ownSize ? page.widthPt : kSheetHeight;
    upright_ = !page.ownSize && page.lengthPt > page.widthPt;
    if (page.sheet.Given()) {
      sheetW_ = page.sheet.width;
      sheetH_ = page.sheet.height;
    } else if (upright_) {
      // A screen shows a landscape plot on a landscape sheet, upright.
      std::swap(sheetW_, sheetH_);
    }
    scale_ = 1;
    if (kind_ == FileKind::kPng) {
      pageDpi_ = dpi_;
      const double fits = std::max(1.0, std::floor(kPngMaxSide * 72 / std::max(sheetW_, sheetH_)));
      if (fits < dpi_) {
        pageDpi_ = static_cast<int>(fits);
        notice_ = "PNG-Seite mit " + std::to_string(pageDpi_) + " dpi: mit " +
                  std::to_string(dpi_) + " dpi haette ihr Blatt von " +
                  std::to_string(std::lround(sheetW_)) + " x " +
                  std::to_string(std::lround(sheetH_)) + " pt ueber 20000 Pixel je Seite";
      }
      scale_ = pageDpi_ / 72.0;
      pixelsW_ = std::max(1, static_cast<int>(std::lround(sheetW_ * scale_)));
      pixelsH_ = std::max(1, static_cast<int>(std::lround(sheetH_ * scale_)));
      if (4.0 * pixelsW_ * pixelsH_ > static_cast<double>(bandBytes_)) {
        // Too large to hold whole: the drawing is kept and drawn band by
        // band once the page ends.
        recording_ = true;
        return;
      }
      surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelsW_, pixelsH_);
    }
    if (surface_ == nullptr) return;
    BeginDrawing(0);
  }

  // CloseFile completes the document.
  void DocumentEnd(int) override {}

  void PageEnd() override {
    if (recording_) {
      recording_ = false;
      if (!spool_.Failure().empty()) {
        // A page the spool could not keep whole is not drawn in part.
        failure_ = spool_.Failure();
        CloseFile();
        return;
      }
      DrawBands();
      CloseFile();
      return;
    }
    if (cr_ == nullptr) return;
    EndCairo();
    if (kind_ == FileKind::kPng) {
      cairo_surface_flush(surface_);
      if (!WritePngPage(cairo_image_surface_get_data(surface_),
                        cairo_image_surface_get_width(surface_),
                        cairo_image_surface_get_height(surface_),
                        cairo_image_surface_get_stride(surface_), pageDpi_, file_))
        FailOutputStream(file_, ENOMEM);
    }
    CloseFile();
  }

  void Point(PathOp op, double x, double y, int decimals) override {
    if (recording_) return spool_.Point(op, x, y, decimals);
    if (cr_ == nullptr) return;
    x = AsWritten(x, decimals);
    y = AsWritten(y, decimals);
    const bool current = cairo_has_current_point(cr_) != 0;
    switch (op) {
      case PathOp::kMoveTo: cairo_move_to(cr_, x, y); break;
      case PathOp::kLineTo:
        if (current) cairo_line_to(cr_, x, y);
        break;
      case PathOp::kRMoveTo:
        if (current) cairo_rel_move_to(cr_, x, y);
        break;
      case PathOp::kRLineTo:
        if (current) cairo_rel_line_to(cr_, x, y);
        break;
    }
  }

  void ClosePath() override {
    if (recording_) return spool_.ClosePath();
    if (cr_ != nullptr && cairo_has_current_point(cr_)) cairo_close_path(cr_);
  }

  void Stroke() override {
    if (recording_) return spool_.Stroke();
    if (cr_ != nullptr) cairo_stroke(cr_);
  }

  void StrokeMoveTo(double x, double y) override {
    if (recording_) return spool_.StrokeMoveTo(x, y);
    Stroke();
    Point(PathOp::kMoveTo, x, y, 1);
  }

  void OutlineBegin() override {
    if (recording_) return spool_.OutlineBegin();
    Save();
  }
  void OutlineEnd() override {
    if (recording_) return spool_.OutlineEnd();
    Stroke();
    Restore();
  }

  void FillBeginRgb(double r, double g, double b) override {
    if (recording_) return spool_.FillBeginRgb(r, g, b);
    Save();
    if (cr_ != nullptr) {
      cairo_set_source_rgb(cr_, Colour(AsWritten(r, 3)), Colour(AsWritten(g, 3)),
                           Colour(AsWritten(b, 3)));
    }
  }
  void FillBeginGrey(double grey) override {
    if (recording_) return spool_.FillBeginGrey(grey);
    Save();
    const double g = Colour(AsWritten(grey, 3));
    if (cr_ != nullptr) cairo_set_source_rgb(cr_, g, g, g);
  }
  void FillEnd() override {
    if (recording_) return spool_.FillEnd();
    ClosePath();
    if (cr_ != nullptr) cairo_fill(cr_);
    Restore();
  }

  void FillEndEvenOdd() override {
    if (recording_) return spool_.FillEndEvenOdd();
    if (cr_ != nullptr) cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_EVEN_ODD);
    FillEnd();  // the rule goes with the state FillEnd restores
  }

  void ClipRect(double x1, double y1, double x2, double y2) override {
    if (recording_) return spool_.ClipRect(x1, y1, x2, y2);
    if (cr_ == nullptr) return;
    x1 = AsWritten(x1, 2);
    y1 = AsWritten(y1, 2);
    x2 = AsWritten(x2, 2);
    y2 = AsWritten(y2, 2);
    cairo_move_to(cr_, x1, y1);
    cairo_line_to(cr_, x1, y2);
    cairo_line_to(cr_, x2, y2);
    cairo_line_to(cr_, x2, y1);
    cairo_line_to(cr_, x1, y1);
    cairo_clip(cr_);
    cairo_new_path(cr_);
  }

  void ClipOff() override {
    if (recording_) return spool_.ClipOff();
    if (cr_ == nullptr) return;
    cairo_reset_clip(cr_);
    cairo_new_path(cr_);
    SheetClip();
  }

  // The sheet's hard-clip limits, in the page's coordinates (points from
  // its lower left corner) whatever the coordinate system in force.
  void SheetClip() {
    if (cr_ == nullptr || !sheetClip_.on) return;
    cairo_matrix_t now;
    cairo_get_matrix(cr_, &now);
    cairo_set_matrix(cr_, &pageMatrix_);
    cairo_rectangle(cr_, sheetClip_.x0, sheetClip_.y0, sheetClip_.x1 - sheetClip_.x0,
                    sheetClip_.y1 - sheetClip_.y0);
    cairo_clip(cr_);
    cairo_set_matrix(cr_, &now);
  }

  void PenStyle(double r, double g, double b, double width) override {
    if (recording_) return spool_.PenStyle(r, g, b, width);
    if (cr_ == nullptr) return;
    cairo_set_source_rgb(cr_, Colour(AsWritten(r, 3)), Colour(AsWritten(g, 3)),
                         Colour(AsWritten(b, 3)));
    LineWidth(width);
  }

  void LineWidth(double width) override {
    if (recording_) return spool_.LineWidth(width);
    if (cr_ == nullptr) return;
    width = std::fabs(AsWritten(width, 2));
    cairo_set_line_width(cr_, width < thinnest_ ? thinnest_ : width);
  }

  void LineWidthDefault() override {
    if (recording_) return spool_.LineWidthDefault();
    LineWidth(1);
  }

  void Dash(const double* lengths, int count, bool bare) override {
    if (recording_) return spool_.Dash(lengths, count, bare);
    if (cr_ == nullptr) return;
    std::vector<double> dashes;
    double total = 0;
    bool valid = true;
    for (int i = 0; i < count; ++i) {
      const double d = AsWritten(lengths[i], 2);
      if (d < 0) valid = false;
      total += d;
      dashes.push_back(d);
    }
    // cairo refuses an all-zero pattern, which draws solid anyway.
    if (!valid || !(total > 0)) dashes.clear();
    cairo_set_dash(cr_, dashes.data(), static_cast<int>(dashes.size()), 0);
  }

  void LineStyle(int cap, int join, double miterLimit) override {
    if (recording_) return spool_.LineStyle(cap, join, miterLimit);
    if (cr_ == nullptr) return;
    cairo_set_line_cap(cr_, cap == 0   ? CAIRO_LINE_CAP_BUTT
                            : cap == 2 ? CAIRO_LINE_CAP_SQUARE
                                       : CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, join == 1   ? CAIRO_LINE_JOIN_ROUND
                             : join == 2 ? CAIRO_LINE_JOIN_BEVEL
                                         : CAIRO_LINE_JOIN_MITER);
    const double limit = AsWritten(miterLimit, 1);
    cairo_set_miter_limit(cr_, limit < 1 ? 1 : limit);
  }

  void Rotate(double x, double y, int degrees) override {
    if (recording_) return spool_.Rotate(x, y, degrees);
    if (cr_ == nullptr) return;
    cairo_translate(cr_, AsWritten(x, 2), AsWritten(y, 2));
    cairo_rotate(cr_, degrees * M_PI / 180);
  }

  void Font(const char* name, double size) override {
    if (recording_) return spool_.Font(name, size);
    if (cr_ == nullptr) return;
    const BaseFace* face = &kBaseFaces[0];
    for (const BaseFace& f : kBaseFaces) {
      if (std::strcmp(f.name, name) == 0) face = &f;
    }
    cairo_select_font_face(cr_, face->family,
                           face->italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           face->bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Glyphs where the font puts them: no advance or outline rounded to
    // the pixels of one device, so that every kind places text alike.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, options);
    cairo_font_options_destroy(options);
    // Glyphs stand upright in the y-up user space; a size of 0 could not be
    // inverted and shows nothing anyway.
    const double s = size != 0 ? AsWritten(size, 2) : 1;
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, s, -s);
    cairo_set_font_matrix(cr_, &matrix);
  }

  void CharMove(double dx, double dy) override {
    if (recording_) return spool_.CharMove(dx, dy);
    Point(PathOp::kRMoveTo, dx, dy, 2);
  }

  void Label(const char* text, const LabelPlacement& place) override {
    if (recording_) return spool_.Label(text, place);
    if (cr_ == nullptr || !cairo_has_current_point(cr_)) return;
    const std::string utf8 = LabelUtf8(text);
    if (place.turned) {
      Save();
      double x = 0, y = 0;
      cairo_get_current_point(cr_, &x, &y);
      cairo_translate(cr_, x, y);
      const double rise = AsWritten(place.rise, 1);
      const double run = AsWritten(place.run, 1);
      if (rise != 0 || run != 0) cairo_rotate(cr_, std::atan2(rise, run));
      cairo_move_to(cr_, 0, 0);
    }
    if (place.placed) {
      cairo_text_extents_t extents;
      cairo_text_extents(cr_, utf8.c_str(), &extents);
      const double dx = extents.x_advance * AsWritten(place.widthFactor, 2) +
                        AsWritten(place.dx, 2);
      const double dy = extents.y_advance + (place.dyWritten ? AsWritten(place.dy, 2) : 0);
      cairo_rel_move_to(cr_, dx, dy);
    }
    ShowText(text, utf8, place);
    if (place.turned) Restore();
  }

  void RasterProcs() override {}

  void Raster(const CellRaster& raster) override {
    if (recording_) return spool_.Raster(raster);
    if (cr_ == nullptr) return;
    const double x0 = AsWritten(raster.x, 2);
    const double y0 = AsWritten(raster.y, 2);
    const double dx = AsWritten(raster.dx, 2);
    const double dy = AsWritten(raster.dy, 2);
    cairo_new_path(cr_);
    for (int r = 0; r < raster.rows; ++r) {
      const unsigned char* row = raster.bits + static_cast<std::size_t>(r) *
                                                   static_cast<std::size_t>(raster.rowBytes);
      for (int i = 0; i < 8 * raster.rowBytes; ++i) {
        if ((row[i / 8] & (0x80 >> (i % 8))) == 0) continue;
        cairo_rectangle(cr_, x0 + i * dx, y0 + r * dy, dx, dy);
      }
    }
    cairo_fill(cr_);
    cairo_move_to(cr_, x0, y0);
  }

 private:
  // A cairo context on surface_ for the page begun, whose image's first row
  // is the page's row `top` (0 but in bands), in the state a page starts in.
  void BeginDrawing(int top) {
    const PageSetup& page = page_;
    cr_ = cairo_create(surface_);
    if (kind_ == FileKind::kPng) {
      cairo_set_source_rgb(cr_, 1, 1, 1);
      cairo_paint(cr_);
      // Whole pixels: each band is drawn as the rows of the whole page.
      cairo_translate(cr_, 0, -top);
    }
    // PostScript's default user space: points, origin at the lower left.
    cairo_scale(cr_, scale_, scale_);
    cairo_translate(cr_, 0, sheetH_);
    cairo_scale(cr_, 1, -1);
    cairo_get_matrix(cr_, &pageMatrix_);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_set_line_width(cr_, 1);
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr_, 10);
    Font("Courier", page.fontSize);
    sheetClip_ = page.sheet.clip;
    SheetClip();
    if (page.sheet.Given()) {
      cairo_translate(cr_, AsWritten(page.sheet.originX, 2), AsWritten(page.sheet.originY, 2));
      cairo_scale(cr_, page.sheet.scale, page.sheet.scale);
      if (page.sheet.turn != 0) cairo_rotate(cr_, page.sheet.turn * M_PI / 180);
    } else if (page.ownSize) {
      // The plot area is the sheet.
    } else if (upright_) {
      cairo_translate(cr_, AsWritten((kPlotSheetHeight - page.lengthPt) / 2, 1),
                      AsWritten((kPlotSheetWidth - page.widthPt) / 2, 1));
    } else {
      cairo_translate(cr_, AsWritten((kPlotSheetWidth - page.lengthPt) / 2, 1),
                      AsWritten((kPlotSheetHeight - page.widthPt) / 2, 1));
    }
  }

  // The page kept in the spool, drawn into one band of rows after another:
  // once to count the page's colours, once to write its rows. Drawing twice
  // costs less than keeping the drawn rows.
  void DrawBands() {
    const std::size_t rowBytes = 4 * static_cast<std::size_t>(pixelsW_);
    const int bandRows =
        static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(pixelsH_),
                                               std::max<std::size_t>(1, bandBytes_ / rowBytes)));
    PngPageWriter png(pixelsW_, pixelsH_, pageDpi_, file_);
    for (const bool counting : {true, false}) {
      for (int top = 0; top < pixelsH_; top += bandRows) {
        const int rows = std::min(bandRows, pixelsH_ - top);
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pixelsW_, rows);
        BeginDrawing(top);
        spool_.Replay(*this);
        EndCairo();
        cairo_surface_flush(surface_);
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        const int stride = cairo_image_surface_get_stride(surface_);
        if (data == nullptr) {
          // No memory for a band: the file fails, as on a full disk.
          FailOutputStream(file_, ENOMEM);
          cairo_surface_destroy(surface_);
          surface_ = nullptr;
          return;
        }
        if (counting) {
          png.Count(data, rows, stride);
        } else {
          png.Write(data, rows, stride);
        }
        cairo_surface_destroy(surface_);
        surface_ = nullptr;
      }
    }
    if (!png.Finish()) FailOutputStream(file_, ENOMEM);
  }

  static double Colour(double v) {
    if (!(v > 0)) return 0;
    return v > 1 ? 1 : v;
  }

  // Shows a label, sheared by its slant and spread by its extra advance as
  // the PostScript page's makefont and ashow do.
  void ShowText(const char* text, const std::string& utf8, const LabelPlacement& place) {
    cairo_matrix_t font;
    cairo_get_font_matrix(cr_, &font);
    const double slant = AsWritten(place.slant, 4);
    if (slant != 0) {
      cairo_matrix_t sheared = font;
      sheared.xy += slant * font.yy;
      cairo_set_font_matrix(cr_, &sheared);
    }
    const double extra = AsWritten(place.extra, 2);
    if (extra == 0) {
      cairo_show_text(cr_, utf8.c_str());
    } else {
      for (const char* p = text; *p != '\0'; ++p) {
        const char one[2] = {*p, '\0'};
        cairo_show_text(cr_, LabelUtf8(one).c_str());
        if (cairo_has_current_point(cr_)) cairo_rel_move_to(cr_, extra, 0);
      }
    }
    if (slant != 0) cairo_set_font_matrix(cr_, &font);
  }

  // gsave: the graphics state and, as in PostScript, the path with it.
  void Save() {
    if (cr_ == nullptr) return;
    saved_.push_back(cairo_copy_path(cr_));
    cairo_save(cr_);
  }

  void Restore() {
    if (cr_ == nullptr || saved_.empty()) return;
    cairo_restore(cr_);
    cairo_new_path(cr_);
    cairo_path_t* path = saved_.back();
    saved_.pop_back();
    if (path->status == CAIRO_STATUS_SUCCESS) cairo_append_path(cr_, path);
    cairo_path_destroy(path);
  }

  void EndCairo() {
    for (cairo_path_t* path : saved_) cairo_path_destroy(path);
    saved_.clear();
    if (cr_ != nullptr) cairo_destroy(cr_);
    cr_ = nullptr;
  }

  FileKind kind_;
  std::size_t bandBytes_;  // PNG pages larger than this are drawn in bands
  int dpi_;          // PNG pages
  int pageDpi_ = 0;  // the page in progress: dpi_, or lower on a large sheet
  PageSetup page_;   // the page in progress
  double sheetW_ = 0, sheetH_ = 0;  // pt
  bool upright_ = false;            // a landscape plot area shown upright
  double scale_ = 1;                // device units a point
  int pixelsW_ = 0, pixelsH_ = 0;   // PNG pages
  bool recording_ = false;          // a banded PNG page is being kept
  CallSpool spool_;
  Sheet::Clip sheetClip_;        // plot files: where the sheet cuts the ink
  cairo_matrix_t pageMatrix_{};  // points from the page's lower left corner
  std::string notice_;
  std::string failure_;
  double thinnest_;  // pt
  std::FILE* file_ = nullptr;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::vector<cairo_path_t*> saved_;
};

}  // namespace

std::unique_ptr<FileCanvas> MakeFileCanvas(FileKind kind, int pngDpi, std::size_t pngBandBytes) {
  // PDF and SVG pages are written as text, cairo draws PNG pages.
  if (kind == FileKind::kPdf) return MakePdfCanvas();
  if (kind == FileKind::kSvg) return MakeSvgCanvas();
  return std::make_unique<CairoCanvas>(kind, pngDpi, pngBandBytes);
}
