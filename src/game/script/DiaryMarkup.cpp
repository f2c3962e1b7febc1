/*
 * Prepares journal pages for drawing in two separate steps. A clue page is first rewritten as tag
 * source built from the clue's name, while other pages pass through as they are. The parser then
 * walks the page once, gathering plain characters into a run and closing that run at each tag, so
 * tokens come out in page order.
 */
#include "game/script/DiaryMarkup.h"

#include "app/Strings.h"

const char* const kDiaryCluePrefix = "#CLUE_";

std::string ExpandDiaryPage(const std::string& source)
{
    const std::string prefix = kDiaryCluePrefix;
    if (source.compare(0, prefix.size(), prefix) != 0)
        return source;
    // A page "#CLUE_KEY" gives the name "KEY", which serves as heading text and picture name, and
    // "KEY_desc" as the description's text id.
    std::string name = source.substr(prefix.size());
    return Orvo::FormatString("[h1][text=%s][text=%s][h0][br][img=%s][text=%s]", "CLUE", name.c_str(), name.c_str(),
                              (name + "_desc").c_str());
}

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// The token of one tag's inside (the text between '[' and ']'); false for a tag of no known kind.
bool TagToken(const std::string& tag, DiaryToken& token)
{
    token.value.clear();
    // Only the start of the tag is compared, so anything after "h1", "h0", "h-" or "br" is
    // ignored.
    if (StartsWith(tag, "h1")) {
        token.kind = DiaryToken::Heading;
    } else if (StartsWith(tag, "h0") || StartsWith(tag, "h-")) {
        token.kind = DiaryToken::Body;
    } else if (StartsWith(tag, "img=")) {
        token.kind = DiaryToken::Picture;
        token.value = tag.substr(4);
    } else if (StartsWith(tag, "text=")) {
        token.kind = DiaryToken::LocalText;
        token.value = tag.substr(5);
    } else if (StartsWith(tag, "br")) {
        token.kind = DiaryToken::Break;
    } else {
        return false;
    }
    return true;
}

} // namespace

std::vector<DiaryToken> ParseDiaryMarkup(const std::string& page)
{
    std::vector<DiaryToken> tokens;
    std::string run;
    auto flush = [&] {
        if (!run.empty())
            tokens.push_back({DiaryToken::Text, run});
        run.clear();
    };
    size_t i = 0;
    while (i < page.size()) {
        if (page[i] != '[') {
            run += page[i++];
            continue;
        }
        flush();
        size_t end = page.find(']', i + 1);
        // In "ab[br]c" the tag opens at 2 and closes at 5, so two characters are taken and reading
        // resumes at 6. An unclosed tag takes the rest of the page.
        std::string tag = page.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        DiaryToken token;
        if (TagToken(tag, token))
            tokens.push_back(token);
        i = end == std::string::npos ? page.size() : end + 1;
    }
    flush();
    return tokens;
}
