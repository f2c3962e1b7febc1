// The text and number drawing aids that the controls and dialogs share.
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/Widget.h"

namespace Orvo {

// Centres by halving the space left over, so a 40-wide text in a 100-wide widget starts at 30, and
// a text wider than the widget gets a negative x and overhangs both sides. The y is the baseline:
// the returned box starts one ascent above it. Without a font nothing is drawn and the box is
// empty.
Rect Widget::WriteCenteredLine(Graphics* g, int y, const std::string& text)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return Rect(0, y, 0, 0);
    int w = font->StringWidth(text);
    int x = (mWidth - w) / 2;
    g->DrawString(text, x, y);
    return Rect(x, y - font->GetAscent(), w, font->GetHeight());
}

// The shadow goes down first so that the text covers it where they overlap. The context keeps the
// text color afterwards; it is not restored.
Rect Widget::WriteCenteredLineShadowed(Graphics* g, int y, const std::string& text, const Color& color,
                                       const Color& shadowColor, const Point& shadowOffset)
{
    Font* font = g->GetFont();
    if (font == nullptr)
        return Rect(0, y, 0, 0);
    int w = font->StringWidth(text);
    int x = (mWidth - w) / 2;
    g->SetColor(shadowColor);
    g->DrawString(text, x + shadowOffset.mX, y + shadowOffset.mY);
    g->SetColor(color);
    g->DrawString(text, x, y);
    // The box covers text and shadow together. An offset of (-2, 3) moves the left edge 2 to the
    // left and adds 2 to the width, while the top stays and the height grows by 3.
    return Rect(x + std::min(shadowOffset.mX, 0), y + std::min(shadowOffset.mY, 0) - font->GetAscent(),
                w + std::abs(shadowOffset.mX), font->GetHeight() + std::abs(shadowOffset.mY));
}

// Widgets write their texts plainly: a '^' in a label is a character, whatever the context says.
int Widget::WriteString(Graphics* g, const std::string& text, int x, int y, int width, int justification,
                        bool drawString, int offset, int length)
{
    // The flag belongs to the shared context, so it is put back after drawing for whoever draws
    // next.
    bool colorTags = g->mWriteColoredString;
    g->mWriteColoredString = false;
    int drawn = g->DrawTaggedString(text, x, y, width, justification, drawString, offset, length, -1);
    g->mWriteColoredString = colorTags;
    return drawn;
}

int Widget::WriteWordWrapped(Graphics* g, const Rect& r, const std::string& text, int lineSpacing,
                             int justification)
{
    bool colorTags = g->mWriteColoredString;
    g->mWriteColoredString = false;
    int height = g->DrawWrappedText(r, text, lineSpacing, justification, nullptr, -1, nullptr);
    g->mWriteColoredString = colorTags;
    return height;
}

int Widget::GetWordWrappedHeight(Graphics* g, int width, const std::string& text, int lineSpacing)
{
    return g->GetWrappedTextHeight(width, text, lineSpacing, nullptr);
}

// The strip holds the digits 0 to 9 in ten equal cells; each digit shows through a clip.
void Widget::WriteNumberFromStrip(Graphics* g, int n, int x, int y, Image* strip, int spacing)
{
    if (strip == nullptr)
        return;
    int cell = strip->GetWidth() / 10;
    int digits = GetNumDigits(n);
    // Becomes the place value of the leading digit: 100 for a count of 3, so that 305 is taken
    // apart as 3, 0, 5 from the left.
    int divisor = 1;
    for (int i = 1; i < digits; i++)
        divisor *= 10;
    int sx = 0;
    for (int i = 0; i < digits; i++) {
        // In C++ the remainder of a negative number is negative or zero, so the sign is dropped
        // for each digit. No minus sign is drawn.
        int digit = (n / divisor) % 10;
        if (digit < 0)
            digit = -digit;
        divisor /= 10;
        // Each digit gets its own context, so its clip neither narrows the next digit's nor stays
        // on the caller's.
        std::unique_ptr<Graphics> clipped(g->Create());
        clipped->ClipRect(x + sx, y, cell, strip->GetHeight());
        // The whole strip is shifted left until the wanted cell lies under the clip: with cells 12
        // wide, digit 7 moves it by 84.
        clipped->DrawImage(strip, x + sx - cell * digit, y);
        sx += cell + spacing;
    }
}

} // namespace Orvo
