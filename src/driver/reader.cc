// Command reader: splits a command file into mnemonics and parameter texts.
// The run has one thread, so the stream is read without locking.
#include <cstdio>
#include <memory>
#include <new>

#include "context/console.h"
#include "context/file_ptr.h"
#include "context/text_rules.h"
#include "driver/driver.h"

namespace {

// A command text beyond the limit ends the run.
[[noreturn]] void overflow(char* text, int n) {
  text[n] = '\0';
  std::fputs("GetHp: BUFFER OVERFLOW!\n", stdout);
  std::fflush(stdout);
  throw RunExit{1};
}

// Command-mode texts stop growing here; a longer one ends the run.
constexpr int kCommandModeLimit = 7995;
// Label-mode texts keep this many characters; the rest is dropped.
constexpr int kLabelModeLimit = 7999;
// Read calls of 64 KB instead of one per block of the file system.
constexpr std::size_t kReadBuffer = std::size_t{1} << 16;

bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }

// Reads a character where the label terminator starts a comment.
int read_skipping_comments(RunContext& ctx, std::FILE* in) {
  int c = getc_unlocked(in);
  if (c != EOF && c == ctx.plot.labelTerm) c = SkipComment(ctx, in);
  return c;
}

// Finds the next mnemonic between commands; false at the end of the input.
bool scan_mnemonic(RunContext& ctx, char* mnemonic, std::FILE* in) {
  for (;;) {
    int c1 = read_skipping_comments(ctx, in);
    if (c1 == EOF) return false;
    if (c1 == '$') {
      int c2 = read_skipping_comments(ctx, in);
      if (c2 == EOF) return false;
      if (c2 == '$') {
        mnemonic[0] = '$';
        mnemonic[1] = '$';
        mnemonic[2] = '\0';
        return true;
      }
    } else if (is_upper(c1)) {
      int c2 = getc_unlocked(in);
      if (c2 == EOF) return false;
      if (is_upper(c2)) {
        mnemonic[0] = static_cast<char>(c1);
        mnemonic[1] = static_cast<char>(c2);
        mnemonic[2] = '\0';
        return true;
      }
    }
  }
}

// Takes everything up to the label terminator; false when the input ends first.
bool read_label_text(RunContext& ctx, char* text, std::FILE* in) {
  int n = 0;
  for (;;) {
    int c = getc_unlocked(in);
    if (c == EOF) {
      text[0] = '\0';
      return false;
    }
    if (c == ctx.plot.labelTerm) break;
    if (n < kLabelModeLimit) text[n++] = static_cast<char>(c);
  }
  text[n] = '\0';
  return true;
}

// Takes the text up to ";" or the next command, with comments removed.
void read_command_text(RunContext& ctx, char* text, std::FILE* in) {
  int n = 0;
  for (;;) {
    int c = read_skipping_comments(ctx, in);
    if (c == EOF || c == ';') break;
    if (c == '$' && n > 0 && text[n - 1] == '$') {
      --n;
      ctx.drv.pending[0] = '$';
      ctx.drv.pending[1] = '$';
      break;
    }
    if (is_upper(c) && n > 0 && is_upper(static_cast<unsigned char>(text[n - 1]))) {
      ctx.drv.pending[0] = text[--n];
      ctx.drv.pending[1] = static_cast<char>(c);
      break;
    }
    if (n >= kCommandModeLimit) {
      overflow(text, n);
    }
    text[n++] = static_cast<char>(c);
  }
  ctx.drv.pending[2] = '\0';
  // One line end at the end of the text belongs to the file, not the command.
  if (n > 0 && text[n - 1] == '\n') {
    --n;
    if (n > 0 && text[n - 1] == '\r') --n;
  }
  text[n] = '\0';
}

// PE data up to ";": its bytes are numbers, never commands or comments.
void read_encoded_text(char* text, std::FILE* in) {
  int n = 0;
  for (int c = getc_unlocked(in); c != EOF && c != ';'; c = getc_unlocked(in)) {
    if (c == 0) continue;  // ignored by PE, and it would end the text
    if (n >= kCommandModeLimit) {
      overflow(text, n);
    }
    text[n++] = static_cast<char>(c);
  }
  text[n] = '\0';
}

struct InputReset {
  DriverState& drv;
  ~InputReset() { drv.hpInput = nullptr; }
};

}  // namespace

void BufferCommandFile(std::FILE* in, std::unique_ptr<char[]>& buffer) {
  buffer.reset(new (std::nothrow) char[kReadBuffer]);
  if (buffer && std::setvbuf(in, buffer.get(), _IOFBF, kReadBuffer) != 0) buffer.reset();
}

int SkipComment(RunContext& ctx, std::FILE* in) {
  for (;;) {
    int c;
    do {
      c = getc_unlocked(in);
    } while (c != EOF && c != '\n');
    if (c == EOF) return EOF;
    c = getc_unlocked(in);
    if (c == EOF || c != ctx.plot.labelTerm) return c;
  }
}

int GetHp(RunContext& ctx, char* mnemonic, char* text, std::FILE* in) {
  mnemonic[0] = '\0';
  text[0] = '\0';
  if (ctx.drv.pending[0] != '\0') {
    mnemonic[0] = ctx.drv.pending[0];
    mnemonic[1] = ctx.drv.pending[1];
    mnemonic[2] = '\0';
    ctx.drv.pending[0] = '\0';
  } else if (!scan_mnemonic(ctx, mnemonic, in)) {
    mnemonic[0] = '\0';
    return 0;
  }

  switch (TextRuleOf(mnemonic, InputKind::kCommandFile)) {
    case TextRule::kOneCharacter: {
      int c = getc_unlocked(in);
      if (c == EOF) return 0;
      text[0] = static_cast<char>(c);
      text[1] = '\0';
      return 1;
    }
    case TextRule::kLabel:
      return read_label_text(ctx, text, in) ? 1 : 0;
    case TextRule::kEncoded:
      read_encoded_text(text, in);
      return 1;
    case TextRule::kPlain:
    case TextRule::kComment:  // no rule of command files
      break;
  }
  read_command_text(ctx, text, in);
  return 1;
}

int HpRead(RunContext& ctx, char* path) {
  for (char* p = path; *p; ++p)
    if (*p == '\\') *p = '/';
  std::unique_ptr<char[]> streamBuffer;  // outlives the stream
  FilePtr file(std::fopen(path, "rb"));
  if (!file) {
    ShowMsg("File %s nicht lesbar!\n", path);
    return -1;
  }
  BufferCommandFile(file.get(), streamBuffer);
  return HpReadStream(ctx, file.get());
}

int HpReadStream(RunContext& ctx, std::FILE* in) {
  std::unique_ptr<char[]> text(new (std::nothrow) char[kCmdBufferSize]());
  if (!text) return -1;
  // The stream is no longer named once it is closed, also when a command
  // ends the run.
  InputReset reset{ctx.drv};
  ctx.drv.hpInput = in;
  char mnemonic[3] = {};
  int count = 0;
  while (GetHp(ctx, mnemonic, text.get(), in)) count += 1 + HpGl(ctx, mnemonic, text.get());
  return count;
}
