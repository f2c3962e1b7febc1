// The journal's pages: their order, turning, clues found and removed, and the layout of a page.
#include "DiaryFixture.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace DiaryPagesTest {

using namespace DiaryTest;

namespace {

std::vector<DrawnText> Texts(const std::vector<DrawnText>& drawn, const std::string& skip = "")
{
    std::vector<DrawnText> out;
    for (const DrawnText& d : drawn)
        if (d.text != skip)
            out.push_back(d);
    return out;
}

// A solid opaque picture served under "Data/pics/<name>".
void ServePicture(SceneTest::ImageApp& app, const std::string& name, int w, int h, uint32_t colour)
{
    app.pictures["Data/pics/" + name] = {w, h, std::vector<uint32_t>(size_t(w) * size_t(h), colour)};
}

// The blender may round a channel by one.
bool Near(uint32_t got, uint32_t want)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 1)
            return false;
    return true;
}

// The top-left corner of the pixels of that colour, (-1, -1) when there are none.
std::pair<int, int> FindColour(Orvo::MemoryImage& image, uint32_t colour)
{
    const uint32_t* bits = image.GetBits();
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if (Near(bits[y * image.mWidth + x], colour))
                return {x, y};
    return {-1, -1};
}

} // namespace

TEST(DiaryPages, NewPagesGoLastAndAreTurnedTo)
{
    DiaryScene d;
    Diary& j = *d.diary;
    EXPECT_EQ(j.PageID, 0);
    ASSERT_EQ(j.Bookmarks.size(), 3u);
    EXPECT_EQ(j.Bookmarks[1], (std::pair<std::string, int>("SUSPECTS", -1)));

    j.AddPage("STORY", "[img=a][text=a]");
    j.AddClue("key");
    j.AddPage("ignored title", "third");
    EXPECT_EQ(j.Pages, (std::vector<std::string>{"[img=a][text=a]", "#CLUE_key", "third"}));
    EXPECT_EQ(j.PageID, 2);
    EXPECT_EQ(j.PrevPageID, 1);
    EXPECT_EQ(j.PageFade, 255);
    // Titles do not reach the bookmarks.
    EXPECT_EQ(j.Bookmarks[2], (std::pair<std::string, int>("CLUES", -1)));

    j.SetPage(-4);
    EXPECT_EQ(j.PageID, 0);
    EXPECT_EQ(j.PrevPageID, 2);
    EXPECT_EQ(j.PageText(7), "");
    EXPECT_EQ(j.PageText(-1), "");
}

TEST(DiaryPages, CluesFoundIgnoringCaseAndRemoved)
{
    DiaryScene d;
    Diary& j = *d.diary;
    for (const char* name : {"key", "map", "Lamp", "rope"})
        j.AddClue(name);
    j.AddPage("STORY", "[img=key][text=key]");
    EXPECT_EQ(j.FindClue("MAP"), 1);
    EXPECT_EQ(j.FindClue("lamp"), 2);
    EXPECT_EQ(j.FindClue("ma"), -1);
    EXPECT_EQ(j.FindClue(""), -1);

    struct Case {
        const char* remove;
        int pageBefore;
        std::vector<std::string> pagesAfter;
        int pageAfter;
    } cases[] = {
        // Four pages shown at the last: three remain and the page falls back to 2 x 1 - 1.
        {"rope", 3, {"#CLUE_key", "#CLUE_map", "#CLUE_Lamp"}, 1},
        {"nothing", 2, {"#CLUE_key", "#CLUE_map", "#CLUE_Lamp", "#CLUE_rope"}, 2},
        {"KEY", 2, {"#CLUE_map", "#CLUE_Lamp", "#CLUE_rope"}, 1},
        {"key", 0, {"#CLUE_map", "#CLUE_Lamp", "#CLUE_rope"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        j.Pages = {"#CLUE_key", "#CLUE_map", "#CLUE_Lamp", "#CLUE_rope"};
        j.PageID = c.pageBefore;
        j.RemoveClue(c.remove);
        EXPECT_EQ(j.Pages, c.pagesAfter);
        EXPECT_EQ(j.PageID, c.pageAfter);
    }

    // The last page removed: no page left, and the page index goes below 0 as the rule gives.
    j.Pages = {"#CLUE_key"};
    j.PageID = 0;
    j.RemoveClue("key");
    EXPECT_TRUE(j.Pages.empty());
    EXPECT_EQ(j.PageID, -1);
}

TEST(DiaryPages, TextOnlyPageStartsAtTheTopWithItsNumberBelow)
{
    DiaryScene d;
    Diary& j = *d.diary;
    j.Pages = {"Hello", "second"};
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    j.DrawPage(&g, 0, 255);

    std::vector<DrawnText> texts = Texts(d.drawn);
    ASSERT_EQ(texts.size(), 2u);
    // "1 / 2" centred on x 478 at y 560; text black at alpha 255 x 200 / 255.
    EXPECT_EQ(texts[0].text, "1 / 2");
    EXPECT_EQ(texts[0].x, 478 - 25);
    EXPECT_EQ(texts[0].y, 560);
    EXPECT_EQ(texts[0].alpha, 200);
    // Centred in the 300-wide area from x 328, its top at 130 (baseline at ascent 16 below).
    EXPECT_EQ(texts[1].text, "Hello");
    EXPECT_EQ(texts[1].font, &d.body);
    EXPECT_EQ(texts[1].x, 328 + (300 - 50) / 2);
    EXPECT_EQ(texts[1].y, 130 + 16);

    // A page past the end draws only its number.
    d.drawn.clear();
    j.DrawPage(&g, 5, 100);
    texts = Texts(d.drawn);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "6 / 2");
    EXPECT_EQ(texts[0].alpha, 100 * 200 / 255);
}

TEST(DiaryPages, PicturePageIsCentredAroundTheMiddle)
{
    DiaryScene d;
    Diary& j = *d.diary;
    ServePicture(d.app, "boat", 100, 200, 0xFFFF0000u);
    d.app.SetString("boat", L"Once upon");
    j.Pages = {"[img=boat][text=boat][img=missing]"};
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    j.DrawPage(&g, 0, 255);

    // Measured: picture 200 + one line 20 (a single line is the font's height, whatever its step)
    // = 220 of the room, so H = 500 - (430 - 220) = 290 and the page starts 200 - 145 = 55 below the top.
    EXPECT_EQ(FindColour(target, 0xFFFF0000u), std::make_pair(328 + 150 - 50, 130 + 55));
    std::vector<DrawnText> texts = Texts(d.drawn, "1 / 1");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "Once upon");
    EXPECT_EQ(texts[0].y, 130 + 55 + 200 + 16);

    // The picture was loaded once and is drawn from the cache, whatever the case of its name.
    d.app.requested.clear();
    j.Pages = {"[img=BOAT]"};
    j.DrawPage(&g, 0, 255);
    EXPECT_TRUE(d.app.requested.empty());
    ASSERT_EQ(j.ImageCache.size(), 1u);
}

TEST(DiaryPages, WidePictureKeepsInsideTheRightEdge)
{
    DiaryScene d;
    ServePicture(d.app, "wide", 400, 10, 0xFF00FF00u);
    d.diary->Pages = {"[img=wide]"};
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    d.diary->DrawPage(&g, 0, 255);
    // Its right edge meets x 328 + 300; H = 80, so it starts 200 - 40 below the top.
    EXPECT_EQ(FindColour(target, 0xFF00FF00u), std::make_pair(628 - 400, 130 + 160));
}

TEST(DiaryPages, CluePageHasHeadingBreakPictureAndDescription)
{
    DiaryScene d;
    ServePicture(d.app, "key", 40, 50, 0xFF0000FFu);
    d.app.SetString("CLUE", L"Clue");
    d.app.SetString("key", L"Brass key");
    d.app.SetString("key_desc", L"Found.");
    d.diary->AddClue("key");
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    d.diary->DrawPage(&g, 0, 255);

    // Measured: 30 + 30 (heading lines) + 20 (break at the body height) + 50 + 20 = 150, so
    // H = 220 and the page starts 200 - 110 = 90 below the top.
    const int top = 130 + 90;
    std::vector<DrawnText> texts = Texts(d.drawn, "1 / 1");
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0].text, "Clue");
    EXPECT_EQ(texts[0].font, &d.heading);
    EXPECT_EQ(texts[0].y, top + 24);
    EXPECT_EQ(texts[1].text, "Brass key");
    EXPECT_EQ(texts[1].font, &d.heading);
    EXPECT_EQ(texts[1].y, top + 30 + 24);
    EXPECT_EQ(FindColour(target, 0xFF0000FFu), std::make_pair(328 + 150 - 20, top + 80));
    EXPECT_EQ(texts[2].text, "Found.");
    EXPECT_EQ(texts[2].font, &d.body);
    EXPECT_EQ(texts[2].y, top + 130 + 16);
}

TEST(DiaryPages, OverfullPageIsSqueezedFromTheTop)
{
    DiaryScene d;
    std::string page;
    for (int k = 0; k < 40; ++k)
        page += "[br]";
    d.diary->Pages = {page + "End"};
    Orvo::MemoryImage target;
    target.Create(1280, 800);
    Orvo::Graphics g(&target);
    d.diary->DrawPage(&g, 0, 255);

    // Untagged, a line steps by 0.7 of the body's 20: 40 breaks of 14 and one line of 20 make
    // 580, H = 650 > 500, so the scale is 500 / 650 and a break is int(20 x 0.7 x 0.769) = 10.
    std::vector<DrawnText> texts = Texts(d.drawn, "1 / 1");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].y, 130 + 40 * 10 + 16);

    // Just under the limit nothing is squeezed: 29 breaks (406) and the line (20) make 426,
    // H = 496, and without a picture the page starts at the top.
    d.drawn.clear();
    page.clear();
    for (int k = 0; k < 29; ++k)
        page += "[br]";
    d.diary->Pages = {page + "End"};
    d.diary->DrawPage(&g, 0, 255);
    texts = Texts(d.drawn, "1 / 1");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].y, 130 + 29 * 14 + 16);
}

TEST(DiaryPages, OneTurnArrowByPagePosition)
{
    DiaryScene d;
    Diary& j = *d.diary;
    j.Pages = {"a", "b", "", "d", "e"};
    j.LoadImages();
    d.Obj("PAGE_LEFT")->alpha = 255;
    d.Obj("PAGE_RIGHT")->alpha = 255;
    const uint32_t left = 0xFF000000u | (200 * 7 + 600 * 3 + 1);
    const uint32_t right = 0xFF000000u | (240 * 7 + 600 * 3 + 1);

    struct Case {
        int page;
        bool right, left;
    } cases[] = {
        {0, true, false},  // more than two pages follow and the next has text
        {1, false, false}, // the next page is empty and this is below page 2
        {2, true, false},
        {3, false, true}, // fewer than two pages follow
        {4, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        Orvo::MemoryImage target;
        target.Create(1280, 800);
        Orvo::Graphics g(&target);
        j.DrawPage(&g, c.page, 255);
        EXPECT_EQ(Near(target.GetBits()[620 * 1280 + 950], right), c.right);
        EXPECT_EQ(Near(target.GetBits()[620 * 1280 + 450], left), c.left);
    }
}

TEST(DiaryPages, ArrowsShowOnlyAsTheirFadeGives)
{
    // Wherever a turn is possible, an arrow faded out leaves the book as it is; faded in, it
    // shows.
    DiaryScene d;
    Diary& j = *d.diary;
    j.Pages = {"a", "b", "c", "d", "e"};
    j.LoadImages();
    d.OpenAndSettle();
    const uint32_t book = 0xFF000000u | (0 * 7 + 0 * 3 + 1);
    j.PageID = 2;
    j.PageFade = 0;
    for (float alpha : {0.0f, 255.0f}) {
        SCOPED_TRACE(alpha);
        // As a fade leaves them: hidden once faded out.
        for (const char* arrow : {"PAGE_LEFT", "PAGE_RIGHT"}) {
            d.Obj(arrow)->alpha = alpha;
            d.Obj(arrow)->hidden = alpha == 0;
        }
        Orvo::MemoryImage target;
        target.Create(1280, 800);
        Orvo::Graphics g(&target);
        j.Draw(&g);
        EXPECT_EQ(Near(target.GetBits()[620 * 1280 + 950], book), alpha == 0);
        EXPECT_EQ(Near(target.GetBits()[620 * 1280 + 450], book), alpha == 0);
    }
}

TEST(DiaryPages, UntaggedLinesStepByPartOfTheBodyFontHeight)
{
    // 10 px a character in a 300 px area: each paragraph wraps onto several lines.
    const std::string words = "the lamp ran dry on the night of the storm and the store keeps oil";
    struct Case {
        const char* page;
        int lineHeight;
    } cases[] = {
        {"", 14},       // before any tag: 0.7 of the body font's 20
        {"[h0]", 20},   // after a body tag: the whole height
        {"[h1][h-]", 20}, // a heading and back to the body
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        DiaryScene d;
        d.diary->Pages = {std::string(c.page) + words};
        Orvo::MemoryImage target;
        target.Create(1280, 800);
        Orvo::Graphics g(&target);
        d.diary->DrawPage(&g, 0, 255);
        std::vector<DrawnText> texts = Texts(d.drawn, "1 / 1");
        ASSERT_GE(texts.size(), 2u);
        for (size_t i = 1; i < texts.size(); ++i)
            EXPECT_EQ(texts[i].y - texts[i - 1].y, c.lineHeight) << texts[i].text;
    }
}

}  // namespace DiaryPagesTest
