/*
 * Gives the name held by the main menu, or an empty string while the app, its board or the menu
 * does not exist.
 */
#include "game/scene/SceneObject.h"

#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/MainMenu.h"

namespace Orvo {

std::string CurrentPlayerName()
{
    MainMenu* menu = TheGameApp && TheGameApp->mBoard ? TheGameApp->mBoard->GetMainMenu() : nullptr;
    return menu ? menu->CurrentName() : std::string();
}

} // namespace Orvo
