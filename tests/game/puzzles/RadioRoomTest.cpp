// The radio room as the data tools write it, read the way a new player meets it: the notes on its
// wall, the radar's wiring card.
#include "WingData.h"
#include "game/script/SampleFonts.h"

#include "game/puzzles/CVirus.h"

#include "game/scene/SceneObject.h"
#include "game/script/Diary.h"
#include "game/script/ScreenSelect.h"
#include "graphics/Font.h"
#include "graphics/FontFixtures.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "resources/ImageLib.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceManager.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace RadioRoomTest {

namespace fs = std::filesystem;

namespace {

class RadioRoom : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sDir = new OrvoTest::TempDir;
        std::string failed;
        ASSERT_TRUE(WingData::RunTool("makesample", sDir->Path(), &failed)) << failed;
        ASSERT_TRUE(WingData::RunTool("makeworkshop", sDir->Path(), &failed)) << failed;
        const std::string fonts = OrvoTest::ToolPath("makefonts") + " \"" + sDir->Path() + "\" > /dev/null";
        ASSERT_EQ(std::system(fonts.c_str()), 0) << fonts;
    }
    static void TearDownTestSuite()
    {
        delete sDir;
        sDir = nullptr;
    }
    static OrvoTest::TempDir* sDir;
};
OrvoTest::TempDir* RadioRoom::sDir = nullptr;

// A string of the written language table, "" when it has none of that name.
std::string LanguageValue(const std::string& id)
{
    std::ifstream in("Data/Lang/Eng/lang.xml");
    const std::string lang((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = "name=\"" + id + "\" val=\"";
    const size_t at = lang.find(key);
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size();
    return lang.substr(start, lang.find('"', start) - start);
}

} // namespace

// Reading a note the first time records its clue, and the clue's banner says "<title>. <text>":
// a text that opened with its title again said it twice ("The operator's reminder. The
// operator's reminder: ..."), and a long one ran to a third line over the room's lamp bar. Each
// banner names its title once and keeps to two lines in the narrow view as in the wide one.
TEST_F(RadioRoom, EachNotesBannerSaysItsTitleOnceInTwoLinesAtMost)
{
    struct Row {
        const char* note;
        const char* clue;
    };
    static const Row kRows[] = {
        {"NOTE_TVSIGNS", "TVSIGNS_CLUE"},
        {"NOTE_TERMINAL", "TERMINAL_CLUE"},
        {"CALENDAR", "CALENDAR_CLUE"},
        {"NOTE_FREQ", "FREQ_CLUE"},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.note);
        WingData::Game game(sDir->Path());
        Orvo::QelFile* room = game.Enter("RADIO");
        ASSERT_NE(room, nullptr);
        ScreenSelect& screen = game.Screen();
        screen.Update(1.0f);
        const Orvo::SceneObject* note = room->FindObject(row.note);
        ASSERT_NE(note, nullptr);
        const int x = room->offsetX + int(note->x), y = room->offsetY + int(note->y);
        screen.MouseMove(x, y);
        screen.MouseDown(x, y, 1);
        screen.MouseUp(x, y, 1);
        screen.Update(1.0f);
        ASSERT_TRUE(screen.Journal && screen.Journal->FindClue(row.clue) >= 0);
        // Without the language table the screen shows the strings' names.
        ASSERT_EQ(screen.TopMessage, std::string(row.clue) + ". " + row.clue + "_desc");
        const std::string title = LanguageValue(row.clue), text = LanguageValue(std::string(row.clue) + "_desc");
        ASSERT_FALSE(title.empty());
        ASSERT_FALSE(text.empty());
        const std::string banner = title + ". " + text;

        const std::vector<std::string> said = WingData::Words(banner);
        for (const std::string& word : WingData::Words(title)) {
            if (word.size() < 4)
                continue;
            int times = 0;
            for (const std::string& w : said)
                times += w.rfind(word, 0) == 0;
            EXPECT_EQ(times, 1) << "\"" << word << "\" in \"" << banner << "\"";
        }

        SampleFonts fonts;
        ASSERT_TRUE(fonts.Loaded() && Orvo::FONT_OSPRAVENMEDIUM) << fonts.Error();
        Orvo::Font* font = Orvo::FONT_OSPRAVENMEDIUM;
        Orvo::Graphics g(nullptr);
        g.SetFont(font);
        // The banner wraps at the view's width less 180, as the screen draws it.
        for (const int viewWidth : {1280, 1024}) {
            const int lines = 1 + (g.GetWrappedTextHeight(viewWidth - 180, banner) - font->GetHeight()) /
                                      font->GetLineSpacing();
            EXPECT_LE(lines, 2) << viewWidth << " wide: \"" << banner << "\"";
        }
    }
}

// The radar's wiring card is the picture the tiles are matched by: it shows the whole board large
// enough to read each tile's wires (a 104 px copy of the 300 px board was not), beside the board
// and not under it, and inside the part of the close-up where a picked tile is drawn.
TEST_F(RadioRoom, TheRadarsWiringCardShowsTheBoardLargeBesideIt)
{
    WingData::Game game(sDir->Path());
    Orvo::QelFile* radar = game.Enter("RADIO_RADAR");
    ASSERT_NE(radar, nullptr);
    std::unique_ptr<Orvo::ImageLib::Image> bench(Orvo::ImageLib::ReadPNGImage("Data/Radio_Radar/Radio_Radar_bg.png"));
    ASSERT_NE(bench, nullptr);
    // The board: the tiles' homes.
    int boardLeft = 1 << 20, boardRight = -1, boardTop = 1 << 20, boardBottom = -1;
    for (int n = 1; n <= 19; ++n) {
        const Orvo::SceneObject* tile = radar->FindObject(("P" + std::to_string(n)).c_str());
        ASSERT_NE(tile, nullptr) << n;
        boardLeft = std::min(boardLeft, int(tile->x) - 30);
        boardRight = std::max(boardRight, int(tile->x) + 30);
        boardTop = std::min(boardTop, int(tile->y) - 30);
        boardBottom = std::max(boardBottom, int(tile->y) + 30);
    }
    // The card: the paper-coloured pixels left of the board.
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    for (int y = 0; y < bench->mHeight; ++y)
        for (int x = 0; x < std::min(boardLeft, bench->mWidth); ++x) {
            const uint32_t p = bench->mBits[size_t(y) * size_t(bench->mWidth) + size_t(x)];
            const int r = int((p >> 16) & 0xFF), gr = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            if (r > 0xC8 && gr > 0xB8 && b > 0x90 && r > b + 20) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    ASSERT_GE(right, 0) << "no card";
    EXPECT_GE(right - left, (boardRight - boardLeft) * 3 / 4) << left << ".." << right;
    EXPECT_LT(right, boardLeft);
    // A picked tile is drawn clipped to the close-up's first 640 x 480.
    EXPECT_LE(boardRight, 640);
    EXPECT_LE(boardBottom, 480);
    EXPECT_LE(bottom, 480);
}

// The old screen's dish shows its progress only in its viruses' colours: red while free, green
// once caught. The puzzle tints the virus picture before each draw; the scene must draw it with
// that tint (a close-up's depth shading turned it back to white as it drew).
TEST_F(RadioRoom, TheOldScreensVirusesAreDrawnRedFreeAndGreenCaught)
{
    WingData::Game game(sDir->Path());
    ASSERT_NE(game.Enter("RADIO_SCREEN"), nullptr);
    ScreenRecord* record = game.Find("RADIO_SCREEN");
    ASSERT_NE(record, nullptr);
    auto* virus = dynamic_cast<CVirus*>(record->Puzzle);
    ASSERT_NE(virus, nullptr);
    ASSERT_FALSE(virus->Bodies().empty());
    const Orvo::SceneObject* picture = record->Scene->FindObject("VIDEO_VIRUS_3");
    ASSERT_NE(picture, nullptr);
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    g.mIs3D = true;
    struct Row {
        bool caught;
        int r, green, b;
    };
    for (const Row& row : {Row{false, 255, 0, 0}, Row{true, 0, 255, 0}}) {
        SCOPED_TRACE(row.caught ? "caught" : "free");
        for (CVirus::VirusBody& body : virus->Bodies())
            body.caught = row.caught;
        virus->Draw(&g);
        // The tint the picture was last drawn with.
        EXPECT_EQ(picture->tintR, row.r);
        EXPECT_EQ(picture->tintG, row.green);
        EXPECT_EQ(picture->tintB, row.b);
    }
}

} // namespace RadioRoomTest
