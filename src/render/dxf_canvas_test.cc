// The DXF writer on its own: the groups of each entity, the layers, the
// sizes in millimetres. tests/dxf_check.py reads whole runs with ezdxf.
#include "render/dxf_canvas.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The groups of a DXF text: (code, value) pairs.
std::vector<std::pair<int, std::string>> groups_of(const std::string& text) {
  std::vector<std::pair<int, std::string>> out;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t codeEnd = text.find('\n', at);
    if (codeEnd == std::string::npos) break;
    const std::size_t valueEnd = text.find('\n', codeEnd + 1);
    if (valueEnd == std::string::npos) break;
    out.emplace_back(std::stoi(text.substr(at, codeEnd - at)),
                     text.substr(codeEnd + 1, valueEnd - codeEnd - 1));
    at = valueEnd + 1;
  }
  return out;
}

// One entity: its groups after the 0 group that names it.
using Entity = std::vector<std::pair<int, std::string>>;

std::vector<std::pair<std::string, Entity>> entities_of(const std::string& text) {
  std::vector<std::pair<std::string, Entity>> out;
  bool inEntities = false;
  for (const auto& g : groups_of(text)) {
    if (g.first == 2 && g.second == "ENTITIES") inEntities = true;
    if (g.first == 0 && g.second == "ENDSEC") inEntities = false;
    if (!inEntities) continue;
    if (g.first == 0) out.emplace_back(g.second, Entity{});
    else if (!out.empty()) out.back().second.push_back(g);
  }
  return out;
}

std::vector<std::string> values(const Entity& e, int code) {
  std::vector<std::string> out;
  for (const auto& g : e)
    if (g.first == code) out.push_back(g.second);
  return out;
}

// A file the canvas takes and closes, read back by its name afterwards.
struct PageFile {
  std::string path;
  std::FILE* file = nullptr;
  PageFile() {
    char name[] = "/tmp/korvid_dxf_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) return;
    path = name;
    file = fdopen(fd, "wb");
  }
  ~PageFile() {
    if (!path.empty()) std::remove(path.c_str());
  }
  std::string Text() const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

// Draws one page on a 100 x 50 mm sheet and gives the file's text.
template <typename Draw>
std::string page_of(Draw draw) {
  PageFile out;
  EXPECT_NE(out.file, nullptr);
  std::unique_ptr<FileCanvas> canvas = MakeDxfCanvas();
  EXPECT_TRUE(canvas->OpenFile(out.file));
  PageSetup page;
  page.fontSize = 12;
  page.sheet.width = 100 * 72 / 25.4;
  page.sheet.height = 50 * 72 / 25.4;
  canvas->PageStart(page);
  draw(*canvas);
  // The page's end closes its file.
  canvas->PageEnd();
  EXPECT_EQ(canvas->File(), nullptr);
  return out.Text();
}

TEST(DxfCanvas, LineAtTrueSizeOnItsPensLayer) {
  const std::string text = page_of([](PlotCanvas& c) {
    c.PenStyle(1, 0, 0, 72 / 25.4);  // a 1 mm red pen
    c.Point(PathOp::kMoveTo, 0, 0, 2);
    c.Point(PathOp::kLineTo, 72, 0, 2);    // one inch along x
    c.Point(PathOp::kRLineTo, 0, 36, 2);   // half an inch up
    c.Stroke();
  });
  const auto entities = entities_of(text);
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].first, "LWPOLYLINE");
  const Entity& e = entities[0].second;
  EXPECT_EQ(values(e, 8), std::vector<std::string>{"PEN_FF0000"});
  EXPECT_EQ(values(e, 90), std::vector<std::string>{"3"});
  EXPECT_EQ(values(e, 43), std::vector<std::string>{"1"});
  EXPECT_EQ(values(e, 10), (std::vector<std::string>{"0", "25.4", "25.4"}));
  EXPECT_EQ(values(e, 20), (std::vector<std::string>{"0", "0", "12.7"}));
  // The layer is in the table, red in true colour (and palette colour 1).
  EXPECT_NE(text.find("  2\nPEN_FF0000\n 70\n0\n 62\n1\n420\n16711680\n"), std::string::npos);
  EXPECT_NE(text.find("$INSUNITS\n 70\n4\n"), std::string::npos);
  // The sheet is the drawing's limits; the extents hold the line.
  EXPECT_NE(text.find("$LIMMAX\n 10\n100\n 20\n50\n"), std::string::npos);
  EXPECT_NE(text.find("$EXTMAX\n 10\n25.4\n 20\n12.7\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 8), "  0\nEOF\n");
}

TEST(DxfCanvas, FilledAreaIsASolidHatchAndTheBracketRestores) {
  const std::string text = page_of([](PlotCanvas& c) {
    c.PenStyle(0, 0, 0, 1);
    c.FillBeginRgb(0, 0, 1);
    c.Point(PathOp::kMoveTo, 0, 0, 2);
    c.Point(PathOp::kLineTo, 72, 0, 2);
    c.Point(PathOp::kLineTo, 72, 72, 2);
    c.ClosePath();
    c.Point(PathOp::kMoveTo, 10, 10, 2);  // a second loop
    c.Point(PathOp::kLineTo, 20, 10, 2);
    c.Point(PathOp::kLineTo, 20, 20, 2);
    c.FillEnd();
    // After the bracket the pen is black again and draws a line.
    c.Point(PathOp::kMoveTo, 0, 0, 2);
    c.Point(PathOp::kLineTo, 1, 1, 2);
    c.Stroke();
  });
  const auto entities = entities_of(text);
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(entities[0].first, "HATCH");
  const Entity& h = entities[0].second;
  EXPECT_EQ(values(h, 2), std::vector<std::string>{"SOLID"});
  EXPECT_EQ(values(h, 70), std::vector<std::string>{"1"});
  EXPECT_EQ(values(h, 91), std::vector<std::string>{"2"});
  EXPECT_EQ(values(h, 93), (std::vector<std::string>{"3", "3"}));
  EXPECT_EQ(values(h, 420), std::vector<std::string>{"255"});
  EXPECT_EQ(values(h, 8), std::vector<std::string>{"PEN_0000FF"});
  EXPECT_EQ(entities[1].first, "LWPOLYLINE");
  EXPECT_EQ(values(entities[1].second, 8), std::vector<std::string>{"PEN_000000"});
}

TEST(DxfCanvas, LabelIsTextWithItsSizeAngleAndCharacters) {
  const std::string text = page_of([](PlotCanvas& c) {
    c.Font("Helvetica", 72);  // one inch high
    c.Point(PathOp::kMoveTo, 72, 36, 2);
    LabelPlacement place;
    place.turned = true;
    place.rise = 1;
    place.run = 0;
    // "Maß\" in the label encoding: ß is 251.
    c.Label("Ma\xfb\\", place);
  });
  const auto entities = entities_of(text);
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].first, "TEXT");
  const Entity& t = entities[0].second;
  EXPECT_EQ(values(t, 1), std::vector<std::string>{"Ma\\U+00DF\\U+005C"});
  EXPECT_EQ(values(t, 40), std::vector<std::string>{"25.4"});
  EXPECT_EQ(values(t, 50), std::vector<std::string>{"90"});
  EXPECT_EQ(values(t, 10), std::vector<std::string>{"25.4"});
  EXPECT_EQ(values(t, 20), std::vector<std::string>{"12.7"});
}

TEST(DxfCanvas, HandlesAreUniqueAndTheTurnedSheetPlacesThePage) {
  PageFile out;
  ASSERT_NE(out.file, nullptr);
  std::unique_ptr<FileCanvas> canvas = MakeDxfCanvas();
  ASSERT_TRUE(canvas->OpenFile(out.file));
  PageSetup page;
  page.sheet.width = 100;
  page.sheet.height = 200;
  page.sheet.turn = 90;
  page.sheet.originX = 100;  // a quarter turn about the origin, moved right
  canvas->PageStart(page);
  canvas->Point(PathOp::kMoveTo, 0, 0, 2);
  canvas->Point(PathOp::kLineTo, 72, 0, 2);
  canvas->Stroke();
  canvas->Point(PathOp::kMoveTo, 0, 0, 2);
  canvas->Point(PathOp::kLineTo, 0, 72, 2);
  canvas->Stroke();
  canvas->PageEnd();
  const std::string text = out.Text();
  const auto entities = entities_of(text);
  ASSERT_EQ(entities.size(), 2u);
  // (72, 0) turned a quarter is (0, 72), then moved 100 pt right.
  const double right = 100 * 25.4 / 72;
  char x[32];
  std::snprintf(x, sizeof x, "%.6f", right);
  std::string xs = x;
  while (xs.back() == '0') xs.pop_back();
  EXPECT_EQ(values(entities[0].second, 10), (std::vector<std::string>{xs, xs}));
  EXPECT_EQ(values(entities[0].second, 20), (std::vector<std::string>{"0", "25.4"}));
  std::set<std::string> handles;
  std::size_t count = 0;
  for (const auto& g : groups_of(text))
    if (g.first == 5) handles.insert(g.second), ++count;
  EXPECT_EQ(handles.size(), count);
  EXPECT_GE(count, 4u);  // table, two layers, two lines
}

}  // namespace
