// The record's own peak: the largest magnitude among its samples, which is
// the rigid oscillator's peak absolute acceleration (a zero period) in every
// engine. No state, no allocation, no argument checked.
#pragma once

#include <cstdint>

namespace kavrimo {

// Largest magnitude among the samples; |s| is -s for s < 0 and s otherwise,
// so -0 stays -0 and a NaN passes unchanged. A NaN sample never becomes the
// peak, a NaN first sample stays the result.
double recordPeak(const double record[],  // in: n samples
                  std::int32_t n);        // in: number of samples, >= 1

}  // namespace kavrimo
