// GR: loads one array of a binary array file as a new field, takes its grid
// from the record's header text and publishes sizes, range and header items
// as macros. A failure prints one "GR:" line and abandons only this command.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "arrlib/arrlib.h"
#include "context/console.h"
#include "context/run_context.h"
#include "macros/macros.h"
#include "fields/fields.h"

namespace {

constexpr std::size_t kMaxFileItem = 119;  ///< characters kept of item 2
constexpr std::size_t kMaxPath = 255;      ///< characters kept of the path
/// Macro suffixes of the dimension counts, first to fifth dimension.
constexpr const char* kCountSuffix[kMaxDims] = {"ni", "nj", "nk", "nl", "nm"};

// The library's status word lives in the field store for the whole run; it is
// lent out for one command and handed back on every way out, so the error log
// numbers its messages on from one GR to the next.
class StatusLoan {
 public:
  explicit StatusLoan(std::int32_t& home) : home_(home) { status.word = home; }
  ~StatusLoan() { home_ = status.word; }
  StatusLoan(const StatusLoan&) = delete;
  StatusLoan& operator=(const StatusLoan&) = delete;

  ErrStatus status;

 private:
  std::int32_t& home_;
};

// The reader may leave a block behind even when it fails, and CrtField may
// end the run; the block is released in every case.
struct BlockGuard {
  BlockGuard() = default;
  BlockGuard(const BlockGuard&) = delete;
  BlockGuard& operator=(const BlockGuard&) = delete;
  ~BlockGuard() { (void)ArrFree(&desc); }

  ArrDsc desc;
};

/// Item 2 as a path: cut to 119 characters, "\" as "/", a leading "~"
/// standing for the input's directory, at most 255 characters.
std::string array_path(const char* item, const std::string& homeDir) {
  std::string path(item, ::strnlen(item, kMaxFileItem));
  for (char& c : path)
    if (c == '\\') c = '/';
  if (!path.empty() && path[0] == '~') path = homeDir + path.substr(1);
  if (path.size() > kMaxPath) path.resize(kMaxPath);
  return path;
}

/// The file name without a record selector "[...]" at its end, cut where
/// the reader cuts it: at the last "[" after the first character.
std::string without_selector(const std::string& path) {
  if (path.size() < 2 || path.back() != ']') return path;
  std::size_t open = path.rfind('[', path.size() - 2);
  if (open == std::string::npos || open < 1) return path;
  return path.substr(0, open);
}

/// Reads one grid item of the header. A value of "inf" or "nan" would make
/// every coordinate of the field meaningless, so it counts as not found.
bool grid_item(const char* names, const char* header, float& value) {
  float read = 0.0f;
  if (GetData(names, header, "%f", &read) != 1 || !std::isfinite(read)) return false;
  value = read;
  return true;
}

void define_macro(RunContext& ctx, const std::string& field, const char* suffix,
                  const char* value) {
  MacDefine(ctx.macros, (field + "." + suffix).c_str(), value);
}

void define_range_macro(RunContext& ctx, const std::string& field,
                        const char* suffix, float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%1.1f", static_cast<double>(value));
  define_macro(ctx, field, suffix, text);
}

}  // namespace

void CmdGR(RunContext& ctx, char* text) {
  ItemSplitter items(text);
  const char* item = items.Next();
  if (item == nullptr) {
    ShowMsg("GR: no id\n");
    return;
  }
  const std::string name(item, ::strnlen(item, kMaxNameLength));
  item = items.Next();
  if (item == nullptr) {
    ShowMsg("GR: no filename\n");
    return;
  }
  const std::string path = array_path(item, ctx.drv.homeDir);

  std::unique_ptr<char[]> header(new (std::nothrow) char[kArrHeaderSize]());
  if (!header) {
    ShowMsg("GR: can't allocate header\n");
    return;
  }

  // A fuzzing run must not reach files outside the working directory; such
  // a name fares like a file that cannot be read.
  if (!ctx.drv.sandbox.Allows(without_selector(path))) {
    ShowMsg("GR: can't read file %s\n", path.c_str());
    return;
  }

  StatusLoan loan(ctx.fields.arrErrStatus);
  BlockGuard block;
  (void)ArrDefine(loan.status, &block.desc, 0);
  const int result = ArrRead(loan.status, path.c_str(), 2, header.get(), &block.desc);
  const ArrDsc& desc = block.desc;
  if (result < 0 || desc.numdm < 0 || desc.numdm > kMaxDims) {
    ShowMsg("GR: can't read file %s\n", path.c_str());
    return;
  }
  // A record without an array is no error of the file, but there is
  // nothing to make a field of.
  if (result != 0 || desc.start == nullptr) {
    ShowMsg("GR: no array in file %s\n", path.c_str());
    return;
  }
  // Values are taken as 32-bit floats; any other element size would read
  // past the block or across element borders.
  if (desc.elmsz < 4 || desc.elmsz % 4 != 0) {
    ShowMsg("GR: elmsz=%d not a multiple of 4\n", static_cast<int>(desc.elmsz));
    return;
  }

  // The array's dimensions, and for wide elements one more, last dimension
  // holding the floats of one element.
  int counts[kMaxDims] = {};
  int ndim = desc.numdm;
  for (int d = 0; d < ndim; ++d) {
    // Reversed bounds in two dimensions still make a block of positive
    // size, but no field has a negative count.
    const std::int64_t extent = std::int64_t{desc.dim[d].hgh} - desc.dim[d].low + 1;
    if (extent < 1) {
      ShowMsg("GR: extent=%lld of dimension %d\n", static_cast<long long>(extent), d + 1);
      return;
    }
    counts[d] = static_cast<int>(extent);
  }
  if (desc.elmsz > 4) {
    if (desc.numdm > kMaxDims - 1) {
      ShowMsg("GR: numdim=%d\n", static_cast<int>(desc.numdm));
      return;
    }
    counts[ndim++] = desc.elmsz / 4;
  }
  // The reader keeps every block within 32 bits, but the field needs room
  // for its record as well.
  long long values = 1;
  for (int d = 0; d < ndim; ++d) values *= counts[d];
  if (values > kMaxFieldValues || values * 4 > desc.ttlsz) {
    ShowMsg("GR: can't read file %s\n", path.c_str());
    return;
  }

  // Array blocks and fields are both row-major with the last dimension
  // fastest, so the field takes the block over as it lies: the values are
  // held once. The block is the field's from here on, whatever happens.
  void* values_block = block.desc.start;
  block.desc.start = nullptr;
  Field* field =
      AdoptField(ctx.fields, name.c_str(), values_block, static_cast<int>(values * 4));
  field->ndim = ndim;
  for (int d = 0; d < ndim; ++d) {
    field->axis[d] = FieldAxis{0.0f, 1.0f, counts[d]};
    define_macro(ctx, name, kCountSuffix[d], std::to_string(counts[d]).c_str());
  }

  // Grid: values are cell centres of cells whose edges start at xmin, so an
  // array counted from 1 starts half a step above it.
  const char* head = header.get();
  float delta = 1.0f;
  float xmin = 0.0f;
  float ymin = 0.0f;
  if (grid_item("Delta|Dd", head, delta))
    for (int d = 0; d < ndim && d < 2; ++d) field->axis[d].step = delta;
  if (grid_item("Xmin|Xa", head, xmin) && ndim > 0) field->axis[0].start = xmin;
  if (desc.numdm > 0 && desc.dim[0].low == 1) field->axis[0].start += delta * 0.5f;
  float xmax = 0.0f;
  if (!grid_item("Xmax", head, xmax))
    xmax = static_cast<float>(desc.dim[0].hgh) * delta + xmin;
  // A one-dimensional array has no y extent: its range is the single ymin.
  float ymax = ymin;
  if (desc.numdm > 1) {
    if (grid_item("Ymin|Ya", head, ymin)) field->axis[1].start = ymin;
    if (desc.dim[1].low == 1) field->axis[1].start += delta * 0.5f;
    if (!grid_item("Ymax", head, ymax))
      ymax = static_cast<float>(desc.dim[1].hgh) * delta + ymin;
  }

  define_range_macro(ctx, name, "xmin", xmin);
  define_range_macro(ctx, name, "xmax", xmax);
  define_range_macro(ctx, name, "ymin", ymin);
  define_range_macro(ctx, name, "ymax", ymax);
  // Header items come last, so an item such as xmin replaces the value above.
  MacDefItems(ctx.macros, header.get(), name.c_str());
  header.reset();

  if ((ctx.drv.debugFlags & 0x10u) != 0) {
    MacDump(ctx.macros, stdout);
    std::fflush(stdout);
  }
}
