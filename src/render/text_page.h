// What the canvases that write their pages as text (PDF, SVG) share: numbers
// as such a page writes them, colour parts, and the base fonts' advance
// widths, measured once through cairo in the URW faces so that a label is
// placed alike in both kinds.
#ifndef KORVID_RENDER_TEXT_PAGE_H
#define KORVID_RENDER_TEXT_PAGE_H

#include <memory>
#include <string>

#include "render/canvas_common.h"

/// Appends `value` with at most `decimals` decimals, trailing zeros dropped
/// ("-0" is written as "0").
void PutTrimmed(std::string& out, double value, int decimals);

/// A colour part held to 0..1 (NaN: 0).
double ColourPart(double v);

/// Advance widths at size 1 of the 256 label codes of one base font.
class BaseFontWidths {
 public:
  explicit BaseFontWidths(const BaseFace& font);
  double Of(unsigned char c) const { return width_[c]; }

 private:
  double width_[256] = {};
};

/// The widths of every base font a page uses, each measured when first asked.
class FontWidths {
 public:
  FontWidths() = default;
  ~FontWidths();
  FontWidths(const FontWidths&) = delete;
  FontWidths& operator=(const FontWidths&) = delete;
  const BaseFontWidths& Of(int font);

 private:
  std::unique_ptr<BaseFontWidths> widths_[kBaseFaceCount];
};

#endif  // KORVID_RENDER_TEXT_PAGE_H
