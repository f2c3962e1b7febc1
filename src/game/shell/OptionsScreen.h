// The options screen: sliders for the music, effects and ambient volumes and the gamma, check
// boxes for full screen, custom cursors and wide screen, and the buttons to the credits (or,
// during a game, the main menu) and the difficulty screen. The volumes and the gamma are the
// game's own settings, written at shutdown; a display change closes the screen at once so its
// owner can open a fresh one at the new size.
#pragma once

#include <string>

#include "game/shell/MenuFrame.h"

class Options : public MenuFrame {
public:
    enum Result { kResultOk = 1, kResultCredits = 2, kResultDifficulty = 3, kResultDisplayChanged = 100 };
    // The knobs' travel in scene pixels.
    static constexpr int kSliderLeft = 284;
    static constexpr int kSliderRight = 733;
    static constexpr int kSliderRange = kSliderRight - kSliderLeft;

    // mode 1: opened during a game (CONTINUE and MAINMENU in place of OK and CREDITS).
    Options(GameApp* app, int mode);
    ~Options() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void KeyChar(char c) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override { MouseMove(x, y); }

    bool mInGame;
    // The scene index of the knob being dragged; -1 for none.
    int mDraggedKnob = -1;
    int mLabelOffsetY = -5;
    int mLabelOffsetX = 5;
    int mTitleDrop = 15;

protected:
    int ResultForButton(const std::string& stem) override;
    void DrawTexts(Orvo::Graphics* g) override;

    // The display's services, through the application.
    virtual bool HasGammaControl();
    virtual void ApplyGamma(float level);
    virtual bool Is3D();
    // A running game lets go of its screen images before the display is made anew.
    virtual void ReleaseGameScreenImages() {}

private:
    void Init();
    void ToggleCheckBox(int pair);
    void ReapplyDisplay(bool force);
    // The check-box pair (1 to 4) the object belongs to, 0 for none.
    int CheckBoxPair(int objectIndex) const;
    float* SettingOfKnob(int objectIndex) const;
};

extern Options* ActiveOptionsDialog;
bool IsOptionsDialogOpen();
// Opens the options screen modally over the game and runs the application's pump until it
// closes; its result, or -1 without opening when one is already open.
int RunOptionsDialog(int mode);
