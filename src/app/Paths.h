// File-name and path helpers; '\' and '/' are both accepted as separators everywhere.
#pragma once

#include <string>

namespace Orvo {

std::string GetFileName(const std::string& path, bool noExtension = false);
std::string GetFileDir(const std::string& path, bool withSlash = false);
std::string RemoveTrailingSlash(const std::string& path);
std::string AddTrailingSlash(const std::string& path, bool backslash = false);
std::string GetCurrentDir();
// Resolves the leading "." and ".." components of a relative path against a base folder.
std::string ResolvePath(const std::string& relativePath, const std::string& baseDir);
std::string GetFullPath(const std::string& path);
void CreateDirectories(const std::string& path);
bool DeleteTree(const std::string& path);

// The per-machine data folder for demo files and the sound cache; "" until start-up sets it.
void SetAppDataFolder(const std::string& path);
std::string GetAppDataFolder();

} // namespace Orvo
