// kavrimo_core_spectrum IN OUT [OUT_SV OUT_SD]: the core's spectrum for the
// data in IN, for the Octave tests to compare with what kavrimo returns, bit
// for bit.
//
// IN holds native doubles: n, nT, dt, zeta, then n record samples and nT
// periods. OUT receives nT doubles: kavrimo::responseSpectrum of that data.
// With OUT_SV and OUT_SD, kavrimo::responseSpectra's peak relative velocities
// and displacements for the same data go there, nT doubles each.
#include "newmark.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

bool writeAll(const char* path, const std::vector<double>& values) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(values.data(), sizeof(double), values.size(), f) == values.size();
  return std::fclose(f) == 0 && written;
}

bool readAll(const char* path, std::vector<double>& values) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  double buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, sizeof(double), 4096, f)) > 0)
    values.insert(values.end(), buffer, buffer + got);
  const bool ok = std::ferror(f) == 0;
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s IN OUT [OUT_SV OUT_SD]\n", argv[0]);
    return 2;
  }
  std::vector<double> in;
  if (!readAll(argv[1], in) || in.size() < 4) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }
  const double nValue = in[0];
  const double nTValue = in[1];
  if (!(nValue >= 0 && nTValue >= 0 && nValue < 2147483648.0 && nTValue < 2147483648.0)) {
    std::fprintf(stderr, "%s: bad counts\n", argv[0]);
    return 1;
  }
  const auto n = static_cast<std::int32_t>(nValue);
  const auto nT = static_cast<std::int32_t>(nTValue);
  if (in.size() != 4 + static_cast<std::size_t>(n) + static_cast<std::size_t>(nT)) {
    std::fprintf(stderr, "%s: %s holds %zu values, expected %lld\n", argv[0], argv[1], in.size(),
                 4LL + n + nT);
    return 1;
  }
  const double* record = in.data() + 4;
  const double* periods = record + n;
  std::vector<double> spectrum(static_cast<std::size_t>(nT));
  kavrimo::responseSpectrum(record, n, in[2], periods, nT, in[3], spectrum.data());

  std::vector<double> sv(spectrum.size());
  std::vector<double> sd(spectrum.size());
  if (argc == 5)
    kavrimo::responseSpectra(record, n, in[2], periods, nT, in[3], sd.data(), sv.data(),
                             spectrum.data());
  for (int k = 2; k < argc; ++k) {
    const std::vector<double>& values = k == 2 ? spectrum : (k == 3 ? sv : sd);
    if (!writeAll(argv[k], values)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[k]);
      return 1;
    }
  }
  return 0;
}
