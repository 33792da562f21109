// The MEX entry behind kavrimo_read: a record file read whole,
//   [values, table, text, pieces] = kavrimo_read_mex(path)
//   [...] = kavrimo_read_mex(path, format)
//   [...] = kavrimo_read_mex(path, format, resample)
//
// path is the file's name as its UTF-8 bytes (a uint8 row; kavrimo_read.m
// makes it); format, a uint8 row such as uint8('AT2'), reads the file as
// that format (kavrimo_read_at2) instead of recognising it (an empty format:
// recognised); resample, a positive, finite double scalar, is the step (s)
// onto which an uneven film record's (time, value) pairs are interpolated
// (0: refused). The file is read once and every acceleration channel parsed by
// reading/record.h; for c channels:
//   values  the channels' samples in g: n x c when they share their count
//           and interval, else one after another (a column);
//   table   c x 18: samples, dt, factor to g, magnitude (NaN where none),
//           processed, demeaned, header lines (h), the (time, value) pairs
//           a resampled channel was interpolated from (0: not resampled),
//           the station's latitude, longitude and elevation, the event's
//           latitude, longitude and depth, azimuth, vertical, repi and rhypo
//           (NaN where unknown);
//   text    the channels' text, as character codes (a row): each channel's
//           format, unit, station, stream, component, event, start,
//           network, station name, event time, magnitude type and channel
//           code, then each channel's h header lines;
//   pieces  the length of each of those texts, in that order (a row).
// A file that is not a regular file, cannot be read or cannot be parsed
// raises the reading's "kavrimo:read..." error; the parse's own objects are
// gone by then, so that an error (which ends the call) frees everything.
#include "gateway_errors.h"
#include "matrix_interface.h"
#include "record.h"

#include <cerrno>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <sys/stat.h>
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace {

using kavrimo::gateway::fail;
using kavrimo::reading::Channel;
using kavrimo::reading::Failure;

constexpr int kTableColumns = 18;
constexpr int kPiecesBeforeHeader = 12;

// Reads the regular file named path into bytes; false with failure set when
// it is no regular file or cannot be read.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes, Failure& failure) {
  // why null: no regular file of that name; else why it cannot be read.
  auto refuse = [&](const char* why) {
    failure.identifier = "kavrimo:readOpen";
    if (why)
      std::snprintf(failure.message, sizeof failure.message, "kavrimo_read: cannot open '%s': %s",
                    path.c_str(), why);
    else
      std::snprintf(failure.message, sizeof failure.message, "kavrimo_read: no regular file at '%s'",
                    path.c_str());
    return false;
  };
  if (path.empty() || path.find('\0') != std::string::npos)
    return refuse(nullptr);
#if defined(_WIN32)
  const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, nullptr, 0);
  if (wide <= 0) return refuse(nullptr);
  std::wstring name(static_cast<std::size_t>(wide), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.c_str(), -1, name.data(), wide);
  struct _stat64 status;
  if (_wstat64(name.c_str(), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG)
    return refuse(nullptr);
  std::FILE* file = _wfopen(name.c_str(), L"rb");
#else
  // A directory, a FIFO or a device would fail or block: only regular files.
  struct stat status;
  if (stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
    return refuse(nullptr);
  std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
  if (!file) return refuse(std::strerror(errno));
  // One read of the size the file has, then on while it grows.
  bytes.resize(static_cast<std::size_t>(status.st_size) + 1);
  std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  while (got == bytes.size() && !std::ferror(file)) {
    bytes.resize(2 * bytes.size());
    got += std::fread(bytes.data() + got, 1, bytes.size() - got, file);
  }
  bytes.resize(got);
  const bool broken = std::ferror(file) != 0;
  std::fclose(file);
  if (broken) return refuse("read error");
  return true;
}

// A uint8 row (or empty) holding text, else the error.
void requireText(const mxArray* array, const char* identifier, const char* message) {
  const int* dims = mxGetDimensions_700(array);
  if (!mxIsUint8(array) || mxIsComplex(array) || mxGetNumberOfDimensions_700(array) != 2 ||
      (dims[0] > 1 && dims[1] > 1))
    fail(identifier, "%s", message);
}

std::string textOf(const mxArray* array) {
  const char* data = static_cast<const char*>(mxGetData(array));
  return data ? std::string(data, mxGetNumberOfElements(array)) : std::string();
}

mxArray* column(std::size_t rows, int columns) {
  return mxCreateDoubleMatrix_700(static_cast<int>(rows), columns, mxREAL);
}

// The outputs, made once the parse has succeeded; false with failure set
// when they would not fit a host array's 32-bit dimensions.
bool makeOutputs(const std::vector<Channel>& channels, int outputCount, mxArray* outputs[],
                 Failure& failure) {
  std::size_t samples = 0;
  std::size_t characters = 0;
  std::size_t pieces = 0;
  for (const Channel& c : channels) {
    samples += c.samples.size();
    characters += std::strlen(c.format) + std::strlen(c.unit) + c.station.size() + c.stream.size() +
                  c.component.size() + c.event.size() + c.start.size() + c.network.size() +
                  c.stationName.size() + c.eventTime.size() + c.magnitudeType.size() + c.channelCode.size();
    for (const std::string& line : c.header) characters += line.size();
    pieces += kPiecesBeforeHeader + c.header.size();
  }
  if (samples > INT32_MAX || characters > INT32_MAX || pieces > INT32_MAX) {
    failure.identifier = "kavrimo:readCount";
    std::snprintf(failure.message, sizeof failure.message,
                  "kavrimo_read: the file holds more than the 2147483647 values a column can hold");
    return false;
  }
  bool shared = !channels.empty();
  for (const Channel& c : channels)
    shared = shared && c.samples.size() == channels[0].samples.size() && c.dt == channels[0].dt;
  mxArray* values = shared ? column(channels[0].samples.size(), static_cast<int>(channels.size()))
                           : column(samples, 1);
  double* v = mxGetPr(values);
  for (const Channel& c : channels) {
    if (!c.samples.empty()) std::memcpy(v, c.samples.data(), c.samples.size() * sizeof(double));
    v += c.samples.size();
  }
  outputs[0] = values;
  if (outputCount < 2) return true;

  const std::size_t n = channels.size();
  mxArray* table = column(n, kTableColumns);
  double* t = mxGetPr(table);
  for (std::size_t k = 0; k < n; ++k) {
    const Channel& c = channels[k];
    const double row[kTableColumns] = {static_cast<double>(c.samples.size()), c.dt, c.factor,
                                       c.magnitude, c.processed ? 1.0 : 0.0, c.demeaned ? 1.0 : 0.0,
                                       static_cast<double>(c.header.size()),
                                       static_cast<double>(c.resampledFrom), c.stationLat, c.stationLon,
                                       c.stationElevation, c.eventLat, c.eventLon, c.eventDepth, c.azimuth,
                                       c.vertical ? 1.0 : 0.0, c.repi, c.rhypo};
    for (int j = 0; j < kTableColumns; ++j) t[k + n * static_cast<std::size_t>(j)] = row[j];
  }
  outputs[1] = table;
  if (outputCount < 3) return true;

  mxArray* text = mxCreateDoubleMatrix_700(1, static_cast<int>(characters), mxREAL);
  mxArray* lengths =
      outputCount > 3 ? mxCreateDoubleMatrix_700(1, static_cast<int>(pieces), mxREAL) : nullptr;
  double* x = mxGetPr(text);
  double* p = lengths ? mxGetPr(lengths) : nullptr;
  auto put = [&](std::string_view s) {
    for (const char ch : s) *x++ = static_cast<double>(static_cast<unsigned char>(ch));
    if (p) *p++ = static_cast<double>(s.size());
  };
  for (const Channel& c : channels) {
    put(c.format);
    put(c.unit);
    put(c.station);
    put(c.stream);
    put(c.component);
    put(c.event);
    put(c.start);
    put(c.network);
    put(c.stationName);
    put(c.eventTime);
    put(c.magnitudeType);
    put(c.channelCode);
  }
  for (const Channel& c : channels)
    for (const std::string& line : c.header) put(line);
  outputs[2] = text;
  if (lengths) outputs[3] = lengths;
  return true;
}

// Everything that owns memory lives here, so that it is freed before an
// error is raised.
bool read(const std::string& path, const std::string* format, double resample, int outputCount,
          mxArray* outputs[], Failure& failure) {
  std::vector<unsigned char> bytes;
  if (!readFile(path, bytes, failure)) return false;
  std::vector<Channel> channels;
  if (!kavrimo::reading::readRecord(bytes.data(), bytes.size(), path.c_str(), channels, failure,
                                    format ? format->c_str() : nullptr, resample))
    return false;
  return makeOutputs(channels, outputCount, outputs, failure);
}

}  // namespace

extern "C" void mexFunction(int outputCount, mxArray* outputs[], int inputCount,
                            const mxArray* inputs[]) {
  if (inputCount < 1 || inputCount > 3)
    fail("kavrimo:inputCount", "expected 1 to 3 inputs (path, format, resample), got %d", inputCount);
  if (outputCount > 4) fail("kavrimo:outputCount", "returns at most 4 outputs, %d were asked for", outputCount);
  requireText(inputs[0], "kavrimo:path", "path (argument 1) must be a uint8 row, the file name's UTF-8 bytes");
  if (inputCount > 1)
    requireText(inputs[1], "kavrimo:format", "format (argument 2) must be a uint8 row, a format's name");
  double resample = 0.0;
  if (inputCount > 2) {
    const mxArray* step = inputs[2];
    if (!mxIsDouble(step) || mxIsComplex(step) || mxIsSparse(step) || mxGetNumberOfElements(step) != 1 ||
        !(mxGetPr(step)[0] >= 0.0 && std::isfinite(mxGetPr(step)[0])))
      fail("kavrimo:resample", "resample (argument 3) must be a real double scalar, 0 or a positive, finite step in s");
    resample = mxGetPr(step)[0];
  }
  Failure failure;
  bool done = false;
  {
    const std::string path = textOf(inputs[0]);
    const std::string format = inputCount > 1 ? textOf(inputs[1]) : std::string();
    done = read(path, format.empty() ? nullptr : &format, resample, outputCount, outputs, failure);
  }
  if (!done) mexErrMsgIdAndTxt(failure.identifier, "%s", failure.message);
}
