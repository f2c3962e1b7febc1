/*
 * Draws a scroll bar's arrow button, raised or pushed in according to the pressed, hovered and
 * disabled state, with a triangle built from four strips.
 */
#include "widgets/ScrollbuttonWidget.h"

#include "graphics/Graphics.h"
#include "widgets/ScrollbarWidget.h"

namespace Orvo {

namespace {

Color Grey(int level)
{
    return Color(level, level, level);
}

} // namespace

ScrollbuttonWidget::ScrollbuttonWidget(int id, ButtonListener* listener, int arrowType)
    : ButtonWidget(id, listener), mArrowType(arrowType)
{
}

ScrollbuttonWidget::~ScrollbuttonWidget() = default;

void ScrollbuttonWidget::Draw(Graphics* g)
{
    const int w = mWidth;
    const int h = mHeight;
    g->SetColor(Grey(212));
    g->FillRect(0, 0, w, h);

    int s = 0;
    if (mPressed && mHovered && !mDisabled) {
        g->SetColor(Grey(132));
        g->DrawRect(0, 0, w - 1, h - 1);
        // Moves the triangle one pixel right and down, so that it sinks with the pressed box.
        s = 1;
    } else {
        ScrollbarWidget::DrawRaisedBox(g, 0, 0, w, h);
    }

    g->SetColor(mDisabled ? Grey(132) : Color(0, 0, 0));
    const bool horizontalArrow = mHorizontal || mArrowType == 3 || mArrowType == 4;
    if (!horizontalArrow) {
        const bool down = mId != 0 && mArrowType != 1;
        for (int i = 0; i < 4; ++i) {
            int y = (h - 4) / 2 + s + (down ? 3 - i : i);
            // The strips are 1, 3, 5 and 7 pixels wide, counted from the tip; a down arrow places
            // them in reverse order, which puts the tip at the bottom.
            g->FillRect(w / 2 - i - (1 - s), y, 2 * i + 1, 1);
        }
    } else {
        const bool right = mId != 0 && mArrowType != 3;
        for (int i = 0; i < 4; ++i) {
            int x = (w - 4) / 2 + s + (right ? 3 - i : i);
            g->FillRect(x, h / 2 - i - (1 - s), 1, 2 * i + 1);
        }
    }
}

} // namespace Orvo
