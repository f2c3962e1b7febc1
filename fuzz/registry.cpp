// Fuzz entry for the per-user registry file: the bytes as the file, then the game's reads and
// a write, a create and a delete against it. A damaged file is never changed.
#include "platform/Registry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Writes the input as the registry file, runs queries, a set, a delete and a create against it,
// then compares the file with the input. The changed flag ties these steps together: it is set
// when a set, delete or create succeeds, and while it stays false the file must still match byte
// for byte, or the run aborts.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Worked out once per process. XDG_DATA_HOME is set before the path is asked for, so the
    // lookup already sees the scratch folder.
    static const std::string path = [] {
        const std::string home = (std::filesystem::temp_directory_path() / "orvo_fuzz_registry").string();
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        const std::string file = Orvo::Platform::RegistryFilePath();
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        return file;
    }();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 0;
        if (size)
            std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    const std::string original(reinterpret_cast<const char*>(data), size);
    const char* keys[] = {"Software\\Quorvane\\Velmora - Stillreach", "software\\a", ""};
    bool changed = false;
    for (const char* subKey : keys) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        for (const char* name : {"Windowed", "ScreenMode", ""}) {
            DWORD type = 0;
            DWORD length = 0;
            // This first query passes no data buffer and only learns the length; values above
            // 1048576 bytes are not fetched.
            if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &length) == ERROR_SUCCESS && length <= 1 << 20) {
                // One spare zero byte: a 5-byte value gets a 6-byte buffer, while length still
                // passes 5 as the capacity.
                std::string buffer(length + 1, '\0');
                RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&buffer[0]), &length);
            }
        }
        const DWORD one = 1;
        if (RegSetValueExA(key, "Fuzz", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof(one)) == ERROR_SUCCESS)
            changed = true;
        // Deleting the value set just above still counts as a change, because the file may have
        // been rewritten on the way.
        if (RegDeleteValueA(key, "Fuzz") == ERROR_SUCCESS)
            changed = true;
        RegCloseKey(key);
    }
    HKEY created = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\New", &created) == ERROR_SUCCESS) {
        changed = true;
        RegCloseKey(created);
    }
    // Only a file that read cleanly may be rewritten.
    if (!changed && ReadFile(path) != original)
        std::abort();
    std::filesystem::remove(path);
    return 0;
}
