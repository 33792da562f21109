// ESM/ITACA ASCII files (DYNA 1.2 header): one component each. 64 header
// lines 'KEY: value' (NDATA the count, SAMPLING_INTERVAL_S dt, UNITS,
// DATA_TYPE ACCELERATION), then NDATA numbers, one a line. The record is
// corrected when the header gives a filter band (LOW_CUT or
// HIGH_CUT_FREQUENCY_HZ). Times are UTC; dates come as 'yyyymmdd',
// 'yyyy/mm/dd' or 'dd/mm/yyyy' and the first sample's time as
// 'yyyymmdd_hhmmss.f' or 'dd/mm/yyyy hh:mm:ss.f'.
#include "formats.h"

#include <cmath>
#include <string>

namespace kavrimo::reading {

namespace {

// Besides the header's length, this is the mark for a key not yet found: valid line indexes run
// from 0 to 63, so 64 can't be one.
constexpr std::size_t kHeaderLines = 64;

// A key's characters: word characters, '/', '^' and '.'.
bool isKeyChar(char c) { return isWordChar(c) || c == '/' || c == '^' || c == '.'; }

// The keys read, in the order of kKeys.
enum Key {
  kDataType,
  kNdata,
  kInterval,
  kUnits,
  kMagnitudeW,
  kMagnitudeL,
  kLowCut,
  kHighCut,
  kNetwork,
  kStationCode,
  kStationName,
  kStream,
  kEventName,
  kFirstSample,
  kEventId,
  kEventDate,
  kEventTime,
  kEventLat,
  kEventLon,
  kEventDepth,
  kStationLat,
  kStationLon,
  kStationElevation,
  kKeyCount
};

const char* const kKeys[kKeyCount] = {"DATA_TYPE",    "NDATA",        "SAMPLING_INTERVAL_S",
                                      "UNITS",        "MAGNITUDE_W",  "MAGNITUDE_L",
                                      "LOW_CUT_FREQUENCY_HZ",         "HIGH_CUT_FREQUENCY_HZ",
                                      "NETWORK",      "STATION_CODE", "STATION_NAME",
                                      "STREAM",       "EVENT_NAME",
                                      "DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS",
                                      "EVENT_ID",     "EVENT_DATE_YYYYMMDD",
                                      "EVENT_TIME_HHMMSS",            "EVENT_LATITUDE_DEGREE",
                                      "EVENT_LONGITUDE_DEGREE",       "EVENT_DEPTH_KM",
                                      "STATION_LATITUDE_DEGREE",      "STATION_LONGITUDE_DEGREE",
                                      "STATION_ELEVATION_M"};

// A date as ESM writes it: 'yyyymmdd', 'yyyy/mm/dd' (or with '-') or
// 'dd/mm/yyyy'; false for another layout.
bool dateOf(std::string_view text, Clock& c) {
  const std::vector<std::string_view> runs = digitRuns(text);
  if (runs.size() == 1 && runs[0].size() == 8) {
    c.year = wholeOf(runs[0].substr(0, 4));
    c.month = wholeOf(runs[0].substr(4, 2));
    c.day = wholeOf(runs[0].substr(6, 2));
    return true;
  }
  if (runs.size() != 3) return false;
  const bool yearFirst = runs[0].size() == 4;
  if (!yearFirst && runs[2].size() != 4) return false;
  c.year = wholeOf(yearFirst ? runs[0] : runs[2]);
  c.month = wholeOf(runs[1]);
  c.day = wholeOf(yearFirst ? runs[2] : runs[0]);
  return true;
}

// A time of day: 'hhmmss[.f]' or 'hh:mm:ss[.f]'; false for another layout.
bool timeOf(std::string_view text, Clock& c) {
  const std::vector<std::string_view> runs = digitRuns(text);
  std::string_view second;
  if (runs.size() == 1 && runs[0].size() >= 6 && (runs[0].size() == 6 || runs[0][6] == '.')) {
    c.hour = wholeOf(runs[0].substr(0, 2));
    c.minute = wholeOf(runs[0].substr(2, 2));
    second = runs[0].substr(4);
  } else if (runs.size() == 3) {
    c.hour = wholeOf(runs[0]);
    c.minute = wholeOf(runs[1]);
    second = runs[2];
  } else {
    return false;
  }
  c.second = decimalValue(second);
  return true;
}

// The date and time (UTC) of 'dd/mm/yyyy hh:mm:ss.f', 'yyyymmdd_hhmmss.f'
// or of two keys' values, as ISO text; '' for any other layout.
std::string isoOf(std::string_view date, std::string_view time) {
  Clock c;
  if (!dateOf(date, c) || !timeOf(time, c)) return {};
  return isoTime(c);
}

std::string isoOf(std::string_view both) {
  both = trim(both);
  const std::size_t cut = both.find_first_of(" _T");
  if (cut == std::string_view::npos) return {};
  return isoOf(both.substr(0, cut), both.substr(cut + 1));
}

}  // namespace

void readEsm(const Reader& reader, const Lines& first, std::vector<Channel>& channels) {
  if (first.size() < kHeaderLines)
    reader.fail("kavrimo:readHeader", "'%s' ends inside its %zu header lines (ESM)", reader.name(),
                kHeaderLines);
  // Each line 'KEY: value'; of each key read, the value of its first line.
  std::string_view value[kKeyCount] = {};
  std::size_t line[kKeyCount];
  for (std::size_t k = 0; k < kKeyCount; ++k) line[k] = kHeaderLines;
  for (std::size_t i = 0; i < kHeaderLines; ++i) {
    const std::string_view text = first[i].text;
    std::size_t colon = 0;
    while (colon < text.size() && isKeyChar(text[colon])) ++colon;
    if (colon == 0 || colon >= text.size() || text[colon] != ':')
      reader.failAt("kavrimo:readHeader", first[i].begin, "should read 'KEY: value' (ESM header)");
    const std::string_view key = text.substr(0, colon);
    for (std::size_t k = 0; k < kKeyCount; ++k)
      if (line[k] == kHeaderLines && key == kKeys[k]) {
        line[k] = i;
        value[k] = trim(text.substr(colon + 1));
      }
  }
  auto at = [&](Key k) { return first[line[k] < kHeaderLines ? line[k] : kHeaderLines - 1].begin; };

  if (!equalsNoCase(value[kDataType], "ACCELERATION"))
    reader.failAt("kavrimo:readQuantity", at(kDataType), "gives DATA_TYPE '%s', not ACCELERATION",
                  clean(value[kDataType]).c_str());
  const double npts = textToDouble(value[kNdata]);
  if (!(npts >= 0.0 && npts == std::round(npts) && npts <= kCountLimit))
    reader.failAt("kavrimo:readHeader", at(kNdata), "gives NDATA '%s', not a count", clean(value[kNdata]).c_str());
  const std::size_t count = static_cast<std::size_t>(npts);
  Channel channel;
  channel.dt = textToDouble(value[kInterval]);
  const Unit unit = reader.unit(value[kUnits], at(kUnits));

  const std::size_t data = first.size() > kHeaderLines ? first[kHeaderLines].begin : reader.size();
  const Layout free;
  reader.numbers(data, count, count + 1, free, "the samples", channel.samples);
  if (channel.samples.size() > count)
    reader.failAt("kavrimo:readCount", data, "starts more than the NDATA = %zu samples", count);

  channel.magnitude = textToDouble(value[kMagnitudeW]);
  if (std::isnan(channel.magnitude)) channel.magnitude = textToDouble(value[kMagnitudeL]);
  channel.processed = !std::isnan(textToDouble(value[kLowCut])) || !std::isnan(textToDouble(value[kHighCut]));
  channel.format = "ESM";
  channel.unit = unit.name;
  channel.factor = unit.factor;
  if (!std::isnan(textToDouble(value[kMagnitudeW])))
    channel.magnitudeType = "Mw";
  else if (!std::isnan(channel.magnitude))
    channel.magnitudeType = "ML";
  channel.network = clean(value[kNetwork]);
  channel.station = clean(value[kStationCode]);
  channel.stationName = clean(value[kStationName]);
  channel.stationLat = latitude(reader, textToDouble(value[kStationLat]), at(kStationLat), "the station's latitude");
  channel.stationLon = longitude(reader, textToDouble(value[kStationLon]), at(kStationLon), "the station's longitude");
  channel.stationElevation = textToDouble(value[kStationElevation]);
  channel.stream = clean(value[kStream]);
  channel.component = channel.stream;
  channel.channelCode = channel.stream;
  // The code's last letter is its direction (SEED's N, E, Z; 1, 2, 3 name none).
  if (!channel.channelCode.empty())
    channel.azimuth = azimuthOf(std::string_view(channel.channelCode).substr(channel.channelCode.size() - 1),
                                &channel.vertical);
  channel.event = clean(value[kEventId]);
  if (channel.event.empty()) channel.event = clean(value[kEventName]);
  channel.eventTime = isoOf(value[kEventDate], value[kEventTime]);
  channel.eventLat = latitude(reader, textToDouble(value[kEventLat]), at(kEventLat), "the event's latitude");
  channel.eventLon = longitude(reader, textToDouble(value[kEventLon]), at(kEventLon), "the event's longitude");
  channel.eventDepth = textToDouble(value[kEventDepth]);
  channel.start = isoOf(value[kFirstSample]);
  for (std::size_t i = 0; i < kHeaderLines; ++i) channel.header.push_back(clean(first[i].text));
  reader.addChannel(std::move(channel), at(kInterval), channels, at(kNdata));
}

}  // namespace kavrimo::reading
