/*
 * Keeps the raw text in mText and the wrapped lines in mLines, and draws a window of those lines
 * starting at mFirstLine. Each change of text or size goes through Rewrap, which rebuilds the
 * lines from scratch, gives the scroll bar its new range and ends in ScrollTo. Keys and the wheel
 * also move through ScrollTo, which clamps the position and updates the bar, while the bar reports
 * its own movement through ScrollPositionChanged. Typing edits only the end of mText.
 */
#include "diag/CrashTextBox.h"

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "platform/VirtualKeys.h"
#include "widgets/ScrollbarWidget.h"

#include <algorithm>

namespace Orvo {

namespace {

constexpr int kPadding = 3;

} // namespace

CrashTextBox::CrashTextBox(Font* font, ScrollbarWidget* scrollbar, bool readOnly, bool framed)
    : mFont(font), mScrollbar(scrollbar), mReadOnly(readOnly), mFramed(framed)
{
    mWantsFocus = !readOnly;
}

void CrashTextBox::SetText(const std::string& text)
{
    mText = text;
    Rewrap();
}

int CrashTextBox::VisibleLines() const
{
    // At least 1, so a missing font or a zero line spacing cannot cause a division by zero.
    const int spacing = mFont ? std::max(1, mFont->GetLineSpacing()) : 1;
    // Only whole lines count: a height of 168 with a spacing of 14 gives (168 - 6) / 14 = 11.
    return std::max(1, (mHeight - 2 * kPadding) / spacing);
}

void CrashTextBox::Rewrap()
{
    mLines.clear();
    const int width = std::max(1, mWidth - 2 * kPadding);
    size_t start = 0;
    // "<=" lets empty text, or text ending in a line end, still yield a last empty line: "a\r\n"
    // becomes "a" and "", so the caret has a row to stand on.
    while (start <= mText.size()) {
        size_t end = mText.find('\n', start);
        std::string line = mText.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Words that fit stay together; a word wider than the box is cut where it must be.
        while (mFont && mFont->StringWidth(line) > width) {
            // Starting at one character makes every pass shorten the line, so the loop ends even
            // when a single character is wider than the box.
            size_t fit = 1;
            while (fit < line.size() && mFont->StringWidth(line.substr(0, fit + 1)) <= width)
                ++fit;
            // The search starts at the first character that does not fit, so a blank right after
            // the last fitting word counts. "hello world" with fit 5 finds the blank at 5 and is
            // cut at 6 into "hello " and "world".
            const size_t blank = line.rfind(' ', fit);
            const size_t cut = (blank != std::string::npos && blank > 0) ? blank + 1 : fit;
            mLines.push_back(line.substr(0, cut));
            line.erase(0, cut);
        }
        mLines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    if (mScrollbar) {
        mScrollbar->SetMaxValue(double(mLines.size()));
        mScrollbar->SetPageSize(double(VisibleLines()));
    }
    // An editable box follows its end, where the typing happens.
    ScrollTo(mReadOnly ? mFirstLine : int(mLines.size()));
    Invalidate();
}

void CrashTextBox::ScrollTo(int line)
{
    // The highest first line that still fills the box: 12 lines with 5 visible give 7, and fewer
    // lines than fit give 0.
    const int last = std::max(0, int(mLines.size()) - VisibleLines());
    mFirstLine = std::max(0, std::min(line, last));
    if (mScrollbar && int(mScrollbar->mValue) != mFirstLine)
        mScrollbar->SetValue(double(mFirstLine));
    Invalidate();
}

void CrashTextBox::Resize(int x, int y, int width, int height)
{
    Widget::Resize(x, y, width, height);
    Rewrap();
}

void CrashTextBox::Draw(Graphics* g)
{
    if (mFramed) {
        g->SetColor(Color(255, 255, 255));
        g->FillRect(0, 0, mWidth, mHeight);
        g->SetColor(Color(128, 128, 128));
        g->DrawRect(0, 0, mWidth - 1, mHeight - 1);
    }
    if (!mFont)
        return;
    g->SetFont(mFont);
    g->SetColor(Color(0, 0, 0));
    const int spacing = std::max(1, mFont->GetLineSpacing());
    const int shown = VisibleLines();
    int y = kPadding + mFont->GetAscent();
    for (int i = mFirstLine; i < int(mLines.size()) && i < mFirstLine + shown; ++i, y += spacing)
        g->DrawString(mLines[size_t(i)], kPadding, y);
    // The caret stands after the last wrapped line, since edits happen only there; it is left out
    // when that line is scrolled out of view.
    if (!mReadOnly && mHasFocus && !mLines.empty()) {
        const int row = int(mLines.size()) - 1 - mFirstLine;
        if (row >= 0 && row < shown) {
            const int x = kPadding + mFont->StringWidth(mLines.back());
            const int top = kPadding + row * spacing;
            g->FillRect(x, top, 1, mFont->GetHeight());
        }
    }
}

void CrashTextBox::KeyChar(char c)
{
    // Unsigned, so that characters from 128 up pass the test below instead of counting as
    // negative. Enter and Backspace are below 32 and are left to KeyDown.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (mReadOnly || byte < 32 || byte == 127)
        return;
    mText += c;
    Rewrap();
}

void CrashTextBox::KeyDown(int keyCode)
{
    switch (keyCode) {
    case VK_RETURN:
        if (!mReadOnly) {
            mText += "\r\n";
            Rewrap();
        }
        break;
    case VK_BACK:
        if (!mReadOnly && !mText.empty()) {
            // A "\r\n" goes as one unit, otherwise Backspace would leave a lone '\r' at the end of
            // the text.
            const bool lineEnd = mText.size() >= 2 && mText.compare(mText.size() - 2, 2, "\r\n") == 0;
            mText.erase(mText.size() - (lineEnd ? 2 : 1));
            Rewrap();
        }
        break;
    case VK_UP: ScrollTo(mFirstLine - 1); break;
    case VK_DOWN: ScrollTo(mFirstLine + 1); break;
    case VK_PRIOR: ScrollTo(mFirstLine - VisibleLines()); break;
    case VK_NEXT: ScrollTo(mFirstLine + VisibleLines()); break;
    default: break;
    }
}

void CrashTextBox::MouseWheel(int delta)
{
    ScrollTo(mFirstLine - delta * 3);
}

void CrashTextBox::ScrollPositionChanged(int, double position)
{
    const int line = int(position);
    if (line != mFirstLine) {
        mFirstLine = std::max(0, line);
        Invalidate();
    }
}

} // namespace Orvo
