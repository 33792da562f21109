// readRecord (record.h): the format recognised from the first lines, then its
// parser (formats/).
#include "record.h"

#include "formats/formats.h"
#include "reader.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace kavrimo::reading {

Channel::Channel()
    : magnitude(std::nan("")),
      stationLat(std::nan("")),
      stationLon(std::nan("")),
      stationElevation(std::nan("")),
      eventLat(std::nan("")),
      eventLon(std::nan("")),
      eventDepth(std::nan("")),
      azimuth(std::nan("")),
      repi(std::nan("")),
      rhypo(std::nan("")) {}

namespace {

enum class Format { none, peer, smc, cosmos, renadic, csmip, knet, esm, geonet, cwb };

// \<word\> anywhere in text, letters in any case.
bool hasWord(std::string_view text, std::string_view word) {
  for (std::size_t at = findNoCase(text, word); at != std::string_view::npos;
       at = findNoCase(text, word, at + 1)) {
    const bool before = at == 0 || !isWordChar(text[at - 1]);
    const bool after = at + word.size() >= text.size() || !isWordChar(text[at + word.size()]);
    if (before && after) return true;
  }
  return false;
}

// COSMOS's first line holds "(Format v01.20 with 13 text lines)".
bool namesCosmosFormat(std::string_view first) {
  for (std::size_t at = first.find('('); at != std::string_view::npos; at = first.find('(', at + 1)) {
    Scan s(first.substr(at + 1));
    s.blanks();
    if (!s.word("format") || !s.someBlanks() || !s.word("v") || s.digits().empty() ||
        !s.character('.') || s.digits().empty() || !s.someBlanks() || !s.word("with") ||
        !s.someBlanks() || s.digits().empty() || !s.someBlanks() || !s.word("text") ||
        !s.someBlanks() || !s.word("line"))
      continue;
    s.word("s");
    s.blanks();
    if (s.character(')')) return true;
  }
  return false;
}

Format recognise(const Lines& first) {
  auto text = [&](std::size_t k) { return k <= first.size() ? first[k - 1].text : std::string_view(); };
  const std::string_view one = text(1);
  if (one.find('(') != std::string_view::npos && namesCosmosFormat(one)) return Format::cosmos;
  if (startsWith(text(2), "*") && one.size() >= 3 && one[0] >= '0' && one[0] <= '9' && one[1] == ' ' &&
      one[2] >= 'A' && one[2] <= 'Z')
    return Format::smc;
  if (startsWith(one, "Origin Time") && startsWith(text(6), "Station Code") &&
      startsWith(text(14), "Scale Factor"))
    return Format::knet;
  if (startsWith(one, "EVENT_NAME:") && startsWith(text(2), "EVENT_ID:")) return Format::esm;
  if (one.find("GNS Science") != std::string_view::npos && containsNoCase(one, "accelerogram"))
    return Format::geonet;
  if (startsWith(one, "#Earthquake Information")) return Format::cwb;
  if (startsWith(trim(text(8)), "UNIVERSIDAD DE CHILE - RENADIC")) return Format::renadic;
  if (startsWithNoCase(one, "Uncorrected Accelerogram Data") ||
      (startsWithNoCase(one, "Corrected accelerogram") &&
       startsWithNoCase(text(2), "Uncorrected Accelerogram Data")))
    return Format::csmip;
  if (hasWord(text(4), "NPTS") && hasWord(text(4), "DT")) return Format::peer;  // PEER's title varies
  return Format::none;
}

// The format of a Channel::format name; none for another.
Format named(const char* name) {
  static const struct {
    const char* name;
    Format format;
  } kNames[] = {{"AT2", Format::peer},    {"SMC", Format::smc},       {"COSMOS", Format::cosmos},
                {"CSMIP", Format::csmip}, {"RENADIC", Format::csmip}, {"KNET", Format::knet},
                {"KIKNET", Format::knet}, {"ESM", Format::esm},       {"GEONET", Format::geonet},
                {"CWB", Format::cwb}};
  for (const auto& known : kNames)
    if (std::strcmp(name, known.name) == 0) return known.format;
  return Format::none;
}

void readAll(const Reader& reader, std::vector<Channel>& channels, const char* format) {
  const Lines first = reader.lines(0, kFirstLines);
  if (format && named(format) == Format::none)
    reader.fail("kavrimo:readFormat", "'%s' is no format read here", format);
  switch (format ? named(format) : recognise(first)) {
    case Format::none:
      reader.fail("kavrimo:readFormat",
                  "'%s' is of no record format read here (PEER .AT2, SMC, COSMOS, CSMIP, K-NET, KiK-net, ESM, GeoNet, CWB, RENADIC)",
                  reader.name());
    case Format::peer: readPeer(reader, first, channels); break;
    case Format::smc: readSmc(reader, first, channels); break;
    case Format::cosmos: readCosmos(reader, first, channels); break;
    case Format::renadic:
    case Format::csmip: readCsmip(reader, first, channels); break;
    case Format::knet: readKnet(reader, first, channels); break;
    case Format::esm: readEsm(reader, first, channels); break;
    case Format::geonet: readGeonet(reader, first, channels); break;
    case Format::cwb: readCwb(reader, first, channels); break;
  }
  if (channels.empty())
    reader.fail("kavrimo:readQuantity", "'%s' holds no acceleration channel", reader.name());
}

void setFailure(Failure& failure, const char* identifier, const char* message) {
  failure.identifier = identifier;
  std::snprintf(failure.message, sizeof failure.message, "%s", message);
}

}  // namespace

bool readRecord(const unsigned char bytes[], std::size_t size, const char* name,
                std::vector<Channel>& channels, Failure& failure, const char* format, double resample) {
  failure.identifier = nullptr;
  failure.message[0] = '\0';
  // Old files are padded at the end with Ctrl-Z (0x1A), which ends the text.
  while (size > 0 && bytes[size - 1] == 26) --size;
  try {
    channels.clear();
    const Reader reader(bytes, size, name, resample);
    readAll(reader, channels, format);
    return true;
  } catch (const ReadError& error) {
    setFailure(failure, error.identifier, error.message.c_str());
  } catch (const std::bad_alloc&) {
    setFailure(failure, "kavrimo:readMemory", "kavrimo_read: out of memory while reading the file");
  } catch (...) {
    setFailure(failure, "kavrimo:readFormat", "kavrimo_read: the file could not be read");
  }
  channels.clear();
  return false;
}

}  // namespace kavrimo::reading
