#include "game/shell/KeyValueStore.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/AtomicFile.h"
#include "app/SettingsStore.h"

namespace {

uint32_t GetU32(const unsigned char* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void PutU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}


// atoi without its undefined behaviour on out-of-range text: such values saturate.
int ToInt(const char* text)
{
    long v = std::strtol(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// A stored text is cut at a zero byte, as the texts were terminated when written.
std::string CutAtZero(const unsigned char* p, size_t n)
{
    size_t len = 0;
    while (len < n && p[len] != 0)
        ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

} // namespace

KeyValueStore::KeyValueStore(const char* path)
{
    mKeyBuffer[0] = 0;
    if (path)
        Load(path);
}

KeyValueStore::~KeyValueStore() = default;

bool KeyValueStore::Load(const char* path)
{
    mLoadError.clear();
    if (!path) {
        mLoadError = "no file name";
        return false;
    }
    mEntries.clear();

    std::vector<unsigned char> bytes;
    if (!Orvo::ReadWholeFile(path, bytes)) {
        mLoadError = "the file cannot be read";
        return false;
    }
    auto damaged = [&](const std::string& reason) {
        mLoadError = reason;
        return false;
    };
    // A save always writes at least the checksum and the count; a zero-byte file is one whose
    // contents never reached the disk.
    if (bytes.empty())
        return damaged("it is empty (0 bytes)");
    // Anything shorter than the checksum and the count is a cut-off file.
    if (bytes.size() < 8)
        return damaged("shorter than its 8-byte header");
    if (GetU32(bytes.data()) != Orvo::SettingsStore::Checksum(bytes.data() + 4, bytes.size() - 4))
        return damaged("its checksum does not match");

    int32_t count = static_cast<int32_t>(GetU32(bytes.data() + 4));
    std::map<std::string, std::string> entries;
    size_t pos = 8;
    const size_t size = bytes.size();
    for (int32_t i = 0; i < count; ++i) {
        if (size - pos < 2)
            return damaged("entry " + std::to_string(i + 1) + " of " + std::to_string(count) + " is missing");
        size_t keyLen = bytes[pos];
        size_t valueLen = bytes[pos + 1];
        pos += 2;
        if (size - pos < keyLen + valueLen)
            return damaged("entry " + std::to_string(i + 1) + " runs past the end of the file");
        std::string key = CutAtZero(bytes.data() + pos, keyLen);
        std::string value = CutAtZero(bytes.data() + pos + keyLen, valueLen);
        pos += keyLen + valueLen;
        entries[key] = value; // a repeated key keeps its later value
    }
    // The file ends right after the last entry; more bytes mean the count is wrong.
    if (pos != size)
        return damaged("more bytes follow its last entry");
    mEntries.swap(entries);
    return true;
}

bool KeyValueStore::Save(const char* path, std::string* error) const
{
    if (!path)
        return false;

    std::vector<unsigned char> bytes;
    PutU32(bytes, 0);
    PutU32(bytes, static_cast<uint32_t>(mEntries.size()));
    for (const auto& entry : mEntries) {
        size_t keyLen = entry.first.size() < kMaxTextLength ? entry.first.size() : kMaxTextLength;
        size_t valueLen = entry.second.size() < kMaxTextLength ? entry.second.size() : kMaxTextLength;
        bytes.push_back(static_cast<unsigned char>(keyLen));
        bytes.push_back(static_cast<unsigned char>(valueLen));
        bytes.insert(bytes.end(), entry.first.begin(), entry.first.begin() + keyLen);
        bytes.insert(bytes.end(), entry.second.begin(), entry.second.begin() + valueLen);
    }
    uint32_t sum = Orvo::SettingsStore::Checksum(bytes.data() + 4, bytes.size() - 4);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(sum >> (8 * i));

    return Orvo::WriteFileThroughTemp(path, bytes.data(), bytes.size(), error);
}

const char* KeyValueStore::GetString(const char* key) const
{
    if (!key)
        return "";
    auto it = mEntries.find(key);
    return it == mEntries.end() ? "" : it->second.c_str();
}

int KeyValueStore::GetInt(const char* key) const
{
    return ToInt(GetString(key));
}

float KeyValueStore::GetFloat(const char* key) const
{
    return static_cast<float>(GetInt(key) / 1000.0);
}

bool KeyValueStore::GetBool(const char* key) const
{
    return GetInt(key) > 0;
}

void KeyValueStore::SetString(const char* key, const char* value)
{
    if (!key || !value || !*value)
        return;
    mEntries[key] = value;
}

void KeyValueStore::SetInt(const char* key, int n)
{
    if (n == 0)
        return;
    char text[16];
    std::snprintf(text, sizeof(text), "%d", n);
    SetString(key, text);
}

void KeyValueStore::SetFloat(const char* key, float x)
{
    double scaled = std::trunc(static_cast<double>(x) * 1000.0);
    // Out of int's range (or not a number) the conversion would be undefined; such a value
    // saturates, and NaN stores nothing like zero does.
    if (std::isnan(scaled))
        return;
    int n = scaled >= double(INT_MAX) ? INT_MAX : scaled <= double(INT_MIN) ? INT_MIN : static_cast<int>(scaled);
    SetInt(key, n);
}

void KeyValueStore::SetBool(const char* key, bool b)
{
    if (b)
        SetString(key, "1");
}

void KeyValueStore::Remove(const char* key)
{
    if (key)
        mEntries.erase(key);
}

char* KeyValueStore::IndexedKey(const char* name, int n)
{
    std::snprintf(mKeyBuffer, sizeof(mKeyBuffer), "%s_%d", name ? name : "", n);
    return mKeyBuffer;
}

char* KeyValueStore::IndexedKey2(const char* name, int a, int b)
{
    std::snprintf(mKeyBuffer, sizeof(mKeyBuffer), "%s_%d_%d", name ? name : "", a, b);
    return mKeyBuffer;
}
