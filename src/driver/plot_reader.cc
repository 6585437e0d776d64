// Plot-file reader: HP-GL and HP-GL/2 as other programs write them, read the
// way a plotter or printer reads them. korvid's own language (macros,
// include files, output files, data and chart commands, comments) is off, so
// nothing in a plot file can open, read or write a file. Texts have no length
// limit; memory stays bounded by the longest command.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include "context/console.h"
#include "context/file_ptr.h"
#include "context/text_rules.h"
#include "driver/driver.h"
#include "hpgl/dialect.h"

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

// The mnemonics a plot file may begin with: every command the interpreter
// runs for plot files, and those of HP-GL and HP-GL/2 that it skips.
bool is_hpgl_mnemonic(const char* m) {
  if (kPlotFileDialect.commands->Find(m) != nullptr) return true;
  static const char kSkipped[] =
      "AF AH AP BF CC CM CV DL DS FI FN FR GC GM GP IV KY LM MT OK RP SB SG SU "
      "TD UF WD";
  // Entries are two letters and a blank; the last one ends the string.
  for (const char* p = kSkipped;; p += 3) {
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
    probe_ = probe;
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
    if (c == 'E') pcl_reset();
    if (c < '!' || c > '/') return;  // two-character sequence, ESC E among them
    skip_parameterised(c);
  }

  // ESC % #A (PCL), ESC % #B (HP-GL/2), ESC %-12345X (universal exit, then PJL).
  void skip_mode_switch() {
    int c = in_.Get();
    const bool negative = c == '-';
    if (c == '+' || c == '-') c = in_.Get();
    while (is_digit(c)) c = in_.Get();
    if (c == 'A') {
      hpgl_ = false;
    } else if (c == 'B') {
      hpgl_ = true;
      // ESC %-1B is a plotter's own HP-GL/2, with no PCL page around it.
      if (!negative) enter_picture();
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
      double fraction = 0, scale = 1;
      int c = in_.Get();
      const int sign = (c == '+' || c == '-') ? c : 0;
      if (sign != 0) c = in_.Get();
      while (is_digit(c)) {
        if (value < 1000000000000LL) value = value * 10 + (c - '0');
        c = in_.Get();
      }
      if (c == '.') {
        c = in_.Get();
        while (is_digit(c)) {
          if (scale < 1e9) fraction += (c - '0') * (scale /= 10);
          c = in_.Get();
        }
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
      } else {
        const double v = static_cast<double>(value) + fraction;
        pcl_command(parameter, group, letter, sign == '-' ? -v : v, sign != 0);
      }
      if (last) return;
    }
  }

  // --- The PCL page around HP-GL/2 -------------------------------------------
  //
  // A printer draws HP-GL/2 into the picture frame: its size (ESC *c#X and
  // #Y, decipoints; by default the logical page's width and the text length,
  // the page less half an inch at top and bottom), its upper left corner at
  // the anchor point (ESC *c0T: the cursor; by default the logical page's
  // left edge at the top margin), on the page that ESC &l#A and ESC &l#O
  // choose (letter, portrait unless PJL said otherwise). P1 and P2 default
  // to the frame's corners.

  struct Pcl {
    int paper = 2;           // ESC &l#A code: 2 letter
    int orientation = 0;     // 0 portrait, 1 landscape (2 and 3 the same, reversed)
    double frameW = 0, frameH = 0;  // decipoints; 0 the default
    bool anchored = false;
    double anchorX = 0, anchorY = 0;  // decipoints from the logical page's left, top margin
    double cursorX = 0, cursorY = 0;  // decipoints, as the anchor
    double unitsPerInch = 300;        // PCL units (ESC &u#D)
    bool changed = true;              // the frame must be given to the interpreter
  };

  // ESC E: the page and frame of the printer's defaults (PJL's among them).
  void pcl_reset() {
    Pcl fresh;
    fresh.paper = pjlPaper_;
    fresh.orientation = pjlLandscape_ ? 1 : 0;
    pcl_ = fresh;
  }

  void pcl_command(int parameter, int group, int letter, double v, bool relative) {
    if (!std::isfinite(v)) return;
    Pcl& p = pcl_;
    if (parameter == '&' && group == 'l' && (letter == 'A' || letter == 'O')) {
      if (letter == 'A') {
        double w = 0, h = 0;
        if (!paper_size(static_cast<int>(v), w, h)) return;
        p.paper = static_cast<int>(v);
      } else {
        if (v < 0 || v > 3) return;
        p.orientation = static_cast<int>(v);
      }
      // A new page size or orientation defaults the frame and its anchor.
      p.frameW = p.frameH = 0;
      p.anchored = false;
      p.cursorX = p.cursorY = 0;
      p.changed = true;
    } else if (parameter == '*' && group == 'c' && (letter == 'X' || letter == 'Y')) {
      (letter == 'X' ? p.frameW : p.frameH) = v > 0 && v <= 32767 ? v : 0;
      p.changed = true;
    } else if (parameter == '*' && group == 'c' && letter == 'T') {
      if (v != 0) return;
      p.anchored = true;
      p.anchorX = p.cursorX;
      p.anchorY = p.cursorY;
      p.changed = true;
    } else if (parameter == '*' && group == 'p' && (letter == 'X' || letter == 'Y')) {
      const double dp = v * 720 / p.unitsPerInch;
      double& at = letter == 'X' ? p.cursorX : p.cursorY;
      at = relative ? at + dp : dp;
    } else if (parameter == '&' && group == 'a' && (letter == 'H' || letter == 'V')) {
      double& at = letter == 'H' ? p.cursorX : p.cursorY;
      at = relative ? at + v : v;
    } else if (parameter == '&' && group == 'u' && letter == 'D') {
      if (v >= 96 && v <= 7200) p.unitsPerInch = v;
    }
    p.cursorX = std::max(-1e6, std::min(p.cursorX, 1e6));
    p.cursorY = std::max(-1e6, std::min(p.cursorY, 1e6));
  }

  // The paper of an ESC &l#A code, inches, portrait; false for one korvid
  // does not know (the page stays as it was).
  static bool paper_size(int code, double& w, double& h) {
    switch (code) {
      case 1: w = 7.25, h = 10.5; return true;        // executive
      case 2: w = 8.5, h = 11; return true;           // letter
      case 3: w = 8.5, h = 14; return true;           // legal
      case 6: w = 11, h = 17; return true;            // ledger
      case 25: w = 148 / 25.4, h = 210 / 25.4; return true;  // A5
      case 26: w = 210 / 25.4, h = 297 / 25.4; return true;  // A4
      case 27: w = 297 / 25.4, h = 420 / 25.4; return true;  // A3
      default: return false;
    }
  }

  // ESC %#B: HP-GL/2 begins; a frame set since it last began places it.
  void enter_picture() {
    if (probe_ || !pclJob_ || !pcl_.changed) return;
    pcl_.changed = false;
    const Pcl& p = pcl_;
    double w = 8.5, h = 11;
    (void)paper_size(p.paper, w, h);
    const bool landscape = (p.orientation & 1) != 0;
    if (landscape) std::swap(w, h);
    // The logical page lies within the paper by a printer's margin: a
    // quarter inch (a sixth turned) on inch papers, 71 dots of 300 on
    // metric ones.
    const bool metric = p.paper >= 25 && p.paper <= 27;
    const double inset = metric ? 71.0 / 300 : (landscape ? 50.0 / 300 : 75.0 / 300);
    const double frameW = p.frameW > 0 ? p.frameW / 720 : w - 2 * inset;
    const double frameH = p.frameH > 0 ? p.frameH / 720 : h - 1;
    const double left = inset + (p.anchored ? p.anchorX / 720 : 0);
    const double top = 0.5 + (p.anchored ? p.anchorY / 720 : 0);
    JobPage page;
    page.paperW = w * 72;
    page.paperH = h * 72;
    page.frameX = left * 72;
    page.frameY = (h - top - frameH) * 72;
    page.frameW = frameW * 72;
    page.frameH = frameH * 72;
    PlotJobPage(ctx_.plot, page);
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
    pjl_setting(line);
    const std::size_t enter = line.find("ENTER");
    if (enter != std::string::npos) {
      const std::size_t lang = line.find('=', enter);
      if (lang != std::string::npos) {
        const std::string rest = line.substr(lang + 1);
        hpgl_ = rest.find("HPGL") != std::string::npos || rest.find("HP-GL") != std::string::npos;
        // A plotter's own HP-GL/2 (a DesignJet's, with RTL around it) has
        // no PCL page: PS gives its sheet.
        pclJob_ = rest.find("PCL") != std::string::npos;
      }
    }
    return true;
  }

  // "@PJL SET KEY = VALUE" (upper case) of the sheet: ORIENTATION, the
  // printer's PAPER for PCL pages, and PAPERLENGTH and PAPERWIDTH
  // (decipoints), which give the plot's size as PS would.
  void pjl_setting(const std::string& line) {
    const std::size_t set = line.find("SET ");
    const std::size_t eq = line.find('=');
    if (set == std::string::npos || eq == std::string::npos || eq < set) return;
    auto trim = [](std::string t) {
      const std::size_t a = t.find_first_not_of(" \t\r");
      const std::size_t b = t.find_last_not_of(" \t\r");
      return a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    };
    const std::string key = trim(line.substr(set + 4, eq - set - 4));
    const std::string value = trim(line.substr(eq + 1));
    if (key == "ORIENTATION" && (value == "PORTRAIT" || value == "LANDSCAPE")) {
      pjlLandscape_ = value == "LANDSCAPE";
      pcl_.orientation = pjlLandscape_ ? 1 : 0;
      pcl_.changed = true;
      if (!probe_) PlotJobPortrait(ctx_.plot, !pjlLandscape_);
    } else if (key == "PAPER") {
      static const struct {
        const char* name;
        int code;
      } kPapers[] = {{"LETTER", 2}, {"LEGAL", 3}, {"LEDGER", 6}, {"A5", 25}, {"A4", 26}, {"A3", 27},
                     {"EXECUTIVE", 1}};
      for (const auto& paper : kPapers) {
        if (value == paper.name) {
          pjlPaper_ = paper.code;
          pcl_.paper = paper.code;
          pcl_.changed = true;
        }
      }
    } else if (key == "PAPERLENGTH" || key == "PAPERWIDTH") {
      char* end = nullptr;
      const double v = std::strtod(value.c_str(), &end);
      if (end == value.c_str() || !(v > 0 && v < 1e7)) return;
      (key == "PAPERLENGTH" ? pjlLength_ : pjlWidth_) = v;
      if (probe_ || pjlLength_ <= 0 || pjlWidth_ <= 0) return;
      // Decipoints to plotter units (1016 an inch, 720 decipoints).
      char size[64];
      std::snprintf(size, sizeof size, "%.0f,%.0f", pjlLength_ * 1016 / 720,
                    pjlWidth_ * 1016 / 720);
      HpglInterpret(ctx_.plot, "PS", size);
    }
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
  bool probe_ = false;  // a probe reads, it never runs
  bool pclJob_ = true;  // PCL around HP-GL/2, unless PJL entered a plotter's language
  Pcl pcl_;
  int pjlPaper_ = 2;  // the printer's paper and orientation as PJL set them
  bool pjlLandscape_ = false;
  double pjlLength_ = 0, pjlWidth_ = 0;  // decipoints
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
