// Plot-file reader: HP-GL and HP-GL/2 as other programs write them, read the
// way a plotter or printer reads them. korvid's own language (macros,
// include files, output files, data and chart commands, comments) is off, so
// nothing in a plot file can open, read or write a file. Texts have no length
// limit; memory stays bounded by the longest command.
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "context/console.h"
#include "context/file_ptr.h"
#include "context/text_rules.h"
#include "driver/driver.h"

namespace {

constexpr int kEsc = 27;
// A label keeps at most this many bytes; the rest of it is read and dropped,
// and the run says so. No plotter buffer held a label of this size, while
// each byte costs hundreds of bytes of output: without a limit a small file
// without a terminator becomes gigabytes.
constexpr std::size_t kLabelLimit = std::size_t{1} << 16;

bool is_letter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
int upper(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// A byte stream with a few bytes of look-ahead.
class Bytes {
 public:
  explicit Bytes(std::FILE* in) : in_(in) {}
  int Get() {
    if (n_ > 0) return back_[--n_];
    return getc_unlocked(in_);
  }
  void Unget(int c) {
    if (c != EOF && n_ < kBack) back_[n_++] = c;
  }
  int Peek() {
    int c = Get();
    Unget(c);
    return c;
  }

 private:
  static constexpr int kBack = 8;
  std::FILE* in_;
  int back_[kBack] = {};
  int n_ = 0;
};

// The mnemonics of HP-GL and HP-GL/2, those korvid draws and those it
// skips: a plot file begins with one of them.
bool is_hpgl_mnemonic(const char* m) {
  static const char kAll[] =
      "AA AC AD AF AH AP AR AS AT BF BL BP BR BZ CA CC CI CM CO CP CR CS CT CV "
      "DC DF DI DL DP DR DS DT DV EA EC EP ER ES EW FI FN FP FR FS FT GC GM GP "
      "IM IN IP IR IV IW KY LA LB LM LO LT MC MG MT NP NR OA OC OD OE OF OG OH "
      "OI OK OL OO OP OS OT OW PA PB PC PD PE PG PM PP PR PS PT PU PW QL RA RF "
      "RO RP RR RT SA SB SC SD SG SI SL SM SP SR SS ST SU SV TD TL TR UC UF UL "
      "VS WD WG WU XT YT";
  // Entries are two letters and a blank; the last one ends the string.
  for (const char* p = kAll;; p += 3) {
    if (p[0] == m[0] && p[1] == m[1]) return true;
    if (p[2] == '\0') return false;
  }
}

class PlotReader {
 public:
  PlotReader(RunContext& ctx, std::FILE* in) : ctx_(ctx), in_(in) {}

  // Reads and runs every command; returns how many were read. In a probe,
  // returns 1 when the first thing in the file (past blanks, control
  // characters, separators, PCL and PJL) is an HP-GL command, else 0.
  // With `start`, the run begins as a probe: once the first command shows
  // the input to be HP-GL, `start` is called (it opens the outputs) and the
  // run goes on from the bytes already read; kNoHpgl when the first thing
  // is no HP-GL, kStartFailed when `start` says no.
  int Run(bool probe = false, const std::function<bool()>* start = nullptr) {
    int count = 0;
    bool probing = probe || start != nullptr;
    for (;;) {
      const int c = in_.Get();
      if (c == EOF) return probe ? 0 : probing ? kPlotNoHpgl : count;
      if (c == kEsc) {
        skip_escape();
        continue;
      }
      if (c == '@' && pjl_line()) continue;
      if (!hpgl_) continue;  // PCL text between escape sequences
      if (!is_letter(c)) {
        if (probing && c > ' ' && c != ';' && c != ',') return probe ? 0 : kPlotNoHpgl;
        continue;
      }
      const int c2 = in_.Get();
      if (!is_letter(c2)) {
        if (probing) return probe ? 0 : kPlotNoHpgl;
        // A lone letter is no command; what follows it may be one.
        in_.Unget(c2);
        continue;
      }
      char mnemonic[3] = {static_cast<char>(upper(c)), static_cast<char>(upper(c2)), '\0'};
      if (probe) return is_hpgl_mnemonic(mnemonic) ? 1 : 0;
      if (probing) {
        if (!is_hpgl_mnemonic(mnemonic)) return kPlotNoHpgl;
        probing = false;
        if (!(*start)()) return kPlotStartFailed;
      }
      text_.clear();
      if (!read_text(mnemonic)) continue;
      ++count;
      run(mnemonic);
    }
  }

 private:
  // --- PCL, PJL and device control -----------------------------------------

  // Skips one escape sequence whose ESC was read: ESC E and the other
  // two-character sequences, parameterised sequences with the binary data
  // that a byte count announces, and HP-GL device control (ESC . ...).
  void skip_escape() {
    const int c = in_.Get();
    if (c == EOF) return;
    if (c == '.') {
      skip_device_control();
      return;
    }
    if (c == '%') {
      skip_mode_switch();
      return;
    }
    if (c < '!' || c > '/') return;  // two-character sequence, ESC E among them
    skip_parameterised(c);
  }

  // ESC % #A (PCL), ESC % #B (HP-GL/2), ESC %-12345X (universal exit, then PJL).
  void skip_mode_switch() {
    int c = in_.Get();
    if (c == '+' || c == '-') c = in_.Get();
    while (is_digit(c)) c = in_.Get();
    if (c == 'A') {
      hpgl_ = false;
    } else if (c == 'B') {
      hpgl_ = true;
    } else if (c == 'X') {
      hpgl_ = false;  // PJL lines follow, then a language is entered
    } else {
      in_.Unget(c);
    }
  }

  // ESC, a parameter character, an optional group character, then values
  // with parameter letters: lower case goes on, upper case ends. A value
  // before W (and before X in ESC & p) counts the binary bytes that follow.
  void skip_parameterised(int parameter) {
    int group = in_.Get();
    if (group < '`' || group > '~') {
      in_.Unget(group);
      group = 0;
    }
    for (;;) {
      long long value = 0;
      int c = in_.Get();
      if (c == '+' || c == '-') c = in_.Get();
      while (is_digit(c)) {
        if (value < 1000000000000LL) value = value * 10 + (c - '0');
        c = in_.Get();
      }
      if (c == '.') {
        c = in_.Get();
        while (is_digit(c)) c = in_.Get();
      }
      if (c == EOF) return;
      const bool last = c >= '@' && c <= '^';
      const bool more = c >= '`' && c <= '~';
      if (!last && !more) {
        in_.Unget(c);  // not a sequence after all
        return;
      }
      const int letter = upper(c);
      if (letter == 'W' || (parameter == '&' && group == 'p' && letter == 'X')) {
        skip_bytes(value);
      }
      if (last) return;
    }
  }

  void skip_bytes(long long n) {
    for (; n > 0; --n)
      if (in_.Get() == EOF) return;
  }

  // ESC . and a letter; the parameters (digits, ";", blanks) end at ":".
  void skip_device_control() {
    const int c = in_.Get();
    if (c == EOF) return;
    for (;;) {
      const int p = in_.Get();
      if (p == ':') return;
      if (!(is_digit(p) || p == ';' || p == ' ' || p == ',' || p == '.' || p == '-')) {
        in_.Unget(p);
        return;
      }
    }
  }

  // "@PJL ..." up to the line end; ENTER LANGUAGE chooses what follows.
  bool pjl_line() {
    const int p = in_.Get(), j = in_.Get(), l = in_.Get();
    if (upper(p) != 'P' || upper(j) != 'J' || upper(l) != 'L') {
      in_.Unget(l);
      in_.Unget(j);
      in_.Unget(p);
      return false;
    }
    std::string line;
    for (int c = in_.Get(); c != EOF && c != '\n'; c = in_.Get()) {
      if (line.size() < 256) line.push_back(static_cast<char>(upper(c)));
    }
    const std::size_t enter = line.find("ENTER");
    if (enter != std::string::npos) {
      const std::size_t lang = line.find('=', enter);
      if (lang != std::string::npos) {
        const std::string rest = line.substr(lang + 1);
        hpgl_ = rest.find("HPGL") != std::string::npos || rest.find("HP-GL") != std::string::npos;
      }
    }
    return true;
  }

  // --- Parameter texts ------------------------------------------------------

  void keep(int c) {
    // A NUL would end the text early; no command gives it a meaning.
    if (c != 0) text_.push_back(static_cast<char>(c));
  }

  // Reads the parameter text of `mnemonic` into text_; false when the command
  // is to be dropped.
  bool read_text(const char* m) {
    switch (TextRuleOf(m, InputKind::kPlotFile)) {
      case TextRule::kLabel:
        return read_label();
      case TextRule::kEncoded:
        return read_to_semicolon();
      case TextRule::kOneCharacter:
        return m[0] == 'D' ? read_dt() : read_symbol();
      case TextRule::kComment:
        return read_comment();
      case TextRule::kPlain:
        break;
    }
    read_command();
    return true;
  }

  // Up to the label terminator, every byte kept; a label that the end of the
  // file cuts is drawn as far as it came, as a plotter draws it.
  bool read_label() {
    std::size_t dropped = 0;
    for (int c = in_.Get(); c != EOF; c = in_.Get()) {
      if (c == ctx_.plot.labelTerm) break;
      if (text_.size() < kLabelLimit)
        keep(c);
      else
        ++dropped;
    }
    if (dropped > 0) {
      ++labelsCut_;
      bytesCut_ += dropped;
    }
    return true;
  }

  // PE data: any byte up to ";".
  bool read_to_semicolon() {
    for (int c = in_.Get(); c != EOF && c != ';'; c = in_.Get()) keep(c);
    return true;
  }

  // DT: the terminator is the next byte (";" alone restores ETX), then an
  // optional mode up to ";". DT's handler makes it the terminator.
  bool read_dt() {
    const int t = in_.Get();
    if (t == EOF) return false;
    if (t == ';') return true;
    keep(t);
    const int c = in_.Get();
    if (c != ',') {
      if (c != ';') in_.Unget(c);
      return true;
    }
    keep(c);
    read_command();
    return true;
  }

  // CO: a quoted comment is read as any command's text; a bare one, which
  // HP-GL/2 does not know but hand-written files use, up to ";" or the line
  // end, so that its words are not taken for commands.
  bool read_comment() {
    int c = in_.Get();
    while (c == ' ' || c == '\t') c = in_.Get();
    if (c == EOF) return true;
    in_.Unget(c);
    if (c == '"' || c == ';' || c == kEsc) {
      read_command();
      return true;
    }
    for (c = in_.Get(); c != EOF && c != ';' && c != '\n' && c != '\r'; c = in_.Get()) keep(c);
    return true;
  }

  // SM: one symbol character; SM; or SM before a blank or a control
  // character ends symbol mode.
  bool read_symbol() {
    const int c = in_.Get();
    if (c == EOF || c == ';') return true;
    if (c <= ' ' || c == 127) return true;
    keep(c);
    const int next = in_.Get();
    if (next != ';') in_.Unget(next);
    return true;
  }

  // Up to ";", an escape sequence or the next mnemonic. A quoted string (the
  // comment of CO, the name of BP) is taken whole.
  void read_command() {
    for (;;) {
      const int c = in_.Get();
      if (c == EOF || c == ';') return;
      if (c == kEsc) {
        in_.Unget(c);
        return;
      }
      if (c == '"') {
        keep(c);
        for (int q = in_.Get(); q != EOF; q = in_.Get()) {
          keep(q);
          if (q == '"') break;
        }
        continue;
      }
      if (is_letter(c)) {
        const int c2 = in_.Peek();
        if (is_letter(c2)) {
          in_.Unget(c);
          return;
        }
      }
      keep(c);
    }
  }

  // --- Running --------------------------------------------------------------

  void run(const char* mnemonic) {
    // A plot file never names a file.
    if (mnemonic[0] == 'O' && mnemonic[1] == 'F') return;
    // The HP-GL copy gets each HP-GL command as it was read, ended so that
    // the copy reads back (with -P) as the same drawing: a label by its
    // terminator, any other command by ";". PG writes its own line with the
    // page break.
    PlotState& ps = ctx_.plot;
    const bool copy = ps.copyOut != nullptr && ps.echoDepth == 0 &&
                      !(mnemonic[0] == 'P' && mnemonic[1] == 'G') && is_hpgl_mnemonic(mnemonic);
    if (copy) {
      const bool label = (mnemonic[0] == 'L' && mnemonic[1] == 'B') ||
                         (mnemonic[0] == 'B' && mnemonic[1] == 'L') ||
                         (mnemonic[0] == 'W' && mnemonic[1] == 'D');
      std::fwrite(mnemonic, 1, 2, ps.copyOut);
      std::fwrite(text_.data(), 1, text_.size(), ps.copyOut);
      std::fputc(label ? ctx_.plot.labelTerm : ';', ps.copyOut);
      std::fputc('\n', ps.copyOut);
      ++ps.echoDepth;
    }
    HpglInterpret(ps, mnemonic, text_.c_str());
    if (copy) --ps.echoDepth;
  }


 public:
  // Labels cut at kLabelLimit, and the bytes they lost.
  long long labelsCut_ = 0, bytesCut_ = 0;

 private:
  RunContext& ctx_;
  Bytes in_;
  bool hpgl_ = true;  // HP-GL/2 (or plain HP-GL) rather than PCL
  std::string text_;
};

}  // namespace

int PlotRead(RunContext& ctx, const char* path) {
  std::unique_ptr<char[]> streamBuffer;  // outlives the stream
  FilePtr file(std::fopen(path, "rb"));
  if (!file) {
    ShowMsg("File %s nicht lesbar!\n", path);
    return -1;
  }
  BufferCommandFile(file.get(), streamBuffer);
  return PlotReadStream(ctx, file.get(), nullptr);
}

int PlotReadStream(RunContext& ctx, std::FILE* in, const std::function<bool()>* start) {
  ctx.plot.dialect = &kPlotFileDialect;
  PlotReader reader(ctx, in);
  const int count = reader.Run(false, start);
  if (reader.labelsCut_ > 0) {
    std::fprintf(stderr,
                 "Beschriftungen: %lld nach %zu Bytes abgeschnitten, %lld Bytes nicht "
                 "gezeichnet!\n",
                 reader.labelsCut_, kLabelLimit, reader.bytesCut_);
    std::fflush(stderr);
  }
  return count == kPlotNoHpgl || count == kPlotStartFailed || !std::ferror(in) ? count : -1;
}

int PlotProbe(RunContext& ctx, const char* path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) return -1;
  PlotReader reader(ctx, file.get());
  const int found = reader.Run(/*probe=*/true);
  return std::ferror(file.get()) ? -1 : found;
}
