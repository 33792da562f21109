// Reads a strong-motion record file's text: recognises its format by content
// (PEER NGA .AT2, USGS SMC, COSMOS Volume 1 and 2, CSMIP/CDMG Volume 1 and
// 2, K-NET and KiK-net ASCII, ESM/ITACA ASCII, GeoNet V1A/V2A, CWB/CWA
// ASCII, RENADIC Volume 1) and returns every acceleration channel it holds:
// the samples in g, the sample interval and what the header says of it.
//
// Method: one pass over the caller's bytes. Each format's parser
// (reading/formats/<format>.cpp) walks its header lines, reads the number
// blocks by column where the format fixes them (reading/numbers.h) and checks
// what the header states (counts, intervals, units) as it goes. The first
// fault ends the reading with a Failure: a "kavrimo:read..." identifier and a
// message naming the file, the line and, for a field, its columns.
// Limits: lines end at LF (a CR before it is not part of the line); Ctrl-Z
// bytes at the very end are end of text; at most kChannelLimit channels.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kavrimo::reading {

// Room of a Failure's message (bytes with the terminating NUL).
inline constexpr std::size_t kMessageRoom = 1024;

// The most acceleration channels one file may hold.
inline constexpr std::size_t kChannelLimit = 1024;

// Why a reading failed: identifier "kavrimo:read<Reason>" and the message.
struct Failure {
  const char* identifier = nullptr;  // a static string; null while none
  char message[kMessageRoom] = {};
};

// One acceleration channel as the file holds it.
struct Channel {
  const char* format = "";  // "AT2", "SMC", "COSMOS", "CSMIP", "KNET", "KIKNET",
                            // "ESM", "GEONET", "CWB" or "RENADIC" (static)
  const char* unit = "";    // "g", "g/10", "cm/s^2", "m/s^2", "mm/s^2" or "counts" (static)
  double factor = 1.0;      // what a sample in unit is multiplied by to give g
  double dt = 0.0;          // sample interval, s: positive and finite
  double magnitude;         // the header's magnitude, NaN where it gives none
  bool processed = false;   // a corrected record
  bool demeaned = false;    // its mean was removed
  // What the header states of the station, the event and the component, ""
  // or NaN where it states nothing (never a label's text):
  std::string network;      // the network's code
  std::string station;      // the station's code
  std::string stationName;  // its name
  double stationLat;        // degrees north
  double stationLon;        // degrees east
  double stationElevation;  // m
  std::string event;        // the agency's event id, else the event's name
  std::string eventTime;    // origin, ISO 8601 UTC ('2014-12-31T14:49:00.000Z',
                            // '1989-10-18T00:04Z', '1989-10-18')
  double eventLat;          // hypocentre, degrees north
  double eventLon;          // degrees east
  double eventDepth;        // km
  std::string magnitudeType;  // 'Mw', 'ML', 'Ms', 'Mj', ... ("" where unnamed)
  std::string start;        // the first sample's time, ISO 8601 UTC
  std::string stream;       // the channel as the header names it
  std::string component;    // its direction as the header gives it
  std::string channelCode;  // the channel's code ('HNE'), where given
  double azimuth;           // degrees clockwise from north, [0, 360); NaN for
                            // a vertical one or where unknown
  bool vertical = false;    // a vertical component
  double repi;              // epicentral distance, km (metadata.h's sphere)
  double rhypo;             // hypocentral distance, km
  std::vector<std::string> header;  // the channel's header lines
  std::vector<double> samples;      // in g: the file's values times factor
  std::size_t resampledFrom = 0;    // the (time, value) pairs of an uneven record that
                                    // samples interpolates; 0 for a record read as sampled

  Channel();
};

// Reads every acceleration channel of the text bytes[0 .. size-1] into
// channels (cleared first). name is how messages name the file; format, when
// not null, is the format to read it as (a Channel::format name; "RENADIC"
// reads as "CSMIP", "KIKNET" as "KNET"), else it is recognised by content.
// resample, when above 0, is the step (s) onto which the (time, value)
// pairs of an unevenly sampled film record (old SMC and CSMIP files) are
// interpolated linearly, from the first time; with 0 such a record is
// refused (kavrimo:readUneven). Evenly sampled records are read as they are.
// True when the file was read; false with failure set (channels then
// cleared). A file read as a named format that ends within that format's
// header fails with kavrimo:readShort (recognition by content needs the
// header's lines, so only a named format meets it); memory running out,
// with kavrimo:readMemory. Catches everything it throws, running out of memory included.
bool readRecord(const unsigned char bytes[],     // in: the file's content (null when size is 0)
                std::size_t size,                // in: its bytes
                const char* name,                // in: the file's name, NUL-terminated
                std::vector<Channel>& channels,  // out: the channels, in the file's order
                Failure& failure,                // out: why, when false
                const char* format = nullptr,    // in: the format, or null to recognise it
                double resample = 0.0);          // in: the step for uneven records, s, or 0
}  // namespace kavrimo::reading
