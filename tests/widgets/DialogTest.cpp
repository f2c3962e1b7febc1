// Dialogs: buttons per mode and their places, the preferred height, dragging, results for
// scripted clicks, waiting for a result on the application's pump, and the built-in look.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../graphics/BoxFont.h"
#include "ScrollProbe.h"
#include "app/OrvoAppBase.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "widgets/Dialog.h"
#include "widgets/DialogButton.h"

namespace DialogTest {

using namespace Orvo;
using namespace OrvoTest;
using OrvoTestFonts::BoxFont;

namespace {

// Writes the dialog id and then the button id to a log it does not own, which must outlive it.
class ProbeDialogListener : public DialogListener {
public:
    explicit ProbeDialogListener(CallLog* log) : mLog(log) {}
    CallLog* mLog;
    void OnDialogButtonDown(int d, int b) override { mLog->Add("DialogDown" + Args({d, b})); }
    void OnDialogButtonClick(int d, int b) override { mLog->Add("DialogClick" + Args({d, b})); }
};

// A plain opaque grey picture; the layout tests care about its height and not about its content.
std::unique_ptr<MemoryImage> MakeImage(int w, int h)
{
    auto image = std::make_unique<MemoryImage>();
    std::vector<uint32_t> px(size_t(w * h), 0xFF808080);
    image->SetBits(px.data(), w, h, true);
    return image;
}

// Dialog 5 at (0,0), 400 x 200, on a 400 x 300 screen.
struct DialogScreen {
    // The order matters: the host and listeners point at the log, and the dialog takes the raw
    // pointer of buttonImage, which therefore has to be built before the dialog and destroyed
    // after it.
    CallLog log;
    CursorHost host{&log};
    ProbeDialogListener listener{&log};
    WidgetManager manager{&host};
    std::unique_ptr<MemoryImage> buttonImage;
    Dialog dialog;
    ScriptRunner runner{&manager};

    // A height of 0 means no image, so the dialog receives a null pointer and uses its built-in
    // button look.
    DialogScreen(int mode, int buttonImageHeight = 0, const char* footer = "")
        : buttonImage(buttonImageHeight > 0 ? MakeImage(9, buttonImageHeight) : nullptr),
          dialog(nullptr, buttonImage.get(), 5, true, "Head", "one two", footer, mode)
    {
        manager.SetMouseMapping(Rect(0, 0, 400, 300), Rect(0, 0, 400, 300));
        dialog.mDialogListener = &listener;
        manager.AddWidget(&dialog);
        dialog.Resize(0, 0, 400, 200);
        // Drops whatever adding and sizing the dialog logged, so the tests see only what their own
        // input causes.
        log.Clear();
    }
    ~DialogScreen() { manager.RemoveAllWidgets(false, false); }
};

TEST(Dialog, ButtonsPerMode)
{
    // In a 400 x 200 dialog an inset of 24 leaves 352 across. Two buttons with a gap of 8 get (352
    // - 8) / 2 = 172 each, the second starting at 24 + 172 + 8 = 204. The top is 200 - 24 - 24 =
    // 152, or 146 when the image makes the buttons 30 high. Labels are black without an image and
    // white with one.
    struct Case {
        const char* name;
        int mode, imageHeight;
        const char* footer;
        const char* yes;
        const char* no;
        uint32_t label;
        int height;
        Rect yesRect, noRect;
    } cases[] = {
        {"OK and CANCEL without a button image", 2, 0, "", "OK", "CANCEL", 0xFF000000, 24, Rect(24, 152, 172, 24),
         Rect(204, 152, 172, 24)},
        {"YES and NO on a 30-pixel button image", 1, 30, "", "YES", "NO", 0xFFFFFFFF, 30, Rect(24, 146, 172, 30),
         Rect(204, 146, 172, 30)},
        {"one full-width button labelled with the footer", 3, 0, "Go on", "Go on", nullptr, 0xFF000000, 24,
         Rect(24, 152, 352, 24), Rect()},
        {"no buttons", 0, 0, "", nullptr, nullptr, 0, 0, Rect(), Rect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScreen s(c.mode, c.imageHeight, c.footer);
        DialogButton* buttons[2] = {s.dialog.mYesButton, s.dialog.mNoButton};
        const char* labels[2] = {c.yes, c.no};
        const Rect rects[2] = {c.yesRect, c.noRect};
        // The expected child order starts with the dialog and gains a button only where the row
        // has a label, so a stray extra child fails the comparison too.
        std::vector<Widget*> order{&s.dialog};
        for (int i = 0; i < 2; ++i) {
            if (labels[i] == nullptr) {
                EXPECT_EQ(buttons[i], nullptr);
                continue;
            }
            ASSERT_NE(buttons[i], nullptr);
            // The first button is always 1000 and the second 1001; the single button of mode 3
            // takes the first place.
            EXPECT_EQ(buttons[i]->mId, 1000 + i);
            EXPECT_EQ(buttons[i]->mLabel, labels[i]);
            EXPECT_EQ(uint32_t(buttons[i]->GetColor(0).ToInt()), c.label);
            EXPECT_EQ(uint32_t(buttons[i]->GetColor(1).ToInt()), c.label);
            EXPECT_EQ(buttons[i]->GetRect(), rects[i]);
            order.push_back(buttons[i]);
        }
        // The buttons are the manager's children, in front of the dialog.
        EXPECT_EQ(std::vector<Widget*>(s.manager.mChildren.begin(), s.manager.mChildren.end()), order);
    }
}

TEST(Dialog, LabelColoursBelongToEachDialog)
{
    // Declared before the dialog that uses it, so it is destroyed after it.
    auto image = MakeImage(9, 30);
    Dialog plain(nullptr, nullptr, 1, false, "", "", "", 2);
    Dialog framed(nullptr, image.get(), 2, false, "", "", "", 2);
    EXPECT_EQ(plain.mYesButton->GetColor(0), Color(0, 0, 0));
    EXPECT_EQ(framed.mYesButton->GetColor(0), Color(255, 255, 255));
    // Changing the highlight colour on a finished dialog must reach its existing buttons and leave
    // the other dialog's colours alone.
    framed.SetColor(Dialog::COLOR_BUTTON_TEXT_HILITE, Color(1, 2, 3));
    EXPECT_EQ(framed.mNoButton->GetColor(1), Color(1, 2, 3));
    EXPECT_EQ(plain.mNoButton->GetColor(1), Color(0, 0, 0));
}

TEST(Dialog, PreferredHeight)
{
    BoxFont font; // height 11, ascent padding 1, line spacing 13
    Graphics measure;
    measure.SetFont(&font);
    // The width is the dialog's 400 less both insets of 24 and another 4, and the line spacing is
    // the font's 13.
    const int body = measure.GetWrappedTextHeight(400 - 48 - 4, "one two", 13, nullptr);
    // A body height of zero would let the table pass even if the body text were ignored.
    ASSERT_GT(body, 0);
    // The base of 48 is both insets, and a header adds 10 + 10. With everything present the sum is
    // 129 plus the body. The gap of 8 before a footer or the buttons appears only when something
    // stands above them, so the row with buttons alone has one 8 and not two.
    struct Case {
        const char* name;
        const char* header;
        const char* lines;
        const char* footer;
        int mode;
        int expected;
    } cases[] = {
        {"everything", "Head", "one two", "Foot", 2, 48 + 10 + 10 + body + 8 + 13 + 8 + 24 + 8},
        {"footer as the button's label adds nothing", "Head", "one two", "Foot", 3, 48 + 10 + 10 + body + 8 + 24 + 8},
        {"body only", "", "one two", "", 0, 48 + body},
        {"buttons only", "", "", "", 1, 48 + 24 + 8},
        {"empty", "", "", "", 0, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialog d(nullptr, nullptr, 1, false, c.header, c.lines, c.footer, c.mode);
        // The dialog has neither a manager nor a size here; the height follows from its texts,
        // fonts, mode and the width passed in.
        d.SetHeaderFont(&font);
        d.SetLinesFont(&font);
        EXPECT_EQ(d.GetPreferredHeight(400), c.expected);
    }
}

TEST(Dialog, ClicksForEventScripts)
{
    // Dialog 5 reports its buttons as 1000 and 1001, and a click leaves the same number in
    // mResult. INT_MAX means that no answer has been given, which must still hold after a press
    // that ends elsewhere.
    struct Case {
        const char* name;
        const char* script;
        const char* expected;
        int result;
    } cases[] = {
        // The dialog's buttons show the hand while hovered.
        {"CANCEL", "D 210 160 1; M 210 160; U 210 160 1", "DialogDown(5,1001) Cursor(1) DialogClick(5,1001)", 1001},
        {"OK", "D 30 160 1; M 30 160; U 30 160 1", "DialogDown(5,1000) Cursor(1) DialogClick(5,1000)", 1000},
        {"dragged off the button", "D 30 160 1; M 30 160; M 30 10; U 30 10 1", "DialogDown(5,1000) Cursor(1) Cursor(0)",
         INT_MAX},
        {"a press on the body is no button", "D 30 30 1; U 30 30 1", "Cursor(0)", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogScreen s(2);
        s.runner.Run(c.script);
        EXPECT_EQ(s.log.Joined(), c.expected);
        EXPECT_EQ(s.dialog.mResult, c.result);
    }
}

TEST(Dialog, Dragging)
{
    // The steps build on one another. The press at 60 on a dialog at 50 gives anchor 10, so a move
    // to 20 puts it at 10. Past the left edge the dialog stops at -8 and the anchor becomes 0 + 8
    // = 8; past the right edge it stops at 400 - 200 + 8 = 208 and the anchor becomes 399 - 208 =
    // 191. The last row's first press gives 260 - 208 = 52, which the double click leaves as it
    // is.
    struct Step {
        const char* script;
        int x, y;
        int anchorX;
    } steps[] = {
        {"D 60 60 1", 50, 50, 10},
        {"M 20 70", 10, 60, 10},
        {"M -100 70", -8, 60, 8},  // stopped at the left edge; the grab point stays 8 inside
        {"M 0 70", -8, 60, 8},
        {"M 30 70", 22, 60, 8},     // the dialog follows again, grabbed 8 pixels in
        {"M 900 70", 208, 60, 191}, // right edge: screen width - width + 8
        {"U 900 70 1", 208, 60, 191},
        {"M 600 200", 208, 60, 191}, // released: plain moves do not drag
        {"D 260 70 1; U 260 70 1; D 260 70 2; M 300 100; U 300 100 1", 208, 60, 52}, // a double click's second press does not drag
    };
    DialogScreen s(2);
    // Smaller than the screen, so there is room to drag both ways, and the presses at y 60 and 70
    // land on the body above the buttons.
    s.dialog.Resize(50, 50, 200, 100);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.script);
        s.runner.Run(step.script);
        EXPECT_EQ(s.dialog.mX, step.x);
        EXPECT_EQ(s.dialog.mY, step.y);
        EXPECT_EQ(s.dialog.mDragAnchorX, step.anchorX);
        // The buttons ride along.
        EXPECT_EQ(s.dialog.mYesButton->mX, step.x + 24);
    }
    // No button entries appear, so dragging the body never counts as a press on a button.
    EXPECT_EQ(s.log.Joined(), "Cursor(0) Cursor(0)");
}

// An application whose pump step runs a script of input instead of window messages.
class PumpApp : public OrvoAppBase {
public:
    // Each pump call runs one of these, in order.
    std::vector<std::function<void()>> mSteps;
    size_t mNext = 0;
    CallLog* mLog = nullptr;

    bool PumpStep(bool* updated) override
    {
        // The caller may pass no pointer, so it is checked before writing.
        if (updated)
            *updated = false;
        mLog->Add("Pump");
        // Returning false once the steps run out is what ends the wait in the row where nobody
        // clicks.
        if (mNext >= mSteps.size())
            return false;
        mSteps[mNext++]();
        return true;
    }
    // Records the call only; the dialog is a local of the test, which takes it out of the manager
    // itself.
    bool KillDialog(int id) override
    {
        mLog->Add("Kill" + Args({id}));
        return true;
    }
    void OnButtonClick(int id) override { mLog->Add("AppClick" + Args({id})); }
};

TEST(Dialog, WaitForResult)
{
    // A wait ends on a result, when the pump returns false or when the dialog has left the tree.
    // Two idle steps and the click make three pumps; three idle steps and the refused fourth make
    // four, and auto-kill still follows although there is no result.
    struct Case {
        const char* name;
        int stepsBeforeClick; // -1: never clicked
        bool leaveTree, autoKill;
        const char* expected;
        int result;
    } cases[] = {
        {"CANCEL after two idle steps", 2, false, true, "Pump Pump Pump AppClick(3005) Kill(5)", 1001},
        {"without auto-kill", 0, false, false, "Pump AppClick(3005)", 1001},
        {"the application stops pumping", -1, false, true, "Pump Pump Pump Pump Kill(5)", INT_MAX},
        {"the dialog leaves the tree", -1, true, false, "Pump", INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CallLog log;
        PumpApp app;
        app.mLog = &log;
        // Without a host there are no cursor entries, so the log holds only what the application
        // hears.
        WidgetManager manager(nullptr);
        manager.SetMouseMapping(Rect(0, 0, 400, 300), Rect(0, 0, 400, 300));
        Dialog dialog(nullptr, nullptr, 5, true, "", "", "", 2);
        manager.AddWidget(&dialog);
        dialog.Resize(0, 0, 400, 200);
        for (int i = 0; i < 3; ++i) {
            if (i == c.stepsBeforeClick)
                app.mSteps.push_back([&] {
                    // The point lies on CANCEL. The move between press and release is needed,
                    // since a button reports no click without it.
                    manager.MouseDown(210, 160, 1);
                    manager.MouseMove(210, 160);
                    manager.MouseUp(210, 160, 1);
                });
            else if (c.leaveTree)
                app.mSteps.push_back([&] { manager.RemoveWidget(&dialog); });
            else
                app.mSteps.push_back([] {});
        }
        // The queued lambdas refer to the manager and dialog of this pass and run only inside this
        // call, while both exist.
        EXPECT_EQ(dialog.WaitForResult(c.autoKill), c.result);
        EXPECT_EQ(log.Joined(), c.expected);
        manager.RemoveAllWidgets(false, false);
    }
}

TEST(Dialog, BuiltInLook)
{
    WidgetManager manager(nullptr);
    Dialog dialog(nullptr, nullptr, 1, false, "Head", "one two", "", 0);
    BoxFont font;
    dialog.SetHeaderFont(&font);
    dialog.SetLinesFont(&font);
    dialog.Resize(0, 0, 200, 100);
    manager.AddWidget(&dialog);
    MemoryImage screen;
    // Larger than the dialog and painted blue, so see-through and shaded areas can be told from
    // the box.
    screen.Create(220, 120);
    Graphics g(&screen);
    g.SetColor(Color(0, 0, 255));
    g.FillRect(0, 0, 220, 120);
    manager.DrawAllTo(&g);
    auto at = [&](int x, int y) { return screen.GetBits()[y * 220 + x]; };

    EXPECT_EQ(at(5, 5), 0xFF0000FFu);   // outside the box: see-through
    EXPECT_EQ(at(12, 50), 0xFFFFFFFFu); // outline (12,12)..(187,87)
    EXPECT_EQ(at(187, 87), 0xFFFFFFFFu);
    EXPECT_EQ(at(100, 12), 0xFFFFFFFFu);
    EXPECT_EQ(at(13, 80), 0xFF505050u); // fill
    // One point right of the outline and one below it, both still inside the 200 x 100 dialog.
    for (auto p : {std::pair<int, int>{195, 50}, {100, 95}}) {
        uint32_t shadow = at(p.first, p.second);
        // Red and green stay zero while blue falls from 255 to about half, as black at half
        // strength would leave it; the margin of 1 allows for rounding.
        EXPECT_EQ(shadow & 0xFFFFFF00u, 0xFF000000u) << p.first << "," << p.second;
        EXPECT_NEAR(int(shadow & 0xFF), 127, 1);
    }
    EXPECT_EQ(at(195, 20), 0xFF0000FFu); // the shadow starts 24 down

    // Header centred on its baseline at inset 24 - padding 1 + ascent 8, in colour 0.
    auto& heads = static_cast<BoxFont*>(dialog.mHeaderFont)->mDraws;
    ASSERT_FALSE(heads.empty());
    // Four characters of 6 pixels are 24 wide, so centring in 200 starts at (200 - 24) / 2 = 88.
    EXPECT_EQ(heads[0], "Head@88,31#FFFFFFFF");
    auto& body = static_cast<BoxFont*>(dialog.mLinesFont)->mDraws;
    ASSERT_FALSE(body.empty());
    // Only the yellow body colour is required here, not the place or the way the lines are broken.
    EXPECT_NE(body[0].find("#FFFFFF00"), std::string::npos) << body[0];
    // The dialog and its fonts die before the manager, so it has to leave the tree first.
    manager.RemoveWidget(&dialog);
}

} // namespace

}  // namespace DialogTest
