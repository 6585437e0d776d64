/*
 * Writes numbers and colour parts the way text pages need them, and measures base-font advance
 * widths. Widths come from cairo toy faces at size 1000 with hinting off, scaled back to size 1.
 * FontWidths measures each font only on its first request and keeps the result for later calls.
 */
#include "render/text_page.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>

#include "render/num_format.h"

void PutTrimmed(std::string& out, double value, int decimals) {
  char text[kNumTextMax];
  std::size_t n = NumFixed(text, value, decimals);
  // Trailing zeros go first, then a bare point: with 2 decimals, "1.50" becomes "1.5" and "2.00"
  // becomes "2".
  if (decimals > 0) {
    while (text[n - 1] == '0') --n;
    if (text[n - 1] == '.') --n;
  }
  // A negative value that rounds to zero, such as -0.001 with 2 decimals, trims to "-0" and is
  // written as "0".
  if (n == 2 && text[0] == '-' && text[1] == '0') {
    out += '0';
    return;
  }
  out.append(text, n);
}

double ColourPart(double v) {
  // NaN fails this comparison, so it also gives 0.
  if (!(v > 0)) return 0;
  return v > 1 ? 1 : v;
}

BaseFontWidths::BaseFontWidths(const BaseFace& font) {
  cairo_font_face_t* face = cairo_toy_font_face_create(
      font.family, font.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
      font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_matrix_t size, identity;
  cairo_matrix_init_scale(&size, 1000, 1000);
  cairo_matrix_init_identity(&identity);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &size, &identity, options);
  for (int c = 0; c < 256; ++c) {
    const std::uint16_t code = LabelUnicode(static_cast<unsigned char>(c));
    // Label codes with no Unicode mapping keep width 0.
    if (code == 0) continue;
    cairo_text_extents_t extents;
    std::string one;
    AppendUtf8(one, code);
    cairo_scaled_font_text_extents(scaled, one.c_str(), &extents);
    width_[c] = extents.x_advance / 1000;
  }
  cairo_scaled_font_destroy(scaled);
  cairo_font_options_destroy(options);
  cairo_font_face_destroy(face);
}

FontWidths::~FontWidths() {
#ifdef KORVID_RELEASE_FONT_CACHES
  // The measurements made and freed their cairo objects; a run has one
  // canvas at a time.
  bool measured = false;
  for (const std::unique_ptr<BaseFontWidths>& w : widths_) measured = measured || w != nullptr;
  if (measured) {
    cairo_debug_reset_static_data();
    FcFini();
  }
#endif
}

const BaseFontWidths& FontWidths::Of(int font) {
  // `font` must be in 0..kBaseFaceCount-1; nothing here checks it.
  if (widths_[font] == nullptr) widths_[font] = std::make_unique<BaseFontWidths>(kBaseFaces[font]);
  return *widths_[font];
}
