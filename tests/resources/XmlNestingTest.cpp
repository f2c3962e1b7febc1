// The one nesting limit in front of the XML reader of the game's documents.
#include "resources/XmlNesting.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <string>

namespace XmlNestingTest {

namespace {

std::string Nest(int depth, const std::string& open = "<a>", const std::string& close = "</a>")
{
    std::string s;
    for (int i = 0; i < depth; ++i)
        s += open;
    for (int i = 0; i < depth; ++i)
        s += close;
    return s;
}

} // namespace

TEST(XmlNesting, OneLimitDecidesBeforeTheReaderRecurses)
{
    struct Case {
        const char* name;
        std::string text;
        bool parsed;
        const char* reason;
    };
    const Case cases[] = {
        {"at the limit", Nest(Orvo::kMaxXmlDepth), true, ""},
        {"one past the limit", Nest(Orvo::kMaxXmlDepth + 1), false, "nested too deeply"},
        {"60000 deep and never closed", std::string("<v>") + Nest(60000, "<a>", ""), false, "nested too deeply"},
        // Self-closing elements and siblings add no depth.
        {"many siblings", "<r>" + Nest(5000, "<b/>", "") + Nest(5000, "<c x='1'></c>", "") + "</r>", true, ""},
        // A quoted '>' or "/>" does not end the tag early and so cannot hide a level.
        {"quoted ends", Nest(Orvo::kMaxXmlDepth + 1, "<a x=\"/>\">", "</a>"), false, "nested too deeply"},
        // Tags inside comments and CDATA are text.
        {"tags in comments", "<r><!--" + Nest(500) + "--><![CDATA[" + Nest(500, "<a>", "") + "]]></r>", true, ""},
        {"not well-formed", "<r><a></r>", false, "malformed XML"},
        {"empty", "", false, "malformed XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TiXmlDocument doc;
        std::string error = "stale";
        EXPECT_EQ(Orvo::ParseXmlDocument(c.text, doc, error), c.parsed);
        if (c.parsed)
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

// A UTF-8 lead byte among a file's last bytes: the reader steps over a whole sequence, so it
// must meet the end of the text there and never read what lies beyond it. The bytes beyond
// are made to finish the document: read, they would let a cut file pass as whole.
TEST(XmlNesting, ALeadByteAtTheEndIsNotReadPast)
{
    const std::string head = "<?xml version=\"1.0\"?>\n<r a=\"";
    const std::string leads[] = {"\xc3", "\xee", "\xf0", "ok\xee\xee", "\xf0\x90"};
    for (const std::string& lead : leads) {
        SCOPED_TRACE(testing::PrintToString(lead));
        // Shrinking keeps the old bytes behind the new terminator (left over, as in a reused
        // buffer): a step of one to three bytes past it lands where they close the value and
        // the element.
        std::string text = head + lead + std::string(1, '\0') + "\"/>\"/>";
        text.resize(head.size() + lead.size());
        TiXmlDocument doc;
        std::string error;
        EXPECT_FALSE(Orvo::ParseXmlDocument(text, doc, error));
        EXPECT_NE(error.find("malformed XML"), std::string::npos) << error;
    }
}

}  // namespace XmlNestingTest
