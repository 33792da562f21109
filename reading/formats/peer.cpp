// PEER NGA .AT2 files: one channel, in g. Four header lines (title; event,
// date, station, component; quantity and unit; NPTS and DT, as
// 'NPTS=  3000, DT= .0100 SEC' or '3000  0.0100  NPTS, DT'), then NPTS numbers
// separated by blanks (D exponents, as Fortran writes them, are read). Line 2
// 'Loma Prieta, 10/18/1989, Gilroy - Gavilan Coll., 67': the event's name,
// its date (m/d/yyyy), the station's name and the component (an azimuth in
// degrees, 'UP', 'V', ...); the format gives no station code, coordinates
// or times of day.
#include "formats.h"

#include <cstdlib>
#include <string>

namespace kavrimo::reading {

namespace {

// NPTS and DT of line 4, in either of its two forms; false for neither.
bool nptsAndDt(std::string_view line, std::string_view& npts, std::string_view& dt) {
  Scan named(line);
  if (named.word("NPTS")) {
    named.blanks();
    if (named.character('=')) {
      named.blanks();
      npts = named.digits();
      named.blanks();
      named.character(',');
      named.blanks();
      if (!npts.empty() && named.word("DT")) {
        named.blanks();
        if (named.character('=')) {
          named.blanks();
          dt = named.number();
          if (!dt.empty()) return true;
        }
      }
    }
  }
  Scan bare(line);
  npts = bare.digits();
  if (npts.empty() || !bare.someBlanks()) return false;
  dt = bare.number();
  if (dt.empty() || !bare.someBlanks() || !bare.word("NPTS")) return false;
  bare.blanks();
  bare.character(',');
  bare.blanks();
  return bare.word("DT");
}

// The word after 'UNITS OF' in line 3, empty where there is none.
std::string_view unitOf(std::string_view line) {
  for (std::size_t at = findNoCase(line, "UNITS"); at != std::string_view::npos;
       at = findNoCase(line, "UNITS", at + 1)) {
    Scan s(line.substr(at + 5));
    if (s.someBlanks() && s.word("OF") && s.someBlanks()) return s.token();
  }
  return {};
}

}  // namespace

void readPeer(const Reader& reader, const Lines& first, std::vector<Channel>& channels) {
  if (first.size() < 4)
    reader.fail("kavrimo:readShort", "'%s' has fewer than the four header lines", reader.name());
  std::vector<std::string> header;
  for (std::size_t k = 0; k < 4; ++k) header.push_back(trimmed(first[k].text));
  if (containsNoCase(header[2], "VELOCITY") || containsNoCase(header[2], "DISPLACEMENT"))
    reader.failAt("kavrimo:readQuantity", first[2].begin, "names no acceleration: '%s'", header[2].c_str());
  std::string_view nptsText;
  std::string_view dtText;
  if (!nptsAndDt(header[3], nptsText, dtText))
    reader.failAt("kavrimo:readHeader", first[3].begin, "gives no NPTS and DT: '%s'", header[3].c_str());
  const std::string nptsString(nptsText);
  const std::string dtString(dtText);
  const double npts = std::strtod(nptsString.c_str(), nullptr);
  Channel channel;
  channel.dt = std::strtod(dtString.c_str(), nullptr);
  if (!(channel.dt > 0.0 && channel.dt <= 1.7976931348623157e308))
    reader.failAt("kavrimo:readHeader", first[3].begin,
                  "gives DT, which must be positive and finite, not %s", dtString.c_str());
  std::string_view unitText = unitOf(header[2]);
  if (unitText.empty() || equalsNoCase(unitText, "G")) unitText = "g";

  const std::size_t at = first.size() >= 5 ? first[4].begin : reader.size();
  const Layout free;
  // One value more than NPTS tells a file that holds more than its count.
  const std::size_t count = npts < 9e15 ? static_cast<std::size_t>(npts) : static_cast<std::size_t>(9e15);
  reader.numbers(at, 0, count + 1, free, "the samples", channel.samples);
  if (channel.samples.size() > count) {
    reader.numbers(at, 0, reader.size(), free, "the samples", channel.samples);
    reader.fail("kavrimo:readCount", "'%s' holds %zu values, but its NPTS is %s (line 4)", reader.name(),
                channel.samples.size(), nptsString.c_str());
  }
  if (channel.samples.size() < count)
    reader.failAt("kavrimo:readCount", lastByte(reader), "ends the file: it holds %zu values, but its NPTS is %s (line 4)",
                  channel.samples.size(), nptsString.c_str());
  const Unit unit = reader.unit(unitText, first[2].begin);
  channel.format = "AT2";
  channel.unit = unit.name;
  channel.factor = unit.factor;
  // Line 2: event, date, station, component, separated by commas.
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    const std::size_t comma = header[1].find(',', from);
    parts.push_back(trimmed(std::string_view(header[1]).substr(from, comma - from)));
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  // The item after the event that reads as a date m/d/yyyy is the event's
  // date; the items between it (or the event) and the component name the
  // station.
  if (parts.size() >= 3) {
    std::size_t from = 1;
    const std::vector<std::string_view> runs = digitRuns(parts[1]);
    Scan date(parts[1]);
    const bool dated = runs.size() == 3 && !date.digits(1, 2).empty() && date.character('/') &&
                       !date.digits(1, 2).empty() && date.character('/') && !date.digits(4, 4).empty() &&
                       date.done();
    if (dated) {
      Clock clock;
      clock.month = wholeOf(runs[0]);
      clock.day = wholeOf(runs[1]);
      clock.year = wholeOf(runs[2]);
      clock.precision = Precision::date;
      channel.eventTime = isoTime(clock);
      from = 2;
    }
    for (std::size_t k = from; k + 1 < parts.size(); ++k)
      channel.stationName += (k > from ? ", " : "") + parts[k];
    channel.component = parts.back();
    channel.event = parts.front();
  } else {
    channel.stationName = header[1];
  }
  channel.stream = channel.component;
  channel.azimuth = azimuthOf(channel.component, &channel.vertical);
  channel.processed = true;
  channel.header = std::move(header);
  reader.addChannel(std::move(channel), first[3].begin, channels);
}

}  // namespace kavrimo::reading
