// The board with a recording screen in place of the main menu: frame timing, the pause and where input goes, and the
// system cursor shapes that stand for cursor objects.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/shell/Board.h"
#include "game/shell/CEventListener.h"
#include "game/shell/GameApp.h"
#include "game/shell/MessageBox.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "support/TestSupport.h"
#include "platform/Cursor.h"
#include "../scene/SceneFixture.h"

namespace BoardTest {

namespace {

class RecordingScreen : public CEventListener {
public:
    explicit RecordingScreen(std::vector<std::string>* log) : CEventListener(7, nullptr), mLog(log) {}
    void MouseMove(int x, int y) override { mLog->push_back("move " + std::to_string(x) + "," + std::to_string(y)); }
    void MouseDown(int, int, int count) override { mLog->push_back("down " + std::to_string(count)); }
    void MouseUp(int, int, int count) override { mLog->push_back("up " + std::to_string(count)); }
    void KeyDown(int key) override { mLog->push_back("key " + std::to_string(key)); }
    void KeyChar(char c) override { mLog->push_back(std::string("char ") + c); }
    void Update(float) override { mLog->push_back("update"); }

private:
    std::vector<std::string>* mLog;
};

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mBoard = new Board(&mApp);
        // The board made its main menu; these tests put a recording screen in its place.
        delete mBoard->mMainMenu;
        mBoard->mMainMenu = new RecordingScreen(&mLog);
    }
    void TearDown() override
    {
        // The application would delete its board; this one is the test's.
        EXPECT_EQ(mApp.mBoard, mBoard);
        mApp.mBoard = nullptr;
        delete mBoard;
    }
    GameApp mApp;
    Board* mBoard = nullptr;
    std::vector<std::string> mLog;
};

} // namespace

TEST(BoardTiming, LongGapsAndZeroGapsUseTheFrameAmount)
{
    struct Case {
        uint32_t elapsed;
        float expected;
    } cases[] = {
        {16, 1.6f},
        {0, 0.75f},       // no time measured (first call of the run)
        {10000, 1000.0f}, // exactly 10 s still counts
        {20000, 0.75f},   // after a 20 s pause the first frame does not jump
        {0xFFFFFFF0u, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_FLOAT_EQ(Board::FrameDt(c.elapsed, 0.75f), c.expected);
    }
}

TEST(BoardCursor, ObjectNamesPickSystemCursorsWithoutRegardToCase)
{
    struct Case {
        const char* name;
        uintptr_t id;
    } cases[] = {
        {"up", 102},        {"DOWN", 103},      {"Left", 104},      {"right", 105},    {"RightUp", 106},
        {"leftup", 107},    {"LeftDown", 108},  {"rightdown", 109}, {"MAGNIFY", 110},  {"hand", 0},
        {"cursor", IDC_ARROW}, {"", IDC_ARROW}, {nullptr, IDC_ARROW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        EXPECT_EQ(Board::SystemCursorIdFor(c.name), c.id);
    }
}

TEST_F(BoardTest, PauseDropsMousePressesButPassesMovesAndKeys)
{
    mBoard->SetPaused(true);
    EXPECT_TRUE(mBoard->IsPaused());
    mBoard->MouseMove(10, 20);
    mBoard->MouseDown(11, 21, 1);
    mBoard->MouseUp(12, 22, 1);
    mBoard->MouseDrag(13, 23);
    mBoard->KeyDown(65);
    mBoard->KeyChar('a');
    mBoard->UpdateF(1.0f);
    EXPECT_EQ(mLog, (std::vector<std::string>{"move 10,20", "move 13,23", "key 65", "char a"}));
    EXPECT_EQ(mBoard->mLastMouseX, 13);
    EXPECT_EQ(mBoard->mLastMouseY, 23);

    mLog.clear();
    mBoard->SetPaused(false);
    mBoard->MouseDown(30, 40, -1);
    mBoard->MouseUp(30, 40, -1);
    mBoard->UpdateF(1.0f);
    EXPECT_EQ(mLog, (std::vector<std::string>{"down -1", "up -1", "update"}));
}

// A message box takes the keys as it takes the mouse, and answers none of them: nothing under it
// opens another screen.
TEST_F(BoardTest, AnOpenMessageBoxKeepsTheKeysFromTheScreens)
{
    BigMessage box(&mApp, "TEXT", "HEADER", true, false, true, false);
    ActiveMessageBox = &box;
    mBoard->KeyDown(27);
    mBoard->KeyChar(27);
    mBoard->KeyChar('a');
    mBoard->MouseDown(5, 5, 1);
    ActiveMessageBox = nullptr;
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(box.GetFinalResult(), -1);

    // Closed, the keys reach the screens again.
    mLog.clear();
    mBoard->KeyDown(27);
    mBoard->KeyChar(27);
    EXPECT_EQ(mLog, (std::vector<std::string>{"key 27", std::string("char ") + char(27)}));
}

TEST_F(BoardTest, FocusHooksPauseAndResumeTheBoard)
{
    mApp.LostFocus();
    EXPECT_TRUE(mBoard->IsPaused());
    mApp.GotFocus();
    EXPECT_FALSE(mBoard->IsPaused());
}

TEST(BoardCursorScene, CursorObjectFollowsTheMouseOffsetByItsScenePlacement)
{
    GameApp app;
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(OrvoTest::SourcePath("data"));
    Board* board = new Board(&app);
    std::filesystem::current_path(old);

    struct Case {
        const char* name;
        int homeX, homeY;
    } cases[] = {{"cursor", 16, 16}, {"hand", 2, 15}};
    Orvo::MemoryImage screen;
    screen.Create(64, 64);
    Orvo::Graphics g(&screen);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board->SetCursor(c.name);
        Orvo::SceneObject* cursor = board->mCursorObject;
        ASSERT_NE(cursor, nullptr) << "the sample cursor scene lacks the object";
        EXPECT_EQ(cursor, board->mCursorScene->FindObject(c.name));
        board->MouseMove(100, 200);
        board->Draw(&g);
        EXPECT_EQ(cursor->x, 100 + c.homeX);
        EXPECT_EQ(cursor->y, 200 + c.homeY);
        EXPECT_EQ(cursor->initX, cursor->x);
        EXPECT_EQ(cursor->initY, cursor->y);
    }
    board->SetCursor("no such cursor");
    EXPECT_EQ(board->mCursorObject, nullptr);
    board->Draw(&g);

    app.mBoard = nullptr;
    delete board;
}

// One pointer at a time: the system's while custom cursors are off, none while the game draws
// its own. The board runs on a cursor scene of three objects written here.
TEST(BoardPointer, SystemPointerHiddenExactlyWhileTheGameDrawsItsOwn)
{
    SceneTest::SceneDir dir;
    SceneTest::SceneSpec spec;
    for (const char* name : {"cursor", "leftdown", "magnify"})
        spec.Add(spec.AddName(name, {{0, 0, 16, 16}}), 8, 8);
    dir.Write("cursors", spec);
    GameApp app;
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    auto* board = new Board(&app);
    ASSERT_NE(board->mCursorScene->FindObject("leftdown"), nullptr);
    // Full screen: the pointer is always over the game.
    app.mWindowed = false;

    struct Case {
        const char* name;
        bool custom;
        const char* object; // null for none
        bool pointerShown;
        uintptr_t shape; // what the system shows, when it shows anything
    } cases[] = {
        {"custom cursors on", true, "cursor", false, 0},
        {"off, an arrow object", false, "leftdown", true, 108},
        {"off, the magnifier", false, "magnify", true, 110},
        {"off, the plain pointer", false, "cursor", true, IDC_ARROW},
        {"off, no object", false, nullptr, false, 0},
        {"on again", true, "magnify", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.mCustomCursors = c.custom;
        board->SetCursor(c.object ? c.object : "none such");
        board->Update();
        EXPECT_EQ(Orvo::Platform::IsPointerShown(), c.pointerShown);
        if (c.pointerShown) {
            Orvo::Platform::CursorInfo info;
            ASSERT_TRUE(Orvo::Platform::GetCursorInfo(GetCursor(), info));
            EXPECT_EQ(info.id, c.shape);
        }
    }
    app.mBoard = nullptr;
    delete board;
    std::filesystem::current_path(old);
}

}  // namespace BoardTest
