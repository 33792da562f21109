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

#include "channel.h"

#include <cstddef>
#include <vector>

namespace kavrimo::reading {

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
