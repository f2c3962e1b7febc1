// Fuzz entry for restoring a saved game from a profile: the bytes as a profile file in the
// per-user folder, listed, selected and handed to the script player's state loader over a
// small fixed script, as the main menu does when a game is continued.
#include "support/FuzzScript.h"
#include "game/shell/KeyValueStore.h"
#include "game/shell/ProfileList.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char kMain[] =
    "<items>\n"
    " <item name=\"KEY\" script=\"SET=FLAG\"><action name=\"USE\" script=\"SOUND=click\" target=\"DOOR\"/></item>\n"
    " <item name=\"LAMP\"/>\n"
    "</items>\n";
const char kList[] = "<scripts><script name=\"HALL\"/></scripts>\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path root = [] {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "orvo_fuzz_profile";
        std::filesystem::create_directories(dir / "Data" / "Scripts");
        std::filesystem::create_directories(dir / "profiles");
        std::filesystem::current_path(dir);
        Write(dir / "Data" / "Scripts" / "main.xml", kMain, sizeof(kMain) - 1);
        Write(dir / "Data" / "Scripts" / "HALL.xml", kMain, sizeof(kMain) - 1);
        Write(dir / "Data" / "Scripts" / "all.xml", kList, sizeof(kList) - 1);
        return dir;
    }();
    const std::filesystem::path folder = root / "profiles";
    Write(folder / "0.profile", data, size);

    ProfileList list(folder.string());
    list.LoadProfiles(false);
    for (const ProfileRecord& profile : std::vector<ProfileRecord>(list.mProfiles)) {
        list.SelectProfile(profile.mName, [](KeyValueStore& store) {
            FuzzHost host;
            Player player(&host);
            const bool loaded = player.LoadState(&store);
            KeyValueStore again;
            player.SaveState(&again);
            return loaded;
        });
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    return 0;
}
