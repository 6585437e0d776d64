// GD: defines a zero-filled field with its dimensions.
#include <cstring>

#include "context/console.h"
#include "context/run_context.h"
#include "fields/fields.h"

void CmdGD(RunContext& ctx, char* text) {
  ItemSplitter items(text);
  const char* item = items.Next();
  if (item == nullptr) EndOnItemError("GD", text, 1);
  char name[kMaxNameLength + 1] = {};
  std::strncpy(name, item, kMaxNameLength);

  int ndim = 0;
  item = items.Next();
  if (item == nullptr) EndOnItemError("GD", text, 2);
  if (!ReadItemInt(item, ndim)) EndOnItemError("GD", text, 3);
  if (ndim < 1 || ndim > kMaxDims) EndOnItemError("GD", text, 4);

  FieldAxis axes[kMaxDims];
  long long values = 1;
  for (int d = 0; d < ndim; ++d) {
    FieldAxis& axis = axes[d];
    if ((item = items.Next()) == nullptr) EndOnItemError("GD", text, 5);
    if (!ReadItemFloat(item, axis.start)) EndOnItemError("GD", text, 6);
    if ((item = items.Next()) == nullptr) EndOnItemError("GD", text, 7);
    if (!ReadItemFloat(item, axis.step)) EndOnItemError("GD", text, 8);
    if ((item = items.Next()) == nullptr) EndOnItemError("GD", text, 9);
    // Every dimension needs a point; an empty one is as unusable as no number.
    if (!ReadItemInt(item, axis.count) || axis.count < 1)
      EndOnItemError("GD", text, 10);
    // Checked per dimension, so the product never overflows on the way.
    values *= axis.count;
    if (values > kMaxFieldValues) {
      ShowMsg("GD: Feld %s hat mehr als %lld Werte!\n", name, kMaxFieldValues);
      EndOnItemError("GD", text, 10);
    }
  }

  Field* field = CrtField(ctx.fields, name, static_cast<int>(values * 4));
  field->ndim = ndim;
  for (int d = 0; d < ndim; ++d) field->axis[d] = axes[d];
}
