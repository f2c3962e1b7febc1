/*
 * Text editing here works on three indexes into mText: the caret mCursorPos, the other selection
 * end mHilitePos (-1 for none) and the first visible character mLeftPos. KeyChar and KeyDown both
 * lead to ProcessKey, which edits the text, applies the limits, scrolls and then asks the listener
 * whether the result may stay. The mouse handlers turn a point into an index with GetCharAt and
 * move the same two selection ends. FocusCursor moves mLeftPos until the caret is in view, and
 * Draw paints from these indexes. Measuring and drawing go through GetDisplayString, which has the
 * same length as mText, so indexes fit both.
 */
#include "widgets/EditWidget.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "platform/VirtualKeys.h"
#include "widgets/WidgetManager.h"

namespace Orvo {

namespace {
// Characters the control keys send as typed characters.
constexpr char kCopyChar = 3;
// Ctrl with a letter types the letter's place in the alphabet: V is the 22nd letter, X the 24th
// and Z the 26th.
constexpr char kPasteChar = 22;
constexpr char kCutChar = 24;
constexpr char kUndoChar = 26;
} // namespace

EditWidget::EditWidget(int id, EditListener* listener) : mId(id), mListener(listener)
{
    // The rows follow the order of ColorId, so selected text starts out white on black and plain
    // text black on white.
    const int colors[NUM_COLORS][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
    SetColorsRGB(colors, NUM_COLORS);
}

// The fonts are the field's own copies and are freed here; the listener is borrowed and left
// alone.
EditWidget::~EditWidget()
{
    delete mFont;
    ClearWidthCheckFonts();
}

// Null until the field has a manager with an application, so callers test the result before they
// use it.
WidgetHost* EditWidget::Host() const
{
    return mManager != nullptr ? mManager->mApp : nullptr;
}

int EditWidget::PrefixWidth(const std::string& s, int n)
{
    // A negative n has to stop here: converted to size_t it would become huge, and the minimum
    // below would pick the whole string.
    if (mFont == nullptr || n <= 0)
        return 0;
    return mFont->StringWidth(s.substr(0, std::min<size_t>(n, s.size())));
}

// The field keeps duplicates, so the caller still owns both fonts. Earlier width checks are
// dropped even when no new check font is given.
void EditWidget::SetFont(Font* font, Font* widthCheckFont)
{
    delete mFont;
    mFont = font != nullptr ? font->Duplicate() : nullptr;
    ClearWidthCheckFonts();
    // The -1 gives this font no limit of its own, so EnforceMaxPixels measures it against
    // mMaxPixels.
    if (widthCheckFont != nullptr)
        AddWidthCheckFont(widthCheckFont, -1);
}

void EditWidget::AddWidthCheckFont(Font* font, int maxPixels)
{
    mWidthCheckList.push_back({font->Duplicate(), maxPixels});
}

void EditWidget::ClearWidthCheckFonts()
{
    // The list holds plain pointers, so clearing it alone would leak the duplicated fonts.
    for (WidthCheck& check : mWidthCheckList)
        delete check.mFont;
    mWidthCheckList.clear();
}

// Selects the whole new text, from 0 to the caret at its end, so the next typed character replaces
// it. The character and pixel limits are not applied here but at the next key that ProcessKey
// handles.
void EditWidget::SetText(const std::string& text, bool leftPosToZero)
{
    mText = text;
    mCursorPos = (int)mText.size();
    mHilitePos = 0;
    // A new text starts a new run of edits.
    mLastModifyIdx = -1;
    // With leftPosToZero the view shows the start of the text although the caret stands at its
    // end.
    if (leftPosToZero)
        mLeftPos = 0;
    else
        FocusCursor(true);
    Invalidate();
}

const std::string& EditWidget::GetDisplayString()
{
    if (mPasswordChar == 0)
        return mText;
    // The mask repeats one character, so an unchanged length lets it be reused: a text of 5
    // characters needs 5 mask characters whatever they hide.
    if (mPasswordText.size() != mText.size())
        mPasswordText.assign(mText.size(), mPasswordChar);
    return mPasswordText;
}

// Only ASCII letters, digits and the underscore count; an accented letter ends a word.
bool EditWidget::IsPartOfWord(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

void EditWidget::CopySelection()
{
    // In a masked field this is the mask, so the clipboard receives mask characters and not the
    // text. Callers test HasSelection first, because an mHilitePos of -1 would make an invalid
    // start for substr.
    const std::string& s = GetDisplayString();
    int lo = std::min(mCursorPos, mHilitePos);
    int hi = std::max(mCursorPos, mHilitePos);
    if (WidgetHost* host = Host())
        host->CopyToClipboard(s.substr(lo, hi - lo));
}

void EditWidget::DeleteSelection()
{
    int lo = std::min(mCursorPos, mHilitePos);
    int hi = std::max(mCursorPos, mHilitePos);
    // With "abcdef", the caret at 4 and the other end at 1, this joins "a" and "ef" and leaves the
    // caret at 1.
    mText = mText.substr(0, lo) + mText.substr(hi);
    mCursorPos = lo;
    mHilitePos = -1;
}

// KeyChar passes key code 0 and KeyDown passes character 0, so one of the two selects the branch.
// Each branch only changes the text, caret and selection and sets two flags; limits, clamping,
// scrolling, the veto and the undo step follow once for all of them.
void EditWidget::ProcessKey(int keyCode, char c)
{
    if (keyCode == VK_SHIFT || keyCode == VK_CONTROL)
        return;
    bool shift = mManager != nullptr && mManager->mKeyDown[VK_SHIFT];
    bool ctrl = mManager != nullptr && mManager->mKeyDown[VK_CONTROL];

    bool clearHilite = !shift;
    bool undoable = false;
    // Shift fixes the selection's start at the caret before it moves. For a capital letter both
    // ends are still equal, so HasSelection is false and the letter is simply inserted.
    if (shift && mHilitePos == -1)
        mHilitePos = mCursorPos;

    // This state serves twice: it is put back when the listener refuses the new text, and it
    // becomes the undo step when an undoable edit is accepted.
    std::string oldText = mText;
    int oldCursor = mCursorPos;
    int oldHilite = mHilitePos;
    int length = (int)mText.size();

    if (c == kCopyChar) {
        if (HasSelection())
            CopySelection();
        // Copying must not end the selection, which the common code below would otherwise do.
        clearHilite = false;
    } else if (c == kCutChar) {
        if (HasSelection()) {
            CopySelection();
            DeleteSelection();
            undoable = true;
        }
    } else if (c == kPasteChar) {
        WidgetHost* host = Host();
        std::string clip = host != nullptr ? host->GetClipboardText() : std::string();
        if (!clip.empty()) {
            std::string insert;
            // The field has one line, so a paste ends at the first line break: "one\ntwo" inserts
            // "one". Characters without width in the font or refused by the listener are left out
            // one by one.
            for (char ch : clip) {
                if (ch == '\r' || ch == '\n')
                    break;
                if (mFont != nullptr && mFont->CharWidth(ch) != 0 && mListener->AllowEditChar(mId, ch))
                    insert += ch;
            }
            if (HasSelection())
                DeleteSelection();
            mText.insert(std::min<size_t>(mCursorPos, mText.size()), insert);
            mCursorPos += (int)insert.size();
            undoable = true;
        }
    } else if (c == kUndoChar) {
        mLastModifyIdx = -1;
        // Swapping instead of copying keeps the undone state, so a second undo brings it back.
        std::swap(mText, mUndoText);
        std::swap(mCursorPos, mUndoCursor);
        std::swap(mHilitePos, mUndoHilite);
        clearHilite = false;
    } else if (keyCode == VK_BACK) {
        if (length > 0) {
            if (HasSelection()) {
                DeleteSelection();
                undoable = true;
            } else {
                if (mCursorPos > 0)
                    mText.erase(mCursorPos - 1, 1);
                // At the start of the text this gives -1, which the clamp below turns back into 0.
                mCursorPos--;
                mHilitePos = -1;
                // Neighbouring edits share one undo step. Backspace at caret 5 stores 3, and the
                // next one at caret 4 equals 3 + 1, so it adds no step. Backspace straight after a
                // typed character also joins the typing.
                if (oldCursor != mLastModifyIdx + 1)
                    undoable = true;
                mLastModifyIdx = oldCursor - 2;
            }
        }
    } else if (keyCode == VK_RETURN) {
        mListener->OnEditText(mId, mText);
    } else if (keyCode == VK_END) {
        mCursorPos = length;
    } else if (keyCode == VK_HOME) {
        mCursorPos = 0;
    } else if (keyCode == VK_LEFT) {
        if (ctrl) {
            // Separators are skipped first and then the word, so the caret lands on a word's
            // start: in "foo bar" it goes from 7 to 4, then to 0.
            while (mCursorPos > 0 && !IsPartOfWord(mText[mCursorPos - 1]))
                mCursorPos--;
            while (mCursorPos > 0 && IsPartOfWord(mText[mCursorPos - 1]))
                mCursorPos--;
        } else if (shift || !HasSelection()) {
            mCursorPos--;
        } else {
            // Without Shift, an arrow key ends the selection at the edge it points to instead of
            // moving by one.
            mCursorPos = std::min(mCursorPos, mHilitePos);
        }
    } else if (keyCode == VK_RIGHT) {
        // Both runs look one character ahead and stop one before the end; the step below
        // then lands at the start of the next word.
        if (ctrl) {
            while (mCursorPos < length - 1 && IsPartOfWord(mText[mCursorPos + 1]))
                mCursorPos++;
            // In "foo bar" from 0, the first loop stops at 2 and this one at 3; the step then
            // gives 4, where "bar" starts.
            while (mCursorPos < length - 1 && !IsPartOfWord(mText[mCursorPos + 1]))
                mCursorPos++;
        }
        if (shift || !HasSelection())
            mCursorPos++;
        else
            mCursorPos = std::max(mCursorPos, mHilitePos);
    } else if (keyCode == VK_DELETE) {
        if (length > 0) {
            if (HasSelection()) {
                DeleteSelection();
                undoable = true;
            } else {
                if (mCursorPos < length)
                    mText.erase(mCursorPos, 1);
                // Delete leaves the caret where it is, so a run of deletes shows as the same index
                // each time and stays one undo step.
                if (mCursorPos != mLastModifyIdx)
                    undoable = true;
                mLastModifyIdx = mCursorPos;
            }
        }
    } else {
        // Where char is signed, codes above 127 would be negative and fail the range test.
        // Key-downs without a branch above arrive with character 0 and are turned away by the
        // lower bound.
        unsigned char byte = (unsigned char)c;
        WidgetHost* host = Host();
        unsigned highest = host == nullptr || host->AllowsExtendedChars() ? 255 : 127;
        bool accepted = byte >= 32 && byte <= highest && mFont != nullptr &&
                        mFont->StringWidth(std::string(1, c)) > 0 && mListener->AllowEditChar(mId, c);
        if (accepted) {
            if (!HasSelection()) {
                mText.insert(std::min<size_t>(mCursorPos, mText.size()), 1, c);
                // Typing at 3 stores 3 and moves the caret to 4, which equals 3 + 1, so the next
                // character continues the same undo step.
                if (mCursorPos != mLastModifyIdx + 1)
                    undoable = true;
                mLastModifyIdx = mCursorPos;
            } else {
                DeleteSelection();
                mText.insert(mCursorPos, 1, c);
                undoable = true;
            }
            mCursorPos++;
            mHilitePos = -1;
            // Scrolling by single characters now, before the wider jump below, lets the view creep
            // along while typing at the right edge.
            FocusCursor(false);
        } else {
            clearHilite = false;
        }
    }

    // Limits cut the end of the text, wherever the caret is: X typed before "abcde" with a limit
    // of 5 leaves "Xabcd". A negative mMaxChars means no limit.
    if (mMaxChars >= 0 && (int)mText.size() > mMaxChars)
        mText.resize(mMaxChars);
    EnforceMaxPixels();

    length = (int)mText.size();
    // The branches may leave the caret one step outside the text. This must come before
    // FocusCursor, whose first loop would never end with a negative caret.
    mCursorPos = std::max(0, std::min(mCursorPos, length));
    // A limit can cut the text under a kept selection end; it must not point past the text.
    if (mHilitePos > length)
        mHilitePos = length;
    // A caret that moved is shown at once and starts a full blink period.
    if (mCursorPos != oldCursor) {
        mBlinkCounter = 0;
        mShowingCursor = true;
    }

    FocusCursor(true);
    if (clearHilite || mHilitePos == mCursorPos)
        mHilitePos = -1;

    // The listener judges the text after the limits have been applied, and is asked for caret
    // moves too, when the text is unchanged.
    if (!mListener->AllowEditText(mId, mText)) {
        mText = oldText;
        mCursorPos = oldCursor;
        mHilitePos = oldHilite;
    } else if (undoable) {
        mUndoText = oldText;
        mUndoCursor = oldCursor;
        mUndoHilite = oldHilite;
    }
    Invalidate();
}

// Drops characters from the end until the text fits. Once there are check fonts they alone are
// measured, and mFont is not.
void EditWidget::EnforceMaxPixels()
{
    if (mMaxPixels <= 0 && mWidthCheckList.empty())
        return;
    if (mWidthCheckList.empty()) {
        while (!mText.empty() && mFont != nullptr && mFont->StringWidth(mText) > mMaxPixels)
            mText.pop_back();
        return;
    }
    for (WidthCheck& check : mWidthCheckList) {
        // With mMaxPixels 100, a check of 120 uses 120 and a check of -1 uses 100.
        int limit = check.mMaxPixels > 0 ? check.mMaxPixels : mMaxPixels;
        if (limit <= 0)
            continue;
        while (!mText.empty() && check.mFont->StringWidth(mText) > limit)
            mText.pop_back();
    }
}

void EditWidget::FocusCursor(bool bigJump)
{
    int step = bigJump ? 10 : 1;
    // Going left needs no font: with a step of 10 and the caret at 7, mLeftPos goes from 25 to 15
    // to 5.
    while (mCursorPos < mLeftPos) {
        mLeftPos = std::max(mLeftPos - step, 0);
        Invalidate();
    }
    if (mFont == nullptr)
        return;
    const std::string& s = GetDisplayString();
    int last = (int)mText.size() - 1;
    // Draw leaves 4 pixels free on each side, hence the 8. Below a width of 9 nothing is left
    // between them, and the comparison could hold even with the caret at the left edge.
    while (mWidth >= 9 && PrefixWidth(s, mCursorPos) - PrefixWidth(s, mLeftPos) >= mWidth - 8) {
        int next = std::min(mLeftPos + step, last);
        // A field narrower than one character can never show the caret; stop rather than spin.
        if (next <= mLeftPos)
            break;
        mLeftPos = next;
        Invalidate();
    }
}

int EditWidget::GetCharAt(int x, int)
{
    const std::string& s = GetDisplayString();
    // A point left of the first visible character puts the caret before it, not at the start
    // of the hidden text.
    int result = std::min(mLeftPos, (int)s.size());
    for (int i = mLeftPos; i < (int)s.size(); i++) {
        int w1 = mFont != nullptr ? mFont->StringWidth(s.substr(mLeftPos, i - mLeftPos)) : 0;
        int w2 = mFont != nullptr ? mFont->StringWidth(s.substr(mLeftPos, i - mLeftPos + 1)) : 0;
        // The caret goes behind a character once the point passes its middle. With characters 10
        // pixels wide the bounds are 10 and 20, so x = 12 lands after the first visible one.
        if (x >= (w1 + w2) / 2 + 5)
            result = i + 1;
    }
    return result;
}

// Spreads both ends outward from the caret: at 5 in "foo bar" the selection becomes 4 to 7. A
// caret behind the last character selects nothing.
void EditWidget::HiliteWord()
{
    const std::string& s = GetDisplayString();
    int length = (int)s.size();
    if (mCursorPos < 0 || mCursorPos >= length)
        return;
    mHilitePos = mCursorPos;
    while (mHilitePos > 0 && IsPartOfWord(s[mHilitePos - 1]))
        mHilitePos--;
    while (mCursorPos < length - 1 && IsPartOfWord(s[mCursorPos + 1]))
        mCursorPos++;
    if (mCursorPos < length)
        mCursorPos++;
}

void EditWidget::Invalidate()
{
    // A background that is not opaque lets what lies behind it show, so repainting the field alone
    // would not do.
    if (GetColor(COLOR_BKG).GetAlpha() == 255)
        Widget::Invalidate();
    else
        InvalidateUnderlying();
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    if (WidgetHost* host = Host(); host != nullptr && host->IsTabletPC())
        PlaceSystemCaret();
    // Time is counted in updates: with a delay of 40 the caret changes on every 41st.
    if (++mBlinkCounter > mBlinkDelay) {
        Invalidate();
        mBlinkCounter = 0;
        mShowingCursor = !mShowingCursor;
    }
}

void EditWidget::PlaceSystemCaret()
{
    WidgetHost* host = Host();
    if (host == nullptr)
        return;
    // The manager is not tested again, since Host answers null without one.
    int appWidth = mManager->mWidth;
    int appHeight = mManager->mHeight;
    host->GetAppSize(appWidth, appHeight);
    Point p = GetAbsPos();
    // The system caret follows the field's position, kept 10 pixels inside the application: at 795
    // in a width of 800 it goes to 790.
    int x = std::max(10, std::min(p.mX, appWidth - 10));
    int y = std::max(10, std::min(p.mY, appHeight - 10));
    host->SetSystemCaretPos(x, y);
}

void EditWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    // A narrower field may have left the caret out of view; the base class must have set mWidth
    // first.
    FocusCursor(false);
}

bool EditWidget::WantsFocus()
{
    return true;
}

void EditWidget::GotFocus()
{
    Widget::GotFocus();
    if (WidgetHost* host = Host(); host != nullptr && host->IsTabletPC()) {
        host->CreateSystemCaret();
        PlaceSystemCaret();
        host->ShowSystemCaret(true);
    }
    mShowingCursor = true;
    mBlinkCounter = 0;
    Invalidate();
}

void EditWidget::LostFocus()
{
    Widget::LostFocus();
    if (WidgetHost* host = Host(); host != nullptr && host->IsTabletPC()) {
        host->ShowSystemCaret(false);
        host->DestroySystemCaret();
    }
    mShowingCursor = false;
    Invalidate();
}

void EditWidget::KeyChar(char c)
{
    // Characters and key codes overlap, as '%' has the value of VK_LEFT, so the character must not
    // travel as a key code.
    ProcessKey(0, c);
}

// Letters arrive as typed characters; as key-downs they would be handled twice.
void EditWidget::KeyDown(int keyCode)
{
    // A refused key is kept from the text but still reaches the base class.
    if ((keyCode < 'A' || keyCode > 'Z') && mListener->AllowEditKey(mId, keyCode))
        ProcessKey(keyCode, 0);
    Widget::KeyDown(keyCode);
}

void EditWidget::MouseEnter()
{
    if (WidgetHost* host = Host())
        host->SetCursor(3);
}

void EditWidget::MouseLeave()
{
    if (WidgetHost* host = Host())
        host->SetCursor(0);
}

void EditWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
}

void EditWidget::MouseDownButton(int x, int y, int, int clickCount)
{
    mHilitePos = -1;
    mCursorPos = GetCharAt(x, y);
    if (clickCount > 1) {
        // Tells MouseUpButton to choose the word again at the point of release.
        mWordSelected = true;
        HiliteWord();
    }
    Invalidate();
    FocusCursor(false);
}

void EditWidget::MouseUp(int x, int y, int clickCount)
{
    Widget::MouseUp(x, y, clickCount);
}

void EditWidget::MouseUpButton(int x, int y, int, int)
{
    // A drag that came back to its start selected nothing, which is stored as -1.
    if (mHilitePos == mCursorPos)
        mHilitePos = -1;
    if (mWordSelected) {
        // Any drag since the press has moved the selection ends, so the word is picked afresh
        // under the pointer.
        mHilitePos = -1;
        mCursorPos = GetCharAt(x, y);
        mWordSelected = false;
        HiliteWord();
    }
    Invalidate();
}

void EditWidget::MouseUpAt(int, int) {}

void EditWidget::MouseDrag(int x, int y)
{
    // The first drag step fixes the selection's start where the button went down; later steps move
    // only the caret.
    if (mHilitePos == -1)
        mHilitePos = mCursorPos;
    mCursorPos = GetCharAt(x, y);
    Invalidate();
    FocusCursor(false);
}

void EditWidget::Draw(Graphics* g)
{
    if (mFont == nullptr) {
        // A field that was given no font gets one at its first drawing and owns it like a
        // duplicate. Until then typed characters are refused, because they cannot be measured.
        if (WidgetHost* host = Host())
            mFont = host->CreateSysFont("Arial Unicode MS", 10, WidgetHost::AnsiCharset, false, false, false);
    }

    const std::string& s = GetDisplayString();
    g->SetColor(GetColor(COLOR_BKG));
    g->FillRect(0, 0, mWidth, mHeight);

    if (mFont != nullptr) {
        int fontHeight = mFont->GetHeight();
        int top = (mHeight - fontHeight) / 2;
        int baseline = top + mFont->GetAscent();
        std::string visible = s.substr(std::min<size_t>(mLeftPos, s.size()));

        Graphics text(*g);
        text.SetFont(mFont);
        text.ClipRect(4, 0, mWidth - 8, mHeight);
        text.SetColor(GetColor(COLOR_TEXT));
        text.DrawString(visible, 4, baseline);

        // The same string is drawn a second time, clipped to the selection or caret box, so
        // characters cut by its edge change colour exactly there.
        Graphics hilite(*g);
        hilite.SetFont(mFont);
        int leftWidth = PrefixWidth(s, mLeftPos);
        int cx = PrefixWidth(s, mCursorPos) - leftWidth;
        int far = HasSelection() ? PrefixWidth(s, mHilitePos) - leftWidth : cx + 2;
        // Without a selection the box is the caret, 2 pixels wide. With cx at 30 it spans 30 to 32
        // while shown; while hidden both ends are 32 and nothing is painted.
        int near = mShowingCursor ? cx : cx + 2;
        int limit = mWidth - 8;
        far = std::max(0, std::min(far, limit));
        near = std::max(0, std::min(near, limit));
        Rect box(std::min(far, near) + 4, top, std::abs(far - near), fontHeight);
        hilite.ClipRect(box);
        // Otherwise the box is not filled and its text is redrawn in the normal colour, so the
        // selection stays set but does not show.
        if (mHasFocus || mDrawSelAlways) {
            hilite.SetColor(GetColor(COLOR_HILITE));
            hilite.FillRect(box);
            hilite.SetColor(GetColor(COLOR_HILITE_TEXT));
        } else {
            hilite.SetColor(GetColor(COLOR_TEXT));
        }
        hilite.DrawString(visible, 4, baseline);
    }

    g->SetColor(GetColor(COLOR_OUTLINE));
    g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
}

} // namespace Orvo
