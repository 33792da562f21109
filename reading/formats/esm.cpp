// ESM/ITACA ASCII files (DYNA 1.2 header): one component each. 64 header
// lines 'KEY: value' (NDATA the count, SAMPLING_INTERVAL_S dt, UNITS,
// DATA_TYPE ACCELERATION), then NDATA numbers, one a line. The record is
// corrected when the header gives a filter band (LOW_CUT or
// HIGH_CUT_FREQUENCY_HZ).
#include "formats.h"

#include <cmath>
#include <string>

namespace kavrimo::reading {

namespace {

constexpr std::size_t kHeaderLines = 64;

bool isKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '/' || c == '^' || c == '.';
}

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
  kKeyCount
};

const char* const kKeys[kKeyCount] = {"DATA_TYPE",    "NDATA",        "SAMPLING_INTERVAL_S",
                                      "UNITS",        "MAGNITUDE_W",  "MAGNITUDE_L",
                                      "LOW_CUT_FREQUENCY_HZ",         "HIGH_CUT_FREQUENCY_HZ",
                                      "NETWORK",      "STATION_CODE", "STATION_NAME",
                                      "STREAM",       "EVENT_NAME",
                                      "DATE_TIME_FIRST_SAMPLE_YYYYMMDD_HHMMSS"};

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
  channel.station = trimmed(std::string(value[kNetwork]) + "." + std::string(value[kStationCode]) + " " +
                            std::string(value[kStationName]));
  channel.stream = clean(value[kStream]);
  channel.component = channel.stream;
  channel.event = clean(value[kEventName]);
  channel.start = clean(value[kFirstSample]);
  for (std::size_t i = 0; i < kHeaderLines; ++i) channel.header.push_back(clean(first[i].text));
  reader.addChannel(std::move(channel), at(kInterval), channels, at(kNdata));
}

}  // namespace kavrimo::reading
