// A puzzle host for tests that answers every question as a game with nothing to say would: no
// flags, no sounds, the text id itself, no coins, the easy difficulty, no to every message box.
// A test's host overrides only what it records or sets up. QuietScreenHooks: no message box, no
// HUD panel.
#pragma once

#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/PuzzleHost.h"

#include <functional>
#include <string>

struct QuietPuzzleHost : PuzzleHost {
    void RunInitAction(const std::string&) override {}
    bool ExecuteCommand(int, const std::string&) override { return false; }
    bool PlaySound(const std::string&, float, float, bool, bool, bool) override { return false; }
    std::string GetString(const std::string& id) override { return id; }
    void ShowTopMessage(const std::string&, float) override {}
    void SetCursor(const std::string&) override {}
    bool IsActiveScreen(const std::string&) override { return false; }
    void VisitAchievementPopupTimes(int, const std::function<void(float& time)>&) override {}
    int GetCoins() override { return 0; }
    void SetCoins(int) override {}
    void ShowTooltip(const std::string&, int, int) override {}
    void DrawTooltip(Orvo::Graphics*) override {}
    void DrawTopMessage(Orvo::Graphics*) override {}
    int DoMessageBox(const std::string&, const std::string&, bool, bool, bool, bool) override { return 0; }
    int GetDifficulty() override { return 0; }
};

struct QuietScreenHooks : PuzzleScreenHooks {
    bool MessageOpen() override { return false; }
    void ShowMessage(const std::string&) override {}
    bool GetPanelY(float&) override { return false; }
    bool IsOverPanel(int, int) override { return false; }
};
