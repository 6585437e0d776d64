// PNG encoding of the drawn pages. A page of lines and text on white holds
// few colours, most of its pixels white: written as palette indices it
// takes a third of the bytes of RGB before compression, and the rows need
// no filter, which costs libpng's adaptive filter search nothing.
//
// Anti-aliased edges where lines of several colours cross give most pages
// a few thousand colours, nearly all of them shades of a few dozen pixels
// each along some edge. Such a page keeps its 256 most frequent colours and
// shows each rarer shade as the nearest of them. Where a colour beyond the
// 256 covers more than a ten-thousandth of the page, it is no edge shade
// but something drawn in it (a cell raster of a fine colour scale, say):
// that page is written as RGB, every pixel as drawn.
#include "render/cairo_png.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A page of this many pixels may show a colour as a nearby one where the
// colour covers at most one of them.
constexpr std::uint64_t kPixelsPerRareShade = 10000;

// The page's colours as at most 256 palette entries and each pixel's index.
class Palette {
 public:
  /// False, with no indices, when a colour that does not fit 256 entries
  /// covers more than the page's pixels / kPixelsPerRareShade.
  bool Index(const unsigned char* data, int width, int height, int stride,
             std::vector<unsigned char>& indices) {
    // Pass 1: every colour and how often it occurs; runs of one colour
    // (white above all) are counted without a look-up per pixel.
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* row = Row(data, stride, y);
      int x = 0;
      while (x < width) {
        const int run = Run(row, x, width);
        Slot(row[x] & 0xFFFFFFu).count += static_cast<std::uint64_t>(run);
        x += run;
      }
    }
    std::vector<Entry*> all;
    for (Entry& e : table_)
      if (e.count != 0) all.push_back(&e);
    const bool exact = all.size() <= 256;
    if (!exact) {
      std::partial_sort(all.begin(), all.begin() + 256, all.end(),
                        [](const Entry* a, const Entry* b) {
                          return a->count != b->count ? a->count > b->count : a->colour < b->colour;
                        });
    }
    const std::size_t kept = exact ? all.size() : 256;
    const std::uint64_t pixels = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (!exact) {
      // The partial sort leaves the rest in no order.
      const Entry* largest = *std::max_element(
          all.begin() + 256, all.end(), [](const Entry* a, const Entry* b) { return a->count < b->count; });
      if (largest->count > pixels / kPixelsPerRareShade) return false;
    }
    for (std::size_t k = 0; k < kept; ++k) {
      all[k]->index = static_cast<int>(k);
      colours_.push_back(all[k]->colour);
    }
    for (std::size_t k = kept; k < all.size(); ++k) all[k]->index = Nearest(all[k]->colour);
    // Pass 2: the indices.
    indices.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    unsigned char* out = indices.data();
    for (int y = 0; y < height; ++y) {
      const std::uint32_t* row = Row(data, stride, y);
      int x = 0;
      while (x < width) {
        const int run = Run(row, x, width);
        std::memset(out, Slot(row[x] & 0xFFFFFFu).index, static_cast<std::size_t>(run));
        out += run;
        x += run;
      }
    }
    return true;
  }

  const std::vector<std::uint32_t>& Colours() const { return colours_; }

 private:
  struct Entry {
    std::uint32_t colour = 0;
    std::uint64_t count = 0;
    int index = 0;
  };

  static const std::uint32_t* Row(const unsigned char* data, int stride, int y) {
    return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
  }

  // Pixels from x on that repeat row[x] word for word (the unused byte
  // included: pixels that differ only there make runs of their own).
  static int Run(const std::uint32_t* row, int x, int width) {
    const std::uint32_t c = row[x];
    int end = x + 1;
    while (end < width && row[end] == c) ++end;
    return end - x;
  }

  // Open addressing, grown at half full.
  Entry& Slot(std::uint32_t c) {
    if (table_.empty()) table_.resize(1024);
    for (;;) {
      const std::size_t mask = table_.size() - 1;
      std::size_t slot = (c * 2654435761u) & mask;
      while (table_[slot].count != 0 && table_[slot].colour != c) slot = (slot + 1) & mask;
      if (table_[slot].count != 0) return table_[slot];
      if (2 * (used_ + 1) <= table_.size()) {
        ++used_;
        table_[slot].colour = c;
        return table_[slot];
      }
      Grow();
    }
  }

  void Grow() {
    std::vector<Entry> old(table_.size() * 2);
    old.swap(table_);
    const std::size_t mask = table_.size() - 1;
    for (const Entry& e : old) {
      if (e.count == 0) continue;
      std::size_t slot = (e.colour * 2654435761u) & mask;
      while (table_[slot].count != 0) slot = (slot + 1) & mask;
      table_[slot] = e;
    }
  }

  static int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

  // The kept colour nearest to c: least sum of squares.
  int Nearest(std::uint32_t c) const {
    int best = 0;
    long bestDistance = -1;
    for (std::size_t k = 0; k < colours_.size(); ++k) {
      long d = 0;
      for (const int at : {16, 8, 0}) {
        const long step = Channel(c, at) - Channel(colours_[k], at);
        d += step * step;
      }
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = static_cast<int>(k);
      }
    }
    return best;
  }

  std::vector<Entry> table_;
  std::size_t used_ = 0;
  std::vector<std::uint32_t> colours_;
};

void write_data(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, file) != length) png_error(png, "write error");
}

void flush_data(png_structp) {}

// What one PNG file holds: palette indices, or cairo's pixels as RGB.
struct PngPage {
  png_uint_32 width = 0, height = 0;
  int depth = 8;
  png_uint_32 dotsPerMetre = 0;
  std::vector<png_color> palette;
  const unsigned char* indices = nullptr;  // width bytes a row
  const unsigned char* pixels = nullptr;   // cairo's RGB24, `stride` bytes a row
  int stride = 0;
};

// Rows of RGB take libpng's own filter choice, which suits the gradients
// and edges that need so many colours.
void write_rgb_rows(png_structp png, png_infop info, const PngPage& page) {
  png_set_IHDR(png, info, page.width, page.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_pHYs(png, info, page.dotsPerMetre, page.dotsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  std::vector<png_byte> row(3 * static_cast<std::size_t>(page.width));
  for (png_uint_32 y = 0; y < page.height; ++y) {
    const unsigned char* line = page.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(page.stride);
    for (png_uint_32 x = 0; x < page.width; ++x) {
      std::uint32_t c = 0;
      std::memcpy(&c, line + 4 * static_cast<std::size_t>(x), sizeof c);
      row[3 * x] = static_cast<png_byte>(c >> 16);
      row[3 * x + 1] = static_cast<png_byte>(c >> 8);
      row[3 * x + 2] = static_cast<png_byte>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
}

void write_rows(png_structp png, png_infop info, const PngPage& page) {
  if (page.pixels != nullptr) {
    write_rgb_rows(png, info, page);
    return;
  }
  // Rows of indices are best left unfiltered: a filter's differences of
  // palette numbers mean nothing. Run-length matching finds what a page of
  // lines has to offer, white runs and repeated shades, in less time than
  // the default search, and in fewer bytes here.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_strategy(png, Z_RLE);
  png_set_IHDR(png, info, page.width, page.height, page.depth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_set_PLTE(png, info, page.palette.data(), static_cast<int>(page.palette.size()));
  png_set_pHYs(png, info, page.dotsPerMetre, page.dotsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  if (page.depth < 8) png_set_packing(png);
  for (png_uint_32 y = 0; y < page.height; ++y) {
    png_write_row(png, page.indices + static_cast<std::size_t>(y) * page.width);
  }
  png_write_end(png, info);
}

// libpng reports errors by longjmp: nothing here lives across it but the
// two pointers that are set before.
bool write_png(const PngPage& page, std::FILE* file) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, file, write_data, flush_data);
  write_rows(png, info, page);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePngPage(const unsigned char* data, int width, int height, int stride, double dpi,
                  std::FILE* file) {
  if (file == nullptr || width <= 0 || height <= 0) return false;
  Palette palette;
  std::vector<unsigned char> indices;
  PngPage page;
  page.width = static_cast<png_uint_32>(width);
  page.height = static_cast<png_uint_32>(height);
  page.dotsPerMetre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  if (!palette.Index(data, width, height, stride, indices)) {
    page.pixels = data;
    page.stride = stride;
    return write_png(page, file);
  }
  for (const std::uint32_t c : palette.Colours()) {
    page.palette.push_back(png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                                     static_cast<png_byte>(c)});
  }
  // Pages of a few colours take fewer bits a pixel.
  const std::size_t n = page.palette.size();
  page.depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  page.indices = indices.data();
  return write_png(page, file);
}
