/*
 * Gives the Intro code access to the running game through a table of function pointers.
 * InstallCutsceneHooks fills the table and hands it to Intro::SetGameHooks. One hook finds the
 * running ScreenSelect, and the others take such a pointer and accept null, so they can be called
 * when no game is running.
 */
#include "game/script/CutsceneHooks.h"

#include "game/scene/QelFile.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"

#include <vector>

namespace {

ScreenSelect* RunningScreen()
{
    MainMenu* menu = TheGameApp && TheGameApp->mBoard ? TheGameApp->mBoard->GetMainMenu() : nullptr;
    // The cast gives null when the menu's player is of another type, which then counts as no
    // running game.
    auto* player = menu ? dynamic_cast<Player*>(menu->mPlayer) : nullptr;
    return player ? player->mScreenSelect : nullptr;
}

bool HasLocation(ScreenSelect* screen, const Orvo::QelFile* scene)
{
    return screen && screen->FindScreenByScene(scene) >= 0;
}

bool RunInitAction(ScreenSelect* screen, const Orvo::QelFile* scene, const std::string& action)
{
    Player* player = screen ? screen->ThePlayer : nullptr;
    if (!player)
        return false;
    std::vector<ScriptItem>* items = nullptr;
    if (scene) {
        // A scene that no screen holds ends the call with false. With a null scene the item list
        // stays null and FindItem is called without a particular screen's items.
        const int index = screen->FindScreenByScene(scene);
        if (index < 0)
            return false;
        items = &screen->Screens[static_cast<size_t>(index)].Items;
    }
    ScriptItem* init = player->FindItem("INIT", items);
    const int a = init ? init->FindAction(action) : -1;
    if (a < 0)
        return false;
    // A copy: the commands may rebuild the lists while they run.
    const std::vector<ScriptCommand> commands = init->actions[static_cast<size_t>(a)].commands;
    player->RunCommands(commands, init, false);
    // True means that the action was found and its commands were passed on, not that they
    // succeeded.
    return true;
}

Orvo::QelFile* ActiveScene(ScreenSelect* screen)
{
    ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
    return active ? active->Scene : nullptr;
}

void DrawWeather(ScreenSelect* screen, Orvo::Graphics* g)
{
    if (screen)
        screen->SetupWeather(g, -1);
}

} // namespace

void InstallCutsceneHooks()
{
    Intro::GameHooks hooks{};
    hooks.runningScreen = RunningScreen;
    hooks.hasLocation = HasLocation;
    hooks.runInitAction = RunInitAction;
    hooks.activeScene = ActiveScene;
    hooks.drawWeather = DrawWeather;
    Intro::SetGameHooks(hooks);
}
