// Interpreter dispatch: the command table, the handler frame, parameter
// items, HpglInterpret and HpglEmit.
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "context/mnemonic_index.h"
#include "context/text_rules.h"
#include "hpgl/hpgl_internal.h"

namespace {

struct CommandRow {
  const char* mnemonic;
  HpglHandler handler;
};

// The commands of both dialects. Alphabetical; the first match wins.
constexpr CommandRow kCommands[] = {
    {"AA", HpglAA},
    {"AC", HpglAccept<'A', 'C'>},
    {"AD", HpglAD},
    {"AR", HpglAR},
    {"AS", HpglAccept<'A', 'S'>},
    {"AT", HpglAT},
    {"BL", HpglBL},
    {"BP", HpglAccept<'B', 'P'>},
    {"BR", HpglBR},
    {"BZ", HpglBZ},
    {"CA", HpglCA},
    {"CI", HpglCI},
    {"CO", HpglAccept<'C', 'O'>},
    {"CP", HpglCP},
    {"CR", HpglCR},
    {"CS", HpglCS},
    {"CT", HpglCT},
    {"DC", HpglAccept<'D', 'C'>},
    {"DF", HpglDF},
    {"DI", HpglDI},
    {"DP", HpglAccept<'D', 'P'>},
    {"DR", HpglDR},
    {"DV", HpglDV},
    {"EA", HpglEA},
    {"EC", HpglAccept<'E', 'C'>},
    {"EP", HpglEP},
    {"ER", HpglER},
    {"ES", HpglES},
    {"EW", HpglEW},
    {"FP", HpglFP},
    {"FS", HpglAccept<'F', 'S'>},
    {"FT", HpglFT},
    {"IM", HpglAccept<'I', 'M'>},
    {"IN", HpglIN},
    {"IP", HpglIP},
    {"IR", HpglIR},
    {"IW", HpglIW},
    {"JP", HpglJP},
    {"LA", HpglLA},
    {"LB", HpglLB},
    {"LO", HpglLO},
    {"LT", HpglLT},
    {"MC", HpglAccept<'M', 'C'>},
    {"MG", HpglAccept<'M', 'G'>},
    {"NP", HpglNP},
    {"NR", HpglAccept<'N', 'R'>},
    {"OA", HpglAccept<'O', 'A'>},
    {"OC", HpglAccept<'O', 'C'>},
    {"OD", HpglAccept<'O', 'D'>},
    {"OE", HpglAccept<'O', 'E'>},
    {"OF", HpglOF},
    {"OG", HpglAccept<'O', 'G'>},
    {"OH", HpglAccept<'O', 'H'>},
    {"OI", HpglAccept<'O', 'I'>},
    {"OL", HpglAccept<'O', 'L'>},
    {"OO", HpglAccept<'O', 'O'>},
    {"OP", HpglAccept<'O', 'P'>},
    {"OS", HpglAccept<'O', 'S'>},
    {"OT", HpglAccept<'O', 'T'>},
    {"OW", HpglAccept<'O', 'W'>},
    {"PA", HpglPA},
    {"PB", HpglPB},
    {"PC", HpglPC},
    {"PD", HpglPD},
    {"PE", HpglPE},
    {"PG", HpglPG},
    {"PM", HpglPM},
    {"PP", HpglAccept<'P', 'P'>},
    {"PR", HpglPR},
    {"PS", HpglPS},
    {"PT", HpglAccept<'P', 'T'>},
    {"PU", HpglPU},
    {"PW", HpglPW},
    {"QL", HpglAccept<'Q', 'L'>},
    {"RA", HpglRA},
    {"RF", HpglAccept<'R', 'F'>},
    {"RO", HpglRO},
    {"RR", HpglRR},
    {"RT", HpglRT},
    {"SC", HpglSC},
    {"SD", HpglSD},
    {"SI", HpglSI},
    {"SL", HpglSL},
    {"SM", HpglSM},
    {"SP", HpglSP},
    {"SR", HpglSR},
    {"ST", HpglAccept<'S', 'T'>},
    {"SV", HpglAccept<'S', 'V'>},
    {"TL", HpglTL},
    {"TR", HpglTR},
    {"UL", HpglUL},
    {"VS", HpglAccept<'V', 'S'>},
    {"WG", HpglWG},
    {"WU", HpglWU},
    {"XT", HpglXT},
    {"YT", HpglYT},
};
static_assert(std::size(kCommands) == 96, "both dialects share 96 commands");

// What each dialect does wholly its own way: a command file's DT only sets
// the terminator, a plot file's says whether labels show it too; a command
// file's SS and SA set the font size, a plot file's switch character sets;
// UC is no command of command files.
constexpr CommandRow kCommandFileOwn[] = {
    {"DT", HpglDT},
    {"SA", HpglSA},
    {"SS", HpglSS},
};
constexpr CommandRow kPlotFileOwn[] = {
    {"DT", HpglPlotterDT},
    {"SA", HpglPlotterSA},
    {"SS", HpglPlotterSS},
    {"UC", HpglUC},
};

}  // namespace

constexpr MnemonicIndex<HpglHandler> kCommandFileCommands(kCommands, kCommandFileOwn);
constexpr MnemonicIndex<HpglHandler> kPlotFileCommands(kCommands, kPlotFileOwn);

namespace {

constexpr int kEmitMax = 4000;

bool is_separator(char c) {
  return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n' || c == ';';
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the decimal number at `s` (sign, digits, fraction, exponent), 0
// when there is none. Only this text ever reaches a converter, so words such
// as "nan" or "inf" stay unreadable.
std::size_t number_length(const char* s, bool integer) {
  std::size_t i = 0;
  if (s[i] == '+' || s[i] == '-') ++i;
  std::size_t digits = 0;
  while (is_digit(s[i])) ++i, ++digits;
  if (integer) return digits ? i : 0;
  if (s[i] == '.') {
    ++i;
    while (is_digit(s[i])) ++i, ++digits;
  }
  if (!digits) return 0;
  if (s[i] == 'e' || s[i] == 'E') {
    std::size_t e = i + 1;
    if (s[e] == '+' || s[e] == '-') ++e;
    if (is_digit(s[e])) {
      while (is_digit(s[e])) ++e;
      i = e;
    }
  }
  return i;
}

// Decimals short enough to convert exactly by one rounded operation: the
// digits as an integer below 2^53 (2^24 for float) times or over a power of
// ten that the type holds exactly, which is the correctly rounded value that
// from_chars also gives. False when the text `s` (`n` characters, as
// number_length measured them) needs the general converter.
template <typename T>
bool short_decimal(const char* s, std::size_t n, T& value) {
  const char* p = s;
  const char* const end = s + n;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  std::uint64_t digits = 0;
  int count = 0;
  int fraction = 0;
  for (; p != end && is_digit(*p); ++p, ++count) digits = digits * 10 + std::uint64_t(*p - '0');
  if constexpr (std::is_integral<T>::value) {
    if (count > 9) return false;  // below 10^9, so no int overflows
    const T whole = static_cast<T>(digits);
    value = negative ? -whole : whole;
    return true;
  } else {
    if (p != end && *p == '.') {
      for (++p; p != end && is_digit(*p); ++p, ++count, ++fraction) {
        digits = digits * 10 + std::uint64_t(*p - '0');
      }
    }
    int exponent = 0;
    if (p != end && (*p == 'e' || *p == 'E')) {
      // number_length took the exponent only with its digits.
      ++p;
      const bool below = *p == '-';
      if (*p == '+' || *p == '-') ++p;
      // More than four exponent digits go to the general converter, before
      // they could overflow the int.
      for (int exponentDigits = 0; p != end && is_digit(*p); ++p) {
        if (++exponentDigits > 4) return false;
        exponent = exponent * 10 + (*p - '0');
      }
      if (below) exponent = -exponent;
    }
    // Beyond these limits the digits or the power of ten are not exact.
    constexpr bool kFloat = std::is_same<T, float>::value;
    constexpr int kMaxPower = kFloat ? 10 : 22;
    const int power = exponent - fraction;
    if (p != end || count > (kFloat ? 7 : 15) || power < -kMaxPower || power > kMaxPower) {
      return false;
    }
    constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Powers up to 10^10 are exact in a float too.
    const T mantissa = static_cast<T>(digits);
    const T magnitude = power < 0 ? mantissa / static_cast<T>(kPow10[-power])
                                  : mantissa * static_cast<T>(kPow10[power]);
    value = negative ? -magnitude : magnitude;
    return true;
  }
}

// Converts the number at `s`; false when unreadable or out of range (values
// too small for the type become 0). `kShortcut` false keeps to the general
// converter, so that tests can hold the two paths equal.
template <bool kShortcut = true, typename T>
bool parse_number(const char* s, T& value) {
  while (is_space(*s)) ++s;
  constexpr bool kInteger = std::is_integral<T>::value;
  std::size_t n = number_length(s, kInteger);
  if (n == 0) return false;
  if (kShortcut && short_decimal(s, n, value)) return true;
  const char* first = (*s == '+') ? s + 1 : s;
  T parsed{};
  std::from_chars_result r{};
  if constexpr (kInteger) {
    r = std::from_chars(first, s + n, parsed);
  } else {
    r = std::from_chars(first, s + n, parsed, std::chars_format::general);
  }
  if (r.ec == std::errc::result_out_of_range && !kInteger) {
    // Underflow is harmless; overflow would put infinity into the state.
    if (std::fabs(std::strtod(s, nullptr)) >= 1.0) return false;
    parsed = 0;
  } else if (r.ec != std::errc()) {
    return false;
  }
  value = parsed;
  return true;
}

}  // namespace

int PlotTrunc(double value) {
  if (!std::isfinite(value)) return 0;
  if (value >= 2147483647.0) return 2147483647;
  if (value <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(value);
}

HpglHandler HpglFind(const Dialect& dialect, const char* mnemonic) {
  return dialect.commands->Find(mnemonic);
}

namespace {

// Commands that a plot file's page would show and korvid accepts without
// that effect: merge control, raster fill patterns, screened vectors.
bool ignored_on_page(const char* mnemonic) {
  const char a = mnemonic[0], b = mnemonic[1];
  return (a == 'M' && b == 'C') || (a == 'R' && b == 'F') || (a == 'S' && b == 'V');
}

}  // namespace

int HpglInterpret(PlotState& ps, const char* mnemonic, const char* text) {
  // Unknown mnemonics are ignored; the interpreter never ends the run. A
  // plot file counts them, and what it accepts without drawing, for the
  // run's last line.
  HpglHandler handler = HpglFind(*ps.dialect, mnemonic);
  if (ps.dialect->countNotDrawn && mnemonic != nullptr &&
      (handler == nullptr || ignored_on_page(mnemonic))) {
    PlotNotDrawn(ps, mnemonic);
  }
  if (handler != nullptr) handler(ps, text != nullptr ? text : "");
  return 0;
}

void HpglEmit(PlotState& ps, const char* format, ...) {
  char buffer[kEmitMax];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  // Without two characters there is no mnemonic to look up.
  if (n < 2 || buffer[0] == '\0' || buffer[1] == '\0') return;
  HpglInterpret(ps, buffer, buffer + 2);
}

void HpglEmit(PlotState& ps, const NumText& command) {
  static_assert(NumText::kCapacity == kEmitMax, "commands are cut alike");
  const char* text = command.c_str();
  if (command.size() < 2 || text[0] == '\0' || text[1] == '\0') return;
  HpglInterpret(ps, text, text + 2);
}

HandlerFrame::HandlerFrame(PlotState& ps, const char* mnemonic,
                           const char* text, FrameKind kind)
    : ps_(ps), nested_(kind != FrameKind::kPlain), text_(text != nullptr ? text : "") {
  // Handlers only read their text, so it needs no copy of its own; a copy of
  // a bounded size would drop the items beyond it.
  text = text_;
  if (kind == FrameKind::kDrawing && ps.outState < kOutPageOpen) BeginPage(ps);
  // The copy gets the text as received, not the shortened private copy. An
  // encoded text may hold any byte but ";": only the ";" tells where it
  // ends when the copy is read again.
  if (kind != FrameKind::kPlain && ps.copyOut != nullptr && ps.echoDepth == 0) {
    fwrite_unlocked(mnemonic, 1, 2, ps.copyOut);
    fputs_unlocked(text, ps.copyOut);
    if (TextRuleOf(mnemonic, ps.dialect->textRules) == TextRule::kEncoded) {
      fputc_unlocked(';', ps.copyOut);
    }
    fputc_unlocked('\n', ps.copyOut);
  }
  if (nested_) ++ps.echoDepth;
}

HandlerFrame::~HandlerFrame() {
  if (nested_) --ps_.echoDepth;
}

const char* ItemReader::NextItem() {
  while (is_separator(*p_)) ++p_;
  if (*p_ == '\0') return nullptr;
  const char* item = p_;
  while (*p_ != '\0' && !is_separator(*p_)) ++p_;
  return item;
}

bool ItemReader::HasItem() {
  while (is_separator(*p_)) ++p_;
  return *p_ != '\0';
}

bool ItemReader::ReadFloat(float& value) {
  const char* item = NextItem();
  return item != nullptr && parse_number(item, value);
}

bool ItemReader::ReadDouble(double& value) {
  const char* item = NextItem();
  return item != nullptr && parse_number(item, value);
}

bool ItemReader::ReadInt(int& value) {
  const char* item = NextItem();
  return item != nullptr && parse_number(item, value);
}

bool ScanLeadingInt(const char* text, int& value) {
  return text != nullptr && parse_number(text, value);
}

bool ScanLeadingFloat(const char* text, float& value) {
  return text != nullptr && parse_number(text, value);
}

bool ScanNumberGeneral(const char* text, double& value) { return parse_number<false>(text, value); }
bool ScanNumberGeneral(const char* text, float& value) { return parse_number<false>(text, value); }
bool ScanNumberGeneral(const char* text, int& value) { return parse_number<false>(text, value); }
