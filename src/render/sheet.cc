// Paper names of the -S option and the sheet a page gets from them.
#include "render/sheet.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "render/page_units.h"

namespace {

struct Paper {
  const char* name;
  double shortSide, longSide;  ///< mm
};

constexpr double kInch = 25.4;

// Portrait sides; "ledger" is tabloid turned, as printers name it.
constexpr Paper kPapers[] = {
    {"a0", 841, 1189},
    {"a1", 594, 841},
    {"a2", 420, 594},
    {"a3", 297, 420},
    {"a4", 210, 297},
    {"a5", 148, 210},
    {"a6", 105, 148},
    {"b4", 250, 353},
    {"b5", 176, 250},
    {"letter", 8.5 * kInch, 11 * kInch},
    {"legal", 8.5 * kInch, 14 * kInch},
    {"tabloid", 11 * kInch, 17 * kInch},
    {"ledger", 11 * kInch, 17 * kInch},
    {"ansi-a", 8.5 * kInch, 11 * kInch},
    {"ansi-b", 11 * kInch, 17 * kInch},
    {"ansi-c", 17 * kInch, 22 * kInch},
    {"ansi-d", 22 * kInch, 34 * kInch},
    {"ansi-e", 34 * kInch, 44 * kInch},
};

std::string lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

bool ParsePaperChoice(const char* text, PaperChoice& choice) {
  const int turn = choice.turn;
  const double boxWidth = choice.boxWidth, boxHeight = choice.boxHeight;
  choice = PaperChoice{};
  choice.turn = turn;
  choice.boxWidth = boxWidth;
  choice.boxHeight = boxHeight;
  if (text == nullptr) return false;
  std::string rest = lower(text);
  std::string word;
  bool first = true, landscape = false;
  const Paper* paper = nullptr;
  while (true) {
    const std::size_t comma = rest.find(',');
    word = rest.substr(0, comma);
    if (first) {
      for (const Paper& p : kPapers)
        if (word == p.name) paper = &p;
      if (paper == nullptr) return false;
      landscape = word == "ledger";
      first = false;
    } else if (word == "landscape") {
      landscape = true;
    } else if (word == "portrait") {
      landscape = false;
    } else if (word == "1:1") {
      choice.trueSize = true;
    } else {
      return false;
    }
    if (comma == std::string::npos) break;
    rest.erase(0, comma + 1);
  }
  choice.named = true;
  choice.name = text;
  // Papers are exact to the point, as printers and PDF readers name them.
  const double shortPt = paper->shortSide * kPaperPtPerMm;
  const double longPt = paper->longSide * kPaperPtPerMm;
  choice.width = landscape ? longPt : shortPt;
  choice.height = landscape ? shortPt : longPt;
  return true;
}

Sheet SheetFor(const Extent& frameSource, const PaperChoice& paper) {
  // The drawing as it stands turned.
  Extent source;
  for (const double x : {frameSource.x0, frameSource.x1})
    for (const double y : {frameSource.y0, frameSource.y1}) {
      double tx = 0, ty = 0;
      TurnPoint(paper.turn, x, y, tx, ty);
      source.Add(tx, ty);
    }
  // A drawing of no size still gets a sheet a viewer can show.
  const double minSide = 1;
  const double w = std::max(source.x1 - source.x0, minSide);
  const double h = std::max(source.y1 - source.y0, minSide);
  Sheet sheet;
  sheet.turn = paper.turn;
  // The picture's size the user gave: the drawing fitted into the box.
  double boxScale = 0;
  if (paper.boxWidth > 0 || paper.boxHeight > 0) {
    const double sx = paper.boxWidth > 0 ? paper.boxWidth / w : 1e300;
    const double sy = paper.boxHeight > 0 ? paper.boxHeight / h : 1e300;
    boxScale = std::min(sx, sy);
  }
  if (!paper.named) {
    sheet.scale = boxScale > 0 ? boxScale : 1.0;
    sheet.scale = std::min(sheet.scale, kSheetMaxPt / std::max(w, h));
    // A sheet far longer than wide keeps a short side of a point at least
    // when it is brought down to the largest page: a side of 0 is no page.
    sheet.width = std::max(w * sheet.scale, minSide);
    sheet.height = std::max(h * sheet.scale, minSide);
    sheet.originX = -source.x0 * sheet.scale;
    sheet.originY = -source.y0 * sheet.scale;
    return sheet;
  }
  sheet.width = paper.width;
  sheet.height = paper.height;
  sheet.scale = paper.trueSize ? 1 : std::min(paper.width / w, paper.height / h);
  if (boxScale > 0) sheet.scale = boxScale;
  sheet.originX = (paper.width - sheet.scale * w) / 2 - sheet.scale * source.x0;
  sheet.originY = (paper.height - sheet.scale * h) / 2 - sheet.scale * source.y0;
  // At true size, or a picture larger than the paper, the paper's edges cut
  // what reaches beyond them.
  if (paper.trueSize || sheet.scale * w > paper.width + 0.01 ||
      sheet.scale * h > paper.height + 0.01)
    sheet.clip = {0, 0, paper.width, paper.height, true};
  return sheet;
}
