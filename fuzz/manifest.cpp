// Fuzz entry for the resource manifest reader.
#include "FuzzFile.h"
#include "resources/ResourceManager.h"

#include <filesystem>

// Parses the input as a manifest, reparses it on the same manager, then starts loading group "g"
// and dumps the current group.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = WriteFuzzFile(data, size, ".xml");
    if (path.empty())
        return 0;
    {
        // The inner block destroys the manager before the scratch file is removed.
        Orvo::ResourceManager manager(nullptr);
        manager.ParseResourcesFile(path);
        manager.ReparseResourcesFile(path);
        std::string dump;
        manager.StartLoadResources("g");
        manager.DumpCurrentGroup(dump);
    }
    std::filesystem::remove(path);
    return 0;
}
