// libFuzzer target: the input bytes are a record file's text, read by
// readRecord (kavrimo_read's compiled reader) from a buffer of exactly their
// size, so that a read past it is caught (ASan). Every input is read or
// refused: read, each channel has a positive, finite interval, as many
// samples as its table says, all finite, and metadata that are never a
// wrong number: coordinates within range or NaN, an azimuth in [0, 360) or
// NaN (NaN for a vertical), distances from 0 to half the sphere or NaN, and
// times '' or ISO 8601 UTC in one of its three lengths; refused, the
// identifier is one of the reading's ("kavrimo:read...") and the message
// names kavrimo_read.
// The committed corpus (corpus_read/) starts from the first lines of a real
// file of every format, so that each parser is reached.
#include "fuzz_input.h"
#include "record.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool inRange(double x, double low, double high) { return std::isnan(x) || (x >= low && x <= high); }

// '' or 'yyyy-mm-dd', 'yyyy-mm-ddThh:mmZ', 'yyyy-mm-ddThh:mm:ss.sssZ'.
bool isoText(const std::string& t) {
  static const char* const kShapes[] = {"dddd-dd-dd", "dddd-dd-ddTdd:ddZ", "dddd-dd-ddTdd:dd:dd.dddZ"};
  if (t.empty()) return true;
  for (const char* shape : kShapes) {
    if (t.size() != std::strlen(shape)) continue;
    bool same = true;
    for (std::size_t k = 0; k < t.size(); ++k)
      same = same && (shape[k] == 'd' ? t[k] >= '0' && t[k] <= '9' : t[k] == shape[k]);
    if (same) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kavrimo::fuzz::breach;
  const std::vector<std::uint8_t> text(data, data + size);
  std::vector<kavrimo::reading::Channel> channels;
  kavrimo::reading::Failure failure;
  if (kavrimo::reading::readRecord(text.data(), text.size(), "fuzz", channels, failure)) {
    if (failure.identifier != nullptr) breach("read, with a failure set");
    if (channels.empty()) breach("read no channel");
    for (const kavrimo::reading::Channel& c : channels) {
      if (!(c.dt > 0.0 && std::isfinite(c.dt))) breach("a channel's interval is not positive and finite");
      if (!(c.factor > 0.0 && std::isfinite(c.factor))) breach("a channel's factor is not positive");
      for (const double x : c.samples)
        if (!std::isfinite(x)) breach("a sample is not finite");
      if (!inRange(c.stationLat, -90, 90) || !inRange(c.eventLat, -90, 90) || !inRange(c.stationLon, -180, 180) ||
          !inRange(c.eventLon, -180, 180))
        breach("a coordinate out of range");
      if (!inRange(c.azimuth, 0, 360) || c.azimuth == 360 || (c.vertical && !std::isnan(c.azimuth)))
        breach("an azimuth out of [0, 360), or one of a vertical component");
      if (!inRange(c.repi, 0, 20015.1) || (std::isnan(c.repi) != (std::isnan(c.stationLat) || std::isnan(c.eventLat) ||
                                                                 std::isnan(c.stationLon) || std::isnan(c.eventLon))))
        breach("an epicentral distance beyond half the sphere, or one without its coordinates");
      if (!isoText(c.eventTime) || !isoText(c.start)) breach("a time that is not ISO 8601 UTC");
    }
  } else {
    if (failure.identifier == nullptr || std::strncmp(failure.identifier, "kavrimo:read", 12) != 0)
      breach("refused without a kavrimo:read identifier");
    if (std::strncmp(failure.message, "kavrimo_read: ", 14) != 0)
      breach("refused without a message naming kavrimo_read");
  }
  return 0;
}
