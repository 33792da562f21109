// The record's own peak.
#include "record_peak.h"

#include "common/peaks.h"

namespace kavrimo {

// Starts from record[0], so n must be at least 1; exactSpectraAtLevel tests that before calling.
double recordPeak(const double record[], std::int32_t n) {
  double peak = detail::magnitude(record[0]);
  for (std::int32_t i = 0; i < n; ++i) {
    const double m = detail::magnitude(record[i]);
    if (m > peak) peak = m;
  }
  return peak;
}

}  // namespace kavrimo
