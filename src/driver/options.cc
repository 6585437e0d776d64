// The readers of the page and pen options: strict, so that a value that
// means nothing is refused before any output exists.
#include "driver/options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr double kMaxPenWidthMm = 20;
constexpr double kMaxPictureMm = 35000;
constexpr long kMaxPage = 1000000000;

// A decimal number that is the whole text, with a point as its decimal
// mark, finite.
bool read_number(const std::string& text, double& value) {
  if (text.empty() || text.size() > 40) return false;
  const std::string& t = text;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtod(t.c_str(), &end);
  return end == t.c_str() + t.size() && errno == 0 && std::isfinite(value);
}

// A whole number of decimal digits only.
bool read_count(const std::string& text, long max, long& value) {
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return value <= max;
}

std::vector<std::string> split(const std::string& text, char by) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(by, start);
    parts.push_back(text.substr(start, at - start));
    if (at == std::string::npos) break;
    start = at + 1;
  }
  return parts;
}

// "PEN=VALUE" gives the pen, or -1 for a value alone (every pen).
bool split_pen(const std::string& item, int& pen, std::string& value) {
  const std::size_t eq = item.find('=');
  if (eq == std::string::npos) {
    pen = -1;
    value = item;
    return true;
  }
  long n = 0;
  if (!read_count(item.substr(0, eq), kPenCount - 1, n)) return false;
  pen = static_cast<int>(n);
  value = item.substr(eq + 1);
  return true;
}

struct NamedColour {
  const char* name;
  float r, g, b;  // %
};
constexpr NamedColour kColours[] = {
    {"black", 0, 0, 0},       {"white", 100, 100, 100}, {"red", 100, 0, 0},
    {"green", 0, 60, 0},      {"blue", 0, 0, 100},      {"cyan", 0, 100, 100},
    {"magenta", 100, 0, 100}, {"yellow", 100, 100, 0},  {"orange", 100, 55, 0},
    {"grey", 50, 50, 50},     {"gray", 50, 50, 50},
};

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool read_colour(std::string text, std::array<float, 3>& rgb) {
  std::string low = text;
  for (char& c : low)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const NamedColour& named : kColours) {
    if (low == named.name) {
      rgb = {named.r, named.g, named.b};
      return true;
    }
  }
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  if (text.size() != 6) return false;
  for (int c = 0; c < 3; ++c) {
    const int hi = hex_digit(text[2 * c]), lo = hex_digit(text[2 * c + 1]);
    if (hi < 0 || lo < 0) return false;
    rgb[c] = static_cast<float>((hi * 16 + lo) * 100.0 / 255.0);
  }
  return true;
}

}  // namespace

bool ParsePenWidths(const char* text, PenControls& pens, std::string& why) {
  why = "Option -W" + std::string(text) +
        ": Stiftbreiten in mm von 0 bis 20, alle Stifte (-W0.35) oder je Stift 0 bis 255 "
        "(-W1=0.5,2=0.25)!";
  if (*text == '\0') return false;
  PenControls result = pens;
  // The value for every pen comes first, once: "1,5" is no list but a
  // decimal comma, and is refused.
  bool first = true;
  for (const std::string& item : split(text, ',')) {
    int pen = 0;
    std::string value;
    double mm = 0;
    if (!split_pen(item, pen, value) || !read_number(value, mm) || mm < 0 ||
        mm > kMaxPenWidthMm || (pen < 0 && !first))
      return false;
    first = false;
    if (pen < 0)
      result.width.fill(static_cast<float>(mm));
    else
      result.width[pen] = static_cast<float>(mm);
  }
  pens = result;
  why.clear();
  return true;
}

bool ParsePenColours(const char* text, PenControls& pens, std::string& why) {
  why = "Option -F" + std::string(text) +
        ": Stiftfarben, alle Stifte (-Fblack) oder je Stift 0 bis 255 (-F4=black,2=#c00000); "
        "Farben: black white red green blue cyan magenta yellow orange grey oder RRGGBB!";
  if (*text == '\0') return false;
  PenControls result = pens;
  bool first = true;
  for (const std::string& item : split(text, ',')) {
    int pen = 0;
    std::string value;
    std::array<float, 3> rgb{};
    if (!split_pen(item, pen, value) || !read_colour(value, rgb) || (pen < 0 && !first))
      return false;
    first = false;
    for (int n = pen < 0 ? 1 : pen; n <= (pen < 0 ? kPenCount - 1 : pen); ++n) {
      result.colour[n] = rgb;
      result.hasColour[n] = true;
    }
  }
  pens = result;
  why.clear();
  return true;
}

bool ParseTurn(const char* text, int& turn, std::string& why) {
  for (int t : {0, 90, 180, 270}) {
    if (std::to_string(t) == text) {
      turn = t;
      why.clear();
      return true;
    }
  }
  why = "Option -R" + std::string(text) + ": Drehung 0, 90, 180 oder 270 Grad (-R90)!";
  return false;
}

bool ParsePictureSize(const char* text, PaperChoice& paper, std::string& why) {
  why = "Option -M" + std::string(text) +
        ": Bildgroesse in mm, BREITExHOEHE, BREITE oder xHOEHE, je ueber 0 bis 35000 "
        "(-M200x150)!";
  std::string t = text;
  for (char& c : t)
    if (c == 'X') c = 'x';
  const std::size_t x = t.find('x');
  const std::string wText = t.substr(0, x);
  const std::string hText = x == std::string::npos ? "" : t.substr(x + 1);
  if (x != std::string::npos && hText.empty()) return false;
  if (wText.empty() && hText.empty()) return false;
  double w = 0, h = 0;
  if (!wText.empty() && (!read_number(wText, w) || w <= 0 || w > kMaxPictureMm)) return false;
  if (!hText.empty() && (!read_number(hText, h) || h <= 0 || h > kMaxPictureMm)) return false;
  paper.boxWidth = w * kPaperPtPerMm;
  paper.boxHeight = h * kPaperPtPerMm;
  why.clear();
  return true;
}

bool ParsePageRange(const char* text, PageRange& pages, std::string& why) {
  why = "Option -n" + std::string(text) +
        ": Seiten ab 1, N, ERSTE:LETZTE, ERSTE: oder :LETZTE (-n2:3)!";
  std::string t = text;
  std::size_t sep = t.find(':');
  if (sep == std::string::npos) sep = t.find('-');
  long first = 1, last = 0;
  if (sep == std::string::npos) {
    if (!read_count(t, kMaxPage, first) || first < 1) return false;
    last = first;
  } else {
    const std::string a = t.substr(0, sep), b = t.substr(sep + 1);
    if (a.empty() && b.empty()) return false;
    if (!a.empty() && (!read_count(a, kMaxPage, first) || first < 1)) return false;
    if (!b.empty() && (!read_count(b, kMaxPage, last) || last < 1)) return false;
    if (last != 0 && last < first) return false;
  }
  pages.first = static_cast<int>(first);
  pages.last = static_cast<int>(last);
  why.clear();
  return true;
}
