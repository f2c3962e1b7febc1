/*
 * Answers puzzle requests by finding the in-game screen anew on each call and passing the request
 * to it, its player, its application or the profile. Since no screen pointer is kept, the host can
 * outlive any screen. When a link on the way is null, the request is dropped or gets a neutral
 * answer.
 */
#include "game/puzzles/ScreenPuzzleHost.h"

#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MessageBox.h"
#include "game/shell/ProfileRecord.h"

#include <utility>

ScreenPuzzleHost::ScreenPuzzleHost(ScreenFinder finder) : mFinder(std::move(finder)) {}

ScreenSelect* ScreenPuzzleHost::RunningScreen()
{
    // Follows application, board, menu and player, stopping at the first null. The dynamic_cast
    // also gives null when the menu's player is of another type.
    MainMenu* menu = TheGameApp && TheGameApp->mBoard ? TheGameApp->mBoard->GetMainMenu() : nullptr;
    auto* player = menu ? dynamic_cast<Player*>(menu->mPlayer) : nullptr;
    return player ? player->mScreenSelect : nullptr;
}

ScreenSelect* ScreenPuzzleHost::Screen() const
{
    // A finder has the last word: when it returns null, the running game is not searched, which
    // keeps the idle host idle.
    return mFinder ? mFinder() : RunningScreen();
}

namespace {

// Null when the screen or its player is absent, so callers test only the result.
ProfileRecord* ProfileOf(ScreenSelect* screen)
{
    return screen && screen->ThePlayer ? screen->ThePlayer->Profile() : nullptr;
}

} // namespace

void ScreenPuzzleHost::RunInitAction(const std::string& action)
{
    if (ScreenSelect* screen = Screen())
        screen->RunInitAction(action, false);
}

bool ScreenPuzzleHost::ExecuteCommand(int code, const std::string& argument)
{
    ScreenSelect* screen = Screen();
    if (!screen || !screen->ThePlayer)
        return false;
    return screen->ThePlayer->ExecuteCommand(code, argument, nullptr, nullptr, nullptr, false);
}

bool ScreenPuzzleHost::PlaySound(const std::string& name, float volMin, float volMax, bool release, bool loop,
                                 bool musicVolume)
{
    ScreenSelect* screen = Screen();
    if (!screen || !screen->App)
        return false;
    return screen->App->PlaySound(name.c_str(), volMin, volMax, release, loop, musicVolume);
}

std::string ScreenPuzzleHost::GetString(const std::string& id)
{
    ScreenSelect* screen = Screen();
    // Without a screen the id itself stands in for the text.
    return screen ? screen->GetString(id) : id;
}

void ScreenPuzzleHost::ShowTopMessage(const std::string& text, float seconds)
{
    if (ScreenSelect* screen = Screen())
        screen->ShowTopMessage(text, seconds);
}

void ScreenPuzzleHost::SetCursor(const std::string& name)
{
    ScreenSelect* screen = Screen();
    if (screen && screen->App && screen->App->mBoard)
        screen->App->mBoard->SetCursor(name.c_str());
}

bool ScreenPuzzleHost::IsActiveScreen(const std::string& name)
{
    ScreenSelect* screen = Screen();
    ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
    // The comparison is exact, so the caller must pass the name in the case the record uses.
    return active && active->Name == name;
}

void ScreenPuzzleHost::VisitAchievementPopupTimes(int index, const std::function<void(float& time)>& visit)
{
    ScreenSelect* screen = Screen();
    if (!screen || !visit)
        return;
    // Taken by reference, so that visit changes the time in the popup itself and not in a copy.
    for (AchievementPopup& popup : screen->AchievementPopups)
        if (popup.index == index)
            visit(popup.time);
}

int ScreenPuzzleHost::GetCoins()
{
    ProfileRecord* profile = ProfileOf(Screen());
    return profile ? profile->mCoins : 0;
}

void ScreenPuzzleHost::SetCoins(int coins)
{
    // Without a profile the new amount is dropped, and GetCoins goes on answering 0.
    if (ProfileRecord* profile = ProfileOf(Screen()))
        profile->mCoins = coins;
}

void ScreenPuzzleHost::ShowTooltip(const std::string& text, int x, int y)
{
    if (ScreenSelect* screen = Screen())
        screen->ShowTooltip(text, x, y);
}

void ScreenPuzzleHost::DrawTooltip(Orvo::Graphics* g)
{
    if (ScreenSelect* screen = Screen())
        screen->DrawTooltip(g);
}

void ScreenPuzzleHost::DrawTopMessage(Orvo::Graphics* g)
{
    if (ScreenSelect* screen = Screen())
        screen->DrawTopMessage(g);
}

int ScreenPuzzleHost::DoMessageBox(const std::string& text, const std::string& header, bool twoButtons,
                                   bool creditsMode, bool yesNo, bool extrasMenu)
{
    if (!Screen())
        return 0;
    // The leading :: picks the free function; without it this method would call itself.
    return ::DoMessageBox(text, header, twoButtons, creditsMode, yesNo, extrasMenu);
}

int ScreenPuzzleHost::GetDifficulty()
{
    ProfileRecord* profile = ProfileOf(Screen());
    return profile ? profile->mDifficulty : 0;
}

bool ScreenPuzzleHost::MessageOpen()
{
    ScreenSelect* screen = Screen();
    return screen && screen->MessageOpen;
}

void ScreenPuzzleHost::ShowMessage(const std::string& text)
{
    if (ScreenSelect* screen = Screen())
        screen->ShowMessage(text, false, false, false);
}

bool ScreenPuzzleHost::GetPanelY(float& y)
{
    ScreenSelect* screen = Screen();
    // When there is no panel, y keeps the caller's value.
    if (!screen || !screen->Hud.Panel)
        return false;
    y = screen->Hud.Panel->y;
    return true;
}

bool ScreenPuzzleHost::IsOverPanel(int x, int y)
{
    ScreenSelect* screen = Screen();
    return screen && screen->IsOverPanel(x, y);
}

void InstallScreenPuzzleHost()
{
    // Static because SetPuzzleHost only borrows the pointer, so the host must live on after this
    // call. Calling again installs the same object.
    static ScreenPuzzleHost host;
    SetPuzzleHost(&host);
}
