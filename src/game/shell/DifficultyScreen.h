// The difficulty screen: three levels as check boxes and OK. A click on a level writes it into
// the current profile's record at once; OK only closes. It always runs modally.
#pragma once

#include <string>

#include "game/shell/MenuFrame.h"

struct ProfileRecord;

class Difficulty : public MenuFrame {
public:
    enum Result { kResultOk = 1 };
    static constexpr int kLevels = 3;

    // record: the current profile's record, changed in place.
    Difficulty(GameApp* app, ProfileRecord* record);
    ~Difficulty() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseUp(int x, int y, int clickCount) override;

    ProfileRecord* mRecord;
    int mLabelOffsetY = -5;
    int mLabelOffsetX = 5;
    int mTitleDrop = 20;

protected:
    int ResultForButton(const std::string& stem) override { return stem == "ok" ? kResultOk : -1; }
    void DrawTexts(Orvo::Graphics* g) override;

private:
    void ShowLevel(int level);
    // The level (0 to 2) whose box or tick the object is, -1 for none.
    int LevelOf(int objectIndex) const;
};

extern Difficulty* ActiveDifficultyDialog;
bool IsDifficultyDialogOpen();
// Runs the screen modally on the main menu's current record; its result, or -1 without
// opening when one is already open.
int RunDifficultyDialog();
int RunDifficultyDialog(ProfileRecord* record);
