// Command dispatcher: macro definitions, substitution, routing and include files.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <string>

#include "context/console.h"
#include "context/file_ptr.h"
#include "context/mnemonic_index.h"
#include "context/text_rules.h"
#include "driver/driver.h"
#include "render/output_file.h"

namespace {

// Include files nest by recursion; a file that includes itself would otherwise
// go on until the process runs out of file handles or stack.
constexpr int kMaxIncludeDepth = 200;
constexpr int kBufferedIncludeDepth = 16;

using DataCommand = void (*)(RunContext&, char*);

struct DataCommandRow {
  const char* mnemonic;
  DataCommand handler;
};

// The chart and data commands, which take their parameter text whole.
constexpr DataCommandRow kDataCommands[] = {
    {"GA", CmdGA}, {"GC", CmdGC}, {"GD", CmdGD}, {"GF", CmdGF}, {"GG", CmdGG},
    {"GI", CmdGI}, {"GL", CmdGL}, {"GP", CmdGP}, {"GR", CmdGR}, {"GS", CmdGS},
    {"GV", CmdGV}, {"GX", CmdGX}, {"GY", CmdGY}, {"GZ", CmdGZ},
};
static_assert(std::size(kDataCommands) == 14, "fourteen chart and data commands");

// While the user view is on, these draw in its coordinates instead.
constexpr DataCommandRow kUserViewCommands[] = {
    {"ER", UserER}, {"PD", UserPD}, {"PU", UserPU}, {"RR", UserRR},
};

bool is(const char* mnemonic, const char* name) {
  return mnemonic[0] == name[0] && mnemonic[1] == name[1];
}

constexpr MnemonicIndex<DataCommand> kDataIndex(kDataCommands);
constexpr MnemonicIndex<DataCommand> kUserViewIndex(kUserViewCommands);

void define_macro(RunContext& ctx, char* text) {
  if (ctx.drv.debugFlags & 0x02) ShowMsg("DEF:%s\n", text);
  MacSubst(ctx.macros, text, "$$", ctx.drv.debugFlags);
  char* equals = std::strchr(text, '=');
  const char* value = nullptr;
  if (equals) {
    *equals = '\0';
    value = equals + 1;
  }
  if (MacEntry* entry = MacFind(ctx.macros, text))
    (void)MacSet(ctx.macros, entry, value);
  else
    (void)MacCreate(ctx.macros, text, value);
  if (ctx.drv.debugFlags & 0x08) {
    MacDump(ctx.macros, stdout);
    std::fflush(stdout);
  }
}

// Keeps the reader's stream and its pending mnemonic with the file they
// belong to while an include file is read.
class InputSwitch {
 public:
  InputSwitch(DriverState& drv, std::FILE* in) : drv_(drv), saved_(drv.hpInput) {
    std::memcpy(saved_pending_, drv.pending, sizeof saved_pending_);
    drv.pending[0] = '\0';
    drv.hpInput = in;
    ++drv.includeDepth;
  }
  ~InputSwitch() {
    drv_.hpInput = saved_;
    std::memcpy(drv_.pending, saved_pending_, sizeof saved_pending_);
    --drv_.includeDepth;
  }
  InputSwitch(const InputSwitch&) = delete;
  InputSwitch& operator=(const InputSwitch&) = delete;

 private:
  DriverState& drv_;
  std::FILE* saved_;
  char saved_pending_[3];
};

// Keeps an include file on the list of files that no output may replace
// while it is read.
class CommandFileGuard {
 public:
  CommandFileGuard(PlotState& ps, const std::string& name) : ps_(ps) {
    ps.commandFiles.push_back(name);
  }
  ~CommandFileGuard() { ps_.commandFiles.pop_back(); }
  CommandFileGuard(const CommandFileGuard&) = delete;
  CommandFileGuard& operator=(const CommandFileGuard&) = delete;

 private:
  PlotState& ps_;
};

// True when both streams are open on the same file, or `output` is being
// written to replace the file that `a` reads.
bool same_file(std::FILE* a, std::FILE* output) {
  if (a == nullptr || output == nullptr) return false;
  struct stat sa {}, sb {};
  if (fstat(fileno(a), &sa) != 0) return false;
  if (fstat(OutputStreamFd(output), &sb) == 0 && sa.st_dev == sb.st_dev &&
      sa.st_ino == sb.st_ino)
    return true;
  const std::string name = OutputStreamName(output);
  return !name.empty() && stat(name.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// Reading one of the run's own outputs as commands would echo every command
// read back into the file being read: it never ends and fills the disk.
bool is_own_output(const PlotState& ps, std::FILE* file) {
  return same_file(file, ps.psOut) || same_file(file, ps.copyOut) ||
         (ps.fileCanvas != nullptr && same_file(file, ps.fileCanvas->File()));
}

int include_file(RunContext& ctx, const char* text) {
  std::string name(text);
  auto is_blank = [](char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
  };
  std::size_t begin = 0;
  std::size_t end = name.size();
  while (begin < end && is_blank(name[begin])) ++begin;
  while (end > begin && is_blank(name[end - 1])) --end;
  name = name.substr(begin, end - begin);
  if (name.empty()) return 0;
  for (char& c : name)
    if (c == '\\') c = '/';

  std::unique_ptr<char[]> streamBuffer;  // outlives the stream
  FilePtr file;
  bool allowed = ctx.drv.includeDepth < kMaxIncludeDepth &&
                 ctx.drv.includeFiles < ctx.drv.includeFileLimit &&
                 ctx.drv.sandbox.Allows(name);
  if (allowed) file.reset(std::fopen(name.c_str(), "rb"));
  if (file && is_own_output(ctx.plot, file.get())) file.reset();
  if (file) ++ctx.drv.includeFiles;
  // Deeply nested files keep the stream's own small buffer, so that nesting
  // never holds more than a megabyte of buffers.
  if (file && ctx.drv.includeDepth < kBufferedIncludeDepth) {
    BufferCommandFile(file.get(), streamBuffer);
  }
  if (!file) {
    ShowMsg("IF: can't read file %s!\n", name.c_str());
    return -1;
  }
  // Without a buffer the file is given up like an unreadable one, silently.
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCmdBufferSize]());
  if (!buffer) return -1;
  char mnemonic[3] = {};
  InputSwitch input(ctx.drv, file.get());
  CommandFileGuard guard(ctx.plot, name);
  int count = 0;
  while (GetHp(ctx, mnemonic, buffer.get(), file.get())) {
    ++count;
    int result = HpGl(ctx, mnemonic, buffer.get());
    if (result < 0) break;
    count += result;
  }
  return count;
}

}  // namespace

int HpGl(RunContext& ctx, const char* mnemonic, char* text) {
  if (mnemonic[0] == '$' && mnemonic[1] == '$') {
    define_macro(ctx, text);
    return 0;
  }
  // PE's bytes are encoded numbers: a "$" among them names no macro.
  if (TextRuleOf(mnemonic, InputKind::kCommandFile) != TextRule::kEncoded) {
    MacSubst(ctx.macros, text, mnemonic, ctx.drv.debugFlags);
  }
  if (DataCommand handler = kDataIndex.Find(mnemonic)) {
    handler(ctx, text);
    return 0;
  }
  if (is(mnemonic, "IF")) return include_file(ctx, text);
  if (ctx.view.mode >= 1) {
    if (DataCommand handler = kUserViewIndex.Find(mnemonic)) {
      handler(ctx, text);
      return 0;
    }
  }
  HpglInterpret(ctx.plot, mnemonic, text);
  return 0;
}
