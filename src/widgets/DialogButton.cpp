/*
 * Draws a dialog's button by stretching a component image over its whole area and centring the
 * label on top. Without that image the drawing is left to ButtonWidget, which also supplies the
 * pressed, hover and fade state read here.
 */
#include "widgets/DialogButton.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/WidgetHost.h"

namespace Orvo {

DialogButton::DialogButton(Image* componentImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), mComponentImage(componentImage)
{
    mHandCursor = true;
    // Listed in the order of ButtonWidget::ColorId, which serves as the index.
    mColors = {Color(255, 255, 255), Color(255, 255, 255), Color(0, 0, 0), Color(255, 255, 255),
               Color(132, 132, 132), Color(212, 212, 212)};
}

// The component image is borrowed.
DialogButton::~DialogButton() = default;

void DialogButton::Draw(Graphics* g)
{
    if (mSkipDraw)
        return;
    if (mComponentImage == nullptr) {
        ButtonWidget::Draw(g);
        return;
    }
    if (mFont == nullptr && !mLabel.empty())
        EnsureFont(12, WidgetHost::DefaultCharset);

    const bool down = IsButtonDown();
    const Rect whole(0, 0, mWidth, mHeight);
    // A face part with width means each state has its own part, so the pressed and hover parts
    // must be set too. Otherwise the whole image serves every state.
    if (mFaceRect.mWidth != 0) {
        if (mDisabled && mDisabledRect.mWidth > 0 && mDisabledRect.mHeight > 0) {
            g->DrawNineGrid(mDisabledRect, whole, mComponentImage);
        } else if (down) {
            g->DrawNineGrid(mPressedRect, whole, mComponentImage);
        } else if (mHoverAlpha > 0 && mHoverAlpha < 1) {
            // Mid-fade, the face is drawn solid with the hover part over it; an alpha of 0.5 gives
            // 127.
            g->DrawNineGrid(mFaceRect, whole, mComponentImage);
            g->SetModulateImages(true);
            g->SetColor(Color(255, 255, 255, int(mHoverAlpha * 255)));
            g->DrawNineGrid(mHoverRect, whole, mComponentImage);
            g->SetModulateImages(false);
        } else {
            g->DrawNineGrid(mHovered ? mHoverRect : mFaceRect, whole, mComponentImage);
        }
        if (down)
            g->Translate(mPressedOffsetX, mPressedOffsetY);
    } else {
        // Here the frame shifts along with the label; with state parts only the label does.
        if (down)
            g->Translate(mPressedOffsetX, mPressedOffsetY);
        g->DrawNineGrid(whole, mComponentImage);
    }

    if (mFont != nullptr) {
        g->SetFont(mFont);
        g->SetColor(mHovered ? GetColor(COLOR_LABEL_HILITE) : GetColor(COLOR_LABEL));
        int ascent = mFont->GetAscent();
        int x = (mWidth - mFont->StringWidth(mLabel)) / 2 + mLabelOffsetX;
        int y = mLabelOffsetY + (ascent + mHeight - ascent / 6 - mFont->GetAscentPadding() - 1) / 2;
        g->DrawString(mLabel, x, y);
    }

    // Undoes the shift so later drawing through the same Graphics is not displaced.
    if (down)
        g->Translate(-mPressedOffsetX, -mPressedOffsetY);
}

} // namespace Orvo
