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

namespace {

// A format's parser (formats/formats.h).
using Parser = void (*)(const Reader&, const Lines&, std::vector<Channel>&);

// Every format read here: its Channel::format names and their parsers
// (RENADIC Volume 1 has CSMIP's layout, KiK-net K-NET's).
constexpr struct {
  // Compared with strcmp in named(), so the case of the letters matters.
  const char* name;
  Parser read;
} kFormats[] = {{"AT2", readPeer},    {"SMC", readSmc},       {"COSMOS", readCosmos},
                {"CSMIP", readCsmip}, {"RENADIC", readCsmip}, {"KNET", readKnet},
                {"KIKNET", readKnet}, {"ESM", readEsm},       {"GEONET", readGeonet},
                {"CWB", readCwb}};

// \<word\> anywhere in text, letters in any case.
bool hasWord(std::string_view text, std::string_view word) {
  // The search goes on one byte after a rejected find, not after the whole word, so overlapping
  // occurrences are not missed.
  for (std::size_t at = findNoCase(text, word); at != std::string_view::npos;
       at = findNoCase(text, word, at + 1)) {
    // Both neighbours must be outside the word: the DT inside 'WIDTH' does not count, while a DT
    // at either edge of the text can.
    const bool before = at == 0 || !isWordChar(text[at - 1]);
    const bool after = at + word.size() >= text.size() || !isWordChar(text[at + word.size()]);
    if (before && after) return true;
  }
  return false;
}

// COSMOS's first line holds "(Format v01.20 with 13 text lines)".
bool namesCosmosFormat(std::string_view first) {
  // Every opening parenthesis gets a try, so an earlier one in the title does not hide the format
  // note.
  for (std::size_t at = first.find('('); at != std::string_view::npos; at = first.find('(', at + 1)) {
    Scan s(first.substr(at + 1));
    s.blanks();
    if (!s.word("format") || !s.someBlanks() || !s.word("v") || s.digits().empty() ||
        !s.character('.') || s.digits().empty() || !s.someBlanks() || !s.word("with") ||
        !s.someBlanks() || s.digits().empty() || !s.someBlanks() || !s.word("text") ||
        !s.someBlanks() || !s.word("line"))
      continue;
    // The plural is optional, so '1 text line)' matches as well as '13 text lines)'.
    s.word("s");
    s.blanks();
    if (s.character(')')) return true;
  }
  return false;
}

// The parser of the format the first lines show; null for none.
Parser recognise(const Lines& first) {
  // Lines are counted from 1 here, and one the file does not have reads as empty, so a short file
  // fails the tests instead of being read out of bounds. k must not be 0.
  auto text = [&](std::size_t k) { return k <= first.size() ? first[k - 1].text : std::string_view(); };
  const std::string_view one = text(1);
  if (one.find('(') != std::string_view::npos && namesCosmosFormat(one)) return readCosmos;
  // The size test stands before the indexing of the first line, which must open with a digit, a
  // blank and a capital, such as '2 C'.
  if (startsWith(text(2), "*") && one.size() >= 3 && one[0] >= '0' && one[0] <= '9' && one[1] == ' ' &&
      one[2] >= 'A' && one[2] <= 'Z')
    return readSmc;
  if (startsWith(one, "Origin Time") && startsWith(text(6), "Station Code") &&
      startsWith(text(14), "Scale Factor"))
    return readKnet;
  if (startsWith(one, "EVENT_NAME:") && startsWith(text(2), "EVENT_ID:")) return readEsm;
  if (one.find("GNS Science") != std::string_view::npos && containsNoCase(one, "accelerogram"))
    return readGeonet;
  if (startsWith(one, "#Earthquake Information")) return readCwb;
  if (startsWith(trim(text(8)), "UNIVERSIDAD DE CHILE - RENADIC")) return readCsmip;
  if (startsWithNoCase(one, "Uncorrected Accelerogram Data") ||
      (startsWithNoCase(one, "Corrected accelerogram") &&
       startsWithNoCase(text(2), "Uncorrected Accelerogram Data")))
    return readCsmip;
  // The loosest test comes last, since it rests on two words in the fourth line alone; the formats
  // with firmer marks have been tried by then.
  if (hasWord(text(4), "NPTS") && hasWord(text(4), "DT")) return readPeer;  // PEER's title varies
  return nullptr;
}

// The parser of a Channel::format name; null for another.
Parser named(const char* name) {
  for (const auto& known : kFormats)
    if (std::strcmp(name, known.name) == 0) return known.read;
  return nullptr;
}

void readAll(const Reader& reader, std::vector<Channel>& channels, const char* format) {
  const Lines first = reader.lines(0, kFirstLines);
  // A named format skips recognition, so its parser can meet a file whose first lines do not fit
  // it. The lines are cut either way because the parser takes them too.
  const Parser parser = format ? named(format) : recognise(first);
  if (format && !parser) reader.fail("kavrimo:readFormat", "'%s' is no format read here", format);
  if (!parser)
    reader.fail("kavrimo:readFormat",
                "'%s' is of no record format read here (PEER .AT2, SMC, COSMOS, CSMIP, K-NET, KiK-net, ESM, GeoNet, CWB, RENADIC)",
                reader.name());
  parser(reader, first, channels);
  for (Channel& channel : channels) setDistances(channel);
  // A parser may finish without a fault and still have added nothing; that counts as a failure,
  // not as an empty success.
  if (channels.empty())
    reader.fail("kavrimo:readQuantity", "'%s' holds no acceleration channel", reader.name());
}

// The identifier is kept as a pointer and must be static, whereas the message is copied, and cut
// to the room in Failure, because the caught error is gone once its handler ends.
void setFailure(Failure& failure, const char* identifier, const char* message) {
  failure.identifier = identifier;
  std::snprintf(failure.message, sizeof failure.message, "%s", message);
}

}  // namespace

bool readRecord(const unsigned char bytes[], std::size_t size, const char* name,
                std::vector<Channel>& channels, Failure& failure, const char* format, double resample) {
  // Cleared first, so after a success the identifier is null and nothing remains of an earlier
  // failure.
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
    // Literals and the caller's own buffer are enough here, so this report needs no new string
    // while memory is short.
    setFailure(failure, "kavrimo:readMemory", "kavrimo_read: out of memory while reading the file");
  } catch (...) {
    // The last handler keeps any other exception from reaching the caller.
    setFailure(failure, "kavrimo:readFormat", "kavrimo_read: the file could not be read");
  }
  // A parser can fail after adding some channels; they are dropped so that false never comes with
  // a partial record.
  channels.clear();
  return false;
}

}  // namespace kavrimo::reading
