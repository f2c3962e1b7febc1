// A single-line text field: blinking caret, keyboard and mouse selection, word jumps, clipboard,
// one toggling undo step, password mask, character and pixel limits, horizontal scrolling.
#pragma once

#include <string>
#include <vector>

#include "widgets/EditListener.h"
#include "widgets/Widget.h"

namespace Orvo {

class Font;
class WidgetHost;

class EditWidget : public Widget {
public:
    enum ColorId {
        COLOR_BKG = 0,
        COLOR_OUTLINE = 1,
        COLOR_TEXT = 2,
        COLOR_HILITE = 3,
        COLOR_HILITE_TEXT = 4,
        NUM_COLORS = 5,
    };

    struct WidthCheck {
        Font* mFont;
        int mMaxPixels;
    };

    int mId;
    std::string mText;
    std::string mPasswordText;
    Font* mFont = nullptr;
    std::vector<WidthCheck> mWidthCheckList;
    EditListener* mListener;
    bool mShowingCursor = false;
    bool mDrawSelAlways = false;
    bool mWordSelected = false;
    int mCursorPos = 0;
    int mHilitePos = -1;
    int mBlinkCounter = 0;
    int mBlinkDelay = 40;
    int mLeftPos = 0;
    int mMaxChars = -1;
    int mMaxPixels = -1;
    char mPasswordChar = 0;
    std::string mUndoText;
    int mUndoCursor = 0;
    int mUndoHilite = 0;
    // -1 until the first edit, so that it always makes an undo step.
    int mLastModifyIdx = -1;

    EditWidget(int id, EditListener* listener);
    ~EditWidget() override;

    virtual void ProcessKey(int keyCode, char c);
    virtual void HiliteWord();
    virtual void SetFont(Font* font, Font* widthCheckFont = nullptr);
    virtual void SetText(const std::string& text, bool leftPosToZero = true);
    virtual bool IsPartOfWord(char c);
    virtual int GetCharAt(int x, int y);
    virtual void FocusCursor(bool bigJump);

    void Invalidate() override;
    void Update() override;
    void Draw(Graphics* g) override;
    void Resize(int x, int y, int width, int height) override;
    bool WantsFocus() override;
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(char c) override;
    void KeyDown(int keyCode) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseDownButton(int x, int y, int button, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void MouseUpButton(int x, int y, int button, int clickCount) override;
    void MouseUpAt(int x, int y) override;
    void MouseDrag(int x, int y) override;

    void AddWidthCheckFont(Font* font, int maxPixels);
    void ClearWidthCheckFonts();
    const std::string& GetDisplayString();
    void EnforceMaxPixels();
    void PlaceSystemCaret();

    bool HasSelection() const { return mHilitePos != -1 && mHilitePos != mCursorPos; }

private:
    WidgetHost* Host() const;
    // Width in mFont of the first n characters of s (n is clipped to the string).
    int PrefixWidth(const std::string& s, int n);
    // Copies the selected characters of the display string to the clipboard.
    void CopySelection();
    // Removes the selection and puts the caret at its lower end.
    void DeleteSelection();
};

} // namespace Orvo
