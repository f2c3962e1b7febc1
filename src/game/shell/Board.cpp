/*
 * Runs the top level of the game window: it builds the cursor scene, the music manager, the screen
 * transition and the main menu, then passes time, drawing and input on to them. UpdateF advances
 * these parts by measured time, while Update sets the system pointer and asks for a redraw. Draw
 * paints the menu, an open message box, the pause veil and the game's own cursor, in that order.
 * Mouse and key presses go to the message box while one is open, otherwise to the menu. The mouse
 * handlers store the pointer position that Draw and AddLook use for the cursor.
 */
#include "game/shell/Board.h"

#include <cstring>

#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "game/shell/CEventListener.h"
#include "game/shell/FrameLook.h"
#include "game/shell/GameApp.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MessageBox.h"
#include "game/shell/MusicManager.h"
#include "game/shell/ScreenTransition.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "widgets/WidgetManager.h"

using namespace Orvo;

// Time of the latest UpdateF call. It starts at 0, so the first gap is the whole millisecond
// counter, which FrameDt replaces by the nominal step once it exceeds ten seconds.
uint32_t gBoardLastFrameTime = 0;

namespace {

// The cursor id the framework keeps while the game draws its own cursor.
constexpr int kGameCursorId = 11;
constexpr int kPauseVeilAlpha = 200;
constexpr int kPauseTextBaseline = 400;

struct CursorResource {
    const char* name;
    uintptr_t id;
};

// Cursor resources built into the executable, by the cursor object they stand for.
constexpr CursorResource kCursorResources[] = {
    {"up", 102},      {"down", 103},    {"left", 104},      {"right", 105},   {"rightup", 106},
    {"leftup", 107},  {"leftdown", 108}, {"rightdown", 109}, {"magnify", 110},
};

// What the music manager reads of the game: the game's own levels, from the main menu whether a
// game runs or the menu holds its video, and the rest from the running game itself.
class BoardMusicHost : public MusicHost {
public:
    explicit BoardMusicHost(GameApp* app) : mApp(app) {}
    float GetMusicLevel() override { return mApp->mGameMusicVolume; }
    float GetEnvironmentLevel() override { return mApp->mEnvironmentVolume; }
    bool IsGameRunning() override
    {
        MainMenu* menu = mApp->mBoard ? mApp->mBoard->GetMainMenu() : nullptr;
        return menu && menu->IsGameRunning();
    }
    bool MenuHoldsVideo() override
    {
        MainMenu* menu = mApp->mBoard ? mApp->mBoard->GetMainMenu() : nullptr;
        return menu && !menu->IsGameRunning() && menu->mIntro;
    }
    bool IsScreenFading() override
    {
        GameMusicState* game = RunningGame();
        return game && game->IsScreenFading();
    }
    bool IsTalkShowing() override
    {
        GameMusicState* game = RunningGame();
        return game && game->IsTalkShowing();
    }
    int GetLocationDrone() override
    {
        GameMusicState* game = RunningGame();
        // -1 stands for no running game, since 0 could be taken for a real answer.
        return game ? game->GetLocationDrone() : -1;
    }
    bool GetPlayingVideo(int& track, int*& musicStarted) override
    {
        GameMusicState* game = RunningGame();
        // Without a running game the result is false and both output arguments are left as they
        // were, so the caller may read them only after true.
        return game && game->GetPlayingVideo(track, musicStarted);
    }

private:
    // The game the menu runs answers for itself when it is one (the game layer's player is).
    GameMusicState* RunningGame()
    {
        MainMenu* menu = mApp->mBoard ? mApp->mBoard->GetMainMenu() : nullptr;
        // The cast gives null both for a missing player and for one that does not implement
        // GameMusicState, so the callers need a single test.
        return menu ? dynamic_cast<GameMusicState*>(menu->mPlayer) : nullptr;
    }

    GameApp* mApp;
};

} // namespace

Board::Board(GameApp* app) : mApp(app)
{
    mCursorScene = new QelFile(app, "cursors", true);
    for (SceneObject* object : mCursorScene->objects) {
        if (object->track) {
            object->track->playing = true;
            object->track->loop = true;
            object->track->crossFade = false;
        }
    }
    mCursorObject = mCursorScene->FindObject("cursor");
    // Set before the parts below are built: BoardMusicHost reaches the menu through mBoard, and
    // the menu is handed only the application.
    app->mBoard = this;
    mMusicHost = new BoardMusicHost(app);
    mMusicManager = new MusicManager(app, mMusicHost);
    mTransition = new ScreenTransition(app);
    // The menu registers itself as the board's root screen.
    new MainMenu(app);
}

Board::~Board()
{
    // The menu goes first, while the parts its screens may use still exist. The music manager goes
    // before the host, whose pointer it was given.
    delete mMainMenu;
    delete mMusicManager;
    delete mMusicHost;
    delete mTransition;
    delete mCursorScene;
}

float Board::FrameDt(uint32_t elapsedMs, float frame)
{
    // Time is counted in ticks of 10 ms: 16 ms gives 1.6. A gap of 0 or of more than ten seconds,
    // such as 12000 ms after a stall, is replaced by the caller's nominal step, so nothing leaps
    // ahead.
    float dt = static_cast<float>(elapsedMs) * 0.1f;
    if (dt > 1000.0f || dt == 0.0f)
        dt = frame;
    return dt;
}

void Board::UpdateF(float frame)
{
    uint32_t now = timeGetTime();
    // Unsigned difference: a wrap of the millisecond counter still gives the true gap.
    uint32_t elapsed = now - gBoardLastFrameTime;
    // Stored before the pause test, so frames that pass during a pause are not added up into one
    // large step on resuming.
    gBoardLastFrameTime = now;
    float dt = FrameDt(elapsed, frame);
    if (IsPaused())
        return;
    mMusicManager->Update(dt);
    if (mMainMenu)
        mMainMenu->Update(dt);
    mTransition->Update(dt);
    // Tested after the menu's update, so a box that the menu opens in this frame is already
    // advanced in it.
    if (ActiveMessageBox)
        ActiveMessageBox->Update(dt);
    mCursorScene->Update(dt);
}

void Board::Update()
{
    if (mApp->mWindowed) {
        POINT topLeft{0, 0};
        POINT bottomRight{mApp->mWidth, mApp->mHeight};
        ClientToScreen(mApp->mHWnd, &topLeft);
        ClientToScreen(mApp->mHWnd, &bottomRight);
        POINT pointer{0, 0};
        GetCursorPos(&pointer);
        // The client area's corners are in screen coordinates, like the pointer. The right and
        // bottom edges are exclusive, so a pointer at the width itself is outside.
        bool inside = pointer.x >= topLeft.x && pointer.y >= topLeft.y && pointer.x < bottomRight.x &&
                      pointer.y < bottomRight.y;
        // Outside the window or while paused the arrow is shown. Inside, with system cursors in
        // use, nothing is set here and the pointer chosen by SetCursorObject stays.
        if (inside && !IsPaused()) {
            if (mApp->mCustomCursors)
                ::SetCursor(nullptr);
        } else {
            ::SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        }
    } else if (mApp->mCustomCursors) {
        ::SetCursor(nullptr);
    }
    // A paused board asks for no further redraws; SetPaused has already requested the one that
    // shows the veil.
    if (!IsPaused()) {
        Invalidate();
        Widget::Update();
    }
}

void Board::Draw(Graphics* g)
{
    if (mMainMenu)
        mMainMenu->Draw(g);
    MainMenu* menu = GetMainMenu();
    if (menu && menu->mScreenKept) {
        // Everything drawn below is part of the look the menu found unchanged.
        if (mManager)
            mManager->KeepScreen();
        return;
    }
    if (ActiveMessageBox)
        ActiveMessageBox->Draw(g);

    if (IsPaused()) {
        g->SetColor(Color(0, 0, 0, kPauseVeilAlpha));
        g->FillRect(0, 0, mApp->mWidth, mApp->mHeight);
        // Without the font the veil is still drawn, only the text is left out.
        if (FONT_OSPRAVENMEDIUM) {
            g->SetFont(FONT_OSPRAVENMEDIUM);
            g->SetColor(Color(255, 255, 255, 255));
            std::string text = mApp->GetString("PAUSED");
            g->DrawString(text, mApp->mWidth / 2 - FONT_OSPRAVENMEDIUM->StringWidth(text) / 2, kPauseTextBaseline);
        }
    }

    // The game's cursor is drawn only while the system pointer is hidden, so the two are never
    // shown together; the arrow that Update sets outside the window also ends this drawing.
    if (mApp->mCustomCursors && GetCursor() == nullptr) {
        g->SetColor(Color(255, 255, 255, 255));
        g->SetModulateImages(false);
        if (SceneObject* cursor = mCursorObject) {
            // The scene file's placement of a cursor object is its hot-spot offset.
            float x = static_cast<float>(static_cast<int>(mLastMouseX + cursor->homeX));
            float y = static_cast<float>(static_cast<int>(mLastMouseY + cursor->homeY));
            // Every copy of the position is written together, including the track's target below,
            // so none keeps the last frame's place.
            cursor->x = cursor->initX = x;
            cursor->y = cursor->initY = y;
            if (cursor->track) {
                cursor->track->targetX = x;
                cursor->track->targetY = y;
                mCursorScene->DrawTrackedObject(g, cursor, nullptr);
            } else {
                cursor->Draw(g, mCursorScene->atlasImage, mCursorScene);
            }
        }
    }
}

void Board::MouseMove(int x, int y)
{
    // Stored before the event is passed on and also while paused, so the drawn cursor has the
    // current position whichever screen takes the event.
    mLastMouseX = x;
    mLastMouseY = y;
    if (ActiveMessageBox)
        ActiveMessageBox->MouseMove(x, y);
    else if (mMainMenu)
        mMainMenu->MouseMove(x, y);
}

void Board::MouseDrag(int x, int y)
{
    MouseMove(x, y);
}

void Board::MouseDown(int x, int y, int clickCount)
{
    mLastMouseX = x;
    mLastMouseY = y;
    // Clicks are dropped during a pause, but only after the position has been stored; moves are
    // still passed on.
    if (IsPaused())
        return;
    if (ActiveMessageBox)
        ActiveMessageBox->MouseDown(x, y, clickCount);
    else if (mMainMenu)
        mMainMenu->MouseDown(x, y, clickCount);
}

void Board::MouseUp(int x, int y, int clickCount)
{
    mLastMouseX = x;
    mLastMouseY = y;
    if (IsPaused())
        return;
    if (ActiveMessageBox)
        ActiveMessageBox->MouseUp(x, y, clickCount);
    else if (mMainMenu)
        mMainMenu->MouseUp(x, y, clickCount);
}

// An open message box is modal and has no keyboard answer: a key that reached the screens under
// it (Escape opening the in-game options) would stack a second modal screen under the box, whose
// pump then waits on the other's.
void Board::KeyChar(char c)
{
    if (ActiveMessageBox)
        ActiveMessageBox->KeyChar(c);
    else if (mMainMenu)
        mMainMenu->KeyChar(c);
}

void Board::KeyDown(int keyCode)
{
    if (ActiveMessageBox)
        ActiveMessageBox->KeyDown(keyCode);
    else if (mMainMenu)
        mMainMenu->KeyDown(keyCode);
}

void Board::KeyUp(int keyCode)
{
    // Unlike KeyDown this does not stop at a message box, so the screens still learn of the
    // release of a key that was pressed before the box opened.
    if (mMainMenu)
        mMainMenu->KeyUp(keyCode);
}

void Board::SetPaused(bool paused)
{
    if (paused) {
        // Needed here because Update stops invalidating once mPaused is set, and the veil would
        // otherwise wait for some other redraw.
        Invalidate();
        mPaused = 1;
    } else {
        mPaused = 0;
    }
}

void Board::SetCursor(const char* name)
{
    SetCursorObject(mCursorScene->FindObject(name));
}

uintptr_t Board::SystemCursorIdFor(const char* objectName)
{
    // The table's names are lower case, so "LEFT" finds 104. A null name becomes empty, matches
    // nothing and ends as the arrow. 0 is no system id but tells the caller to use the
    // application's hand cursor.
    std::string name = ToLower(objectName ? objectName : "");
    for (const CursorResource& entry : kCursorResources)
        if (name == entry.name)
            return entry.id;
    if (name == "hand")
        return 0;
    return IDC_ARROW;
}

void Board::SetCursorObject(SceneObject* cursor)
{
    SceneObject* previous = mCursorObject;
    mCursorObject = cursor;
    if (mApp->mCustomCursors) {
        mApp->SetCursor(kGameCursorId);
        // The animation restarts only when the cursor changes; restarting it on repeated calls
        // with the same object would hold it at its first frame.
        if (cursor != previous && cursor && cursor->track)
            cursor->track->time = 0.0f;
        return;
    }
    // A null cursor hides the system pointer. With custom cursors the case above returns first,
    // and Draw then has no object to paint.
    if (!cursor) {
        mApp->SetCursor(kGameCursorId);
        ::SetCursor(nullptr);
        return;
    }
    const char* name = mCursorScene->GetName(cursor->nameIndex);
    uintptr_t id = SystemCursorIdFor(name);
    if (id == 0)
        ::SetCursor(mApp->mHandCursor);
    else
        ::SetCursor(LoadCursorA(nullptr, id));
}

MainMenu* Board::GetMainMenu() const
{
    // Null when there is no root screen or when it is not a MainMenu, so callers have to test the
    // result.
    return dynamic_cast<MainMenu*>(mMainMenu);
}

void Board::OnExit()
{
    if (MainMenu* menu = GetMainMenu())
        menu->OnExit();
}

bool Board::AddLook(FrameLook& look) const
{
    // False means the look cannot be summed up. Whatever Draw paints after its mScreenKept test
    // must either be refused here or be added below; otherwise a change in it could be missed and
    // the old picture kept.
    if (ActiveMessageBox || IsPaused() || mApp->mShowFPS)
        return false;
    const bool cursorDrawn = mApp->mCustomCursors && GetCursor() == nullptr;
    // Added even when false, so that the cursor appearing or vanishing counts as a change; its
    // position matters only while it is drawn.
    look.Add(cursorDrawn);
    if (!cursorDrawn)
        return true;
    look.Add(mLastMouseX);
    look.Add(mLastMouseY);
    look.Add(mCursorObject);
    return !mCursorObject || look.AddObject(*mCursorObject);
}

bool Board::IsTransitionActive()
{
    return mTransition && mTransition->IsActive();
}

void Board::StartTransition(CEventListener* outgoing)
{
    if (mTransition)
        mTransition->Start(outgoing, false);
}
