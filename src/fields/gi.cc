// GI: fills a field from numbers written as text, read from a data file or
// from the command stream right behind the GI command.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "context/console.h"
#include "context/file_ptr.h"
#include "context/run_context.h"
#include "fields/fields.h"

namespace {

/// Longest line part one read takes; a data line this long is refused.
constexpr std::size_t kLinePart = 7999;

/// The order in which the dimensions are walked, like an odometer whose last
/// wheel turns fastest.
struct Walk {
  int n = 0;                   ///< wheels: one per dimension
  int dim[kMaxDims] = {};      ///< dimension turned by each wheel
  int limit[kMaxDims] = {};    ///< its count
  int counter[kMaxDims] = {};  ///< turns of each wheel so far
  int dir[kMaxDims] = {};      ///< per dimension: +1 or -1
  int first[kMaxDims] = {};    ///< per dimension: index the wheel starts at
  int cur[kMaxDims] = {};      ///< per dimension: current index

  /// Moves to the next index tuple; false once every tuple was visited.
  bool Advance() {
    for (int p = n - 1; p >= 0; --p) {
      int d = dim[p];
      cur[d] += dir[d];
      if (++counter[p] < limit[p]) return true;
      counter[p] = 0;
      cur[d] = first[d];
    }
    return false;
  }
};

/// Reads one line part of at most `limit` bytes, through its "\n", into
/// `line`; returns its length, or -1 at the end of the input.
long read_part(std::FILE* in, std::vector<char>& line, std::size_t limit) {
  std::size_t length = 0;
  int c = EOF;
  while (length < limit && (c = std::getc(in)) != EOF) {
    line[length++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  if (length == 0) return -1;
  line[length] = '\0';
  return static_cast<long>(length);
}

/// Skips one whole line, however long; false at the end of the input.
bool skip_line(std::FILE* in) {
  int c = std::getc(in);
  if (c == EOF) return false;
  while (c != EOF && c != '\n') c = std::getc(in);
  return true;
}

/// A token for a message, with NUL bytes made visible.
std::string shown(const char* token, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    if (token[i] == '\0')
      text += "\\0";
    else
      text += token[i];
  }
  return text;
}

[[noreturn]] void fail_input(const char* text) {
  EndOnItemError("GI", text, 9);
}

/// Reads one walk letter per dimension of `field`, outermost first.
Walk read_walk(ItemSplitter& items, const Field& field, const char* text) {
  Walk walk;
  walk.n = field.ndim;
  bool named[kMaxDims] = {};
  for (int p = 0; p < walk.n; ++p) {
    const char* item = items.Next();
    if (item == nullptr) EndOnItemError("GI", text, 5);
    int sign = 1;
    if (*item == '+' || *item == '-') {
      if (*item == '-') sign = -1;
      ++item;
    }
    if (*item < 'i' || *item > 'm') EndOnItemError("GI", text, 6);
    const int d = *item - 'i';
    if (d >= field.ndim) EndOnItemError("GI", text, 7);
    if (named[d]) EndOnItemError("GI", text, 8);
    named[d] = true;
    const int count = field.axis[d].count;
    walk.dim[p] = d;
    walk.limit[p] = count;
    walk.dir[d] = sign;
    walk.first[d] = walk.cur[d] = sign < 0 ? count - 1 : 0;
  }
  return walk;
}

/// Opens the data file item "name" or "name+N", finds the line that begins
/// with `key` (unless it is empty) and skips N lines behind it.
FilePtr open_data_file(const char* fileItem, const std::string& key,
                       std::vector<char>& line, const char* text, const FileSandbox& sandbox) {
  std::string path(fileItem);
  int skip = 0;
  std::size_t plus = path.find('+');
  if (plus != std::string::npos) {
    if (!ReadItemInt(path.c_str() + plus + 1, skip) || skip < 0) skip = 0;
    path.resize(plus);
  }
  for (char& c : path)
    if (c == '\\') c = '/';
  FilePtr file;
  if (sandbox.Allows(path)) file.reset(std::fopen(path.c_str(), "rb"));
  if (!file) {
    ShowMsg("can't read file %s!\n", path.c_str());
    fail_input(text);
  }

  // The key line itself is consumed; the data start behind it.
  if (!key.empty()) {
    for (;;) {
      long got = read_part(file.get(), line, kLinePart);
      if (got < 0) {
        ShowMsg("EOF during search for key %s!\n", key.c_str());
        fail_input(text);
      }
      if (static_cast<std::size_t>(got) >= key.size() &&
          std::memcmp(line.data(), key.data(), key.size()) == 0)
        break;
    }
  }
  for (int i = 0; i < skip; ++i) {
    if (!skip_line(file.get())) {
      ShowMsg("EOF while dropping %d lines!\n", skip);
      fail_input(text);
    }
  }
  return file;
}

/// Reads numbers from `in` until `walk` has visited every value of `field`;
/// each line is read only when the one before has no token left, so the
/// stream ends up right behind the line that held the last value.
void read_values(std::FILE* in, Field& field, Walk& walk, int offset, float factor,
                 std::vector<char>& line, const char* text) {
  long long strides[kMaxDims] = {};
  long long stride = 1;
  for (int d = field.ndim - 1; d >= 0; --d) {
    strides[d] = stride;
    stride *= field.axis[d].count;
  }

  std::size_t length = 0;
  std::size_t at = 0;
  for (;;) {
    while (at < length && IsItemSeparator(line[at])) ++at;
    if (at >= length) {
      long got = in != nullptr ? read_part(in, line, kLinePart) : -1;
      if (got < 0) {
        ShowMsg("EOF while reading data!\n");
        fail_input(text);
      }
      length = static_cast<std::size_t>(got);
      if (length >= kLinePart) {
        ShowMsg("input line too long!\n");
        fail_input(text);
      }
      // The first `offset` characters of every line are never read.
      const std::size_t skipped = static_cast<std::size_t>(offset);
      at = skipped < length ? skipped : length;
      continue;
    }

    const std::size_t begin = at;
    while (at < length && !IsItemSeparator(line[at])) ++at;
    const char* token = &line[begin];
    const std::size_t tokenLength = at - begin;
    line[at] = '\0';
    if (at < length) ++at;

    // A NUL byte would silently cut the number short, so it is refused.
    float value = 0.0f;
    const bool valid = std::memchr(token, '\0', tokenLength) == nullptr &&
                       ReadItemFloat(token, value);
    const float scaled = value * factor;
    if (!valid || !std::isfinite(scaled)) {
      ShowMsg("invalid data found scanning %s!\n", shown(token, tokenLength).c_str());
      fail_input(text);
    }

    long long pos = 0;
    for (int d = 0; d < field.ndim; ++d) pos += walk.cur[d] * strides[d];
    field.data[pos] = scaled;
    if (!walk.Advance()) return;
  }
}

}  // namespace

void CmdGI(RunContext& ctx, char* text) {
  ItemSplitter items(text);

  // Item 1: name, or name*factor, cut as a whole.
  const char* item = items.Next();
  if (item == nullptr) EndOnItemError("GI", text, 1);
  std::string name(item);
  if (name.size() > static_cast<std::size_t>(kMaxNameLength)) name.resize(kMaxNameLength);
  float factor = 1.0f;
  std::size_t star = name.find('*');
  if (star != std::string::npos) {
    // A factor that is no number would scale silently by a guess.
    if (!ReadItemFloat(name.c_str() + star + 1, factor))
      EndOnItemError("GI", text, 1);
    name.resize(star);
  }

  int offset = 0;
  item = items.Next();
  if (item == nullptr) EndOnItemError("GI", text, 2);
  if (!ReadItemInt(item, offset) || offset < 0) EndOnItemError("GI", text, 3);

  Field* field = FindField(ctx.fields, name.c_str());
  if (field == nullptr) EndOnItemError("GI", text, 4);
  const long long total = FieldValueCount(*field);
  if (total < 0) EndOnItemError("GI", text, 4);
  Walk walk = read_walk(items, *field, text);

  // Without a data file the numbers follow the command in its own stream.
  std::vector<char> line(kLinePart + 2);
  std::FILE* in = ctx.drv.hpInput;
  FilePtr file;
  if (const char* fileItem = items.Next()) {
    file = open_data_file(fileItem, items.Rest(), line, text, ctx.drv.sandbox);
    in = file.get();
  }
  if (total > 0) read_values(in, *field, walk, offset, factor, line, text);
}
