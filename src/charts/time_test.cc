// Serial day values: TimeParse and TimeFormat, and the DateParts they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "charts/charts_time.h"

namespace {

// One second in days, as the conversion uses it.
constexpr double kSec = 1.1574074074074073e-05;

struct ParseCase {
  const char* text;
  double value;
};

TEST(TimeParseTest, DatesTimesAndDurations) {
  // Expected values: 1000000 + days before the month + 1 + 365 x year +
  // (year - 1) / 4 (+1 after February of a leap year) + day, year counted
  // from 1900; time as seconds x kSec.
  const ParseCase cases[] = {
      {"1900-01-01", 1000002},
      {"2006-07-14.12:00:00", 1038912.5},
      {"12:30", 750 * kSec},  // two numbers: minutes and seconds
      {"3.5", 3 + 5 * kSec},  // the "." splits date and time
      {"1:2:3", 3723 * kSec},
      {"5", 5 * kSec},  // no "-": a time
      {"-inf", -9999999},
      {"+inf", 9999999},
      {" \t-inf\r\n", -9999999},
      {"  1900-01-01  ", 1000002},
      {"07-14", 1000196},  // month and day of 1900
      {"1904-02-29", 1001521},
      {"1904-03-01", 1001522},
      {"2000-02-29 06:00", 1036585 + 360 * kSec},  // blank first
      {"2006-07-14'06:30:15", 1038912 + 23415 * kSec},  // then apostrophe
      {"2006-07-14 06:30:15.5", 1038912 + 23415 * kSec},  // the blank wins over "."
      {"106-07-14", 1038912},  // years up to 1000 count from 1900
      {"1900-12-31", 1000366},
      {"2100-12-31", 1073416},  // 2100 is a leap year here
      {"1950-13-40", 1018637},  // month clamped to 12, day as given
      {"1950-00-05", 1000005},  // month 0: no day count
      {"-5-01-01", 1000002},    // a negative year becomes 0
      {"-3", -3},               // a lone leading "-" is a sign of days
      {"-3.5", -3 + 5 * kSec},  // a lone leading "-" is a sign of days
      {"", 0},
      {"   ", 0},
      {"abc", 0},
      {"x-y-z", 1000000},       // unreadable numbers count as 0
      {"1e999.5", 5 * kSec},    // an unbounded number of days counts as 0
      {"2006-07-14.x", 1038912},
      {"99999999999-01-01", 1000002.0 + 365.0 * (2147483647LL - 1900) +
                                (2147483647LL - 1900 - 1) / 4},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    DateParts dp;
    EXPECT_DOUBLE_EQ(TimeParse(dp, c.text), c.value);
  }
}

TEST(TimeParseTest, LeavesTimeOfDayInDateParts) {
  DateParts dp;
  dp.year = 1999;
  dp.month = 3;
  dp.day = 4;
  (void)TimeParse(dp, "2006-07-14.12:34:56");
  EXPECT_EQ(dp.hour, 12);
  EXPECT_EQ(dp.minute, 34);
  EXPECT_EQ(dp.second, 56);
  // The date members stay as they were.
  EXPECT_EQ(dp.year, 1999);
  EXPECT_EQ(dp.month, 3);
  EXPECT_EQ(dp.day, 4);
  (void)TimeParse(dp, "7:8");
  EXPECT_EQ(dp.hour, 0);
  EXPECT_EQ(dp.minute, 7);
  EXPECT_EQ(dp.second, 8);
}

TEST(TimeParseTest, LongTextIsCut) {
  // Only the first 79 characters are looked at: the time behind them is lost.
  DateParts dp;
  const std::string text = "1900-01-01" + std::string(70, ' ') + "12:00:00";
  EXPECT_DOUBLE_EQ(TimeParse(dp, text.c_str()), 1000002);
  const std::string garbage(5000, '7');
  EXPECT_TRUE(std::isfinite(TimeParse(dp, garbage.c_str())));
  EXPECT_DOUBLE_EQ(TimeParse(dp, nullptr), 0);
}

struct FormatCase {
  double value;
  const char* text;
};

TEST(TimeFormatTest, DatesDurationsAndInfinities) {
  const FormatCase cases[] = {
      {1038912.5, "2006-07-14.12:00:00"},
      {2.25, "2.06:00:00"},
      {0.5, "12:00:00"},
      {1000001.9999999, "1000001.24:00:00"},  // rounds up to hour 24
      {0.99999999, "24:00:00"},
      {1, "1.00:00:00"},
      {1000001, "1000001.00:00:00"},
      {-0.000005, "00:00:00"},
      {-0.00002, "-inf"},
      {-9999999, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "-inf"},
      {9999999, "+inf"},
      {1e300, "+inf"},
      {1000002, "1900-01-01.00:00:00"},
      {1000366, "1900-12-31.00:00:00"},
      {1000367, "1901-01-01.00:00:00"},
      {1001521.75, "1904-02-29.18:00:00"},
      {1001522, "1904-03-01.00:00:00"},
      {1036585 + 360 * kSec, "2000-02-29.00:06:00"},
      {1038912 + 23415 * kSec, "2006-07-14.06:30:15"},
      {1073416, "2100-12-31.00:00:00"},
      {1073417, "2100-12-32.00:00:00"},  // past 2100 the days run on in December
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.text);
    DateParts dp;
    EXPECT_EQ(TimeFormat(dp, c.value), c.text);
  }
}

TEST(TimeFormatTest, SetsDateParts) {
  DateParts dp;
  (void)TimeFormat(dp, 1038912.5 + 754 * kSec);
  EXPECT_EQ(dp.year, 2006);
  EXPECT_EQ(dp.month, 7);
  EXPECT_EQ(dp.day, 14);
  EXPECT_EQ(dp.hour, 12);
  EXPECT_EQ(dp.minute, 12);
  EXPECT_EQ(dp.second, 34);
  // A duration sets only the time of day.
  (void)TimeFormat(dp, 3.75);
  EXPECT_EQ(dp.year, 2006);
  EXPECT_EQ(dp.day, 14);
  EXPECT_EQ(dp.hour, 18);
  EXPECT_EQ(dp.minute, 0);
  // The infinities set nothing.
  (void)TimeFormat(dp, 9999999);
  EXPECT_EQ(dp.hour, 18);
}

TEST(TimeFormatTest, CalendarDatesRoundTrip) {
  const char* dates[] = {"1900-01-01.00:00:00", "1900-02-28.23:59:59", "1900-03-01.00:00:00",
                         "1999-12-31.23:00:00", "2000-01-01.00:00:00", "2004-02-29.12:00:00",
                         "2006-07-14.12:00:00", "2096-12-31.00:00:01", "2100-02-29.00:00:00"};
  for (const char* date : dates) {
    SCOPED_TRACE(date);
    DateParts dp;
    EXPECT_EQ(TimeFormat(dp, TimeParse(dp, date)), date);
  }
}

}  // namespace
