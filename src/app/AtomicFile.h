// Files the program keeps (settings, profiles, demos) are written beside their final name and
// renamed over it, so a failed or interrupted write leaves the old file as it was.
#pragma once

#include <cstddef>
#include <string>

namespace Orvo {

// Writes the bytes to path + ".tmp" and renames that over path; on any failure the temporary
// file is removed and false returned.
bool WriteFileThroughTemp(const std::string& path, const void* data, size_t size);

} // namespace Orvo
