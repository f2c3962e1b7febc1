// The script engine's view of the running game: the locations are the in-game screen's records,
// and a load makes a fresh in-game screen for the Player that owns it.
#pragma once

#include "game/script/ScriptHost.h"

class Player;
class ScreenSelect;

class ScreenSelectHost : public ScriptHost {
public:
    // The player is borrowed; its in-game screen is made and replaced here.
    explicit ScreenSelectHost(Player* player = nullptr) : mPlayer(player) {}
    void SetPlayer(Player* player) { mPlayer = player; }

    void StartTransition() override;
    void ResetScreens() override;
    bool HasScreens() const override;
    bool AddScreen(const std::string& name) override;
    int ScreenCount() const override;
    std::vector<ScriptItem>* ScreenItems(int screenIndex) override;
    Orvo::QelFile* ScreenScene(int screenIndex) override;
    int FindScreenIndex(const std::string& name) const override;
    int ActiveScreenIndex() const override;

private:
    ScreenSelect* Screen() const;

    Player* mPlayer;
};
