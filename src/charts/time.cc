// Serial day values of date-time axes: TimeParse reads a date and time text,
// TimeFormat writes a value back as text; both leave the broken-down date in
// the run's DateParts.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "charts/charts_time.h"

namespace {

/// Days before each month of a common year, and the cumulative limits.
constexpr int kDaysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
constexpr int kMonthLimit[12] = {31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
/// One second in days (1/86400).
constexpr double kDaysPerSecond = 1.1574074074074073e-05;
/// Calendar years TimeFormat steps through from 1900 (up to 2100).
constexpr int kMaxYearSteps = 200;
/// TimeParse counts years above this as four-digit years.
constexpr long long kFourDigitYears = 1000;

bool is_blank(char c) { return c >= 1 && c <= 32; }

/// A leading decimal integer like atoi (blanks and a sign allowed, no digits
/// give 0), clamped to the int range; `used` is the number of characters up
/// to the end of the digits, 0 when there were none.
long long read_int(const char* text, std::size_t& used) {
  // By hand rather than with strtol: GCC 12 takes a pointer derived from
  // strtol's end pointer for one into a local and warns of a dangling pointer.
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  if (*p < '0' || *p > '9') {
    used = 0;
    return 0;
  }
  long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value <= INT_MAX) value = value * 10 + (*p - '0');  // saturates
  }
  used = static_cast<std::size_t>(p - text);
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  if (value < INT_MIN) value = INT_MIN;
  return value;
}

/// Leap years are the years divisible by 4, except 1900.
bool is_leap(int year) { return year % 4 == 0 && year != 1900; }

/// Reads "a-b-c" (year, month, day) or "a-b" (month, day); returns the
/// number of parts read (1 to 3) and leaves them in `part`.
int read_date_parts(const char* text, long long (&part)[3]) {
  int count = 0;
  const char* p = text;
  while (count < 3) {
    std::size_t used = 0;
    part[count++] = read_int(p, used);
    const char* end = p + used;
    const char* dash = std::strchr(end, '-');
    if (dash == nullptr) break;
    p = dash + 1;
  }
  return count;
}

/// The serial value of the date part of a TimeParse text.
double date_value(const char* date) {
  if (date[0] == '\0') return 0;
  long long part[3] = {0, 0, 0};
  // A lone leading "-" is the sign of a number of days, not a date.
  const int count = std::strchr(date, '-') != nullptr ? read_date_parts(date, part) : 1;
  if (count < 2) {
    char* end = nullptr;
    const double days = std::strtod(date, &end);
    return end != date && std::isfinite(days) ? days : 0;
  }
  long long year = 0, month = part[0], day = part[1];
  if (count == 3) {
    year = part[0];
    month = part[1];
    day = part[2];
    if (year > kFourDigitYears) year -= 1900;
    if (year < 0) year = 0;
  }
  if (month < 0) month = 0;
  if (month > 12) month = 12;
  long long days = 0;
  if (month > 0) {
    days = kDaysBefore[month - 1] + 1;
    if (year > 0) {
      days += 365 * year + (year - 1) / 4;
      if (year % 4 == 0 && month > 2) ++days;
    }
  }
  return 1000000.0 + static_cast<double>(days) + static_cast<double>(day);
}

/// Reads "h:m:s", "m:s" or "s" into `dp`; returns the seconds.
double time_seconds(DateParts& dp, const char* text) {
  long long value[3] = {0, 0, 0};
  int count = 0;
  const char* p = text;
  while (count < 3) {
    std::size_t used = 0;
    const long long v = read_int(p, used);
    if (used == 0) break;  // no digits: the conversion fails
    const char* end = p + used;
    value[count++] = v;
    if (*end != ':') break;
    p = end + 1;
  }
  long long hour = 0, minute = 0, second = 0;
  if (count == 3) {
    hour = value[0];
    minute = value[1];
    second = value[2];
  } else if (count == 2) {
    minute = value[0];
    second = value[1];
  } else if (count == 1) {
    second = value[0];
  }
  dp.hour = static_cast<int>(hour);
  dp.minute = static_cast<int>(minute);
  dp.second = static_cast<int>(second);
  return static_cast<double>(second) +
         60.0 * (static_cast<double>(minute) + 60.0 * static_cast<double>(hour));
}

}  // namespace

double TimeParse(DateParts& dp, const char* text) {
  // The text is looked at through a buffer of kTimeTextMax characters.
  char buffer[kTimeTextMax + 1] = {};
  if (text != nullptr) std::snprintf(buffer, sizeof buffer, "%s", text);
  char* start = buffer;
  while (is_blank(*start)) ++start;
  std::size_t n = std::strlen(start);
  while (n > 0 && is_blank(start[n - 1])) start[--n] = '\0';

  if (std::strcmp(start, "-inf") == 0) return kMinusInfinity;
  if (std::strcmp(start, "+inf") == 0) return kPlusInfinity;

  // Date and time are split at the first blank, else the first apostrophe,
  // else the first ".".
  char* split = start;
  while (*split != '\0' && !is_blank(*split)) ++split;
  if (*split == '\0') split = std::strchr(start, '\'');
  if (split == nullptr) split = std::strchr(start, '.');
  const char* date = "";
  const char* time = "";
  if (split != nullptr) {
    *split = '\0';
    date = start;
    time = split + 1;
  } else if (std::strchr(start, '-') != nullptr) {
    date = start;
  } else {
    time = start;
  }
  const double day = date_value(date);
  return day + time_seconds(dp, time) * kDaysPerSecond;
}

std::string TimeFormat(DateParts& dp, double value) {
  if (!(value >= -0.00001)) return "-inf";
  if (value < 0) value = 0;
  if (value >= kPlusInfinity) return "+inf";

  const double whole = std::floor(value);
  const auto s = static_cast<int>((value - whole) * 86400 + 0.5);
  dp.second = s % 60;
  dp.minute = (s / 60) % 60;
  dp.hour = s / 3600;
  const auto d = static_cast<int>(whole);

  char text[96];
  if (d == 0) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", dp.hour, dp.minute, dp.second);
    return text;
  }
  if (d < kFirstDate) {
    std::snprintf(text, sizeof text, "%d%c%02d:%02d:%02d", d, '.', dp.hour, dp.minute,
                  dp.second);
    return text;
  }

  int year = 1900;
  int yearStart = static_cast<int>(kFirstDate);
  for (int step = 0; step < kMaxYearSteps; ++step) {
    const int length = is_leap(year) ? 366 : 365;
    if (d < yearStart + length) break;
    yearStart += length;
    ++year;
  }
  const int dayOfYear = d - yearStart;
  const int leap = is_leap(year) ? 1 : 0;
  // Past the last year stepped through, the days count on in December.
  int month = 12;
  for (int m = 0; m < 12; ++m) {
    if (kMonthLimit[m] + (m >= 1 ? leap : 0) > dayOfYear) {
      month = m + 1;
      break;
    }
  }
  const int before = month == 1 ? 0 : kMonthLimit[month - 2] + (month >= 3 ? leap : 0);
  dp.year = year;
  dp.month = month;
  dp.day = dayOfYear - before + 1;
  std::snprintf(text, sizeof text, "%02d-%02d-%02d%c%02d:%02d:%02d", dp.year, dp.month,
                dp.day, '.', dp.hour, dp.minute, dp.second);
  return text;
}
