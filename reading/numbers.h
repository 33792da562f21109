// Reads a block of numbers out of a file's bytes: free-format (numbers
// separated by blanks, tabs or line ends; a comma is part of its field, which
// is then bad) or fixed-width fields read
// by column, as a Fortran FORMAT lays them out.
//
// Method: one pass over the caller's bytes. Lines end at LF (a CR just before
// the LF is not part of the line); a run of Ctrl-Z (0x1A) bytes at the very
// end is end of text. Each field is checked against the grammar
//   [+|-] digits [. [digits]] | [+|-] . digits, then optionally (E|e|D|d) [+|-] digits
// and converted by fast_float::from_chars, correctly rounded; a Fortran D
// exponent is turned into E in a small stack buffer first. NaN, Inf, hex, a
// value that overflows to infinity and any junk in a field make it bad.
// Limits: a field with a D exponent longer than kNumberFieldLimit bytes is
// bad; free format takes runs of separators as one (no null values).
// Plain functions over the caller's buffers: nothing allocated, no state.
#pragma once

#include <cstddef>

namespace kavrimo {

// Longest field with a D exponent that readNumbers converts (bytes).
inline constexpr std::size_t kNumberFieldLimit = 256;

// What readNumbers found; offsets are 0-based into the caller's text.
struct NumberBlock {
  std::size_t read;  // numbers written to values[]
  std::size_t next;  // first byte after the line of the last number read (first when none was)
  bool bad;          // a field that is not a number stopped the block
  std::size_t badAt; // its first byte (a fixed-width field's first column); 0 unless bad
};

// The most numbers that readNumbers can find in `remaining` bytes: each needs
// a byte and a separator (free format, and fixed-width fields wider than 1),
// or one byte (fields 1 wide). The caller sizes values[] by it.
std::size_t numbersBound(std::size_t remaining,  // in: bytes from the block's first one to the end
                         std::size_t width);     // in: 0 (free format) or the field width

// Reads up to count numbers of the block that starts at text[first] (the
// start of a line: fixed-width columns count from it). Stops at count
// numbers, at the end of text or at the first bad field, whose numbers
// before it are kept. A fixed-width line holds up to perLine fields of width
// columns; each is trimmed of blanks (spaces, tabs); a blank field or the
// line's end ends the line's fields, a non-blank field after a blank one is
// bad, a line with no field is skipped and columns after the perLine-th
// field are not read. In free format the rest of the last number's line is
// not read.
NumberBlock readNumbers(const unsigned char text[],  // in: size bytes (may be null when size is 0)
                        std::size_t size,            // in: bytes of text
                        std::size_t first,           // in: offset of the block, <= size
                        std::size_t count,           // in: numbers wanted
                        std::size_t width,           // in: 0 free format, else the field width
                        std::size_t perLine,         // in: fields per line (>= 1 when width > 0)
                        double values[]);  // out: min(count, numbersBound(size - first, width))

// Converts one field, text[0 .. length-1] without blanks, by the grammar
// above. True and *value set when it is a finite number.
bool parseNumber(const unsigned char text[],  // in: length bytes
                 std::size_t length,          // in: bytes of the field
                 double* value);              // out: the number
}  // namespace kavrimo
