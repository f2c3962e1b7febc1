/*
 * Lays out, draws and drags a message box and turns its button clicks into a result. The
 * constructor makes the buttons the mode asks for, and they enter and leave the manager together
 * with the dialog. GetPreferredHeight and Draw step through header, body and footer with the same
 * fonts, gaps and wrap width, so a change to one needs the same change in the other. A click
 * arrives in OnButtonClick, which stores mResult and calls the listener; WaitForResult pumps the
 * application until that value changes.
 */
#include "widgets/Dialog.h"

#include <algorithm>

#include "app/OrvoAppBase.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/DialogButton.h"
#include "widgets/WidgetManager.h"

namespace Orvo {

namespace {

// The application object sits below the widgets and cannot derive from DialogListener; this
// hands the calls on to whichever application is running.
class AppDialogListener : public DialogListener {
public:
    void OnDialogButtonDown(int dialogId, int buttonId) override
    {
        if (gOrvoAppBase != nullptr)
            gOrvoAppBase->OnDialogButtonDown(dialogId, buttonId);
    }
    void OnDialogButtonClick(int dialogId, int buttonId) override
    {
        if (gOrvoAppBase != nullptr)
            gOrvoAppBase->OnDialogButtonClick(dialogId, buttonId);
    }
};

// Holds no state, so one object can serve many dialogs; it looks up gOrvoAppBase on each call
// rather than keeping a pointer to it.
AppDialogListener gAppDialogListener;

constexpr int kDragMargin = 8;
constexpr int kButtonGap = 8;
// Taken off the text width both when measuring and when drawing; if the two differed, lines could
// break elsewhere and the measured height would be wrong.
constexpr int kWrapSlack = 4;

} // namespace

const char* const Dialog::YES_STRING = "YES";
const char* const Dialog::NO_STRING = "NO";
const char* const Dialog::OK_STRING = "OK";
const char* const Dialog::CANCEL_STRING = "CANCEL";

Dialog::Dialog(Image* componentImage, Image* buttonComponentImage, int id, bool isModal, const std::string& header,
               const std::string& lines, const std::string& footer, int buttonMode)
    : mDialogListener(gOrvoAppBase != nullptr ? &gAppDialogListener : nullptr), mComponentImage(componentImage),
      mHeader(header), mFooter(footer), mLines(lines), mButtonMode(buttonMode),
      mButtonHeight(buttonComponentImage != nullptr ? buttonComponentImage->GetHeight() : 24), mId(id),
      mIsModal(isModal)
{
    mHasTransparentParts = true;
    mTranslucent = true;
    mPriority = 1;

    // ID_OK and ID_CANCEL share the values of ID_YES and ID_NO, so both modes use the same two
    // buttons and differ only in labels. With BUTTONS_NONE both pointers stay null, which is why
    // later code checks them.
    if (buttonMode == BUTTONS_YES_NO || buttonMode == BUTTONS_OK_CANCEL) {
        mYesButton = new DialogButton(buttonComponentImage, ID_YES, this);
        mYesButton->mLabel = buttonMode == BUTTONS_YES_NO ? YES_STRING : OK_STRING;
        mNoButton = new DialogButton(buttonComponentImage, ID_NO, this);
        mNoButton->mLabel = buttonMode == BUTTONS_YES_NO ? NO_STRING : CANCEL_STRING;
    } else if (buttonMode == BUTTONS_FOOTER) {
        mYesButton = new DialogButton(buttonComponentImage, ID_YES, this);
        mYesButton->mLabel = mFooter;
    }

    // Button labels are black on the built-in button look.
    const int label = buttonComponentImage != nullptr ? 255 : 0;
    const int colors[][3] = {{255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {label, label, label},
                             {label, label, label}, {80, 80, 80}, {255, 255, 255}};
    SetColorsRGB(colors, 7);
}

Dialog::~Dialog()
{
    // Buttons still in a tree would be left dangling there.
    for (DialogButton* button : {mYesButton, mNoButton}) {
        if (button != nullptr && button->mParent != nullptr)
            button->mParent->RemoveWidget(button);
        delete button;
    }
    delete mHeaderFont;
    delete mLinesFont;
}

void Dialog::SetButtonFont(Font* font)
{
    if (mYesButton != nullptr)
        mYesButton->SetFont(font);
    if (mNoButton != nullptr)
        mNoButton->SetFont(font);
}

// Keeps a duplicate that the dialog owns, so the caller's font stays the caller's. Passing null
// drops the current one, and EnsureFonts makes the default again at the next measuring or drawing.
void Dialog::SetHeaderFont(Font* font)
{
    delete mHeaderFont;
    mHeaderFont = font != nullptr ? font->Duplicate() : nullptr;
}

void Dialog::SetLinesFont(Font* font)
{
    delete mLinesFont;
    mLinesFont = font != nullptr ? font->Duplicate() : nullptr;
}

// The system fonts come from the application; without one the texts take no room and draw nothing.
void Dialog::EnsureFonts()
{
    // Before the dialog is in a manager that has an application no font is made here, so a height
    // asked for that early leaves out the text unless fonts were set by hand.
    if (mManager == nullptr || mManager->mApp == nullptr)
        return;
    if (mHeaderFont == nullptr)
        mHeaderFont = mManager->mApp->CreateSysFont("Arial Unicode MS", 14, WidgetHost::AnsiCharset, false, false,
                                                    false);
    if (mLinesFont == nullptr)
        mLinesFont = mManager->mApp->CreateSysFont("Arial Unicode MS", 12, WidgetHost::AnsiCharset, false, false,
                                                   false);
}

int Dialog::LineSpacing()
{
    return (mLinesFont != nullptr ? mLinesFont->GetLineSpacing() : 0) + mLineSpacingOffset;
}

// Adds up the insets, the texts and the button row. With outer insets of 0, inner ones of 24, a
// header of 18, a wrapped body of 30 and buttons 24 high: 48 + 18 + 10 + 30 + 8 + 24 + 8 = 146.
int Dialog::GetPreferredHeight(int width)
{
    EnsureFonts();
    int h = mInnerInsets.mTop + mInnerInsets.mBottom + mOuterInsets.mTop + mOuterInsets.mBottom;
    bool needSpace = false;
    if (!mHeader.empty()) {
        if (mHeaderFont != nullptr)
            h += mHeaderFont->GetHeight() - mHeaderFont->GetAscentPadding();
        needSpace = true;
    }
    if (!mLines.empty()) {
        if (needSpace)
            h += mSpaceAfterHeader;
        if (mLinesFont != nullptr) {
            Graphics g;
            g.SetFont(mLinesFont);
            int wrapWidth = width - mInnerInsets.mLeft - mInnerInsets.mRight - mOuterInsets.mLeft -
                            mOuterInsets.mRight - kWrapSlack;
            h += GetWordWrappedHeight(&g, wrapWidth, mLines, LineSpacing());
        }
        needSpace = true;
    }
    // In BUTTONS_FOOTER mode the footer text is the button's label and takes no line of its own.
    if (!mFooter.empty() && mButtonMode != BUTTONS_FOOTER) {
        if (needSpace)
            h += kButtonGap;
        if (mHeaderFont != nullptr)
            h += mHeaderFont->GetLineSpacing();
        needSpace = true;
    }
    if (mYesButton != nullptr) {
        if (needSpace)
            h += kButtonGap;
        h += mButtonHeight + kButtonGap;
    }
    return h;
}

bool Dialog::IsModal()
{
    return mIsModal;
}

int Dialog::WaitForResult(bool autoKill)
{
    OrvoAppBase* app = gOrvoAppBase;
    if (app == nullptr)
        return mResult;
    // At least one step runs even if a result is already stored, and mResult is not reset here, so
    // a second wait returns the earlier click. The dialog must outlive each step, because the
    // condition reads its members.
    do {
        if (!app->PumpStep(nullptr))
            break;
    } while (mManager != nullptr && mResult == INT_MAX);
    // Read before the kill: it hands the dialog to the deferred deletion.
    const int result = mResult;
    if (autoKill)
        app->KillDialog(mId);
    return result;
}

void Dialog::AddedToManager(WidgetManager* manager)
{
    Widget::AddedToManager(manager);
    // The buttons join the manager itself, so their positions are in its coordinates, not the
    // dialog's; Resize therefore adds x and y to them.
    if (mYesButton != nullptr)
        manager->AddWidget(mYesButton);
    if (mNoButton != nullptr)
        manager->AddWidget(mNoButton);
}

void Dialog::RemovedFromManager(WidgetManager* manager)
{
    Widget::RemovedFromManager(manager);
    if (mYesButton != nullptr)
        manager->RemoveWidget(mYesButton);
    if (mNoButton != nullptr)
        manager->RemoveWidget(mNoButton);
}

void Dialog::Update()
{
    Widget::Update();
}

void Dialog::Draw(Graphics* g)
{
    EnsureFonts();
    const Insets& outer = mOuterInsets;
    const Insets& inner = mInnerInsets;

    if (mComponentImage != nullptr) {
        g->DrawNineGrid(Rect(outer.mLeft, outer.mTop, mWidth - outer.mLeft - outer.mRight,
                             mHeight - outer.mTop - outer.mBottom),
                        mComponentImage);
    } else {
        g->SetColor(GetColorOr(COLOR_OUTLINE, Color(255, 255, 255)));
        g->DrawRect(12, 12, mWidth - 25, mHeight - 25);
        g->SetColor(GetColorOr(COLOR_BKG, Color(80, 80, 80)));
        g->FillRect(13, 13, mWidth - 26, mHeight - 26);
        g->SetColor(Color(0, 0, 0, 128));
        // The two half-transparent shadow strips meet without overlapping, which would darken the
        // corner twice. At 200 by 100 the right one covers rows 24 to 87 and the bottom one rows
        // 88 to 99.
        g->FillRect(mWidth - 12, 24, 12, mHeight - 36);
        g->FillRect(24, mHeight - 12, mWidth - 24, 12);
    }

    int y = inner.mTop + outer.mTop;
    if (!mHeader.empty() && mHeaderFont != nullptr) {
        // Moves up by the empty space above the letters, matching the height GetPreferredHeight
        // counts for the header.
        y -= mHeaderFont->GetAscentPadding();
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_HEADER));
        WriteCenteredLine(g, y + mHeaderFont->GetAscent(), mHeader);
        y += mHeaderFont->GetHeight() + mSpaceAfterHeader;
    }

    if (mLinesFont != nullptr) {
        g->SetFont(mLinesFont);
        g->SetColor(GetColor(COLOR_LINES));
        // The 2 on the left is half of kWrapSlack, which centres the narrower text box between the
        // insets. The box has no height because the call returns the height it used, and the
        // footer is placed from that.
        Rect box(outer.mLeft + inner.mLeft + 2, y,
                 mWidth - outer.mLeft - outer.mRight - inner.mLeft - inner.mRight - kWrapSlack, 0);
        y += WriteWordWrapped(g, box, mLines, LineSpacing(), mLinesJustify);
    }

    if (!mFooter.empty() && mButtonMode != BUTTONS_FOOTER && mHeaderFont != nullptr) {
        y += mHeaderFont->GetLineSpacing() + kButtonGap;
        g->SetFont(mHeaderFont);
        g->SetColor(GetColor(COLOR_FOOTER));
        WriteCenteredLine(g, y, mFooter);
    }
}

// Since the buttons are siblings, a change in the dialog's own place would not carry them along,
// and it could cover them.
void Dialog::ZOrderChanged()
{
    if (mManager == nullptr)
        return;
    if (mYesButton != nullptr)
        mManager->PutInFront(mYesButton, this);
    if (mNoButton != nullptr)
        mManager->PutInFront(mNoButton, this);
}

void Dialog::SetColor(int index, const Color& color)
{
    Widget::SetColor(index, color);
    if (index == COLOR_BUTTON_TEXT || index == COLOR_BUTTON_TEXT_HILITE) {
        // Translates the dialog's colour index to the button's: 3 becomes COLOR_LABEL (0) and 4
        // becomes COLOR_LABEL_HILITE (1).
        int buttonIndex = index == COLOR_BUTTON_TEXT ? 0 : 1;
        if (mYesButton != nullptr)
            mYesButton->SetColor(buttonIndex, color);
        if (mNoButton != nullptr)
            mNoButton->SetColor(buttonIndex, color);
    }
}

void Dialog::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    const Insets& outer = mOuterInsets;
    const Insets& inner = mInnerInsets;
    const int top = y + height - inner.mBottom - outer.mBottom - mButtonHeight;
    if (mYesButton != nullptr && mNoButton != nullptr) {
        // Splits the inner width evenly. At width 300 with inner insets of 24, no outer insets and
        // a spacing of 8, each button gets (300 - 48 - 8) / 2 = 122; they start at x + 24 and x +
        // 154, and the second ends at x + 276.
        int w = (width - 2 * mButtonSideMargin - inner.mLeft - inner.mRight - outer.mLeft - outer.mRight -
                 mButtonSpacing) /
                2;
        int firstX = x + outer.mLeft + inner.mLeft + mButtonSideMargin;
        mYesButton->Resize(firstX, top, w, mButtonHeight);
        mNoButton->Resize(firstX + w + mButtonSpacing, top, w, mButtonHeight);
    } else if (mYesButton != nullptr) {
        mYesButton->Resize(x + outer.mLeft + inner.mLeft, top,
                           width - outer.mLeft - outer.mRight - inner.mLeft - inner.mRight, mButtonHeight);
    }
}

void Dialog::MouseDownButton(int x, int y, int, int clickCount)
{
    if (clickCount == 1) {
        mDragging = true;
        // The anchor is the grabbed point relative to the dialog's corner; MouseDrag keeps that
        // point under the pointer.
        mDragAnchorX = x;
        mDragAnchorY = y;
    }
}

void Dialog::MouseUpButton(int, int, int, int)
{
    if (!mDragging)
        return;
    if (mManager != nullptr && mManager->mApp != nullptr)
        mManager->mApp->SetCursor(0);
    mDragging = false;
}

void Dialog::MouseUpAt(int, int) {}

void Dialog::MouseDrag(int x, int y)
{
    if (!mDragging)
        return;
    const int areaW = mManager != nullptr ? mManager->mWidth : 0;
    const int areaH = mManager != nullptr ? mManager->mHeight : 0;
    // Lets the dialog stick out by up to 8 on each side: 300 wide in a manager of 800, nx stays
    // within -8 to 508. If the dialog is too large for both limits, the right or bottom one wins.
    int nx = std::min(std::max(mX + x - mDragAnchorX, -kDragMargin), areaW - mWidth + kDragMargin);
    int ny = std::min(std::max(mY + y - mDragAnchorY, -kDragMargin), areaH - mHeight + kDragMargin);

    // Stopped at an edge, the grabbed point slides along but stays inside the dialog.
    mDragAnchorX = x + mX - nx;
    // With mX 0, anchor 50 and x 30, the wanted -20 becomes -8 and the anchor moves to 38; without
    // a stop the anchor keeps its value.
    mDragAnchorY = y + mY - ny;
    mDragAnchorX = std::min(mDragAnchorX, mWidth - kDragMargin - 1);
    if (mDragAnchorX < kDragMargin)
        mDragAnchorX = kDragMargin;
    mDragAnchorY = std::min(mDragAnchorY, mHeight - kDragMargin - 1);
    if (mDragAnchorY < kDragMargin)
        mDragAnchorY = kDragMargin;
    Move(nx, ny);
}

void Dialog::OnButtonDown(int id)
{
    if ((id == ID_YES || id == ID_NO) && mDialogListener != nullptr)
        mDialogListener->OnDialogButtonDown(mId, id);
}

void Dialog::OnButtonClick(int id)
{
    if (id != ID_YES && id != ID_NO)
        return;
    // Stored before the listener runs, so the listener can already read it. Subclasses such as
    // DemoJumpDialog go on using the dialog after this call, so a listener must not delete it on
    // the spot.
    mResult = id;
    if (mDialogListener != nullptr)
        mDialogListener->OnDialogButtonClick(mId, id);
}

void Dialog::OnButtonHeld(int) {}

} // namespace Orvo
