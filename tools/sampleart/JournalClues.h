// Notes, riddles and codes the player reads become clue pages of the journal: the first read
// records the clue (its picture flies into the journal), later reads only show the text again.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "Paint.h"
#include "Writer.h"
#include <cstdio>

namespace SampleArt {

struct JournalClue {
    std::string clue;   // the clue's name: its picture "Data/pics/<clue>" and its texts
    std::string title;  // the page's heading
    std::string textId; // the text the note shows: the page repeats it
};

// Seconds the new clue's picture takes to fly in and rest at the middle of the view, where a
// message's text would stand: a text that follows a clue waits for it to leave for the journal.
constexpr const char* kClueNoticeDelay = "3.2";

// A note's click: `more` on every reading, then its text. The first reading records the clue,
// whose notice banner already says the text (a box with the same words after it read as a
// fault); a later one shows the text in a box.
inline std::string ReadNote(const std::string& clue, const std::string& textId, const std::string& more = "")
{
    return (more.empty() ? "" : more + " ") + "IFCLUE=" + clue + " DIALOG=" + textId + " IFCLUE=" + clue +
           " BREAK CLUEREF CLUE=" + clue;
}

// The value of a string of language lines, "" when the id is not there.
inline std::string LanguageValue(const std::string& lang, const std::string& id)
{
    const std::string key = "name=\"" + id + "\" val=\"";
    const size_t at = lang.find(key);
    if (at == std::string::npos)
        return "";
    const size_t start = at + key.size(), end = lang.find("\"/>", start);
    return end == std::string::npos ? "" : lang.substr(start, end - start);
}

// A pinned slip of paper with the clue's title written on it.
inline void CluePaper(cairo_t* cr, int w, int h, const std::string& title)
{
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    cairo_rotate(cr, -0.04);
    const double pw = w - 24, ph = h - 20;
    cairo_rectangle(cr, -pw / 2 + 4, -ph / 2 + 5, pw, ph);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    cairo_rectangle(cr, -pw / 2, -ph / 2, pw, ph);
    FillVertical(cr, -ph / 2, ph / 2, Hex(0xF4EAD0), Hex(0xDCCAA0), true);
    SetColor(cr, Hex(0x8A6A40));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    for (int i = 0; i < 3; ++i) {
        const double y = -ph / 2 + ph * (0.55 + 0.13 * i);
        cairo_move_to(cr, -pw / 2 + 16, y);
        cairo_line_to(cr, pw / 2 - 16 - 30 * (i % 2), y);
    }
    cairo_set_source_rgba(cr, 0.3, 0.25, 0.35, 0.45);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    SelectFont(cr, Face::Serif, 20, false, true);
    FitFont(cr, title, pw - 24);
    Label(cr, title, 0, -ph / 2 + ph * 0.33, Hex(0x3A2A1A), 0);
    cairo_arc(cr, 0, -ph / 2 + 6, 6, 0, 2 * M_PI);
    SetColor(cr, Hex(0xB03A2A));
    cairo_fill(cr);
    cairo_restore(cr);
}

// Writes every clue's picture and returns its language lines: the title under the clue's name
// and the note's text as its description.
inline std::string WriteJournalClues(const std::vector<JournalClue>& clues, const std::string& lang)
{
    std::string lines;
    for (const JournalClue& c : clues) {
        const std::string text = LanguageValue(lang, c.textId);
        if (text.empty()) {
            std::fprintf(stderr, "%s: the clue %s repeats %s, which has no text\n", gTool.c_str(), c.clue.c_str(),
                         c.textId.c_str());
            gOk = false;
        }
        const std::string title = c.title;
        WriteDrawing("Data/pics/" + c.clue + ".png", 240, 92,
                     [title](cairo_t* cr, int w, int h) { CluePaper(cr, w, h, title); });
        lines += "  <string name=\"" + c.clue + "\" val=\"" + title + "\"/>\n";
        lines += "  <string name=\"" + c.clue + "_desc\" val=\"" + text + "\"/>\n";
    }
    return lines;
}

} // namespace SampleArt
