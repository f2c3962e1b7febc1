// The jigsaw alternative of the vault's search: the frame's fade and mode buttons, pieces picked
// up and put down by distance, the thermometer's burst, finds that drop the loose pieces into
// place, the last piece switching back to the search, and the pieces in the saved game.
#include "HiddenObjectFixture.h"

#include "game/scene/SceneTypes.h"
#include "game/shell/KeyValueStore.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <memory>
#include <set>

namespace ScreenSelectJigsawTest {

using namespace HiddenTest;

namespace {

// Gives the indices of pieces that are still loose (`piece` set) and not hidden. Loose but hidden
// pieces are the ones waiting their turn. Index 0 is skipped because it is no piece: 49 objects
// hold 48 pieces. Indices rather than pointers let two games be compared, as the saved-game test
// does.
std::set<int> LooseOnDisplay(Game& game)
{
    std::set<int> pieces;
    for (int i = 1; i < game.Jigsaw()->ObjectCount(); ++i)
        if (game.Piece(i)->piece && !game.Piece(i)->hidden)
            pieces.insert(i);
    return pieces;
}

// Counts loose pieces whether on display or waiting, so it falls only when a piece is placed, not
// when one is hidden.
int Loose(Game& game)
{
    int n = 0;
    for (int i = 1; i < game.Jigsaw()->ObjectCount(); ++i)
        n += game.Piece(i)->piece;
    return n;
}

// Every piece placed except the given one, which stays loose on display.
void LeaveOnlyPiece(Game& game, int keep)
{
    // A `keep` of 0 matches no index in this loop, so every piece ends up placed; the dissolve
    // test relies on that. JigsawElementsPlaced is not touched.
    for (int i = 1; i < game.Jigsaw()->ObjectCount(); ++i) {
        Orvo::SceneObject* o = game.Piece(i);
        o->piece = i == keep;
        o->hidden = false;
        o->alpha = i == keep ? 0.0f : 255.0f;
    }
}

// A drawing target for calls to DrawJigsaw. The image is declared before the Graphics that points
// to it, so it is created first and destroyed last.
struct Canvas {
    Orvo::MemoryImage image;
    std::unique_ptr<Orvo::Graphics> g;
    Canvas()
    {
        image.Create(1280, 800);
        g = std::make_unique<Orvo::Graphics>(&image);
    }
};

} // namespace

TEST(JigsawMode, SearchStartsWithFourLoosePiecesOnDisplay)
{
    Game game;
    ASSERT_NE(game.Jigsaw(), nullptr);
    ASSERT_EQ(game.Jigsaw()->ObjectCount(), 49);
    EXPECT_EQ(LooseOnDisplay(game).size(), 4u);
    EXPECT_EQ(Loose(game), 48);
    EXPECT_FALSE(game.Screen().JigsawMode);
}

// The frame's alpha moves by 4 a tick and is held at 255: 10 ticks give 40, the next 100 would
// give 440 and stop at 255, and 10 ticks with the mode off give 215.
TEST(JigsawMode, FrameFadesWithTheModeOnlyInASearch)
{
    Game game;
    ScreenSelect& s = game.Screen();
    s.JigsawMode = true;
    s.Update(10);
    EXPECT_EQ(s.PuzzleFrame->sceneAlpha, 40);
    s.Update(100);
    EXPECT_EQ(s.PuzzleFrame->sceneAlpha, 255);
    s.JigsawMode = false;
    s.Update(10);
    EXPECT_EQ(s.PuzzleFrame->sceneAlpha, 215);

    // Anywhere but in a search the mode is off at once.
    s.JigsawMode = true;
    s.DraggedPiece = game.Piece(1);
    // A single tick of ordinary fading would barely change the 215 reached above, so the 0
    // expected below shows that leaving the search skips the fade. The piece in hand is let go as
    // well.
    s.ActiveScreenID = kHall;
    s.Update(1);
    EXPECT_FALSE(s.JigsawMode);
    EXPECT_EQ(s.PuzzleFrame->sceneAlpha, 0);
    EXPECT_EQ(s.DraggedPiece, nullptr);
}

TEST(JigsawMode, ModeButtonsShowTheirPressedFace)
{
    struct Case {
        const char* what;
        bool jigsaw;
        int x, y;
        const char* pressed; // null: nothing answers
    };
    const Case cases[] = {
        {"jigsaw button in the search", false, 1100, 60, "PUZZLE_MODE"},
        {"search button in the jigsaw", true, 1100, 60, "HO_MODE"},
        {"help in the jigsaw", true, 120, 60, "HELP"},
        {"help in the search", false, 120, 60, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game;
        ScreenSelect& s = game.Screen();
        s.JigsawMode = c.jigsaw;
        if (c.jigsaw)
            game.FrameObject("HO_MODE")->Show(false);
        // In the jigsaw cases a piece is in hand before the press, to show that a button takes the
        // click first and the piece is dropped from the hand.
        s.DraggedPiece = c.jigsaw ? game.Piece(*LooseOnDisplay(game).begin()) : nullptr;
        s.MouseDown(c.x, c.y, 1);
        EXPECT_EQ(game.host.Played("BUTTON"), c.pressed ? 1 : 0);
        if (c.pressed) {
            EXPECT_TRUE(game.FrameObject(c.pressed)->hidden);
            EXPECT_FALSE(game.FrameObject((std::string(c.pressed) + "_PRESSED").c_str())->hidden);
            EXPECT_EQ(s.DraggedPiece, nullptr);
        }
        // The other mode's pair is put away.
        const char* other = c.jigsaw ? "PUZZLE_MODE" : "HO_MODE";
        // Both faces are checked, since a pressed face left over from the other mode would
        // otherwise stay in sight.
        EXPECT_TRUE(game.FrameObject(other)->hidden);
        EXPECT_TRUE(game.FrameObject((std::string(other) + "_PRESSED").c_str())->hidden);
        // A button is no miss in the search.
        EXPECT_EQ(s.MissPenalty, c.pressed || c.jigsaw ? 0.0f : 0.8f);
    }
}

TEST(JigsawMode, PiecesArePickedUpWithin75Pixels)
{
    // Both distances are purely horizontal, one on each side of the limit; exactly 75 is not
    // tested.
    for (int distance : {74, 76}) {
        SCOPED_TRACE(distance);
        Game game;
        ScreenSelect& s = game.Screen();
        s.JigsawMode = true;
        Orvo::SceneObject* piece = game.Piece(*LooseOnDisplay(game).begin());
        piece->x = 900;
        piece->y = 600;
        s.MouseDown(900 + distance, 600, 1);
        EXPECT_EQ(s.DraggedPiece, distance < 75 ? piece : nullptr);
    }

    // Once four pieces are placed by hand none can be taken any more.
    Game game;
    ScreenSelect& s = game.Screen();
    s.JigsawMode = true;
    game.Vault().JigsawElementsPlaced = 4;
    Orvo::SceneObject* piece = game.Piece(*LooseOnDisplay(game).begin());
    // The click is right on the piece, so distance cannot be the reason for refusing it; only the
    // count of four can.
    s.MouseDown(int(piece->x), int(piece->y), 1);
    EXPECT_EQ(s.DraggedPiece, nullptr);

    // Nor in the search.
    Game search;
    piece = search.Piece(*LooseOnDisplay(search).begin());
    search.Screen().MouseDown(int(piece->x), int(piece->y), 1);
    EXPECT_EQ(search.Screen().DraggedPiece, nullptr);
}

// Pieces are carried from click to click, not with the button held: a press with a piece in hand
// puts it down. The piece's own distance from home decides, 19 px snapping and 21 px not.
TEST(JigsawMode, APieceLetGoNearHomeSnapsIntoPlace)
{
    for (int distance : {19, 21}) {
        SCOPED_TRACE(distance);
        Game game;
        ScreenSelect& s = game.Screen();
        s.JigsawMode = true;
        Orvo::SceneObject* piece = game.Piece(*LooseOnDisplay(game).begin());
        piece->x = piece->homeX + distance;
        piece->y = piece->homeY;
        piece->scale = 90;
        s.DraggedPiece = piece;
        // The press is at a fixed point unrelated to the piece, whose position was set above and
        // is what gets measured.
        s.MouseDown(700, 700, 1);
        EXPECT_EQ(s.DraggedPiece, nullptr);
        const bool placed = distance < 20;
        EXPECT_EQ(game.host.Played("jigsaw_place"), placed ? 1 : 0);
        EXPECT_EQ(game.Vault().JigsawElementsPlaced, placed ? 1 : 0);
        EXPECT_EQ(piece->piece, !placed);
        // A piece that misses stays where it was let go, 21 px from home, still loose and on
        // display.
        EXPECT_EQ(piece->x, piece->homeX + (placed ? 0 : distance));
        if (placed) {
            EXPECT_EQ(piece->scale, 100);
            EXPECT_EQ(piece->alpha, 255);
            EXPECT_FALSE(piece->hidden);
            // A waiting piece comes on display in its place.
            EXPECT_EQ(LooseOnDisplay(game).size(), 4u);
        } else {
            EXPECT_EQ(LooseOnDisplay(game).size(), 4u);
            EXPECT_TRUE(LooseOnDisplay(game).count(game.Jigsaw()->PositionOf(piece)));
        }
    }
}

TEST(JigsawMode, TheLastPieceHidesTheEmptyPictureAndSwitchesBack)
{
    Game game;
    ScreenSelect& s = game.Screen();
    s.JigsawMode = true;
    LeaveOnlyPiece(game, 7);
    s.DraggedPiece = game.Piece(7);
    game.Piece(7)->x = game.Piece(7)->homeX;
    s.MouseDown(700, 700, 1);
    EXPECT_EQ(Loose(game), 0);
    // The empty picture fades out rather than vanishing at once, and the switch back to the search
    // is put off by a countdown.
    EXPECT_TRUE(game.Jigsaw()->FindObject("EMPTY")->flags & Orvo::kFlagFadingOut);
    EXPECT_EQ(s.ModeSwitchTime, 5);

    // A hundred ticks are a second, so the two updates take 2.5 s each and use up the 5 s
    // countdown. A message of 10 s would still have 5 s left by then; it must be gone because the
    // switch ends it.
    s.TopMessageTime = 10;
    s.Update(250);
    EXPECT_TRUE(s.JigsawMode);
    s.Update(250);
    EXPECT_FALSE(s.JigsawMode);
    EXPECT_EQ(s.ModeSwitchTime, 0);
    EXPECT_LE(s.TopMessageTime, 0);
}

TEST(JigsawMode, AFindDropsTheLoosePiecesIntoPlace)
{
    Game game;
    game.List({"CUP", "BELL"});
    const std::set<int> before = LooseOnDisplay(game);
    game.Click("CUP");
    ASSERT_EQ(game.host.Logged("FOUND_CUP"), 1);
    for (int i : before) {
        const Orvo::SceneObject* o = game.Piece(i);
        EXPECT_FALSE(o->piece);
        EXPECT_EQ(o->x, o->homeX);
        EXPECT_EQ(o->alpha, 255);
        EXPECT_FALSE(o->hidden);
    }
    // This counts pieces placed by hand only. Pieces dropped in by a find leave it alone, so they
    // do not bring the limit of four nearer.
    EXPECT_EQ(game.Vault().JigsawElementsPlaced, 0);
    const std::set<int> after = LooseOnDisplay(game);
    EXPECT_EQ(after.size(), 4u);
    // Four of the 48 went into place and four waiting ones took over the display, which leaves 44
    // loose.
    EXPECT_EQ(Loose(game), 44);

    // With two pieces left waiting both come on display.
    LeaveOnlyPiece(game, 3);
    // The helper leaves its piece on display, where the find would place it. Hidden, it counts as
    // waiting, so pieces 3 and 9 are brought out and stay loose.
    game.Piece(3)->hidden = true;
    game.Piece(9)->piece = true;
    game.Piece(9)->hidden = true;
    game.Click("BELL");
    EXPECT_EQ(LooseOnDisplay(game), (std::set<int>{3, 9}));
}

TEST(JigsawMode, TheFullThermometerBurstsAndFindsOneObject)
{
    Game game;
    ScreenSelect& s = game.Screen();
    game.List({"CUP", "BELL", "COIN"});
    // An object already hidden counts as found, so the burst may choose only CUP or COIN. Either
    // is accepted, hence the sum of the two below.
    game.Object("BELL")->Hide(false);
    // Four pieces placed by hand set the thermometer rising, by 4 a draw: 99 draws give 396 and
    // the hundredth reaches 400, where it bursts.
    game.Vault().JigsawElementsPlaced = 4;
    Canvas canvas;
    for (int i = 0; i < 99; ++i)
        s.DrawJigsaw(canvas.g.get());
    EXPECT_EQ(s.ThermometerLevel, 396);
    EXPECT_EQ(game.host.Played("jigsaw_complete"), 0);
    s.DrawJigsaw(canvas.g.get());
    EXPECT_EQ(s.ThermometerLevel, 400);
    Orvo::SceneObject* hot = game.FrameObject("HOT");
    EXPECT_EQ(hot->y, hot->homeY + 400);
    EXPECT_EQ(game.host.Played("jigsaw_complete"), 1);
    EXPECT_EQ(game.host.Logged("FOUND_CUP") + game.host.Logged("FOUND_COIN"), 1);
    EXPECT_EQ(game.host.Logged("FOUND_BELL"), 0);
    Orvo::SceneObject* found = game.Object(game.host.Logged("FOUND_CUP") ? "CUP" : "COIN");
    EXPECT_TRUE(found->flags & Orvo::kFlagFadingOut);
    EXPECT_NE(found->flightPath, nullptr);
    for (int i = 0; i < 10; ++i)
        s.DrawJigsaw(canvas.g.get());
    // Further draws at the full level must not burst again, or each frame would find another
    // object.
    EXPECT_EQ(game.host.Played("jigsaw_complete"), 1);

    // With every listed object found already the burst finds nothing.
    Game done;
    done.List({"CUP"});
    done.Object("CUP")->Hide(false);
    done.Vault().JigsawElementsPlaced = 4;
    // One draw short of full, so the single draw below sets off the burst.
    done.Screen().ThermometerLevel = 396;
    done.Screen().DrawJigsaw(canvas.g.get());
    EXPECT_EQ(done.host.Played("jigsaw_complete"), 1);
    EXPECT_TRUE(done.host.log.empty());
}

// Once nothing is loose, drawing depends on the mode: the search hides all six buttons, while the
// jigsaw keeps HELP and starts fading the placed pieces out over several draws.
TEST(JigsawMode, WithNoPiecesLeftTheButtonsGoAndThePictureDissolves)
{
    Canvas canvas;
    Game search;
    LeaveOnlyPiece(search, 0);
    search.Screen().PuzzleFrame->sceneAlpha = 100;
    search.Screen().DrawJigsaw(canvas.g.get());
    for (const char* name : {"PUZZLE_MODE", "PUZZLE_MODE_PRESSED", "HO_MODE", "HO_MODE_PRESSED", "HELP", "HELP_PRESSED"})
        EXPECT_TRUE(search.FrameObject(name)->hidden) << name;

    Game jigsaw;
    LeaveOnlyPiece(jigsaw, 0);
    jigsaw.Screen().JigsawMode = true;
    jigsaw.Screen().PuzzleFrame->sceneAlpha = 255;
    for (int i = 0; i < 10; ++i)
        jigsaw.Screen().DrawJigsaw(canvas.g.get());
    int dissolving = 0;
    for (int i = 1; i < 49; ++i)
        dissolving += (jigsaw.Piece(i)->flags & Orvo::kFlagFadingOut) != 0;
    // Ten draws need not reach all 48 pieces, so only a start is asked for.
    EXPECT_GT(dissolving, 0);
    EXPECT_FALSE(jigsaw.FrameObject("HELP")->hidden);
}

TEST(JigsawMode, LoosePiecesWaitInAColumnBesideThePicture)
{
    Game game;
    ScreenSelect& s = game.Screen();
    s.JigsawMode = true;
    s.PuzzleFrame->sceneAlpha = 255;
    Canvas canvas;
    s.DrawJigsaw(canvas.g.get());
    // Piece positions are relative to the scene, so its offset is taken off; on the display the
    // column stands at 640 - 410 = 230.
    const int columnX = 1280 / 2 - game.Jigsaw()->offsetX - 410;
    int slot = 0;
    // The set runs in rising index order, which is also the order of the slots from the top: y 50,
    // 170, 290 and 410.
    for (int i : LooseOnDisplay(game)) {
        const Orvo::SceneObject* o = game.Piece(i);
        EXPECT_EQ(o->x, columnX);
        EXPECT_EQ(o->y, 50 + 120 * slot++);
        EXPECT_EQ(o->scale, 90);
        // The scene never shows them itself.
        EXPECT_EQ(o->alpha, 0);
    }
    EXPECT_FLOAT_EQ(game.Vault().JigsawAppear.at(size_t(*LooseOnDisplay(game).begin())), 0.03f);
}

TEST(JigsawMode, PiecesAreSavedUnderTheLocationIndexPlus10000)
{
    Game game;
    ScreenSelect& s = game.Screen();
    s.JigsawMode = true;
    // Nothing has been drawn yet, so the piece has not been moved to the waiting column and still
    // lies at home.
    const int placed = *LooseOnDisplay(game).begin();
    s.DraggedPiece = game.Piece(placed);
    s.MouseDown(700, 700, 1); // dropped where it lies: at home
    ASSERT_EQ(game.Vault().JigsawElementsPlaced, 1);
    // Taken after the drop, so it includes the waiting piece that replaced the placed one.
    const std::set<int> loose = LooseOnDisplay(game);

    KeyValueStore store;
    ASSERT_TRUE(s.SaveState(&store));
    EXPECT_TRUE(store.GetBool("Jigsaw_0"));
    EXPECT_EQ(store.GetInt("JigsawElementsPlaced_0"), 1);
    // The vault has location index 0, as in "Jigsaw_0", so its pieces are stored under 10000 + 0,
    // followed by the piece's own index.
    EXPECT_STREQ(store.GetString(store.IndexedKey2("S9", 10000, placed)), "");
    for (int i : loose)
        EXPECT_STREQ(store.GetString(store.IndexedKey2("S9", 10000, i)), "1") << i;

    Game again;
    ASSERT_TRUE(again.Screen().LoadState(&store));
    ASSERT_NE(again.Jigsaw(), nullptr);
    EXPECT_EQ(again.Vault().JigsawElementsPlaced, 1);
    EXPECT_FALSE(again.Piece(placed)->piece);
    // The very same pieces must be on display again, not a new choice of four; with one placed, 47
    // of the 48 are still loose.
    EXPECT_EQ(LooseOnDisplay(again), loose);
    EXPECT_EQ(Loose(again), 47);
}

}  // namespace ScreenSelectJigsawTest
