// The parsers of each format, one file each under formats/. Each is given the
// reader and the file's first lines (up to kFirstLines, cut once), reads
// every acceleration channel of the file in order into channels and throws
// ReadError (through the reader's failures) at the first fault.
#pragma once

#include "../metadata.h"
#include "../reader.h"

#include <cstddef>
#include <vector>

namespace kavrimo::reading {

// The lines cut before the format is known: the 14 that recognise it and
// those a parser looks at (ESM's 64 header lines and the line after them).
inline constexpr std::size_t kFirstLines = 65;

using Lines = std::vector<Line>;

void readPeer(const Reader& reader, const Lines& first, std::vector<Channel>& channels);
void readSmc(const Reader& reader, const Lines& first, std::vector<Channel>& channels);
void readCosmos(const Reader& reader, const Lines& first, std::vector<Channel>& channels);
// CSMIP/CDMG Volume 1 and 2 and RENADIC Volume 1 (CSMIP's layout).
void readCsmip(const Reader& reader, const Lines& first, std::vector<Channel>& channels);
void readKnet(const Reader& reader, const Lines& first, std::vector<Channel>& channels);
void readEsm(const Reader& reader, const Lines& first, std::vector<Channel>& channels);
void readGeonet(const Reader& reader, const Lines& first, std::vector<Channel>& channels);
void readCwb(const Reader& reader, const Lines& first, std::vector<Channel>& channels);

}  // namespace kavrimo::reading
