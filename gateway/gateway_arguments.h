// The gateways' shared argument checks: every input a real, full double
// array; an input that must be a vector (or empty), or a scalar; finite
// samples; a positive, finite time step; the companions' period list and
// damping ratios. Each failure
// raises a "kavrimo:" error whose message names the argument (names[i] for
// input i, as the gateway spells it).
#pragma once

#include "gateway_errors.h"
#include "matrix_interface.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace kavrimo::gateway {

// Checks that each of the count inputs is a real, full double array.
inline void requireRealFullDoubles(const mxArray* const inputs[], const char* const names[],
                                   int count) {
  for (int i = 0; i < count; ++i) {
    const mxArray* input = inputs[i];
    if (!mxIsDouble(input)) fail("kavrimo:notDouble", "%s must be a double array", names[i]);
    if (mxIsComplex(input)) fail("kavrimo:complex", "%s must be real, not complex", names[i]);
    if (mxIsSparse(input)) fail("kavrimo:sparse", "%s must be full, not sparse", names[i]);
  }
}

// The number of elements of an input that must be a vector or empty: an
// array with no element (of any shape), or two dimensions, one of them 1.
inline std::int32_t vectorLength(const mxArray* array, const char* name, const char* identifier) {
  const int* dims = mxGetDimensions_700(array);
  const std::size_t elements = mxGetNumberOfElements(array);
  if (elements != 0 && (mxGetNumberOfDimensions_700(array) != 2 || (dims[0] != 1 && dims[1] != 1)))
    fail(identifier, "%s must be a vector", name);
  // A vector's length is one of its two dimensions, so it fits 32 bits.
  return static_cast<std::int32_t>(elements);
}

// The value of an input that must hold exactly one element.
inline double scalarValue(const mxArray* array, const char* name, const char* identifier) {
  if (mxGetNumberOfElements(array) != 1) fail(identifier, "%s must be a scalar", name);
  return mxGetPr(array)[0];
}

// A value as the messages show it: %g, or NaN, Inf and -Inf, which not
// every C runtime spells alike.
struct Shown {
  char text[32];
};
inline Shown shown(double x) {
  Shown s{};
  if (std::isfinite(x))
    std::snprintf(s.text, sizeof s.text, "%g", x);
  else
    std::snprintf(s.text, sizeof s.text, "%s", nonFiniteName(x));
  return s;
}

// The value of a scalar that must be a whole number in [lowest, highest]
// (highest at most 2^53, where doubles stop holding every whole number).
inline double wholeNumberValue(const mxArray* array, const char* name, const char* identifier,
                               double lowest, double highest) {
  const double x = scalarValue(array, name, identifier);
  if (!(x >= lowest && x <= highest) || x != std::floor(x))
    fail(identifier, "%s must be a whole number from %.17g to %.17g, got %s", name, lowest, highest,
         shown(x).text);
  return x;
}

// True when each of the n values is finite: x - x is +0 for a finite x and
// NaN for an infinite or NaN one, and a sum with a NaN term is NaN (a sum of
// zeros never overflows). No branch per value and four independent sums: a
// few times quicker than testing each value, which matters for the long fine
// records that kavrimo_spectra passes.
inline bool allFinite(const double* values, std::int32_t n) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  std::int32_t i = 0;
  for (; n - i >= 4; i += 4) {
    s0 += values[i] - values[i];
    s1 += values[i + 1] - values[i + 1];
    s2 += values[i + 2] - values[i + 2];
    s3 += values[i + 3] - values[i + 3];
  }
  for (; i < n; ++i) s0 += values[i] - values[i];
  return (s0 + s1) + (s2 + s3) == 0.0;
}

// Checks that each of the n samples of each of the components (stored one
// after another) is finite; the first that is not is named by its 1-based
// index, and its component's when there are several.
inline void requireFiniteSamples(const double* samples, std::int32_t n, int components,
                                 const char* name) {
  for (int c = 0; c < components; ++c) {
    const double* component = samples + static_cast<std::size_t>(c) * static_cast<std::size_t>(n);
    if (allFinite(component, n)) continue;
    // Some sample is not finite: the first is named.
    for (std::int32_t i = 0; i < n; ++i) {
      if (std::isfinite(component[i])) continue;
      if (components == 1)
        fail("kavrimo:nonFiniteSample", "%s sample %lld is %s; every sample must be finite", name,
             static_cast<long long>(i) + 1, nonFiniteName(component[i]));
      fail("kavrimo:nonFiniteSample",
           "%s sample %lld of component %d is %s; every sample must be finite", name,
           static_cast<long long>(i) + 1, c + 1, nonFiniteName(component[i]));
    }
  }
}

// Checks that a time step is positive and finite.
inline void requireTimeStep(double h, const char* name) {
  if (!(h > 0.0) || std::isinf(h))
    fail("kavrimo:timeStep", "%s must be positive and finite, got %s", name, shown(h).text);
}

// The time step: a scalar, positive and finite.
inline double timeStepValue(const mxArray* array, const char* name) {
  const double h = scalarValue(array, name, "kavrimo:timeStep");
  requireTimeStep(h, name);
  return h;
}

// The number of periods of a list that must be a vector of finite periods >= 0.
inline std::int32_t periodCount(const mxArray* array, const char* name) {
  const std::int32_t count = vectorLength(array, name, "kavrimo:period");
  const double* periods = mxGetPr(array);
  for (std::int32_t i = 0; i < count; ++i)
    if (!(periods[i] >= 0.0) || std::isinf(periods[i]))
      fail("kavrimo:period", "%s element %lld is %s; every period must be finite and >= 0", name,
           static_cast<long long>(i) + 1, shown(periods[i]).text);
  return count;
}

// The number of damping ratios of a list that must be a vector of ratios
// 0 <= zeta < 1.
inline std::int32_t dampingCount(const mxArray* array, const char* name) {
  const std::int32_t count = vectorLength(array, name, "kavrimo:damping");
  const double* zetas = mxGetPr(array);
  for (std::int32_t j = 0; j < count; ++j)
    if (!(zetas[j] >= 0.0 && zetas[j] < 1.0))
      fail("kavrimo:damping", "%s element %lld is %s; every damping ratio must be 0 <= zeta < 1",
           name, static_cast<long long>(j) + 1, shown(zetas[j]).text);
  return count;
}

}  // namespace kavrimo::gateway
