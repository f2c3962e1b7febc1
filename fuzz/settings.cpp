// Fuzz entry for the settings file: the bytes are loaded as the settings store; a store that
// loads must save and load back to the same values. A damaged file is set aside by the load,
// so every name it may leave is cleaned up.
#include "FuzzFile.h"
#include "app/SettingsStore.h"

#include <cstdlib>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzFile(data, size, ".dat");
    if (path.empty())
        return 0;
    Orvo::SettingsStore store;
    if (store.Load(path)) {
        for (const auto& [key, value] : store.Values())
            if (key.size() > Orvo::SettingsStore::kMaxLength || value.size() > Orvo::SettingsStore::kMaxLength)
                std::abort();
        const std::string again = path + ".again";
        Orvo::SettingsStore reloaded;
        if (!store.Save(again) || !reloaded.Load(again) || reloaded.Values() != store.Values())
            std::abort();
        std::filesystem::remove(again);
    } else if (std::filesystem::exists(path) && size != 0) {
        // A file that does not load is never left where the next save would overwrite it.
        std::abort();
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    std::filesystem::remove(path + ".damaged", ec);
    return 0;
}
