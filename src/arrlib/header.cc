// Header data parser: finds "name = value" items in the header text of an
// array file and converts their values.
#include <cstdlib>
#include <cstring>

#include "arrlib/arrlib.h"

namespace {

constexpr std::size_t kMaxNameLength = 79;

int fold(const char* p) { return FoldNameChar(static_cast<unsigned char>(*p)); }

// Codes 1 to 32: blanks and control characters between a name and its value.
bool is_blank(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

const char* skip_blanks(const char* p) {
  while (is_blank(*p)) ++p;
  return p;
}

// Moves from `p` (not inside a word) to the start of the next word, stepping
// over quoted strings; nullptr when the text ends first.
const char* next_word(const char* p) {
  for (;;) {
    if (*p == '\0') return nullptr;
    if (*p == '"') {
      const char* close = std::strchr(p + 1, '"');
      if (close == nullptr) return nullptr;
      p = close + 1;
      continue;
    }
    if (fold(p) != 0) return p;
    ++p;
  }
}

const char* find_name(const char* name, const char* text) {
  if (fold(name) == 0) return nullptr;  // an empty name matches nothing
  const char* p = text;
  for (;;) {
    std::size_t i = 0;
    while (fold(name + i) == fold(p + i)) {
      if (fold(name + i) == 0) return p + i;  // both ended: a whole word
      ++i;
    }
    p += i;
    while (fold(p) != 0) ++p;  // rest of the word that did not match
    p = next_word(p);
    if (p == nullptr) return nullptr;
  }
}

// The "%s" conversion from `p`, the first character of the value.
void copy_text(const char* p, char* dest) {
  if (*p == '"') {
    // A quoted value; two quotes in a row stand for one.
    ++p;
    while (*p != '\0') {
      if (*p == '"') {
        if (p[1] != '"') break;
        ++p;
      }
      *dest++ = *p++;
    }
  } else {
    while (*p != '\0' && std::strchr(" \t\r\n}", *p) == nullptr) *dest++ = *p++;
  }
  *dest = '\0';
}

// The "%f" conversion from `p`, the first character of the value.
int convert_float(const char* p, float* dest) {
  if (*p == '?' || std::strncmp(p, "UNDEF", 5) == 0 ||
      std::strncmp(p, "undef", 5) == 0) {
    SetUndef(dest);
    return 1;
  }
  char* end = nullptr;
  float value = std::strtof(p, &end);
  if (end == p) return 0;
  if (value == 0.0f) value = 0.0f;  // -0.0 is the undefined pattern
  *dest = value;
  return 1;
}

// Position of the value of item `name`: after "=" or "#" and blanks.
const char* find_value(const char* name, const char* text) {
  const char* p = find_name(name, text);
  while (p != nullptr) {
    const char* q = skip_blanks(p);
    if (*q == '=' || *q == '#') return skip_blanks(q + 1);
    p = find_name(name, p);
  }
  return nullptr;
}

}  // namespace

int FoldNameChar(int c) {
  if (c >= 'A' && c <= 'Z') return c;
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  if (c >= '0' && c <= '9') return c;
  switch (c) {
    case '.': case '_': case '+': case '-': case '$':
    case '[': case ']': case '@': case '/': case '#':
      return c;
    case 0xE4: case 0xC4: return 0xC4;  // a umlaut
    case 0xF6: case 0xD6: return 0xD6;  // o umlaut
    case 0xFC: case 0xDC: return 0xDC;  // u umlaut
    case 0xDF: return 0xDF;             // sharp s
    default: return 0;
  }
}

const char* FindItem(const char* name, const char* text) {
  if (name == nullptr || text == nullptr) return nullptr;
  return find_name(name, text);
}

void SetUndef(void* dest) { std::memcpy(dest, &kUndefPattern, sizeof kUndefPattern); }

int GetData(const char* names, const char* text, const char* format,
            void* dest) {
  if (names == nullptr || text == nullptr || format == nullptr) return 0;
  const bool as_text = std::strcmp(format, "%s") == 0;
  if (!as_text && std::strcmp(format, "%f") != 0) return 0;

  // Alternatives in the order given; the first one found wins.
  const char* value = nullptr;
  for (const char* alt = names; value == nullptr;) {
    const char* bar = std::strchr(alt, '|');
    std::size_t length = bar != nullptr ? static_cast<std::size_t>(bar - alt)
                                        : std::strlen(alt);
    char name[kMaxNameLength + 1];
    if (length > kMaxNameLength) length = kMaxNameLength;
    std::memcpy(name, alt, length);
    name[length] = '\0';
    value = find_value(name, text);
    if (bar == nullptr) break;
    alt = bar + 1;
  }
  if (value == nullptr) return 0;

  // A brace list gives its first value.
  if (*value == '{') value = skip_blanks(value + 1);
  if (*value == '\0' || *value == '}') return 0;

  if (as_text) {
    copy_text(value, static_cast<char*>(dest));
    return 1;
  }
  return convert_float(value, static_cast<float*>(dest));
}
