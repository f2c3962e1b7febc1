// The journal's page mark-up: clue pages expanded, and pages of every shape, damaged ones
// included, cut into runs and tags.
#include "game/script/DiaryMarkup.h"

#include <gtest/gtest.h>

namespace DiaryMarkupTest {

namespace {

using K = DiaryToken::Kind;

std::string Show(const std::vector<DiaryToken>& tokens)
{
    static const char* const kNames[] = {"text", "h1", "h0", "img", "loc", "br"};
    std::string out;
    for (const DiaryToken& t : tokens)
        out += std::string(out.empty() ? "" : " ") + kNames[t.kind] + (t.value.empty() ? "" : "(" + t.value + ")");
    return out;
}

} // namespace

TEST(DiaryMarkup, CluePagesExpandOthersStayAsTheyAre)
{
    struct Case {
        const char* source;
        const char* expanded;
    } cases[] = {
        {"#CLUE_key", "[h1][text=CLUE][text=key][h0][br][img=key][text=key_desc]"},
        {"#CLUE_", "[h1][text=CLUE][text=][h0][br][img=][text=_desc]"},
        // Only the exact prefix marks a clue page.
        {"#clue_key", "#clue_key"},
        {"#CLUE", "#CLUE"},
        {"[img=map][text=map]", "[img=map][text=map]"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(ExpandDiaryPage(c.source), c.expanded);
    }
}

TEST(DiaryMarkup, RunsAndTagsInPageOrder)
{
    struct Case {
        const char* page;
        const char* tokens;
    } cases[] = {
        {"", ""},
        {"Plain words", "text(Plain words)"},
        {"[img=map][text=map]", "img(map) loc(map)"},
        {"[h1][text=CLUE][text=key][h0][br][img=key][text=key_desc]",
         "h1 loc(CLUE) loc(key) h0 br img(key) loc(key_desc)"},
        // A run ends before every tag and at the end of the page.
        {"one[br]two", "text(one) br text(two)"},
        {"a[h1]b[h0]c", "text(a) h1 text(b) h0 text(c)"},
        // Only the first characters of a tag decide its kind.
        {"[h1 big][h0 small][h-][brk][img=x y][text=]", "h1 h0 h0 br img(x y) loc"},
        // Tags of no known kind are dropped but still end the run.
        {"ab[b]cd", "text(ab) text(cd)"},
        {"[H1][IMG=x][Text=y][]", ""},
        {"[h][i][t]", ""},
        // Damaged pages: a tag without its end runs to the end of the page.
        {"start[img=cut", "text(start) img(cut)"},
        {"start[", "text(start)"},
        {"[", ""},
        {"[text=a[b]c", "loc(a[b) text(c)"},
        {"a]b", "text(a]b)"},
        {"]]", "text(]])"},
        {"[br][br]", "br br"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        EXPECT_EQ(Show(ParseDiaryMarkup(c.page)), c.tokens);
    }
}

TEST(DiaryMarkup, TagValuesKeepTheirBytes)
{
    std::string page = std::string("[img=\xE9t\xE9][text=a=b]") + '\0' + "x";
    std::vector<DiaryToken> tokens = ParseDiaryMarkup(page);
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0], (DiaryToken{K::Picture, "\xE9t\xE9"}));
    EXPECT_EQ(tokens[1], (DiaryToken{K::LocalText, "a=b"}));
    EXPECT_EQ(tokens[2], (DiaryToken{K::Text, std::string(1, '\0') + "x"}));
}

}  // namespace DiaryMarkupTest
