// Serial day values of date-time axes: text to value and back.
//
// A calendar date is 1000000 plus a day number in which 1900-01-01 is
// 1000002; the time of day is the fraction. Values below 1000002 are
// durations in days (below 1: a time of day); -9999999 and 9999999 stand for
// minus and plus infinity. Leap years are the years divisible by 4 after 1900.
#ifndef KORVID_CHARTS_CHARTS_TIME_H_
#define KORVID_CHARTS_CHARTS_TIME_H_

#include <string>

#include "charts/charts.h"


/// First serial day value of a calendar date (1900-01-01).
constexpr double kFirstDate = 1000002.0;
/// Serial values standing for minus and plus infinity.
constexpr double kMinusInfinity = -9999999.0;
constexpr double kPlusInfinity = 9999999.0;
/// Longest text TimeParse looks at; the rest is cut.
constexpr int kTimeTextMax = 79;

/// The serial day value of a text: "yyyy-mm-dd", "mm-dd" or a number of days,
/// then a time "h:m:s", "m:s" or "s" behind a blank, an apostrophe or a ".",
/// or "-inf"/"+inf". Parts that cannot be read count as 0. Sets hour, minute
/// and second of `dp`.
[[nodiscard]] double TimeParse(DateParts& dp, const char* text);
/// A serial day value as text: "yyyy-mm-dd.hh:mm:ss" for a calendar date
/// (sets all six members of `dp`), "d.hh:mm:ss" for a duration,
/// "hh:mm:ss" below one day (both set hour, minute and second only), or
/// "-inf"/"+inf".
[[nodiscard]] std::string TimeFormat(DateParts& dp, double value);

#endif  // KORVID_CHARTS_CHARTS_TIME_H_
