// Text layout with colour tags, word wrapping, and nine-grid frames. Only the public drawing
// operations of Graphics and the Font interface are used here.
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"

#include <algorithm>

namespace Orvo {

namespace {

// Accepts both cases. Any other character counts as 0, so a malformed tag still yields a colour
// instead of an error.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// The red, green and blue of the eight-character tag starting at text[at] (the '^').
int TagColor(const std::string& text, size_t at, int previousColor)
{
    // 'o' is not a hex digit, so it alone tells the two kinds of tag apart. Any other word
    // starting with 'o' gives black. The mask drops the alpha, which the caller takes from the
    // current colour.
    if (text[at + 1] == 'o')
        return text.compare(at + 1, 6, "oldclr") == 0 ? (previousColor & 0xFFFFFF) : 0;
    int rgb = 0;
    // Each digit shifts the earlier ones up by four bits, so "^FF8000^" gives 0xFF8000. The caller
    // has checked that eight characters remain; the closing '^' is not examined.
    for (size_t k = 1; k <= 6; ++k)
        rgb = (rgb << 4) | HexDigit(text[at + k]);
    return rgb;
}

} // namespace

// Collects plain characters into a segment and flushes it at each tag, so the text before a tag is
// drawn in the old colour. The result is the width without the tags. When drawing, mColor stays at
// the last tag's colour, which is how a colour carries over from one wrapped line to the next.
int Graphics::DrawTaggedString(const std::string& text, int x, int y, int width, int justification, bool draw,
                               int offset, int length, int previousColor)
{
    // -1 means "use the context's colour". It is resolved before any tag is met, since tags
    // overwrite mColor.
    if (previousColor == -1)
        previousColor = int(mColor.ToInt());

    // Alignment needs the width first, so the method calls itself with draw off and justification
    // -1; that pass neither recurses again nor changes mColor. A 40-wide text in a width of 100
    // moves by 30 when centred and by 60 when right-aligned. A text wider than the width gives a
    // negative shift and sticks out to the left.
    if (draw && justification == 0)
        x += (width - DrawTaggedString(text, x, y, width, -1, false, offset, length, previousColor)) / 2;
    else if (draw && justification == 1)
        x += width - DrawTaggedString(text, x, y, width, -1, false, offset, length, previousColor);

    const int size = int(text.size());
    if (offset < 0)
        offset = 0;
    // A negative length means the rest of the text, and a range past the end is cut to it.
    int end = offset + length;
    if (length < 0 || end > size)
        end = size;

    std::string segment;
    int running = 0;
    // There is no step in the header because every branch moves i by its own amount: 1 for a
    // character, 2 for "^^", 8 for a tag.
    for (int i = offset; i < end;) {
        char c = text[size_t(i)];
        if (c != '^' || !mWriteColoredString) {
            segment += c;
            ++i;
            continue;
        }
        if (i + 1 < end && text[size_t(i + 1)] == '^') {
            segment += '^';
            i += 2;
            continue;
        }
        // The test is against end, not the text size, so a tag cut in two by the requested length
        // is dropped as well.
        if (i + 8 > end)
            break; // an incomplete tag and everything after it is dropped
        int rgb = TagColor(text, size_t(i), previousColor);
        if (draw) {
            DrawString(segment, x + running, y);
            mColor = Color(rgb, mColor.mAlpha);
        }
        // The width grows after the segment is drawn, because running is still that segment's own
        // x offset. This also happens when not drawing, so both passes agree.
        running += StringWidth(segment);
        segment.clear();
        i += 8;
    }
    if (draw)
        DrawString(segment, x + running, y);
    return running + StringWidth(segment);
}

void Graphics::DrawTaggedString(const std::string& text, int x, int y, int previousColor)
{
    DrawTaggedString(text, x, y, 0, -1, true, 0, -1, previousColor);
}

// Walks the text once per line, adding kerned character widths and remembering the last place to
// break. When the width is exceeded, the line is drawn up to that place and scanning resumes just
// after it, so characters past the break are measured again for the next line. Only the
// rectangle's position and width are used; its height does not limit the text.
int Graphics::DrawWrappedText(const Rect& rect, const std::string& text, int lineSpacing, int justification,
                              int* maxWidth, int maxChars, int* lastLineWidth)
{
    // Metrics come from the font; without one there is nothing to lay out.
    if (mFont == nullptr)
        return 0;

    const Color startColor = mColor;
    // Passed to every line, so "^oldclr^" returns to the colour the whole text started with, even
    // when an earlier line changed it.
    int previous = int(startColor.ToInt());
    // An opaque white start colour would read as the "context colour" marker -1.
    if (startColor.mAlpha == 255)
        previous = int(startColor.ToInt() & 0x00FFFFFFu);

    const int size = int(text.size());
    if (maxChars < 0)
        maxChars = size;
    if (lineSpacing == -1)
        lineSpacing = mFont->GetLineSpacing();

    // Draws [start, start + length) cut to maxChars; -1 when nothing is left to draw.
    auto drawLine = [&](int x, int y, int start, int length) {
        // maxChars is a position in the whole text, tag characters included, not a count per line:
        // with a limit of 10, a line starting at 8 with length 5 is cut to 2.
        if (start + length > maxChars)
            length = maxChars - start;
        if (length <= 0)
            return -1;
        return DrawTaggedString(text, x, y, rect.mWidth, justification, true, start, length, previous);
    };

    // Baseline of the current line, relative to the top of the rectangle.
    int lineTop = mFont->GetAscent() - mFont->GetAscentPadding();
    int lineStart = 0;
    int lastBreak = -1;
    int lineWidth = 0;
    int indent = 0;
    int widest = 0;
    char prevChar = 0;
    char lastExamined = 0;
    // The first line continues after text already there: both its x and its used width start at
    // the given value, so 30 in a width of 100 leaves 70. Later lines start at 0.
    if (lastLineWidth != nullptr) {
        indent = *lastLineWidth;
        lineWidth = *lastLineWidth;
    }

    int i = 0;
    while (i < size) {
        char c = text[size_t(i)];
        lastExamined = c;
        if (c == '^' && mWriteColoredString && i + 1 < size) {
            if (text[size_t(i + 1)] == '^') {
                // Steps onto the second '^' so that the pair is measured as one character.
                ++i;
            } else {
                i += 8; // a tag has no width
                continue;
            }
        }
        if (c == ' ') {
            lastBreak = i;
        } else if (c == '|') {
            lastBreak = i;
            // Pushes the width past the limit, so '|' forces a break through the same path as an
            // overflow. The '|' itself is not drawn, since a line ends before its break position.
            lineWidth = rect.mWidth + 1;
        }
        lineWidth += mFont->CharWidthKern(c, prevChar);
        prevChar = c;
        if (lineWidth <= rect.mWidth) {
            ++i;
            continue;
        }

        int recorded;
        if (lastBreak != -1) {
            // Lines outside the clip are not drawn, but layout goes on so the height stays right.
            // The extra line spacing is there because text rises above its baseline: with a clip
            // from 0 to 100 and a spacing of 20, a baseline at 110 is drawn and one at 120 is not.
            int row = int(mTransY + float(rect.mY + lineTop));
            if (row >= mClipRect.mY && row < mClipRect.mY + mClipRect.mHeight + lineSpacing)
                drawLine(rect.mX + indent, rect.mY + lineTop, lineStart, lastBreak - lineStart);
            recorded = indent + lineWidth;
            i = lastBreak + 1;
            if (c != '\n')
                while (i < size && text[size_t(i)] == ' ')
                    ++i;
        } else {
            // Without this, a width narrower than one character would never advance and the loop
            // would not end.
            if (i == lineStart)
                ++i; // at least one character per line
            recorded = drawLine(rect.mX + indent, rect.mY + lineTop, lineStart, i - lineStart);
            // The character limit is reached, so no later line can draw anything either.
            if (recorded == -1)
                break;
            if (maxWidth != nullptr && *maxWidth < recorded)
                *maxWidth = recorded;
            if (lastLineWidth != nullptr)
                *lastLineWidth = recorded;
        }
        widest = std::max(widest, recorded);
        lineWidth = 0;
        // The first character of a line has no left neighbour to kern with.
        prevChar = 0;
        indent = 0;
        lineTop += lineSpacing;
        lineStart = i;
        lastBreak = -1;
    }

    // What is left never exceeded the width, so the loop has not drawn it.
    if (lineStart < size) {
        int w = drawLine(rect.mX + indent, rect.mY + lineTop, lineStart, size - lineStart);
        if (w != -1) {
            widest = std::max(widest, w);
            if (maxWidth != nullptr && *maxWidth < w)
                *maxWidth = w;
            if (lastLineWidth != nullptr)
                *lastLineWidth = w;
            lineTop += lineSpacing;
        }
    } else if (lastExamined == '\n') {
        lineTop += lineSpacing;
        if (lastLineWidth != nullptr)
            *lastLineWidth = 0;
    }

    // Tags in the drawn lines may have changed the colour.
    mColor = startColor;
    if (maxWidth != nullptr)
        *maxWidth = widest;
    // lineTop is already one line too far, hence the subtraction. With a first baseline of 16,
    // spacing 24, descent 6 and two lines, lineTop ends at 64 and the height is 6 + 64 - 24 = 46.
    return mFont->GetDescent() + lineTop - lineSpacing;
}

int Graphics::DrawWrappedText(const std::string& text, int x, int y, int width, int lineSpacing, int justification,
                              int* maxWidth)
{
    // Takes off the same ascent the layout adds, so the first baseline lands on y. The font is
    // checked here because its metrics are read before the other overload makes its own check.
    int top = y;
    if (mFont != nullptr)
        top -= mFont->GetAscent() - mFont->GetAscentPadding();
    return DrawWrappedText(Rect(x, top, width, 0), text, lineSpacing, justification, maxWidth, -1, nullptr);
}

int Graphics::GetWrappedTextHeight(int width, const std::string& text, int lineSpacing, int* maxWidth)
{
    // Only the font is taken over, so tags are measured as ordinary characters.
    Graphics scratch(nullptr);
    scratch.SetFont(mFont);
    return scratch.DrawWrappedText(Rect(0, 0, width, 0), text, lineSpacing, -1, maxWidth, -1, nullptr);
}

void Graphics::DrawNineGrid(const Rect& src, const Rect& dest, Image* img)
{
    const int sx = src.mX, sy = src.mY, sw = src.mWidth, sh = src.mHeight;
    const int dx = dest.mX, dy = dest.mY, dw = dest.mWidth, dh = dest.mHeight;
    if (img == nullptr || sw <= 0 || sh <= 0)
        return;
    // The middle part takes the remainder, so it is at least 1 for any positive size and the
    // divisions below cannot be by zero: 10 splits into 3, 4, 3 and 2 into 0, 2, 0.
    const int cw = sw / 3, ch = sh / 3;
    const int mw = sw - 2 * cw, mh = sh - 2 * ch;
    // Rounds up so that the run is fully covered: a width of 100 with corners of 3 and tiles of 4
    // leaves 94, which takes 24 tiles, the last one cut by 2.
    const int columns = (dw - 2 * cw + mw - 1) / mw;
    const int rows = (dh - 2 * ch + mh - 1) / mh;

    DrawImage(img, dx, dy, Rect(sx, sy, cw, ch));
    DrawImage(img, dx + dw - cw, dy, Rect(sx + cw + mw, sy, cw, ch));
    DrawImage(img, dx, dy + dh - ch, Rect(sx, sy + ch + mh, cw, ch));
    DrawImage(img, dx + dw - cw, dy + dh - ch, Rect(sx + cw + mw, sy + ch + mh, cw, ch));

    // The last tile of each run is cut by the copy's clip, never stretched.
    Graphics edges(*this);
    edges.ClipRect(dx + cw, dy, dw - 2 * cw, dh);
    for (int k = 0; k < columns; ++k) {
        edges.DrawImage(img, dx + cw + k * mw, dy, Rect(sx + cw, sy, mw, ch));
        edges.DrawImage(img, dx + cw + k * mw, dy + dh - ch, Rect(sx + cw, sy + ch + mh, mw, ch));
    }

    // A fresh copy of the caller's context is needed, since the clip in edges leaves out the side
    // columns.
    Graphics sides(*this);
    sides.ClipRect(dx, dy + ch, dw, dh - 2 * ch);
    for (int k = 0; k < rows; ++k) {
        sides.DrawImage(img, dx, dy + ch + k * mh, Rect(sx, sy + ch, cw, mh));
        sides.DrawImage(img, dx + dw - cw, dy + ch + k * mh, Rect(sx + cw + mw, sy + ch, cw, mh));
    }

    Graphics centre(*this);
    centre.ClipRect(dx + cw, dy + ch, dw - 2 * cw, dh - 2 * ch);
    for (int col = 0; col < columns; ++col)
        for (int row = 0; row < rows; ++row)
            centre.DrawImage(img, dx + cw + col * mw, dy + ch + row * mh, Rect(sx + cw, sy + ch, mw, mh));
}

void Graphics::DrawNineGrid(const Rect& dest, Image* img)
{
    // The null test must come first because the image's size is read here.
    if (img != nullptr)
        DrawNineGrid(Rect(0, 0, img->mWidth, img->mHeight), dest, img);
}

} // namespace Orvo
