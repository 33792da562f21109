// libFuzzer target: the input bytes are a record file's text, read by
// readRecord (kavrimo_read's compiled reader) from a buffer of exactly their
// size, so that a read past it is caught (ASan). Every input is read or
// refused: read, each channel has a positive, finite interval, as many
// samples as its table says, all finite; refused, the identifier is one of
// the reading's ("kavrimo:read...") and the message names kavrimo_read.
// The committed corpus (corpus_read/) starts from the first lines of a real
// file of every format, so that each parser is reached.
#include "fuzz_input.h"
#include "record.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kavrimo::fuzz::breach;
  const std::vector<std::uint8_t> text(data, data + size);
  std::vector<kavrimo::reading::Channel> channels;
  kavrimo::reading::Failure failure;
  if (kavrimo::reading::readRecord(text.data(), text.size(), "fuzz", channels, failure)) {
    if (failure.identifier != nullptr) breach("read, with a failure set");
    if (channels.empty()) breach("read no channel");
    for (const kavrimo::reading::Channel& c : channels) {
      if (!(c.dt > 0.0 && std::isfinite(c.dt))) breach("a channel's interval is not positive and finite");
      if (!(c.factor > 0.0 && std::isfinite(c.factor))) breach("a channel's factor is not positive");
      for (const double x : c.samples)
        if (!std::isfinite(x)) breach("a sample is not finite");
    }
  } else {
    if (failure.identifier == nullptr || std::strncmp(failure.identifier, "kavrimo:read", 12) != 0)
      breach("refused without a kavrimo:read identifier");
    if (std::strncmp(failure.message, "kavrimo_read: ", 14) != 0)
      breach("refused without a message naming kavrimo_read");
  }
  return 0;
}
