// ShowMsg: the one console voice, with the code page 850 conversion.
#include "context/console.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr std::size_t kMsgBufferSize = 4000;

unsigned char to_cp850(unsigned char c) {
  switch (c) {
    case 0xE4: return 0x84;  // a umlaut
    case 0xF6: return 0x94;  // o umlaut
    case 0xFC: return 0x81;  // u umlaut
    case 0xC4: return 0x8E;  // A umlaut
    case 0xD6: return 0x99;  // O umlaut
    case 0xDC: return 0x9A;  // U umlaut
    case 0xB5: return 0xE6;  // micro sign
    case 0xDF: return 0xE1;  // sharp s
    case 0xB2: return 0xFD;  // superscript two
    case 0xB3: return 0xFC;  // superscript three
    default: return c;
  }
}

}  // namespace

void ConvertToCp850(char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i)
    text[i] = static_cast<char>(to_cp850(static_cast<unsigned char>(text[i])));
}

int ShowMsg(const char* format, ...) {
  char buffer[kMsgBufferSize];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return 0;
  // Longer messages are cut to what the buffer holds.
  std::size_t length = static_cast<std::size_t>(n) < sizeof buffer
                           ? static_cast<std::size_t>(n)
                           : sizeof buffer - 1;
  ConvertToCp850(buffer, length);
  std::fwrite(buffer, 1, length, stdout);
  std::fflush(stdout);
  return static_cast<int>(length);
}
