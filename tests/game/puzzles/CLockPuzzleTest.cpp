// The bullet lock: one move per drag of more than 30 px, stacks entered only through a facing
// opening and only by a larger piece, the largest piece left behind when the stack leaves
// through its opening, blocked moves bouncing back, the report a second after the goal pieces
// rest together, the RESET button, and the puzzle kept off while the script holds "BULLET".
#include "AtlasSceneFixture.h"

#include "game/puzzles/CLockPuzzle.h"
#include "game/puzzles/IsoBoard.h"
#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"

#include <gtest/gtest.h>

namespace CLockPuzzleTest {

using namespace AtlasTest;

namespace {

// Each image has its own colour, so a single pixel tells which one was drawn there.
constexpr uint32_t kBullet = 0xFF102030u, kSmall = 0xFF203040u, kBig = 0xFF304050u, kOk = 0xFF405060u,
                   kOkHighlight = 0xFF506070u, kOkPressed = 0xFF607080u;
// The offset is not zero and differs by axis, so mixing up scene and screen coordinates, or x and
// y, makes a check fail.
constexpr int kOffX = 100, kOffY = 50;

// The pieces start at (600, 600), off the board, so their cells must come from the layout. The
// bullet has to stay at index 1, where the static bullet test sets its flags.
std::vector<Part> LockParts()
{
    return {P("BACK", 320, 240, 40, 40),
            P("BULLET", 600, 600, 20, 20, kBullet),
            P("SMALL_0", 600, 600, 40, 40, kSmall),
            P("BIG_0", 600, 600, 70, 70, kBig),
            P("BIG_270", 600, 600, 70, 70, kBig),
            P("BULLET_HOLE", 10, 10, 20, 20),
            P("OK", 320, 600, 60, 30, kOk),
            P("OK_HIGHLIGHT", 320, 600, 60, 30, kOkHighlight),
            P("OK_PRESSED", 320, 600, 60, 30, kOkPressed)};
}

struct LockGame {
    explicit LockGame(const char* name = "lock1", std::vector<Part> parts = LockParts()) : scene(parts), guard(&host)
    {
        // The offset is set before the lock is made, so the lock works with it from the start.
        scene.scene->offsetX = kOffX;
        scene.scene->offsetY = kOffY;
        lock = scene.Make<CLockPuzzle>(name);
    }
    // Finds a piece by its scene object, not by its place in the list. For a missing one it
    // records a failure and returns a static blank, so the reference stays valid.
    const LockPiece& Piece(const char* name) const
    {
        for (const LockPiece& p : lock->pieces)
            if (p.object == scene.Obj(name))
                return p;
        static LockPiece none;
        ADD_FAILURE() << name;
        return none;
    }
    std::pair<int, int> Cell(const char* name) const { return {Piece(name).column, Piece(name).row}; }
    // Drags from the bullet by (dx, dy) screen pixels.
    void Drag(int dx, int dy)
    {
        Orvo::SceneObject* b = scene.Obj("BULLET");
        // Without a bullet the press goes to scene point (100, 100), so scenes that lack it can
        // run the same drags.
        int x = (b ? int(b->x) : 100) + kOffX, y = (b ? int(b->y) : 100) + kOffY;
        lock->MouseDown(x, y, 1);
        lock->MouseMove(x + dx, y + dy);
        lock->MouseUp(x + dx, y + dy, 1);
    }
    // Advances the scene and then the lock, a hundredth of a second each time. Tests that call the
    // lock's Update alone move its timers while the scene stands still.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            scene.scene->Update(1.0f);
            lock->Update(1.0f);
        }
    }
    // One move per letter, each let come to rest.
    void Moves(const std::string& moves)
    {
        for (char m : moves) {
            SCOPED_TRACE(std::string("move ") + m);
            // 40 px is past the 30 px a move needs, so each letter makes one attempt.
            int dx = m == 'R' ? 40 : m == 'L' ? -40 : 0, dy = m == 'D' ? 40 : m == 'U' ? -40 : 0;
            Drag(dx, dy);
            Frames(30);
        }
    }

    AtlasScene scene;
    PanelHost host;
    HostGuard guard;
    std::unique_ptr<CLockPuzzle> lock;
};

using Cell = std::pair<int, int>;

} // namespace

TEST(CLockPuzzle, LayoutsPlaceThePiecesOnTheirCellsAndTheLockDrawsAlone)
{
    struct Case {
        const char* name;
        int layout;
        std::vector<std::pair<const char*, Cell>> cells;
    } cases[] = {
        {"lock1", 0, {{"BULLET", {1, 1}}, {"SMALL_0", {2, 1}}, {"BIG_0", {0, 1}}}},
        {"LOCK2", 1, {{"BULLET", {0, 0}}, {"SMALL_0", {0, 2}}, {"BIG_0", {1, 1}}, {"BIG_270", {2, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockGame g(c.name);
        ASSERT_TRUE(g.lock);
        EXPECT_EQ(g.lock->mTypeID, 1004);
        EXPECT_EQ(g.lock->layout, c.layout);
        ASSERT_EQ(g.lock->pieces.size(), c.cells.size());
        for (size_t i = 0; i < c.cells.size(); ++i) {
            const auto& [name, cell] = c.cells[i];
            EXPECT_EQ(g.lock->pieces[i].object, g.scene.Obj(name)) << "list order";
            EXPECT_EQ(g.Cell(name), cell) << name;
            Orvo::SceneObject* o = g.scene.Obj(name);
            // Columns are 92 px apart from 228 and rows 91 px from 139: the bullet of the first
            // layout, in cell (1, 1), stands at (320, 230).
            EXPECT_EQ(o->x, float(cell.first * 92 + 228)) << name;
            EXPECT_EQ(o->y, float(cell.second * 91 + 139)) << name;
            EXPECT_EQ(o->homeX, o->x);
        }
        Orvo::SceneObject* hole = g.scene.Obj("BULLET_HOLE");
        EXPECT_EQ(hole->x, g.scene.Obj("BULLET")->x);
        EXPECT_EQ(hole->homeY, g.scene.Obj("BULLET")->homeY);
        // The scene's own drawing is switched off by hiding all its objects, since the lock draws
        // what is needed itself.
        for (Orvo::SceneObject* o : g.scene.scene->objects)
            EXPECT_TRUE(o->hidden);
        EXPECT_TRUE(g.lock->IsInPlay());
        EXPECT_EQ(g.lock->GetInstructions(), "<LOCK_PUZZLE_INSTRUCTIONS>");
        EXPECT_EQ(g.lock->GetInstructionsOffsetY(), -20);
        EXPECT_FALSE(g.lock->Skip());
    }
    // An unknown name is turned down before the null scene can matter.
    EXPECT_EQ(MakePuzzle("lock3", nullptr), nullptr);
}

TEST(CLockPuzzle, ShortDragsAndDragsAtTheEdgeMakeNoMove)
{
    LockGame g("lock2");
    Orvo::SceneObject* b = g.scene.Obj("BULLET");
    int x = int(b->x) + kOffX, y = int(b->y) + kOffY;
    // Pressed 5 px off the centre: the drag is measured from the press point, as the distances
    // below are.
    g.lock->MouseDown(x + 5, y + 5, 1);
    ASSERT_TRUE(g.lock->dragging);
    // Four of these stop at exactly 30 px. The last two are long enough, but from cell (0, 0) they
    // lead off the board.
    for (auto [dx, dy] : {Cell{30, 0}, Cell{-30, 0}, Cell{0, -30}, Cell{0, 30}, Cell{-60, 0}, Cell{0, -60}}) {
        SCOPED_TRACE(dx * 1000 + dy);
        g.lock->MouseMove(x + 5 + dx, y + 5 + dy);
        EXPECT_TRUE(g.lock->dragging) << "the drag goes on";
        EXPECT_EQ(g.Cell("BULLET"), Cell(0, 0));
    }
    EXPECT_TRUE(g.host.log.empty());
    // A second press while dragging only ends the drag.
    g.lock->MouseDown(x, y, 1);
    EXPECT_FALSE(g.lock->dragging);
    g.lock->MouseMove(x + 50, y);
    EXPECT_EQ(g.Cell("BULLET"), Cell(0, 0));
    // A press beside the bullet starts no drag.
    g.lock->MouseDown(x + 15, y, 1);
    EXPECT_FALSE(g.lock->dragging);
}

TEST(CLockPuzzle, StacksNestCarryAndLeaveThroughOpeningsUntilTheGoalPiecesRestTogether)
{
    LockGame g;
    g.Moves("R");
    EXPECT_EQ(g.host.Count("sound SAFE_BUTTON"), 1);
    EXPECT_EQ(g.Cell("BULLET"), Cell(2, 1)) << "entered the small piece through its left opening";
    g.Moves("U");
    EXPECT_EQ(g.Cell("SMALL_0"), Cell(2, 0)) << "the stack moves together";
    g.Moves("L");
    EXPECT_EQ(g.Cell("BULLET"), Cell(1, 0));
    EXPECT_EQ(g.Cell("SMALL_0"), Cell(2, 0)) << "left behind: the bullet leaves through its opening";
    // The bullet goes to (0, 0), drops into the big piece through its top and carries it through
    // (1, 1) and (2, 1) down to (2, 2). The small piece is at (2, 0) and out of the way.
    g.Moves("LDRRD");
    EXPECT_EQ(g.Cell("BIG_0"), Cell(2, 2));
    EXPECT_EQ(g.Cell("BULLET"), Cell(2, 2));
    // The big piece opens at the top, so going up takes the bullet out and leaves the big piece
    // where it is.
    g.Moves("U");
    EXPECT_EQ(g.Cell("BIG_0"), Cell(2, 2));
    EXPECT_EQ(g.Cell("BULLET"), Cell(2, 1));
    // Round by (1, 1) and (1, 0) into the small piece from its open left side, then down with it
    // to the cell above the big piece.
    g.Moves("LURD");
    EXPECT_EQ(g.Cell("SMALL_0"), Cell(2, 1));
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    EXPECT_FALSE(g.lock->settled);

    // Into the big piece from above: all three rest nested in one cell.
    g.Drag(0, 40);
    int frames = 0;
    // The limit of 100 frames ends the loop if the pieces do not come to rest, and the check after
    // it then fails.
    while (!g.lock->settled && frames < 100) {
        g.Frames(1);
        ++frames;
    }
    ASSERT_TRUE(g.lock->settled);
    EXPECT_EQ(g.scene.Obj("SMALL_0")->x, float(2 * 92 + 228));
    EXPECT_EQ(g.scene.Obj("SMALL_0")->y, float(2 * 91 + 139));
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    // Time is given in hundredths of a second: 99 leaves the report one step short and 1 more
    // makes it due.
    g.lock->Update(99.0f);
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    g.lock->Update(1.0f);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1) << "a second after resting";
    g.lock->Update(100.0f);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
    // Input is off once settled.
    size_t logged = g.host.log.size();
    // The log must not grow either: a move that is refused after settling makes no sound.
    g.Moves("U");
    EXPECT_EQ(g.Cell("BULLET"), Cell(2, 2));
    EXPECT_EQ(g.host.log.size(), logged);
    EXPECT_TRUE(g.lock->IsInPlay()) << "until the script makes the bullet static";
}

TEST(CLockPuzzle, BlockedMovesGlideTowardTheTargetAndBounceBack)
{
    // Two cases fail on the opening and the third on size: the small piece does open toward the
    // stack, but the big piece around the bullet does not fit into it.
    struct Case {
        const char* what;
        const char* before;
        char move;
        Cell from;
    } cases[] = {
        {"the big piece's opening faces up, not right", "", 'L', {1, 1}},
        {"the small piece's opening faces left, not up", "UR", 'D', {2, 0}},
        {"stack of bullet and big piece into the small piece", "ULDR", 'R', {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockGame g;
        g.Moves(c.before);
        ASSERT_EQ(g.Cell("BULLET"), c.from);
        // The moves that led here made the same sound, so they are cleared away before the blocked
        // one.
        g.host.log.clear();
        const float startX = g.scene.Obj("BULLET")->x, startY = g.scene.Obj("BULLET")->y;
        g.Drag(c.move == 'L' ? -40 : c.move == 'R' ? 40 : 0, c.move == 'D' ? 40 : 0);
        EXPECT_EQ(g.host.log, std::vector<std::string>{"sound SAFE_BUTTON"});
        // A blocked move is first written into the cells like any other and then undone by the
        // timer. Code that reads the cells in between sees the target, not the final place.
        EXPECT_NE(g.Cell("BULLET"), c.from) << "made all the same";
        EXPECT_EQ(g.lock->bounceTimer, 0.05f);
        // 0.05 s are five frames: after four the pieces still head for the target, and the fifth
        // gives the old cells back.
        g.Frames(4);
        EXPECT_TRUE(g.scene.Obj("BULLET")->x != startX || g.scene.Obj("BULLET")->y != startY)
            << "glides toward the target";
        EXPECT_NE(g.Cell("BULLET"), c.from);
        g.Frames(1);
        EXPECT_EQ(g.Cell("BULLET"), c.from) << "taken back after 0.05 s";
        g.Frames(30);
        EXPECT_EQ(g.scene.Obj("BULLET")->x, startX);
        EXPECT_EQ(g.scene.Obj("BULLET")->y, startY);
        EXPECT_EQ(g.lock->bounceTimer, 0.0f);
    }
}

TEST(CLockPuzzle, ThePieceLeftBehindStillCountsAgainstTheTarget)
{
    // A crafted stack: the bullet inside a small piece that opens to the left, a second small
    // piece opening to the right on the cell to the left. Leaving through the opening would
    // leave the first small piece behind, but the target is no larger than it: blocked.
    LockGame g;
    g.Moves("R");
    ASSERT_EQ(g.Cell("SMALL_0"), g.Cell("BULLET"));
    // Index 2 is the big piece in the first layout. Changing it in place sets up a stack that this
    // layout does not offer by itself.
    LockPiece& big = g.lock->pieces[2];
    big.column = 1;
    big.row = 1;
    big.opening = 90;
    big.size = 1;
    // The target opens toward the bullet, so the opening is not what blocks the move. Its size is
    // no greater than that of the small piece left behind, and that is enough.
    g.Drag(-40, 0);
    EXPECT_EQ(g.lock->bounceTimer, 0.05f);
    big.size = 2;
    // The bounce must run out first, so that the second drag starts from rest and from the old
    // cells.
    g.Frames(40);
    g.Drag(-40, 0);
    // A zero timer right after the drag shows that the move was accepted.
    EXPECT_EQ(g.lock->bounceTimer, 0.0f) << "a larger target takes the bullet in";
    EXPECT_EQ(g.Cell("BULLET"), Cell(1, 1));
    EXPECT_EQ(g.Cell("SMALL_0"), Cell(2, 1));
}

TEST(CLockPuzzle, InTheSecondLayoutTheSideBigPieceNeedNotJoin)
{
    LockGame g("lock2");
    // The side piece ferries the small stack up and is left behind as the stack leaves it.
    g.Moves("RDLURRDDLUULDRULDDRRUUL");
    EXPECT_NE(g.Cell("BIG_270"), g.Cell("BULLET"));
    EXPECT_EQ(g.host.Count("action SOLVED"), 0);
    // This last move brings the small piece and the bullet together in the upright big piece,
    // while the side one stands elsewhere. Nothing was reported before it.
    g.Moves("D");
    EXPECT_EQ(g.Cell("BULLET"), g.Cell("BIG_0"));
    EXPECT_EQ(g.Cell("SMALL_0"), g.Cell("BIG_0"));
    EXPECT_NE(g.Cell("BIG_270"), g.Cell("BIG_0"));
    ASSERT_TRUE(g.lock->settled);
    g.Frames(100);
    EXPECT_EQ(g.host.Count("action SOLVED"), 1);
}

TEST(CLockPuzzle, TheResetButtonPutsThePiecesBackAndSitsUnderThePanel)
{
    LockGame g;
    g.Moves("RU");
    ASSERT_EQ(g.Cell("SMALL_0"), Cell(2, 0));
    Canvas c;
    g.lock->DrawOverlay(c.g());
    Orvo::SceneObject* ok = g.scene.Obj("OK");
    // With the offset of 50 the button stands at scene y 695, which is 745 on the screen, where
    // the canvas is read.
    EXPECT_EQ(ok->y, 700.0f + 45.0f - kOffY) << "45 px below the panel whatever the scene's offset";
    EXPECT_EQ(g.scene.Obj("OK_PRESSED")->y, ok->y);
    EXPECT_TRUE(SameColour(c.At(320 + kOffX, 745), kOk));

    const int bx = 320 + kOffX, by = int(ok->y) + kOffY;
    g.lock->MouseMove(bx, by);
    EXPECT_TRUE(g.lock->reset.hover);
    g.lock->DrawOverlay(c.g());
    EXPECT_TRUE(SameColour(c.At(bx, by), kOkHighlight));
    // The press makes the sound and changes the image; the pieces go back on the release.
    g.lock->MouseDown(bx, by, 1);
    EXPECT_EQ(g.host.log.back(), "sound BUTTON");
    g.lock->DrawOverlay(c.g());
    EXPECT_TRUE(SameColour(c.At(bx, by), kOkPressed));
    g.lock->MouseUp(bx, by, 1);
    EXPECT_FALSE(g.lock->reset.pressed);
    // The release clears the hover as well, although the pointer has not moved.
    EXPECT_FALSE(g.lock->reset.hover);
    EXPECT_EQ(g.Cell("SMALL_0"), Cell(2, 1));
    EXPECT_EQ(g.Cell("BULLET"), Cell(1, 1));
    // No frame has run since the release, so the bullet was set down in its cell at x 320 without
    // gliding there.
    EXPECT_EQ(g.scene.Obj("BULLET")->x, float(92 + 228)) << "put back at once";

    // A release over the button without a press there does nothing.
    g.Moves("R");
    // The button needs both halves of the click: hover and release alone leave the bullet inside
    // the small piece.
    g.lock->MouseMove(bx, by);
    g.lock->MouseUp(bx, by, 1);
    EXPECT_EQ(g.Cell("BULLET"), Cell(2, 1));

    // The pieces are drawn by the puzzle at their places.
    c.Clear();
    g.lock->Draw(c.g());
    // The big piece rests in cell (0, 1), scene point (228, 230), which is (328, 280) on the
    // canvas.
    EXPECT_TRUE(SameColour(c.At(0 * 92 + 228 + kOffX, 139 + 91 + kOffY), kBig));
}

TEST(CLockPuzzle, AStaticBulletKeepsThePuzzleOffAndIsLookedAtOnceASecond)
{
    std::vector<Part> parts = LockParts();
    // Index 1 is the bullet in LockParts. The flag is set before the lock is made, so the lock
    // starts switched off.
    parts[1].flags = Orvo::kFlagStatic;
    LockGame g("lock1", parts);
    EXPECT_FALSE(g.lock->IsInPlay());
    EXPECT_EQ(g.lock->GetInstructions(), "");
    EXPECT_EQ(g.lock->recheckTimer, 1.0f);
    EXPECT_FALSE(g.scene.Obj("BACK")->hidden) << "the scene draws itself meanwhile";
    Canvas c;
    g.lock->Draw(c.g());
    g.lock->DrawOverlay(c.g());
    // Looks at every fourth pixel each way: both draw calls must leave the canvas empty while the
    // scene draws itself.
    for (int y = 0; y < 800; y += 4)
        for (int x = 0; x < 1280; x += 4)
            ASSERT_EQ(c.At(x, y), 0u);
    g.Drag(40, 0);
    EXPECT_EQ(g.Cell("BULLET"), Cell(1, 1));
    EXPECT_TRUE(g.host.log.empty());

    g.lock->Update(50.0f);
    // The timer counts in seconds and Update in hundredths, so 50 takes off half a second.
    EXPECT_EQ(g.lock->recheckTimer, 0.5f);
    g.lock->Update(50.0f);
    EXPECT_EQ(g.lock->recheckTimer, 1.0f) << "still static: looks again in a second";
    g.scene.Obj("BULLET")->flags &= ~uint32_t(Orvo::kFlagStatic);
    // Clearing the flag has no effect by itself. The lock takes over when the running second is up
    // and it looks at the bullet again.
    g.lock->Update(100.0f);
    EXPECT_TRUE(g.scene.Obj("BACK")->hidden) << "the puzzle takes over";
    EXPECT_TRUE(g.lock->IsInPlay());
    g.Moves("R");
    EXPECT_EQ(g.Cell("BULLET"), Cell(2, 1));

    // The script's static flag lasts with the saved scene: a loaded game stays off.
    g.scene.Obj("BULLET")->flags |= Orvo::kFlagStatic;
    KeyValueStore store;
    ASSERT_TRUE(g.scene.scene->SaveObjectStates(store, 4));
    EXPECT_TRUE(g.lock->SaveState(&store));
    // The lock goes before its scene is replaced, and the new one is made on the reloaded scene.
    g.lock.reset();
    g.scene.scene = g.scene.Reload();
    auto again = g.scene.Make<CLockPuzzle>("lock1");
    ASSERT_TRUE(g.scene.scene->LoadObjectStates(store, 4));
    EXPECT_TRUE(again->LoadState(&store));
    EXPECT_FALSE(again->IsInPlay());
    EXPECT_TRUE(g.scene.Obj("BACK")->hidden);
}

TEST(CLockPuzzle, ScenesWithoutItsPiecesDoNotBreakIt)
{
    std::vector<std::vector<Part>> scenes = {
        {P("BACK", 100, 100)},
        {P("BULLET", 100, 100)},
        {P("BULLET", 100, 100), P("BIG_0", 100, 100, 40, 40), P("OK", 300, 300)},
    };
    for (const auto& parts : scenes) {
        SCOPED_TRACE(parts.size());
        // The second layout asks for four pieces, while these scenes hold at most two, so the lock
        // has to cope with pieces it cannot find.
        LockGame g("lock2", parts);
        ASSERT_TRUE(g.lock);
        Canvas c;
        g.Moves("RDLUU");
        g.lock->MouseMove(300 + kOffX, 300 + kOffY);
        g.lock->MouseDown(300 + kOffX, 300 + kOffY, 1);
        g.lock->MouseUp(300 + kOffX, 300 + kOffY, 1);
        g.Frames(200);
        g.lock->Draw(c.g());
        g.lock->DrawOverlay(c.g());
        // Only the bullet decides whether the lock is in play; the other pieces may be missing.
        EXPECT_EQ(g.lock->IsInPlay(), g.scene.Obj("BULLET") != nullptr);
    }
    // With no scene at all the lock must accept each call and stay out of play.
    CLockPuzzle bare(nullptr, 0);
    bare.Update(200.0f);
    bare.MouseDown(1, 1, 1);
    bare.MouseMove(100, 1);
    bare.MouseUp(1, 1, 1);
    Canvas c;
    bare.Draw(c.g());
    bare.DrawOverlay(c.g());
    EXPECT_FALSE(bare.IsInPlay());
}

}  // namespace CLockPuzzleTest
