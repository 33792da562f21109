// USGS SMC files: one acceleration series, cm/s^2. 11 text lines (line 1
// the volume code and title: 1 UNCORRECTED or 2 CORRECTED ACCELEROGRAM), 48
// integers (8I10, lines 12-17), 50 reals (5E15.7, lines 18-27), NC comment
// lines (integer 16), then NV samples (integer 17) in 8 fields of 10 columns
// a line. dt = 1 / real 2 (samples per second); real 2 holding the missing
// value (real 1) marks (time, value) pairs of an unevenly sampled film
// record, which are refused, or interpolated onto the step the caller asks
// for (Reader::resample). Line 3 is the station's code, line 4 the event's
// date, time (hhmm UTC) and name, line 6 the station's name and the
// component; integers 2-7 the first sample's time (UTC, day of the year),
// 13 and 14 the component's angle from the vertical and azimuth (where line
// 6 names no direction); reals 3-5 the hypocentre (lat, long, depth km),
// 11-12 the station's coordinates.
#include "formats.h"

#include <cmath>
#include <string>
#include <utility>

namespace kavrimo::reading {

namespace {

// '1 UNCORRECTED ACCELEROGRAM' or '2 CORRECTED ACCELEROGRAM' at the start:
// the volume code, or 0.
char volumeOf(std::string_view title) {
  if (title.empty() || (title[0] != '1' && title[0] != '2')) return 0;
  Scan s(title.substr(1));
  auto runOfSpaces = [&] {
    std::size_t n = 0;
    while (s.character(' ')) ++n;
    return n > 0;
  };
  if (!runOfSpaces()) return 0;
  if (!startsWith(s.rest(), "UNCORRECTED") && !startsWith(s.rest(), "CORRECTED")) return 0;
  s.seek(s.position() + (startsWith(s.rest(), "UN") ? 11 : 9));
  if (!runOfSpaces() || !startsWith(s.rest(), "ACCELEROGRAM")) return 0;
  return title[0];
}

// Line 6 'station = <name> component = <direction>': the name (up to the
// blanks before the first 'component =') and the direction (to the end, less
// trailing blanks); false where the line has no such form.
bool stationAndComponent(std::string_view line, std::string_view& name, std::string_view& component) {
  for (std::size_t at = findNoCase(line, "station"); at != std::string_view::npos;
       at = findNoCase(line, "station", at + 1)) {
    std::size_t k = pastSpaces(line, at + 7);
    if (k >= line.size() || line[k] != '=') continue;
    const std::size_t from = pastSpaces(line, k + 1);
    for (std::size_t c = findNoCase(line, "component", from); c != std::string_view::npos;
         c = findNoCase(line, "component", c + 1)) {
      std::size_t e = pastSpaces(line, c + 9);
      if (e >= line.size() || line[e] != '=') continue;
      std::size_t stop = c;
      while (stop > from && isSpace(line[stop - 1])) --stop;
      name = line.substr(from, stop - from);
      const std::size_t value = pastSpaces(line, e + 1);
      std::size_t end = line.size();
      while (end > value && isSpace(line[end - 1])) --end;
      component = line.substr(value, end - value);
      return true;
    }
  }
  return false;
}

// Line 5 'Moment Mag=      7.1 ...': the number after the first 'mag...=';
// *label the text before its '=' from the line's start or the last blank
// run ('Moment Mag', 'Ms').
std::string_view magnitudeOf(std::string_view line, std::string_view* label) {
  for (std::size_t at = findNoCase(line, "mag"); at != std::string_view::npos;
       at = findNoCase(line, "mag", at + 1)) {
    const std::size_t k = at + 3;
    std::size_t from = at;
    while (from > 0 && !(isSpace(line[from - 1]) && from >= 2 && isSpace(line[from - 2]))) --from;
    *label = trim(line.substr(from, k - from));
    Scan s(line);
    s.seek(k);
    s.wordChars();  // 'Mag' or 'Magnitude'
    s.blanks();
    if (!s.character('=')) continue;
    s.blanks();
    const std::string_view value = s.decimal();
    if (!value.empty()) return value;
  }
  return {};
}

// The magnitude's type from its label: 'Moment Mag' Mw, 'Ms', 'Ml', 'Mb'.
std::string magnitudeType(std::string_view label) {
  if (containsNoCase(label, "moment")) return "Mw";
  for (const char* type : {"Mw", "Ms", "ML", "Mb", "Md"})
    if (equalsNoCase(label, type)) return type;
  return {};
}

// Line 4 '     1989  10  18    0004 Loma Prieta, CA': the event's date and
// time (hhmm, UTC) and its name; the whole line as the name where it does
// not start so.
void eventOf(std::string_view line, Channel& channel) {
  Scan s(line);
  s.blanks();
  const std::string_view year = s.digits(4, 4);
  const bool spaced = s.someBlanks();
  const std::string_view month = s.digits(1, 2);
  s.someBlanks();
  const std::string_view day = s.digits(1, 2);
  s.someBlanks();
  const std::string_view hhmm = s.digits(4, 4);
  if (year.empty() || !spaced || month.empty() || day.empty() || hhmm.empty() || !(s.done() || s.someBlanks())) {
    channel.event = trimmed(line);
    return;
  }
  channel.event = trimmed(s.rest());
  Clock clock;
  clock.year = wholeOf(year);
  clock.month = wholeOf(month);
  clock.day = wholeOf(day);
  clock.hour = wholeOf(hhmm.substr(0, 2));
  clock.minute = wholeOf(hhmm.substr(2, 2));
  clock.precision = Precision::minute;
  channel.eventTime = isoTime(clock);
}

}  // namespace

void readSmc(const Reader& reader, const Lines& first, std::vector<Channel>& channels) {
  if (first.size() < 27)
    reader.fail("kavrimo:readHeader", "'%s' ends inside its 27 header lines of SMC", reader.name());
  auto begin = [&](std::size_t k) { return first[k - 1].begin; };
  const std::string title = trimmed(first[0].text);
  const char volume = volumeOf(title);
  if (volume == 0)
    reader.failAt("kavrimo:readQuantity", begin(1),
                  "is not an UNCORRECTED or CORRECTED ACCELEROGRAM (SMC volume 1 or 2): '%s'", title.c_str());
  std::vector<double> integers;
  std::vector<double> reals;
  reader.fixedBlock(begin(12), 48, 10, 8, "the integer header (8I10)", integers);
  reader.fixedBlock(begin(18), 50, 15, 5, "the real header (5E15.7)", reals);
  const double comments = integers[15];
  const double npts = integers[16];
  if (!(comments >= 0.0 && comments == std::round(comments) && comments <= 10000.0))
    reader.failAt("kavrimo:readHeader", begin(13),
                  "columns 71-80 give %g comment lines (integer 16), not a count", comments);
  if (!(npts >= 0.0 && npts == std::round(npts) && npts <= kCountLimit))
    reader.failAt("kavrimo:readHeader", begin(14), "columns 1-10 give %g samples (integer 17), not a count",
                  npts);
  const std::size_t count = static_cast<std::size_t>(npts);
  const bool uneven = reals[1] == reals[0];
  if (uneven && !(reader.resample() > 0.0))
    reader.failAt("kavrimo:readUneven", begin(18),
                  "gives no sampling rate (real 2 is the missing value %g): the %zu values are "
                  "(time, acceleration) pairs of an unevenly sampled film record; read it with "
                  "kavrimo_read(file, 'Resample', dt)",
                  reals[0], count);
  const double rate = uneven ? 1.0 / reader.resample() : reals[1];
  if (!(rate > 0.0 && std::isfinite(rate)))
    reader.failAt("kavrimo:readHeader", begin(18),
                  "columns 16-30 give the sampling rate %g (real 2), which is not positive and finite", rate);

  // Line 27 (the last of the reals) and the comment lines after it.
  const std::size_t commentCount = static_cast<std::size_t>(comments);
  const Lines text = reader.lines(begin(27), commentCount + 1);
  for (std::size_t k = 1; k < text.size(); ++k) {
    const std::size_t at = pastSpaces(text[k].text, 0);
    if (at >= text[k].text.size() || text[k].text[at] != '|')
      reader.failAt("kavrimo:readHeader", text[k].begin,
                    "is one of %zu comment lines but does not start with '|'", commentCount);
  }
  if (text.size() < commentCount + 1)
    reader.failAt("kavrimo:readHeader", lastByte(reader), "ends the file inside its %zu comment lines",
                  commentCount);
  const std::size_t at = text.back().next;

  Channel channel;
  Layout layout;
  layout.width = 10;
  layout.perLine = 8;
  reader.numbers(at, count, count + 1, layout, "the samples", channel.samples);
  if (channel.samples.size() > count)
    reader.failAt("kavrimo:readCount", at, "starts more than the %zu samples of integer 17", count);
  if (uneven) {
    // A film digitisation: its values, time and acceleration in turn,
    // interpolated onto the asked step.
    if (count % 2 != 0)
      reader.failAt("kavrimo:readUneven", begin(14),
                    "columns 1-10 give %zu values (integer 17), not (time, acceleration) pairs", count);
    const std::vector<double> pairs = std::move(channel.samples);
    reader.resampleOnto(pairs, at, channel.samples);
    channel.resampledFrom = count / 2;
  }

  channel.station = trimmed(first[2].text);
  channel.stream = channel.station;
  std::string_view name;
  std::string_view component;
  if (stationAndComponent(first[5].text, name, component)) {
    channel.stationName = trimmed(name);
    channel.component = clean(component);
  }
  eventOf(first[3].text, channel);
  std::string_view magnitudeLabel;
  channel.magnitude = textToDouble(magnitudeOf(first[4].text, &magnitudeLabel));
  if (!std::isnan(channel.magnitude)) channel.magnitudeType = magnitudeType(magnitudeLabel);
  // A header number, NaN where it holds the missing value.
  auto integer = [&](std::size_t k) { return integers[k - 1] == integers[0] ? std::nan("") : integers[k - 1]; };
  auto real = [&](std::size_t k) { return reals[k - 1] == reals[0] ? std::nan("") : reals[k - 1]; };
  channel.eventLat = latitude(reader, real(3), begin(18), "the epicentre's latitude (real 3)");
  channel.eventLon = longitude(reader, real(4), begin(18), "the epicentre's longitude (real 4)");
  channel.eventDepth = real(5);
  channel.stationLat = latitude(reader, real(11), begin(20), "the station's latitude (real 11)");
  channel.stationLon = longitude(reader, real(12), begin(20), "the station's longitude (real 12)");
  // The direction line 6 names ('up', '90'); where it names none, integer
  // 13, the angle from the vertical (0 up, 180 down, 90 a horizontal one),
  // and 14, the horizontal azimuth.
  channel.azimuth = azimuthOf(channel.component, &channel.vertical);
  const double fromVertical = integer(13);
  if (std::isnan(channel.azimuth) && !channel.vertical) {
    channel.vertical = fromVertical == 0.0 || fromVertical == 180.0;
    if (fromVertical == 90.0) channel.azimuth = normalAzimuth(integer(14));
  }
  // Year, day of the year, hour, minute, second and millisecond (integers
  // 2-7, UTC); a missing millisecond reads as 0, a missing second gives the
  // minute only.
  int month = 0;
  int day = 0;
  const double year = integer(2);
  const double hour = integer(4);
  const double minute = integer(5);
  if (year >= 1000 && year <= 9999 && integer(3) >= 1 && integer(3) <= 366 &&
      monthAndDay(static_cast<int>(year), static_cast<int>(integer(3)), &month, &day) && hour >= 0 && hour <= 23 &&
      minute >= 0 && minute <= 59) {
    Clock clock;
    clock.year = static_cast<int>(year);
    clock.month = month;
    clock.day = day;
    clock.hour = static_cast<int>(hour);
    clock.minute = static_cast<int>(minute);
    const double second = integer(6);
    const double ms = std::isnan(integer(7)) ? 0.0 : integer(7);
    if (std::isnan(second))
      clock.precision = Precision::minute;
    else
      clock.second = second + ms / 1000.0;
    channel.start = isoTime(clock);
  }
  channel.format = "SMC";
  channel.unit = "cm/s^2";
  channel.factor = 1.0 / 980.665;
  channel.processed = volume == '2';
  for (std::size_t k = 0; k < 27; ++k) channel.header.push_back(clean(first[k].text));
  for (std::size_t k = 1; k < text.size(); ++k) channel.header.push_back(clean(text[k].text));
  channel.dt = uneven ? reader.resample() : 1.0 / rate;
  reader.addChannel(std::move(channel), begin(18), channels, begin(14));
}

}  // namespace kavrimo::reading
