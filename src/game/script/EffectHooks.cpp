/*
 * Connects the scene effects and scene sounds to the running game through callbacks. The effect
 * host looks the game up again at every call that needs it, so it holds no Player pointer that
 * could go stale when a game ends or another starts. Each callback checks the chain of pointers it
 * follows and gives an empty answer when a link is missing.
 */
#include "game/script/EffectHooks.h"

#include "game/scene/SceneSound.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/MainMenu.h"

#include <algorithm>
#include <string>
#include <vector>

Orvo::EffectHost MakeEffectHost(std::function<Player*()> running)
{
    Orvo::EffectHost host;
    host.isFlagSet = [running](const char* flag) {
        Player* player = running();
        return player && flag && player->HasFlag(flag);
    };
    host.clearFlag = [running](const char* flag) {
        // All copies of the flag are removed, and a flag that is not set leaves the list as it
        // was.
        if (Player* player = running(); player && flag)
            player->SF.erase(std::remove(player->SF.begin(), player->SF.end(), std::string(flag)), player->SF.end());
    };
    host.runItemAction = [running](const char* itemName, const char* action) {
        Player* player = running();
        if (!player || !itemName || !action)
            return false;
        // The null list selects the global items, so items of a location are not found here.
        ScriptItem* item = player->FindItem(itemName, nullptr);
        const int index = item ? item->FindAction(action) : -1;
        if (index < 0)
            return false;
        // A copy: the commands may rebuild the lists while they run.
        const std::vector<ScriptCommand> commands = item->actions[static_cast<size_t>(index)].commands;
        // The result of the run is dropped: an action that exists but has no commands still
        // reports true, and false means that the game, item or action was missing.
        player->RunCommands(commands, item, false);
        return true;
    };
    host.cursorPosition = [running](int& x, int& y) {
        Player* player = running();
        ScreenSelect* screen = player ? player->mScreenSelect : nullptr;
        if (!screen)
            return false;
        x = screen->MouseX;
        y = screen->MouseY;
        return true;
    };
    host.activeScene = [running]() -> Orvo::QelFile* {
        Player* player = running();
        ScreenRecord* active = player && player->mScreenSelect ? player->mScreenSelect->ActiveScreen() : nullptr;
        return active ? active->Scene : nullptr;
    };
    host.smallTip = [running]() -> Orvo::Image* {
        Player* player = running();
        return player && player->mScreenSelect ? player->mScreenSelect->SmallTipImage : nullptr;
    };
    // Sounds need only the application, so they play without a running game too.
    host.playSound = [](const char* name, float volMin, float volMax) {
        return TheGameApp && name && TheGameApp->PlaySound(name, volMin, volMax);
    };
    return host;
}

void InstallSceneSounds()
{
    Orvo::SetSceneSoundPlayer(
        [](const char* name) { return TheGameApp && name && TheGameApp->PlaySound(name, 1.0f, 1.0f); });
}

void InstallEffectHooks()
{
    Orvo::SetEffectHost(MakeEffectHost([]() -> Player* {
        // The menu keeps its game as a general listener; the cast yields null for one that is not
        // a Player, which the host treats as no game.
        MainMenu* menu = TheGameApp && TheGameApp->mBoard ? TheGameApp->mBoard->GetMainMenu() : nullptr;
        return menu ? dynamic_cast<Player*>(menu->mPlayer) : nullptr;
    }));
}
