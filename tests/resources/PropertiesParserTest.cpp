/*
 * Feeds small XML documents to PropertiesParser and checks both the values that land in an
 * OrvoAppBase and the text GetErrorText gives back. ParseText covers reading from memory, while
 * the file tests write the document to a temporary folder first; both routes share kDocument and
 * ExpectDocumentValues, so they must agree. Three outcomes are told apart: a full read, a bad
 * value or misplaced element that returns false with a text, and broken XML that ends the reading
 * quietly with true. In the last two, values stored before the stop stay in the application.
 */
#include "resources/PropertiesParser.h"

#include "app/Buffer.h"
#include "app/OrvoAppBase.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PropertiesParserTest {

using namespace Orvo;

namespace {

// Uses a fresh buffer and parser for each call, so no error text carries over between documents,
// while the values survive in the caller's app. Pass error to get the parser's text as well as the
// result.
bool ParseText(OrvoAppBase& app, const std::string& bytes, std::string* error = nullptr)
{
    Buffer buffer;
    buffer.SetData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    PropertiesParser parser(&app);
    bool ok = parser.ParseBuffer(&buffer);
    // Copied on success too, so a caller can check that a good document leaves the text empty.
    if (error)
        *error = parser.GetErrorText();
    return ok;
}

// Every value type, with a byte-order mark, comments, an instruction, blanks and entities.
const char kDocument[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<!-- framework defaults -->\n"
    "<variables>\n"
    "  <string name=\"Title\" val=\"Caf\xC3\xA9 &amp; Bar\"/>\n"
    "  <string name=\"Empty\"></string>\n"
    "  <StringArray id=\"Fonts\">\n"
    "    <String>  Serif   Bold </String>\n"
    "    <String></String>\n"
    "    <String>&lt;mono&gt;</String>\n"
    "  </StringArray>\n"
    "  <Boolean id=\"On\">on</Boolean>\n"
    "  <Boolean id=\"Yes\"> Yes </Boolean>\n"
    "  <Boolean id=\"One\">1</Boolean>\n"
    "  <Boolean id=\"True\">TrUe</Boolean>\n"
    "  <Boolean id=\"Off\">oFF</Boolean>\n"
    "  <Boolean id=\"No\">no</Boolean>\n"
    "  <Boolean id=\"Zero\">0</Boolean>\n"
    "  <Boolean id=\"False\">false</Boolean>\n"
    "  <Integer id=\"Speed\">-42</Integer>\n"
    "  <Integer id=\"Mask\">0x1F</Integer>\n"
    "  <Integer id=\"Last\">1<!-- the last text counts -->2</Integer>\n"
    "  <Integer>7</Integer>\n"
    "  <Double id=\"Gamma\">-2.25</Double>\n"
    "  <Double id=\"Whole\">3</Double>\n"
    "</variables>\n";

// The getters take a fallback for ids that are absent. Where a plain fallback could hide a missing
// value, the checks pass one that differs from the expected result.
void ExpectDocumentValues(const OrvoAppBase& app)
{
    // UTF-8 in the document becomes single-byte text.
    EXPECT_EQ(app.GetString("Title"), "Caf\xE9 & Bar");
    // "absent" would come back if the element had been skipped, so the empty result shows that an
    // element without a val attribute is stored as an empty string.
    EXPECT_EQ(app.GetString("Empty", "absent"), "");
    // Outer blanks are dropped and inner runs shrink to one space, so "  Serif   Bold " becomes
    // "Serif Bold". The empty String still takes a place in the list, which keeps the later
    // positions right.
    EXPECT_EQ(app.GetStringVector("Fonts"), (std::vector<std::string>{"Serif Bold", "", "<mono>"}));
    // The fallback is false, so a true answer can come only from a stored value. The spellings
    // cover mixed case and blanks around the word.
    for (const char* id : {"On", "Yes", "One", "True"}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(app.GetBoolean(id, false));
    }
    // Here the fallback is true for the same reason: an id that was never stored would fail the
    // check.
    for (const char* id : {"Off", "No", "Zero", "False"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(app.GetBoolean(id, true));
    }
    EXPECT_EQ(app.GetInteger("Speed"), -42);
    // The 0x prefix selects hexadecimal: 1 * 16 + 15 = 31.
    EXPECT_EQ(app.GetInteger("Mask"), 31);
    // The comment splits the content into two pieces of text, "1" and "2". The second replaces the
    // first instead of being joined to it, so the value is 2 and not 12.
    EXPECT_EQ(app.GetInteger("Last"), 2);
    EXPECT_EQ(app.GetInteger(""), 7); // a missing id attribute is the empty id
    EXPECT_EQ(app.GetDouble("Gamma"), -2.25);
    EXPECT_EQ(app.GetDouble("Whole"), 3.0);
    // The maps are separate: an integer id is no double.
    EXPECT_EQ(app.GetDouble("Speed", 9.5), 9.5);
}

} // namespace

TEST(PropertiesParser, ReadsEveryValueTypeFromBuffer)
{
    OrvoAppBase app;
    std::string error;
    ASSERT_TRUE(ParseText(app, kDocument, &error)) << error;
    EXPECT_EQ(error, "");
    ExpectDocumentValues(app);
}

TEST(PropertiesParser, ReadsEveryValueTypeFromFile)
{
    OrvoTest::TempDir dir;
    // The file reader takes bytes as characters unless a mark says otherwise; the mark here picks UTF-8.
    dir.Write("default.xml", kDocument);
    OrvoAppBase app;
    PropertiesParser parser(&app);
    ASSERT_TRUE(parser.ParseFile(dir.File("default.xml"))) << parser.GetErrorText();
    ExpectDocumentValues(app);
}

// Pins two different rules for an id that already has a value: strings and integers take the
// newest one, string lists keep what is there. Code that presets a list before parsing relies on
// the second rule.
TEST(PropertiesParser, ValuesReplaceButStringListsKeepTheFirst)
{
    OrvoAppBase app;
    app.SetString("Title", L"old");
    app.SetInteger("Speed", 5);
    app.GetPropertyMaps().SetStringVector("Fonts", {"kept"});
    ASSERT_TRUE(ParseText(app,
                          "<variables>"
                          "<string name=\"Title\" val=\"new\"/><Integer id=\"Speed\">6</Integer>"
                          "<StringArray id=\"Fonts\"><String>a</String></StringArray>"
                          "<StringArray id=\"Twice\"><String>first</String></StringArray>"
                          "<StringArray id=\"Twice\"><String>second</String></StringArray>"
                          "</variables>"));
    EXPECT_EQ(app.GetString("Title"), "new");
    EXPECT_EQ(app.GetInteger("Speed"), 6);
    EXPECT_EQ(app.GetStringVector("Fonts"), std::vector<std::string>{"kept"});
    // The rule also holds inside one document: the second "Twice" list neither replaces the first
    // nor is appended to it.
    EXPECT_EQ(app.GetStringVector("Twice"), std::vector<std::string>{"first"});
}

// These documents are well-formed enough to read but break the rules for values or nesting. The
// parser must return false and describe the problem in the exact words given.
TEST(PropertiesParser, MalformedDocumentsGiveFirstErrorWithLine)
{
    struct Case {
        const char* name;
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"integer not a number", "<variables>\n<Integer id=\"Speed\">4.2</Integer>\n</variables>",
         "Invalid Integer Value: '4.2' on Line 2"},
        {"integer empty", "<variables><Integer id=\"Speed\"></Integer></variables>", "Invalid Integer Value: '' on Line 1"},
        {"boolean word upper-cased", "<variables>\n\n<Boolean id=\"b\">\nmaybe\n</Boolean></variables>",
         "Invalid Boolean Value: 'MAYBE' on Line 5"},
        {"double not a number", "<variables><Double id=\"d\">1.5x</Double></variables>",
         "Invalid Double Value: '1.5x' on Line 1"},
        {"second variables", "<variables>\n<Integer id=\"a\">1</Integer>\n</variables>\n<variables/>",
         "Invalid Section 'variables' on Line 4"},
        {"text in variables", "<variables>\n  hello there\n</variables>", "Element Not Expected 'hello there' on Line 3"},
        {"text in string", "<variables><string name=\"s\" val=\"v\">x</string></variables>",
         "Element Not Expected 'x' on Line 1"},
        {"unknown value type", "<variables>\n<Float id=\"f\">1</Float></variables>", "Invalid Section 'Float' on Line 2"},
        {"unknown top-level section", "<?xml version=\"1.0\"?>\n<config/>", "Invalid Section 'config' on Line 2"},
        {"top-level text", "junk\n<variables/>", "Element Not Expected 'junk' on Line 2"},
        {"array item of another kind", "<variables><StringArray id=\"l\">\n<Item/></StringArray></variables>",
         "Invalid Section 'Item' on Line 2"},
        {"text in array", "<variables><StringArray id=\"l\"><String>a</String>b</StringArray></variables>",
         "Element Not Expected 'b' on Line 1"},
        {"element in value", "<variables><Integer id=\"i\">1<b>2</b></Integer></variables>",
         "Unexpected Section: 'b' on Line 1"},
        {"element in array string", "<variables><StringArray id=\"l\"><String><x/></String></StringArray></variables>",
         "Unexpected Section: 'x' on Line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoAppBase app;
        std::string error;
        EXPECT_FALSE(ParseText(app, c.text, &error));
        EXPECT_EQ(error, c.error);
    }
}

// Parsing is not all or nothing: "a" comes before the bad Boolean and stays stored, "c" comes
// after it and is never read. From a file, the error text also gains the file's path.
TEST(PropertiesParser, ErrorNamesFileAndKeepsEarlierValues)
{
    OrvoTest::TempDir dir;
    dir.Write("bad.xml", "<variables>\n<Integer id=\"a\">1</Integer>\n<Boolean id=\"b\">perhaps</Boolean>\n"
                         "<Integer id=\"c\">3</Integer>\n</variables>\n");
    OrvoAppBase app;
    PropertiesParser parser(&app);
    EXPECT_FALSE(parser.ParseFile(dir.File("bad.xml")));
    EXPECT_EQ(parser.GetErrorText(), "Invalid Boolean Value: 'PERHAPS' on Line 3 in File '" + dir.File("bad.xml") + "'");
    EXPECT_EQ(app.GetInteger("a"), 1);
    EXPECT_EQ(app.GetInteger("c", -1), -1);
}

// Malformed XML is treated as the end of the input, not as an error, so the caller sees true and
// an empty text. What was complete before the break is kept.
TEST(PropertiesParser, BrokenXmlOrMissingFileEndsReadingWithoutError)
{
    struct Case {
        const char* name;
        const char* text;
    };
    // In each case "a" is complete before the break and "c" is damaged or lies beyond it, so one
    // set of checks fits them.
    const Case cases[] = {
        {"mismatched end tag", "<variables>\n<Integer id=\"a\">1</Integer>\n<Integer id=\"c\">3</Double>\n"},
        {"control character", "<variables><Integer id=\"a\">1</Integer>\x01<Integer id=\"c\">3</Integer></variables>"},
        {"cut off", "<variables><Integer id=\"a\">1</Integer><Integer id=\"c\">3</Int"},
        {"cut off inside array", "<variables><Integer id=\"a\">1</Integer><StringArray id=\"c\"><String>x</String>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoAppBase app;
        // Starts as something other than the expected empty text, so the check below depends on
        // what ParseText writes.
        std::string error = "unset";
        EXPECT_TRUE(ParseText(app, c.text, &error));
        EXPECT_EQ(error, "");
        EXPECT_EQ(app.GetInteger("a"), 1);
        EXPECT_EQ(app.GetInteger("c", -1), -1);
        // For the array case this shows that a list whose end tag is missing is not stored,
        // although one of its strings was complete.
        EXPECT_TRUE(app.GetStringVector("c").empty());
    }

    OrvoTest::TempDir dir;
    OrvoAppBase app;
    PropertiesParser parser(&app);
    EXPECT_TRUE(parser.ParseFile(dir.File("missing.xml")));
    EXPECT_EQ(parser.GetErrorText(), "");
}

}  // namespace PropertiesParserTest
