// NIED K-NET and KiK-net ASCII files: one component each. 17 header lines, a
// label in columns 1-18 and its value from column 19 (line 11 the sampling
// rate 'NNHz', 12 the duration in s, 13 the direction: N-S, E-W, U-D for
// K-NET, 1-6 for KiK-net's borehole and surface NS, EW, UD; 14 the scale
// factor 'A(gal)/B', gal per count A/B), then duration x rate counts, 8 a
// line in fields of 9 columns. The record is the counts less their mean,
// times the scale: the format's stated peak (line 15) is taken after
// removing the mean. Lines 1-10 give the origin (Japan time, UTC+9), the
// hypocentre (lat, long, depth km), the JMA magnitude, the station's code,
// coordinates and height (m) and the record time, which is 15 s after the
// first sample (the recorder's delay).
#include "formats.h"

#include <cmath>
#include <string>

namespace kavrimo::reading {

void readKnet(const Reader& reader, const Lines& first, std::vector<Channel>& channels) {
  if (first.size() < 17)
    reader.fail("kavrimo:readHeader", "'%s' ends inside its 17 header lines (K-NET)", reader.name());
  auto value = [&](std::size_t k) { return trimmed(columns(first[k - 1].text, 19)); };
  auto begin = [&](std::size_t k) { return first[k - 1].begin; };
  auto number = [&](std::size_t k) {
    double v = 0.0;
    return numberOf(value(k), &v) ? v : std::nan("");
  };

  const std::string rateText = value(11);
  Scan rateScan(rateText);
  std::string_view rateToken = rateScan.decimal();
  rateScan.blanks();
  if (!rateScan.word("Hz") || !rateScan.done()) rateToken = {};
  const double rate = decimalValue(rateToken);

  const std::string durationText = value(12);
  Scan durationScan(durationText);
  std::string_view durationToken = durationScan.decimal();
  if (!durationScan.done()) durationToken = {};
  const double duration = decimalValue(durationToken);

  const std::string scaleText = value(14);
  Scan scaleScan(scaleText);
  std::string_view gal = scaleScan.decimal();
  std::string_view per;
  scaleScan.blanks();
  if (!gal.empty() && scaleScan.character('(') && scaleScan.character('g') &&
      scaleScan.character('a') && scaleScan.character('l') && scaleScan.character(')')) {
    scaleScan.blanks();
    if (scaleScan.character('/')) {
      scaleScan.blanks();
      per = scaleScan.decimal();
      if (!scaleScan.done()) per = {};
    }
  }

  const double npts = std::round(duration * rate);
  if (!(rate > 0.0 && std::isfinite(rate)))
    reader.failAt("kavrimo:readHeader", begin(11),
                  "columns 19- give the sampling rate '%s', not a positive number of Hz", rateText.c_str());
  if (!(duration >= 0.0 && std::isfinite(duration)) ||
      std::fabs(npts - duration * rate) > 1e-6 * std::fmax(1.0, npts) || npts > 9e15)
    reader.failAt("kavrimo:readHeader", begin(12),
                  "columns 19- give the duration '%s', which is not a whole number of samples at %g Hz",
                  durationText.c_str(), rate);
  if (per.empty())
    reader.failAt("kavrimo:readHeader", begin(14), "columns 19- give the scale factor '%s', not 'A(gal)/B'",
                  scaleText.c_str());
  // gal per count: both numbers and their quotient positive and finite (a
  // factor of 0 would read any record as zeros).
  const double factor = decimalValue(gal) / decimalValue(per) / 980.665;
  if (!(decimalValue(gal) > 0.0 && std::isfinite(decimalValue(gal)) && decimalValue(per) > 0.0 &&
        std::isfinite(decimalValue(per)) && factor > 0.0 && std::isfinite(factor)))
    reader.failAt("kavrimo:readHeader", begin(14),
                  "columns 19- give the scale factor '%s', which is not a positive, finite number of gal per count",
                  scaleText.c_str());

  Channel channel;
  const std::string direction = value(13);
  const bool kik = direction.size() == 1 && direction[0] >= '1' && direction[0] <= '6';
  if (kik) {
    static const char* const kNames[] = {"NS borehole", "EW borehole", "UD borehole",
                                         "NS surface",  "EW surface",  "UD surface"};
    channel.component = kNames[direction[0] - '1'];
  } else if (direction == "N-S" || direction == "E-W" || direction == "U-D") {
    channel.component = direction;
  } else {
    reader.failAt("kavrimo:readHeader", begin(13),
                  "columns 19- give the direction '%s', not N-S, E-W, U-D or 1-6", direction.c_str());
  }
  const std::size_t at = first.size() >= 18 ? first[17].begin : reader.size();
  const std::size_t count = static_cast<std::size_t>(npts);
  Layout layout;
  layout.width = 9;
  layout.perLine = 8;
  reader.numbers(at, count, count + 1, layout, "the counts", channel.samples);
  if (channel.samples.size() > count)
    reader.failAt("kavrimo:readCount", at, "starts more than the %zu counts of %g s at %g Hz (lines 11-12)",
                  count, duration, rate);
  double sum = 0.0;
  for (const double x : channel.samples) sum += x;
  const double mean = channel.samples.empty() ? 0.0 : sum / static_cast<double>(channel.samples.size());
  for (double& x : channel.samples) {
    x -= mean;
    if (!std::isfinite(x * factor))
      reader.failAt("kavrimo:readHeader", begin(14),
                    "columns 19- give the scale factor '%s', which takes the counts beyond a double's range",
                    scaleText.c_str());
  }

  channel.format = kik ? "KIKNET" : "KNET";
  channel.unit = "counts";
  channel.factor = factor;
  channel.dt = 1.0 / rate;
  channel.station = value(6);
  channel.stream = direction;
  channel.azimuth = azimuthOf(kik ? std::string_view(channel.component).substr(0, 2) : std::string_view(direction),
                              &channel.vertical);
  channel.stationLat = latitude(reader, number(7), begin(7), "the station's latitude");
  channel.stationLon = longitude(reader, number(8), begin(8), "the station's longitude");
  channel.stationElevation = number(9);
  channel.eventLat = latitude(reader, number(2), begin(2), "the hypocentre's latitude");
  channel.eventLon = longitude(reader, number(3), begin(3), "the hypocentre's longitude");
  channel.eventDepth = number(4);
  channel.magnitude = number(5);
  if (!std::isnan(channel.magnitude)) channel.magnitudeType = "Mj";  // JMA magnitude
  // Japan time (UTC+9); the record time is 15 s after the first sample.
  channel.eventTime = isoTime(yearToSecond(value(1)), 9 * 3600.0);
  channel.start = isoTime(yearToSecond(value(10)), 9 * 3600.0 + 15.0);
  channel.demeaned = true;
  for (std::size_t k = 0; k < 17; ++k) channel.header.push_back(clean(first[k].text));
  reader.addChannel(std::move(channel), begin(11), channels, begin(12));
}

}  // namespace kavrimo::reading
