// CSMIP/CDMG Volume 1 and 2 files, and RENADIC Volume 1 files (CSMIP's
// layout): channels one after the other, each ended by a line starting '/&'.
// Volume 1: 13 text lines, 100 integers (16I5), 50 reals (8F10), then a data
// line ('N Accelerogram points at R pts/sec in units of U. Format: (8f9.6)',
// or 'N POINTS OF ACCEL DATA EQUALLY SPACED AT DT SEC. (UNITS: U)') and the
// samples; or, with no data line, (time, acceleration) pairs in g/10, 5 a
// line (10F7.3): RENADIC's layout (line 8 'UNIVERSIDAD DE CHILE - RENADIC'),
// read when equally spaced; film digitisations at uneven times are refused,
// or interpolated onto the step the caller asks for (Reader::resample).
// Integer 28 is the number of samples.
// Volume 2 (line 1 'Corrected accelerogram'): 25 text lines, 100 integers
// (16I5), 100 reals (8F10; real 61 is dt), the acceleration's data line (its
// count, unit and format; 8F10.3 when none is given) and samples in cm/s^2,
// then velocity and displacement blocks, passed over by counting their lines.
//
// The header lines are matched left to right as the format's writers lay
// them out; blanks between words are any of space, tab, CR, LF, VT and FF.
#include "formats.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>

namespace kavrimo::reading {

namespace {

using View = std::string_view;
constexpr std::size_t npos = View::npos;

// The first count lines of head.
std::vector<Line> firstLines(const std::vector<Line>& head, std::size_t count) {
  return std::vector<Line>(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(std::min(count, head.size())));
}

// A number as the messages print it with %d: a whole number of magnitude up
// to 2^63 as an integer (2^63 as 2^63 - 1), anything else as %g.
std::string printD(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) <= 9223372036854775808.0) {
    char text[64];
    const long long n = v >= 9223372036854775807.0 ? 9223372036854775807LL : static_cast<long long>(v);
    std::snprintf(text, sizeof text, "%lld", n);
    return text;
  }
  return realText(v);
}

// A header count as a size: counts beyond any file are held at a bound that
// no file reaches.
std::size_t countOf(double n) {
  return n < 9e15 ? static_cast<std::size_t>(n) : static_cast<std::size_t>(9e15);
}

// Line k (1-based) of the text lines, or the last where there are fewer.
View textLine(const std::vector<Line>& text, std::size_t k) {
  if (text.empty()) return {};
  return text[std::min(k, text.size()) - 1].text;
}

// The Fortran format in parentheses that ends a data line: '(' [blanks]
// [digits] [blanks] F|E|I|G|D [blanks] digits [.digits] [blanks] ')' then
// only blanks; empty where there is none.
View endingFormat(View s) {
  for (std::size_t p = s.find('('); p != npos; p = s.find('(', p + 1)) {
    Scan f(s);
    f.seek(p + 1);
    f.blanks();
    f.digits(0);
    f.blanks();
    if (!f.word("F") && !f.word("E") && !f.word("I") && !f.word("G") && !f.word("D")) continue;
    f.blanks();
    const View width = f.decimal();  // w or w.d
    if (width.empty() || !isDigit(width[0])) continue;
    f.blanks();
    if (!f.character(')')) continue;
    const std::size_t close = f.position();
    f.blanks();
    if (f.done()) return s.substr(p, close - p);
  }
  return {};
}

// The layout of a data line's Fortran format, or fallback where it gives none.
Layout dataLayout(const Reader& reader, View row, std::size_t width, std::size_t decimals,
                  std::size_t at) {
  const View format = endingFormat(row);
  if (!format.empty()) return reader.fortran(format, at);
  Layout layout;
  layout.width = width;
  layout.perLine = 8;
  layout.decimals = decimals;
  return layout;
}

// What follows the first ':' and blanks, up to two blanks, a '(' or the end.
std::string componentOf(View s) {
  const std::size_t colon = s.find(':');
  if (colon == npos) return {};
  Scan t(s);
  t.seek(colon + 1);
  t.blanks();
  const View rest = t.rest();
  std::size_t q = 0;
  while (q < rest.size() && rest[q] != '(' && !(q + 1 < rest.size() && isSpace(rest[q]) && isSpace(rest[q + 1]))) ++q;
  return trimmed(rest.substr(0, q));
}

// The magnitude written 'ML: 6.1', 'MS=6.6' or 'Mw = 6.4' (a word starting
// M, then L, S or W) anywhere in the text lines, each followed by a blank;
// NaN where there is none.
double magnitudeOf(const std::vector<Line>& text, std::string* type) {
  std::string all;
  for (const Line& row : text) {
    all += clean(row.text);
    all += ' ';
  }
  const View s(all);
  for (std::size_t p = 0; p + 1 < s.size(); ++p) {
    if ((s[p] != 'M' && s[p] != 'm') || (p > 0 && isWordChar(s[p - 1]))) continue;
    Scan t(s);
    t.seek(p + 1);
    const char kind = upper(s[p + 1]);
    if (!t.word("L") && !t.word("S") && !t.word("W")) continue;
    t.blanks();
    if (!t.character(':') && !t.character('=')) continue;
    t.blanks();
    const View value = t.decimal();
    if (value.find('.') == npos) continue;  // written with its point
    *type = kind == 'L' ? "ML" : kind == 'S' ? "Ms" : "Mw";
    return decimalValue(value);
  }
  return std::nan("");
}

// A zone's offset from UTC in hours as the headers name it; false for
// another name.
bool zoneOffset(View zone, double* hours) {
  static const struct {
    const char* name;
    double hours;
  } kZones[] = {{"UTC", 0},  {"GMT", 0},  {"UT", 0},   {"PST", -8}, {"PDT", -7}, {"MST", -7},
                {"MDT", -6}, {"CST", -6}, {"CDT", -5}, {"EST", -5}, {"EDT", -4}, {"HST", -10},
                {"AKST", -9}, {"AKDT", -8}};
  for (const auto& z : kZones)
    if (equalsNoCase(zone, z.name)) {
      *hours = z.hours;
      return true;
    }
  return false;
}

// 'm/d/yy[yy][,] h:mm[:ss.s] ZONE' at the start of s (after blanks) as ISO
// 8601 UTC; '' where s does not read so or names no zone known.
std::string timeOf(View s) {
  Scan t(s);
  t.blanks();
  Clock c;
  const View month = t.digits(1, 2);
  const bool slash1 = t.character('/');
  const View day = t.digits(1, 2);
  const bool slash2 = t.character('/');
  const View year = t.digits(2, 4);
  if (month.empty() || !slash1 || day.empty() || !slash2 || (year.size() != 2 && year.size() != 4)) return {};
  t.character(',');
  t.blanks();
  const View hour = t.digits(1, 2);
  const bool colon = t.character(':');
  const View minute = t.digits(2, 2);
  if (hour.empty() || !colon || minute.empty()) return {};
  c.precision = Precision::minute;
  if (t.character(':')) {
    const View second = t.decimal();
    if (second.empty()) return {};
    c.second = decimalValue(second);
    c.precision = Precision::millisecond;
  }
  t.blanks();
  t.character('(');
  double hours = 0.0;
  if (!zoneOffset(t.letters(), &hours)) return {};
  c.year = fullYear(wholeOf(year), year.size());
  c.month = wholeOf(month);
  c.day = wholeOf(day);
  c.hour = wholeOf(hour);
  c.minute = wholeOf(minute);
  return isoTime(c, hours * 3600.0);
}

// The time after the first 'label' and the ':' after it ('ORIGIN(BRK):').
std::string timeAfter(View s, View label) {
  const std::size_t at = findNoCase(s, label);
  if (at == npos) return {};
  const std::size_t colon = s.find(':', at + label.size());
  if (colon == npos) return {};
  return timeOf(s.substr(colon + 1));
}

// 'dd.dddN, ddd.dddW' (a blank or a comma between): degrees north and east;
// false where s does not start so.
bool latLon(View s, double* lat, double* lon) {
  Scan t(s);
  t.blanks();
  const View a = t.decimal();
  if (a.empty()) return false;
  const bool south = t.word("S");
  if (!south && !t.word("N")) return false;
  t.blanks();
  t.character(',');
  t.blanks();
  const View b = t.decimal();
  if (b.empty()) return false;
  const bool west = t.word("W");
  if (!west && !t.word("E")) return false;
  *lat = south ? -decimalValue(a) : decimalValue(a);
  *lon = west ? -decimalValue(b) : decimalValue(b);
  return true;
}

// Line 2 (Volume 1) or 3 (Volume 2): the event's name, '' where the line
// gives a date alone ('Record of Mon Feb 13, 2012 ...').
std::string eventName(View line) {
  View name = trim(line);
  for (const View label : {View("Record of"), View("Rcrd of")})
    if (startsWithNoCase(name, label)) {
      name = trim(name.substr(label.size()));
      for (const char* day : {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"})
        if (startsWithNoCase(name, day)) return {};
    }
  return clean(name);
}

// What the text lines say of the channel, the event, the station and the
// record, at Volume 1's line numbers plus shift (1 for Volume 2, which is
// corrected), and the format, unit and magnitude: 2 the event's name,
// 3 '(Origin: m/d/yy, h:mm:ss.s UTC)', 4 'Start time: ...' (Volume 2 also
// 'TRIGGER TIME: ... PDT'), 5 'Station No. 89146   40.941N, 123.633W', 6
// the station's name (columns 1-40), 7 'Chan  1: 360 Deg', 9 'Hypocenter: 36.25N,120.28W,
// H=9KM'. RENADIC's line 3 starts with the first sample's time ('(GMT)'),
// and its zeros (0.000N 0.000E) stand for coordinates it does not know.
void describeChannel(const Reader& reader, const std::vector<Line>& text, std::size_t shift, bool renadic,
                     const Unit& unit, Channel& channel) {
  auto line = [&](std::size_t k) { return textLine(text, k + shift); };
  auto at = [&](std::size_t k) { return text[std::min(k + shift, text.size()) - 1].begin; };
  channel.format = renadic ? "RENADIC" : "CSMIP";
  channel.unit = unit.name;
  channel.factor = unit.factor;
  channel.stream = trimmed(line(7));
  channel.component = componentOf(line(7));
  channel.event = eventName(line(2));
  channel.eventTime = timeAfter(line(3), "ORIGIN");
  channel.start = renadic ? timeOf(line(3)) : timeAfter(line(4), "Start time");
  if (channel.start.empty() && shift == 1) channel.start = timeAfter(line(4), "TRIGGER TIME");
  const View station = line(5);
  const std::size_t no = findNoCase(station, "No.");
  if (no != npos) {
    // The code, then the coordinates; RENADIC gives the coordinates alone.
    const View after = station.substr(no + 3);
    double lat = 0.0;
    double lon = 0.0;
    bool coordinates = latLon(after, &lat, &lon);
    if (!coordinates) {
      Scan s(after);
      s.blanks();
      const View code = s.token();
      if (!code.empty() && isDigit(code[0])) channel.station = clean(code);
      coordinates = latLon(s.rest(), &lat, &lon);
    }
    if (coordinates && !(renadic && lat == 0.0 && lon == 0.0)) {
      channel.stationLat = latitude(reader, lat, at(5), "the station's latitude");
      channel.stationLon = longitude(reader, lon, at(5), "the station's longitude");
    }
  }
  channel.stationName = trimmed(columns(line(6), 1, 40));  // the agency follows
  const View hypocentre = line(9);
  const std::size_t colon = startsWithNoCase(trim(hypocentre), "HYPOCENTER") ? hypocentre.find(':') : npos;
  double lat = 0.0;
  double lon = 0.0;
  if (colon != npos && latLon(hypocentre.substr(colon + 1), &lat, &lon) && !(renadic && lat == 0.0 && lon == 0.0)) {
    channel.eventLat = latitude(reader, lat, at(9), "the hypocentre's latitude");
    channel.eventLon = longitude(reader, lon, at(9), "the hypocentre's longitude");
    const std::size_t h = findNoCase(hypocentre, "H=");
    if (h != npos) {
      Scan s(hypocentre.substr(h + 2));
      s.blanks();
      const View depth = s.decimal();
      s.blanks();
      if (!depth.empty() && s.word("KM")) channel.eventDepth = decimalValue(depth);
    }
  }
  channel.azimuth = azimuthOf(channel.component, &channel.vertical);
  channel.magnitude = magnitudeOf(text, &channel.magnitudeType);
  if (renadic && channel.magnitude == 0.0) {  // 'ML= 0.00': not known
    channel.magnitude = std::nan("");
    channel.magnitudeType.clear();
  }
  channel.processed = shift == 1;
}

// The header lines of a channel: from first to the line holding byte at.
std::vector<Line> headerTo(const Reader& reader, std::size_t first, std::size_t at) {
  const std::size_t stop = std::min(at + 1, reader.size());
  const std::size_t ends =
      first < stop ? static_cast<std::size_t>(std::count(reader.bytes() + first, reader.bytes() + stop, '\n')) : 0;
  return reader.lines(first, ends + 1);
}

void keepHeader(const std::vector<Line>& head, Channel& channel) {
  channel.header.reserve(head.size());
  for (const Line& row : head) channel.header.push_back(clean(row.text));
}

// The sample interval checked as addChannel checks it, printed as MATLAB and
// Octave print it (NaN, Inf).
void checkDt(const Reader& reader, double dt, std::size_t at) {
  if (!(dt > 0.0 && std::isfinite(dt)))
    reader.failAt("kavrimo:readHeader", at, "gives the sample interval %s s, which is not positive and finite",
                  realText(dt).c_str());
}

// The line after the header blocks (the data line): row, and next the byte
// after it; the header's lines in head.
struct DataLine {
  Line row;
  std::size_t next;
};

DataLine dataLine(const Reader& reader, std::size_t first, std::size_t at, std::size_t lines,
                  std::vector<Line>& head) {
  if (head.size() == lines && at == head.back().begin) return {head.back(), head.back().next};
  head = headerTo(reader, first, at);
  const Line row = reader.line(at);
  return {row, row.next};
}

std::size_t volume1(const Reader& reader, std::size_t at, std::vector<Channel>& channels) {
  const std::size_t first = at;
  // 13 text lines, 7 of integers, 7 of reals and the data line.
  std::vector<Line> head = reader.lines(at, 28);
  const std::vector<Line> text = firstLines(head, 13);
  at = reader.skip(at, 13);
  const bool renadic = text.size() >= 8 && startsWith(trim(text[7].text), "UNIVERSIDAD DE CHILE - RENADIC");
  std::vector<double> integers;
  std::vector<double> reals;
  at = reader.fixedBlock(at, 100, 5, 16, "the integer header (16I5)", integers);
  at = reader.fixedBlock(at, 50, 10, 8, "the real header (8F10)", reals);
  const double npts = integers[27];
  const DataLine data = dataLine(reader, first, at, 28, head);
  const View row = data.row.text;

  // 'N Accelerogram points at R pts/sec' or 'N POINTS OF ACCEL DATA EQUALLY SPACED AT DT SEC'.
  Scan lead(row);
  lead.blanks();
  const View statedDigits = lead.digits();
  const std::size_t counted = lead.position();
  // The value after the count and words (blanks before each), followed by
  // label; empty where the line does not read so.
  auto valueAfter = [&](std::initializer_list<View> words, View label) {
    Scan s(row);
    s.seek(counted);
    for (const View word : words)
      if (!s.someBlanks() || !s.word(word)) return View();
    if (!s.someBlanks()) return View();
    const View value = s.digitsAndPoints();
    s.blanks();
    return !value.empty() && s.word(label) ? value : View();
  };
  View modern;
  View old;
  // The data line's count, when it gives one (words follow it), against integer 28.
  double stated = std::nan("");
  if (!statedDigits.empty()) {
    modern = valueAfter({"Accelerogram", "points", "at"}, "pts/sec");
    old = valueAfter({"POINTS", "OF", "ACCEL", "DATA", "EQUALLY", "SPACED", "AT"}, "SEC");
    Scan words(row);
    words.seek(counted);
    if (words.someBlanks() && !words.letters().empty()) stated = decimalValue(statedDigits);
  }
  const std::size_t dataAt = at;
  if (!(npts >= 0.0 && npts == std::round(npts)) || (!std::isnan(stated) && stated != npts))
    reader.failAt("kavrimo:readHeader", dataAt, "counts %s samples, but integer 28 (the number of points) is %s",
                  realText(stated).c_str(), realText(npts).c_str());

  Channel channel;
  std::string unitText;
  const std::size_t count = countOf(npts);
  if (!modern.empty() || !old.empty()) {
    if (!modern.empty()) {
      channel.dt = 1.0 / decimalValue(modern);
      // 'in units of U', up to 'Format' or the end.
      for (std::size_t p = findNoCase(row, "in"); p != npos; p = findNoCase(row, "in", p + 1)) {
        Scan s(row);
        s.seek(p + 2);
        if (!s.someBlanks() || !s.word("units") || !s.someBlanks() || !s.word("of") || !s.someBlanks()) continue;
        const View rest = s.rest();
        unitText = trimmed(rest.substr(0, findNoCase(rest, "Format")));
        break;
      }
    } else {
      channel.dt = decimalValue(old);
      // 'UNITS: U', up to a ')'.
      const std::size_t label = findNoCase(row, "UNITS:");
      if (label != npos) {
        Scan s(row);
        s.seek(label + 6);
        s.blanks();
        const View rest = s.rest();
        unitText = trimmed(rest.substr(0, rest.find(')')));
      }
    }
    const Layout layout = dataLayout(reader, row, 9, 6, dataAt);
    at = reader.numbers(data.next, count, count, layout, "the acceleration samples", channel.samples);
  } else {
    // (time, value) pairs, 5 a line.
    Layout layout;
    layout.width = 7;
    layout.perLine = 10;
    layout.decimals = 3;
    std::vector<double> pairs;
    at = reader.numbers(dataAt, 2 * count, 2 * count, layout, "the (time, acceleration) pairs", pairs);
    channel.dt = reals[2] / npts;  // record length = npts dt
    const double dt = channel.dt;
    // Real 3 (line 21) is the record's length, of which dt is a share.
    if (!(dt > 0.0 && std::isfinite(dt)))
      reader.failAt("kavrimo:readHeader", reader.skip(first, 20),
                    "gives the record length %s s (real 3) for %s samples: the sample interval %s s is not positive and finite",
                    realText(reals[2]).c_str(), realText(npts).c_str(), realText(dt).c_str());
    bool any = false;
    double off = 0.0;
    for (std::size_t k = 0; k < count; ++k) {
      const double d = std::fabs(pairs[2 * k] - pairs[0] - static_cast<double>(k) * dt);
      if (!std::isnan(d) && (!any || d > off)) {
        off = d;
        any = true;
      }
    }
    const bool uneven = count > 0 && !(any && off <= 0.0005 + 1e-9 * std::fmax(1.0, reals[2]));
    if (uneven && !(reader.resample() > 0.0)) {
      char offText[64] = "NaN";
      if (any) std::snprintf(offText, sizeof offText, "%.4f", off);
      reader.failAt("kavrimo:readUneven", dataAt,
                    "starts (time, acceleration) pairs that are not equally spaced (up to %s s off a %s s grid): an unevenly sampled film record; read it with kavrimo_read(file, 'Resample', dt)",
                    offText, realText(dt).c_str());
    }
    if (uneven) {
      // A film digitisation: the pairs interpolated onto the asked step.
      reader.resampleOnto(pairs, dataAt, channel.samples);
      channel.dt = reader.resample();
      channel.resampledFrom = count;
    } else {
      channel.samples.resize(count);
      for (std::size_t k = 0; k < count; ++k) channel.samples[k] = pairs[2 * k + 1];
    }
    // 'UNITS OF UNCOR ACCEL ARE SEC AND G/10.' on text line 12.
    const View units = textLine(text, 12);
    for (std::size_t p = findNoCase(units, "ACCEL"); p != npos; p = findNoCase(units, "ACCEL", p + 1)) {
      Scan s(units);
      s.seek(p + 5);
      bool spelled = true;
      for (const View word : {"ARE", "SEC", "AND"}) spelled = spelled && s.someBlanks() && s.word(word);
      if (!spelled || !s.someBlanks()) continue;
      // The word after them, followed by a blank, less a full stop ending it.
      View unit = s.token();
      if (unit.empty() || s.done()) continue;
      if (unit.size() > 1 && unit.back() == '.') unit.remove_suffix(1);
      unitText = trimmed(unit);
      break;
    }
    if (unitText.empty()) unitText = "g/10";
  }
  describeChannel(reader, text, 0, renadic, reader.unit(unitText, dataAt), channel);
  keepHeader(head, channel);
  checkDt(reader, channel.dt, dataAt);
  reader.addChannel(std::move(channel), dataAt, channels);
  return at;
}

std::size_t volume2(const Reader& reader, std::size_t at, std::vector<Channel>& channels) {
  const std::size_t first = at;
  // 25 text lines, 7 of integers, 13 of reals and the data line.
  std::vector<Line> head = reader.lines(at, 46);
  const std::vector<Line> text = firstLines(head, 25);
  at = head.size() > 25 ? head[25].begin : reader.skip(at, 25);
  std::vector<double> integers;
  std::vector<double> reals;
  at = reader.fixedBlock(at, 100, 5, 16, "the integer header (16I5)", integers);
  at = reader.fixedBlock(at, 100, 10, 8, "the real header (8F10)", reals);
  const std::size_t dataAt = at;
  const DataLine data = dataLine(reader, first, at, 46, head);
  const View row = data.row.text;

  // 'N points of accel data equally spaced at DT sec, in U. (F)'.
  Scan s(row);
  s.blanks();
  const View nptsDigits = s.digits();
  bool spelled = !nptsDigits.empty();
  for (const View word : {"points", "of", "accel"}) spelled = spelled && s.someBlanks() && s.word(word);
  s.wordChars();  // 'accel' or 'acceleration'
  for (const View word : {"data", "equally", "spaced", "at"}) spelled = spelled && s.someBlanks() && s.word(word);
  const View spacing = spelled && s.someBlanks() ? s.digitsAndPoints() : View();
  if (spacing.empty())  // (a file that ends after the header blocks: its last line)
    reader.failAt("kavrimo:readHeader", std::min(at, reader.size() - 1), "should read 'N points of accel data equally spaced at DT sec ...': '%s'",
                  trimmed(row).c_str());
  const double npts = decimalValue(nptsDigits);
  // Text line 16 'N points ...'.
  Scan line16(textLine(text, 16));
  line16.blanks();
  const View statedDigits = line16.digits();
  const double stated =
      !statedDigits.empty() && line16.someBlanks() && line16.word("points") ? decimalValue(statedDigits) : std::nan("");
  if (npts != integers[52] || (!std::isnan(stated) && stated != npts))
    reader.failAt("kavrimo:readHeader", at, "gives %s samples, but integer 53 gives %s and text line 16 %s",
                  printD(npts).c_str(), printD(integers[52]).c_str(), printD(stated).c_str());
  // ', in U' or 'UNITS: U', up to a '.', '(' or ')'.
  std::string unitText;
  for (std::size_t p = 0; p < row.size(); ++p) {
    Scan u(row);
    u.seek(p);
    if (u.character(',')) {
      u.blanks();
      if (!u.word("in") || !u.someBlanks()) continue;
    } else if (u.word("UNITS:")) {
      u.blanks();
    } else {
      continue;
    }
    const View rest = u.rest();
    unitText = trimmed(rest.substr(0, rest.find_first_of(".()")));
    break;
  }
  const Unit unit = reader.unit(unitText, at);
  Channel channel;
  channel.dt = reals[60];
  if (std::fabs(channel.dt - decimalValue(spacing)) > 0.0005 + 1e-9)
    reader.failAt("kavrimo:readHeader", at, "gives samples %s s apart, but real 61 gives dt = %s s",
                  std::string(spacing).c_str(), realText(channel.dt).c_str());
  const Layout layout = dataLayout(reader, row, 10, 3, at);
  const std::size_t count = countOf(npts);
  at = reader.numbers(data.next, count, count, layout, "the acceleration samples", channel.samples);
  // The velocity and displacement blocks, passed over by their lines.
  for (const char* quantity : {"veloc", "displ"}) {
    const Line block = reader.line(at);
    Scan b(block.text);
    b.blanks();
    const View digits = b.digits();
    bool named = !digits.empty();
    for (const View word : {View("points"), View("of"), View(quantity)}) named = named && b.someBlanks() && b.word(word);
    if (at >= reader.size() || !named) break;
    const Layout skip = dataLayout(reader, block.text, 10, 3, at);
    const double span = std::ceil(decimalValue(digits) / static_cast<double>(skip.perLine));
    const std::size_t lines = span < static_cast<double>(reader.size()) + 1.0 ? static_cast<std::size_t>(span)
                                                                             : reader.size() + 1;
    std::size_t skipped = 0;
    at = reader.skip(block.next, lines, &skipped);
    if (skipped < lines)
      reader.failAt("kavrimo:readCount", reader.size() - 1, "ends the file inside the %s samples", quantity);
  }
  describeChannel(reader, text, 1, false, unit, channel);
  keepHeader(head, channel);
  checkDt(reader, channel.dt, dataAt);
  reader.addChannel(std::move(channel), dataAt, channels);
  return at;
}

}  // namespace

void readCsmip(const Reader& reader, const Lines&, std::vector<Channel>& channels) {
  std::size_t at = 0;
  while (at < reader.size()) {
    const Line row = reader.line(at);
    if (trim(row.text).empty()) {
      at = row.next;
      continue;
    }
    if (startsWithNoCase(row.text, "Corrected accelerogram"))
      at = volume2(reader, at, channels);
    else if (startsWithNoCase(row.text, "Uncorrected Accelerogram Data"))
      at = volume1(reader, at, channels);
    else
      reader.failAt("kavrimo:readHeader", at,
                    "should start a channel ('Uncorrected Accelerogram Data' or 'Corrected accelerogram')");
    // The end line of the channel.
    const Line end = reader.line(at);
    if (at >= reader.size() || !startsWith(end.text, "/&"))
      reader.failAt("kavrimo:readCount", std::min(at, reader.size() - 1),
                    "should end the channel's samples with its '/&' line");
    at = end.next;
  }
}

}  // namespace kavrimo::reading
