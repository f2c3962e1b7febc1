/*
 * Draws a button as centred, underlined text in one of two colours chosen by the hover state, and
 * repaints what lies beneath when the pointer enters or leaves.
 */
#include "widgets/HyperlinkWidget.h"

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/WidgetHost.h"

namespace Orvo {

HyperlinkWidget::HyperlinkWidget(int id, ButtonListener* listener) : ButtonWidget(id, listener)
{
    mHandCursor = true;
}

HyperlinkWidget::~HyperlinkWidget() = default;

void HyperlinkWidget::Draw(Graphics* g)
{
    if (mFont == nullptr)
        EnsureFont(10, WidgetHost::AnsiCharset);
    if (mFont == nullptr)
        return;

    int textWidth = mFont->StringWidth(mLabel);
    int x = (mWidth - textWidth) / 2;
    // The text baseline: a height of 20 and an ascent of 10 give (10 + 20) / 2 - 1 = 14, so the
    // default underline starts at 17.
    int y = (mFont->GetAscent() + mHeight) / 2 - 1;

    g->SetColor(mHovered ? mOverColor : mColor);
    g->SetFont(mFont);
    g->DrawString(mLabel, x, y);
    for (int i = 0; i < mUnderlineSize; i++)
        g->FillRect(x, y + mUnderlineOffset + i, textWidth, 1);
}

// The link is see-through, so a colour change repaints what lies beneath it.
void HyperlinkWidget::MouseEnter()
{
    ButtonWidget::MouseEnter();
    InvalidateUnderlying();
}

void HyperlinkWidget::MouseLeave()
{
    ButtonWidget::MouseLeave();
    InvalidateUnderlying();
}

} // namespace Orvo
