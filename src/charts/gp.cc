// GP: prints a two-dimensional field as a table on the console, the second
// dimension running upwards as on a plot.
#include <cstring>

#include "driver/console.h"
#include "driver/driver.h"
#include "fields/fields.h"

namespace {

/// Longest value format kept, in characters.
constexpr std::size_t kMaxFormatLength = 39;
/// Most digits in a width or a precision: enough for any table, and small
/// enough that a value never needs an unbounded amount of padding.
constexpr int kMaxFormatDigits = 3;

/// Skips up to kMaxFormatDigits digits; false when there are more.
bool skip_digits(const char*& p) {
  int digits = 0;
  while (*p >= '0' && *p <= '9') {
    if (++digits > kMaxFormatDigits) return false;
    ++p;
  }
  return true;
}

/// A user's format reaches printf only when it holds exactly one conversion
/// of a double (flags, width, precision, then f, e, E, g or G) and otherwise
/// plain text and "%%".
bool is_value_format(const char* format) {
  int conversions = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    if (*p != '%') continue;
    if (*++p == '%') continue;
    while (*p != '\0' && std::strchr("-+ #0", *p) != nullptr) ++p;
    if (!skip_digits(p)) return false;
    if (*p == '.') {
      ++p;
      if (!skip_digits(p)) return false;
    }
    if (*p == '\0' || std::strchr("feEgG", *p) == nullptr) return false;
    ++conversions;
  }
  return conversions == 1;
}

/// Prints one value with a format that passed is_value_format.
void show_value(const char* format, double value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  ShowMsg(format, value);
#pragma GCC diagnostic pop
}

}  // namespace

void CmdGP(RunContext& ctx, char* text) {
  ItemSplitter items(text);
  const char* item = items.Next();
  if (item == nullptr) EndOnItemError("GP", text, 1);
  char name[kMaxNameLength + 1] = {};
  std::strncpy(name, item, kMaxNameLength);

  const char* format = items.Next();
  if (format == nullptr) EndOnItemError("GP", text, 2);
  if (std::strlen(format) > kMaxFormatLength || !is_value_format(format))
    EndOnItemError("GP", text, 3);

  const Field* field = FindField(ctx.fields, name);
  if (field == nullptr) EndOnItemError("GP", text, 4);
  if (field->ndim != 2 || FieldValueCount(*field) < 0) {
    ShowMsg("GP: Nur 2-dim Tabellen darstellbar!\n");
    EndOnItemError("GP", text, 5);
  }

  const int c0 = field->axis[0].count;
  const int c1 = field->axis[1].count;
  for (int j = c1 - 1; j >= 0; --j) {
    ShowMsg("%3d:", j);
    for (int i = 0; i < c0; ++i)
      show_value(format, static_cast<double>(field->data[static_cast<long long>(i) * c1 + j]));
    ShowMsg("\n");
  }
}
