// What every canvas shares: the sheet, the numbers as the PostScript text
// holds them, the base fonts and their URW faces, and labels as Unicode.
// The PDF, SVG and PNG pages must look like the PostScript page rendered, so
// each of these has one definition for all kinds.
#ifndef KORVID_RENDER_CANVAS_COMMON_H_
#define KORVID_RENDER_CANVAS_COMMON_H_

#include <cmath>
#include <cstdint>
#include <string>

#include "render/label_encoding.h"
#include "render/num_format.h"
#include "render/page_units.h"

// Under AddressSanitizer the caches that cairo and fontconfig keep for the
// life of the process would read as leaks; a canvas that used them releases
// them when the run's last one goes, so that the leak check sees korvid's
// own memory.
#if defined(__SANITIZE_ADDRESS__)
#define KORVID_RELEASE_FONT_CACHES 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVID_RELEASE_FONT_CACHES 1
#endif
#endif

/// The A4 sheet in points, as a printer takes it.
constexpr double kSheetWidth = 595.276;
constexpr double kSheetHeight = 841.890;
/// The sheet as the program centres plots on it.
constexpr double kPlotSheetWidth = kA4ShortPt;
constexpr double kPlotSheetHeight = kA4LongPt;
/// Coordinates far off the page are held here: cairo keeps device
/// coordinates in 24.8 fixed point, which larger values would wrap.
constexpr double kCoordLimit = 1e5;

/// A number as the PostScript text holds it: rounded to `decimals`, held
/// within the coordinate limit, NaN as 0.
inline double AsWritten(double value, int decimals) {
  if (std::isnan(value)) return 0;
  if (value > kCoordLimit) value = kCoordLimit;
  if (value < -kCoordLimit) value = -kCoordLimit;
  return NumRounded(value, decimals);
}

/// PostScript's `x y translate degrees rotate` on a user-space matrix `m`
/// (page = (m0 x + m2 y + m4, m1 x + m3 y + m5)); quarter turns are exact.
inline void TranslateRotate(double m[6], double x, double y, int degrees) {
  const double ex = m[0] * x + m[2] * y + m[4];
  const double ey = m[1] * x + m[3] * y + m[5];
  double c = 0, s = 0;
  switch (((degrees % 360) + 360) % 360) {
    case 0: c = 1; break;
    case 90: s = 1; break;
    case 180: c = -1; break;
    case 270: s = -1; break;
    default:
      c = std::cos(degrees * M_PI / 180);
      s = std::sin(degrees * M_PI / 180);
  }
  const double m0 = m[0] * c + m[2] * s, m1 = m[1] * c + m[3] * s;
  const double m2 = -m[0] * s + m[2] * c, m3 = -m[1] * s + m[3] * c;
  m[0] = m0;
  m[1] = m1;
  m[2] = m2;
  m[3] = m3;
  m[4] = ex;
  m[5] = ey;
}

/// A PostScript base font the program names, with the family, slant and
/// weight of the URW face that Ghostscript uses for it.
struct BaseFace {
  const char* name;
  const char* family;
  bool italic;
  bool bold;
};
constexpr BaseFace kBaseFaces[] = {
    {"Courier", "Nimbus Mono PS", false, false},
    {"Courier-Bold", "Nimbus Mono PS", false, true},
    {"Times-Roman", "Nimbus Roman", false, false},
    {"Times-Italic", "Nimbus Roman", true, false},
    {"Times-BoldItalic", "Nimbus Roman", true, true},
    {"Helvetica", "Nimbus Sans", false, false},
};
constexpr int kBaseFaceCount = sizeof kBaseFaces / sizeof kBaseFaces[0];

/// Unicode of a label code in the PostScript encoding: 0 where the code has
/// no glyph (PostScript shows nothing for it). Codes 32 to 126 are ASCII but
/// for the quotes.
inline std::uint16_t LabelUnicode(unsigned char c) {
  if (c == '\'') return 0x2019;
  if (c == '`') return 0x2018;
  if (c < 32 || c == 127) return 0;
  if (c >= 128) return kLabelUpperUnicode[c - 128];
  return c;
}

/// One code point below 0x10000 as UTF-8, appended to `out`.
inline void AppendUtf8(std::string& out, std::uint16_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

/// Label bytes as UTF-8; codes without a glyph are left out, as PostScript
/// shows nothing for them.
inline std::string LabelUtf8(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    const std::uint16_t code = LabelUnicode(static_cast<unsigned char>(*p));
    if (code != 0) AppendUtf8(out, code);
  }
  return out;
}

#endif  // KORVID_RENDER_CANVAS_COMMON_H_
