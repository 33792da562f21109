// COSMOS v01.20 files, Volume 1 and 2: one or several channels. Each channel
// and quantity is a block: NT text lines (line 1 gives NT), an integer and a
// real header (count, lines and Fortran format on the line before each),
// comment lines, the data line ('NPTS acceleration pts, approx S secs,
// units=UNIT (CODE), Format=(...)'), the samples in that format and an
// optional end line. dt = real 62 / 1000 (ms; real 34 is the raw recording's
// interval); integer 1 the stage (0 raw, 1 uncorrected, 2 corrected). Raw
// counts (Volume 0) are refused. Blocks of other quantities are passed over
// by counting their lines. The metadata: text lines 2-5 (the event's name,
// its magnitude, origin time, the station's codes and name) and the integer
// and real headers (the coordinates, the first sample's time and the
// channel's orientation: CosmosReader::headerFields), and a comment's
// '<SCNL>station.CHANNEL.network.location' the channel's code.
#include "formats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kavrimo::reading {

namespace {

// A count as a size: counts beyond any file read as the largest whole
// double, 2^53.
std::size_t sizeOf(double value) {
  constexpr double kLargest = 9007199254740992.0;
  return static_cast<std::size_t>(value < kLargest ? value : kLargest);
}

// A whole count (at least 0) as the messages print it: its digits up to
// 2^63 (which reads as 2^63 - 1), beyond that in %g.
std::string wholeText(double value) {
  char text[64];
  if (value == 9223372036854775808.0)
    return "9223372036854775807";
  if (value < 9223372036854775808.0)
    std::snprintf(text, sizeof text, "%.0f", value);
  else
    std::snprintf(text, sizeof text, "%g", value);
  return text;
}

// text without its leading and trailing blanks, as the readers return it.
std::string tokenText(std::string_view text) { return std::string(trim(text)); }

// The block count of '(Format v01.20 with NN text lines)' anywhere in the
// line; empty where there is none.
std::string_view textLineCount(std::string_view line) {
  for (std::size_t open = line.find('('); open != std::string_view::npos;
       open = line.find('(', open + 1)) {
    Scan s(line.substr(open + 1));
    s.blanks();
    if (!s.word("Format") || !s.someBlanks() || !s.word("v") || s.digits().empty() ||
        !s.character('.') || s.digits().empty() || !s.someBlanks() || !s.word("with") ||
        !s.someBlanks())
      continue;
    const std::string_view count = s.digits();
    if (count.empty() || !s.someBlanks() || !s.word("text") || !s.someBlanks() || !s.word("line"))
      continue;
    s.word("s");
    s.blanks();
    if (s.character(')')) return count;
  }
  return {};
}

// '(...)' from s's position to the last ')' of the line: a Fortran format.
bool parenthesised(Scan& s, std::string_view& format) {
  const std::string_view rest = s.rest();
  if (rest.empty() || rest[0] != '(') return false;
  const std::size_t close = rest.rfind(')');
  if (close == 0 || close == std::string_view::npos) return false;
  format = rest.substr(0, close + 1);
  return true;
}

// 'N Integer-header values follow on L lines, Format= (...)' (or Real).
bool headerCountLine(std::string_view line, std::string_view kind, std::string_view& count,
                     std::string_view& lines, std::string_view& format) {
  Scan s(line);
  s.blanks();
  count = s.digits();
  if (count.empty() || !s.someBlanks() || !s.word(kind) || !s.word("-header") || !s.someBlanks() ||
      !s.word("values") || !s.someBlanks() || !s.word("follow") || !s.someBlanks() || !s.word("on") ||
      !s.someBlanks())
    return false;
  lines = s.digits();
  if (lines.empty() || !s.someBlanks() || !s.word("line")) return false;
  s.word("s");
  s.blanks();
  if (!s.character(',')) return false;
  s.blanks();
  if (!s.word("Format")) return false;
  s.blanks();
  if (!s.character('=')) return false;
  s.blanks();
  return parenthesised(s, format);
}

// The fields of a data line: NPTS, the quantity, approx S, the unit, its
// code and the samples' Fortran format.
struct DataLine {
  std::string_view npts;
  std::string_view quantity;
  std::string_view approx;
  std::string_view unit;
  std::string_view code;
  std::string_view format;
};

// What follows the quantity, from 'pts' on.
bool dataLineTail(std::string_view tail, DataLine& d) {
  Scan s(tail);
  s.blanks();
  if (!s.word("pts")) return false;
  s.blanks();
  if (!s.character(',')) return false;
  s.blanks();
  if (!s.word("approx") || !s.someBlanks()) return false;
  d.approx = s.digitsAndPoints();
  if (d.approx.empty()) return false;
  s.blanks();
  if (!s.word("sec")) return false;
  s.word("s");
  s.blanks();
  if (!s.character(',')) return false;
  s.blanks();
  if (!s.word("units")) return false;
  s.blanks();
  if (!s.character('=')) return false;
  s.blanks();
  {
    // The unit: up to the first '(' and without the blanks before it.
    const std::string_view rest = s.rest();
    const std::size_t open = rest.find('(');
    if (open == std::string_view::npos) return false;
    std::size_t stop = open;
    while (stop > 0 && isSpace(rest[stop - 1])) --stop;
    d.unit = rest.substr(0, stop);
    s.seek(s.position() + open + 1);
  }
  s.blanks();
  d.code = s.digits();
  if (d.code.empty()) return false;
  s.blanks();
  if (!s.character(')')) return false;
  s.blanks();
  s.character(',');
  s.blanks();
  if (!s.word("Format")) return false;
  s.blanks();
  if (!s.character('=')) return false;
  s.blanks();
  return parenthesised(s, d.format);
}

bool dataLine(std::string_view line, DataLine& d) {
  Scan s(line);
  s.blanks();
  d.npts = s.digits();
  if (d.npts.empty() || !s.someBlanks()) return false;
  // The quantity is the shortest text after which the rest of the line reads.
  // It can end only where blanks and then 'pts' follow, and the rest reads
  // alike from each blank before that 'pts': each is tried once, the blanks
  // passed with one pointer.
  const std::size_t from = s.position();
  std::size_t word = from;
  for (std::size_t to = from; to <= line.size(); ++to) {
    word = pastSpaces(line, word < to ? to : word);
    if (!startsWithNoCase(line.substr(word), "pts")) continue;
    if (dataLineTail(line.substr(to), d)) {
      d.quantity = line.substr(from, to - from);
      return true;
    }
    to = word;  // the next start past this 'pts'
  }
  return false;
}

// The magnitude of '... M=6.0' (Mw, Ml, Ms, any case, at a word's start);
// *type its type ('Mw', 'ML', 'Ms', '' for a bare M).
double magnitudeOf(std::string_view line, std::string* type) {
  for (std::size_t k = 0; k < line.size(); ++k) {
    if ((line[k] != 'M' && line[k] != 'm') || (k > 0 && isWordChar(line[k - 1]))) continue;
    Scan s(line.substr(k + 1));
    char letter = 0;
    if (!s.done() && std::string_view("wlsWLS").find(s.rest()[0]) != std::string_view::npos) {
      letter = s.rest()[0];
      s.seek(1);
    }
    s.blanks();
    if (!s.character('=')) continue;
    s.blanks();
    const std::string_view value = s.decimal();
    if (!value.empty()) {
      *type = letter == 'w' || letter == 'W' ? "Mw" : letter == 'l' || letter == 'L' ? "ML"
            : letter ? "Ms" : "";
      return decimalValue(value);
    }
  }
  return std::nan("");
}

// Line 5 'Statn No: 05- 23837 Code:CE-23837  CGS  Pomona - Orange Grove':
// the network and station codes (either side of the code's first '-'), then
// after the owner's abbreviation the station's name.
void stationOf(std::string_view line, Channel& channel) {
  const std::size_t at = findNoCase(line, "Code:");
  if (at == std::string_view::npos) return;
  Scan s(line.substr(at + 5));
  s.blanks();
  const std::string_view code = s.token();
  const std::size_t dash = code.find('-');
  channel.network = dash == std::string_view::npos ? std::string() : clean(code.substr(0, dash));
  channel.station = clean(dash == std::string_view::npos ? code : code.substr(dash + 1));
  s.blanks();
  s.token();
  channel.stationName = trimmed(s.rest());
}

// The channel's code from a comment '|<SCNL>23837.HNN.CE.--' (station,
// channel, network, location, as CESMD writes them); '' where none.
std::string channelCodeOf(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    const std::size_t at = line.find("<SCNL>");
    if (at == std::string::npos || pastSpaces(line, 0) >= line.size() || line[pastSpaces(line, 0)] != '|') continue;
    Scan s(std::string_view(line).substr(at + 6));
    const std::string_view scnl = s.token();
    const std::size_t dot = scnl.find('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view rest = scnl.substr(dot + 1);
    return std::string(rest.substr(0, rest.find('.')));
  }
  return {};
}

// Line 2 'Record of Fort Bragg, CA Earthquake of Sun May 05, 2019 ...' or
// 'Somewhere in Los Angeles, CA            June 16,2005 13:53 PDT': the
// event's name in columns 1-40 without the label 'Record of' ('Rcrd of')
// and an ' of' ending it; '' where only a date follows the label.
std::string eventOf(std::string_view line) {
  std::string_view name = trim(columns(line, 1, 40));
  for (const char* label : {"Record of", "Rcrd of"})
    if (startsWithNoCase(name, label)) {
      name = trim(name.substr(std::string_view(label).size()));
      for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"})
        if (startsWithNoCase(name, day)) return {};
    }
  if (name.size() >= 3 && equalsNoCase(name.substr(name.size() - 3), " of")) name = trim(name.substr(0, name.size() - 3));
  return clean(name);
}

// Line 4 'Origin: 06/16/2005, 20:53:26.1 UTC (SCSN)' (or yyyy/mm/dd): the
// origin as ISO text; '' where the line states no UTC time.
std::string originOf(std::string_view line) {
  const std::size_t at = findNoCase(line, "Origin:");
  const std::size_t utc = findNoCase(line, "UTC");
  if (at == std::string_view::npos || utc == std::string_view::npos || utc < at) return {};
  const std::vector<std::string_view> runs = digitRuns(line.substr(at + 7, utc - at - 7));
  if (runs.size() < 5 || runs.size() > 6) return {};
  Clock c;
  const bool yearFirst = runs[0].size() == 4;
  c.year = wholeOf(yearFirst ? runs[0] : runs[2]);
  c.month = wholeOf(yearFirst ? runs[1] : runs[0]);
  c.day = wholeOf(yearFirst ? runs[2] : runs[1]);
  c.hour = wholeOf(runs[3]);
  c.minute = wholeOf(runs[4]);
  if (runs.size() == 6)
    c.second = decimalValue(runs[5]);
  else
    c.precision = Precision::minute;
  return isoTime(c);
}

// The orientation of 'Sta Chan   1: 360 deg (Rcrdr Chan  1) ...': the text
// after the channel number's colon, up to a '('.
std::string componentOf(std::string_view line) {
  for (std::size_t k = 0; k < line.size(); ++k) {
    if (!isDigit(line[k]) && line[k] != '?') continue;
    std::size_t j = k;
    while (j < line.size() && (isDigit(line[j]) || line[j] == '?')) ++j;
    Scan s(line.substr(j));
    s.blanks();
    if (s.character(':')) {
      const std::string_view rest = s.rest();
      return tokenText(rest.substr(0, rest.find('(')));
    }
    k = j - 1;
  }
  return {};
}

// A header block found on its count line: where its values are and how
// they lie.
struct HeaderBlock {
  std::size_t at = 0;
  std::size_t count = 0;
  Layout layout;
  const char* what = "";  // "the integer header" or "the real header"
};

class CosmosReader {
 public:
  CosmosReader(const Reader& reader, std::vector<Channel>& channels)
      : reader_(reader), channels_(channels) {}

  void readAll() {
    std::size_t at = 0;
    bool raw = false;
    std::size_t rawAt = 0;
    while (at < reader_.size()) {
      const std::size_t first = at;
      bool isRaw = false;
      at = readBlock(at, isRaw);
      if (isRaw && !raw) {
        raw = true;
        rawAt = first;
      }
    }
    if (channels_.empty() && raw)
      reader_.failAt("kavrimo:readQuantity", rawAt,
                     "starts a channel of raw counts (COSMOS Volume 0, integer 1 = 0), not acceleration in a physical unit; the file holds no other");
  }

 private:
  // The last byte of the text, where a failure at its end is named.
  std::size_t end() const { return reader_.size() > 0 ? reader_.size() - 1 : 0; }

  // The line at byte at, which must be there.
  Line expectLine(std::size_t at, const char* what) const {
    if (at >= reader_.size())
      reader_.failAt("kavrimo:readHeader", end(), "ends the file before %s line", what);
    return reader_.line(at);
  }

  // The block from byte at (its channel added when it is acceleration in a
  // physical unit) and the next block's byte; raw: a raw acceleration block.
  std::size_t readBlock(std::size_t at, bool& raw) {
    raw = false;
    const Line head = reader_.line(at);
    if (trim(head.text).empty()) return head.next;  // blank lines between blocks
    const std::string headText = clean(head.text);
    const double textCount = decimalValue(textLineCount(headText));
    if (!(textCount >= 1 && textCount <= 1000))
      reader_.failAt("kavrimo:readHeader", at,
                     "should start a channel's text header ('(Format v01.20 with NN text lines)')");
    const std::size_t first = at;
    const std::vector<Line> text = reader_.lines(at, static_cast<std::size_t>(textCount));
    if (text.size() < static_cast<std::size_t>(textCount))
      reader_.failAt("kavrimo:readHeader", end(), "ends the file inside a text header");
    at = text.back().next;
    HeaderBlock integers;
    HeaderBlock reals;
    at = headerBlock(at, "Integer", "integer", integers);
    at = headerBlock(at, "Real", "real", reals);

    const Line commentLine = expectLine(at, "a comment count");
    const std::string commentText = clean(commentLine.text);
    Scan cs(commentText);
    cs.blanks();
    const std::string_view commentDigits = cs.digits();
    if (commentDigits.empty() || !cs.someBlanks() || !cs.word("Comment") || !cs.someBlanks() ||
        !cs.word("line"))
      reader_.failAt("kavrimo:readHeader", at, "should read 'NC Comment line(s) follow, ...'");
    at = commentLine.next;
    const double commentCount = decimalValue(commentDigits);
    if (commentCount > 0) {
      const std::size_t wanted = sizeOf(commentCount);
      const std::vector<Line> rows = reader_.lines(at, wanted);
      for (const Line& row : rows) {
        const std::size_t k = pastSpaces(row.text, 0);
        if (k >= row.text.size() || row.text[k] != '|')
          reader_.failAt("kavrimo:readHeader", row.begin, "is a comment line but does not start with '|'");
      }
      if (rows.size() < wanted)
        reader_.failAt("kavrimo:readHeader", end(), "ends the file before a comment line");
      at = rows.back().next;
    }

    const std::size_t dataAt = at;
    const Line data = expectLine(at, "its data line");
    at = data.next;
    const std::string dataText = clean(data.text);
    DataLine fields;
    if (!dataLine(dataText, fields))
      reader_.failAt("kavrimo:readHeader", dataAt,
                     "should read 'NPTS acceleration pts, approx S secs, units=UNIT (CODE), Format=(...)': '%s'",
                     tokenText(dataText).c_str());
    const double npts = decimalValue(fields.npts);
    Layout layout = reader_.fortran(fields.format, dataAt);
    const bool acceleration = containsNoCase(fields.quantity, "acc");
    // The headers' values are read for an acceleration block only.
    std::vector<double> integerValues;
    std::vector<double> realValues;
    if (acceleration) {
      headerValues(integers, integerValues);
      headerValues(reals, realValues);
    }
    raw = acceleration && (integerValues[0] == 0 || decimalValue(fields.code) == 50 ||
                           containsNoCase(fields.unit, "count"));
    if (acceleration && !raw) {
      const double real62 = realValues[61];
      const double dt = real62 / 1000;
      if (!(dt > 0 && std::isfinite(dt)))
        reader_.failAt("kavrimo:readHeader", first,
                       "starts a channel whose real 62, the sample interval in ms, is %g", real62);
      const double approx = decimalValue(fields.approx);
      if (std::fabs(npts * dt - approx) > std::fmax(1.0, 0.05 * approx))
        reader_.failAt("kavrimo:readHeader", dataAt,
                       "says approx %g secs, but its %s samples at dt = %g s (real 62) last %g s",
                       approx, wholeText(npts).c_str(), dt, npts * dt);
      const Unit unit = reader_.unit(fields.unit, dataAt);
      if (layout.integer) layout.decimals = 0;
      Channel channel;
      const std::size_t count = sizeOf(npts);
      at = reader_.numbers(at, count, count, layout, "the acceleration samples", channel.samples);
      auto textLine = [&](std::size_t k) { return clean(text[std::min(k, text.size()) - 1].text); };
      const std::string chan = tokenText(textLine(9));
      channel.format = "COSMOS";
      channel.unit = unit.name;
      channel.factor = unit.factor;
      channel.dt = dt;
      stationOf(textLine(5), channel);
      channel.stream = chan;
      channel.component = componentOf(chan);
      channel.event = eventOf(textLine(2));
      channel.eventTime = originOf(textLine(4));
      channel.magnitude = magnitudeOf(textLine(3), &channel.magnitudeType);
      headerFields(integerValues, realValues, reals, textLine(13), channel);
      channel.processed = integerValues[0] == 2;
      const std::size_t headerLines =
          1 + static_cast<std::size_t>(std::count(reader_.bytes() + first, reader_.bytes() + dataAt + 1, '\n'));
      for (const Line& row : reader_.lines(first, headerLines)) channel.header.push_back(clean(row.text));
      channel.channelCode = channelCodeOf(channel.header);
      reader_.addChannel(std::move(channel), first, channels_);
    } else {
      const double lines = std::ceil(npts / static_cast<double>(layout.perLine));
      std::size_t skipped = 0;
      at = reader_.skip(at, sizeOf(lines), &skipped);
      if (static_cast<double>(skipped) < lines)
        reader_.failAt("kavrimo:readCount", end(),
                       "ends the file inside the %s values of the data line %zu lines above",
                       wholeText(npts).c_str(), skipped + 1);
    }
    // The end line, when there is one.
    if (at < reader_.size()) {
      const Line last = reader_.line(at);
      Scan s(last.text);
      s.blanks();
      if (s.word("End-of-data") || s.word("/&")) at = last.next;
    }
    return at;
  }

  // 'N Integer-header values follow on L lines, Format= (...)' (or Real) at
  // byte at: where its N values are and how they lie; gives the byte after
  // their L lines. Text that ends inside them is reported by reading them.
  std::size_t headerBlock(std::size_t at, const char* kind, const char* lower, HeaderBlock& block) const {
    const std::string what = std::string("its ") + lower + "-header count";
    const Line row = expectLine(at, what.c_str());
    const std::string rowText = clean(row.text);
    std::string_view countText;
    std::string_view linesText;
    std::string_view format;
    if (!headerCountLine(rowText, kind, countText, linesText, format))
      reader_.failAt("kavrimo:readHeader", at, "should read 'N %s-header values follow on L lines, Format= (...)'",
                     kind);
    const double count = decimalValue(countText);
    block.layout = reader_.fortran(format, at);
    const double span = std::ceil(count / static_cast<double>(block.layout.perLine));
    if (span != decimalValue(linesText) || count < 64)
      reader_.failAt("kavrimo:readHeader", at, "%s values in %s take %s lines, not %s (and COSMOS has 100)",
                     wholeText(count).c_str(), std::string(format).c_str(), wholeText(span).c_str(),
                     std::string(linesText).c_str());
    block.at = row.next;
    block.count = sizeOf(count);
    block.what = lower[0] == 'i' ? "the integer header" : "the real header";
    std::size_t skipped = 0;
    const std::size_t lines = sizeOf(span);
    const std::size_t next = reader_.skip(row.next, lines, &skipped);
    if (skipped < lines) {
      std::vector<double> values;
      headerValues(block, values);
    }
    return next;
  }

  // What the integer and real headers give of the station, the event and
  // the record, values that equal text line 13's "unknown" ones (-999 and
  // -999.0 by default) read as NaN: reals 1-3 the station's latitude,
  // longitude and elevation (m), 10-12 the hypocentre's latitude, longitude
  // and depth (km); integers 40 and 42-45 the first sample's year, month,
  // day, hour and minute (UTC) and real 30 its second; integer 54 the
  // channel's orientation (0-360 degrees clockwise from north, 400 up,
  // 401 down).
  void headerFields(const std::vector<double>& ints, const std::vector<double>& reals, const HeaderBlock& block,
                    std::string_view unknownLine, Channel& channel) const {
    double unknownInteger = -999.0;
    double unknownReal = -999.0;
    const std::size_t colon = unknownLine.find(':');
    if (colon != std::string_view::npos) {
      Scan s(unknownLine.substr(colon + 1));
      s.blanks();
      const std::string_view a = s.number();
      s.blanks();
      s.character(',');
      s.blanks();
      const std::string_view b = s.number();
      if (!a.empty()) unknownInteger = textToDouble(a);
      if (!b.empty()) unknownReal = textToDouble(b);
    }
    auto integer = [&](std::size_t k) { return ints[k - 1] == unknownInteger ? std::nan("") : ints[k - 1]; };
    auto real = [&](std::size_t k) { return reals[k - 1] == unknownReal ? std::nan("") : reals[k - 1]; };
    channel.stationLat = latitude(reader_, real(1), block.at, "the station's latitude (real 1)");
    channel.stationLon = longitude(reader_, real(2), block.at, "the station's longitude (real 2)");
    channel.stationElevation = real(3);
    channel.eventLat = latitude(reader_, real(10), reader_.skip(block.at, 9 / block.layout.perLine),
                                "the hypocentre's latitude (real 10)");
    channel.eventLon = longitude(reader_, real(11), reader_.skip(block.at, 10 / block.layout.perLine),
                                 "the hypocentre's longitude (real 11)");
    channel.eventDepth = real(12);
    const double orientation = integer(54);
    channel.vertical = orientation == 400.0 || orientation == 401.0;
    if (orientation >= 0.0 && orientation <= 360.0) channel.azimuth = normalAzimuth(orientation);
    Clock c;
    c.year = wholeNumber(integer(40));
    c.month = wholeNumber(integer(42));
    c.day = wholeNumber(integer(43));
    c.hour = wholeNumber(integer(44));
    c.minute = wholeNumber(integer(45));
    c.second = real(30);
    channel.start = isoTime(c);
  }

  // The values of a header block that headerBlock found.
  void headerValues(const HeaderBlock& block, std::vector<double>& values) const {
    const Layout& layout = block.layout;
    reader_.fixedBlock(block.at, block.count, layout.width, layout.perLine, block.what, values);
    if (!layout.integer) return;
    for (std::size_t k = 0; k < values.size(); ++k)
      if (values[k] != std::round(values[k])) {
        const std::size_t column = k % layout.perLine * layout.width + 1;
        reader_.failAt("kavrimo:readValue", reader_.skip(block.at, k / layout.perLine),
                       "holds %g in columns %zu-%zu, integer %zu of the header, which is not an integer",
                       values[k], column, column + layout.width - 1, k + 1);
      }
  }

  const Reader& reader_;
  std::vector<Channel>& channels_;
};

}  // namespace

void readCosmos(const Reader& reader, const Lines&, std::vector<Channel>& channels) {
  CosmosReader(reader, channels).readAll();
}

}  // namespace kavrimo::reading
