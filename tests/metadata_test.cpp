// The metadata helpers of reading/: local times to ISO 8601 UTC across the
// edges no real file reaches (a shift over midnight, the year's end, 29
// February, a century that is not leap), fields out of range left empty,
// days of the year, azimuths from the headers' spellings, and the sphere's
// great circle against a haversine written here and closed forms.
#include "metadata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

using kavrimo::reading::Clock;
using kavrimo::reading::Precision;

// One row of the table. The offset is local time minus UTC, positive east of Greenwich, so the
// expected text is the clock less the offset. An empty iso says that the clock has to give no time
// at all.
struct TimeCase {
  const char* name;
  Clock clock;
  double offsetSeconds;
  const char* iso;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TimeCase; without it a failure would show the row's raw bytes.
void PrintTo(const TimeCase& c, std::ostream* os) { *os << c.name; }

// Copies the fields in unchecked, so that a row can hold a clock that does not exist, such as 30
// February or hour 24.
Clock at(int y, int mo, int d, int h, int mi, double s, Precision p = Precision::millisecond) {
  Clock c;
  c.year = y;
  c.month = mo;
  c.day = d;
  c.hour = h;
  c.minute = mi;
  c.second = s;
  c.precision = p;
  return c;
}

class IsoTime : public ::testing::TestWithParam<TimeCase> {};

TEST_P(IsoTime, IsTheUtcText) {
  const TimeCase& c = GetParam();
  EXPECT_EQ(kavrimo::reading::isoTime(c.clock, c.offsetSeconds), c.iso);
}

// In japan_same_day 23:50:00 less 9 h 0 min 15 s is 14:49:45. 59.9996 s rounds to 60.000 and has
// to carry into 23:09:00. A clock of date precision keeps its day, though 0:00 less 9 h would fall
// on the 17th. The row names become test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsoTime,
    ::testing::Values(
        TimeCase{"utc", at(2014, 12, 31, 14, 49, 0), 0, "2014-12-31T14:49:00.000Z"},
        TimeCase{"japan_same_day", at(2014, 12, 31, 23, 50, 0), 9 * 3600.0 + 15, "2014-12-31T14:49:45.000Z"},
        TimeCase{"japan_new_year", at(2015, 1, 1, 3, 0, 0), 9 * 3600.0, "2014-12-31T18:00:00.000Z"},
        TimeCase{"pacific_next_day", at(1983, 5, 2, 16, 42, 48.2), -7 * 3600.0, "1983-05-02T23:42:48.200Z"},
        TimeCase{"pacific_over_midnight", at(2016, 2, 28, 20, 0, 0), -8 * 3600.0, "2016-02-29T04:00:00.000Z"},
        TimeCase{"back_over_leap_day", at(2016, 3, 1, 2, 0, 0), 9 * 3600.0, "2016-02-29T17:00:00.000Z"},
        TimeCase{"century_not_leap", at(1900, 3, 1, 2, 0, 0), 9 * 3600.0, "1900-02-28T17:00:00.000Z"},
        TimeCase{"millisecond_rounds", at(2010, 11, 14, 23, 8, 25.7496), 0, "2010-11-14T23:08:25.750Z"},
        TimeCase{"rounds_into_next_minute", at(2010, 11, 14, 23, 8, 59.9996), 0, "2010-11-14T23:09:00.000Z"},
        TimeCase{"minutes", at(1989, 10, 18, 0, 4, 0, Precision::minute), 0, "1989-10-18T00:04Z"},
        TimeCase{"date_not_shifted", at(1989, 10, 18, 0, 0, 0, Precision::date), 9 * 3600.0, "1989-10-18"},
        TimeCase{"no_30_february", at(2014, 2, 30, 0, 0, 0), 0, ""},
        TimeCase{"no_29_february_1900", at(1900, 2, 29, 0, 0, 0), 0, ""},
        TimeCase{"month_13", at(2014, 13, 1, 0, 0, 0), 0, ""},
        TimeCase{"hour_24", at(2014, 1, 1, 24, 0, 0), 0, ""},
        TimeCase{"minute_60", at(2014, 1, 1, 0, 60, 0), 0, ""},
        TimeCase{"second_61", at(2014, 1, 1, 0, 0, 61), 0, ""},
        TimeCase{"second_nan", at(2014, 1, 1, 0, 0, std::nan("")), 0, ""},
        TimeCase{"year_of_two_digits", at(83, 5, 2, 0, 0, 0), 0, ""},
        TimeCase{"no_year", at(0, 1, 1, 0, 0, 0), 0, ""}),
    [](const ::testing::TestParamInfo<TimeCase>& c) { return std::string(c.param.name); });

// Day 60 tells the two calendars apart: 31 + 29 makes it 29 February in 2016, while 31 + 28 = 59
// leaves 1 March for it in 2015. Day 366 exists only in the leap year, day 0 in neither.
TEST(MonthAndDay, OfTheDayOfTheYear) {
  struct {
    int year, dayOfYear, month, day;
    bool valid;
  } const cases[] = {{1989, 291, 10, 18, true}, {1987, 274, 10, 1, true}, {2016, 60, 2, 29, true},
                     {2015, 60, 3, 1, true},    {2016, 366, 12, 31, true}, {2015, 366, 0, 0, false},
                     {2015, 0, 0, 0, false}};
  for (const auto& c : cases) {
    int month = 0;
    int day = 0;
    EXPECT_EQ(kavrimo::reading::monthAndDay(c.year, c.dayOfYear, &month, &day), c.valid) << c.year << " " << c.dayOfYear;
    if (c.valid) {
      // Both results in one comparison: 18 October is 1018. They are looked at only for a valid
      // day, so nothing is asked of them after a refusal.
      EXPECT_EQ(month * 100 + day, c.month * 100 + c.day) << c.year << " " << c.dayOfYear;
    }
  }
}

TEST(AzimuthOf, TheHeadersSpellings) {
  struct {
    const char* text;
    double azimuth;  // NaN: none
    bool vertical;
  } const cases[] = {{"N-S", 0, false}, {"E-W", 90, false}, {"U-D", NAN, true},    {"Up", NAN, true},
                     {"UP", NAN, true}, {"Z", NAN, true},   {"V", NAN, true},      {"360", 0, false},
                     {"90 Deg", 90, false}, {"340 deg", 340, false}, {"  67 ", 67, false},
                     {"H1", NAN, false}, {"L", NAN, false}, {"S16W", NAN, false}, {"90 Degx", NAN, false},
                     {"", NAN, false}};
  for (const auto& c : cases) {
    // Starts true, so that a call which leaves the flag untouched fails on the rows that expect
    // false.
    bool vertical = true;
    const double a = kavrimo::reading::azimuthOf(c.text, &vertical);
    EXPECT_EQ(vertical, c.vertical) << c.text;
    // NaN is unequal to itself, so the rows without an azimuth need isnan in place of EXPECT_EQ.
    if (std::isnan(c.azimuth)) {
      EXPECT_TRUE(std::isnan(a)) << c.text;
    } else {
      EXPECT_EQ(a, c.azimuth) << c.text;
    }
  }
}

// The haversine, written apart from the reader's formula.
double haversine(double lat1, double lon1, double lat2, double lon2) {
  const double r = std::acos(-1.0) / 180.0;
  const double s1 = std::sin((lat2 - lat1) * r / 2);
  // The date line needs no wrapping: from 179.9 to -179.9 half the difference is -179.9 degrees,
  // whose sine has the size of that of 0.1 degrees, and only its square is used.
  const double s2 = std::sin((lon2 - lon1) * r / 2);
  return 2 * 6371.0 * std::asin(std::sqrt(s1 * s1 + std::cos(lat1 * r) * std::cos(lat2 * r) * s2 * s2));
}

TEST(GreatCircle, OnTheSphere) {
  const double pi = std::acos(-1.0);
  // Closed forms: a quarter of the equator, pole to pole, antipodes, a degree of a meridian.
  EXPECT_NEAR(kavrimo::reading::greatCircle(0, 0, 0, 90), 6371.0 * pi / 2, 1e-9);
  EXPECT_NEAR(kavrimo::reading::greatCircle(90, 0, -90, 0), 6371.0 * pi, 1e-9);
  // The antipode of (10, 20) is (-10, 20 - 180). The bound is a thousand times wider than in the
  // other closed forms.
  EXPECT_NEAR(kavrimo::reading::greatCircle(10, 20, -10, -160), 6371.0 * pi, 1e-6);
  EXPECT_NEAR(kavrimo::reading::greatCircle(45, 7, 46, 7), 6371.0 * pi / 180, 1e-9);
  EXPECT_EQ(kavrimo::reading::greatCircle(35.785, 139.887, 35.785, 139.887), 0.0);
  // Across the date line and short arcs, against the haversine.
  const double pairs[][4] = {{-39.9439, 176.584, -40.0575, 176.546}, {51.5, 179.9, 51.5, -179.9},
                             {35.7868, 139.9031, 35.785, 139.887},   {0.0, 0.0, 1e-6, 1e-6},
                             {38.47836, 22.49583, 38.1, 23.54},      {-33.4, -70.6, 35.7, 139.7}};
  for (const auto& p : pairs)
    EXPECT_NEAR(kavrimo::reading::greatCircle(p[0], p[1], p[2], p[3]), haversine(p[0], p[1], p[2], p[3]), 1e-6)
        << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
  // A coordinate that is not a number has to come through as NaN, not as a distance.
  EXPECT_TRUE(std::isnan(kavrimo::reading::greatCircle(std::nan(""), 0, 0, 0)));
}

}  // namespace
