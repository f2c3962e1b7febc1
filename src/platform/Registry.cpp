/*
 * Emulates the Windows registry calls on one text file. A handle is a number that gOpenKeys maps
 * to a lower-case key path, so it holds no key contents. Opening, creating, querying, setting and
 * deleting each take gFileMutex, read the whole file into a local Hive and work on that copy;
 * changes go back through Save before the call returns. Since nothing is cached between calls, a
 * key must be opened or created first, and its handle can outlive the key's entry in the file.
 */
#include "platform/Registry.h"

#include "platform/Files.h"
#include "platform/Folders.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Value {
    DWORD type = REG_SZ;
    std::string data;
};

struct Key {
    std::map<std::string, std::pair<std::string, Value>> values; // lower-case name -> (name, value)
};

using Hive = std::map<std::string, Key>; // lower-case key path -> key

std::mutex gMutex;
std::map<uintptr_t, std::string> gOpenKeys; // handle -> lower-case key path
// Handles go up in steps of 4 (0x3000, 0x3004, ...), so none equals the odd value of
// HKEY_CURRENT_USER. Closed numbers are not handed out again.
uintptr_t gNextKey = 0x3000;

std::string Lower(std::string s)
{
    // Through unsigned char, because tolower is undefined for negative values, which bytes above
    // 127 become where char is signed.
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Two lower-case digits per byte: "Ab" becomes "4162". Names and data can thus hold '=', ':', ']'
// or line breaks without upsetting the line format.
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reverse of Hex. Takes lower-case digits only; empty text is valid and gives empty bytes, as an
// unnamed value needs. On false, out may hold the part decoded so far.
bool Unhex(const std::string& text, std::string& out)
{
    if (text.size() % 2)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        int v = 0;
        for (size_t k = i; k < i + 2; ++k) {
            const char c = text[k];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= c - '0';
            else if (c >= 'a' && c <= 'f')
                v |= c - 'a' + 10;
            else
                return false;
        }
        out += static_cast<char>(v);
    }
    return true;
}

// Key paths are kept with '\' separators and without separators at either end.
std::string KeyPath(HKEY root, const char* subKey, bool& ok)
{
    ok = false;
    std::string base;
    if (root == HKEY_CURRENT_USER) {
        base = "hkcu";
    } else {
        std::lock_guard<std::mutex> lock(gMutex);
        auto it = gOpenKeys.find(reinterpret_cast<uintptr_t>(root));
        if (it == gOpenKeys.end())
            return "";
        base = it->second;
    }
    std::string sub = subKey ? subKey : "";
    for (char& c : sub) {
        if (c == '/')
            c = '\\';
    }
    while (!sub.empty() && sub.front() == '\\')
        sub.erase(0, 1);
    while (!sub.empty() && sub.back() == '\\')
        sub.pop_back();
    ok = true;
    return sub.empty() ? base : base + "\\" + Lower(sub);
}

// Missing and Corrupt stay apart so that RegCreateKeyExA may start a new file but does not
// overwrite one it could not read.
enum class LoadResult { Ok, Missing, Corrupt };

// File: lines "[hex key path]" and "hex name=type:hex data".
LoadResult Load(Hive& hive)
{
    hive.clear();
    std::ifstream in(Orvo::Platform::RegistryFilePath(), std::ios::binary);
    if (!in)
        return LoadResult::Missing;
    std::string line;
    // Stays valid while more keys are inserted, since std::map does not move its elements.
    Key* current = nullptr;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        if (line.front() == '[') {
            std::string path;
            // The ']' test comes first: a line of just "[" fails there, before size() - 2 could
            // wrap around.
            if (line.back() != ']' || !Unhex(line.substr(1, line.size() - 2), path) || path.empty())
                return LoadResult::Corrupt;
            current = &hive[Lower(path)];
            continue;
        }
        const size_t eq = line.find('=');
        const size_t colon = line.find(':', eq == std::string::npos ? 0 : eq);
        if (!current || eq == std::string::npos || colon == std::string::npos)
            return LoadResult::Corrupt;
        std::string name, data;
        const std::string typeText = line.substr(eq + 1, colon - eq - 1);
        // Nine digits at most keep the type below 2^32, so stoul neither throws nor loses bits in
        // the DWORD.
        if (!Unhex(line.substr(0, eq), name) || !Unhex(line.substr(colon + 1), data) || typeText.empty() ||
            typeText.size() > 9 || typeText.find_first_not_of("0123456789") != std::string::npos)
            return LoadResult::Corrupt;
        // Among lines whose names differ only in case, the last one wins.
        current->values[Lower(name)] = {name, {static_cast<DWORD>(std::stoul(typeText)), data}};
    }
    return LoadResult::Ok;
}

// Builds the full text in memory first, then hands it over in a single replacement. Key paths are
// written in lower case, value names in the case they were last set with.
bool Save(const Hive& hive)
{
    const std::string path = Orvo::Platform::RegistryFilePath();
    if (path.empty())
        return false;
    std::error_code error;
    // The error is not examined: if the folder could not be made, the write below reports the
    // failure.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    std::ostringstream out;
    for (const auto& [keyPath, key] : hive) {
        out << '[' << Hex(keyPath) << "]\n";
        for (const auto& [lower, named] : key.values)
            out << Hex(named.first) << '=' << named.second.type << ':' << Hex(named.second.data) << '\n';
    }
    const std::string text = out.str();
    return Orvo::FileReplaceDurably(path, text.data(), text.size());
}

HKEY NewHandle(const std::string& path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    const uintptr_t id = gNextKey;
    gNextKey += 4;
    gOpenKeys[id] = path;
    return reinterpret_cast<HKEY>(id);
}

// Looks only in the handle table, so HKEY_CURRENT_USER itself is refused here; value calls need a
// handle from RegOpenKeyExA or RegCreateKeyExA.
bool HandlePath(HKEY key, std::string& path)
{
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = gOpenKeys.find(reinterpret_cast<uintptr_t>(key));
    if (it == gOpenKeys.end())
        return false;
    path = it->second;
    return true;
}

// Held from Load to Save, so that two threads cannot each write back a copy lacking the other's
// change. NewHandle takes gMutex while this is held; never take them the other way round, or two
// threads could deadlock.
std::mutex gFileMutex;

} // namespace

namespace Orvo::Platform {

// Empty when there is no user data folder; Save then fails.
std::string RegistryFilePath()
{
    const std::string folder = UserDataFolder();
    return folder.empty() ? std::string() : folder + "/orvo/registry.txt";
}

} // namespace Orvo::Platform

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD, DWORD, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    bool ok = false;
    const std::string path = KeyPath(root, subKey, ok);
    if (!ok)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(gFileMutex);
    Hive hive;
    // A damaged file looks the same to the caller as a key that is not there.
    if (Load(hive) != LoadResult::Ok || !hive.count(path))
        return ERROR_FILE_NOT_FOUND;
    *result = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY root, const char* subKey, HKEY* result)
{
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    bool ok = false;
    const std::string path = KeyPath(root, subKey, ok);
    if (!ok)
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(gFileMutex);
    Hive hive;
    const LoadResult loaded = Load(hive);
    if (loaded == LoadResult::Corrupt) {
        std::fprintf(stderr, "registry file %s is damaged; not changed\n", Orvo::Platform::RegistryFilePath().c_str());
        return ERROR_ACCESS_DENIED;
    }
    // An existing key is left as it is and the file is not rewritten. A missing file gives an
    // empty hive, so the first key creates it. Only the full path gets an entry, not its parents.
    if (!hive.count(path)) {
        hive[path];
        if (!Save(hive))
            return ERROR_ACCESS_DENIED;
    }
    *result = NewHandle(path);
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    std::string path;
    if (!HandlePath(key, path))
        return ERROR_INVALID_HANDLE;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(gFileMutex);
    Hive hive;
    if (Load(hive) != LoadResult::Ok || !hive.count(path))
        return ERROR_FILE_NOT_FOUND;
    // The count check above matters: operator[] would otherwise insert an empty key.
    const Key& k = hive[path];
    auto it = k.values.find(Lower(name ? name : ""));
    if (it == k.values.end())
        return ERROR_FILE_NOT_FOUND;
    const Value& v = it->second.second;
    // Set before the size check, so the caller learns the type even with ERROR_MORE_DATA.
    if (type)
        *type = v.type;
    const DWORD needed = static_cast<DWORD>(v.data.size());
    if (!data) {
        if (size)
            *size = needed;
        return ERROR_SUCCESS;
    }
    // With 5 bytes stored and room for 4, size becomes 5 and data stays untouched.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    // Bytes go out exactly as stored; no terminating zero is added to strings.
    std::memcpy(data, v.data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::string path;
    if (!HandlePath(key, path))
        return ERROR_INVALID_HANDLE;
    if (!data && size)
        return ERROR_INVALID_PARAMETER;
    std::lock_guard<std::mutex> lock(gFileMutex);
    Hive hive;
    const LoadResult loaded = Load(hive);
    if (loaded != LoadResult::Ok || !hive.count(path))
        return loaded == LoadResult::Corrupt ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND;
    const std::string n = name ? name : "";
    // Replaces type, data and the spelling of the name together. The explicit length keeps zero
    // bytes inside binary data.
    hive[path].values[Lower(n)] = {n, {type, std::string(reinterpret_cast<const char*>(data), size)}};
    return Save(hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LONG RegDeleteValueA(HKEY key, const char* name)
{
    std::string path;
    if (!HandlePath(key, path))
        return ERROR_INVALID_HANDLE;
    std::lock_guard<std::mutex> lock(gFileMutex);
    Hive hive;
    if (Load(hive) != LoadResult::Ok || !hive.count(path))
        return ERROR_FILE_NOT_FOUND;
    // Returns before Save when nothing was erased, so the file is not rewritten.
    if (hive[path].values.erase(Lower(name ? name : "")) == 0)
        return ERROR_FILE_NOT_FOUND;
    return Save(hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

// Forgets the handle only; changes were already saved by the calls that made them. Closing twice
// gives ERROR_INVALID_HANDLE.
LONG RegCloseKey(HKEY key)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gOpenKeys.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
