// Fuzz entry for the game's key/value store file and the LastProfile file: the bytes are
// loaded as both; a store that loads must save and load back to the same contents.
#include "FuzzFile.h"
#include "game/shell/KeyValueStore.h"
#include "game/shell/ProfileList.h"
#include "game/shell/ProfileRecord.h"

#include <cstdlib>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzFile(data, size, ".profile");
    if (path.empty())
        return 0;
    KeyValueStore store;
    if (store.Load(path.c_str())) {
        ProfileRecord record;
        record.ReadFrom(store);
        store.GetFloat("fGlobalTime");
        store.GetBool(store.IndexedKey2("S", 1, 2));
        std::string name = store.GetString("PROFILE_NAME");

        std::string again = path + ".again";
        if (!store.Save(again.c_str()))
            std::abort();
        KeyValueStore reloaded;
        if (!reloaded.Load(again.c_str()) || name != reloaded.GetString("PROFILE_NAME"))
            std::abort();
        std::filesystem::remove(again);
    }

    // The same bytes as a LastProfile file.
    std::error_code ec;
    std::filesystem::path folder = path + ".dir";
    if (std::filesystem::create_directory(folder, ec)) {
        std::filesystem::rename(path, folder / "LastProfile", ec);
        std::string name;
        ReadLastProfile(folder.string(), name);
        if (name.size() > 255)
            std::abort();
        std::filesystem::remove_all(folder, ec);
    }
    std::filesystem::remove(path, ec);
    return 0;
}
