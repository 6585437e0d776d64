// The item reader of the data and chart commands: separator runs, leading
// numbers, and the common error report that ends the run.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "context/console.h"
#include "fields/fields.h"

bool IsItemSeparator(char c) {
  return c == ' ' || c == ',' || c == '|' || c == '\t' || c == '\r' ||
         c == '\n' || c == ';';
}

ItemSplitter::ItemSplitter(const char* text) : buffer_(text ? text : "") {
  // The second NUL keeps Rest() inside the buffer when an item ends the text.
  buffer_.push_back('\0');
  buffer_.push_back('\0');
}

const char* ItemSplitter::Next() {
  while (IsItemSeparator(buffer_[pos_])) ++pos_;
  if (buffer_[pos_] == '\0') return nullptr;
  std::size_t start = pos_;
  while (buffer_[pos_] != '\0' && !IsItemSeparator(buffer_[pos_])) ++pos_;
  // Cut the item at its separator and step over exactly that one character.
  if (buffer_[pos_] != '\0') buffer_[pos_++] = '\0';
  return &buffer_[start];
}

const char* ItemSplitter::Rest() const { return &buffer_[pos_]; }

bool ReadItemInt(const char* item, int& value) {
  if (item == nullptr) return false;
  char* end = nullptr;
  long parsed = std::strtol(item, &end, 10);
  if (end == item) return false;
  if (parsed > INT_MAX) parsed = INT_MAX;
  if (parsed < INT_MIN) parsed = INT_MIN;
  value = static_cast<int>(parsed);
  return true;
}

bool ReadItemFloat(const char* item, float& value) {
  if (item == nullptr) return false;
  char* end = nullptr;
  float parsed = std::strtof(item, &end);
  // Overflow, infinities and NaN would poison every coordinate drawn later.
  if (end == item || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

bool ReadItemDouble(const char* item, double& value) {
  if (item == nullptr) return false;
  char* end = nullptr;
  double parsed = std::strtod(item, &end);
  if (end == item || !std::isfinite(parsed)) return false;
  value = parsed;
  return true;
}

void EndOnItemError(const char* mnemonic, const char* text, int number) {
  char code[32];
  std::snprintf(code, sizeof code, "%s-%d", mnemonic, number);
  ShowMsg("ERROR: %s %s (%s)\n", mnemonic, text, code);
  throw RunExit{1};
}
