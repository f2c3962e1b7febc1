// Framework dialogs made and placed by the application through the widget tree bridge.
#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <filesystem>

#include "app/OrvoAppBase.h"
#include "app/AppDisplay.h"
#include "platform/Caret.h"
#include "platform/Clock.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "widgets/DemoDialogs.h"
#include "widgets/Dialog.h"
#include "widgets/EditWidget.h"
#include "widgets/ListWidget.h"
#include "graphics/Font.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetTreeBridge.h"

namespace AppDialogTest {

using namespace Orvo;

namespace {

// Its pump step runs one scripted action, then the deferred deletions of that step's level, as
// the real pump does after an update.
class BridgeApp : public OrvoAppBase {
public:
    WidgetTreeBridge* mBridge = new WidgetTreeBridge(this);
    std::vector<std::function<void()>> mSteps;
    size_t mNext = 0;
    std::vector<int> mClicks;
    bool mKillOnClick = false;

    BridgeApp()
    {
        SetWidgetManager(mBridge);
        mWidth = 1280;
        mHeight = 800;
        mBridge->SetMouseMapping(AppRect{0, 0, 1280, 800}, AppRect{0, 0, 1280, 800});
    }
    bool PumpStep(bool* updated) override
    {
        if (updated)
            *updated = false;
        if (mNext >= mSteps.size())
            return false;
        ++mPumpDepth;
        mSteps[mNext++]();
        ProcessSafeDeletes();
        --mPumpDepth;
        return true;
    }
    void OnButtonClick(int id) override
    {
        mClicks.push_back(id);
        if (mKillOnClick)
            KillDialog(id % 1000);
    }
    void Click(Widget* w)
    {
        int x = w->mX + w->mWidth / 2, y = w->mY + w->mHeight / 2;
        // Pressed first: a move while pressed marks the button hovered.
        mBridge->MouseDown(x, y, 1);
        mBridge->MouseMove(x, y);
        mBridge->MouseUp(x, y, 1);
    }
};

struct AppDialogThroughBridge : ::testing::Test {
    void SetUp() override
    {
        Platform::Startup(Platform::BackendKind::Headless);
        Platform::SetVirtualClock(100000);
    }
};

} // namespace

TEST_F(AppDialogThroughBridge, PlacedModalAndRemovedWithItsButtons)
{
    BridgeApp app;
    WidgetManager* manager = app.mBridge->GetManager();
    Dialog* dialog = app.DoDialog(5, true, "Question", "Keep the new settings?", "", Dialog::BUTTONS_YES_NO);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mX, 320);
    EXPECT_EQ(dialog->mY, 160);
    EXPECT_EQ(dialog->mWidth, 640);
    EXPECT_EQ(dialog->mHeight, dialog->GetPreferredHeight(640));
    EXPECT_TRUE(manager->HasWidget(dialog));
    EXPECT_TRUE(manager->HasWidget(dialog->mYesButton));

    struct Case {
        bool yes;
        int event;
    } cases[] = {{true, 2005}, {false, 3005}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        app.mClicks.clear();
        app.Click(c.yes ? dialog->mYesButton : dialog->mNoButton);
        EXPECT_EQ(app.mClicks, std::vector<int>{c.event});
        EXPECT_EQ(dialog->mResult, c.yes ? 1000 : 1001);
    }

    EXPECT_TRUE(app.KillDialog(5));
    EXPECT_FALSE(manager->HasWidget(dialog));
    EXPECT_FALSE(manager->HasWidget(dialog->mYesButton));
    EXPECT_FALSE(manager->HasWidget(dialog->mNoButton));
    EXPECT_EQ(app.GetDialog(5), nullptr);
    app.ProcessSafeDeletes();
}

// A modal dialog keeps input from what lies below until it is killed.
TEST_F(AppDialogThroughBridge, ModalBarrierLastsUntilTheKill)
{
    BridgeApp app;
    Dialog* below = app.DoDialog(1, false, "", "Below", "OK", Dialog::BUTTONS_FOOTER);
    ASSERT_NE(below, nullptr);
    below->Resize(0, 0, 200, 100);
    Dialog* modal = app.DoDialog(2, true, "", "On top", "", Dialog::BUTTONS_OK_CANCEL);
    ASSERT_NE(modal, nullptr);
    app.Click(below->mYesButton);
    EXPECT_TRUE(app.mClicks.empty());
    app.KillDialog(2);
    app.Click(below->mYesButton);
    EXPECT_EQ(app.mClicks, std::vector<int>{2001});
    app.KillDialog(1);
    app.ProcessSafeDeletes();
}

// The listener kills the dialog from inside the waiting loop's own step; the wait still reads a
// live dialog and answers the click.
TEST_F(AppDialogThroughBridge, WaitingSurvivesAKillInsideTheStep)
{
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        BridgeApp app;
        app.mRunning = running;
        app.mKillOnClick = true;
        Dialog* dialog = app.DoDialog(7, true, "", "Sure?", "", Dialog::BUTTONS_YES_NO);
        ASSERT_NE(dialog, nullptr);
        app.mSteps.push_back([] {});
        app.mSteps.push_back([&] { app.Click(dialog->mNoButton); });
        // Run from inside a main-loop step when running, else from outside any step.
        if (running)
            ++app.mPumpDepth;
        EXPECT_EQ(dialog->WaitForResult(true), 1001);
        EXPECT_EQ(app.mClicks, std::vector<int>{3007});
        EXPECT_EQ(app.GetDialogCount(), 0);
        if (running)
            --app.mPumpDepth;
        app.ProcessSafeDeletes();
        EXPECT_TRUE(app.mSafeDeleteList.empty());
        app.mRunning = false;
    }
}

namespace {

// A demo being played, with the real widget tree, so the playback dialogs can be worked.
struct PlaybackApp : BridgeApp {
    PlaybackApp()
    {
        mProductName = "AppDemoDialogs";
        std::filesystem::create_directories(std::filesystem::path(GetSettingsPath()).parent_path());
        mPlayingDemo = true;
        mDemoTotalUpdates = 20000;
        mUpdateStep = 10;
        mUpdateCount = 100;
        // The game's board holds the keys; the replay's recorded keys go there.
        mBridge->GetManager()->AddWidget(&mBoard);
        mBridge->GetManager()->SetFocus(&mBoard);
    }
    ~PlaybackApp() override { mBridge->GetManager()->RemoveWidget(&mBoard); }
    bool BoardHasFocus() { return mBridge->GetManager()->mFocusWidget == &mBoard; }
    Widget mBoard;
    Widget* Shown(int id) { return mBridge->AsWidget(GetDialog(id)); }
    // A key pressed on the window, as the window procedure gets it, then the queue worked as a
    // pump step does.
    void Press(int key, char typed)
    {
        WindowProc(nullptr, WM_KEYDOWN, WPARAM(key), 0);
        if (typed)
            WindowProc(nullptr, WM_CHAR, WPARAM(static_cast<unsigned char>(typed)), 0);
        WindowProc(nullptr, WM_KEYUP, WPARAM(key), 0);
        ProcessDeferredMessages(false);
        ProcessSafeDeletes();
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            Press(c == ':' ? VK_OEM_1 : std::toupper(static_cast<unsigned char>(c)), c);
    }
};

} // namespace

TEST_F(AppDialogThroughBridge, JumpToTimeTakesATimeBeforeTheEndAndKeepsIt)
{
    struct Case {
        const char* typed;
        bool ok;
        int target; // the jump target afterwards
        const char* kept;
    } cases[] = {
        {"1:30", true, 20000 - 91 * 100, "1:30"},
        {"0:10", true, 20000 - 11 * 100, "0:10"},
        {"1:00:00", true, 20000 - 3601 * 100, "1:00:00"},
        {"5", false, 0, "earlier"}, // cancelled: no jump, nothing kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        PlaybackApp app;
        app.RegistryWriteString("DemoJumpTime", "earlier");
        app.DemoPlaybackChar('J');
        auto* dialog = static_cast<DemoJumpDialog*>(app.GetDialog(OrvoAppBase::kDemoJumpDialogId));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->mHeader, "Jump To Time");
        EXPECT_EQ(dialog->mEdit->mText, "earlier") << "the last time entered is offered again";
        EXPECT_TRUE(dialog->mEdit->HasSelection());
        EXPECT_TRUE(app.DemoDialogOpen());
        EXPECT_FALSE(app.TryUpdateFrame()) << "the replay holds while the dialog is open";
        EXPECT_EQ(app.mUpdateCount, 100);

        dialog->mEdit->SetText(c.typed);
        app.Click(c.ok ? static_cast<Widget*>(dialog->mYesButton) : dialog->mNoButton);
        app.ProcessSafeDeletes();
        EXPECT_EQ(app.mDemoJumpTarget, c.target);
        EXPECT_FALSE(app.DemoDialogOpen());
        std::string kept;
        app.RegistryReadString("DemoJumpTime", kept);
        EXPECT_EQ(kept, c.kept);
    }
}

TEST_F(AppDialogThroughBridge, MarkerListOffersTheMarkersAheadAndJumpsOnADoubleClick)
{
    PlaybackApp app;
    app.mDemoMarkers = {{"start", 50}, {"cave", 5000}, {"end", 19000}};
    app.DemoPlaybackChar('l');
    auto* dialog = static_cast<DemoMarkerDialog*>(app.GetDialog(OrvoAppBase::kDemoMarkerDialogId));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->mHeader, "Marker List");
    // Each with the time from the marker to the end of the demo.
    EXPECT_EQ(dialog->mMarkers, (std::vector<std::pair<std::string, int>>{{"cave (00:02:30)", 5000},
                                                                          {"end (00:00:10)", 19000}}));
    ASSERT_NE(dialog->mList, nullptr) << "no system font for the list";
    ASSERT_EQ(dialog->mList->GetLineCount(), 2);
    EXPECT_EQ(dialog->mList->GetStringAt(1), "end (00:00:10)");

    // A single click only selects; a double click on the second line jumps to its update.
    ListWidget* list = dialog->mList;
    const int x = list->mX + 20, y = list->mY + list->mFont->GetHeight() * 3 / 2 + 2;
    app.mBridge->MouseMove(x, y);
    // The hovered line follows a move in the list's own coordinates.
    list->MouseMove(x - list->mX, y - list->mY);
    app.mBridge->MouseDown(x, y, 1);
    app.mBridge->MouseUp(x, y, 1);
    EXPECT_EQ(app.mDemoJumpTarget, 0);
    app.mBridge->MouseDown(x, y, 2);
    app.mBridge->MouseUp(x, y, 2);
    app.ProcessSafeDeletes();
    EXPECT_EQ(app.mDemoJumpTarget, 19000);
    EXPECT_FALSE(app.DemoDialogOpen());
}

// Typed on the window as a developer types: the key that opens the dialog is not its first
// character, so "j" then "1:30" is a minute and a half.
TEST_F(AppDialogThroughBridge, JumpToTimeTypedOnTheWindowTakesOnlyTheTime)
{
    for (const char* opener : {"j", "J"}) {
        SCOPED_TRACE(opener);
        PlaybackApp app;
        app.RegistryWriteString("DemoJumpTime", "earlier");
        app.Type(opener);
        auto* dialog = static_cast<DemoJumpDialog*>(app.GetDialog(OrvoAppBase::kDemoJumpDialogId));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->mEdit->mText, "earlier");
        app.Type("1:30");
        EXPECT_EQ(dialog->mEdit->mText, "1:30");
        app.Press(VK_RETURN, '\r');
        EXPECT_FALSE(app.DemoDialogOpen());
        EXPECT_EQ(app.mDemoJumpTarget, 20000 - 91 * 100);
        EXPECT_TRUE(app.BoardHasFocus()) << "the replay's keys would go nowhere";
    }
}

namespace {

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) { return DefWindowProcA(hwnd, message, w, l); }

// The place the desktop was given for typed text, "none" while there is none.
std::string TextInputPlace(HWND mainWindow)
{
    HWND window = nullptr;
    RECT place;
    if (!Platform::HeadlessTextInputPlace(window, place))
        return "none";
    return std::string(window == mainWindow ? "" : "another window ") + std::to_string(place.left) + "," +
           std::to_string(place.top) + " " + std::to_string(place.right - place.left) + "x" +
           std::to_string(place.bottom - place.top);
}

std::string At(const Point& p) { return std::to_string(p.mX) + "," + std::to_string(p.mY) + " 0x0"; }

} // namespace

// With a touch screen the desktop is a tablet: while "Jump To Time" has the keys, the system
// caret of the main window sits at its text field, where the pen input panel looks for it. It
// stays at the field while the time is typed, goes with the field when the dialog is dragged,
// and is gone once the dialog closes. Without a touch screen the desktop hears nothing of it.
TEST_F(AppDialogThroughBridge, JumpToTimeOnATabletPutsTheSystemCaretAtItsField)
{
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = &MainWindowProc;
    windowClass.lpszClassName = "CaretMainWindow";
    RegisterClassA(&windowClass);
    struct TouchScreens {
        explicit TouchScreens(int count) { Platform::SetHeadlessTouchScreens(count); }
        ~TouchScreens() { Platform::SetHeadlessTouchScreens(0); }
    };
    for (int screens : {1, 0}) {
        SCOPED_TRACE(screens);
        const bool tablet = screens > 0;
        TouchScreens touch(screens);
        PlaybackApp app;
        EXPECT_EQ(app.mTabletPC, tablet);
        EXPECT_EQ(app.mFlipAllowed, !tablet);
        app.mHWnd = CreateWindowExA(0, "CaretMainWindow", "Game", WS_POPUP, 0, 0, 1280, 800, nullptr);
        ASSERT_NE(app.mHWnd, nullptr);

        app.Type("j");
        auto* dialog = static_cast<DemoJumpDialog*>(app.GetDialog(OrvoAppBase::kDemoJumpDialogId));
        ASSERT_NE(dialog, nullptr);
        EditWidget* field = dialog->mEdit;
        ASSERT_EQ(app.mBridge->GetManager()->mFocusWidget, field);
        // The field takes the keys before the dialog is placed; each update puts the caret
        // where the field is.
        app.mBridge->UpdateTick();
        const std::string opened = At(field->GetAbsPos());
        EXPECT_EQ(TextInputPlace(app.mHWnd), tablet ? opened : "none");

        app.Type("1:30");
        app.mBridge->UpdateTick();
        EXPECT_EQ(TextInputPlace(app.mHWnd), tablet ? opened : "none") << "typing leaves it at the field";

        // Dragged by its header to the lower left.
        const int fromX = dialog->mX + 30, fromY = dialog->mY + 6;
        app.mBridge->MouseMove(fromX, fromY);
        app.mBridge->MouseDown(fromX, fromY, 1);
        app.mBridge->MouseMove(fromX - 200, fromY + 150);
        app.mBridge->MouseUp(fromX - 200, fromY + 150, 1);
        const std::string dragged = At(field->GetAbsPos());
        ASSERT_NE(dragged, opened) << "the dialog did not move";
        app.mBridge->UpdateTick();
        EXPECT_EQ(TextInputPlace(app.mHWnd), tablet ? dragged : "none") << "the next update follows the field";

        app.Press(VK_RETURN, '\r');
        EXPECT_FALSE(app.DemoDialogOpen());
        EXPECT_EQ(app.mDemoJumpTarget, 20000 - 91 * 100);
        EXPECT_EQ(TextInputPlace(app.mHWnd), "none") << "the keys went back to the board";
        POINT p;
        EXPECT_FALSE(GetCaretPos(&p)) << "the caret was destroyed";
        DestroyWindow(app.mHWnd);
        app.mHWnd = nullptr;
    }
    UnregisterClassA("CaretMainWindow");
}

// Escape on either playback dialog does what its Cancel or Close does: the dialog goes, nothing
// is jumped to or kept, and the replay runs on with the keys back where they were.
TEST_F(AppDialogThroughBridge, EscapeCancelsEitherPlaybackDialog)
{
    for (const char* opener : {"j", "l"}) {
        SCOPED_TRACE(opener);
        PlaybackApp app;
        app.mDemoMarkers = {{"cave", 5000}};
        app.RegistryWriteString("DemoJumpTime", "earlier");
        app.Type(opener);
        ASSERT_TRUE(app.DemoDialogOpen());
        app.Type("3");
        app.Press(VK_ESCAPE, 27);
        EXPECT_FALSE(app.DemoDialogOpen());
        EXPECT_EQ(app.mDemoJumpTarget, 0);
        EXPECT_TRUE(app.BoardHasFocus()) << "the replay's keys would go nowhere";
        std::string kept;
        app.RegistryReadString("DemoJumpTime", kept);
        EXPECT_EQ(kept, "earlier");
        // The playback keys work again.
        app.Type("0");
        EXPECT_EQ(app.mDemoJumpTarget, 20000);
    }
}

}  // namespace AppDialogTest
