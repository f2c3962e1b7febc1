/*
 * Turns the mouse events and periodic updates of a push button into ButtonListener calls, and
 * draws the button from images or, without them, as a bevelled frame. The event handlers adjust
 * the hover alpha and request redraws, Update moves that alpha step by step, and Draw picks the
 * picture from the pressed, hovered and disabled state. The listener is called without a null
 * check, so a button needs one before it receives events.
 */
#include "widgets/ButtonWidget.h"

#include <algorithm>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/WidgetManager.h"

namespace Orvo {

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mListener(listener)
{
    mTranslucent = true;
    mColors = {Color(0, 0, 0), Color(0, 0, 0), Color(0, 0, 0), Color(255, 255, 255), Color(132, 132, 132),
               Color(212, 212, 212)};
}

ButtonWidget::~ButtonWidget()
{
    // The font is the button's own, either the copy made by SetFont or the default from
    // EnsureFont.
    delete mFont;
}

void ButtonWidget::DrawButtonImage(Graphics* g, Image* image, const Rect& rect, int x, int y)
{
    // A rectangle with a width selects a cell of mFaceImage, and the image argument is then
    // ignored; this lets one sheet hold several states. With width 0 the separate image is drawn
    // whole.
    if (rect.mWidth != 0) {
        if (mFaceImage != nullptr)
            g->DrawImage(mFaceImage, x, y, rect);
    } else if (image != nullptr) {
        g->DrawImage(image, x, y);
    }
}

void ButtonWidget::SetFont(Font* font)
{
    delete mFont;
    // The caller keeps its font, as the button stores a duplicate. After null, the next Draw with
    // a label makes the default font.
    mFont = font != nullptr ? font->Duplicate() : nullptr;
}

bool ButtonWidget::IsButtonDown()
{
    // Dragging off a held button lifts it, and dragging back presses it again.
    return mPressed && mHovered && !mDisabled;
}

void ButtonWidget::EnsureFont(int pointSize, int charset)
{
    if (mFont != nullptr || mManager == nullptr || mManager->mApp == nullptr)
        return;
    mFont = mManager->mApp->CreateSysFont("Arial Unicode MS", pointSize, charset, false, false, false);
}

void ButtonWidget::InvalidateForHover()
{
    // A redraw is needed only if hovering changes the look. A pressed button counts because
    // IsButtonDown depends on mHovered.
    if (mPressed || HasHoverImage() || GetColor(COLOR_LABEL_HILITE) != GetColor(COLOR_LABEL))
        Invalidate();
}

void ButtonWidget::Update()
{
    Widget::Update();
    if (mPressed && mHovered)
        mListener->OnButtonHeld(mId);

    // With a fade-out step of 0.25, a full hover image is gone after four updates; with step 0 it
    // goes at once. While the button is held the fade-out waits, even with the pointer outside.
    if (!mPressed && !mHovered && mHoverAlpha > 0) {
        if (mHoverFadeOutStep > 0)
            mHoverAlpha = std::max(0.0, mHoverAlpha - mHoverFadeOutStep);
        else
            mHoverAlpha = 0;
        Invalidate();
    } else if (mHovered && mHoverFadeInStep > 0 && mHoverAlpha < 1) {
        mHoverAlpha = std::min(1.0, mHoverAlpha + mHoverFadeInStep);
        Invalidate();
    }
}

void ButtonWidget::SetDisabled(bool disabled)
{
    Widget::SetDisabled(disabled);
    if (HasDisabledImage())
        Invalidate();
}

void ButtonWidget::MouseEnter()
{
    // Without a fade-in, Update would never raise an alpha left by an unfinished fade-out. At 0,
    // Draw shows the hover image at full strength through its mHovered branch.
    if (mHoverFadeInStep == 0 && mHoverAlpha > 0)
        mHoverAlpha = 0;
    InvalidateForHover();
    mListener->OnButtonEnter(mId);
}

void ButtonWidget::MouseLeave()
{
    if (mHoverFadeOutStep == 0 && mHoverAlpha > 0)
        mHoverAlpha = 0;
    else if (mHoverFadeOutStep > 0 && mHoverAlpha == 0)
        mHoverAlpha = 1; // the fade-out starts from full
    InvalidateForHover();
    mListener->OnButtonLeave(mId);
}

void ButtonWidget::MouseMove(int x, int y)
{
    mListener->OnButtonMouseMove(mId, x, y);
}

void ButtonWidget::MouseDownButton(int, int, int, int clickCount)
{
    mListener->OnButtonDown(mId, clickCount);
    Invalidate();
}

void ButtonWidget::MouseUpButton(int, int, int, int)
{
    // Without an application the manager's own record of the window focus decides.
    bool appHasFocus = false;
    if (mManager != nullptr)
        appHasFocus = mManager->mApp != nullptr ? mManager->mApp->HasAppFocus() : mManager->mAppHasFocus;
    // A click needs the release to happen over the button while the application has the focus. The
    // button must survive the callback, since Invalidate follows.
    if (mHovered && appHasFocus)
        mListener->OnButtonClick(mId);
    Invalidate();
}

void ButtonWidget::MouseUpAt(int, int) {}

void ButtonWidget::Draw(Graphics* g)
{
    if (mSkipDraw)
        return;
    if (mFont == nullptr && !mLabel.empty())
        EnsureFont(10, WidgetHost::AnsiCharset);

    bool down = IsButtonDown();
    // With mInvertLook set, the button looks pressed while it is up and raised while it is down.
    bool pressedLook = down != mInvertLook;

    int fontX = 0;
    int fontY = 0;
    if (mFont != nullptr) {
        int w = mFont->StringWidth(mLabel);
        if (mLabelJustify == BUTTON_LABEL_CENTER)
            fontX = (mWidth - w) / 2;
        else if (mLabelJustify == BUTTON_LABEL_RIGHT)
            fontX = mWidth - w;
        int ascent = mFont->GetAscent();
        // For an ascent of 12 and a height of 30 this gives (12 + 30 - 2 - 1) / 2 = 19.
        fontY = (ascent + mHeight - ascent / 6 - 1) / 2;
    }
    g->SetFont(mFont);

    Color labelColor = mHovered ? GetColor(COLOR_LABEL_HILITE) : GetColor(COLOR_LABEL);
    int labelX = fontX;
    int labelY = fontY;

    if (mFaceImage != nullptr || mPressedImage != nullptr) {
        if (!pressedLook) {
            if (mDisabled && HasDisabledImage()) {
                DrawButtonImage(g, mDisabledImage, mDisabledRect, 0, 0);
            } else if (mHoverAlpha > 0 && HasHoverImage()) {
                // The face is needed underneath only while the hover image is partly transparent;
                // an alpha of 0.5 draws it at 127 of 255.
                if (HasFaceImage() && mHoverAlpha < 1)
                    DrawButtonImage(g, mFaceImage, mFaceRect, 0, 0);
                g->SetModulateImages(true);
                g->SetColor(Color(255, 255, 255, (int)(mHoverAlpha * 255)));
                DrawButtonImage(g, mHoverImage, mHoverRect, 0, 0);
                g->SetModulateImages(false);
            } else if (mHovered || mPressed) {
                if (HasHoverImage())
                    DrawButtonImage(g, mHoverImage, mHoverRect, 0, 0);
                else if (HasFaceImage())
                    DrawButtonImage(g, mFaceImage, mFaceRect, 0, 0);
            } else if (HasFaceImage()) {
                DrawButtonImage(g, mFaceImage, mFaceRect, 0, 0);
            }
        } else {
            // Without a pressed picture, the hover or face image is shifted one pixel right and
            // down to suggest the press; the label shifts in every case.
            if (HasPressedImage())
                DrawButtonImage(g, mPressedImage, mPressedRect, 0, 0);
            else if (HasHoverImage())
                DrawButtonImage(g, mHoverImage, mHoverRect, 1, 1);
            else if (HasFaceImage())
                DrawButtonImage(g, mFaceImage, mFaceRect, 1, 1);
            labelColor = GetColor(COLOR_LABEL_HILITE);
            labelX++;
            labelY++;
        }
    } else {
        int w = mWidth;
        int h = mHeight;
        if (!mSkipFrame) {
            g->SetColor(GetColor(COLOR_BKG));
            g->FillRect(0, 0, w, h);
            // Swapping the light and dark edges makes the frame look sunken instead of raised.
            const Color& topLeft = GetColor(pressedLook ? COLOR_DARK_OUTLINE : COLOR_LIGHT_OUTLINE);
            const Color& bottomRight = GetColor(pressedLook ? COLOR_LIGHT_OUTLINE : COLOR_DARK_OUTLINE);
            g->SetColor(topLeft);
            g->FillRect(0, 0, w - 1, 1);
            g->FillRect(0, 0, 1, h - 1);
            g->SetColor(bottomRight);
            g->FillRect(0, h - 1, w, 1);
            g->FillRect(w - 1, 0, 1, h);
            g->SetColor(GetColor(COLOR_MEDIUM_OUTLINE));
            if (pressedLook) {
                g->FillRect(1, 1, w - 3, 1);
                g->FillRect(1, 1, 1, h - 3);
            } else {
                g->FillRect(1, h - 2, w - 2, 1);
                g->FillRect(w - 2, 1, 1, h - 2);
            }
        }
        if (pressedLook) {
            labelX++;
            labelY++;
        }
    }

    if (mFont != nullptr && !mLabel.empty()) {
        g->SetColor(labelColor);
        g->DrawString(mLabel, labelX, labelY);
    }
}

} // namespace Orvo
