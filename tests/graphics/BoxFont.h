// A font for layout tests: every glyph is a filled box of a fixed width per character, and each
// draw is recorded with its baseline point and colour.
#pragma once

#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Rect.h"

#include <cstdio>
#include <string>
#include <vector>

namespace OrvoTestFonts {

class BoxFont : public Orvo::Font {
public:
    // Ascent 8 with padding 1, height 11 (descent 3), line spacing 13.
    BoxFont()
    {
        mAscent = 8;
        mAscentPadding = 1;
        mHeight = 11;
        mLineSpacingOffset = 2;
    }

    // Space 3, 'i' 2, everything else 6.
    static int Width(char c) { return c == ' ' ? 3 : c == 'i' ? 2 : 6; }

    int StringWidth(const std::string& text) override
    {
        int w = 0;
        for (char c : text)
            w += Width(c);
        return w;
    }

    // Each glyph is a box one pixel narrower than its advance, from the ascent to the baseline.
    void DrawString(Orvo::Graphics* g, int x, int y, const std::string& text, const Orvo::Color& color,
                    const Orvo::Rect& clip) override
    {
        if (text.empty())
            return;
        char line[64];
        std::snprintf(line, sizeof line, "@%d,%d#%08X", x, y, color.ToInt());
        mDraws.push_back(text + line);
        Orvo::Graphics pen(*g);
        pen.mClipRect = clip;
        pen.SetColor(color);
        for (char c : text) {
            if (c != ' ')
                pen.FillRect(x, y - mAscent, Width(c) - 1, mAscent);
            x += Width(c);
        }
    }

    Orvo::Font* Duplicate() override { return new BoxFont(*this); }

    // "text@x,y#AARRGGBB" per non-empty draw.
    std::vector<std::string> mDraws;
};

} // namespace OrvoTestFonts
