// Character sets of labels in plot files: what the upper half of HP Roman-8
// and of ISO 8859-1 shows, as codes of the label encoding that the page's
// fonts are re-encoded to.
#include <cstdint>

#include "hpgl/text_internal.h"
#include "render/label_encoding.h"

namespace {

// The HP-GL/2 number of ISO 8859-1 (symbol set "0N").
constexpr int kLatin1Number = 14;
// HP-GL's 7-bit set 7, the Roman-8 extensions.
constexpr int kRoman8ExtNumber = 7;

// Unicode of HP Roman-8 160 to 255 (0 for 255, which is unused).
constexpr std::uint16_t kRoman8Upper[96] = {
    0x0020, 0x00C0, 0x00C2, 0x00C8, 0x00CA, 0x00CB, 0x00CE, 0x00CF,
    0x00B4, 0x0060, 0x02C6, 0x00A8, 0x02DC, 0x00D9, 0x00DB, 0x20A4,
    0x00AF, 0x00DD, 0x00FD, 0x00B0, 0x00C7, 0x00E7, 0x00D1, 0x00F1,
    0x00A1, 0x00BF, 0x00A4, 0x00A3, 0x00A5, 0x00A7, 0x0192, 0x00A2,
    0x00E2, 0x00EA, 0x00F4, 0x00FB, 0x00E1, 0x00E9, 0x00F3, 0x00FA,
    0x00E0, 0x00E8, 0x00F2, 0x00F9, 0x00E4, 0x00EB, 0x00F6, 0x00FC,
    0x00C5, 0x00EE, 0x00D8, 0x00C6, 0x00E5, 0x00ED, 0x00F8, 0x00E6,
    0x00C4, 0x00EC, 0x00D6, 0x00DC, 0x00C9, 0x00EF, 0x00DF, 0x00D4,
    0x00C1, 0x00C3, 0x00E3, 0x00D0, 0x00F0, 0x00CD, 0x00CC, 0x00D3,
    0x00D2, 0x00D5, 0x00F5, 0x0160, 0x0161, 0x00DA, 0x0178, 0x00FF,
    0x00DE, 0x00FE, 0x00B7, 0x00B5, 0x00B6, 0x00BE, 0x2014, 0x00BC,
    0x00BD, 0x00AA, 0x00BA, 0x00AB, 0x25A0, 0x00BB, 0x00B1, 0x0000,
};

// Characters the label encoding lacks, shown as the nearest it holds: the
// degree sign as the ring accent, the soft hyphen as a hyphen, letters with
// a caron or diaeresis it has not as their base letter, the lira as the
// pound sign; the solid square as a blank that keeps its place.
struct Stand {
  std::uint16_t unicode;
  std::uint16_t shown;
};
constexpr Stand kStandIns[] = {
    {0x00B0, 0x02DA}, {0x00AD, 0x002D}, {0x0160, 0x0053}, {0x0161, 0x0073},
    {0x0178, 0x0059}, {0x20A4, 0x00A3}, {0x25A0, 0x0020},
};

// The label code of a Unicode character, or 0 when the encoding lacks it.
// The ASCII quote and grave accent stand for the curly quotes in the
// standard encoding, so their straight forms are looked up in the upper half.
unsigned char label_code(unsigned unicode) {
  if (unicode >= 0x20 && unicode < 0x7F && unicode != 0x27 && unicode != 0x60) {
    return static_cast<unsigned char>(unicode);
  }
  if (unicode == 0) return 0;
  for (const Stand& s : kStandIns) {
    if (s.unicode == unicode) return label_code(s.shown);
  }
  for (unsigned i = 0; i < 128; ++i) {
    if (kLabelUpperUnicode[i] == unicode) return static_cast<unsigned char>(128 + i);
  }
  return 0;
}

}  // namespace

int CharSetOfNumber(int number) {
  if (number == kLatin1Number) return kSetLatin1;
  return number == kRoman8ExtNumber ? kSetRoman8Ext : kSetRoman8;
}

unsigned char LabelCodeInSet(int set, unsigned char c) {
  // Set 7 shows at 33 to 126 what Roman-8 holds 128 places higher.
  if (set == kSetRoman8Ext && c > 32 && c < 127) return LabelCodeInSet(kSetRoman8, static_cast<unsigned char>(c + 128));
  if (c < 128) return c;
  if (c < 160) return 0;  // control codes of the upper half
  const unsigned unicode = set == kSetLatin1 ? (c == 0xA0 ? 0x20u : c) : kRoman8Upper[c - 160];
  return label_code(unicode);
}
