// The text field: key and character scripts against the resulting text, caret and selection;
// clipboard, undo, limits and filters; mouse selection; caret blink; drawing.
#include <gtest/gtest.h>

#include <sstream>

#include "../graphics/BoxFont.h"
#include "ControlHost.h"
#include "WidgetProbe.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/VirtualKeys.h"
#include "platform/MessageBox.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetTreeBridge.h"

namespace EditWidgetTest {

using namespace Orvo;
using namespace OrvoTest;

namespace {

// Logs finished texts and key questions and can veto input at two levels: a single character, or
// the whole text that an edit would produce. The two text vetoes are not logged, so typing leaves
// no trace in the log.
class ScriptedEditListener : public EditListener {
public:
    explicit ScriptedEditListener(CallLog* log) : mLog(log) {}
    CallLog* mLog;
    bool mRefuseDigits = false;
    // A negative value means no limit.
    int mMaxTextLength = -1;

    // The text follows the id without a separator, so entering "a" in field 5 logs
    // "OnEditText(5)a".
    void OnEditText(int id, const std::string& text) override { mLog->Add("OnEditText" + Args({id}) + text); }
    bool AllowEditKey(int id, int keyCode) override
    {
        mLog->Add("AllowEditKey" + Args({id, keyCode}));
        return true;
    }
    bool AllowEditChar(int, char c) override { return !(mRefuseDigits && c >= '0' && c <= '9'); }
    bool AllowEditText(int, const std::string& text) override
    {
        // Judges the complete text after the edit. With a limit of 3, "abcd" is refused and "abc"
        // passes.
        return mMaxTextLength < 0 || (int)text.size() <= mMaxTextLength;
    }
};

// Field 5 at (10, 10, 200, 20) with the box font (6 pixels a character, 3 a blank), focused.
struct EditScreen {
    // The host, log and listener come before the manager and the field, which take their addresses
    // on construction.
    ControlHost host;
    CallLog log;
    ScriptedEditListener listener{&log};
    WidgetManager manager{&host};
    EditWidget edit{5, &listener};
    OrvoTestFonts::BoxFont font;

    EditScreen(int width = 200)
    {
        manager.SetMouseMapping(Rect(0, 0, 400, 300), Rect(0, 0, 400, 300));
        edit.Resize(10, 10, width, 20);
        // With a font set, the field has no need to ask the host for a system font, which would
        // otherwise appear in the host's log.
        edit.SetFont(&font);
        manager.AddWidget(&edit);
        manager.SetFocus(&edit);
        // Cleared last, so that calls caused by adding and focusing the field do not show up in a
        // test's expectations.
        log.Clear();
        host.mLog.Clear();
    }
    ~EditScreen() { manager.RemoveAllWidgets(false, true); }

    // A key press without a character, which is enough for the editing and caret keys. Shift or
    // Ctrl held by an earlier step stays in force.
    void Key(int code)
    {
        manager.KeyDown(code);
        manager.KeyUp(code);
    }
    // Sends what a keyboard sends for Ctrl and a letter: the letter's key code, then its control
    // character. The letter must be upper case: 'C' gives 3, 'V' 22, 'X' 24 and 'Z' 26.
    void CtrlLetter(char letter)
    {
        manager.KeyDown(VK_CONTROL);
        manager.KeyDown(letter);
        manager.KeyChar((char)(letter - 'A' + 1));
        manager.KeyUp(letter);
        manager.KeyUp(VK_CONTROL);
    }

    // Steps separated by blanks: t:text types characters ('~' types a blank), set:text calls
    // SetText, clip:text fills the clipboard ('|' stands for a line feed), max:n sets the
    // character limit; BS DEL L R HOME END ENTER press keys; SHIFT+ SHIFT- CTRL+ CTRL- hold and
    // release; ^C ^V ^X ^Z are the control characters as the keyboard sends them.
    void Run(const std::string& script)
    {
        std::istringstream in(script);
        std::string step;
        while (in >> step) {
            if (step.rfind("t:", 0) == 0) {
                // Sent as bare characters without key presses, since the field takes its text from
                // characters alone.
                for (char c : step.substr(2))
                    manager.KeyChar(c == '~' ? ' ' : c);
            } else if (step.rfind("set:", 0) == 0) {
                std::string text = step.substr(4);
                for (char& c : text)
                    if (c == '~')
                        c = ' ';
                edit.SetText(text, true);
            } else if (step.rfind("clip:", 0) == 0) {
                // A bare "clip:" leaves an empty string, which is how a script empties the
                // clipboard.
                host.mClipboard = step.substr(5);
                for (char& c : host.mClipboard)
                    if (c == '|')
                        c = '\n';
            } else if (step.rfind("max:", 0) == 0) {
                // Written straight to the field, so this step leaves a longer text as it is. The
                // limit takes effect with later input.
                edit.mMaxChars = std::stoi(step.substr(4));
            } else if (step == "BS") {
                Key(VK_BACK);
            } else if (step == "DEL") {
                Key(VK_DELETE);
            } else if (step == "L") {
                Key(VK_LEFT);
            } else if (step == "R") {
                Key(VK_RIGHT);
            } else if (step == "HOME") {
                Key(VK_HOME);
            } else if (step == "END") {
                Key(VK_END);
            } else if (step == "ENTER") {
                Key(VK_RETURN);
            } else if (step == "SHIFT+") {
                // The key stays down over the following steps until SHIFT- releases it, so that
                // several caret moves extend one selection.
                manager.KeyDown(VK_SHIFT);
            } else if (step == "SHIFT-") {
                manager.KeyUp(VK_SHIFT);
            } else if (step == "CTRL+") {
                manager.KeyDown(VK_CONTROL);
            } else if (step == "CTRL-") {
                manager.KeyUp(VK_CONTROL);
            } else if (step.size() == 2 && step[0] == '^') {
                CtrlLetter(step[1]);
            } else {
                // A misspelt step fails the test instead of being skipped unnoticed.
                throw std::runtime_error("unknown step " + step);
            }
        }
    }

    // "text|caret|other end", the other end -1 without a selection.
    std::string State() const
    {
        // For example, "abc|3|0" is the text abc with the caret behind the c and the selection
        // reaching back to 0. The other end may lie on either side of the caret.
        return edit.mText + "|" + std::to_string(edit.mCursorPos) + "|" + std::to_string(edit.mHilitePos);
    }
};

struct KeyCase {
    const char* name;
    const char* script;
    const char* state;
    const char* clipboard; // null: not checked
};

// Each script starts with an empty, focused field. In the copy case HOME drops the selection made
// by set:, three R steps put the caret at 3, and four more under Shift move it to 7. The other end
// stays at 3, so characters 3 to 6, "lo w", are copied. Cutting the same range joins "hel" and
// "orld" and leaves the caret at 3.
const KeyCase kKeyCases[] = {
    {"set text selects it all", "set:abc", "abc|3|0", nullptr},
    {"typing replaces a set text", "set:abc t:x", "x|1|-1", nullptr},
    {"typing inserts at the caret", "t:ac L t:b", "abc|2|-1", nullptr},
    {"one undo empties a typed run, a second redoes it", "t:hello ^Z", "|0|-1", nullptr},
    {"undo toggles", "t:hello ^Z ^Z", "hello|5|-1", nullptr},
    {"typing and backspacing form one run", "t:ab BS ^Z", "|0|-1", nullptr},
    {"deletes at one place form one run", "set:abcd HOME DEL DEL", "cd|0|-1", nullptr},
    // The first edit after a set text is its own undo step, wherever the caret is.
    {"undo of a first typed character", "set:abc HOME R t:x ^Z", "abc|1|-1", nullptr},
    {"undo of a first backspace", "set:abc HOME R BS ^Z", "abc|1|-1", nullptr},
    {"a run does not go on across a set text", "t:a set:xyz HOME R t:b ^Z", "xyz|1|-1", nullptr},
    {"undo of a run of deletes", "set:abcd HOME DEL DEL ^Z", "abcd|0|-1", nullptr},
    {"backspace at the start deletes nothing", "set:ab HOME BS", "ab|0|-1", nullptr},
    {"backspace deletes the selection", "set:abc BS", "|0|-1", nullptr},
    {"copy keeps the selection", "set:hello~world HOME R R R SHIFT+ R R R R SHIFT- ^C", "hello world|7|3",
     "lo w"},
    {"cut removes the selection", "set:hello~world HOME R R R SHIFT+ R R R R SHIFT- ^X", "helorld|3|-1", "lo w"},
    {"undo of a cut", "set:hello~world HOME R R R SHIFT+ R R R R SHIFT- ^X ^Z", "hello world|7|3", nullptr},
    {"copy without a selection leaves the clipboard", "clip:keep set:ab END ^C", "ab|2|-1", "keep"},
    {"paste inserts the first line only", "clip:two|lines t:ab L ^V", "atwob|4|-1", nullptr},
    {"paste replaces the selection", "clip:xy set:abc ^V", "xy|2|-1", nullptr},
    {"paste of an empty clipboard changes nothing", "clip: set:abc ^V", "abc|3|-1", nullptr},
    {"undo of a paste", "clip:xy t:ab ^V ^Z", "ab|2|-1", nullptr},
    {"character limit", "max:3 t:abcd", "abc|3|-1", nullptr},
    {"character limit applies to pastes", "max:3 clip:12345 ^V", "123|3|-1", nullptr},
    {"shift+left starts a selection", "t:abc SHIFT+ L SHIFT-", "abc|2|3", nullptr},
    {"left collapses to the lower end", "t:abc SHIFT+ L L SHIFT- L", "abc|1|-1", nullptr},
    {"right collapses to the upper end", "set:abc HOME SHIFT+ R R SHIFT- R", "abc|2|-1", nullptr},
    {"left and right stop at the ends", "t:ab R HOME L", "ab|0|-1", nullptr},
    {"shift+end and shift+home", "set:abc HOME R SHIFT+ END SHIFT-", "abc|3|1", nullptr},
    {"ctrl+right jumps to the next word", "set:ab~cd HOME CTRL+ R CTRL-", "ab cd|3|-1", nullptr},
    {"ctrl+left jumps to the word start", "set:ab~cd END CTRL+ L CTRL-", "ab cd|3|-1", nullptr},
    {"ctrl+left over blanks", "set:ab~~cd END CTRL+ L L CTRL-", "ab  cd|0|-1", nullptr},
    {"enter keeps the text", "t:go ENTER", "go|2|-1", nullptr},
    // A limit set after the text can cut it under a kept selection end; deleting then works on
    // what is left.
    {"selection end past a cut text", "set:abcdef END max:3 SHIFT+ HOME SHIFT- BS", "|0|-1", nullptr},
};

TEST(EditWidget, KeyScripts)
{
    for (const KeyCase& kc : kKeyCases) {
        SCOPED_TRACE(kc.name);
        EditScreen s;
        s.Run(kc.script);
        EXPECT_EQ(kc.state, s.State());
        // Null skips the check, while an empty string would demand an empty clipboard.
        if (kc.clipboard != nullptr) {
            EXPECT_EQ(kc.clipboard, s.host.mClipboard);
        }
    }
}

TEST(EditWidget, ListenerHearsKeysEnterAndVetoes)
{
    {
        SCOPED_TRACE("letters only as characters, other keys asked first");
        EditScreen s;
        // The letter key is not put to the listener, so the log starts with the left arrow. Its
        // character arrives separately and becomes the text.
        s.manager.KeyDown('A');
        s.manager.KeyChar('a');
        s.manager.KeyDown(VK_LEFT);
        // Enter is first asked about like the other keys, as 13, and then hands over the text. The
        // text stays in the field.
        s.manager.KeyDown(VK_RETURN);
        EXPECT_EQ("AllowEditKey(5,37) AllowEditKey(5,13) OnEditText(5)a", s.log.Joined());
    }
    {
        SCOPED_TRACE("refused characters are not typed nor pasted");
        EditScreen s;
        s.listener.mRefuseDigits = true;
        // Pasted characters pass the same check one by one, so "x2y" arrives as "xy" behind "ab"
        // instead of being refused as a whole.
        s.Run("t:a1b clip:x2y ^V");
        EXPECT_EQ("abxy|4|-1", s.State());
    }
    {
        SCOPED_TRACE("a refused text restores the state before the key");
        EditScreen s;
        s.listener.mMaxTextLength = 3;
        s.Run("t:abcd");
        EXPECT_EQ("abc|3|-1", s.State());
        // The paste would make six characters, so it is refused entirely and text and caret go
        // back. This differs from mMaxChars, which cuts a paste down to what fits.
        s.Run("clip:xyz HOME ^V");
        EXPECT_EQ("abc|0|-1", s.State());
    }
}

// Copying takes the displayed string, so the clipboard receives one mask character for each
// character of the text and never the text itself.
TEST(EditWidget, PasswordMaskIsWhatIsCopied)
{
    EditScreen s;
    s.edit.mPasswordChar = '*';
    s.Run("set:secret ^C");
    EXPECT_EQ("******", s.host.mClipboard);
    EXPECT_EQ("******", s.edit.GetDisplayString());
    // Copying kept the whole text selected, so typing replaces it. That leaves two mask characters
    // and not eight.
    s.Run("t:ab");
    EXPECT_EQ("**", s.edit.GetDisplayString());
}

// The host decides about 0xE9. 0x7F is accepted and 0x1F refused under either answer.
TEST(EditWidget, ExtendedCharactersFollowTheApplication)
{
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed ? "allowed" : "refused");
        EditScreen s;
        s.host.mExtended = allowed;
        s.manager.KeyChar((char)0xE9);
        s.manager.KeyChar((char)0x7F);
        s.manager.KeyChar((char)0x1F);
        EXPECT_EQ(allowed ? std::string("\xE9\x7F") : std::string("\x7F"), s.edit.mText);
    }
}

TEST(EditWidget, PixelLimits)
{
    {
        SCOPED_TRACE("the field's own font");
        EditScreen s;
        // Three characters take 18 pixels and fit. A fourth would need 24.
        s.edit.mMaxPixels = 20; // three characters of 6
        s.Run("t:abcd");
        EXPECT_EQ("abc", s.edit.mText);
    }
    {
        SCOPED_TRACE("width-check fonts with their own limits");
        EditScreen s;
        OrvoTestFonts::BoxFont wide;
        s.edit.AddWidthCheckFont(&wide, 13); // two characters of 6
        // Roomy enough for the four characters at 24 pixels, so only the check font's own limit of
        // 13 can stop the typing.
        s.edit.mMaxPixels = 100;
        s.Run("t:abcd");
        EXPECT_EQ("ab", s.edit.mText);
    }
    {
        SCOPED_TRACE("a width-check font without a limit takes the field's");
        EditScreen s;
        OrvoTestFonts::BoxFont other;
        // The second font is used for checking widths and gets no limit of its own, so mMaxPixels
        // applies: 24 pixels fit into 25, 30 do not.
        s.edit.SetFont(&s.font, &other);
        s.edit.mMaxPixels = 25; // four characters of 6
        s.Run("t:abcde");
        EXPECT_EQ("abcd", s.edit.mText);
    }
}

TEST(EditWidget, HiliteWordAroundTheCaret)
{
    struct Case {
        int caret;
        int hilite;
        int end;
    };
    // The run to the right looks one character ahead: from just before the blank it goes on to
    // the end of the next word.
    const Case cases[] = {{0, 0, 2}, {2, 0, 5}, {3, 3, 5}, {4, 3, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caret);
        EditScreen s;
        s.edit.SetText("ab cd", true);
        // SetText selects the whole text. The selection is dropped and the caret placed by hand,
        // so that HiliteWord starts from the caret alone.
        s.edit.mHilitePos = -1;
        s.edit.mCursorPos = c.caret;
        s.edit.HiliteWord();
        EXPECT_EQ(c.hilite, s.edit.mHilitePos);
        EXPECT_EQ(c.end, s.edit.mCursorPos);
    }
}

// A press at 30 is 20 inside the field. The first three midpoints plus 5 are 8, 14 and 20, so the
// caret goes to 3. A point at 60 is 50 inside: the second o of the text gives 47 and the r gives
// 53, so the caret goes to 8.
TEST(EditWidget, MouseSelection)
{
    // Field at x 10; "hello world": h 0-6, ..., o 24-30, blank 30-33, w 33-39, o 39-45, r 45-51.
    // The caret goes after each character whose midpoint + 5 lies at or left of the point.
    struct Case {
        const char* name;
        // The last number of D is the click count, where 2 makes a double click. M carries only a
        // position.
        const char* script;
        const char* state;
    };
    const Case cases[] = {
        {"a press places the caret", "D 30 20 1; U 30 20 1", "hello world|3|-1"},
        {"a drag selects", "D 18 20 1; M 30 20; M 60 20; U 60 20 1", "hello world|8|1"},
        {"a drag back to the start point selects nothing", "D 30 20 1; M 60 20; M 30 20; U 30 20 1",
         "hello world|3|-1"},
        {"a double click selects the word", "D 30 20 1; U 30 20 1; D 30 20 2", "hello world|5|0"},
        {"releasing over another word selects that one", "D 30 20 1; U 30 20 1; D 30 20 2; M 60 20; U 60 20 1",
         "hello world|11|6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditScreen s;
        // Starts with everything selected, so the cases that end in -1 also show that a press
        // drops an old selection.
        s.edit.SetText("hello world", true);
        ScriptRunner(&s.manager).Run(c.script);
        EXPECT_EQ(c.state, s.State());
    }
}

TEST(EditWidget, LongTextScrollsToKeepTheCaretInView)
{
    // Text begins 4 pixels inside the field on either side, so 40 leaves 32. Five characters take
    // 30, and the twelve typed below need 72.
    EditScreen s(40); // 32 pixels of text room: five characters
    s.Run("t:abcdefghijkl");
    EXPECT_GT(s.edit.mLeftPos, 0);
    // Distance from the first visible character to the caret, measured with the font and
    // independent of the field's own drawing.
    int caretX = s.font.StringWidth(s.edit.mText.substr(0, s.edit.mCursorPos)) -
                 s.font.StringWidth(s.edit.mText.substr(0, s.edit.mLeftPos));
    EXPECT_LT(caretX, 32);
    EXPECT_GE(caretX, 0);

    // A press left of the first visible character puts the caret before it, not at the start of
    // the hidden text.
    int left = s.edit.mLeftPos;
    ScriptRunner(&s.manager).Run("D 11 20 1; U 11 20 1");
    EXPECT_EQ(left, s.edit.mCursorPos);
    EXPECT_EQ(left, s.edit.mLeftPos);

    s.Run("HOME");
    EXPECT_EQ(0, s.edit.mLeftPos);
    s.Run("END");
    EXPECT_GT(s.edit.mLeftPos, 0);
}

// A width of 12 leaves 4 pixels, less than one character of 6, so no scroll position brings the
// text fully into view. Scrolling must still stop, and it does so at the last character.
TEST(EditWidget, FieldNarrowerThanACharacterDoesNotHang)
{
    EditScreen s(12);
    s.Run("t:abc");
    EXPECT_EQ("abc", s.edit.mText);
    EXPECT_EQ(2, s.edit.mLeftPos);
}

TEST(EditWidget, CaretBlinksOnlyWithFocus)
{
    EditScreen s;
    EXPECT_TRUE(s.edit.mShowingCursor);
    // The caret stays visible for 40 ticks and goes out on the 41st.
    for (int i = 0; i < 40; i++)
        s.manager.UpdateTick();
    EXPECT_TRUE(s.edit.mShowingCursor);
    s.manager.UpdateTick();
    EXPECT_FALSE(s.edit.mShowingCursor);
    // A key that moves the caret shows it at once.
    s.Run("t:a");
    EXPECT_TRUE(s.edit.mShowingCursor);
    // Typing also restarts the count, so the caret stays lit for a full phase after the last key.
    EXPECT_EQ(0, s.edit.mBlinkCounter);

    s.manager.SetFocus(nullptr);
    EXPECT_FALSE(s.edit.mShowingCursor);
    // 100 ticks span more than two phases, so a caret still blinking without focus would have come
    // on in between.
    for (int i = 0; i < 100; i++)
        s.manager.UpdateTick();
    EXPECT_FALSE(s.edit.mShowingCursor);
}

TEST(EditWidget, CursorAndSystemCaret)
{
    {
        SCOPED_TRACE("edit cursor while hovered");
        EditScreen s;
        // The field covers x 10 to 209 and y 10 to 29. Leaving it with the button held still ends
        // in the normal cursor, and each change is reported once.
        ScriptRunner(&s.manager).Run("D 20 20 1; M 20 20; M 300 200; U 300 200 1");
        EXPECT_EQ("Cursor(3) Cursor(0)", s.host.mLog.Joined());
    }
    {
        SCOPED_TRACE("a tablet PC places the system caret, clamped to the drawing area");
        EditScreen s;
        s.host.mTablet = true;
        // The fixture has already focused the field before mTablet was set. Focus is taken away so
        // that the field gains it anew on a tablet.
        s.manager.SetFocus(nullptr);
        // The text would start at 399, almost at the edge of the 400 wide area, so the caret is
        // held at 390.
        s.edit.Resize(395, 5, 100, 20);
        s.host.mLog.Clear();
        s.manager.SetFocus(&s.edit);
        // While the field has focus, the tick reports the position again, which is the second
        // CaretPos in the log.
        s.manager.UpdateTick();
        s.manager.SetFocus(nullptr);
        // Placed before it shows, so the desktop never hears of it at a stale place.
        EXPECT_EQ("CaretCreate CaretPos(390,10) CaretShow CaretPos(390,10) CaretHide CaretDestroy",
                  s.host.mLog.Joined());
    }
    {
        SCOPED_TRACE("no system caret elsewhere");
        EditScreen s;
        s.manager.SetFocus(nullptr);
        s.manager.SetFocus(&s.edit);
        s.manager.UpdateTick();
        // mTablet was not set here, so neither the focus changes nor the tick may reach the host.
        EXPECT_EQ("", s.host.mLog.Joined());
    }
}

// Box font: ascent 8, height 11; field 100 x 21, so the text box is rows 5 to 15 and the
// baseline row 13; glyph boxes end above it. Text starts at x 4.
TEST(EditWidget, DrawsTextCaretAndSelection)
{
    struct Case {
        const char* name;
        bool focus;
        bool drawSelAlways;
        const char* script;
        // Draws are logged as text@x,y#colour. The text is drawn twice at the same place, and the
        // second colour turns white when a highlight or caret is shown.
        const char* draws;
        int filledFrom; // first and last column filled with the highlight colour on row 14, or -1
        int filledTo;
    };
    // Without focus the caret is in its hidden phase, which moves the caret-side edge by 2.
    const Case cases[] = {
        {"caret after two characters", true, false, "t:ab", "ab@4,13#FF000000 ab@4,13#FFFFFFFF", 16, 17},
        {"selection of the second character", true, false, "t:ab SHIFT+ L SHIFT-",
         "ab@4,13#FF000000 ab@4,13#FFFFFFFF", 10, 15},
        {"no highlight without focus", false, false, "t:ab SHIFT+ L SHIFT-", "ab@4,13#FF000000 ab@4,13#FF000000",
         -1, -1},
        {"selection kept in view without focus when asked", false, true, "t:ab SHIFT+ L SHIFT-",
         "ab@4,13#FF000000 ab@4,13#FFFFFFFF", 12, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditScreen s;
        s.edit.Resize(10, 10, 100, 21);
        s.edit.SetColor(EditWidget::COLOR_HILITE, Color(0, 0, 200));
        s.Run(c.script);
        // Focus is dropped only after the script, because the keys reach the field through the
        // focus.
        if (!c.focus)
            s.manager.SetFocus(nullptr);
        s.edit.mDrawSelAlways = c.drawSelAlways;

        MemoryImage image;
        image.Create(100, 21);
        Graphics g(&image);
        // The draws are recorded by the font the field holds, so they are read from there.
        auto* font = static_cast<OrvoTestFonts::BoxFont*>(s.edit.mFont);
        font->mDraws.clear();
        // Drawn directly and not through the manager, so the field's position of 10,10 plays no
        // part and x starts at 0.
        s.edit.Draw(&g);
        std::string draws;
        for (const std::string& d : font->mDraws)
            draws += (draws.empty() ? "" : " ") + d;
        EXPECT_EQ(c.draws, draws);

        const uint32_t* row = image.GetBits() + 14 * 100;
        // The first and last columns belong to the outline and are left out.
        for (int x = 1; x < 99; x++) {
            // 0xC8 is 200, the blue of the highlight colour set above.
            bool filled = row[x] == 0xFF0000C8u;
            bool expected = x >= c.filledFrom && x <= c.filledTo;
            if (filled != expected)
                ADD_FAILURE() << "column " << x << " filled " << filled;
        }
        EXPECT_EQ(0xFF000000u, image.GetBits()[0]) << "outline";
        EXPECT_EQ(0xFFFFFFFFu, image.GetBits()[2 * 100 + 2]) << "background";
    }
}

// No font is set, so the first Draw has to ask the host for one. The log shows a single request of
// size 10.
TEST(EditWidget, FirstDrawMakesTheDefaultFont)
{
    ControlHost host;
    WidgetManager manager(&host);
    CallLog log;
    ScriptedEditListener listener(&log);
    EditWidget edit(1, &listener);
    edit.Resize(0, 0, 50, 20);
    manager.AddWidget(&edit);
    MemoryImage image;
    image.Create(50, 20);
    Graphics g(&image);
    edit.Draw(&g);
    EXPECT_EQ("SysFont(10)", host.mLog.Joined());
    ASSERT_NE(nullptr, edit.mFont);
    manager.RemoveAllWidgets(false, true);
}

} // namespace

namespace {

// Under the application's bridge the field reaches the desktop clipboard.
TEST(EditWidget, ClipboardThroughTheApplicationBridge)
{
    WidgetTreeBridge bridge(nullptr);
    WidgetManager& manager = *bridge.GetManager();
    CallLog log;
    ScriptedEditListener listener(&log);
    OrvoTestFonts::BoxFont font;
    EditWidget edit(2, &listener);
    edit.SetFont(&font);
    edit.Resize(0, 0, 100, 20);
    manager.AddWidget(&edit);
    manager.SetFocus(&edit);

    edit.SetText("caf\xE9", true);
    // Held down until after the paste, so that both control characters arrive with Ctrl pressed,
    // as from a keyboard.
    manager.KeyDown(VK_CONTROL);
    // 3 is Ctrl+C. SetText selected the whole text, so all of it is copied, including the extended
    // character.
    manager.KeyChar(3);
    EXPECT_EQ("caf\xE9", Platform::GetClipboardText());

    // A Windows line end: the paste must stop before the carriage return, not only before the line
    // feed.
    Platform::SetClipboardText("au lait\r\nnext");
    // 22 is Ctrl+V. The old text is still selected after the copy, so the pasted line replaces it.
    manager.KeyChar(22);
    manager.KeyUp(VK_CONTROL);
    EXPECT_EQ("au lait", edit.mText);
    manager.RemoveAllWidgets(false, true);
}

} // namespace

}  // namespace EditWidgetTest
