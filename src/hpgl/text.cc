// Text, labels and fonts: LB, DI, DT, LO, CP, SI, SA, SS, AD, SD.
// Labels are PostScript strings shown at the current point in the font that
// the prolog re-encodes, so accented letters are written by their codes there.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "hpgl/hpgl_internal.h"
#include "hpgl/text_internal.h"

namespace {

// A written label holds at most this many bytes, escapes included.
constexpr int kLabelMax = kTextMax - 1;

// Two-character label escapes: "^" and a letter stand for a Latin-1
// character, which the page shows through its code in the re-encoded fonts.
struct LabelChar {
  char escape;          // the character after "^"
  unsigned char latin;  // Latin-1 code
  unsigned char code;   // code of the same glyph in the re-encoded fonts
};

constexpr LabelChar kLabelChars[] = {
    {'a', 228, 217},  // a umlaut
    {'o', 246, 240},  // o umlaut
    {'u', 252, 246},  // u umlaut
    {'A', 196, 133},  // A umlaut
    {'O', 214, 150},  // O umlaut
    {'U', 220, 154},  // U umlaut
    {'m', 181, 157},  // micro sign
    {'s', 223, 251},  // sharp s
    {'2', 178, 201},  // superscript two
    {'3', 179, 204},  // superscript three
};

// Catalogue entries that SD and AD may choose from.
constexpr int kCatalogueFirst = 2;

// Character width in cm per point of font size: the inverse of SI's
// 25 mm of font size per cm of width.
constexpr double kCharCmPerPt = 0.014108;
// Character height over width.
constexpr double kCharAspect = 1.316;

// The letter of escape "^c", or 0 when "^c" is no escape.
unsigned char escaped_latin(char c) {
  for (const LabelChar& row : kLabelChars) {
    if (row.escape == c) return row.latin;
  }
  return 0;
}

// The code under which the fonts hold a byte of the label.
unsigned char written_code(unsigned char c) {
  for (const LabelChar& row : kLabelChars) {
    if (row.latin == c) return row.code;
  }
  return c;
}

// Turns a label text into the bytes that the fonts show: escapes become
// their letters, letters their codes, and the label ends at its first control
// character. The label is cut before the character that would not fit into
// kLabelMax bytes once "\", "(" and ")" carry the backslash that a
// PostScript string gives them, so that every canvas shows the same text.
void label_string(const char* text, char (&out)[kTextMax]) {
  int n = 0;
  int written = 0;
  for (const char* p = text; *p != '\0'; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (c == '^') {
      const unsigned char latin = escaped_latin(p[1]);
      if (latin != 0) {
        c = latin;
        ++p;
      }
    }
    if (c < 32) break;
    c = written_code(c);
    const bool quoted = c == '\\' || c == '(' || c == ')';
    if (written + (quoted ? 2 : 1) > kLabelMax) break;
    written += quoted ? 2 : 1;
    out[n++] = static_cast<char>(c);
  }
  out[n] = '\0';
}

}  // namespace

// The direction operands of "atan": rise and run as written. Both written as
// zero would leave atan without an angle, and magnitudes beyond what the
// writer keeps would change the angle; such a pair is scaled to a largest
// component of 1, and (0, 0) turns nothing.
void TurnOperands(const PlotState& ps, double& rise, double& run) {
  rise = ps.dirRise;
  run = ps.dirRun;
  const double big = std::fmax(std::fabs(rise), std::fabs(run));
  if (!(big > 0) || !std::isfinite(big)) {
    rise = 0;
    run = 1;
    return;
  }
  // Below 0.05 a value is written with one decimal as "0.0" or "-0.0".
  if (big < 0.05 || PsNum(big) != big) {
    rise /= big;
    run /= big;
  }
}

namespace {

// Makes `size` the font size and writes "/name findfont size scalefont
// setfont" for a font of the table. A font scaled by 0 cannot show or measure
// any text (PostScript rejects both), so a size that came out as 0 is 1.
void select_font(PlotState& ps, int entry, int size) {
  ps.fontSize = size != 0 ? size : 1;
  Canvas(ps).Font(ps.fontTable[entry].name, ps.fontSize);
  NoteLabelFont(ps, ps.fontTable[entry].name, ps.fontSize);
}

// SS and SA: the slot's height becomes the font size and the character cell.
void use_slot(PlotState& ps, int slot) {
  ps.relSize = false;
  ps.labelPt = 0;
  const int height = ps.fontTable[slot].height;
  ps.charW = static_cast<float>(height * kCharCmPerPt);
  ps.charH = static_cast<float>(ps.charW * kCharAspect);
  ps.fontSlot = slot;
  select_font(ps, slot, height);
}

// SD and AD: gathers attributes over the slot's own and looks the catalogue
// up by them (height and pitch are not compared). Returns the catalogue
// entry copied into the slot, or -1 when nothing changed.
int define_slot(PlotState& ps, int slot, const char* text) {
  FontDef key = ps.fontTable[slot];
  double height = key.height;
  ItemReader items(text);
  for (int pair = 0; pair < 7; ++pair) {
    int kind = 0;
    float value = 0;
    if (!items.ReadInt(kind) || !items.ReadFloat(value)) break;
    if (kind < 1 || kind > 7 || value < 0) return -1;
    const int whole = PlotTrunc(value);
    switch (kind) {
      case 1: key.symbolSet = whole; break;
      case 2: key.spacing = whole; break;
      case 3: break;  // pitch follows from the font
      case 4: height = value; break;
      case 5: key.posture = whole; break;
      case 6: key.weight = whole; break;
      case 7: key.typeface = whole; break;
      default: break;
    }
  }
  for (int entry = kCatalogueFirst; entry < kFontCount; ++entry) {
    const FontDef& f = ps.fontTable[entry];
    if (f.symbolSet == key.symbolSet && f.spacing == key.spacing &&
        f.posture == key.posture && f.weight == key.weight &&
        f.typeface == key.typeface) {
      ps.fontTable[slot] = f;
      ps.fontTable[slot].height = PlotTrunc(height);
      return entry;
    }
  }
  return -1;
}

}  // namespace

// Strokes pending segments and makes sure the text has a current point.
void TextStart(PlotState& ps) {
  if (ps.pathState == 2) {
    Canvas(ps).Stroke();
    ps.pathState = 0;
  }
  if (ps.pathState == 0) {
    Canvas(ps).Point(PathOp::kMoveTo, ps.penX, ps.penY, 2);
    ps.pathState = 1;
  }
}

namespace {

// Where SD and AD name character sets, they give the set and the spacing of
// their slot even when no catalogue font has the other attributes.
void note_symbol_set(PlotState& ps, int slot, const char* text) {
  ItemReader items(text);
  for (int pair = 0; pair < 7; ++pair) {
    int kind = 0;
    float value = 0;
    if (!items.ReadInt(kind) || !items.ReadFloat(value)) return;
    if (kind == 1) ps.charSet[slot] = CharSetOfNumber(PlotTrunc(value));
    if (kind == 2) ps.proportional[slot] = PlotTrunc(value) == 1;
  }
}

}  // namespace

// Alternate font definition; reports the chosen catalogue entry.
void HpglAD(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "AD", text);
  if (ps.dialect->characterSets) note_symbol_set(ps, 1, frame.text());
  const int entry = define_slot(ps, 1, frame.text());
  if (entry >= 0 && ps.dialect->fontReport && ps.consoleOut != nullptr) {
    std::fprintf(ps.consoleOut, "Alternate Font = %d\n", entry);
    std::fflush(ps.consoleOut);
  }
}

// Character plot: moves the PostScript current point by character cells
// (half the font size across, 1.2 times it up); the pen position stays.
void HpglCP(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "CP", text);
  if (PlotStrokeLabels(ps)) {
    StrokeCP(ps, frame.text());
    return;
  }
  TextStart(ps);
  float spaces = 0;
  float lines = -1;
  ItemReader items(frame.text());
  if (!items.HasItem()) {
    Canvas(ps).Point(PathOp::kMoveTo, ps.penX, ps.penY, 2);
  } else if (!items.ReadFloat(spaces) || !items.HasItem() ||
             !items.ReadFloat(lines)) {
    return;
  }
  // The cell count scales the font size in float before the factor, which
  // decides the last written digit for sizes like 7 pt.
  const float across = static_cast<float>(ps.fontSize) * spaces;
  const float up = static_cast<float>(ps.fontSize) * lines;
  Canvas(ps).CharMove(across * 0.5, up * 1.2);
}

// Label direction: run along x and rise along y; none means horizontal.
void HpglDI(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "DI", text);
  ps.dirRun = 1.0f;
  ps.dirRise = 0;
  ItemReader items(frame.text());
  float run = 0;
  if (!items.ReadFloat(run)) return;
  ps.dirRun = run;
  float rise = 0;
  if (items.ReadFloat(rise)) ps.dirRise = rise;
}

// Label terminator: the first character of the text (any byte, ";"
// included), ETX when there is none. The readers read by it from the next
// command on.
void HpglDT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "DT", text, FrameKind::kNoPage);
  const auto t = static_cast<unsigned char>(frame.text()[0]);
  ps.labelTerm = t != 0 ? t : kDefaultLabelTerm;
}

// A plotter's label terminator: ";" or none restores ETX. "t,mode" also says
// whether labels show the terminator: mode 0 shows it, 1 (the default) not.
// A line feed or ESC cannot end a label (HP lists them, with NUL and ";",
// as no terminator): a plotter ignores such a DT.
void HpglPlotterDT(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "DT", text, FrameKind::kNoPage);
  const char* t = frame.text();
  if (t[0] == '\n' || t[0] == '\x1b') return;
  ps.labelTerm = t[0] != '\0' && t[0] != ';' ? static_cast<unsigned char>(t[0])
                                              : kDefaultLabelTerm;
  ps.termPrinted = false;
  if (t[0] != '\0' && t[1] == ',') {
    int mode = 1;
    if (ScanLeadingInt(t + 2, mode)) ps.termPrinted = mode == 0;
  }
}

// Label: shows the text at the current point, placed by the label origin and
// turned by the label direction. The pen position stays.
void HpglLB(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "LB", text);
  ps.dialect->drawLabel(ps, frame.text());
}

void DrawPlotterLabel(PlotState& ps, const char* text) { DrawLabelRuns(ps, text, true); }

void DrawCommandLabel(PlotState& ps, const char* text) {
  char label[kTextMax];
  label_string(text, label);
  if (ps.textPath != 0) {
    DrawLabelRuns(ps, label, false);
    return;
  }
  TextStart(ps);

  LabelPlacement place;
  place.turned = ps.dirRun != 1.0f || ps.dirRise != 0;
  if (place.turned) TurnOperands(ps, place.rise, place.run);

  const LabelOrigin origin(ps.labelOrigin, ps.fontSize * 0.67);
  origin.Place(place);
  // ES: extra space after every character, a part of the character cell
  // (Courier's advance, 0.6 of the font size); placement counts it in.
  place.slant = ps.slant;
  if (ps.extraSpace != 0) {
    place.extra = ExtraAdvancePt(ps.extraSpace * 0.6 * ps.fontSize);
    place.dx += place.widthFactor * static_cast<double>(std::strlen(label)) * place.extra;
  }
  Canvas(ps).Label(label, place);
}

// Label origin: any integer is taken; none keeps the code.
void HpglLO(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "LO", text);
  int origin = 0;
  if (ScanLeadingInt(frame.text(), origin)) ps.labelOrigin = origin;
  // The pen's place becomes the carriage-return point.
  ps.geom.crSet = false;
}

// Select alternate font.
void HpglSA(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SA", text);
  use_slot(ps, 1);
}

// Standard font definition.
void HpglSD(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SD", text);
  if (ps.dialect->characterSets) note_symbol_set(ps, 0, frame.text());
  (void)define_slot(ps, 0, frame.text());
}

// Absolute character size in cm; the font size follows the width.
void HpglSI(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SI", text);
  ItemReader items(frame.text());
  float width = 0, height = 0;
  if (!items.ReadFloat(width)) return;
  ps.charW = width;
  if (!items.ReadFloat(height)) return;
  ps.charH = height;
  ps.relSize = false;
  ps.labelPt = 0;
  // 25 mm of font size per cm of character width.
  select_font(ps, ps.fontSlot == 1 ? 1 : 0, PlotTrunc(ps.charW * 25.0 * kPtPerMm));
}

// Select standard font.
void HpglSS(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SS", text);
  use_slot(ps, 0);
}

// A plotter's SS and SA choose the standard or the alternate character set
// and its font; the size stays.
void HpglPlotterSA(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SA", text);
  ps.fontSlot = ps.activeSet = 1;
}

void HpglPlotterSS(PlotState& ps, const char* text) {
  HandlerFrame frame(ps, "SS", text);
  ps.fontSlot = ps.activeSet = 0;
}
