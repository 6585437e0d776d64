// The PDF canvas's page text: paths written when painted, state brackets
// balanced, a clip taken back with the state written again, labels placed
// by the base fonts' widths.
#ifdef KORVID_HAVE_CAIRO
#include "render/pdf_canvas.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// The whole file and the inflated text of its first page stream.
struct Written {
  std::string file;
  std::string page;
};

Written read_back(std::FILE* file) {
  Written w;
  std::fflush(file);
  std::rewind(file);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) w.file.append(buf, n);
  const std::size_t start = w.file.find("stream\n");
  const std::size_t end = w.file.find("\nendstream", start);
  if (start == std::string::npos || end == std::string::npos) return w;
  const std::string packed = w.file.substr(start + 7, end - start - 7);
  std::vector<Bytef> out(1 << 20);
  uLongf size = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) == Z_OK) {
    w.page.assign(reinterpret_cast<const char*>(out.data()), size);
  }
  return w;
}

// Runs `draw` on one page of a fresh PDF canvas and returns what was written.
template <typename Draw>
Written one_page(Draw draw) {
  std::FILE* file = std::tmpfile();
  std::unique_ptr<FileCanvas> canvas = MakePdfCanvas();
  canvas->OpenFile(file);
  PageSetup setup;
  setup.lengthPt = 400;
  setup.widthPt = 300;
  setup.fontSize = 10;
  canvas->PageStart(setup);
  draw(*canvas);
  canvas->PageEnd();
  // CloseFile closes the stream: read it through a duplicate first.
  std::FILE* copy = fdopen(dup(fileno(file)), "rb");
  canvas->CloseFile();
  Written w = read_back(copy);
  std::fclose(copy);
  return w;
}

// q and Q pair up and never close more than was opened.
bool balanced(const std::string& text) {
  int depth = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool alone = (i == 0 || text[i - 1] == ' ' || text[i - 1] == '\n') &&
                       (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n');
    if (!alone) continue;
    if (text[i] == 'q') ++depth;
    if (text[i] == 'Q' && --depth < 0) return false;
  }
  return depth == 0;
}

TEST(PdfCanvasTest, PathsGoOutWhenPaintedWithTheStateBeforeThem) {
  const Written w = one_page([](FileCanvas& c) {
    c.Point(PathOp::kMoveTo, 10, 20, 1);
    c.Point(PathOp::kLineTo, 30.12345, 40, 4);
    // PostScript keeps the path across a colour change; PDF must not see
    // the change inside the path.
    c.PenStyle(0.5, 0, 1, 0.25);
    c.Point(PathOp::kRLineTo, 5, 5, 2);
    c.Stroke();
  });
  // Wider than high: upright on a landscape sheet, centred on the A4 of
  // 297 x 210 mm = 842.075 x 595.407 pt: (842.075 - 400) / 2 = 221.0 and
  // (595.407 - 300) / 2 = 147.7.
  EXPECT_NE(w.page.find("1 0 0 1 221 147.7 cm\n"), std::string::npos) << w.page;
  EXPECT_NE(w.file.find("/MediaBox [0 0 841.89 595.276]"), std::string::npos);
  EXPECT_NE(w.page.find("0.5 0 1 RG 0.5 0 1 rg\n0.25 w\n10 20 m\n30.123 40 l\n35.123 45 l\nS\n"),
            std::string::npos)
      << w.page;
  EXPECT_TRUE(balanced(w.page));
  EXPECT_NE(w.file.find("/BaseFont /Courier "), std::string::npos);
  EXPECT_NE(w.file.find("/Count 1 "), std::string::npos);
}

TEST(PdfCanvasTest, ClipOffTakesBackTheClipAndKeepsTheState) {
  const Written w = one_page([](FileCanvas& c) {
    c.ClipRect(0, 0, 100, 50);
    c.PenStyle(1, 0, 0, 2);
    c.Dash(std::vector<double>{3, 1}.data(), 2, false);
    c.ClipOff();
    c.Point(PathOp::kMoveTo, 0, 0, 1);
    c.Point(PathOp::kLineTo, 200, 0, 1);
    c.Stroke();
    // A fill bracket inside a clip: both close in order at the page end.
    c.ClipRect(0, 0, 10, 10);
    c.FillBeginGrey(0.5);
    c.Point(PathOp::kMoveTo, 0, 0, 1);
    c.Point(PathOp::kLineTo, 5, 5, 1);
  });
  EXPECT_NE(w.page.find("q 0 0 m\n0 50 l\n100 50 l\n100 0 l\n0 0 l\nW n\n"), std::string::npos)
      << w.page;
  // After the clip's Q the pen's colour, width, dash and line ends are
  // written again.
  EXPECT_NE(w.page.find("Q \n1 0 0 RG 1 0 0 rg\n2 w\n[3 1] 0 d\n1 J 0 j 10 M\n0 0 m\n200 0 l\nS\n"),
            std::string::npos)
      << w.page;
  EXPECT_TRUE(balanced(w.page)) << w.page;
}

TEST(PdfCanvasTest, LabelsMoveTheCurrentPointByTheirWidth) {
  const Written w = one_page([](FileCanvas& c) {
    c.Point(PathOp::kMoveTo, 100, 100, 1);
    c.Label("a(b)", LabelPlacement{});
    // Courier is 0.6 em a glyph: 4 glyphs at 10 pt move 24 pt.
    c.Point(PathOp::kRLineTo, 0, 10, 2);
    c.Stroke();
    // A turned label returns to its start; a placed one moves first by
    // half its width (2 glyphs: 6 pt) along its direction, here upwards.
    c.Point(PathOp::kMoveTo, 50, 50, 1);
    LabelPlacement up;
    up.turned = true;
    up.rise = 1;
    up.run = 0;
    up.placed = true;
    up.widthFactor = -0.5;
    c.Label("xy", up);
    c.Point(PathOp::kRLineTo, 1, 0, 2);
    c.Stroke();
  });
  EXPECT_NE(w.page.find("BT /F0 10 Tf 1 0 0 1 100 100 Tm (a\\(b\\)) Tj ET\n"), std::string::npos)
      << w.page;
  EXPECT_NE(w.page.find("124 100 m\n124 110 l\nS\n"), std::string::npos) << w.page;
  EXPECT_NE(w.page.find("BT /F0 10 Tf 0 1 -1 0 50 44 Tm (xy) Tj ET\n"), std::string::npos)
      << w.page;
  EXPECT_NE(w.page.find("50 50 m\n51 50 l\nS\n"), std::string::npos) << w.page;
}

TEST(PdfCanvasTest, ADocumentWithoutPagesHoldsOneEmptyPage) {
  std::FILE* file = std::tmpfile();
  std::unique_ptr<FileCanvas> canvas = MakePdfCanvas();
  canvas->OpenFile(file);
  std::FILE* copy = fdopen(dup(fileno(file)), "rb");
  canvas->CloseFile();
  const Written w = read_back(copy);
  std::fclose(copy);
  EXPECT_EQ(w.file.rfind("%PDF-1.6\n", 0), 0u);
  EXPECT_NE(w.file.find("/Count 1 "), std::string::npos);
  EXPECT_NE(w.file.find("%%EOF\n"), std::string::npos);
}

TEST(PdfCanvasTest, ALargePageIsCompressedAsItIsWritten) {
  // 20,000 strokes, about 600 kB of page text: the stream begins before the
  // page ends, so its length comes after it as an object of its own.
  constexpr int kStrokes = 20000;
  const Written w = one_page([](FileCanvas& c) {
    for (int k = 0; k < kStrokes; ++k) {
      c.Point(PathOp::kMoveTo, k % 300, k / 300, 1);
      c.Point(PathOp::kLineTo, k % 300 + 1, k / 300, 1);
      c.Stroke();
    }
  });
  std::size_t strokes = 0;
  for (std::size_t at = w.page.find("S\n"); at != std::string::npos; at = w.page.find("S\n", at + 1))
    ++strokes;
  EXPECT_EQ(strokes, static_cast<std::size_t>(kStrokes));
  EXPECT_TRUE(balanced(w.page));
  // << /Length N 0 R ...>>, and object N holds the bytes between stream and endstream.
  const std::size_t key = w.file.find("/Length ");
  ASSERT_NE(key, std::string::npos);
  const int object = std::atoi(w.file.c_str() + key + 8);
  ASSERT_NE(w.file.find(" 0 R /Filter", key), std::string::npos);
  const std::size_t start = w.file.find("stream\n", key) + 7;
  const std::size_t end = w.file.find("\nendstream", start);
  const std::string head = "\n" + std::to_string(object) + " 0 obj\n";
  const std::size_t held = w.file.find(head);
  ASSERT_NE(held, std::string::npos);
  EXPECT_EQ(std::strtoul(w.file.c_str() + held + head.size(), nullptr, 10), end - start);
}

}  // namespace
#endif  // KORVID_HAVE_CAIRO
