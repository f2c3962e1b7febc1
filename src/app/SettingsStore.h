// The process-wide key/value store of texts behind the application's settings, saved as
// "settings.dat": a checksum, an entry count, then key length, value length, key, value.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Orvo {

class SettingsStore {
public:
    // Does nothing for an empty value (the old one stays) or a key or value too long for the
    // file's length bytes.
    void Set(const std::string& key, const std::string& value);
    // The value, or "" when the key is absent.
    std::string Get(const std::string& key) const;

    // Clears the store, then reads the file. False when the path is empty, the file cannot be
    // opened, the checksum does not match or a count or length runs past the end; the store is
    // empty then.
    bool Load(const std::string& path);
    // Writes the whole store to a temporary file beside the path and renames it over the old
    // file, so an interrupted save loses nothing. False when anything fails.
    bool Save(const std::string& path, std::string* error = nullptr) const;

    void Clear() { mValues.clear(); }
    bool Empty() const { return mValues.empty(); }
    const std::map<std::string, std::string>& Values() const { return mValues; }

    // XOR of the little-endian 32-bit words of the bytes; a short last word is zero-filled.
    static uint32_t Checksum(const unsigned char* data, size_t size);

    // The one store of the process.
    static SettingsStore& Instance();

    static const size_t kMaxLength = 255;

private:
    std::map<std::string, std::string> mValues;
};

} // namespace Orvo
