/*
 * Keeps a log as logical lines and as the wrapped rows made from them, with mPhysicalToLogical
 * holding the source line of each row. AddLine appends and trims, Resize wraps everything again,
 * and both give the scroll bar the new row count. ScrollPositionChanged sets the row that Draw
 * starts from. The mouse handlers turn points into a row and a byte index, which drawing and
 * GetSelection read. mFont and mScrollbar must be set before lines are added or the widget is
 * resized or drawn.
 */
#include "widgets/TextWidget.h"

#include <algorithm>

#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/ScrollbarWidget.h"

namespace Orvo {

namespace {

// A tag is the tag byte and three colour bytes; a tag cut short by the end of the text ends it.
bool TagFits(const std::string& s, size_t i)
{
    return i + 3 < s.size();
}

std::string MakeTag(const Color& c)
{
    std::string tag(1, TextWidget::kColorTag);
    tag += (char)c.GetRed();
    tag += (char)c.GetGreen();
    tag += (char)c.GetBlue();
    return tag;
}

Color TagColor(const std::string& s, size_t i)
{
    return Color((unsigned char)s[i + 1], (unsigned char)s[i + 2], (unsigned char)s[i + 3]);
}

// Lines are counted by dividing by the font height; a font that failed to load has none.
int LineHeight(Font* font)
{
    return std::max(1, font->GetHeight());
}

} // namespace

TextWidget::TextWidget() = default;

TextWidget::~TextWidget() = default;

std::vector<std::string> TextWidget::GetLines()
{
    return mLogicalLines;
}

// Replaces the stored text only; the wrapped rows and the scroll range keep their old content
// until Resize rebuilds them, which it does even when the bounds are unchanged.
void TextWidget::SetLines(const std::vector<std::string>& lines)
{
    mLogicalLines = lines;
}

void TextWidget::Clear()
{
    mLogicalLines.clear();
    mPhysicalLines.clear();
    mPhysicalToLogical.clear();
    mPosition = 0;
    mScrollbar->SetMaxValue(0);
    Invalidate();
}

// Adds up the runs of text between tags, since tags take no room on screen. DrawColorString
// advances by the same runs, so the two agree on where a character sits.
int TextWidget::GetColorStringWidth(const std::string& s)
{
    int width = 0;
    std::string run;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == kColorTag) {
            if (!TagFits(s, i))
                break;
            width += mFont->StringWidth(run);
            run.clear();
            // With the loop's own step this passes four bytes, so a colour byte equal to 0xFF is
            // not taken for a new tag.
            i += 3;
        } else {
            run += s[i];
        }
    }
    return width + mFont->StringWidth(run);
}

Color TextWidget::GetLastColor(const std::string& s)
{
    Color color(0, 0, 0);
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != kColorTag)
            continue;
        if (!TagFits(s, i))
            break;
        color = TagColor(s, i);
        i += 3;
    }
    return color;
}

// With useColors false the tags are skipped but not applied, so the text keeps whatever colour g
// already has; the highlight pass relies on that. y is the baseline.
void TextWidget::DrawColorString(Graphics* g, const std::string& s, int x, int y, bool useColors)
{
    if (useColors)
        g->SetColor(Color(0, 0, 0));
    int offset = 0;
    std::string run;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] != kColorTag) {
            run += s[i];
            continue;
        }
        if (!TagFits(s, i))
            break;
        if (!run.empty()) {
            g->DrawString(run, x + offset, y);
            offset += g->StringWidth(run);
            run.clear();
        }
        if (useColors)
            g->SetColor(TagColor(s, i));
        i += 3;
    }
    if (!run.empty())
        g->DrawString(run, x + offset, y);
}

// Draws the string in its colours, covers the selected part with a dark box, then draws the whole
// string again in white, clipped to that box, so the letters keep their places.
void TextWidget::DrawColorStringHilited(Graphics* g, const std::string& s, int x, int y, int selStart, int selEnd)
{
    DrawColorString(g, s, x, y, true);
    if (selStart >= selEnd)
        return;
    int x1 = GetColorStringWidth(s.substr(0, selStart));
    int x2 = GetColorStringWidth(s.substr(0, selEnd));
    Rect box(x + x1, y - mFont->GetAscent(), x2 - x1, mFont->GetHeight());
    g->SetColor(Color(0, 0, 128));
    g->FillRect(box);
    Graphics selected(*g);
    selected.ClipRect(box);
    selected.SetColor(Color(255, 255, 255));
    DrawColorString(&selected, s, x, y, false);
}

// Returns a byte index, tag bytes included, by comparing x with character midpoints. With two
// characters 10 wide these are 5 and 15, so x = 4 gives 0, x = 5 gives 1 and x = 15 gives 2.
int TextWidget::GetCharIndexAt(const std::string& s, int x)
{
    int result = 0;
    int w1 = 0;
    for (size_t i = 0; i < s.size(); i++) {
        int w2 = GetColorStringWidth(s.substr(0, i + 1));
        if (x >= (w1 + w2) / 2)
            result = (int)i + 1;
        w1 = w2;
    }
    return result;
}

void TextWidget::AddToPhysicalLines(int logicalIndex, const std::string& line)
{
    int wrapWidth = mWidth - 8;
    std::string cur;
    if (GetColorStringWidth(line) <= wrapWidth) {
        cur = line;
    } else if (!line.empty()) {
        size_t pos = 0;
        while (pos < line.size()) {
            size_t i = pos;
            while (i < line.size() && line[i] == ' ')
                i++;
            size_t f = line.find(' ', i);
            if (f == std::string::npos)
                f = line.size();
            // A word is taken with the spaces before it: "aa  bb" splits into "aa" and "  bb". If
            // the second does not fit, its spaces are dropped and the new row starts at "bb".
            std::string word = line.substr(pos, f - pos);
            if (GetColorStringWidth(cur + word) <= wrapWidth) {
                cur += word;
            } else {
                mPhysicalLines.push_back(cur);
                mPhysicalToLogical.push_back(logicalIndex);
                // The continuation carries on the colour in force where the line broke.
                cur = MakeTag(GetLastColor(cur)) + line.substr(i, f - i);
            }
            pos = f;
        }
    }
    // An empty line still gets one row, so it has an entry in the map.
    if (!cur.empty() || line.empty()) {
        mPhysicalLines.push_back(cur);
        mPhysicalToLogical.push_back(logicalIndex);
    }
}

void TextWidget::AddLine(const std::string& text)
{
    std::string s = text.empty() ? std::string(" ") : text;
    // Read before the row count changes, because the new maximum would make a view at the bottom
    // look scrolled up.
    bool atBottom = mScrollbar->AtBottom();
    mLogicalLines.push_back(s);

    int count = (int)mLogicalLines.size();
    // With a limit of 2048, the 2049th line drops 11 and leaves 2038, so ten more fit before the
    // next trim.
    if (count > mMaxLines) {
        // Trimmed in batches so that a full log does not shift on every line; the new line stays.
        int dropLogical = std::min(count - mMaxLines + 10, count - 1);
        mLogicalLines.erase(mLogicalLines.begin(), mLogicalLines.begin() + dropLogical);
        size_t dropPhysical = 0;
        while (dropPhysical < mPhysicalToLogical.size() && mPhysicalToLogical[dropPhysical] < dropLogical)
            dropPhysical++;
        mPhysicalLines.erase(mPhysicalLines.begin(), mPhysicalLines.begin() + dropPhysical);
        mPhysicalToLogical.erase(mPhysicalToLogical.begin(), mPhysicalToLogical.begin() + dropPhysical);
        for (int& logical : mPhysicalToLogical)
            logical -= dropLogical;
        // Selection and scroll position count physical lines, so they move by the physical
        // lines removed and keep pointing at the same text.
        for (Point* p : {&mSelStart, &mSelEnd}) {
            p->mY -= (int)dropPhysical;
            if (p->mY < 0)
                *p = Point(0, 0);
        }
        mScrollbar->SetValue(mScrollbar->mValue - (double)dropPhysical);
    }

    AddToPhysicalLines((int)mLogicalLines.size() - 1, s);
    mScrollbar->SetMaxValue((double)mPhysicalLines.size());
    if (atBottom)
        mScrollbar->GoToBottom();
    Invalidate();
}

// mSelStart is where the button went down and mSelEnd follows the drag, so dragging up or left
// puts the end first.
bool TextWidget::SelectionReversed()
{
    return mSelEnd.mY < mSelStart.mY || (mSelEnd.mY == mSelStart.mY && mSelEnd.mX < mSelStart.mX);
}

// Gives a half-open byte range. For a selection from byte 3 of row 2 to byte 5 of row 4, row 2
// yields 3 to its length, row 3 its full length and row 4 yields 0 to 5; rows outside get two
// equal numbers.
void TextWidget::GetSelectedIndices(int line, int out[2])
{
    int length = line >= 0 && line < (int)mPhysicalLines.size() ? (int)mPhysicalLines[line].size() : 0;
    auto indexOn = [line, length](const Point& p) {
        if (p.mY < line)
            return 0;
        if (p.mY > line)
            return length;
        // A point from before a re-wrap may lie past the end of its line now.
        return std::max(0, std::min(p.mX, length));
    };
    bool reversed = SelectionReversed();
    out[0] = indexOn(reversed ? mSelEnd : mSelStart);
    out[1] = indexOn(reversed ? mSelStart : mSelEnd);
}

// A point above the text gives the very start, one below it the end of the last row; with no rows,
// a point below the top edge leaves out as it was.
void TextWidget::GetTextIndexAt(int x, int y, Point& out)
{
    if (y < 0) {
        out = Point(0, 0);
        return;
    }
    if (mPhysicalLines.empty())
        return;
    int line = (int)(y / LineHeight(mFont) + mScrollbar->mValue);
    int last = (int)mPhysicalLines.size() - 1;
    if (line <= last)
        out = Point(GetCharIndexAt(mPhysicalLines[line], x), line);
    else
        out = Point((int)mPhysicalLines[last].size(), last);
}

// Joins the selected rows with line breaks, so a wrapped line comes out as several; colour tags
// within the range stay in the text.
std::string TextWidget::GetSelection()
{
    bool reversed = SelectionReversed();
    const Point& first = reversed ? mSelEnd : mSelStart;
    const Point& last = reversed ? mSelStart : mSelEnd;
    std::string result;
    // Points can outlive their lines (a Clear keeps them), so only existing lines are read.
    int lastLine = std::min(last.mY, (int)mPhysicalLines.size() - 1);
    for (int line = std::max(first.mY, 0); line <= lastLine; line++) {
        int sel[2];
        GetSelectedIndices(line, sel);
        if (line != first.mY)
            result += "\r\n";
        result += mPhysicalLines[line].substr(sel[0], sel[1] - sel[0]);
    }
    return result;
}

void TextWidget::Draw(Graphics* g)
{
    g->SetColor(Color(255, 255, 255));
    g->FillRect(0, 0, mWidth, mHeight);

    Graphics text(*g);
    text.ClipRect(4, 4, mWidth - 8, mHeight - 8);
    text.SetColor(Color(0, 0, 0));
    text.SetFont(mFont);
    int first = (int)mPosition;
    int last = std::min((int)mPhysicalLines.size() - 1, first + (int)mPageSize + 1);
    for (int i = first; i <= last; i++) {
        int y = mFont->GetAscent() + mFont->GetHeight() * (i - first) + 4;
        int sel[2];
        GetSelectedIndices(i, sel);
        DrawColorStringHilited(&text, mPhysicalLines[i], 4, y, sel[0], sel[1]);
    }
}

void TextWidget::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);

    double page = 1;
    if (mFont->GetHeight() + 16 < height)
        page = (height - 8) / LineHeight(mFont);

    // Row numbers change with the width, so the logical line at the top is remembered and the view
    // returns to its first row.
    int top = 0;
    if (!mPhysicalLines.empty()) {
        int at = std::max(0, std::min((int)mScrollbar->mValue, (int)mPhysicalLines.size() - 1));
        top = mPhysicalToLogical[at];
    }

    mPhysicalLines.clear();
    mPhysicalToLogical.clear();
    int newTop = 0;
    for (int i = 0; i < (int)mLogicalLines.size(); i++) {
        if (i == top)
            newTop = (int)mPhysicalLines.size();
        AddToPhysicalLines(i, mLogicalLines[i]);
    }

    // Asked before the scroll bar gets its new range and page, so the answer still describes the
    // old layout.
    bool atBottom = mScrollbar->AtBottom();
    mPageSize = page;
    mScrollbar->SetMaxValue((double)mPhysicalLines.size());
    mScrollbar->SetPageSize((int)page);
    mScrollbar->SetValue(newTop);
    if (mStickToBottom && atBottom)
        mScrollbar->GoToBottom();
}

// Replaces the base handler, so Tab does not move the focus away from here.
void TextWidget::KeyDown(int) {}

void TextWidget::MouseDown(int x, int y, int clickCount)
{
    Widget::MouseDown(x, y, clickCount);
    GetTextIndexAt(x - 4, y - 4, mSelStart);
    mSelEnd = mSelStart;
    Invalidate();
}

void TextWidget::MouseDrag(int x, int y)
{
    GetTextIndexAt(x - 4, y - 4, mSelEnd);
    Invalidate();
}

void TextWidget::ScrollPositionChanged(int, double position)
{
    mPosition = position;
    Invalidate();
}

} // namespace Orvo
