// Finishing a closed message or talk box: the end of the talk, then the items that waited for
// the found-items message fly into the inventory.
#include "game/script/ScreenSelect.h"

#include "app/Strings.h"
#include "game/script/Player.h"
#include "game/script/ScriptCommandText.h"

#include <string>
#include <vector>

void ScreenSelect::FireSpawn()
{
    MessageAlpha = 0;
    MessageOpen = false;

    if (TalkMode) {
        TalkMode = false;
        RunInitAction("END_TALK", false);
    }

    if (!SpawnFrame || !ThePlayer || ThePlayer->mSpawnLater.empty())
        return;
    SpawnFrame = false;
    // Taken out of the list before any script runs: an action that finds further items queues
    // them for its own message, and they neither get lost nor handed out twice.
    std::vector<std::string> names;
    names.swap(ThePlayer->mSpawnLater);

    if (ScreenRecord* active = ActiveScreen())
        if (!active->HOItem.empty() && ScriptText::EqualNoCase(names.front(), active->HOItem))
            RunInitAction("SPAWN", false);
    for (const std::string& name : names)
        RunInitAction("SPAWN_" + Orvo::ToUpper(name), false);
    PlaySound("ITEM_APPLY_OK");
    for (const std::string& name : names) {
        ThePlayer->AddToInventory(name, 100.0f);
        if (ScriptItem* item = ThePlayer->FindItem(name, nullptr))
            item->pickupDelay = 0.1f;
    }
}
