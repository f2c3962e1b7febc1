// The journal's page mark-up: clue pages expanded into their heading, picture and description,
// and a page's text cut into runs and tags. Pages are stored as their source and read again at
// every draw, so both steps take any text, however damaged, without failing.
#pragma once

#include <string>
#include <vector>

// One step of a page's layout, in page order.
struct DiaryToken {
    enum Kind {
        Text,      // a run of plain characters
        Heading,   // [h1...: heading font from here on
        Body,      // [h0... or [h-...: body font from here on
        Picture,   // [img=name
        LocalText, // [text=id: the localised text of id
        Break,     // [br...: one line down
    };
    Kind kind = Text;
    std::string value; // the run, the picture name or the text id; empty for the others

    bool operator==(const DiaryToken& other) const { return kind == other.kind && value == other.value; }
};

// The prefix of the pages that hold a clue; the rest of the page is the clue's name.
extern const char* const kDiaryCluePrefix; // "#CLUE_"

// A clue page becomes its mark-up; any other page is returned unchanged.
std::string ExpandDiaryPage(const std::string& source);

// A tag runs from '[' to the next ']' or to the end of the page; the run collected so far ends
// before every tag and at the end of the page (empty runs are dropped). Tags of no known kind
// are skipped, but still end the run before them.
std::vector<DiaryToken> ParseDiaryMarkup(const std::string& page);
