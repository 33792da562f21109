// The fuzz targets' shared decoding of input bytes into stand-in arrays (see
// the byte layout at the top of gateway_fuzz.cpp): a reader of bytes, element
// values, and each input's class, flags, dimensions and values.
#pragma once

#include "standin.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace kavrimo::fuzz {

inline constexpr int kDimensionCounts[8] = {2, 2, 2, 2, 1, 3, 4, 5};
inline constexpr int kLargeDimensions[16] = {0,     1,     64,        100,        257,         1000,
                                      4096,  4097,  46341,     65535,      65536,       1 << 20,
                                      1 << 30, INT_MAX - 1, INT_MAX, 1000000};

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kSpecialValues[32] = {
    kNaN,
    -kNaN,
    std::numeric_limits<double>::signaling_NaN(),
    kInf,
    -kInf,
    0.0,
    -0.0,
    std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::min() - std::numeric_limits<double>::denorm_min(),
    std::numeric_limits<double>::min(),
    -std::numeric_limits<double>::min(),
    std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(),
    1e300,
    -1e300,
    1e-300,
    0.005,
    0.01,
    0.02,
    0.05,
    1e-9,
    1e9,
    0.0005,
    9007199254740992.0,
    3.141592653589793,
    -1.0,
    1.0,
    0.1,
    0.2,
    4.0,
    10.0};

// Bytes of the fuzzer's input, front to back; 0 once they run out.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::uint8_t byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::uint64_t u64() {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return v;
  }
};

// Small multiples of 1/32 (0 to 4, then -4 to 0) or one of the special values.
inline double elementValue(std::uint8_t v) {
  if (v < 0x80) return v / 32.0;
  if (v < 0xA0) return -(v - 0x80) / 8.0;
  return kSpecialValues[v % 32];
}

// One decoded input: its description, the stand-in array and a copy of its
// elements, to show that the gateway leaves them unchanged.
struct Input {
  StandinClass classId = standinDouble;
  bool isComplex = false;
  bool isSparse = false;
  std::vector<int> dims;  // at least two (one dimension d is d x 1)
  std::uint64_t elements = 0;
  std::vector<double> values;
  mxArray* array = nullptr;

  bool isRealFullDouble() const { return classId == standinDouble && !isComplex && !isSparse; }
  std::int64_t largerOfFirstTwo() const { return dims[0] < dims[1] ? dims[1] : dims[0]; }
};

// Products of dimensions stop growing above this (no overflow: each
// dimension is below 2^31).
inline constexpr std::uint64_t kProductSaturation = std::uint64_t{1} << 32;

// The product of the dimensions, saturated above kProductSaturation.
inline std::uint64_t boundedProduct(const int* dims, std::size_t count) {
  std::uint64_t p = 1;
  for (std::size_t i = 0; i < count; ++i) {
    if (dims[i] == 0) return 0;
    p *= static_cast<std::uint64_t>(dims[i]);
    if (p > kProductSaturation) p = kProductSaturation + 1;
  }
  return p;
}

inline void decodeShape(Reader& in, Input& x) {
  const std::uint8_t c = in.byte();
  x.classId = c < 0xC0 ? standinDouble : static_cast<StandinClass>(c % 7);
  const std::uint8_t flags = in.byte() % 4;
  x.isComplex = (flags & 1) != 0;
  x.isSparse = (flags & 2) != 0;
  const int ndims = kDimensionCounts[in.byte() % 8];
  for (int i = 0; i < ndims; ++i) {
    const std::uint8_t d = in.byte();
    x.dims.push_back(d < 0xC0 ? d % 17 : kLargeDimensions[d % 16]);
  }
  if (ndims == 1) x.dims.push_back(1);
  x.elements = boundedProduct(x.dims.data(), x.dims.size());
}

// The shapes of count inputs, decoded in turn.
inline std::vector<Input> decodeShapes(Reader& in, int count) {
  std::vector<Input> inputs(static_cast<std::size_t>(count));
  for (Input& x : inputs) decodeShape(in, x);
  return inputs;
}

// Whether a double input has more than maxElements elements (the targets
// skip such inputs to stay within their budget).
inline bool anyDoubleAbove(const std::vector<Input>& inputs, std::uint64_t maxElements) {
  for (const Input& x : inputs)
    if (x.classId == standinDouble && x.elements > maxElements) return true;
  return false;
}

inline void decodeValues(Reader& in, Input& x) {
  x.values.resize(static_cast<std::size_t>(x.elements));
  const std::uint8_t mode = in.byte() % 4;
  const double amplitude = (mode == 1 || mode == 3) ? elementValue(in.byte()) : 0.0;
  for (std::size_t i = 0; i < x.values.size(); ++i) {
    switch (mode) {
      case 0: x.values[i] = elementValue(in.byte()); break;
      case 1: x.values[i] = amplitude * std::sin(0.05 * static_cast<double>(i)); break;
      case 2: x.values[i] = std::bit_cast<double>(in.u64()); break;
      default: x.values[i] = amplitude; break;
    }
  }
}

inline bool sameBits(const double* a, const double* b, std::size_t count) {
  return count == 0 || std::memcmp(a, b, count * sizeof(double)) == 0;
}

// Ends the run with a message: the call broke a rule.
[[noreturn]] inline void breach(const char* what) {
  std::fprintf(stderr, "fuzz target: %s\n", what);
  std::abort();
}

// Makes each input's stand-in array and, for a double array, decodes its
// values into it (the copy kept in the Input).
inline void createArrays(Reader& in, std::vector<Input>& inputs) {
  for (Input& x : inputs) {
    x.array = standinCreateArray(x.classId, x.isComplex, x.isSparse,
                                 static_cast<int>(x.dims.size()), x.dims.data());
    if (x.array == nullptr) breach("stand-in refused an array");
    if (x.classId == standinDouble) {
      decodeValues(in, x);
      if (!x.values.empty())
        std::memcpy(standinData(x.array), x.values.data(), x.values.size() * sizeof(double));
    }
  }
}

// Checks that the call left every input as it was, guard elements included,
// and destroys the arrays.
inline void releaseInputs(const std::vector<Input>& inputs) {
  for (const Input& x : inputs) {
    if (!standinGuardsIntact(x.array)) breach("a guard element of an input was written");
    if (x.classId == standinDouble &&
        !sameBits(standinData(x.array), x.values.data(), x.values.size()))
      breach("an input was changed");
    standinDestroyArray(x.array);
  }
}

}  // namespace kavrimo::fuzz
