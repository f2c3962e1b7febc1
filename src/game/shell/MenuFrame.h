// The common frame of the menu's dialog screens (message box, new profile, profiles, options,
// difficulty): a listener that is also its own scene, whose objects are the dialog's art and
// buttons. It fades in, tracks the object under the pointer, turns a press and release on a
// button into a result and fades out; the owner deletes it once the final result is set.
#pragma once

#include <string>

#include "game/scene/QelFile.h"
#include "game/shell/FrameLook.h"
#include "game/shell/CEventListener.h"
#include "graphics/Color.h"

class GameApp;

class MenuFrame : public CEventListener, public Orvo::QelFile {
public:
    // Fade of a closed screen; 0 is fully visible.
    static constexpr float kFadeClosed = 500.0f;

    MenuFrame(GameApp* app, int typeId, const std::string& sceneName, bool holdHover, bool lookUpAfterPress);
    ~MenuFrame() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override { MouseMove(x, y); }

    int GetFinalResult() const { return mFinalResult; }
    // What the screen's draw reads; false when it is not known (screens with texts of their own
    // tell theirs) or something in it moves by itself.
    virtual bool AddLook(FrameLook& look) const { (void)look; return false; }
    // The alpha every object and text takes for the current fade.
    int FadeAlpha() const { return 255 - static_cast<int>(mFade * 255.0f / kFadeClosed); }
    // Centres the 1024-wide dialog art on the logical screen.
    void PlaceOnScreen();
    // Every button set back to its idle look.
    void ResetButtons();
    // The topmost shown object whose pixel under the screen point is not transparent; -1 for none.
    int FindHovered(int x, int y);
    // The object's pixel under the screen point is not transparent (shown or not).
    bool PointOnObject(int index, int x, int y);
    bool IsObjectShown(const char* name) const;
    void SetObjectShown(const char* name, bool shown);

    // A button's stem from one of its object names ("OK_Pressed copy" -> "OK"), with the look
    // ("_Unpressed", "_Pressed" or "_MouseOn"); false for an object of no button set.
    static bool SplitButtonName(const std::string& objectName, std::string& stem, std::string& look,
                                std::string& suffix);

    // The scene did not load: the screen logs why and closes on its first update instead of
    // waiting for a click on buttons that are not there.
    bool SceneMissing() const { return mSceneMissing; }

    GameApp* mApp;
    int mHovered = -1;
    int mPendingResult = -1;
    int mFinalResult = -1;
    float mFade = kFadeClosed;
    Orvo::Color mTextColor;
    bool mMouseHeld = false;

protected:
    // The result code of the released button's stem; -1 when the stem is no button of this screen.
    virtual int ResultForButton(const std::string& stem) { (void)stem; return -1; }
    // The result a screen closes with when its scene is missing: the choice that changes nothing.
    virtual int ResultWhenSceneMissing() const { return 1; }
    // The screen's texts, drawn over its scene.
    virtual void DrawTexts(Orvo::Graphics* g) { (void)g; }
    // The index of an object of the button set with the look wanted, -1 when there is none.
    int FindButtonObject(const std::string& stem, const std::string& look, const std::string& suffix) const;
    // The frame's own part of the look: its fade, hover, result and scene.
    bool AddFrameLook(FrameLook& look) const;

    // The new-profile and profiles screens hold the hover while the mouse is down.
    bool mHoldHover;
    // The message box, options and difficulty screens look the hovered object up after a press.
    bool mLookUpAfterPress;

private:
    bool mSceneMissing = false;
};
