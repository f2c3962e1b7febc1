// Files the program keeps (settings, profiles, demos) are written beside their final name and
// renamed over it, so a failed or interrupted write leaves the old file as it was.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Orvo {

// Writes the bytes to path + ".tmp", pushes them to the disk, renames that over path and pushes
// the folder's new entry to the disk, so even a power loss leaves either the old or the new
// file. On a failure before the rename the temporary file is removed and false returned.
// With error given, a failure leaves there what failed and the system's reason.
bool WriteFileThroughTemp(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// Appends the whole file to bytes; false when it cannot be opened or a read fails.
bool ReadWholeFile(const std::string& path, std::vector<unsigned char>& bytes);

// A file the program keeps but cannot read is renamed to path + ".damaged" (".damaged2",
// ".damaged3", ... when that name is taken), so the next save cannot overwrite what the player
// had, and the log gets the path, the reason and the new name. Returns the new name, or "" when
// the file could not be moved (the log says so too).
std::string KeepDamagedFileAside(const std::string& path, const std::string& reason);

} // namespace Orvo
