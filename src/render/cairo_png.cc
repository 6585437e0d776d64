// PNG encoding of the drawn pages. A page of lines and text on white holds
// few colours, most of its pixels white: written as palette indices it
// takes a third of the bytes of RGB before compression, and the rows need
// no filter.
//
// Anti-aliased edges where lines of several colours cross give a page
// thousands of colours (a page of crossing lines in eight pens hundreds of
// thousands), nearly all of them blends a pixel or two wide along some
// edge. Such a page keeps its 256 most frequent colours and shows each
// other shade as the kept colour nearest to it. A colour beyond the 256
// that covers more than a ten-thousandth of the page in runs of several
// pixels is no edge but something drawn in it (a cell raster of a fine
// colour scale, say): that page is written as RGB, every pixel as drawn.
//
// The file is put together here, chunk by chunk. Palette rows go through
// zlib's run-length matching a row at a time; RGB rows, where the build has
// libdeflate, are compressed by it in one piece (in half the time of zlib's
// fastest level, and smaller).
#include "render/cairo_png.h"

#include <zlib.h>
#ifdef KORVID_HAVE_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// A page of this many pixels may show a colour as a nearby one where the
// colour covers at most one of them, or where it lies in runs shorter than
// kAreaRun pixels on the average (an edge, not an area).
constexpr std::uint64_t kPixelsPerRareShade = 10000;
constexpr std::uint64_t kAreaRun = 4;

// Rows of either kind compress best unfiltered: the differences of a
// filter turn an edge's few shades into many values. On pages of crossing
// lines, Up made RGB rows 16 % larger. Run-length matching (Z_RLE) finds
// what palette rows hold, white runs and repeated shades, faster than
// zlib's or libdeflate's searches, and in fewer bytes on most pages.
constexpr int kPaletteLevel = 6;
constexpr int kRgbLevel = 4;      // libdeflate's
constexpr int kZlibRgbLevel = 1;  // without libdeflate
// RGB rows are compressed in one piece by libdeflate up to this many bytes
// (an A4 page at 250 dpi), held twice, as rows and compressed; larger pages
// go through zlib a row at a time, so that memory stays within a band's.
constexpr std::size_t kWholeBufferLimit = std::size_t{24} << 20;
constexpr std::size_t kIdatPiece = std::size_t{1} << 20;

constexpr unsigned char kFilterNone = 0;

const std::uint32_t* row_of(const unsigned char* data, int stride, int y) {
  return reinterpret_cast<const std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
}

// Pixels from x on that repeat row[x] word for word (the unused byte
// included: pixels that differ only there make runs of their own).
int run_at(const std::uint32_t* row, int x, int width) {
  const std::uint32_t c = row[x];
  int end = x + 1;
  while (end < width && row[end] == c) ++end;
  return end - x;
}

// The page's colours as at most 256 palette entries, and each colour's index.
class Palette {
 public:
  /// Counts every colour of the rows, how often it occurs and in how many
  /// runs; runs of one colour (white above all) take one look-up.
  void Count(const unsigned char* data, int width, int rows, int stride) {
    for (int y = 0; y < rows; ++y) {
      const std::uint32_t* row = row_of(data, stride, y);
      int x = 0;
      while (x < width) {
        const int run = run_at(row, x, width);
        Entry& e = Slot(row[x] & 0xFFFFFFu);
        e.count += static_cast<std::uint32_t>(run);
        ++e.runs;
        x += run;
      }
    }
  }

  /// Keeps the colours counted in a page of `pixels`; false when a colour
  /// that does not fit 256 entries is an area of the page rather than an
  /// edge shade (see above).
  bool Choose(std::uint64_t pixels) {
    std::vector<Entry*> all;
    all.reserve(used_);
    for (Entry& e : table_)
      if (e.count != 0) all.push_back(&e);
    const bool exact = all.size() <= 256;
    if (!exact) {
      std::partial_sort(all.begin(), all.begin() + 256, all.end(),
                        [](const Entry* a, const Entry* b) {
                          return a->count != b->count ? a->count > b->count : a->colour < b->colour;
                        });
      for (auto it = all.begin() + 256; it != all.end(); ++it) {
        const Entry& e = **it;
        if (e.count > pixels / kPixelsPerRareShade && e.count >= kAreaRun * e.runs) return false;
      }
    }
    const std::size_t kept = exact ? all.size() : 256;
    for (std::size_t k = 0; k < kept; ++k) colours_.push_back(all[k]->colour);
    // The kept colours in a table of their own, small enough to stay in
    // the cache while the rows are indexed; the table of every colour goes.
    std::vector<Entry>().swap(table_);
    bits_ = 10;
    used_ = 0;
    for (std::size_t k = 0; k < kept; ++k) {
      Entry& e = Slot(colours_[k]);
      e.count = 1;
      e.runs = static_cast<std::uint32_t>(k);
    }
    if (!exact) cells_.assign(std::size_t{1} << 15, -1);
    return true;
  }

  const std::vector<std::uint32_t>& Colours() const { return colours_; }

  /// The palette index of every pixel of a row, after Build.
  void IndexRow(const std::uint32_t* row, int width, unsigned char* out) {
    int x = 0;
    while (x < width) {
      const int run = run_at(row, x, width);
      std::memset(out + x, Index(row[x] & 0xFFFFFFu), static_cast<std::size_t>(run));
      x += run;
    }
  }

 private:
  struct Entry {
    std::uint32_t colour = 0;
    std::uint32_t count = 0;  // pixels; 0: the slot is free
    std::uint32_t runs = 0;   // while counting; in the table of kept colours, the index
  };

  // A kept colour's index, or the kept colour nearest to a shade.
  int Index(std::uint32_t c) {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = Home(c); table_[slot].count != 0; slot = (slot + 1) & mask) {
      if (table_[slot].colour == c) return static_cast<int>(table_[slot].runs);
    }
    return NearestOfCell(c);
  }

  // Fibonacci hashing: the top bits of the product, where every bit of the
  // colour counts (the low bits would see only the low bits of blue and
  // green, and shades of one hue would queue for the same slots).
  std::size_t Home(std::uint32_t c) const { return (c * 2654435761u) >> (32 - bits_); }

  // Open addressing, grown at three quarters full: a smaller table stays
  // in the cache better than a less crowded one.
  Entry& Slot(std::uint32_t c) {
    if (table_.empty()) table_.resize(std::size_t{1} << bits_);
    for (;;) {
      const std::size_t mask = table_.size() - 1;
      std::size_t slot = Home(c);
      while (table_[slot].count != 0 && table_[slot].colour != c) slot = (slot + 1) & mask;
      if (table_[slot].count != 0) return table_[slot];
      if (4 * (used_ + 1) <= 3 * table_.size()) {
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
    ++bits_;
    const std::size_t mask = table_.size() - 1;
    for (const Entry& e : old) {
      if (e.count == 0) continue;
      std::size_t slot = Home(e.colour);
      while (table_[slot].count != 0) slot = (slot + 1) & mask;
      table_[slot] = e;
    }
  }

  static int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

  // The kept colour nearest to the middle of c's cell of 8 x 8 x 8 colours,
  // found once a cell: a page of crossing lines has hundreds of thousands
  // of shades, and a shade moves by at most 4 steps a channel.
  std::int16_t NearestOfCell(std::uint32_t c) {
    const std::size_t cell = ((c >> 9) & 0x7C00u) | ((c >> 6) & 0x3E0u) | ((c >> 3) & 0x1Fu);
    std::int16_t& index = cells_[cell];
    if (index < 0) index = Nearest((c & 0xF8F8F8u) | 0x040404u);
    return index;
  }

  // The kept colour nearest to c: least sum of squares.
  std::int16_t Nearest(std::uint32_t c) const {
    std::size_t best = 0;
    int bestDistance = -1;
    const int r = Channel(c, 16), g = Channel(c, 8), b = Channel(c, 0);
    for (std::size_t k = 0; k < colours_.size(); ++k) {
      const std::uint32_t kc = colours_[k];
      const int dr = r - Channel(kc, 16), dg = g - Channel(kc, 8), db = b - Channel(kc, 0);
      const int d = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || d < bestDistance) {
        bestDistance = d;
        best = k;
      }
    }
    return static_cast<std::int16_t>(best);
  }

  std::vector<Entry> table_;
  int bits_ = 10;  // of the table's size
  std::size_t used_ = 0;
  std::vector<std::uint32_t> colours_;
  std::vector<std::int16_t> cells_;  // kept colour of a 5-bit cell, -1 not yet known
};

void put_be32(unsigned char* at, std::uint32_t v) {
  at[0] = static_cast<unsigned char>(v >> 24);
  at[1] = static_cast<unsigned char>(v >> 16);
  at[2] = static_cast<unsigned char>(v >> 8);
  at[3] = static_cast<unsigned char>(v);
}

// The PNG file: signature and chunks, each with its CRC.
class PngFile {
 public:
  explicit PngFile(std::FILE* file) : file_(file) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Write(kSignature, sizeof kSignature);
  }

  void Chunk(const char* type, const unsigned char* data, std::size_t size) {
    unsigned char head[8];
    put_be32(head, static_cast<std::uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    Write(head, sizeof head);
    if (size != 0) Write(data, size);
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
    if (size != 0) crc = crc32_z(crc, data, size);
    unsigned char tail[4];
    put_be32(tail, static_cast<std::uint32_t>(crc));
    Write(tail, sizeof tail);
  }

  // Compressed rows, in chunks of at most kIdatPiece bytes.
  void Idat(const unsigned char* data, std::size_t size) {
    for (std::size_t at = 0; at < size; at += kIdatPiece) {
      Chunk("IDAT", data + at, std::min(kIdatPiece, size - at));
    }
  }

  bool ok() const { return ok_; }

 private:
  void Write(const void* data, std::size_t size) {
    if (ok_ && std::fwrite(data, 1, size, file_) != size) ok_ = false;
  }

  std::FILE* file_;
  bool ok_ = true;
};

// Rows in, the zlib stream of them out: collected and compressed in one
// piece by libdeflate, or through zlib's stream as they come.
class RowCompressor {
 public:
  RowCompressor(PngFile& png, std::size_t total, bool palette) : png_(png) {
#ifdef KORVID_HAVE_LIBDEFLATE
    if (!palette && total <= kWholeBufferLimit) {
      whole_ = true;
      raw_.reserve(total);
      return;
    }
#else
    (void)total;
#endif
    ok_ = deflateInit2(&z_, palette ? kPaletteLevel : kZlibRgbLevel, Z_DEFLATED, 15, 9,
                       palette ? Z_RLE : Z_DEFAULT_STRATEGY) == Z_OK;
    out_.resize(kIdatPiece);
  }

  ~RowCompressor() {
    if (!whole_ && ok_) deflateEnd(&z_);
  }
  RowCompressor(const RowCompressor&) = delete;
  RowCompressor& operator=(const RowCompressor&) = delete;

  void Row(const unsigned char* row, std::size_t size) {
    if (whole_) {
      raw_.insert(raw_.end(), row, row + size);
    } else {
      Stream(row, size, Z_NO_FLUSH);
    }
  }

  /// The rest of the stream; false when compression failed.
  bool Finish() {
    if (whole_) {
#ifdef KORVID_HAVE_LIBDEFLATE
      libdeflate_compressor* c = libdeflate_alloc_compressor(kRgbLevel);
      if (c == nullptr) return false;
      std::vector<unsigned char> packed(libdeflate_zlib_compress_bound(c, raw_.size()));
      const std::size_t size =
          libdeflate_zlib_compress(c, raw_.data(), raw_.size(), packed.data(), packed.size());
      libdeflate_free_compressor(c);
      if (size == 0) return false;
      png_.Idat(packed.data(), size);
      return true;
#endif
    }
    Stream(nullptr, 0, Z_FINISH);
    return ok_;
  }

 private:
  void Stream(const unsigned char* data, std::size_t size, int flush) {
    if (!ok_) return;
    z_.next_in = const_cast<Bytef*>(data);
    z_.avail_in = static_cast<uInt>(size);
    for (;;) {
      z_.next_out = out_.data();
      z_.avail_out = static_cast<uInt>(out_.size());
      const int status = deflate(&z_, flush);
      if (status == Z_STREAM_ERROR) {
        ok_ = false;
        return;
      }
      const std::size_t have = out_.size() - z_.avail_out;
      if (have != 0) png_.Idat(out_.data(), have);
      if (flush == Z_FINISH ? status == Z_STREAM_END : z_.avail_out != 0) return;
    }
  }

  PngFile& png_;
  bool whole_ = false;
  bool ok_ = true;
  std::vector<unsigned char> raw_;  // whole: every row with its filter byte
  z_stream z_{};
  std::vector<unsigned char> out_;  // streamed: one piece of output
};

void header(PngFile& png, int width, int height, int depth, int colourType) {
  unsigned char ihdr[13] = {};
  put_be32(ihdr, static_cast<std::uint32_t>(width));
  put_be32(ihdr + 4, static_cast<std::uint32_t>(height));
  ihdr[8] = static_cast<unsigned char>(depth);
  ihdr[9] = static_cast<unsigned char>(colourType);
  png.Chunk("IHDR", ihdr, sizeof ihdr);
}

void resolution(PngFile& png, double dpi) {
  unsigned char phys[9] = {};
  const auto dotsPerMetre = static_cast<std::uint32_t>(std::lround(dpi / 0.0254));
  put_be32(phys, dotsPerMetre);
  put_be32(phys + 4, dotsPerMetre);
  phys[8] = 1;  // the metre
  png.Chunk("pHYs", phys, sizeof phys);
}

}  // namespace

// --- The writer --------------------------------------------------------------

struct PngPageWriter::Impl {
  Impl(int w, int h, double d, std::FILE* f) : width(w), height(h), dpi(d), png(f) {}

  // The header, and how the rows go out, once the colours are known.
  void Begin() {
    begun = true;
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    // A count of a colour's pixels fits 32 bits on every page cairo draws.
    indexed = counted && pixels <= 0xFFFFFFFFu && palette.Choose(pixels);
    const std::size_t w = static_cast<std::size_t>(width);
    if (indexed) {
      const std::vector<std::uint32_t>& colours = palette.Colours();
      // Pages of a few colours take fewer bits a pixel.
      const std::size_t n = colours.size();
      depth = n <= 2 ? 1 : n <= 4 ? 2 : n <= 16 ? 4 : 8;
      header(png, width, height, depth, 3);
      std::vector<unsigned char> plte;
      for (const std::uint32_t c : colours) {
        plte.push_back(static_cast<unsigned char>(c >> 16));
        plte.push_back(static_cast<unsigned char>(c >> 8));
        plte.push_back(static_cast<unsigned char>(c));
      }
      png.Chunk("PLTE", plte.data(), plte.size());
      rowBytes = 1 + (w * static_cast<std::size_t>(depth) + 7) / 8;
      indices.resize(w);
    } else {
      header(png, width, height, 8, 2);
      rowBytes = 1 + 3 * w;
    }
    resolution(png, dpi);
    line.assign(rowBytes, kFilterNone);
    rows = std::make_unique<RowCompressor>(png, rowBytes * static_cast<std::size_t>(height),
                                           indexed);
  }

  void PaletteRow(const std::uint32_t* row) {
    const std::size_t w = static_cast<std::size_t>(width);
    palette.IndexRow(row, width, indices.data());
    if (depth == 8) {
      std::memcpy(line.data() + 1, indices.data(), w);
    } else {
      const int perByte = 8 / depth;
      std::fill(line.begin() + 1, line.end(), 0);
      for (std::size_t x = 0; x < w; ++x) {
        const int shift = 8 - depth * (1 + static_cast<int>(x % static_cast<std::size_t>(perByte)));
        line[1 + x / static_cast<std::size_t>(perByte)] |=
            static_cast<unsigned char>(indices[x] << shift);
      }
    }
    rows->Row(line.data(), rowBytes);
  }

  void RgbRow(const std::uint32_t* row) {
    const std::size_t w = static_cast<std::size_t>(width);
    for (std::size_t x = 0; x < w; ++x) {
      line[1 + 3 * x] = static_cast<unsigned char>(row[x] >> 16);
      line[2 + 3 * x] = static_cast<unsigned char>(row[x] >> 8);
      line[3 + 3 * x] = static_cast<unsigned char>(row[x]);
    }
    rows->Row(line.data(), rowBytes);
  }

  int width, height;
  double dpi;
  PngFile png;
  Palette palette;
  bool counted = false;  // rows went through Count
  bool begun = false;
  bool indexed = false;
  int depth = 8;
  int written = 0;  // rows
  std::size_t rowBytes = 0;
  std::vector<unsigned char> indices, line;
  std::unique_ptr<RowCompressor> rows;
};

PngPageWriter::PngPageWriter(int width, int height, double dpi, std::FILE* file)
    : impl_(file != nullptr && width > 0 && height > 0
                ? std::make_unique<Impl>(width, height, dpi, file)
                : nullptr) {}

PngPageWriter::~PngPageWriter() = default;

void PngPageWriter::Count(const unsigned char* data, int rows, int stride) {
  if (impl_ == nullptr || impl_->begun || rows <= 0) return;
  impl_->counted = true;
  impl_->palette.Count(data, impl_->width, rows, stride);
}

void PngPageWriter::Write(const unsigned char* data, int rows, int stride) {
  if (impl_ == nullptr || rows <= 0) return;
  Impl& w = *impl_;
  if (!w.begun) w.Begin();
  for (int y = 0; y < rows && w.written < w.height; ++y, ++w.written) {
    const std::uint32_t* row = row_of(data, stride, y);
    if (w.indexed) {
      w.PaletteRow(row);
    } else {
      w.RgbRow(row);
    }
  }
}

bool PngPageWriter::Finish() {
  if (impl_ == nullptr || !impl_->begun || impl_->written != impl_->height) return false;
  if (!impl_->rows->Finish()) return false;
  impl_->png.Chunk("IEND", nullptr, 0);
  return impl_->png.ok();
}

bool WritePngPage(const unsigned char* data, int width, int height, int stride, double dpi,
                  std::FILE* file) {
  PngPageWriter png(width, height, dpi, file);
  png.Count(data, height, stride);
  png.Write(data, height, stride);
  return png.Finish();
}
