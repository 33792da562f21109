// Internal to the core: the magnitude that every engine's peaks are taken
// with, and the record's own peak (the rigid oscillator's, in every engine).
#pragma once

#include <cstdint>

namespace kavrimo::detail {

// Magnitude that keeps -0 and passes NaN through unchanged (std::fabs would
// clear the sign bit of both).
inline double magnitude(double s) { return s < 0.0 ? -s : s; }

}  // namespace kavrimo::detail

namespace kavrimo {

// Largest magnitude among the samples; |s| is -s for s < 0 and s otherwise,
// so -0 stays -0 and a NaN passes unchanged. A NaN sample never becomes the
// peak, a NaN first sample stays the result.
double recordPeak(const double record[],  // in: n samples
                  std::int32_t n);        // in: number of samples, >= 1

}  // namespace kavrimo
