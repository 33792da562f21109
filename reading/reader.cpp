// The parsers' common ground (reader.h): lines, failures naming them, number
// blocks with their faults named, units and Fortran formats.
#include "reader.h"

#include "metadata.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kavrimo::reading {

namespace {

bool isLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }

std::string vformat(const char* format, va_list args) {
  char message[kMessageRoom];
  std::vsnprintf(message, sizeof message, format, args);
  return message;
}

// The grammar of a number field (numbers.h), D exponents included.
bool looksLikeNumber(std::string_view s) {
  std::size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  std::size_t digits = 0;
  while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k, ++digits;
  if (k < s.size() && s[k] == '.') {
    ++k;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k, ++digits;
  }
  if (digits == 0) return false;
  if (k < s.size() && (s[k] == 'E' || s[k] == 'e' || s[k] == 'D' || s[k] == 'd')) {
    ++k;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
    std::size_t exponent = 0;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') ++k, ++exponent;
    if (exponent == 0) return false;
  }
  return k == s.size();
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// --- Header text --------------------------------------------------------------

bool isBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == 0;
}

bool isSpace(unsigned char c) { return c != 0 && isBlank(c); }

std::string_view trim(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && isBlank(static_cast<unsigned char>(text[first]))) ++first;
  while (last > first && isBlank(static_cast<unsigned char>(text[last - 1]))) --last;
  return text.substr(first, last - first);
}

std::string clean(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) > 127) c = '?';
  return out;
}

std::string trimmed(std::string_view text) { return clean(trim(text)); }

std::string_view columns(std::string_view text, std::size_t from, std::size_t count) {
  if (from < 1 || from > text.size()) return {};
  return text.substr(from - 1, count);
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (upper(a[k]) != upper(b[k])) return false;
  return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

std::size_t findNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t k = from; k + needle.size() <= text.size(); ++k)
    if (equalsNoCase(text.substr(k, needle.size()), needle)) return k;
  return std::string_view::npos;
}

bool containsNoCase(std::string_view text, std::string_view needle) {
  return findNoCase(text, needle) != std::string_view::npos;
}

bool numberOf(std::string_view field, double* value) {
  const std::string_view s = trim(field);
  return !s.empty() &&
         parseNumber(reinterpret_cast<const unsigned char*>(s.data()), s.size(), value);
}

double decimalValue(std::string_view text) {
  if (std::count(text.begin(), text.end(), '.') > 1 ||
      std::count_if(text.begin(), text.end(), [](char c) { return isDigit(c); }) == 0)
    return std::nan("");
  return std::strtod(std::string(text).c_str(), nullptr);
}

std::size_t pastSpaces(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// --- Reader ---------------------------------------------------------------------

Reader::Reader(const unsigned char bytes[], std::size_t size, const char* name, double resample)
    : bytes_(bytes), size_(size), name_(name), resample_(resample) {}

Line Reader::line(std::size_t at) const {
  Line l{};
  l.begin = std::min(at, size_);
  const void* found = l.begin < size_ ? std::memchr(bytes_ + l.begin, '\n', size_ - l.begin) : nullptr;
  std::size_t stop = found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes_)
                           : size_;
  l.next = found ? stop + 1 : size_;
  if (found && stop > l.begin && bytes_[stop - 1] == '\r') --stop;
  l.end = stop;
  l.text = std::string_view(reinterpret_cast<const char*>(bytes_) + l.begin, l.end - l.begin);
  return l;
}

std::vector<Line> Reader::lines(std::size_t at, std::size_t count) const {
  std::vector<Line> out;
  out.reserve(std::min<std::size_t>(count, 128));
  while (out.size() < count && at < size_) {
    out.push_back(line(at));
    at = out.back().next;
  }
  return out;
}

std::size_t Reader::skip(std::size_t at, std::size_t count, std::size_t* skipped) const {
  std::size_t passed = 0;
  while (passed < count && at < size_) {
    const void* found = std::memchr(bytes_ + at, '\n', size_ - at);
    at = found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes_) + 1
               : size_;
    ++passed;
  }
  if (skipped) *skipped = passed;
  return at;
}

std::size_t Reader::lineNumber(std::size_t at) const {
  const std::size_t stop = std::min(at, size_);
  return 1 + static_cast<std::size_t>(std::count(bytes_, bytes_ + stop, '\n'));
}

void Reader::failAt(const char* identifier, std::size_t at, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  const std::string rest = vformat(format, args);
  va_end(args);
  char head[kMessageRoom];
  std::snprintf(head, sizeof head, "kavrimo_read: line %zu of '%s' ", lineNumber(at), name_);
  throw ReadError{identifier, head + rest};
}

void Reader::fail(const char* identifier, const char* format, ...) const {
  va_list args;
  va_start(args, format);
  const std::string rest = vformat(format, args);
  va_end(args);
  throw ReadError{identifier, "kavrimo_read: " + rest};
}

std::size_t Reader::numbers(std::size_t at, std::size_t least, std::size_t most,
                            const Layout& layout, const char* what,
                            std::vector<double>& values) const {
  at = std::min(at, size_);
  const std::size_t room = std::min(most, numbersBound(size_ - at, layout.width));
  values.resize(room);
  const NumberBlock block = readNumbers(bytes_, size_, at, most, layout.width,
                                        layout.width > 0 ? layout.perLine : 1, values.data());
  values.resize(block.read);
  if (block.bad) badField(block.badAt, layout, what, block.read + 1, least);
  // The end of the file is named by its last byte: the line its last LF ends.
  if (block.read < least)
    failAt("kavrimo:readCount", lastByte(*this),  // the file's last byte names its last line
           "ends the file after %zu of the %zu values of %s (from line %zu)",
           block.read, least, what, lineNumber(at));
  if (layout.width > 0 && block.read == most && most > 0) beyondLast(at, block.next, most, layout, what);
  if (layout.decimals > 0 && !values.empty() &&
      static_cast<std::size_t>(std::count(bytes_ + at, bytes_ + block.next, '.')) < values.size())
    impliedDecimals(at, block.next, layout, values);
  return block.next;
}

void Reader::badField(std::size_t bad, const Layout& layout, const char* what, std::size_t index,
                      std::size_t least) const {
  std::size_t lineStart = bad;
  while (lineStart > 0 && bytes_[lineStart - 1] != '\n') --lineStart;
  const std::size_t column = bad - lineStart + 1;
  std::size_t stop = bad;  // one past the field's text
  while (stop < size_ && !isLineEnd(bytes_[stop])) ++stop;
  char where[64];
  if (layout.width > 0) {
    stop = std::min(stop, bad + layout.width);
    std::snprintf(where, sizeof where, "columns %zu-%zu", column, column + layout.width - 1);
  } else {
    std::size_t k = bad;
    while (k < stop && bytes_[k] != ' ' && bytes_[k] != '\t') ++k;
    stop = k;
    std::snprintf(where, sizeof where, "column %zu", column);
  }
  std::string text(reinterpret_cast<const char*>(bytes_) + bad, stop - bad);
  for (char& c : text)
    if (static_cast<unsigned char>(c) > 127 || static_cast<unsigned char>(c) < 32) c = '?';
  // A line of text where the values should go on: they end before their count.
  if (column == 1 && index > 1 && index <= least) {
    const std::string_view lead = trim(text);
    const bool numeric = !lead.empty() && (lead[0] == '-' || lead[0] == '+' || lead[0] == '.' ||
                                           (lead[0] >= '0' && lead[0] <= '9'));
    if (!numeric)
      failAt("kavrimo:readCount", bad, "holds text ('%s'), not the rest of %s: they end there after %zu values",
             std::string(trim(std::string_view(text).substr(0, 24))).c_str(), what, index - 1);
  }
  if (text.size() > 24) text = text.substr(0, 24) + "...";
  const std::string field(trim(text));
  if (looksLikeNumber(field)) {
    std::string e = field;
    for (char& c : e)
      if (c == 'D' || c == 'd') c = 'E';
    if (std::isinf(std::strtod(e.c_str(), nullptr)))
      failAt("kavrimo:readValue", bad, "holds value %zu of %s, '%s' in %s, which is too large for a double",
             index, what, field.c_str(), where);
    failAt("kavrimo:readValue", bad, "holds a blank field before '%s' in %s (%s)", field.c_str(), where,
           what);
  }
  failAt("kavrimo:readValue", bad, "holds '%s' in %s, which is not a number (%s)", field.c_str(), where,
         what);
}

// The last line read holds its count's fields and blanks only after them.
void Reader::beyondLast(std::size_t at, std::size_t next, std::size_t count, const Layout& layout,
                        const char* what) const {
  const std::size_t used = ((count - 1) % layout.perLine + 1) * layout.width;
  if (used >= layout.perLine * layout.width) return;  // a full last line
  std::size_t stop = next;  // one past the last line's text
  while (stop > at && isLineEnd(bytes_[stop - 1])) --stop;
  std::size_t lineStart = stop;
  while (lineStart > at && bytes_[lineStart - 1] != '\n') --lineStart;
  for (std::size_t k = lineStart + used; k < stop; ++k)
    if (bytes_[k] != ' ' && bytes_[k] != '\t')
      failAt("kavrimo:readCount", lineStart,
             "holds more than the %zu values of %s: the last of them is in columns %zu-%zu", count,
             what, used - layout.width + 1, used);
}

// The fields are sliced again here, as readNumbers slices them, to find those
// with neither a point nor an exponent.
void Reader::impliedDecimals(std::size_t at, std::size_t next, const Layout& layout,
                             std::vector<double>& values) const {
  std::size_t k = 0;
  char buffer[64];
  for (std::size_t from = at; from < next && k < values.size();) {
    const Line row = line(from);
    from = row.next;
    for (std::size_t j = 0; j < layout.perLine; ++j) {
      const std::size_t first = j * layout.width;
      if (first >= row.text.size() || k == values.size()) break;
      const std::string_view field = trim(row.text.substr(first, layout.width));
      if (field.empty()) break;
      if (field.find_first_of(".EeDd") == std::string_view::npos && field.size() + 24 < sizeof buffer) {
        const int n = std::snprintf(buffer, sizeof buffer, "%.*se-%zu", static_cast<int>(field.size()),
                                    field.data(), layout.decimals);
        double value = 0.0;
        if (n > 0 && parseNumber(reinterpret_cast<const unsigned char*>(buffer),
                                 static_cast<std::size_t>(n), &value))
          values[k] = value;
      }
      ++k;
    }
  }
}

std::size_t Reader::fixedBlock(std::size_t at, std::size_t count, std::size_t width,
                               std::size_t perLine, const char* what,
                               std::vector<double>& values) const {
  // Fortran right-justifies numbers: a line shorter than its fields lacks one.
  const std::size_t lineCount = (count + perLine - 1) / perLine;
  std::size_t stop = at;
  for (std::size_t i = 0; i < lineCount && stop < size_; ++i) {
    const Line row = line(stop);
    const std::size_t fields = std::min(perLine, count - i * perLine);
    std::size_t used = row.text.size();
    while (used > 0 && isBlank(static_cast<unsigned char>(row.text[used - 1]))) --used;
    if (used < fields * width)
      failAt("kavrimo:readHeader", row.begin,
             "ends at column %zu, inside the %zu fields of %zu columns it should hold (%s)", used,
             fields, width, what);
    stop = row.next;
  }
  Layout layout;
  layout.width = width;
  layout.perLine = perLine;
  const std::size_t next = numbers(at, count, count, layout, what, values);
  if (next != stop)
    failAt("kavrimo:readHeader", at, "starts %s: %zu fields of %zu columns, %zu a line, none of them blank",
           what, count, width, perLine);
  return next;
}

Unit Reader::unit(std::string_view spelled, std::size_t at) const {
  // Blanks and points dropped, lower case; sec/sec, s^2, s**2, s2 end as s^2.
  std::string s;
  for (const char c : spelled)
    if (!isBlank(static_cast<unsigned char>(c)) && c != '.')
      s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (const char* tail : {"/sec", "/s", "^2", "**2", "2"}) {
    const std::string_view t(tail);
    for (const char* base : {"sec", "s"}) {
      const std::string ending = std::string(base) + std::string(t);
      if (s.size() >= ending.size() && s.compare(s.size() - ending.size(), ending.size(), ending) == 0) {
        s = s.substr(0, s.size() - ending.size()) + "s^2";
        goto spelled_out;
      }
    }
  }
spelled_out:
  static const struct {
    const char* spelling;
    Unit unit;
  } kUnits[] = {{"g", {"g", 1.0}},
                {"g/10", {"g/10", 0.1}},
                {"cm/s^2", {"cm/s^2", 1.0 / 980.665}},
                {"gal", {"cm/s^2", 1.0 / 980.665}},
                {"m/s^2", {"m/s^2", 1.0 / 9.80665}},
                {"mm/s^2", {"mm/s^2", 1.0 / 9806.65}}};
  for (const auto& known : kUnits)
    if (s == known.spelling) return known.unit;
  failAt("kavrimo:readUnit", at, "gives the unit '%s', which is not an acceleration unit (g, cm/s^2, m/s^2, mm/s^2)",
         trimmed(spelled).c_str());
}

namespace {

// A Fortran format's value fields, [kind (0 blank columns, 1 real, 2
// integer), width, decimals] each; false where s[at...] is not a group.
struct FortranItem {
  int kind;
  std::size_t width;
  std::size_t decimals;
};

// Up to four digits at s[at]; missing where there are none.
long countAt(const std::string& s, std::size_t& at, long missing) {
  long value = 0;
  std::size_t digits = 0;
  while (at < s.size() && digits < 4 && s[at] >= '0' && s[at] <= '9') {
    value = 10 * value + (s[at] - '0');
    ++at;
    ++digits;
  }
  return digits ? value : missing;
}

bool group(const std::string& s, std::size_t& at, int depth, std::vector<FortranItem>& items) {
  items.clear();
  if (depth > 3 || at >= s.size() || s[at] != '(') return false;
  ++at;
  while (at < s.size()) {
    const long repeat = countAt(s, at, 1);
    if (at >= s.size()) break;
    std::vector<FortranItem> item;
    if (s[at] == '(') {
      std::vector<FortranItem> inner;
      if (!group(s, at, depth + 1, inner) || inner.empty() ||
          static_cast<long>(inner.size()) * repeat > 1000)
        return false;
      for (long r = 0; r < repeat; ++r) item.insert(item.end(), inner.begin(), inner.end());
    } else if (s[at] == 'X') {
      item.push_back({0, static_cast<std::size_t>(repeat), 0});
      ++at;
    } else {
      static const char* const kCodes[] = {"I", "F", "ES", "EN", "E", "D", "G"};
      std::string code;
      for (const char* c : kCodes)
        if (s.compare(at, std::strlen(c), c) == 0) {
          code = c;
          break;
        }
      if (code.empty()) return false;
      at += code.size();
      const long width = countAt(s, at, 0);
      long places = 0;
      if (at < s.size() && s[at] == '.') {
        ++at;
        places = countAt(s, at, -1);
      }
      if (at < s.size() && s[at] == 'E' && code != "I") {
        ++at;
        countAt(s, at, -1);  // exponent digits: no matter on input
      }
      if (width < 1 || places < 0 || places >= width || (code == "I" && places > 0) || repeat > 1000)
        return false;
      for (long r = 0; r < repeat; ++r)
        item.push_back({code == "I" ? 2 : 1, static_cast<std::size_t>(width),
                        static_cast<std::size_t>(places)});
    }
    items.insert(items.end(), item.begin(), item.end());
    if (items.size() > 1000 || at >= s.size()) return false;
    if (s[at] == ')') {
      ++at;
      return true;
    }
    if (s[at] == ',') ++at;
  }
  return false;
}

}  // namespace

Layout Reader::fortran(std::string_view format, std::size_t at) const {
  std::string s;
  // Blanks dropped (a NUL byte is kept: it is no blank of a format).
  for (const char c : format)
    if (c == 0 || !isBlank(static_cast<unsigned char>(c))) s += upper(c);
  if (s.empty() || s[0] != '(') s = "(" + s + ")";
  std::vector<FortranItem> items;
  std::size_t next = 0;
  const bool parsed = group(s, next, 0, items) && !items.empty() && next >= s.size();
  std::size_t pending = 0;
  Layout layout;
  bool first = true;
  bool uniform = parsed;
  int kind = 0;
  if (parsed)
    for (const FortranItem& item : items) {
      if (item.kind == 0) {
        pending += item.width;
        continue;
      }
      const std::size_t width = item.width + pending;
      pending = 0;
      if (first) {
        layout.width = width;
        layout.decimals = item.decimals;
        kind = item.kind;
        first = false;
      } else if (width != layout.width || item.decimals != layout.decimals || item.kind != kind) {
        uniform = false;
      }
      ++layout.perLine;
    }
  if (!uniform || first || layout.width > 1000)
    failAt("kavrimo:readHeader", at,
           "gives the Fortran format '%s', which is not one read here (fields of one width: I, F, E, ES, EN, D, G, nX, repeats and groups)",
           clean(format).c_str());
  layout.integer = kind == 2;
  return layout;
}

void Reader::resampleOnto(const std::vector<double>& pairs, std::size_t at,
                          std::vector<double>& samples) const {
  const std::size_t count = pairs.size() / 2;
  const double dt = resample_;
  samples.clear();
  if (count == 0) return;
  for (std::size_t k = 0; k < count; ++k) {
    if (!std::isfinite(pairs[2 * k]) || (k > 0 && pairs[2 * k] < pairs[2 * k - 2]))
      failAt("kavrimo:readUneven", at, "starts (time, acceleration) pairs whose time %zu, %s s, %s", k + 1,
             realText(pairs[2 * k]).c_str(), std::isfinite(pairs[2 * k]) ? "goes back" : "is not finite");
  }
  const double t0 = pairs[0];
  const double span = pairs[2 * count - 2] - t0;
  const double steps = std::floor(span / dt);
  if (!(steps < kResampleLimit))
    failAt("kavrimo:readUneven", at, "starts (time, acceleration) pairs over %s s, more than %g steps of %s s",
           realText(span).c_str(), kResampleLimit, realText(dt).c_str());
  std::size_t last = static_cast<std::size_t>(steps);
  // t0 + last dt may round past the last time: no sample beyond it.
  while (last > 0 && t0 + static_cast<double>(last) * dt > pairs[2 * count - 2]) --last;
  samples.resize(last + 1);
  std::size_t j = 0;  // the pair at or before t, the segment [j, j + 1] around it
  for (std::size_t k = 0; k <= last; ++k) {
    const double t = t0 + static_cast<double>(k) * dt;
    while (j + 1 < count && pairs[2 * j + 2] <= t) ++j;
    if (j + 1 == count || pairs[2 * j] == t) {
      samples[k] = pairs[2 * j + 1];
    } else {
      const double t1 = pairs[2 * j];
      const double v1 = pairs[2 * j + 1];
      samples[k] = v1 + (pairs[2 * j + 3] - v1) * ((t - t1) / (pairs[2 * j + 2] - t1));
    }
  }
}

void Reader::addChannel(Channel&& channel, std::size_t dtAt, std::vector<Channel>& channels,
                        std::size_t countAt) const {
  if (!(channel.dt > 0.0 && std::isfinite(channel.dt)))
    failAt("kavrimo:readHeader", dtAt, "gives the sample interval %s s, which is not positive and finite",
           realText(channel.dt).c_str());
  // Every parser sets a positive, finite factor; a channel without samples is
  // no record (a header count of 0, or a duration shorter than one sample).
  if (!(channel.factor > 0.0 && std::isfinite(channel.factor)))
    failAt("kavrimo:readHeader", dtAt, "gives a factor to g of %s, which is not positive and finite",
           realText(channel.factor).c_str());
  if (channel.samples.empty())
    failAt("kavrimo:readCount", countAt == static_cast<std::size_t>(-1) ? dtAt : countAt,
           "gives the count of a channel that holds no samples");
  if (channel.factor != 1.0)
    for (double& x : channel.samples) x *= channel.factor;
  setDistances(channel);
  if (channels.size() >= kChannelLimit)
    fail("kavrimo:readHeader", "'%s' holds more than the %zu channels read here", name_, kChannelLimit);
  channels.push_back(std::move(channel));
}

// --- Scan -----------------------------------------------------------------------

std::size_t Scan::blanks() {
  const std::size_t from = at_;
  while (at_ < text_.size() && isSpace(static_cast<unsigned char>(text_[at_]))) ++at_;
  return at_ - from;
}

bool Scan::word(std::string_view literal) {
  if (!startsWithNoCase(text_.substr(at_), literal)) return false;
  at_ += literal.size();
  return true;
}

bool Scan::character(char c) {
  if (at_ >= text_.size() || text_[at_] != c) return false;
  ++at_;
  return true;
}

std::string_view Scan::digits(std::size_t least, std::size_t most) {
  std::size_t k = at_;
  while (k < text_.size() && k - at_ < most && text_[k] >= '0' && text_[k] <= '9') ++k;
  if (k - at_ < least) return {};
  const std::string_view out = text_.substr(at_, k - at_);
  at_ = k;
  return out;
}

std::string_view Scan::number() {
  const std::size_t from = at_;
  std::size_t k = at_;
  auto isDigit = [&](std::size_t i) { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; };
  if (k < text_.size() && (text_[k] == '+' || text_[k] == '-')) ++k;
  if (isDigit(k)) {
    while (isDigit(k)) ++k;
    if (k < text_.size() && text_[k] == '.') {
      ++k;
      while (isDigit(k)) ++k;
    }
  } else if (k < text_.size() && text_[k] == '.' && isDigit(k + 1)) {
    ++k;
    while (isDigit(k)) ++k;
  } else {
    return {};
  }
  if (k < text_.size() && (text_[k] == 'E' || text_[k] == 'e')) {
    std::size_t e = k + 1;
    if (e < text_.size() && (text_[e] == '+' || text_[e] == '-')) ++e;
    if (isDigit(e)) {
      while (isDigit(e)) ++e;
      k = e;
    }
  }
  at_ = k;
  return text_.substr(from, k - from);
}

std::string_view Scan::decimal() {
  const std::size_t from = at_;
  std::size_t k = at_;
  auto isDigit = [&](std::size_t i) { return i < text_.size() && text_[i] >= '0' && text_[i] <= '9'; };
  while (isDigit(k)) ++k;
  if (k < text_.size() && text_[k] == '.' && isDigit(k + 1)) {
    ++k;
    while (isDigit(k)) ++k;
  } else if (k == from) {
    return {};
  }
  at_ = k;
  return text_.substr(from, k - from);
}

std::string_view Scan::token() {
  const std::size_t from = at_;
  while (at_ < text_.size() && !isSpace(static_cast<unsigned char>(text_[at_]))) ++at_;
  return text_.substr(from, at_ - from);
}

// --- SMC, ESM, GeoNet and CWB: header numbers as the M readers took them -------

std::size_t lastByte(const Reader& reader) { return reader.size() > 0 ? reader.size() - 1 : 0; }

namespace {

// One real component of str2double's text from s[k]: sign, blanks, then
// Inf, NaN, NA or a number (a second sign allowed, as a stream reads it);
// false where there is none. *imaginary: it is i or j, or followed by one.
bool component(const std::string& s, std::size_t& k, double* value, bool* imaginary, bool* sign) {
  *imaginary = false;
  *sign = false;
  while (k < s.size() && isSpace(s[k])) ++k;
  bool negative = false;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
    *sign = true;
    negative = s[k] == '-';
    ++k;
  }
  while (k < s.size() && isSpace(s[k])) ++k;
  double v = 0.0;
  if (k < s.size() && (s[k] == 'i' || s[k] == 'I' || s[k] == 'j' || s[k] == 'J')) {
    if (k + 2 < s.size() && (s[k] == 'i' || s[k] == 'I') && (s[k + 1] == 'n' || s[k + 1] == 'N') &&
        (s[k + 2] == 'f' || s[k + 2] == 'F')) {
      v = HUGE_VAL;
      k += 3;
    } else {
      *imaginary = true;  // i, j or i*number: complex, not read here
      return false;
    }
  } else if (k < s.size() && s[k] == 'N') {
    if (k + 1 < s.size() && s[k + 1] == 'A') {
      k += 2;
      if (k < s.size() && s[k] == 'N') ++k;
      v = std::nan("");
    } else {
      return false;
    }
  } else {
    // As a stream reads a double: sign, digits, point, digits, exponent.
    std::size_t e = k;
    if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
    bool mantissa = false;
    while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e, mantissa = true;
    if (e < s.size() && s[e] == '.') {
      ++e;
      while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e, mantissa = true;
    }
    if (mantissa && e < s.size() && (s[e] == 'e' || s[e] == 'E')) {
      ++e;
      if (e < s.size() && (s[e] == '+' || s[e] == '-')) ++e;
      while (e < s.size() && s[e] >= '0' && s[e] <= '9') ++e;
    }
    const std::string text = s.substr(k, e - k);
    char* stop = nullptr;
    v = text.empty() ? 0.0 : std::strtod(text.c_str(), &stop);
    if (text.empty() || *stop != '\0' || std::isinf(v)) return false;
    k = e;
  }
  while (k < s.size() && isSpace(s[k])) ++k;
  if (k < s.size() && (s[k] == '*' || s[k] == 'i' || s[k] == 'j' || s[k] == 'I' || s[k] == 'J')) {
    *imaginary = true;
    return false;
  }
  *value = negative ? -v : v;
  return true;
}

}  // namespace

double textToDouble(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (const char c : text)
    if (c != ',') s += c;
  std::size_t k = 0;
  double value = 0.0;
  bool imaginary = false;
  bool sign = false;
  if (s.empty() || !component(s, k, &value, &imaginary, &sign)) return std::nan("");
  // Anything after the first component makes a complex number or nothing.
  if (k < s.size()) return std::nan("");
  return value;
}

std::string realText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Inf" : "-Inf";
  char out[32];
  std::snprintf(out, sizeof out, "%g", value);
  return out;
}

std::string integerText(double value, int width, bool zeros) {
  char out[64];
  if (!std::isfinite(value)) {
    std::snprintf(out, sizeof out, "%*s", width, realText(value).c_str());
    return out;
  }
  if (value == std::trunc(value) && value <= 9223372036854775808.0) {
    long long whole = 0;
    if (value >= 9223372036854775807.0)
      whole = 9223372036854775807LL;
    else if (value <= -9223372036854775807.0 - 1.0)
      whole = -9223372036854775807LL - 1;
    else
      whole = static_cast<long long>(value);
    std::snprintf(out, sizeof out, zeros ? "%0*lld" : "%*lld", width, whole);
  } else {
    std::snprintf(out, sizeof out, zeros ? "%0*g" : "%*g", width, value);
  }
  return out;
}

}  // namespace kavrimo::reading
