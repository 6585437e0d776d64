// The mode item that several chart commands share.
#include <cstring>

#include "charts/charts_internal.h"
#include "fields/fields.h"

int ChartReadMode(const char* item, std::initializer_list<ModeWord> words) {
  int mode = 0;
  if (ReadItemInt(item, mode)) return mode;
  for (const ModeWord& w : words) {
    if (std::strstr(item, w.word) != nullptr) mode |= w.bit;
  }
  return mode;
}
