// What every format's parser works with: the file's text cut into lines on
// demand, the failures that name a line, number blocks read with their
// faults named, acceleration units, uneven records resampled and channels
// checked as they are added. Internal to reading/: the parsers throw
// ReadError, readRecord catches it.
#pragma once

#include "channel.h"
#include "fortran.h"
#include "text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// printf-style checking of the failures' formats. MinGW's C++ library uses
// its own C99 printf (%zu, %lld), which GCC checks as gnu_printf there.
#if defined(__MINGW32__)
#define KAVRIMO_READ_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))
#elif defined(__GNUC__)
#define KAVRIMO_READ_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define KAVRIMO_READ_PRINTF(f, a)
#endif

namespace kavrimo::reading {

// A reading's fault, thrown by Reader's failures and caught by readRecord.
struct ReadError {
  const char* identifier;  // "kavrimo:read<Reason>" (static)
  std::string message;     // the whole message, "kavrimo_read: ..."
};

// One line of the text: bytes [begin, end) without its LF and a CR before it;
// next is the first byte after its LF (size at the end of the text).
struct Line {
  std::size_t begin;
  std::size_t end;
  std::size_t next;
  std::string_view text;  // the raw bytes of [begin, end)
};

// An acceleration unit as the readers return it, and its factor to g.
struct Unit {
  const char* name;  // "g", "g/10", "cm/s^2", "m/s^2" or "mm/s^2" (static)
  double factor;
};

class Reader {
 public:
  // resample: the step (s) onto which uneven (time, value) pairs are
  // interpolated (resampled), 0 to refuse them.
  Reader(const unsigned char bytes[], std::size_t size, const char* name, double resample = 0.0);

  const unsigned char* bytes() const { return bytes_; }
  std::size_t size() const { return size_; }
  const char* name() const { return name_; }
  double resample() const { return resample_; }

  // The line that starts at byte at (at == size gives an empty line at the end).
  Line line(std::size_t at) const;
  // The first count lines (fewer where the text ends), cut once.
  std::vector<Line> lines(std::size_t at, std::size_t count) const;
  // The first byte after count lines from byte at; *skipped (when not null)
  // the lines there were, fewer than count where the text ends.
  std::size_t skip(std::size_t at, std::size_t count, std::size_t* skipped = nullptr) const;
  // The 1-based number of the line holding byte at (at == size: the last).
  std::size_t lineNumber(std::size_t at) const;

  // Throws "kavrimo_read: line L of 'name' <format...>", L the line of byte at.
  [[noreturn]] void failAt(const char* identifier, std::size_t at, const char* format, ...) const
      KAVRIMO_READ_PRINTF(4, 5);
  // Throws "kavrimo_read: <format...>" (the format names the file itself).
  [[noreturn]] void fail(const char* identifier, const char* format, ...) const
      KAVRIMO_READ_PRINTF(3, 4);

  // Reads up to most numbers from byte at (a line's first byte) into values
  // (replaced) and gives the first byte of the line after the last one read.
  // Fewer than least, a field that is not a number, a value too large for a
  // double and, for fixed widths, a last line holding more than its fields
  // raise kavrimo:readCount or kavrimo:readValue naming the line (and
  // columns) and what (e.g. "the acceleration samples").
  std::size_t numbers(std::size_t at, std::size_t least, std::size_t most, const Layout& layout,
                      const char* what, std::vector<double>& values) const;

  // A fixed-width header block: count fields of width columns, perLine a
  // line, that must fill its lines (a blank field would shift the ones after
  // it); kavrimo:readHeader names a short line. Gives the byte after it.
  std::size_t fixedBlock(std::size_t at, std::size_t count, std::size_t width,
                         std::size_t perLine, const char* what, std::vector<double>& values) const;

  // The unit a header spells (gal, cm/sec/sec, g, m/s**2, ...);
  // kavrimo:readUnit naming the line of byte at for any other.
  Unit unit(std::string_view spelled, std::size_t at) const;

  // The layout a Fortran FORMAT gives one line ('(8F10.5)', '(10I8)',
  // '(5(1X,E14.7))': I, F, E, ES, EN, D, G and nX, repeats and groups); a
  // blank column (nX) joins the field after it. kavrimo:readHeader naming
  // the line of byte at for fields of several widths or other descriptors.
  Layout fortran(std::string_view format, std::size_t at) const;

  // The (time, value) pairs t0 v0 t1 v1 ... of an uneven record interpolated
  // linearly onto t0 + k resample(), k = 0, 1, ... up to the last time, into
  // samples (replaced). kavrimo:readUneven naming the line of byte at for a
  // time that is not finite or goes back, or a grid of more than
  // kResampleLimit samples.
  void resampleOnto(const std::vector<double>& pairs, std::size_t at, std::vector<double>& samples) const;

  // Checks dt and the factor (kavrimo:readHeader naming the line of byte dtAt
  // unless positive and finite) and that there are samples (kavrimo:readCount),
  // multiplies the samples by the channel's factor and adds it.
  // countAt: the byte that names the line of the header's count (npos: dtAt).
  void addChannel(Channel&& channel, std::size_t dtAt, std::vector<Channel>& channels,
                  std::size_t countAt = static_cast<std::size_t>(-1)) const;

 private:
  [[noreturn]] void badField(std::size_t bad, const Layout& layout, const char* what,
                             std::size_t index, std::size_t least) const;
  void beyondLast(std::size_t at, std::size_t next, std::size_t count, const Layout& layout,
                  const char* what) const;
  void impliedDecimals(std::size_t at, std::size_t next, const Layout& layout,
                       std::vector<double>& values) const;

  const unsigned char* bytes_;
  std::size_t size_;
  const char* name_;
  double resample_;
};

// The byte that names the file's last line in a failure (its last byte).
std::size_t lastByte(const Reader& reader);

// The most samples a resampled record may have (800 MB of doubles).
inline constexpr double kResampleLimit = 1e8;

// The largest count of values read: larger ones are not counts.
inline constexpr double kCountLimit = 9007199254740992.0;  // 2^53


}  // namespace kavrimo::reading
