// The core's three peaks for the Octave tests, computed straight from
// oscillatorPeakResponse, one run per period, without the gateway.
//
//   core_peaks IN OUT
// IN:  int32 n, int32 nT, double dt, double zeta, n record samples, nT periods
//      (native byte order, as Octave's fwrite writes them).
// OUT: nT peak absolute accelerations, then nT peak relative velocities, then
//      nT peak relative displacements, as doubles.
#include "response.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

template <typename T>
bool readAll(std::FILE* in, T* data, std::size_t count) {
  return std::fread(data, sizeof(T), count, in) == count;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: core_peaks IN OUT\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::int32_t counts[2] = {0, 0};
  double dtZeta[2] = {0.0, 0.0};
  bool ok = readAll(in, counts, 2) && readAll(in, dtZeta, 2) && counts[0] >= 0 && counts[1] >= 0;
  std::vector<double> record(ok ? static_cast<std::size_t>(counts[0]) : 0);
  std::vector<double> periods(ok ? static_cast<std::size_t>(counts[1]) : 0);
  ok = ok && readAll(in, record.data(), record.size()) &&
       readAll(in, periods.data(), periods.size());
  std::fclose(in);
  if (!ok) {
    std::fprintf(stderr, "%s: truncated or malformed input\n", argv[1]);
    return 1;
  }

  const std::size_t nT = periods.size();
  std::vector<double> peaks(3 * nT);
  const double invDt = 1.0 / dtZeta[0];
  for (std::size_t i = 0; i < nT; ++i) {
    const kavrimo::PeakResponse p =
        kavrimo::oscillatorPeakResponse(record.data(), counts[0], invDt, periods[i], dtZeta[1]);
    peaks[i] = p.peakAbsAcceleration;
    peaks[nT + i] = p.peakVelocity;
    peaks[2 * nT + i] = p.peakDisplacement;
  }

  std::FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  ok = std::fwrite(peaks.data(), sizeof(double), peaks.size(), out) == peaks.size();
  ok = std::fclose(out) == 0 && ok;
  return ok ? 0 : 1;
}
