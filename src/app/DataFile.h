// Data files the game reads whole (tables, scripts, settings, the resource list), through the
// archive layer. Each kind has a size limit far beyond any real file of it, so a damaged or
// hostile one is refused unread instead of costing its size many times over in the parser.
#pragma once

#include <string>

namespace Orvo {

enum class DataFileRead {
    Read,
    Missing, // not in the archive nor on disk
    Refused, // larger than the limit, or unreadable: the reason is in error
};

// Reads the whole of path into text (replacing it).
DataFileRead ReadDataFile(const std::string& path, long maxBytes, std::string& text, std::string& error);

// The size of path through the archive layer, or -1 when it cannot be opened or measured.
long DataFileSize(const std::string& path);

// "the file is N bytes, more than the M allowed": the reason for a file over its limit.
std::string TooLargeText(long bytes, long maxBytes);

} // namespace Orvo
