// GP: prints a two-dimensional field as a table on the console, the second
// dimension running upwards as on a plot.
#include <cstring>

#include "context/console.h"
#include "context/run_context.h"
#include "charts/charts_internal.h"
#include "fields/fields.h"

namespace {

/// Longest value format kept, in characters.
constexpr std::size_t kMaxFormatLength = 39;
/// Prints one value with a format that passed ChartValueFormatOk.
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
  if (std::strlen(format) > kMaxFormatLength || !ChartValueFormatOk(format))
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
