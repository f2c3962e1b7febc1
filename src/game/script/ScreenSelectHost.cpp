/*
 * Answers the script engine's questions about locations by passing them to the ScreenSelect that
 * the bound Player holds, looked up again on each call so that a reset leaves no stale pointer
 * here. Without a player or a screen, the queries give null, zero, false or -1. ResetScreens has
 * to come before AddScreen when the player has no in-game screen yet.
 */
#include "game/script/ScreenSelectHost.h"

#include "game/scene/QelFile.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/shell/GameApp.h"

ScreenSelect* ScreenSelectHost::Screen() const
{
    return mPlayer ? mPlayer->mScreenSelect : nullptr;
}

void ScreenSelectHost::StartTransition()
{
    if (mPlayer && mPlayer->mApp)
        mPlayer->mApp->StartTransition(mPlayer);
}

void ScreenSelectHost::ResetScreens()
{
    if (!mPlayer)
        return;
    // The player's pointer is null while the new screen is being constructed, so code reached from
    // that constructor cannot follow it to the deleted one.
    delete mPlayer->mScreenSelect;
    mPlayer->mScreenSelect = nullptr;
    auto* screen = new ScreenSelect(mPlayer->mApp, mPlayer);
    screen->ItemsScene = new Orvo::QelFile(mPlayer->mApp, "Items", false);
    mPlayer->mScreenSelect = screen;
}

bool ScreenSelectHost::HasScreens() const
{
    return Screen() != nullptr;
}

bool ScreenSelectHost::AddScreen(const std::string& name)
{
    ScreenSelect* screen = Screen();
    return screen && screen->AddScreen(name.c_str(), "") != nullptr;
}

int ScreenSelectHost::ScreenCount() const
{
    ScreenSelect* screen = Screen();
    return screen ? static_cast<int>(screen->Screens.size()) : 0;
}

std::vector<ScriptItem>* ScreenSelectHost::ScreenItems(int screenIndex)
{
    ScreenSelect* screen = Screen();
    if (!screen || screenIndex < 0 || screenIndex >= static_cast<int>(screen->Screens.size()))
        return nullptr;
    return &screen->Screens[screenIndex].Items;
}

Orvo::QelFile* ScreenSelectHost::ScreenScene(int screenIndex)
{
    ScreenSelect* screen = Screen();
    if (!screen || screenIndex < 0 || screenIndex >= static_cast<int>(screen->Screens.size()))
        return nullptr;
    return screen->Screens[screenIndex].Scene;
}

int ScreenSelectHost::FindScreenIndex(const std::string& name) const
{
    ScreenSelect* screen = Screen();
    return screen ? screen->FindScreenIndex(name) : -1;
}

int ScreenSelectHost::ActiveScreenIndex() const
{
    ScreenSelect* screen = Screen();
    // A stored ID counts only while ActiveScreen() finds a record for it.
    return screen && screen->ActiveScreen() ? screen->ActiveScreenID : -1;
}
