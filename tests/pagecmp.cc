// Compares two renderings of one page, pixel by pixel.
//
// usage: korvid_pagecmp REFERENCE.png CANDIDATE.png
//
// Both pictures are laid on white, reduced to grey and blurred by a 3 x 3
// box so that anti-aliasing does not count. The page passes when at most 2 %
// of its pixels differ by more than 48 grey levels, and when both pages are
// inked or both are empty: a blank page never stands in for a drawn one.
// Both renderings are expected at the same resolution (150 dpi for A4
// unless the test run chooses another). A reference whose sides are the
// candidate's the other way round (a landscape plot, turned on the
// PostScript page's portrait sheet) is turned a quarter counterclockwise
// first, so that it stands as on the screen formats' landscape sheet.
// Prints one line "differing=<percent> ink=<ref>/<candidate> size=WxH".
// Exit status: 0 pass, 1 fail, 2 unreadable pictures.
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kLevel = 48;            // grey levels that count as a difference
constexpr double kMaxDiffering = 2.0;  // percent of the page
constexpr int kInk = 250;             // darker than this is ink (any visible mark)
// A page with fewer inked pixels than this is empty: one or two pixels are
// the dot that Ghostscript paints for a zero-sized fill, not a drawing.
constexpr long kInkedPixels = 5;
constexpr int kSizeSlack = 2;         // pixels of page size that may differ

struct Grey {
  int width = 0, height = 0;
  std::vector<int> level;  // 0 black .. 255 white
  long ink = 0;
};

bool load(const char* path, Grey& out) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  // Whatever the PNG's format, paint it onto white in one known format.
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(flat);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(flat);
  const unsigned char* data = cairo_image_surface_get_data(flat);
  const int stride = cairo_image_surface_get_stride(flat);
  out.width = w;
  out.height = h;
  out.level.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 255);
  for (int y = 0; y < h; ++y) {
    const auto* row = reinterpret_cast<const unsigned int*>(data + static_cast<long>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const unsigned int p = row[x];
      const unsigned int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      const int grey = static_cast<int>((299 * r + 587 * g + 114 * b + 500) / 1000);
      out.level[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
                static_cast<std::size_t>(x)] = grey;
      if (grey < kInk) ++out.ink;
    }
  }
  cairo_surface_destroy(flat);
  cairo_surface_destroy(s);
  return true;
}

// 3 x 3 box blur over the first w x h pixels, edges clamped.
std::vector<int> blur(const Grey& g, int w, int h) {
  std::vector<int> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  auto at = [&g](int x, int y) {
    return g.level[static_cast<std::size_t>(y) * static_cast<std::size_t>(g.width) +
                   static_cast<std::size_t>(x)];
  };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sum = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          int xx = x + dx, yy = y + dy;
          if (xx < 0) xx = 0;
          if (yy < 0) yy = 0;
          if (xx >= w) xx = w - 1;
          if (yy >= h) yy = h - 1;
          sum += at(xx, yy);
        }
      }
      out[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) +
          static_cast<std::size_t>(x)] = sum / 9;
    }
  }
  return out;
}

// The page turned a quarter counterclockwise: a landscape plot lies turned
// on the PostScript page's portrait sheet and stands upright on a screen
// format's landscape sheet.
Grey turned_left(const Grey& g) {
  Grey out;
  out.width = g.height;
  out.height = g.width;
  out.ink = g.ink;
  out.level.resize(g.level.size());
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      out.level[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                static_cast<std::size_t>(x)] =
          g.level[static_cast<std::size_t>(x) * static_cast<std::size_t>(g.width) +
                  static_cast<std::size_t>(g.width - 1 - y)];
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvid_pagecmp REFERENCE.png CANDIDATE.png\n");
    return 2;
  }
  Grey ref, cand;
  if (!load(argv[1], ref)) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  if (!load(argv[2], cand)) {
    std::fprintf(stderr, "cannot read %s\n", argv[2]);
    return 2;
  }
  const auto near = [](int a, int b) { return std::abs(a - b) <= kSizeSlack; };
  if (!(near(ref.width, cand.width) && near(ref.height, cand.height)) &&
      near(ref.width, cand.height) && near(ref.height, cand.width)) {
    ref = turned_left(ref);
  }
  const bool sizeOk = std::abs(ref.width - cand.width) <= kSizeSlack &&
                      std::abs(ref.height - cand.height) <= kSizeSlack;
  const int w = ref.width < cand.width ? ref.width : cand.width;
  const int h = ref.height < cand.height ? ref.height : cand.height;
  long differing = 0;
  if (w > 0 && h > 0) {
    const std::vector<int> a = blur(ref, w, h);
    const std::vector<int> b = blur(cand, w, h);
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (std::abs(a[i] - b[i]) > kLevel) ++differing;
    }
  }
  const double total = static_cast<double>(w) * h;
  const double percent = total > 0 ? 100.0 * static_cast<double>(differing) / total : 100.0;
  std::printf("differing=%.3f%% ink=%ld/%ld size=%dx%d/%dx%d\n", percent, ref.ink, cand.ink,
              ref.width, ref.height, cand.width, cand.height);
  const bool inkOk = (ref.ink >= kInkedPixels) == (cand.ink >= kInkedPixels);
  return (sizeOk && inkOk && percent <= kMaxDiffering) ? 0 : 1;
}
