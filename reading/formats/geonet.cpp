// GeoNet (GNS Science) V1A and V2A files: three components one after the
// other, each 16 text lines (line 1 'Uncorrected' or 'Corrected
// accelerogram', 13 the component), 40 integers (10I8: 34, 35, 36 the
// acceleration, velocity and displacement counts), 60 reals (10F8: real 26
// dt), then the samples, 10 a line in 8 columns: acceleration in mm/s^2,
// then velocity and displacement (V2A), passed over by counting their lines.
// V2A records are padded at both ends (integers 32, 33) as the file holds
// them. Line 2 names the site's code, line 3 the site, line 7 where the
// event was; the integers give the origin, the buffer's start, the
// coordinates (degrees, minutes, seconds; latitudes south) and the
// component's bearing (GeoNet's "Strong Motion File Formats").
#include "formats.h"

#include <cmath>
#include <string>

namespace kavrimo::reading {

namespace {

// The word (up to the next blank) after literal and at least one blank at
// text[at]; empty where there is none.
std::string_view wordAfter(std::string_view text, std::size_t at, std::string_view literal) {
  Scan s(text);
  s.seek(at);
  return s.word(literal) && s.someBlanks() ? s.token() : std::string_view();
}

// Line 1 starts 'Uncorrected accelerogram' or 'Corrected accelerogram'
// (after blanks, letters in any case); *uncorrected tells which.
bool startsComponent(std::string_view line, bool* uncorrected) {
  std::size_t at = pastSpaces(line, 0);
  *uncorrected = startsWithNoCase(line.substr(at), "uncorrected");
  if (*uncorrected) at += 2;
  if (!startsWithNoCase(line.substr(at), "corrected")) return false;
  const std::size_t from = at + 9;
  at = pastSpaces(line, from);
  return at > from && startsWithNoCase(line.substr(at), "accelerogram");
}

// The word after the first 'accelerogram' that has one (line 1's record name).
std::string_view streamOf(std::string_view line) {
  for (std::size_t at = findNoCase(line, "accelerogram"); at != std::string_view::npos;
       at = findNoCase(line, "accelerogram", at + 1)) {
    const std::string_view word = wordAfter(line, at, "accelerogram");
    if (!word.empty()) return word;
  }
  return {};
}

// Line 9's magnitude: the number after the first ' M ' (M in any case).
std::string_view magnitudeOf(std::string_view line) {
  for (std::size_t at = 0; at + 1 < line.size(); ++at) {
    if (!isSpace(line[at]) || (line[at + 1] != 'M' && line[at + 1] != 'm')) continue;
    const std::size_t from = pastSpaces(line, at + 2);
    if (from == at + 2) continue;
    Scan s(line.substr(from));
    const std::string_view value = s.decimal();
    if (!value.empty()) return value;
  }
  return {};
}

// Line 10 'Number of points  5800 ...': the count, empty where the line
// does not start so.
std::string_view statedPoints(std::string_view line) {
  Scan s(line);
  s.blanks();
  for (const char* word : {"Number", "of", "points"})
    if (!s.word(word) || !s.someBlanks()) return {};
  return s.digits(0);
}

}  // namespace

void readGeonet(const Reader& reader, const Lines&, std::vector<Channel>& channels) {
  Layout layout;
  layout.width = 8;
  layout.perLine = 10;
  std::vector<double> integers;
  std::vector<double> reals;
  for (std::size_t at = 0; at < reader.size();) {
    const std::size_t first = at;
    // The component's 26 header lines at once: 16 of text, 4 of integers, 6 of reals.
    const Lines head = reader.lines(at, 26);
    const std::size_t textLines = head.size() < 16 ? head.size() : 16;
    at = head.size() > 16 ? head[16].begin : head.back().next;
    if (textLines == 1 && trim(head[0].text).empty()) break;  // a blank last line
    bool uncorrected = false;
    if (textLines < 16 || !startsComponent(head[0].text, &uncorrected))
      reader.failAt("kavrimo:readHeader", first,
                    "should start a component ('Corrected accelerogram ...' and 15 more text lines)");
    at = reader.fixedBlock(at, 40, 8, 10, "the integer header (10I8)", integers);
    at = reader.fixedBlock(at, 60, 8, 10, "the real header (10F8)", reals);
    const double counts[3] = {integers[33], integers[34], integers[35]};
    auto badCounts = [&] {
      reader.failAt("kavrimo:readHeader", first,
                    "starts a component whose integers 34-36 (sample counts) are %g %g %g", counts[0],
                    counts[1], counts[2]);
    };
    for (const double c : counts)
      if (!(c >= 0.0 && c == std::round(c))) badCounts();
    const double stated = textToDouble(statedPoints(head[9].text));
    if (!std::isnan(stated) && stated != counts[0])
      reader.failAt("kavrimo:readHeader", reader.skip(first, 19),
                    "gives %s acceleration samples in columns 25-32 (integer 34), but line 10 of the component says %s",
                    integerText(counts[0]).c_str(), integerText(stated).c_str());

    if (!(counts[0] <= kCountLimit)) badCounts();
    Channel channel;
    const std::size_t count = static_cast<std::size_t>(counts[0]);
    at = reader.numbers(at, count, count, layout, "the acceleration samples", channel.samples);
    // Velocity and displacement, 10 a line: passed over.
    const double span = std::ceil(counts[1] / 10) + std::ceil(counts[2] / 10);
    const std::size_t lines = span < kCountLimit ? static_cast<std::size_t>(span) : static_cast<std::size_t>(kCountLimit);
    std::size_t skipped = 0;
    at = reader.skip(at, lines, &skipped);
    if (static_cast<double>(skipped) < span)
      reader.failAt("kavrimo:readCount", lastByte(reader),
                    "ends the file inside the %s velocity and %s displacement samples",
                    integerText(counts[1]).c_str(), integerText(counts[2]).c_str());

    channel.format = "GEONET";
    channel.unit = "mm/s^2";
    channel.factor = 1.0 / 9806.65;
    channel.station = trimmed(wordAfter(head[1].text, 0, "Site"));
    channel.stationName = trimmed(head[2].text);
    channel.stream = trimmed(streamOf(head[0].text));
    channel.component = trimmed(wordAfter(head[12].text, pastSpaces(head[12].text, 0), "Component"));
    channel.event = trimmed(head[6].text);
    channel.magnitude = textToDouble(magnitudeOf(head[8].text));
    // Integers (10I8): 1-6 the origin (UT; seconds x 10), 9-10, 19-20, 39-40
    // the buffer's start (year, month, day, hour, minute, ms), 11-16 and
    // 21-26 the epicentre's and the site's latitude S and longitude E in
    // degrees, minutes and seconds, 17 the depth (km), 28 the component's
    // direction (degrees E of N).
    auto integer = [&](std::size_t k) { return integers[k - 1]; };
    const std::size_t integersAt = reader.skip(first, 16);
    auto degrees = [&](std::size_t k, double sign, const char* what) {
      const double m = integer(k + 1);
      const double sec = integer(k + 2);
      const double d = m >= 0 && m < 60 && sec >= 0 && sec < 60 ? integer(k) + m / 60.0 + sec / 3600.0 : std::nan("");
      return sign > 0 ? longitude(reader, d, integersAt, what) : latitude(reader, -d, integersAt, what);
    };
    channel.eventLat = degrees(11, -1, "the epicentre's latitude (integers 11-13)");
    channel.eventLon = degrees(14, 1, "the epicentre's longitude (integers 14-16)");
    channel.eventDepth = integer(17);
    channel.stationLat = degrees(21, -1, "the site's latitude (integers 21-23)");
    channel.stationLon = degrees(24, 1, "the site's longitude (integers 24-26)");
    channel.vertical = equalsNoCase(channel.component, "Up") || equalsNoCase(channel.component, "Down");
    if (!channel.vertical) channel.azimuth = normalAzimuth(integer(28));
    Clock origin;
    origin.year = wholeNumber(integer(1));
    origin.month = wholeNumber(integer(2));
    origin.day = wholeNumber(integer(3));
    origin.hour = wholeNumber(integer(4));
    origin.minute = wholeNumber(integer(5));
    origin.second = wholeNumber(integer(6)) / 10.0;
    channel.eventTime = isoTime(origin);
    // The first sample is the buffer's start less the samples prepended
    // (integer 32) at the series' interval.
    Clock buffer;
    buffer.year = wholeNumber(integer(9));
    buffer.month = wholeNumber(integer(10));
    buffer.day = wholeNumber(integer(19));
    buffer.hour = wholeNumber(integer(20));
    buffer.minute = wholeNumber(integer(39));
    buffer.second = wholeNumber(integer(40)) / 1000.0;
    if (integer(32) >= 0 && integer(32) <= kCountLimit)
      channel.start = isoTime(buffer, integer(32) * reals[25]);
    channel.processed = !uncorrected;
    for (const Line& line : head) channel.header.push_back(clean(line.text));
    channel.dt = reals[25];
    const std::size_t dtAt = head.size() >= 23 ? head[22].begin : reader.skip(first, 22);
    reader.addChannel(std::move(channel), dtAt, channels, reader.skip(first, 19));
  }
}

}  // namespace kavrimo::reading
