// The strategy guide book: contents links, chapter pages, thumbnails, and refused files.
#include <string>

#include <gtest/gtest.h>

#include "game/shell/StrategyGuide.h"

namespace GuideTest {

namespace {

const char* const kTwoEntriesOneChapter = R"(<xml>
  <toc><h2>Contents</h2><ul><li>First</li><li>Second</li></ul></toc>
  <guide>
    <chapter><h2>Chapter one</h2>
      <page><img src="a.jpg" position="1"/><ul><li>one</li><li>two</li></ul></page>
      <page><ul><li>three</li></ul></page>
      <page><ul></ul></page>
    </chapter>
  </guide>
</xml>)";

} // namespace

TEST(GuideTest, ContentsAndChapterPagesAreLaidOut)
{
    GuidePages pages;
    int count = 0;
    std::string error;
    ASSERT_TRUE(ParseGuide(kTwoEntriesOneChapter, pages, count, error)) << error;
    ASSERT_EQ(count, 4);
    ASSERT_EQ(pages.size(), 4u);

    // Blank, heading, blank, then blank and entry per entry.
    const auto& toc = pages[0]->lines;
    ASSERT_EQ(toc.size(), 7u);
    EXPECT_EQ(toc[0].text, " ");
    EXPECT_EQ(toc[1].text, "Contents");
    EXPECT_EQ(toc[1].kind, 1);
    EXPECT_EQ(toc[2].text, " ");
    EXPECT_EQ(toc[4].text, "First");
    EXPECT_EQ(toc[4].link, 1);
    // No chapter for the second entry: it keeps the first chapter page.
    EXPECT_EQ(toc[6].text, "Second");
    EXPECT_EQ(toc[6].link, 1);
    EXPECT_EQ(toc[5].link, -1);

    const GuidePage& first = *pages[1];
    ASSERT_EQ(first.lines.size(), 4u);
    EXPECT_EQ(first.lines[0].text, "Chapter one");
    EXPECT_EQ(first.lines[1].text, " ");
    EXPECT_EQ(first.lines[2].text, "- one");
    EXPECT_EQ(first.lines[3].text, "- two");
    ASSERT_EQ(first.images.size(), 1u);
    EXPECT_EQ(first.images[0].src, "a.jpg");
    EXPECT_EQ(first.images[0].image, nullptr);
    // The heading goes on the chapter's first page only.
    ASSERT_EQ(pages[2]->lines.size(), 1u);
    EXPECT_EQ(pages[2]->lines[0].text, "- three");
    EXPECT_TRUE(pages[3]->lines.empty());
}

TEST(GuideTest, ChapterWithoutPagesLinksToTheNextChaptersFirstPage)
{
    const char* text = "<xml><toc><ul><li>A</li><li>B</li><li>C</li></ul></toc><guide>"
                       "<chapter><page><ul><li>a</li></ul></page></chapter>"
                       "<chapter></chapter>"
                       "<chapter><page><ul><li>c</li></ul></page></chapter>"
                       "<chapter><page><ul/></page></chapter>"
                       "</guide></xml>";
    GuidePages pages;
    int count = 0;
    std::string error;
    ASSERT_TRUE(ParseGuide(text, pages, count, error)) << error;
    EXPECT_EQ(count, 4);
    const auto& toc = pages[0]->lines;
    // No heading: blank, then blank and entry per entry.
    ASSERT_EQ(toc.size(), 7u);
    EXPECT_EQ(toc[2].link, 1);
    EXPECT_EQ(toc[4].link, 2);
    EXPECT_EQ(toc[6].link, 2);
}

TEST(GuideTest, MalformedGuidesAreRefusedWithAReason)
{
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    } cases[] = {
        {"not XML", "<xml><toc>", "malformed XML"},
        {"empty", "", "malformed XML"},
        {"no xml root", "<book/>", "no <xml>"},
        {"no toc", "<xml><guide/></xml>", "contents"},
        {"no toc list", "<xml><toc/><guide/></xml>", "contents"},
        {"no guide", "<xml><toc><ul/></toc></xml>", "no <guide>"},
        {"page without list", "<xml><toc><ul/></toc><guide><chapter><page/></chapter></guide></xml>", "<ul>"},
        {"picture without src",
         "<xml><toc><ul/></toc><guide><chapter><page><img/><ul/></page></chapter></guide></xml>", "src"},
        {"picture outside its folder",
         "<xml><toc><ul/></toc><guide><chapter><page><img src=\"../../x.png\"/><ul/></page></chapter></guide></xml>",
         "outside"},
        {"absolute picture",
         "<xml><toc><ul/></toc><guide><chapter><page><img src=\"/etc/x.png\"/><ul/></page></chapter></guide></xml>",
         "outside"},
        {"deep nesting", "<xml>" + std::string(5000, '<') + "</xml>", "malformed XML"},
        {"deep elements", [] {
             std::string s = "<xml><toc><ul/></toc><guide>";
             for (int i = 0; i < 20000; ++i)
                 s += "<a>";
             return s;
         }(),
         "nested too deeply"},
        {"too many pages", [] {
             std::string s = "<xml><toc><ul/></toc><guide><chapter>";
             for (int i = 0; i < kMaxGuidePages + 1; ++i)
                 s += "<page><ul/></page>";
             return s + "</chapter></guide></xml>";
         }(),
         "too many pages"},
        {"too large", "<xml>" + std::string(size_t(kMaxGuideBytes), ' ') + "</xml>", "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuidePages pages;
        int count = 7;
        std::string error;
        EXPECT_FALSE(ParseGuide(c.text, pages, count, error));
        EXPECT_TRUE(pages.empty());
        EXPECT_EQ(count, 1);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST(GuideTest, QuotedAngleBracketsDoNotHideNesting)
{
    std::string s = "<xml><toc><ul/></toc><guide>";
    for (int i = 0; i < 200; ++i)
        s += "<a x=\"/>\">";
    GuidePages pages;
    int count = 0;
    std::string error;
    EXPECT_FALSE(ParseGuide(s, pages, count, error));
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << error;
}

TEST(GuideTest, MissingFileIsAClearFailure)
{
    std::string text, error;
    EXPECT_FALSE(ReadGuideFile("Data/SG/no-such-guide.xml", text, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace GuideTest
