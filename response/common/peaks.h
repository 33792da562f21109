// Internal to the core: the magnitude that every engine's peaks are taken
// with (recordPeak, the record's own peak, is public: record_peak.h).
#pragma once

#include <cstdint>

namespace kavrimo::detail {

// Magnitude that keeps -0 and passes NaN through unchanged (std::fabs would
// clear the sign bit of both).
inline double magnitude(double s) { return s < 0.0 ? -s : s; }

}  // namespace kavrimo::detail
