// The link button: its text, underline and hover colour, and that it clicks as any button.
#include <gtest/gtest.h>

#include "../graphics/BoxFont.h"
#include "ControlHost.h"
#include "WidgetProbe.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/HyperlinkWidget.h"

namespace HyperlinkWidgetTest {

using namespace Orvo;
using namespace OrvoTest;

namespace {

// Link 4 "link" at (20, 20, 60, 20) over a panel (0, 0, 200, 100). With the box font the text
// is 20 wide: x (60 - 20) / 2 = 20, baseline (8 + 20) / 2 - 1 = 13.
struct LinkScreen {
    // The link and the panel are declared after the manager, so they are destroyed before it and
    // the destructor has to remove them first.
    ControlHost host;
    CallLog log;
    ProbeButtonListener listener{&log};
    WidgetManager manager{&host};
    ProbeWidget panel{"panel", &log, 0, 0, 200, 100};
    HyperlinkWidget link{4, &listener};
    ScriptRunner runner{&manager};

    LinkScreen()
    {
        manager.SetMouseMapping(Rect(0, 0, 400, 300), Rect(0, 0, 400, 300));
        // Moves over the panel would otherwise mix with the listener's calls, since both write to
        // the same log.
        panel.mLogMoves = false;
        // Added before the link, so the link lies on top and the panel is what shows beneath it.
        manager.AddWidget(&panel);
        link.Resize(20, 20, 60, 20);
        link.mLabel = "link";
        manager.AddWidget(&link);
        log.Clear();
    }
    ~LinkScreen() { manager.RemoveAllWidgets(false, true); }

    // The draws of the label and the rows of column 30 (inside the text) in the colour drawn.
    std::string Draw(std::vector<int>* underlineRows)
    {
        MemoryImage image;
        image.Create(60, 20);
        Graphics g(&image);
        // Before the first draw there may be no font yet; the link makes one while drawing. The
        // pointer is therefore read again afterwards. The casts rely on the host handing out box
        // fonts.
        if (link.mFont != nullptr)
            static_cast<OrvoTestFonts::BoxFont*>(link.mFont)->mDraws.clear();
        link.Draw(&g);
        auto* font = static_cast<OrvoTestFonts::BoxFont*>(link.mFont);
        std::string draws;
        for (const std::string& d : font->mDraws)
            draws += d;
        font->mDraws.clear();
        uint32_t colour = (link.mHovered ? link.mOverColor : link.mColor).ToInt();
        // Starts just below the baseline at 13, so the label itself is not taken for the
        // underline. Rows are added to the caller's vector, which is not cleared here.
        for (int y = 14; y < 20; y++)
            if (image.GetBits()[y * 60 + 30] == colour)
                underlineRows->push_back(y);
        return draws;
    }
};

TEST(HyperlinkWidget, LabelAndUnderline)
{
    struct Case {
        int size;
        int offset;
        std::vector<int> rows;
    };
    // The first row is the baseline plus the offset: 13 + 3 = 16, so a size of 2 fills 16 and 17.
    // Offset 1 moves that to 14 and 15, and size 0 draws no line.
    const Case cases[] = {{1, 3, {16}}, {0, 3, {}}, {2, 3, {16, 17}}, {2, 1, {14, 15}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " rows at " << c.offset);
        LinkScreen s;
        s.link.mColor = Color(0, 0, 255);
        s.link.mUnderlineSize = c.size;
        s.link.mUnderlineOffset = c.offset;
        std::vector<int> rows;
        EXPECT_EQ("link@20,13#FF0000FF", s.Draw(&rows));
        EXPECT_EQ(c.rows, rows);
    }
}

TEST(HyperlinkWidget, FirstDrawMakesTheDefaultFont)
{
    LinkScreen s;
    std::vector<int> rows;
    s.Draw(&rows);
    EXPECT_EQ("SysFont(10)", s.host.mLog.Joined());
}

TEST(HyperlinkWidget, HoverColourHandCursorAndRepaintBeneath)
{
    LinkScreen s;
    s.link.mColor = Color(0, 0, 255);
    s.link.mOverColor = Color(255, 0, 0);
    std::vector<int> rows;
    s.Draw(&rows);
    // The first draw logged the making of the font, which would otherwise come before the cursor
    // calls.
    s.host.mLog.Clear();

    s.manager.RedrawDirty();
    s.panel.mDirty = false;
    // The point lies in the link, which spans (20,20) to (80,40). The enter comes with the move
    // after the press, not with the press itself.
    s.runner.Run("D 30 30 1; M 30 30");
    EXPECT_TRUE(s.panel.mDirty) << "the panel beneath repaints on enter";
    EXPECT_EQ("link@20,13#FFFF0000", s.Draw(&rows));
    EXPECT_EQ("Cursor(1)", s.host.mLog.Joined());

    s.panel.mDirty = false;
    // The button is still held, so this is a drag off the link; the hover has to end all the same.
    s.runner.Run("M 300 200");
    EXPECT_TRUE(s.panel.mDirty) << "and on leave";
    EXPECT_EQ("link@20,13#FF0000FF", s.Draw(&rows));
    EXPECT_EQ("Cursor(1) Cursor(0)", s.host.mLog.Joined());

    // Default colours: the same look either way.
    LinkScreen d;
    std::string plain = d.Draw(&rows);
    d.runner.Run("D 30 30 1; M 30 30");
    EXPECT_EQ(plain, d.Draw(&rows));
}

TEST(HyperlinkWidget, ClicksAsAButton)
{
    LinkScreen s;
    s.runner.Run("D 30 30 1; M 30 30; U 30 30 1");
    // Without a hand-made enter, the listener hears the press first, then the enter from the move,
    // and the click only on release.
    EXPECT_EQ("OnButtonDown(4,1) OnButtonEnter(4) OnButtonClick(4)", s.log.Joined());
}

} // namespace

}  // namespace HyperlinkWidgetTest
