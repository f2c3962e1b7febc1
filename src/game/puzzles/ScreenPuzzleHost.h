// The puzzles' host in the running game: reports into the active location's scripts, script
// conditions and flags, sounds and texts, the pointer, and the in-game screen's banner, tooltip,
// message boxes, HUD panel and achievement popups, with the difficulty and the coins of the
// current profile. It finds the in-game screen anew on every call; while no game runs a request
// does nothing and a question gets the harmless answer (false, no coins, the text id itself,
// the easy difficulty, no to a message box), which makes one that finds no screen the idle host.
#pragma once

#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/PuzzleHost.h"

#include <functional>
#include <string>

class ScreenSelect;

class ScreenPuzzleHost : public PuzzleHost, public PuzzleScreenHooks {
public:
    // Finds the in-game screen of the running game, null when none.
    using ScreenFinder = std::function<ScreenSelect*()>;

    // Without a finder: the game that the application's main menu runs.
    explicit ScreenPuzzleHost(ScreenFinder finder = ScreenFinder());

    void RunInitAction(const std::string& action) override;
    bool ExecuteCommand(int code, const std::string& argument) override;
    bool PlaySound(const std::string& name, float volMin, float volMax, bool release, bool loop,
                   bool musicVolume) override;
    std::string GetString(const std::string& id) override;
    void ShowTopMessage(const std::string& text, float seconds) override;
    void SetCursor(const std::string& name) override;
    bool IsActiveScreen(const std::string& name) override;
    void VisitAchievementPopupTimes(int index, const std::function<void(float& time)>& visit) override;
    int GetCoins() override;
    void SetCoins(int coins) override;
    void ShowTooltip(const std::string& text, int x, int y) override;
    void DrawTooltip(Orvo::Graphics* g) override;
    void DrawTopMessage(Orvo::Graphics* g) override;
    int DoMessageBox(const std::string& text, const std::string& header, bool twoButtons, bool creditsMode,
                     bool yesNo, bool extrasMenu) override;
    int GetDifficulty() override;

    bool MessageOpen() override;
    void ShowMessage(const std::string& text) override;
    bool GetPanelY(float& y) override;
    bool IsOverPanel(int x, int y) override;

    // The in-game screen of the application's running game, null when none.
    static ScreenSelect* RunningScreen();

private:
    ScreenSelect* Screen() const;

    ScreenFinder mFinder;
};

// Makes one host for the program's lifetime and installs it for every puzzle.
void InstallScreenPuzzleHost();
