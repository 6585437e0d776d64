// The PNG encoding of pages: exact colours where a page has at most 256,
// the nearest frequent colour for the edge shades of a page with more, RGB
// where a colour beyond 256 is an area of the page.
#ifdef KORVID_HAVE_CAIRO
#include "render/cairo_png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "render/file_canvas.h"

namespace {

struct Decoded {
  int width = 0, height = 0;
  int colourType = -1, depth = 0, paletteSize = 0;
  png_uint_32 dotsPerMetre = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB
};

// Writes the page through WritePngPage into a temporary file and reads it back.
Decoded round_trip(const std::vector<std::uint32_t>& page, int width, int height, double dpi) {
  Decoded d;
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return d;
  const bool written = WritePngPage(reinterpret_cast<const unsigned char*>(page.data()), width,
                                    height, width * 4, dpi, file);
  EXPECT_TRUE(written);
  std::rewind(file);
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    ADD_FAILURE() << "libpng cannot read the file";
    return Decoded{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  d.width = static_cast<int>(png_get_image_width(png, info));
  d.height = static_cast<int>(png_get_image_height(png, info));
  d.colourType = png_get_color_type(png, info);
  d.depth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  png_get_PLTE(png, info, &palette, &d.paletteSize);
  int unit = 0;
  png_uint_32 y_res = 0;
  png_get_pHYs(png, info, &d.dotsPerMetre, &y_res, &unit);
  png_set_expand(png);  // palette to RGB
  png_read_update_info(png, info);
  std::vector<unsigned char> row(png_get_rowbytes(png, info));
  for (int y = 0; y < d.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < d.width; ++x) {
      d.pixels.push_back((std::uint32_t{row[3 * x]} << 16) | (std::uint32_t{row[3 * x + 1]} << 8) |
                         row[3 * x + 2]);
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return d;
}

TEST(PngPageTest, FewColoursStayExactInFewBits) {
  const int w = 37, h = 5;  // rows that end inside a byte at 2 bits a pixel
  std::vector<std::uint32_t> page(w * h, 0xFFFFFFu);
  page[3] = 0xA80000u;
  page[w + 36] = 0x00A800u;
  // The unused byte of cairo's pixel does not count.
  page[2 * w + 5] = 0x7F0000A8u;
  page[2 * w + 6] = 0xFF0000A8u;
  const Decoded d = round_trip(page, w, h, 150);
  EXPECT_EQ(d.width, w);
  EXPECT_EQ(d.height, h);
  EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(d.paletteSize, 4);
  EXPECT_EQ(d.depth, 2);
  EXPECT_EQ(d.dotsPerMetre, 5906u);  // 150 / 0.0254 m
  ASSERT_EQ(d.pixels.size(), page.size());
  for (std::size_t i = 0; i < page.size(); ++i) EXPECT_EQ(d.pixels[i], page[i] & 0xFFFFFFu) << i;
}

TEST(PngPageTest, ColoursBeyond256) {
  // 400 x 50 pixels: a colour beyond the 256 that covers more than 2 of
  // them in runs of 4 pixels or more on the average is an area, wherever
  // it is among the other shades; shorter runs are an edge.
  const int w = 400, h = 50;
  struct Case {
    int pixelsPerShade;
    int run;        // pixels of a shade side by side, then a white one
    int wideShade;  // this shade covers 4 pixels in runs of wideRun; -1 none
    int wideRun;
    bool palette;
  };
  for (const Case c : {Case{1, 1, -1, 0, true}, Case{2, 2, -1, 0, true}, Case{3, 3, -1, 0, true},
                       Case{8, 2, -1, 0, true}, Case{8, 3, -1, 0, true}, Case{8, 4, -1, 0, false},
                       Case{1, 1, 0, 4, false}, Case{1, 1, 20, 4, false},
                       Case{1, 1, 39, 4, false}, Case{1, 1, 39, 3, true}}) {
    SCOPED_TRACE(testing::Message() << c.pixelsPerShade << " " << c.run << " " << c.wideShade
                                    << " " << c.wideRun);
    std::vector<std::uint32_t> page(w * h, 0xFFFFFFu);
    // 255 colours of 30 pixels each (with white the 256 most frequent),
    // then 40 shades, every one a step away from one of them.
    std::size_t at = 0;
    auto colour = [](int k) {
      return static_cast<std::uint32_t>(0x100000 * (k % 16) + 0x1000 * (k / 16) + 0x40);
    };
    for (int k = 0; k < 255; ++k)
      for (int n = 0; n < 30; ++n) page[at++] = colour(k);
    std::vector<std::size_t> shades;
    for (int k = 0; k < 40; ++k) {
      const bool wide = k == c.wideShade;
      const int cover = wide ? 4 : c.pixelsPerShade;
      const int run = wide ? c.wideRun : c.run;
      for (int n = 0; n < cover; ++n) {
        if (n > 0 && n % run == 0) ++at;  // stays white
        shades.push_back(at);
        page[at++] = colour(k * 6) + 2;  // blue 0x42 beside 0x40
      }
      ++at;
    }
    page[at++] = 0xFF000040u;  // colour(0); the unused byte does not count
    const Decoded d = round_trip(page, w, h, 300);
    EXPECT_EQ(d.colourType, c.palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(d.paletteSize, c.palette ? 256 : 0);
    EXPECT_EQ(d.depth, 8);
    EXPECT_EQ(d.dotsPerMetre, 11811u);  // 300 / 0.0254 m
    ASSERT_EQ(d.pixels.size(), page.size());
    std::size_t s = 0;
    for (std::size_t i = 0; i < page.size(); ++i) {
      const bool shade = s < shades.size() && i == shades[s];
      if (shade) ++s;
      // In the palette a shade is its frequent neighbour; in RGB itself.
      const std::uint32_t want = (page[i] & 0xFFFFFFu) - (shade && c.palette ? 2 : 0);
      EXPECT_EQ(d.pixels[i], want) << i;
    }
  }
}

TEST(PngPageTest, ManyShadesTakeTheNearestKeptColour) {
  // 255 colours of 40 pixels each, then a pixel of a colour of its own
  // everywhere else (55,000 shades): the kept colours stay exact, and a
  // shade comes back as a kept colour at most 14 steps (twice the reach of
  // a cell of 8 x 8 x 8 colours) farther from it than the nearest one.
  const int w = 256, h = 256;
  std::vector<std::uint32_t> page(w * h);
  std::vector<std::uint32_t> kept;
  for (std::uint32_t k = 0; k < 255; ++k)
    kept.push_back((k % 7 * 42) << 16 | (k / 7 % 7 * 42) << 8 | (k / 49 * 42));
  std::size_t at = 0;
  for (const std::uint32_t c : kept)
    for (int n = 0; n < 40; ++n) page[at++] = c;
  std::uint32_t seed = 12345;
  for (; at < page.size(); ++at) {
    seed = seed * 1664525u + 1013904223u;
    page[at] = seed >> 8;
  }
  auto distance = [](std::uint32_t a, std::uint32_t b) {
    double sum = 0;
    for (const int shift : {16, 8, 0}) {
      const double d = static_cast<double>((a >> shift) & 0xFF) - static_cast<double>((b >> shift) & 0xFF);
      sum += d * d;
    }
    return std::sqrt(sum);
  };
  const Decoded d = round_trip(page, w, h, 150);
  EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_PALETTE);
  ASSERT_EQ(d.pixels.size(), page.size());
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (i < 255 * 40) {
      EXPECT_EQ(d.pixels[i], page[i]) << i;
      continue;
    }
    double nearest = 1e9;
    for (const std::uint32_t c : kept) nearest = std::min(nearest, distance(c, page[i]));
    EXPECT_LE(distance(d.pixels[i], page[i]), nearest + 14) << i;
  }
}

TEST(PngPageTest, AreasOfManyColoursStayRgb) {
  // A fine colour scale in cells of 4 x 4 pixels: 1024 colours, each an
  // area, every pixel as drawn.
  const int w = 128, h = 128;
  std::vector<std::uint32_t> page(w * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      page[static_cast<std::size_t>(y * w + x)] =
          static_cast<std::uint32_t>(0x10000 * (x / 4 * 8) + 0x100 * (y / 4 * 8) + 0x55);
  const Decoded d = round_trip(page, w, h, 150);
  EXPECT_EQ(d.colourType, PNG_COLOR_TYPE_RGB);
  EXPECT_EQ(d.pixels, page);
}

TEST(PngPageTest, NoFileNoPage) {
  const std::vector<std::uint32_t> page(4, 0xFFFFFFu);
  EXPECT_FALSE(WritePngPage(reinterpret_cast<const unsigned char*>(page.data()), 2, 2, 8, 150,
                            nullptr));
}

std::string file_bytes(std::FILE* file) {
  std::string bytes;
  std::rewind(file);
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  return bytes;
}

// The page written whole, and through the writer in bands of `band` rows.
void expect_same_in_bands(const std::vector<std::uint32_t>& page, int w, int h, int band) {
  const auto* data = reinterpret_cast<const unsigned char*>(page.data());
  std::FILE* whole = std::tmpfile();
  std::FILE* banded = std::tmpfile();
  ASSERT_NE(whole, nullptr);
  ASSERT_NE(banded, nullptr);
  ASSERT_TRUE(WritePngPage(data, w, h, w * 4, 150, whole));
  {
    PngPageWriter png(w, h, 150, banded);
    for (int top = 0; top < h; top += band)
      png.Count(data + 4 * top * w, std::min(band, h - top), w * 4);
    for (int top = 0; top < h; top += band)
      png.Write(data + 4 * top * w, std::min(band, h - top), w * 4);
    EXPECT_TRUE(png.Finish());
  }
  EXPECT_EQ(file_bytes(banded), file_bytes(whole));
  std::fclose(whole);
  std::fclose(banded);
}

TEST(PngPageTest, RowsInBandsMakeTheSameFile) {
  const int w = 128, h = 100;
  // Few colours (palette), many shades of edges (the nearest kept colour),
  // an area of many colours (RGB); bands of 7 rows end inside the page.
  std::vector<std::uint32_t> few(w * h, 0xFFFFFFu), shades(w * h, 0xFFFFFFu), areas(w * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const auto at = static_cast<std::size_t>(y * w + x);
      if ((x + y) % 9 == 0) few[at] = 0x0000FFu;
      if (x % 5 == 0) shades[at] = static_cast<std::uint32_t>(0x010203 * ((x * 7 + y * 3) % 83));
      areas[at] = static_cast<std::uint32_t>(0x10000 * (x / 4 * 8) + 0x100 * (y / 4 * 8) + 0x55);
    }
  }
  expect_same_in_bands(few, w, h, 7);
  expect_same_in_bands(shades, w, h, 7);
  expect_same_in_bands(areas, w, h, 7);
  expect_same_in_bands(areas, w, h, 1);
}

TEST(PngPageTest, MissingRowsFailTheFile) {
  const std::vector<std::uint32_t> page(16 * 16, 0xFFFFFFu);
  const auto* data = reinterpret_cast<const unsigned char*>(page.data());
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  PngPageWriter png(16, 16, 150, file);
  png.Count(data, 16, 64);
  png.Write(data, 15, 64);
  EXPECT_FALSE(png.Finish());
  std::fclose(file);
}

// One page of strokes, fills, a clip, turned text and a cell raster.
void draw_page(PlotCanvas& c) {
  PageSetup page;
  page.lengthPt = 770;
  page.widthPt = 540;
  page.fontSize = 12;
  c.PageStart(page);
  c.PenStyle(0.8, 0.1, 0.1, 2.5);
  for (int i = 0; i < 40; ++i) {
    c.Point(PathOp::kMoveTo, 10 + 17 * i, 5, 2);
    c.Point(PathOp::kLineTo, 760 - 13 * i, 530, 2);
  }
  c.Stroke();
  c.FillBeginRgb(0.2, 0.5, 0.9);
  c.Point(PathOp::kMoveTo, 100, 100, 2);
  c.Point(PathOp::kLineTo, 400, 120, 2);
  c.Point(PathOp::kLineTo, 250, 450, 2);
  c.FillEnd();
  c.ClipRect(300, 200, 600, 400);
  c.PenStyle(0, 0.6, 0, 8);
  c.Point(PathOp::kMoveTo, 200, 150, 2);
  c.Point(PathOp::kLineTo, 700, 450, 2);
  c.Stroke();
  c.ClipOff();
  c.Rotate(380, 270, 90);
  c.Font("Helvetica", 24);
  c.Point(PathOp::kMoveTo, 0, 0, 2);
  c.Label("korvid in bands", LabelPlacement{});
  c.Rotate(380, 270, -90);
  const unsigned char bits[] = {0xA5, 0x5A, 0xFF, 0x81};
  CellRaster raster;
  raster.x = 600;
  raster.y = 40;
  raster.dx = 6;
  raster.dy = 9;
  raster.rowBytes = 1;
  raster.rows = 4;
  raster.bits = bits;
  c.Raster(raster);
  c.PageEnd();
}

// A page drawn in bands is the page drawn whole, byte for byte: each band
// is drawn at whole-pixel offsets of the page.
TEST(PngBandsTest, BandedPageIsThePageDrawnWhole) {
  std::string pages[2];
  // A4 at 150 dpi is 1240 pixels wide: bands of 37 rows.
  const std::size_t bandBytes[2] = {kPngBandBytes, 37 * 4 * 1240};
  for (int k = 0; k < 2; ++k) {
    std::unique_ptr<FileCanvas> canvas = MakeFileCanvas(FileKind::kPng, 150, bandBytes[k]);
    ASSERT_NE(canvas, nullptr);
    char name[] = "/tmp/korvid_bands_XXXXXX";
    const int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(canvas->OpenFile(fdopen(fd, "wb")));
    draw_page(*canvas);
    std::FILE* in = std::fopen(name, "rb");
    ASSERT_NE(in, nullptr);
    pages[k] = file_bytes(in);
    std::fclose(in);
    std::remove(name);
  }
  EXPECT_GT(pages[0].size(), 100u);
  EXPECT_EQ(pages[1], pages[0]);
}

}  // namespace
#endif  // KORVID_HAVE_CAIRO
