/*
 * Keeps settings as key/value texts in memory and converts them to and from a small checksummed
 * binary file. Load empties the store, verifies the checksum over everything after the first four
 * bytes, then parses the entries with a bounds check before each read. Save builds the same layout
 * in memory and passes it on to be written in one call. Set's length limit is what lets Save store
 * each length in one byte.
 */
#include "app/SettingsStore.h"

#include "app/AtomicFile.h"

#include <cstdio>
#include <vector>

namespace Orvo {

namespace {

void PutU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

uint32_t GetU32(const unsigned char* p)
{
    // Assembling the word byte by byte gives the same number whatever the machine's byte order,
    // matching PutU32.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}


} // namespace

SettingsStore& SettingsStore::Instance()
{
    static SettingsStore store;
    return store;
}

void SettingsStore::Set(const std::string& key, const std::string& value)
{
    // Save casts both lengths to one byte, so a longer text would be written with a wrong length
    // and shift every entry after it.
    if (value.empty() || key.size() > kMaxLength || value.size() > kMaxLength)
        return;
    mValues[key] = value;
}

std::string SettingsStore::Get(const std::string& key) const
{
    auto it = mValues.find(key);
    return it == mValues.end() ? std::string() : it->second;
}

uint32_t SettingsStore::Checksum(const unsigned char* data, size_t size)
{
    uint32_t sum = 0;
    size_t i = 0;
    for (; i + 4 <= size; i += 4)
        sum ^= GetU32(data + i);
    // The bytes 01 00 00 00 02 give the words 1 and 2, so the sum is 3.
    if (i < size) {
        unsigned char last[4] = {0, 0, 0, 0};
        for (size_t j = 0; i + j < size; ++j)
            last[j] = data[i + j];
        sum ^= GetU32(last);
    }
    return sum;
}

bool SettingsStore::Load(const std::string& path)
{
    mValues.clear();
    if (path.empty())
        return false;
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    // A damaged file is moved aside, so the next save starts a fresh one without destroying it.
    auto damaged = [&](const std::string& reason) {
        mValues.clear();
        KeepDamagedFileAside(path, reason);
        return false;
    };
    // A save always writes at least the checksum and the count; a zero-byte file is one whose
    // contents never reached the disk.
    if (bytes.empty())
        return damaged("it is empty (0 bytes)");
    if (bytes.size() < 8)
        return damaged("shorter than its 8-byte header");
    // The checksum covers the count and the entries but not its own four bytes.
    if (GetU32(bytes.data()) != Checksum(bytes.data() + 4, bytes.size() - 4))
        return damaged("its checksum does not match");

    int32_t count = static_cast<int32_t>(GetU32(bytes.data() + 4));
    size_t pos = 8;
    for (int32_t i = 0; i < count; ++i) {
        // pos never exceeds the size, so this subtraction cannot wrap; the two length bytes must
        // be present before they are read.
        if (bytes.size() - pos < 2)
            return damaged("entry " + std::to_string(i + 1) + " of " + std::to_string(count) + " is missing");
        size_t keyLen = bytes[pos];
        size_t valueLen = bytes[pos + 1];
        pos += 2;
        if (bytes.size() - pos < keyLen + valueLen)
            return damaged("entry " + std::to_string(i + 1) + " runs past the end of the file");
        std::string key(reinterpret_cast<const char*>(bytes.data() + pos), keyLen);
        pos += keyLen;
        std::string value(reinterpret_cast<const char*>(bytes.data() + pos), valueLen);
        pos += valueLen;
        // Values were written as terminated texts; an embedded zero ends the text.
        key = key.c_str();
        value = value.c_str();
        mValues[key] = value;
    }
    return true;
}

bool SettingsStore::Save(const std::string& path, std::string* error) const
{
    if (path.empty())
        return false;
    std::vector<unsigned char> bytes;
    // Holds the place of the checksum, which can only be computed once the count and entries
    // follow it.
    PutU32(bytes, 0);
    PutU32(bytes, static_cast<uint32_t>(mValues.size()));
    for (const auto& entry : mValues) {
        bytes.push_back(static_cast<unsigned char>(entry.first.size()));
        bytes.push_back(static_cast<unsigned char>(entry.second.size()));
        bytes.insert(bytes.end(), entry.first.begin(), entry.first.end());
        bytes.insert(bytes.end(), entry.second.begin(), entry.second.end());
    }
    uint32_t sum = Checksum(bytes.data() + 4, bytes.size() - 4);
    // The sum goes in low byte first, the order in which GetU32 reads it.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(sum >> (8 * i));

    return WriteFileThroughTemp(path, bytes.data(), bytes.size(), error);
}

} // namespace Orvo
