// The parsers' common ground (reader.h): lines, failures naming them, number
// blocks with their faults named and units.
#include "reader.h"

#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kavrimo::reading {

namespace {

// A lone CR counts as a line end here, while line() cuts at LF only; badField and beyondLast use
// this to keep CR and LF out of the text they look at.
bool isLineEnd(unsigned char c) { return c == '\n' || c == '\r'; }

// Text longer than the room is cut: vsnprintf writes at most sizeof message bytes, the closing NUL
// included.
std::string vformat(const char* format, va_list args) {
  char message[kMessageRoom];
  std::vsnprintf(message, sizeof message, format, args);
  return message;
}

// The grammar of a number field (numbers.h), D exponents included.
bool looksLikeNumber(std::string_view s) {
  // k walks the text once and the match holds only if it ends at the size: '1.5D+03' passes, '1.5
  // 2' stops at the blank and fails.
  std::size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) ++k;
  // Digits on both sides of the point share this count, so '5.' and '.5' pass while '.' or '-'
  // alone does not.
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
    // An exponent letter needs a digit after it: '1E' and '1D+' are refused.
    if (exponent == 0) return false;
  }
  return k == s.size();
}

}  // namespace

// --- Reader ---------------------------------------------------------------------

Reader::Reader(const unsigned char bytes[], std::size_t size, const char* name, double resample)
    : bytes_(bytes), size_(size), name_(name), resample_(resample) {}

Line Reader::line(std::size_t at) const {
  // For the six bytes 'ab', CR, LF, 'cd', line(0) gives begin 0, end 2, next 4, and line(4) gives
  // begin 4, end 6, next 6.
  Line l{};
  l.begin = std::min(at, size_);
  const void* found = l.begin < size_ ? std::memchr(bytes_ + l.begin, '\n', size_ - l.begin) : nullptr;
  std::size_t stop = found ? static_cast<std::size_t>(static_cast<const unsigned char*>(found) - bytes_)
                           : size_;
  l.next = found ? stop + 1 : size_;
  // A CR is dropped only when an LF follows it; one at the very end of the text stays in the line.
  // The test against begin keeps an empty line from looking at the byte before it.
  if (found && stop > l.begin && bytes_[stop - 1] == '\r') --stop;
  l.end = stop;
  l.text = std::string_view(reinterpret_cast<const char*>(bytes_) + l.begin, l.end - l.begin);
  return l;
}

std::vector<Line> Reader::lines(std::size_t at, std::size_t count) const {
  std::vector<Line> out;
  // The reserve is capped so that a huge count does not claim memory for lines the text may not
  // have; the vector grows past 128 by itself.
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
    // A last line without an LF still counts as one line passed, and at then rests on the size,
    // which ends the loop.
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
  // The head has a buffer of its own, so a long file name can cut only the head and never the
  // reason in rest.
  char head[kMessageRoom];
  std::snprintf(head, sizeof head, "kavrimo_read: line %zu of '%s' ", lineNumber(at), name_);
  // ReadError keeps the identifier as a bare pointer, so it must outlive the throw; the calls here
  // pass string literals.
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
  // most can far exceed what the file holds, so the bytes left bound the allocation. readNumbers
  // is still given most, not room: numbersBound must never be lower than the number of values
  // those bytes can yield.
  const std::size_t room = std::min(most, numbersBound(size_ - at, layout.width));
  values.resize(room);
  const NumberBlock block = readNumbers(bytes_, size_, at, most, layout.width,
                                        layout.width > 0 ? layout.perLine : 1, values.data());
  values.resize(block.read);
  // This goes before the count check, because a bad field also leaves read short of least and
  // would otherwise be reported as an early end of the file. The index passed is 1-based.
  if (block.bad) badField(block.badAt, layout, what, block.read + 1, least);
  // The end of the file is named by its last byte: the line its last LF ends.
  if (block.read < least)
    failAt("kavrimo:readCount", lastByte(*this),  // the file's last byte names its last line
           "ends the file after %zu of the %zu values of %s (from line %zu)",
           block.read, least, what, lineNumber(at));
  // Free-form numbers (width 0) have no columns to check, and beyondLast subtracts 1 from the
  // count, so most must not be 0.
  if (layout.width > 0 && block.read == most && most > 0) beyondLast(at, block.next, most, layout, what);
  // Counting points is a cheap first test: 8 values with 8 points skip the second pass, 8 values
  // with 7 points take it.
  if (layout.decimals > 0 && !values.empty() &&
      static_cast<std::size_t>(std::count(bytes_ + at, bytes_ + block.next, '.')) < values.size())
    impliedDecimals(at, block.next, layout, values);
  return block.next;
}

void Reader::badField(std::size_t bad, const Layout& layout, const char* what, std::size_t index,
                      std::size_t least) const {
  // The line and column are worked out only now, from the text itself. With a line starting at
  // byte 100, a fault at byte 110 and width 10, the message names columns 11-20.
  std::size_t lineStart = bad;
  while (lineStart > 0 && bytes_[lineStart - 1] != '\n') --lineStart;
  const std::size_t column = bad - lineStart + 1;
  std::size_t stop = bad;  // one past the field's text
  while (stop < size_ && !isLineEnd(bytes_[stop])) ++stop;
  char where[64];
  if (layout.width > 0) {
    // A field at the end of a short line is clipped to that line, so the message never quotes the
    // next one.
    stop = std::min(stop, bad + layout.width);
    std::snprintf(where, sizeof where, "columns %zu-%zu", column, column + layout.width - 1);
  } else {
    std::size_t k = bad;
    while (k < stop && bytes_[k] != ' ' && bytes_[k] != '\t') ++k;
    stop = k;
    std::snprintf(where, sizeof where, "column %zu", column);
  }
  std::string text(reinterpret_cast<const char*>(bytes_) + bad, stop - bad);
  // Control bytes and bytes above 127 are shown as '?', which keeps them out of the message.
  for (char& c : text)
    if (static_cast<unsigned char>(c) > 127 || static_cast<unsigned char>(c) < 32) c = '?';
  // A line of text where the values should go on: they end before their count.
  if (column == 1 && index > 1 && index <= least) {
    const std::string_view lead = trim(text);
    // A leading sign, point or digit suggests a damaged number rather than the start of another
    // section, so such a field goes on to the messages below.
    const bool numeric = !lead.empty() && (lead[0] == '-' || lead[0] == '+' || lead[0] == '.' ||
                                           (lead[0] >= '0' && lead[0] <= '9'));
    if (!numeric)
      failAt("kavrimo:readCount", bad, "holds text ('%s'), not the rest of %s: they end there after %zu values",
             std::string(trim(std::string_view(text).substr(0, 24))).c_str(), what, index - 1);
  }
  if (text.size() > 24) text = text.substr(0, 24) + "...";
  const std::string field(trim(text));
  // The field is well formed and was refused all the same: either it overflows a double or it is
  // reported as following a blank field.
  if (looksLikeNumber(field)) {
    std::string e = field;
    // strtod knows no D exponent, so '1.0D+400' is tried as '1.0E+400', which gives infinity.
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
  // The columns the last line's values take: 13 values, 8 a line, 10 wide, give (12 % 8 + 1) * 10
  // = 50. Taking 1 off before the remainder and adding it after makes 8 values give 80, not 0.
  const std::size_t used = ((count - 1) % layout.perLine + 1) * layout.width;
  if (used >= layout.perLine * layout.width) return;  // a full last line
  std::size_t stop = next;  // one past the last line's text
  while (stop > at && isLineEnd(bytes_[stop - 1])) --stop;
  std::size_t lineStart = stop;
  while (lineStart > at && bytes_[lineStart - 1] != '\n') --lineStart;
  // A last line shorter than its used columns starts this loop at or past stop, so nothing is
  // compared.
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
  // k must stay in step with the order in which readNumbers stored the values, so it also advances
  // past fields that keep their value.
  std::size_t k = 0;
  char buffer[64];
  for (std::size_t from = at; from < next && k < values.size();) {
    const Line row = line(from);
    from = row.next;
    for (std::size_t j = 0; j < layout.perLine; ++j) {
      const std::size_t first = j * layout.width;
      if (first >= row.text.size() || k == values.size()) break;
      const std::string_view field = trim(row.text.substr(first, layout.width));
      // A blank field ends its line, and the count goes on with the first field of the next one.
      if (field.empty()) break;
      // With 3 decimals, '12345' becomes '12345e-3' and reads as 12.345. The 24 bytes kept free
      // hold 'e-', up to 20 digits of decimals and the NUL.
      if (field.find_first_of(".EeDd") == std::string_view::npos && field.size() + 24 < sizeof buffer) {
        const int n = std::snprintf(buffer, sizeof buffer, "%.*se-%zu", static_cast<int>(field.size()),
                                    field.data(), layout.decimals);
        double value = 0.0;
        // If the rebuilt text does not parse, the value stays as readNumbers gave it.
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
  // The first pass only measures the lines and the second reads them. When the text ends early the
  // loop just stops, and numbers() reports the shortage since least equals count.
  std::size_t stop = at;
  for (std::size_t i = 0; i < lineCount && stop < size_; ++i) {
    const Line row = line(stop);
    // The last line may hold fewer fields: 13 at 5 a line take 3 lines, the last with 13 - 10 = 3.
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
  // Both passes must end at the same byte. If they do not, the fields did not fill the lines as
  // counted, and values may sit in the wrong places.
  if (next != stop)
    failAt("kavrimo:readHeader", at, "starts %s: %zu fields of %zu columns, %zu a line, none of them blank",
           what, count, width, perLine);
  return next;
}

Unit Reader::unit(std::string_view spelled, std::size_t at) const {
  // Blanks and points dropped, lower case; sec/sec, s^2, s**2, s2 end as s^2.
  std::string s;
  // After this and the loop below, 'CM/SEC/SEC' is 'cm/sec/sec' and then 'cm/s^2', and 'm/s**2' is
  // 'm/s^2'.
  for (const char c : spelled)
    if (!isBlank(static_cast<unsigned char>(c)) && c != '.')
      s += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  for (const char* tail : {"/sec", "/s", "^2", "**2", "2"}) {
    const std::string_view t(tail);
    for (const char* base : {"sec", "s"}) {
      const std::string ending = std::string(base) + std::string(t);
      if (s.size() >= ending.size() && s.compare(s.size() - ending.size(), ending.size(), ending) == 0) {
        s = s.substr(0, s.size() - ending.size()) + "s^2";
        // Leaves both loops at once, so an ending is rewritten a single time; a spelling without
        // one, such as 'gal', arrives unchanged.
        goto spelled_out;
      }
    }
  }
spelled_out:
  // Each factor is one over standard gravity in that unit, so 490.3325 cm/s^2 becomes 0.5 g. A
  // match is exact, and 'gal' is returned under the name cm/s^2.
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

Layout Reader::fortran(std::string_view format, std::size_t at) const {
  Layout layout;
  if (!fortranLayout(format, layout))
    failAt("kavrimo:readHeader", at,
           "gives the Fortran format '%s', which is not one read here (fields of one width: I, F, E, ES, EN, D, G, nX, repeats and groups)",
           clean(format).c_str());
  return layout;
}

void Reader::resampleOnto(const std::vector<double>& pairs, std::size_t at,
                          std::vector<double>& samples) const {
  // A value left over without a partner is ignored. The step must be above 0, so a caller has to
  // test resample() before coming here.
  const std::size_t count = pairs.size() / 2;
  const double dt = resample_;
  samples.clear();
  if (count == 0) return;
  for (std::size_t k = 0; k < count; ++k) {
    // Equal neighbouring times are let through; only a step back or a time that is not finite is
    // refused.
    if (!std::isfinite(pairs[2 * k]) || (k > 0 && pairs[2 * k] < pairs[2 * k - 2]))
      failAt("kavrimo:readUneven", at, "starts (time, acceleration) pairs whose time %zu, %s s, %s", k + 1,
             realText(pairs[2 * k]).c_str(), std::isfinite(pairs[2 * k]) ? "goes back" : "is not finite");
  }
  const double t0 = pairs[0];
  const double span = pairs[2 * count - 2] - t0;
  const double steps = std::floor(span / dt);
  // Written as a negated comparison so that NaN and infinity fail too. It has to come before the
  // conversion to an integer, which is undefined for values out of range.
  if (!(steps < kResampleLimit))
    failAt("kavrimo:readUneven", at, "starts (time, acceleration) pairs over %s s, more than %g steps of %s s",
           realText(span).c_str(), kResampleLimit, realText(dt).c_str());
  std::size_t last = static_cast<std::size_t>(steps);
  // t0 + last dt may round past the last time: no sample beyond it.
  while (last > 0 && t0 + static_cast<double>(last) * dt > pairs[2 * count - 2]) --last;
  // One more than the steps, as both ends count: times 0 to 1 with a step of 0.3 give 3 steps and
  // 4 samples, the last at 0.9.
  samples.resize(last + 1);
  std::size_t j = 0;  // the pair at or before t, the segment [j, j + 1] around it
  for (std::size_t k = 0; k <= last; ++k) {
    // Computed from k rather than by adding dt each round, so rounding errors do not pile up. As t
    // only grows, j never has to go back.
    const double t = t0 + static_cast<double>(k) * dt;
    while (j + 1 < count && pairs[2 * j + 2] <= t) ++j;
    // Past this test the next time is greater than t and this one less, so the division below
    // cannot be by zero even where times repeat. Of several pairs at one time, the last gives the
    // value.
    if (j + 1 == count || pairs[2 * j] == t) {
      samples[k] = pairs[2 * j + 1];
    } else {
      const double t1 = pairs[2 * j];
      const double v1 = pairs[2 * j + 1];
      // Between (0, 1) and (1, 3), t = 0.25 gives 1 + 2 * 0.25 = 1.5.
      samples[k] = v1 + (pairs[2 * j + 3] - v1) * ((t - t1) / (pairs[2 * j + 2] - t1));
    }
  }
}

void Reader::addChannel(Channel&& channel, std::size_t dtAt, std::vector<Channel>& channels,
                        std::size_t countAt) const {
  // The negated form refuses NaN as well. All checks come before the push, so a refused channel is
  // never added.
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
  // The factor itself is left as it was, so afterwards the samples are in g while the factor still
  // tells the file's unit; applying it again would scale twice.
  if (channel.factor != 1.0)
    for (double& x : channel.samples) x *= channel.factor;
  if (channels.size() >= kChannelLimit)
    fail("kavrimo:readHeader", "'%s' holds more than the %zu channels read here", name_, kChannelLimit);
  channels.push_back(std::move(channel));
}

// --- The end of the text ---------------------------------------------------------

std::size_t lastByte(const Reader& reader) { return reader.size() > 0 ? reader.size() - 1 : 0; }

}  // namespace kavrimo::reading
