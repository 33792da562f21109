// What every format's parser shares to fill a channel's metadata in one
// schema: times as ISO 8601 UTC text, coordinates checked for range, the
// direction of a component and the distances from station to source.
// Internal to reading/.
//
// Distances: on a sphere of radius kEarthRadius (6371 km, the mean radius),
// the epicentral distance is the great-circle arc by Vincenty's formula for
// the sphere (an atan2 of the chord's parts, well conditioned from 0 to
// 180 degrees); the hypocentral distance is sqrt(repi^2 + depth^2), the
// depth taken below the station (docs/methods.md#distances-and-times-of-the-records-metadata).
#pragma once

#include "reader.h"

#include <string>
#include <string_view>
#include <vector>

namespace kavrimo::reading {

inline constexpr double kEarthRadius = 6371.0;  // km

// How much of a time the header states.
enum class Precision { date, minute, millisecond };

// A civil time, as a header states it in its own zone.
struct Clock {
  int year = 0;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  double second = 0.0;
  Precision precision = Precision::millisecond;
};

// The time as ISO 8601 UTC text after subtracting offsetSeconds (the zone's
// offset from UTC, plus any delay the header adds): '2014-12-31T14:49:00.000Z',
// '1989-10-18T00:04Z' (minutes) or '1989-10-18' (a date: no shift). Seconds
// round to the millisecond. '' for a field out of range (month 13, day 31 of
// June, hour 24, second 61 and over, a year outside 1000-9999).
std::string isoTime(const Clock& clock, double offsetSeconds = 0.0);

// Day dayOfYear (1 = 1 January) of year as its month and day; false when
// the year has no such day.
bool monthAndDay(int year, int dayOfYear, int* month, int* day);

// The runs of digits in text, a run with a point and digits after it taken
// whole ('26.1', '.0'); a point alone, or before no digit, ends a run.
std::vector<std::string_view> digitRuns(std::string_view text);

// A run as a whole number (its digits, at most 9); -1 when it has a point
// or more digits.
int wholeOf(std::string_view run);

// Year, month, day, hour, minute and second in that order, the text
// between them any ('2014/12/31 23:50:00', '2018/02/06-23:50:29.000'); a
// year of 0 (no time) for another count of runs.
Clock yearToSecond(std::string_view text);

// A header number as a whole number for a Clock: itself when whole and in
// 0 .. 999999999, else -1 (which no Clock field accepts but a second's).
int wholeNumber(double value);

// A year of two digits as a four-digit year (00-49: 2000s, 50-99: 1900s).
int fullYear(int year, std::size_t digits);

// A header's latitude or longitude (degrees): NaN stays NaN; beyond +-90 or
// +-180 raises kavrimo:readHeader naming the line of byte at and what.
double latitude(const Reader& reader, double value, std::size_t at, const char* what);
double longitude(const Reader& reader, double value, std::size_t at, const char* what);

// A component's azimuth from its direction: degrees clockwise from north in
// [0, 360), NaN where the direction is unknown or vertical.
// From a text direction: 'N-S', 'NS', 'N' -> 0; 'E-W', 'EW', 'E' -> 90;
// 'U-D', 'UD', 'U', 'Up', 'Z', 'V', 'Down' -> vertical; a number of degrees
// ('360', '90 deg') -> its azimuth; *vertical set for the vertical ones.
double azimuthOf(std::string_view direction, bool* vertical);
// degrees in [0, 360) ('360' is north); NaN for a value beyond -360..720.
double normalAzimuth(double degrees);

// The epicentral distance (km) between two points (degrees) on the sphere;
// NaN when any is NaN.
double greatCircle(double lat1, double lon1, double lat2, double lon2);

// Fills channel.repi and channel.rhypo from its coordinates and depth.
void setDistances(Channel& channel);

}  // namespace kavrimo::reading
