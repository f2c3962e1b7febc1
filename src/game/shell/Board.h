// The game's root widget once the title screen is gone: it covers the 1280 x 800 board space,
// takes every input, update and draw step and passes them on to the root screen, and owns the
// music manager, the screen transition and the cursor scene the game's mouse cursor comes from.
#pragma once

#include <cstdint>

#include "widgets/ButtonListener.h"
#include "widgets/Widget.h"

class CEventListener;
class FrameLook;
class GameApp;
class MainMenu;
class MusicHost;
class MusicManager;
class ScreenTransition;

namespace Orvo {
class QelFile;
class SceneObject;
} // namespace Orvo

class Board : public Orvo::Widget, public Orvo::ButtonListener {
public:
    explicit Board(GameApp* app);
    ~Board() override;

    void AddedToManager(Orvo::WidgetManager* manager) override { Orvo::Widget::AddedToManager(manager); }
    void RemovedFromManager(Orvo::WidgetManager* manager) override { Orvo::Widget::RemovedFromManager(manager); }
    void Update() override;
    void UpdateF(float frame) override;
    void Draw(Orvo::Graphics* g) override;
    void KeyChar(char c) override;
    void KeyDown(int keyCode) override;
    void KeyUp(int keyCode) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void OnButtonClick(int id) override { (void)id; }

    void SetPaused(bool paused);
    bool IsPaused() const { return mPaused > 0; }
    void SetCursor(const char* name);
    void SetCursorObject(Orvo::SceneObject* cursor);
    void OnExit();

    // The root screen as the main menu; null when it is some other screen or none.
    MainMenu* GetMainMenu() const;

    // What the board draws over its root screen (the cursor); false while that is not known or
    // moves by itself (a message box, the pause veil, an animated cursor).
    bool AddLook(FrameLook& look) const;

    bool IsTransitionActive();
    void StartTransition(CEventListener* outgoing);

    // The system cursor shape a cursor object stands for while custom cursors are off: an id of
    // the executable's cursor resources, or 0 for the hand and IDC_ARROW for any other name.
    static uintptr_t SystemCursorIdFor(const char* objectName);
    // The frame's dt in ticks from the elapsed milliseconds, falling back on the framework's
    // update amount after a long gap or none.
    static float FrameDt(uint32_t elapsedMs, float frame);

    GameApp* mApp;
    int mPaused = 0;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    Orvo::SceneObject* mCursorObject = nullptr;
    Orvo::QelFile* mCursorScene = nullptr;
    // The root screen: the main menu, made with the board and kept for the run.
    CEventListener* mMainMenu = nullptr;
    MusicHost* mMusicHost = nullptr;
    MusicManager* mMusicManager = nullptr;
    ScreenTransition* mTransition = nullptr;
};

// The millisecond count of the previous fractional update of the board, 0 at program start.
extern uint32_t gBoardLastFrameTime;
