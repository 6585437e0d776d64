// PNG encoding of the drawn pages. A page of lines and text on white holds
// few colours, most of its pixels white: written as palette indices it
// takes a third of the bytes of RGB before compression, and the rows need
// no filter, which costs libpng's adaptive filter search nothing.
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

// The page's colours as at most 256 palette entries and each pixel's index.
// A page with more colours keeps its 256 most frequent ones (white, the
// pens' colours and their commonest anti-aliasing shades) and draws every
// rarer shade as the nearest of them.
class Palette {
 public:
  void Index(const unsigned char* data, int width, int height, int stride,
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
    lossless_ = all.size() <= 256;
    if (!lossless_) {
      std::partial_sort(all.begin(), all.begin() + 256, all.end(),
                        [](const Entry* a, const Entry* b) {
                          return a->count != b->count ? a->count > b->count : a->colour < b->colour;
                        });
    }
    const std::size_t kept = lossless_ ? all.size() : 256;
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
  }

  const std::vector<std::uint32_t>& Colours() const { return colours_; }
  /// False when some colours were drawn as a nearby one.
  bool Lossless() const { return lossless_; }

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

  int Nearest(std::uint32_t c) const {
    int best = 0;
    long best_d = -1;
    for (std::size_t k = 0; k < colours_.size(); ++k) {
      const long dr = static_cast<long>((c >> 16) & 0xFF) - static_cast<long>((colours_[k] >> 16) & 0xFF);
      const long dg = static_cast<long>((c >> 8) & 0xFF) - static_cast<long>((colours_[k] >> 8) & 0xFF);
      const long db = static_cast<long>(c & 0xFF) - static_cast<long>(colours_[k] & 0xFF);
      const long d = dr * dr + dg * dg + db * db;
      if (best_d < 0 || d < best_d) {
        best_d = d;
        best = static_cast<int>(k);
      }
    }
    return best;
  }

  std::vector<Entry> table_;
  std::size_t used_ = 0;
  std::vector<std::uint32_t> colours_;
  bool lossless_ = true;
};

void write_data(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, file) != length) png_error(png, "write error");
}

void flush_data(png_structp) {}

// What one PNG file holds.
struct PngPage {
  png_uint_32 width = 0, height = 0;
  int depth = 8;
  png_uint_32 dotsPerMetre = 0;
  std::vector<png_color> palette;
  const unsigned char* indices = nullptr;  // width bytes a row
};

void write_rows(png_structp png, png_infop info, const PngPage& page) {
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
  palette.Index(data, width, height, stride, indices);
  PngPage page;
  page.width = static_cast<png_uint_32>(width);
  page.height = static_cast<png_uint_32>(height);
  for (const std::uint32_t c : palette.Colours()) {
    page.palette.push_back(png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8),
                                     static_cast<png_byte>(c)});
  }
  // Pages of a few colours take fewer bits a pixel.
  const std::size_t n = page.palette.size();
  page.depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
  page.dotsPerMetre = static_cast<png_uint_32>(std::lround(dpi / 0.0254));
  page.indices = indices.data();
  return write_png(page, file);
}
