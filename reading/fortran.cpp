// A Fortran FORMAT read as the layout of one line of numbers (fortran.h).
#include "fortran.h"

#include "text.h"

#include <cstring>
#include <string>
#include <vector>

namespace kavrimo::reading {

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
  // Stopping at four digits caps a count at 9999, so its product with a list of up to 1000 fields
  // stays well inside a long.
  while (at < s.size() && digits < 4 && s[at] >= '0' && s[at] <= '9') {
    value = 10 * value + (s[at] - '0');
    ++at;
    ++digits;
  }
  return digits ? value : missing;
}

// Parses one parenthesised list from its '(' and leaves at just past the matching ')'. Nested
// lists recurse, with depth 0 for the outermost and 3 for the deepest accepted. On false, items
// and at may hold partial progress.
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
      // The size is checked before any copy is made: 200 repeats of a six-field group would be
      // 1200 fields and are refused.
      if (!group(s, at, depth + 1, inner) || inner.empty() ||
          static_cast<long>(inner.size()) * repeat > 1000)
        return false;
      for (long r = 0; r < repeat; ++r) item.insert(item.end(), inner.begin(), inner.end());
    } else if (s[at] == 'X') {
      // Blank columns become one item whose width is the count, so 12X is a single item 12 wide,
      // not twelve items.
      item.push_back({0, static_cast<std::size_t>(repeat), 0});
      ++at;
    } else {
      // ES and EN stand before E because the first match wins; with E first, ES12.4 would leave an
      // S where the width is expected and be refused.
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
      // A missing width reads as 0 and a point without digits as -1, so both fail here.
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

bool fortranLayout(std::string_view format, Layout& layout) {
  std::string s;
  // Blanks dropped (a NUL byte is kept: it is no blank of a format).
  for (const char c : format)
    if (c == 0 || !isBlank(static_cast<unsigned char>(c))) s += upper(c);
  if (s.empty() || s[0] != '(') s = "(" + s + ")";
  std::vector<FortranItem> items;
  std::size_t next = 0;
  const bool parsed = group(s, next, 0, items) && !items.empty() && next >= s.size();
  std::size_t pending = 0;
  layout = Layout();
  bool first = true;
  bool uniform = parsed;
  int kind = 0;
  if (parsed)
    for (const FortranItem& item : items) {
      if (item.kind == 0) {
        pending += item.width;
        continue;
      }
      // (5(1X,E14.7)) gives five fields 15 wide, whereas (F10.3,1X,F10.3) gives widths 10 and 11
      // and is refused. Blank columns after the last field are dropped.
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
  // first is still set when the format holds only blank columns, which leaves no field to read.
  if (!uniform || first || layout.width > 1000) return false;
  layout.integer = kind == 2;
  return true;
}

}  // namespace kavrimo::reading
