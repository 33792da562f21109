// A Fortran FORMAT ('(8F10.5)', '(10I8)', '(5(1X,E14.7))') read as the
// layout of one line of numbers. Internal to reading/; no file, no Reader.
#pragma once

#include <cstddef>
#include <string_view>

namespace kavrimo::reading {

// How a block of numbers lies: width 0 for numbers separated by blanks, else
// perLine fields of width columns a line; decimals, when above 0, the
// decimals a real field without a point or exponent has (Fortran's F and E
// input: 12345 in F10.3 is 12.345). integer: the format's fields are I.
struct Layout {
  std::size_t width = 0;
  std::size_t perLine = 0;
  std::size_t decimals = 0;
  bool integer = false;
};

// The layout a Fortran FORMAT gives one line: I, F, E, ES, EN, D, G and nX,
// repeats and groups, blanks ignored and letters in any case; a blank
// column (nX) joins the field after it. False (layout unspecified) for
// fields of several widths, a field wider than 1000 columns or other
// descriptors.
bool fortranLayout(std::string_view format, Layout& layout);

}  // namespace kavrimo::reading
