// The metadata helpers of metadata.h: civil dates to ISO 8601 UTC, ranges of
// coordinates, azimuths and great-circle distances.
#include "metadata.h"

#include <cmath>
#include <cstdio>

namespace kavrimo::reading {

namespace {

bool isLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month indexes the table, so it must already be 1 to 12; isoTime tests the month before it
// calls this.
int daysIn(long long year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian), and back:
// the era arithmetic of H. Hinnant's "chrono-compatible low-level date
// algorithms" (days_from_civil, civil_from_days).
long long daysFromCivil(long long y, int m, int d) {
  // Years are counted from 1 March, which puts the leap day last; January and February therefore
  // belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are moved down first to get the floor.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Day of the March-based year from 0: 1 March gives 0 and 1 January gives 306.
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era of 400 years has 146097 days, and 719468 moves day 0 from 0000-03-01 to 1970-01-01. For
  // 1970-01-01 the era is 4 and doe is 135080, which sums to 0.
  return era * 146097 + doe - 719468;
}

void civilFromDays(long long z, long long* y, int* m, int* d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last term keeps day 146096, the era's
  // final leap day, in year 399 instead of 400.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March as 0, the inverse of the 153-day formula in daysFromCivil.
  const long long mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace

std::string isoTime(const Clock& c, double offsetSeconds) {
  if (c.year < 1000 || c.year > 9999 || c.month < 1 || c.month > 12 || c.day < 1 ||
      c.day > daysIn(c.year, c.month))
    return {};
  char text[40];
  if (c.precision == Precision::date) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", c.year, c.month, c.day);
    return text;
  }
  // Written as a negated range so that a NaN second fails too. Seconds from 60 up to 61 pass and
  // carry over: with no offset, 23:59:60 becomes 00:00:00 of the next day.
  if (c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 || !(c.second >= 0.0 && c.second < 61.0) ||
      !std::isfinite(offsetSeconds) || std::fabs(offsetSeconds) > 1e7)
    return {};
  // Milliseconds from the epoch, shifted to UTC, then back to a civil time.
  const long long ms = (daysFromCivil(c.year, c.month, c.day) * 86400LL + c.hour * 3600LL + c.minute * 60LL) * 1000LL +
                       std::llround(c.second * 1000.0) - std::llround(offsetSeconds * 1000.0);
  const long long dayMs = 86400000LL;
  // Floor division again, so that times before 1970 keep a time of day that is not negative: ms =
  // -1 gives day -1 and ofDay 86399999, which is 23:59:59.999.
  const long long days = (ms >= 0 ? ms : ms - dayMs + 1) / dayMs;
  const long long ofDay = ms - days * dayMs;
  long long year = 0;
  int month = 0;
  int day = 0;
  civilFromDays(days, &year, &month, &day);
  const int hour = static_cast<int>(ofDay / 3600000);
  const int minute = static_cast<int>(ofDay / 60000 % 60);
  // The seconds have taken part in the shift to UTC and are now cut off, not rounded.
  if (c.precision == Precision::minute) {
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02dZ", year, month, day, hour, minute);
    return text;
  }
  std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%03dZ", year, month, day, hour, minute,
                static_cast<int>(ofDay / 1000 % 60), static_cast<int>(ofDay % 1000));
  return text;
}

bool monthAndDay(int year, int dayOfYear, int* month, int* day) {
  if (year < 1000 || year > 9999 || dayOfYear < 1 || dayOfYear > (isLeap(year) ? 366 : 365)) return false;
  long long y = 0;
  // Counts on from 1 January: day 60 is 29 February in 2024 but 1 March in 2023. The range check
  // keeps the result inside the year, so y is not needed.
  civilFromDays(daysFromCivil(year, 1, 1) + dayOfYear - 1, &y, month, day);
  return true;
}

std::vector<std::string_view> digitRuns(std::string_view text) {
  std::vector<std::string_view> runs;
  Scan s(text);
  while (!s.done()) {
    const std::string_view run = s.decimal();
    if (run.empty())
      s.seek(s.position() + 1);
    else
      runs.push_back(run);
  }
  return runs;
}

int wholeOf(std::string_view run) {
  // Nine digits reach at most 999999999, which a 32-bit int holds.
  if (run.empty() || run.size() > 9) return -1;
  int value = 0;
  for (const char c : run) {
    if (!isDigit(c)) return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

Clock yearToSecond(std::string_view text) {
  const std::vector<std::string_view> runs = digitRuns(text);
  Clock c;
  c.year = 0;
  if (runs.size() != 6) return c;
  int* parts[5] = {&c.year, &c.month, &c.day, &c.hour, &c.minute};
  // A part that wholeOf turns down becomes -1, which isoTime then rejects as out of range.
  for (std::size_t k = 0; k < 5; ++k) *parts[k] = wholeOf(runs[k]);
  c.second = decimalValue(runs[5]);
  return c;
}

int wholeNumber(double value) {
  // NaN fails the range test, and the test comes before the cast because converting a double
  // outside int's range is undefined.
  if (!(value >= 0.0 && value <= 999999999.0) || value != std::floor(value)) return -1;
  return static_cast<int>(value);
}

int fullYear(int year, std::size_t digits) {
  // Goes by the digits written, not the value: 89 with two digits is 1989, but with four it stays
  // 89. A negative year, such as the -1 of wholeOf, passes through unchanged.
  if (digits != 2 || year < 0) return year;
  return year < 50 ? 2000 + year : 1900 + year;
}

double latitude(const Reader& reader, double value, std::size_t at, const char* what) {
  if (!std::isnan(value) && !(value >= -90.0 && value <= 90.0))
    reader.failAt("kavrimo:readHeader", at, "gives %s %s, which is not a latitude (-90 to 90 degrees)", what,
                  realText(value).c_str());
  return value;
}

double longitude(const Reader& reader, double value, std::size_t at, const char* what) {
  if (!std::isnan(value) && !(value >= -180.0 && value <= 180.0))
    reader.failAt("kavrimo:readHeader", at, "gives %s %s, which is not a longitude (-180 to 180 degrees)", what,
                  realText(value).c_str());
  return value;
}

double normalAzimuth(double degrees) {
  // The bounds keep the loops below to two turns at most and stop NaN or an infinity from entering
  // them. For example, -90 becomes 270 and 720 becomes 0.
  if (!(degrees >= -360.0 && degrees <= 720.0)) return std::nan("");
  while (degrees < 0.0) degrees += 360.0;
  while (degrees >= 360.0) degrees -= 360.0;
  return degrees;
}

double azimuthOf(std::string_view direction, bool* vertical) {
  *vertical = false;
  const std::string_view d = trim(direction);
  for (const char* word : {"U-D", "UD", "U", "UP", "Z", "V", "VERT", "VERTICAL", "DOWN", "DN"})
    if (equalsNoCase(d, word)) {
      *vertical = true;
      // NaN is also the answer for an unknown direction; only the flag tells the two apart.
      return std::nan("");
    }
  for (const char* word : {"N-S", "NS", "N", "NORTH"})
    if (equalsNoCase(d, word)) return 0.0;
  for (const char* word : {"E-W", "EW", "E", "EAST"})
    if (equalsNoCase(d, word)) return 90.0;
  // A number of degrees, alone or before 'deg'.
  Scan s(d);
  const std::string_view number = s.decimal();
  if (number.empty()) return std::nan("");
  s.blanks();
  // The comma operator makes the ending optional: 'deg' or 'degrees' may follow the number, but
  // nothing after that.
  if (!s.done() && !(s.word("deg") && (s.word("rees"), s.done()))) return std::nan("");
  return normalAzimuth(decimalValue(number));
}

double greatCircle(double lat1, double lon1, double lat2, double lon2) {
  const double r = kPi / 180.0;
  const double p1 = lat1 * r;
  const double p2 = lat2 * r;
  // The difference needs no wrapping, since only its sine and cosine are used: 179 to -179 counts
  // as 2 degrees apart.
  const double dl = (lon2 - lon1) * r;
  const double a = std::cos(p2) * std::sin(dl);
  const double b = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
  const double c = std::sin(p1) * std::sin(p2) + std::cos(p1) * std::cos(p2) * std::cos(dl);
  // The root is the sine of the arc's angle and c its cosine. From (0, 0) to (0, 90) they are 1
  // and 0, a quarter circle of about 10007.5 km.
  return kEarthRadius * std::atan2(std::sqrt(a * a + b * b), c);
}

void setDistances(Channel& channel) {
  channel.repi = greatCircle(channel.stationLat, channel.stationLon, channel.eventLat, channel.eventLon);
  // Uses the repi just set, so the order matters. A NaN depth spoils only rhypo, while a NaN
  // coordinate spoils both distances.
  channel.rhypo = std::sqrt(channel.repi * channel.repi + channel.eventDepth * channel.eventDepth);
}

}  // namespace kavrimo::reading
