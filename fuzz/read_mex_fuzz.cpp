// libFuzzer target: the input bytes become one call of kavrimo_read_mex's
// mexFunction through the stand-in matrix interface. A few bytes choose the
// outputs asked for and the arguments; the rest is the content of a file that
// the call reads, written afresh each time to this process's own temporary
// file. With good arguments the call returns outputs that agree with each
// other (as many samples as the table counts, laid out n x c or one after
// another, positive finite intervals and factors, character codes, the texts'
// lengths adding up to the text), or raises a kavrimo:read... error; with a
// broken argument it raises a kavrimo: error and makes no output. It never
// touches anything outside an array nor changes an input (the stand-in's
// guard bytes, poisoned under ASan), and hands back every array it makes.
// (read_fuzz fuzzes the parsers themselves from an exactly sized buffer.)
//
// Byte layout, read front to back (missing bytes read as 0):
//   outputs  1 byte: kOutputCounts[byte % 5]
//   form     1 byte: 0-3 the path alone; 4 the path and a format name,
//            kFormats[next byte % 12]; 5 a file that does not exist;
//            6 the path as doubles; 7 the path as a matrix; 8-11 the path,
//            an empty format (recognised) and a resampling step of
//            (next byte + 1) ms, onto which an uneven film record is
//            interpolated; from 12 on, three text inputs (a broken step)
//   content  the remaining bytes
#include "fuzz_call.h"
#include "fuzz_input.h"
#include "matrix_interface.h"
#include "standin.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kavrimo::fuzz;

constexpr int kOutputCounts[5] = {4, 1, 0, 3, 2};
constexpr const char* kFormats[12] = {"AT2", "SMC",    "COSMOS", "CSMIP",   "RENADIC", "KNET",
                                      "KIKNET", "ESM", "GEONET", "CWB", "XYZ", ""};

// This process's file, made once; removed at exit.
const std::string& filePath() {
  static const std::string path = [] {
    char name[] = "/tmp/kavrimo_read_mex_fuzz_XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0) breach("cannot make the temporary file");
    close(fd);
    std::atexit([] { std::remove(filePath().c_str()); });
    return std::string(name);
  }();
  return path;
}

// A uint8 row (or, for a matrix, 2 x n/2) holding text's bytes.
Input textInput(const std::string& text, bool matrix) {
  Input x;
  x.classId = standinUint8;
  x.dims = matrix ? std::vector<int>{2, static_cast<int>(text.size() / 2)}
                  : std::vector<int>{1, static_cast<int>(text.size())};
  x.elements = matrix ? 2 * (text.size() / 2) : text.size();
  x.array = standinCreateArray(x.classId, false, false, 2, x.dims.data());
  if (x.array == nullptr) breach("stand-in refused an array");
  if (x.elements > 0) std::memcpy(standinBytes(x.array), text.data(), x.elements);
  return x;
}

// The same text's codes as a double row.
Input doublesInput(const std::string& text) {
  Input x;
  x.dims = {1, static_cast<int>(text.size())};
  x.elements = text.size();
  for (const char c : text) x.values.push_back(static_cast<unsigned char>(c));
  x.array = standinCreateArray(x.classId, false, false, 2, x.dims.data());
  if (x.array == nullptr) breach("stand-in refused an array");
  if (!x.values.empty())
    std::memcpy(standinData(x.array), x.values.data(), x.values.size() * sizeof(double));
  return x;
}

void checkReturned(const GatewayCall& call, int outputCount) {
  mxArray* values = call.outputs[0];
  if (values == nullptr) breach("returned without values");
  if (outputCount < 2) return;
  mxArray* table = call.outputs[1];
  if (table == nullptr || standinNumberOfDimensions(table) != 2 || standinDimensions(table)[1] != 18)
    breach("the table is not c x 18");
  const int channels = standinDimensions(table)[0];
  const double* t = standinData(table);
  double samples = 0.0;
  bool shared = channels > 0;
  for (int k = 0; k < channels; ++k) {
    const double count = t[k];
    const double dt = t[k + channels];
    const double factor = t[k + 2 * channels];
    if (!(count >= 0.0 && count == std::floor(count))) breach("a count is not a whole number");
    if (!(dt > 0.0 && std::isfinite(dt))) breach("an interval is not positive and finite");
    if (!(factor > 0.0 && std::isfinite(factor))) breach("a factor is not positive and finite");
    const double pairs = t[k + 7 * channels];
    if (!(pairs >= 0.0 && pairs == std::floor(pairs))) breach("a resampled record's pairs are no count");
    samples += count;
    shared = shared && count == t[0] && dt == t[channels];
  }
  if (channels == 0) breach("returned no channel");
  const int* v = standinDimensions(values);
  const bool laidOut = shared ? (v[0] == t[0] && v[1] == channels)
                              : (v[1] == 1 && static_cast<double>(v[0]) == samples);
  if (!laidOut) breach("the samples are not laid out as the table says");
  const double* x = standinData(values);
  for (int i = 0; i < v[0] * v[1]; ++i)
    if (!std::isfinite(x[i])) breach("a sample is not finite");
  if (outputCount < 3) return;
  mxArray* text = call.outputs[2];
  if (text == nullptr || standinDimensions(text)[0] != 1) breach("the text is not a row");
  const int characters = standinDimensions(text)[1];
  const double* codes = standinData(text);
  for (int i = 0; i < characters; ++i)
    if (!(codes[i] >= 0.0 && codes[i] <= 255.0 && codes[i] == std::floor(codes[i])))
      breach("a text element is no character code");
  if (outputCount < 4) return;
  mxArray* pieces = call.outputs[3];
  if (pieces == nullptr || standinDimensions(pieces)[0] != 1) breach("the lengths are not a row");
  double pieceCount = 0.0;
  for (int k = 0; k < channels; ++k) pieceCount += 12.0 + t[k + 6 * channels];
  if (static_cast<double>(standinDimensions(pieces)[1]) != pieceCount)
    breach("not twelve texts and the header lines of each channel");
  // Coordinates in range or NaN, never a wrong number: the readers refuse the rest.
  for (int k = 0; k < channels; ++k)
    for (int column : {8, 11}) {
      const double lat = t[k + column * channels];
      const double lon = t[k + (column + 1) * channels];
      if (!std::isnan(lat) && !(lat >= -90.0 && lat <= 90.0)) breach("a latitude beyond 90 degrees");
      if (!std::isnan(lon) && !(lon >= -180.0 && lon <= 180.0)) breach("a longitude beyond 180 degrees");
    }
  double total = 0.0;
  for (int i = 0; i < standinDimensions(pieces)[1]; ++i) total += standinData(pieces)[i];
  if (total != static_cast<double>(characters)) breach("the texts' lengths do not add up to the text");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in{data, size};
  const int outputCount = kOutputCounts[in.byte() % 5];
  const std::uint8_t form = in.byte();
  const std::uint8_t formatByte = form % 16 == 4 || (form % 16 >= 8 && form % 16 < 12) ? in.byte() : 0;

  std::FILE* file = std::fopen(filePath().c_str(), "wb");
  if (file == nullptr) breach("cannot write the temporary file");
  if (in.size > 0 && std::fwrite(in.data, 1, in.size, file) != in.size) breach("short write");
  std::fclose(file);

  const std::string path = form % 16 == 5 ? filePath() + ".missing" : filePath();
  std::vector<Input> inputs;
  bool broken = false;
  switch (form % 16) {
    case 6: inputs.push_back(doublesInput(path)); broken = true; break;
    case 7: inputs.push_back(textInput(path, true)); broken = true; break;
    default: inputs.push_back(textInput(path, false)); break;
  }
  if (form % 16 == 4) inputs.push_back(textInput(kFormats[formatByte % 12], false));
  if (form % 16 >= 8 && form % 16 < 12) {
    inputs.push_back(textInput("", false));
    const double step = (formatByte + 1) * 0.001;
    Input x = doublesInput(std::string(1, '\0'));
    std::memcpy(standinData(x.array), &step, sizeof step);
    x.values = {step};
    inputs.push_back(std::move(x));
  }
  if (form % 16 >= 12) {
    inputs.push_back(textInput("AT2", false));
    inputs.push_back(textInput("AT2", false));
    broken = true;
  }

  const GatewayCall call = callGateway(inputs, outputCount);
  if (call.returned) {
    if (broken) breach("returned for a broken argument");
    checkReturned(call, outputCount);
  } else {
    checkRaised(call);
    if (!broken && std::strncmp(standinErrorIdentifier(), "kavrimo:read", 12) != 0)
      breach("good arguments raised an error that is not the reading's");
  }
  const std::size_t made =
      call.returned ? static_cast<std::size_t>(outputCount > 1 ? outputCount : 1) : 1;
  finishCall(inputs, call, made);
  return 0;
}
