// Stroke glyphs of plot-file labels. The Hershey Roman simplex font holds
// ASCII; the letters with accents, the signs and the few Greek letters of
// the label encoding are put together from its glyphs (a base letter and an
// accent made small), so that every glyph keeps the font's strokes. A
// character with no such stand-in draws nothing and keeps its cell.
//
// Hershey coordinates run right and down, a capital from y = -12 to the
// baseline at 9, 16 units wide; the body that SI or SR gives (width and
// capital height) is mapped onto those 16 x 21 units.
#include "hpgl/stroke_font.h"

#include <cmath>
#include <cstdint>

#include "render/label_encoding.h"

namespace {

#include "stroke_font_data.inc"

constexpr int kGlyphsPerFont = 96;  // ASCII 32 to 127 (a ring at 127)
constexpr int kPenUp = -128;
constexpr double kBaseline = 9;       // Hershey y of the baseline
constexpr double kCapHeight = 21;     // baseline to a capital's top
constexpr double kBodyWidth = 16;     // a capital's strokes across
constexpr double kRingCode = 127;     // the degree ring's place

// Centre heights of accents over small letters and over capitals.
constexpr float kOverSmall = -9;
constexpr float kOverCapital = -15.5f;

enum Font : std::uint8_t { kRoman = 0, kGreek = 1 };

// Turns of a part before it is placed: mirror images and quarter turns
// (transposing x and y) make the circumflex and caron from "<".
enum Turn : std::uint8_t { kAsIs, kMirrorX, kMirrorY, kHalfTurn, kTranspose, kTransposeMirrorY };

// One glyph of the fonts placed into a composed character. An anchored
// glyph is scaled about the centre of its strokes and moved with it to
// (tx, ty), x counted from the first glyph's centre; the others stay where
// the font draws them. A doubled glyph is drawn 3.5 units left and right of
// tx (the dots of a diaeresis); skipFirst leaves out the first stroke (the
// dot of an i).
struct Part {
  char code = 0;
  Font font = kRoman;
  bool skipFirst = false;
  bool anchored = false;
  bool twice = false;
  Turn turn = kAsIs;
  float sx = 1, sy = 1;
  float tx = 0, ty = 0;
};

constexpr Part Base(char c) {
  Part p;
  p.code = c;
  return p;
}
constexpr Part Dotless(char c) {
  Part p = Base(c);
  p.skipFirst = true;
  return p;
}
constexpr Part Greek(char c) {
  Part p = Base(c);
  p.font = kGreek;
  return p;
}
constexpr Part Small(char c, float scale, float tx, float ty, Turn turn = kAsIs) {
  Part p = Base(c);
  p.anchored = true;
  p.sx = p.sy = scale;
  p.tx = tx;
  p.ty = ty;
  p.turn = turn;
  return p;
}
constexpr Part Squeezed(char c, float sx, float tx) {
  Part p = Small(c, 1, tx, -1.5f);
  p.sx = sx;
  return p;
}
constexpr Part Twice(Part p) {
  p.twice = true;
  return p;
}

enum Accent : std::uint8_t {
  kGrave, kAcute, kCircumflex, kTilde, kDiaeresis, kRing, kCedilla, kSlash, kCaron, kStroke,
};

// The accent as a part centred at height `ty`.
constexpr Part AccentPart(Accent a, float ty) {
  switch (a) {
    case kGrave: return Small('/', 0.22f, 0, ty, kMirrorX);
    case kAcute: return Small('/', 0.22f, 0, ty);
    case kCircumflex: return Small('<', 0.3f, 0, ty, kTranspose);
    case kTilde: return Small('~', 0.4f, 0, ty);
    case kDiaeresis: return Twice(Small('.', 1, 0, ty));
    case kRing: return Small(static_cast<char>(kRingCode), 0.6f, 0, ty - 0.5f);
    case kCedilla: return Small(',', 1, 0, 11);
    case kSlash: return Small('/', 0.75f, 0, -1.5f);
    case kCaron: return Small('<', 0.3f, 0, ty, kTransposeMirrorY);
    case kStroke: return Small('-', 0.5f, -3, -1.5f);
  }
  return Part{};
}

// Letters with accents of the label encoding: base letter and accent.
struct Decomposed {
  std::uint16_t unicode;
  char base;
  Accent accent;
};
constexpr Decomposed kDecomposed[] = {
    {0xC0, 'A', kGrave},      {0xC1, 'A', kAcute},      {0xC2, 'A', kCircumflex},
    {0xC3, 'A', kTilde},      {0xC4, 'A', kDiaeresis},  {0xC5, 'A', kRing},
    {0xC7, 'C', kCedilla},    {0xC8, 'E', kGrave},      {0xC9, 'E', kAcute},
    {0xCA, 'E', kCircumflex}, {0xCB, 'E', kDiaeresis},  {0xCC, 'I', kGrave},
    {0xCD, 'I', kAcute},      {0xCE, 'I', kCircumflex}, {0xCF, 'I', kDiaeresis},
    {0xD0, 'D', kStroke},     {0xD1, 'N', kTilde},      {0xD2, 'O', kGrave},
    {0xD3, 'O', kAcute},      {0xD4, 'O', kCircumflex}, {0xD5, 'O', kTilde},
    {0xD6, 'O', kDiaeresis},  {0xD8, 'O', kSlash},      {0xD9, 'U', kGrave},
    {0xDA, 'U', kAcute},      {0xDB, 'U', kCircumflex}, {0xDC, 'U', kDiaeresis},
    {0xDD, 'Y', kAcute},      {0xE0, 'a', kGrave},      {0xE1, 'a', kAcute},
    {0xE2, 'a', kCircumflex}, {0xE3, 'a', kTilde},      {0xE4, 'a', kDiaeresis},
    {0xE5, 'a', kRing},       {0xE7, 'c', kCedilla},    {0xE8, 'e', kGrave},
    {0xE9, 'e', kAcute},      {0xEA, 'e', kCircumflex}, {0xEB, 'e', kDiaeresis},
    {0xEC, 'i', kGrave},      {0xED, 'i', kAcute},      {0xEE, 'i', kCircumflex},
    {0xEF, 'i', kDiaeresis},  {0xF1, 'n', kTilde},      {0xF2, 'o', kGrave},
    {0xF3, 'o', kAcute},      {0xF4, 'o', kCircumflex}, {0xF5, 'o', kTilde},
    {0xF6, 'o', kDiaeresis},  {0xF8, 'o', kSlash},      {0xF9, 'u', kGrave},
    {0xFA, 'u', kAcute},      {0xFB, 'u', kCircumflex}, {0xFC, 'u', kDiaeresis},
    {0xFD, 'y', kAcute},      {0xFF, 'y', kDiaeresis},  {0x0141, 'L', kStroke},
    {0x0142, 'l', kStroke},
};

// Signs and letters the fonts hold otherwise: up to three parts each.
struct Composed {
  std::uint16_t unicode;
  Part parts[3];
};
constexpr float kSup = -8.5f;  // centre height of superscripts
constexpr Composed kComposed[] = {
    {0x00B5, {Greek('l')}},  // micro sign: Greek mu
    {0x00DF, {Greek('b')}},  // sharp s: Greek beta, its nearest stroke form
    {0x0131, {Dotless('i')}},
    {0x00A1, {Small('!', 1, 0, -1.5f, kHalfTurn)}},
    {0x00BF, {Small('?', 1, 0, -1.5f, kHalfTurn)}},
    {0x00B0, {Small(static_cast<char>(kRingCode), 0.8f, 0, kSup)}},
    {0x02DA, {Small(static_cast<char>(kRingCode), 0.6f, 0, kOverSmall)}},
    {0x00B9, {Small('1', 0.55f, 0, kSup)}},
    {0x00B2, {Small('2', 0.55f, 0, kSup)}},
    {0x00B3, {Small('3', 0.55f, 0, kSup)}},
    {0x00AA, {Small('a', 0.6f, 0, kSup)}},
    {0x00BA, {Small('o', 0.6f, 0, kSup)}},
    {0x00B7, {Small('.', 1, 0, -1.5f)}},
    {0x2022, {Small('o', 0.5f, 0, -1.5f)}},
    {0x00D7, {Base('x')}},
    {0x00F7, {Small('-', 0.8f, 0, -1.5f), Small('.', 1, 0, -6.5f), Small('.', 1, 0, 3.5f)}},
    {0x00B1, {Small('+', 0.7f, 0, -3.5f), Small('-', 0.7f, 0, 7)}},
    {0x00AC, {Small('-', 0.8f, 0, -1.5f), Small('|', 0.15f, 5.5f, 1)}},
    {0x00A6, {Base('|')}},
    {0x00AB, {Squeezed('<', 0.45f, -3), Squeezed('<', 0.45f, 3)}},
    {0x00BB, {Squeezed('>', 0.45f, -3), Squeezed('>', 0.45f, 3)}},
    {0x2039, {Squeezed('<', 0.45f, 0)}},
    {0x203A, {Squeezed('>', 0.45f, 0)}},
    {0x0027, {Base('\'')}},
    {0x005E, {Small('<', 0.45f, 0, -7, kTranspose)}},
    {0x201C, {Base('"')}},
    {0x201D, {Base('"')}},
    {0x201E, {Small('"', 1, 0, 11)}},
    {0x201A, {Base(',')}},
    {0x2013, {Base('-')}},
    {0x2014, {Squeezed('-', 1.6f, 0)}},
    {0x2020, {Base('+')}},
    {0x2021, {Base('+')}},
    {0x2026, {Small('.', 1, -5, 8), Small('.', 1, 0, 8), Small('.', 1, 5, 8)}},
    {0x2030, {Base('%')}},
    {0x2044, {Base('/')}},
    {0x00A2, {Base('c'), Small('|', 0.55f, 0, 2)}},
    {0x00A3, {Base('L'), Small('-', 0.5f, -3, -1.5f)}},
    {0x00A5, {Base('Y'), Small('=', 0.6f, 0, 3)}},
    {0x00A4, {Small('o', 0.7f, 0, -1.5f)}},
    {0x00A7, {Base('S')}},
    {0x00B6, {Base('P')}},
    {0x0192, {Base('f')}},
    {0x00A9, {Base('O'), Small('c', 0.5f, 0, -2)}},
    {0x00AE, {Base('O'), Small('R', 0.45f, 0, -1.5f)}},
    {0x00BC, {Small('1', 0.45f, -4, -7), Small('/', 0.6f, 0, -1.5f), Small('4', 0.45f, 4, 4)}},
    {0x00BD, {Small('1', 0.45f, -4, -7), Small('/', 0.6f, 0, -1.5f), Small('2', 0.45f, 4, 4)}},
    {0x00BE, {Small('3', 0.45f, -4, -7), Small('/', 0.6f, 0, -1.5f), Small('4', 0.45f, 4, 4)}},
    {0x00C6, {Squeezed('A', 0.6f, -4), Squeezed('E', 0.6f, 4)}},
    {0x00E6, {Squeezed('a', 0.6f, -4), Squeezed('e', 0.6f, 4)}},
    {0x0152, {Squeezed('O', 0.6f, -4), Squeezed('E', 0.6f, 4)}},
    {0x0153, {Squeezed('o', 0.6f, -4), Squeezed('e', 0.6f, 4)}},
    {0xFB01, {Squeezed('f', 0.6f, -3), Squeezed('i', 0.6f, 3)}},
    {0xFB02, {Squeezed('f', 0.6f, -3), Squeezed('l', 0.6f, 3)}},
    {0x00DE, {Base('P')}},
    {0x00FE, {Base('p')}},
    {0x00F0, {Base('d'), Small('-', 0.4f, 3, -10)}},
    // Accents alone, as the label encoding holds them.
    {0x00B4, {AccentPart(kAcute, kOverSmall)}},
    {0x02C6, {AccentPart(kCircumflex, kOverSmall)}},
    {0x02DC, {AccentPart(kTilde, kOverSmall)}},
    {0x00AF, {Small('-', 0.6f, 0, kOverCapital)}},
    {0x02D8, {Small('u', 0.4f, 0, kOverSmall)}},
    {0x02D9, {Small('.', 1, 0, kOverSmall)}},
    {0x00A8, {AccentPart(kDiaeresis, kOverSmall)}},
    {0x00B8, {AccentPart(kCedilla, 0)}},
    {0x02DD, {Small('/', 0.22f, -2, kOverSmall), Small('/', 0.22f, 2, kOverSmall)}},
    {0x02DB, {Small(',', 1, 0, 11, kMirrorX)}},
    {0x02C7, {AccentPart(kCaron, kOverSmall)}},
};

const StrokeGlyphRow* glyph_row(Font font, char code) {
  const int c = static_cast<unsigned char>(code);
  if (font >= kStrokeFontCount || c < 32 || c > 127) return nullptr;
  return &kStrokeGlyphRows[font * kGlyphsPerFont + (c - 32)];
}

// Maps Hershey coordinates of a part into the body and draws them.
class PartPen {
 public:
  PartPen(PlotCanvas& canvas, const StrokeFrame& frame, double centre)
      : canvas_(canvas), frame_(frame), centre_(centre) {}

  void Draw(const StrokeGlyphRow& row, const Part& part, double shift) {
    // The centre of the part's strokes, for anchored parts.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < row.count; ++i) {
      const int x = kStrokeVertices[2 * (row.first + i)];
      const int y = kStrokeVertices[2 * (row.first + i) + 1];
      if (x == kPenUp) continue;
      minX = std::fmin(minX, x);
      maxX = std::fmax(maxX, x);
      minY = std::fmin(minY, y);
      maxY = std::fmax(maxY, y);
    }
    if (maxX < minX) return;
    const double cx = (minX + maxX) / 2, cy = (minY + maxY) / 2;
    bool down = false;
    bool skipping = part.skipFirst;
    for (int i = 0; i < row.count; ++i) {
      const int x = kStrokeVertices[2 * (row.first + i)];
      const int y = kStrokeVertices[2 * (row.first + i) + 1];
      if (x == kPenUp) {
        down = false;
        skipping = false;
        continue;
      }
      if (skipping) continue;
      double hx = x, hy = y;
      if (part.anchored) Place(part, cx, cy, shift, hx, hy);
      const double bx = frame_.width / 2 + (hx - centre_) * frame_.width / kBodyWidth;
      const double by = (kBaseline - hy) * frame_.height / kCapHeight;
      double px = 0, py = 0;
      frame_.Page(bx, by, px, py);
      canvas_.Point(down ? PathOp::kLineTo : PathOp::kMoveTo, px, py, 2);
      down = true;
    }
  }

 private:
  void Place(const Part& part, double cx, double cy, double shift, double& hx,
             double& hy) const {
    double dx = (hx - cx) * part.sx, dy = (hy - cy) * part.sy;
    if (part.turn == kTranspose || part.turn == kTransposeMirrorY) {
      const double t = dx;
      dx = dy;
      dy = t;
    }
    if (part.turn == kMirrorX || part.turn == kHalfTurn) dx = -dx;
    if (part.turn == kMirrorY || part.turn == kHalfTurn || part.turn == kTransposeMirrorY) dy = -dy;
    hx = centre_ + part.tx + shift + dx;
    hy = part.ty + dy;
  }

  PlotCanvas& canvas_;
  const StrokeFrame& frame_;
  double centre_;
};

// The parts of a character of the label encoding; 0 parts when it has none.
int parts_of(unsigned char code, Part (&parts)[3]) {
  if (code >= 32 && code < 127 && code != '^') {
    parts[0] = Base(static_cast<char>(code));
    return 1;
  }
  // The font's "^" is an arrow; a plotter's is the circumflex.
  const unsigned unicode = code < 128 ? code : kLabelUpperUnicode[code - 128];
  for (const Decomposed& d : kDecomposed) {
    if (d.unicode != unicode) continue;
    const bool small = d.base >= 'a' && d.base <= 'z';
    parts[0] = d.base == 'i' ? Dotless('i') : Base(d.base);
    parts[1] = AccentPart(d.accent, small ? kOverSmall : kOverCapital);
    return 2;
  }
  for (const Composed& c : kComposed) {
    if (c.unicode != unicode) continue;
    int n = 0;
    for (const Part& p : c.parts) {
      if (p.code != 0) parts[n++] = p;
    }
    return n;
  }
  return 0;
}

}  // namespace

bool StrokeFontPresent() { return kStrokeFontCount > 0; }

bool StrokeCharShown(unsigned char code) {
  Part parts[3];
  if (code == ' ' || parts_of(code, parts) == 0) return false;
  const StrokeGlyphRow* row = glyph_row(parts[0].font, parts[0].code);
  return row != nullptr && row->count > 0;
}

bool StrokeChar(PlotCanvas& canvas, const StrokeFrame& frame, unsigned char code) {
  Part parts[3];
  const int n = parts_of(code, parts);
  if (n == 0) return false;
  const StrokeGlyphRow* first = glyph_row(parts[0].font, parts[0].code);
  if (first == nullptr) return false;
  // The first part's width decides the centre: it sits in the body's middle.
  const double centre = (first->left + first->right) / 2.0;
  PartPen pen(canvas, frame, centre);
  for (int i = 0; i < n; ++i) {
    const StrokeGlyphRow* row = glyph_row(parts[i].font, parts[i].code);
    if (row == nullptr) continue;
    if (parts[i].twice) {
      pen.Draw(*row, parts[i], -3.5);
      pen.Draw(*row, parts[i], 3.5);
    } else {
      pen.Draw(*row, parts[i], 0);
    }
  }
  return true;
}
