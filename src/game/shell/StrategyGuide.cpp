/*
 * Loads the guide's XML text and turns it into a list of pages ready for layout. ReadGuideFile
 * fetches the text and ParseGuide builds the pages: the contents page first, then the chapters'
 * pages in document order, setting each contents entry's link as its chapter is reached. Both
 * report trouble through Fail, which fills the error text. Pictures are only named here; their
 * image pointers stay null.
 */
#include "game/shell/StrategyGuide.h"

#include "app/PakInterface.h"
#include "graphics/Image.h"
#include "resources/XmlNesting.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>

const char* const kGuidePath = "Data/SG/guide.xml";
const char* const kGuideScreensFolder = "Data/SG/screens/";

// A GuideImage does not free its picture itself, so copies made while the vector grows are
// harmless; the page is the one that deletes.
GuidePage::~GuidePage()
{
    for (GuideImage& image : images)
        delete image.image;
}

namespace {

GuideLine MakeLine(const std::string& text, int kind, int link)
{
    GuideLine line;
    line.text = text;
    line.kind = kind;
    line.link = link;
    return line;
}

GuideLine BlankLine() { return MakeLine(" ", 0, -1); }

// A missing element, or one that does not begin with text, gives an empty string instead of a null
// pointer.
std::string TextOf(const TiXmlElement* element)
{
    const char* text = element ? element->GetText() : nullptr;
    return text ? text : "";
}

// The thumbnail name is joined to the screens folder, so it must stay below it.
bool IsPlainRelativeName(const std::string& src)
{
    if (src.empty() || src[0] == '/' || src[0] == '\\' || src.find(':') != std::string::npos)
        return false;
    // Checks each part between slashes of either kind. "pics/../a" is refused for its middle part,
    // while "a..b" passes because only a part equal to ".." counts. The last part ends at the
    // string's end, which moves start past the size and stops the loop.
    size_t start = 0;
    while (start <= src.size()) {
        size_t end = src.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = src.size();
        if (src.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}


bool Fail(std::string& error, const std::string& why)
{
    // The result is false in every case, so a caller can set the error and leave in one return
    // statement.
    error = "Strategy guide: " + why;
    return false;
}

} // namespace

bool ReadGuideFile(const char* path, std::string& text, std::string& error)
{
    PakFileHandle* file = path ? PakOpen(path, "rb") : nullptr;
    if (!file)
        return Fail(error, std::string("cannot open ") + (path ? path : "(null)"));
    bool ok = PakSeek(file, 0, SEEK_END) == 0;
    const long size = ok ? PakTell(file) : -1;
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (ok && size > kMaxGuideBytes) {
        PakClose(file);
        return Fail(error, std::string(path) + " is too large");
    }
    ok = ok && size >= 0 && PakSeek(file, 0, SEEK_SET) == 0;
    if (ok) {
        text.assign(static_cast<size_t>(size), '\0');
        // An empty file succeeds with empty text and skips the read; otherwise a short read counts
        // as a failure.
        ok = size == 0 || PakRead(&text[0], 1, static_cast<int>(size), file) == static_cast<int>(size);
    }
    PakClose(file);
    if (!ok)
        return Fail(error, std::string("cannot read ") + path);
    return true;
}

bool ParseGuide(const std::string& text, GuidePages& pages, int& pageCount, std::string& error)
{
    // The outputs are reset before the first check, so every failing return below leaves no pages
    // and a count of 1.
    pages.clear();
    pageCount = 1;
    error.clear();
    if (text.size() > static_cast<size_t>(kMaxGuideBytes))
        return Fail(error, "the file is too large");
    TiXmlDocument doc;
    std::string why;
    if (!Orvo::ParseXmlDocument(text, doc, why))
        return Fail(error, why);

    const TiXmlNode* xml = doc.FirstChild("xml");
    const TiXmlNode* toc = xml ? xml->FirstChild("toc") : nullptr;
    const TiXmlNode* guide = xml ? xml->FirstChild("guide") : nullptr;
    const TiXmlNode* tocList = toc ? toc->FirstChild("ul") : nullptr;
    if (!xml || !xml->ToElement())
        return Fail(error, "no <xml> element");
    if (!toc || !tocList)
        return Fail(error, "no contents list <toc><ul>");
    if (!guide)
        return Fail(error, "no <guide> element");

    // Pages gather in a local list; a failure halfway frees them and the caller never sees a
    // partial guide.
    GuidePages built;
    int count = 1;
    built.push_back(std::make_unique<GuidePage>());
    // This pointer stays valid while the list grows, because the list moves the unique_ptrs and
    // not the pages they hold.
    GuidePage* contents = built.back().get();
    if (const TiXmlElement* heading = toc->FirstChildElement("h2")) {
        contents->lines.push_back(BlankLine());
        contents->lines.push_back(MakeLine(TextOf(heading), 1, -1));
    }
    contents->lines.push_back(BlankLine());
    std::vector<size_t> entryLines;
    for (const TiXmlElement* entry = tocList->FirstChildElement(); entry; entry = entry->NextSiblingElement()) {
        // Each entry takes two lines, a blank one and its text. With a heading, three lines are
        // already used, so 248 entries fit: 3 + 2 * 248 = 499.
        if (int(contents->lines.size()) + 2 > kMaxGuideLinesPerPage)
            return Fail(error, "too many contents entries");
        contents->lines.push_back(BlankLine());
        // Remembers where the entry's text line will stand, so the chapter loop can fill in its
        // link. Until then the link is 1, and entries without a chapter keep that.
        entryLines.push_back(contents->lines.size());
        contents->lines.push_back(MakeLine(TextOf(entry), 0, 1));
    }

    size_t chapterNumber = 0;
    for (const TiXmlNode* chapter = guide->FirstChild("chapter"); chapter;
         chapter = chapter->NextSibling(), ++chapterNumber) {
        // A chapter beyond the contents entries has no entry to link from.
        if (chapterNumber < entryLines.size())
            contents->lines[entryLines[chapterNumber]].link = count;
        const TiXmlElement* heading = chapter->FirstChildElement("h2");
        bool first = true;
        for (const TiXmlNode* pageNode = chapter->FirstChild("page"); pageNode; pageNode = pageNode->NextSibling()) {
            // count includes the contents page, which leaves room for 999 chapter pages.
            if (count >= kMaxGuidePages)
                return Fail(error, "too many pages");
            auto page = std::make_unique<GuidePage>();
            // Only a chapter's first page carries the heading; its two lines count toward the
            // page's line limit, leaving 498 for list items.
            if (first && heading) {
                page->lines.push_back(MakeLine(TextOf(heading), 1, -1));
                page->lines.push_back(BlankLine());
            }
            first = false;
            for (const TiXmlElement* img = pageNode->FirstChildElement("img"); img;
                 img = img->NextSiblingElement("img")) {
                const char* src = img->Attribute("src");
                if (!src)
                    return Fail(error, "a picture without \"src\"");
                if (!IsPlainRelativeName(src))
                    return Fail(error, std::string("picture name outside the screens folder: ") + src);
                if (int(page->images.size()) >= kMaxGuideImagesPerPage)
                    return Fail(error, "too many pictures on a page");
                GuideImage image;
                image.src = src;
                page->images.push_back(image);
            }
            // The list element is required, but it may be empty; the page then has no bulleted
            // lines.
            const TiXmlNode* list = pageNode->FirstChild("ul");
            if (!list)
                return Fail(error, "a page without a <ul> list");
            for (const TiXmlElement* item = list->FirstChildElement(); item; item = item->NextSiblingElement()) {
                if (int(page->lines.size()) >= kMaxGuideLinesPerPage)
                    return Fail(error, "too many lines on a page");
                page->lines.push_back(MakeLine("- " + TextOf(item), 0, -1));
            }
            built.push_back(std::move(page));
            ++count;
        }
    }
    pages = std::move(built);
    pageCount = count;
    return true;
}
