// CWB/CWA (Taiwan) ASCII files: U, N and E in one file. 22 header lines
// starting '#' (line 16 '#SampleRate(Hz)', 17 the unit, gal), then one
// sample a line as 4F10.3: time from the first sample, U, N, E. The time
// column must step by 1 / rate. Lines 2-6 give the origin (Taiwan time,
// UTC+8), the epicentre (E, N), depth (km) and magnitude (Ml); 9-12 the
// station's code, name and coordinates (E, N); 14 the first sample's time
// (UTC+8). The file names no event.
#include "formats.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kavrimo::reading {

namespace {

constexpr std::size_t kHeaderLines = 22;

// '#Label: value': the value, trimmed; empty where the line has no colon.
std::string valueOf(std::string_view line) {
  if (line.empty() || line[0] != '#') return {};
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return {};
  return trimmed(line.substr(colon + 1));
}


}  // namespace

void readCwb(const Reader& reader, const Lines& first, std::vector<Channel>& channels) {
  bool header = first.size() >= kHeaderLines;
  for (std::size_t k = 0; header && k < kHeaderLines; ++k)
    header = startsWith(first[k].text, "#") || trim(first[k].text).empty();
  if (!header)
    reader.fail("kavrimo:readHeader", "'%s' does not start with the 22 '#' header lines of CWB", reader.name());
  auto value = [&](std::size_t k) { return valueOf(first[k - 1].text); };
  auto begin = [&](std::size_t k) { return first[k - 1].begin; };

  const std::string rateText = value(16);
  const double rate = textToDouble(rateText);
  if (!(rate > 0.0 && std::isfinite(rate)))
    reader.failAt("kavrimo:readHeader", begin(16), "gives the sample rate '%s', not a positive number",
                  rateText.c_str());
  // The unit: line 17's value up to its first point or blank ('gal. DCoffset(corr)').
  const std::string unitLine = value(17);
  std::size_t unitEnd = 0;
  while (unitEnd < unitLine.size() && unitLine[unitEnd] != '.' && !isSpace(unitLine[unitEnd])) ++unitEnd;
  const Unit unit = reader.unit(trimmed(std::string_view(unitLine).substr(0, unitEnd)), begin(17));

  const std::size_t at = first.size() > kHeaderLines ? first[kHeaderLines].begin : reader.size();
  const unsigned char* bytes = reader.bytes();
  const std::size_t size = reader.size();
  const std::size_t rows = static_cast<std::size_t>(std::count(bytes + at, bytes + size, '\n')) +
                           (at < size && bytes[size - 1] != '\n' ? 1 : 0);
  Layout layout;
  layout.width = 10;
  layout.perLine = 4;
  layout.decimals = 3;
  std::vector<double> values;
  reader.numbers(at, 0, 4 * rows, layout, "the samples (time, U, N, E)", values);
  const std::size_t npts = values.size() / 4;
  double off = 0.0;
  for (std::size_t k = 0; k < npts; ++k)
    off = std::max(off, std::fabs(values[4 * k] - static_cast<double>(k) / rate));
  if (npts < rows || (npts > 0 && !(off <= 0.0005 + 1e-9 * static_cast<double>(npts) / rate)))
    reader.failAt("kavrimo:readCount", at,
                  "starts %zu lines that should each hold a time and three samples, 1/%s s apart (4F10.3)", rows,
                  realText(rate).c_str());
  const std::string durationText = value(15);
  const double duration = textToDouble(durationText);
  if (!(std::fabs(static_cast<double>(npts) - duration * rate) < 0.5))
    reader.failAt("kavrimo:readCount", lastByte(reader),
                  "ends the file after %zu samples, but the record length (line 15) is %s s at %s Hz", npts,
                  durationText.c_str(), realText(rate).c_str());

  static const char* const kNames[] = {"U", "N", "E"};
  const double magnitude = textToDouble(value(6));
  const double stationLat = latitude(reader, textToDouble(value(12)), begin(12), "the station's latitude");
  const double stationLon = longitude(reader, textToDouble(value(11)), begin(11), "the station's longitude");
  const double eventLat = latitude(reader, textToDouble(value(4)), begin(4), "the epicentre's latitude");
  const double eventLon = longitude(reader, textToDouble(value(3)), begin(3), "the epicentre's longitude");
  // Taiwan time, UTC+8 (lines 2 and 14 say GMT+08).
  const std::string eventTime = isoTime(yearToSecond(value(2)), 8 * 3600.0);
  const std::string start = isoTime(yearToSecond(value(14)), 8 * 3600.0);
  for (std::size_t c = 0; c < 3; ++c) {
    Channel channel;
    channel.format = "CWB";
    channel.unit = unit.name;
    channel.factor = unit.factor;
    channel.station = value(9);
    channel.stationName = value(10);
    channel.stationLat = stationLat;
    channel.stationLon = stationLon;
    channel.stream = kNames[c];
    channel.component = kNames[c];
    channel.azimuth = azimuthOf(kNames[c], &channel.vertical);
    channel.eventTime = eventTime;
    channel.eventLat = eventLat;
    channel.eventLon = eventLon;
    channel.eventDepth = textToDouble(value(5));
    channel.magnitude = magnitude;
    if (!std::isnan(magnitude) && containsNoCase(first[5].text, "(Ml)")) channel.magnitudeType = "ML";
    channel.start = start;
    for (std::size_t k = 0; k < kHeaderLines; ++k) channel.header.push_back(clean(first[k].text));
    channel.samples.resize(npts);
    for (std::size_t k = 0; k < npts; ++k) channel.samples[k] = values[4 * k + 1 + c];
    channel.dt = 1.0 / rate;
    reader.addChannel(std::move(channel), begin(16), channels, begin(15));
  }
}

}  // namespace kavrimo::reading
