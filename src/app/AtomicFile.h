// Files the program keeps (settings, profiles, demos) are written beside their final name and
// renamed over it, so a failed or interrupted write leaves the old file as it was.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Orvo {

// Writes the bytes to path + ".tmp" and renames that over path; on any failure the temporary
// file is removed and false returned.
bool WriteFileThroughTemp(const std::string& path, const void* data, size_t size);

// Appends the whole file to bytes; false when it cannot be opened or a read fails.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes);

} // namespace Orvo
