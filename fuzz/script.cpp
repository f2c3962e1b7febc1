// Fuzz entry for the scene scripts: the bytes as a location script and as the script list, then
// as a command text run against a host that does nothing, with the delayed queue drained.
#include "support/FuzzScript.h"

#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path root = [] {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / "orvo_fuzz_script";
        std::filesystem::create_directories(dir / "Data" / "Scripts");
        std::filesystem::current_path(dir);
        return dir;
    }();
    const std::filesystem::path scripts = root / "Data" / "Scripts";
    Write(scripts / "LOC.xml", data, size);
    Write(scripts / "main.xml", data, size);
    Write(scripts / "all.xml", data, size);

    FuzzHost host;
    Player player(&host);
    player.LoadScript("LOC", 0);
    player.LoadAll();

    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<ScriptCommand> commands;
    Player::ParseCommands(text.c_str(), commands);
    ScriptItem item;
    item.name = "ITEM";
    player.mItems.push_back(item);
    player.RunCommands(commands, &player.mItems.back(), false);
    for (const ScriptItem& it : host.items)
        for (const ScriptAction& a : it.actions)
            player.RunCommands(a.commands, nullptr, false);
    for (int i = 0; i < 20 && !player.mDelayed.empty(); ++i)
        player.UpdateDelayed(100.0f);
    ParseScriptValue(text.c_str());
    return 0;
}
