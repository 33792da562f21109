// What a reading gives: the acceleration channels of a record file with what
// its header says of them, and why a reading failed. The bottom of reading/:
// every other file builds on it.
#pragma once

#include <cmath>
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

  Channel()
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
};

}  // namespace kavrimo::reading
