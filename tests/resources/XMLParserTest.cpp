/*
 * Feeds short documents to XMLParser, from a string or from a file in a temporary directory, and
 * compares the tokens, the error text and the line number with fixed expectations. Tokens drains a
 * parser and Describe flattens an XMLElement into one line of text, so a whole parse is compared
 * as a list of strings. NextElement returns false both at a proper end and on an error, so
 * HasFailed has to be read after draining to tell the two apart. The encoding tests write their
 * bytes to a file and read them through OpenFile.
 */
#include "resources/XMLParser.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace XMLParserTest {

using namespace Orvo;

namespace {

// One line per token: type, section, value, instruction and the attributes in document order.
std::string Describe(const XMLElement& e)
{
    std::string s = std::to_string(e.mType) + "|" + e.mSection + "|" + e.mValue + "|" + e.mInstruction;
    // Walks the order list, not the map, so the output keeps document order. A name listed twice
    // is printed twice with the one value the map holds, which is how "k=v|k=v" in the cases below
    // comes about; at() throws if a listed name has no entry.
    for (const std::string* name : e.mAttributeOrder)
        s += "|" + *name + "=" + e.mAttributes.at(*name);
    return s;
}

std::vector<std::string> Tokens(XMLParser& parser)
{
    std::vector<std::string> out;
    // One element serves all the calls, so NextElement has to clear what the previous token left:
    // the end token of b must not show the attributes of its start token.
    XMLElement e;
    while (parser.NextElement(&e))
        out.push_back(Describe(e));
    return out;
}

// Parses the text to its end or first error, then copies out the state that was asked for. Failure
// and line number are final only once Tokens has drained the parser, so they are read after it; a
// null pointer skips that output.
std::vector<std::string> TokensOf(const std::string& text, bool* failed = nullptr, std::string* error = nullptr,
                                  int* line = nullptr)
{
    XMLParser parser;
    parser.SetStringSource(text);
    std::vector<std::string> out = Tokens(parser);
    if (failed)
        *failed = parser.HasFailed();
    if (error)
        *error = parser.GetErrorText();
    if (line)
        *line = parser.GetCurrentLineNum();
    return out;
}

} // namespace

TEST(XMLParser, EmptyOrBlankSourceEndsCleanly)
{
    for (const char* text : {"", "   \n\t "}) {
        SCOPED_TRACE(text);
        // Starts as true so that the check below passes only if TokensOf wrote the result.
        bool failed = true;
        EXPECT_TRUE(TokensOf(text, &failed).empty());
        EXPECT_FALSE(failed);
    }
}

TEST(XMLParser, TokenSequences)
{
    struct Case {
        const char* text;
        std::vector<std::string> tokens;
    };
    // The leading number is 1 for a start tag, 2 for an end tag, 3 for text and 4 for an
    // instruction. The section of a start token is the path of its parents, while text and end
    // tokens include the open element: b inside a starts with "a" and ends with "a/b". In the
    // entity row &foo; and &#65; each become a bare "&", and &amp without its semicolon stays as
    // written, which gives "&&&amp".
    const Case cases[] = {
        {"<a><b x=\"1\" y=\"two words\">hi</b></a>",
         {"1||a|", "1|a|b||x=1|y=two words", "3|a/b|hi|", "2|a/b|b|", "2|a|a|"}},
        // self-closing forms give a start and an end with the section restored
        {"<a><b/></a>", {"1||a|", "1|a|b|", "2|a/b|b|", "2|a|a|"}},
        {"<a><b /></a>", {"1||a|", "1|a|b|", "2|a/b|b|", "2|a|a|"}},
        {"<a><b k=\"v\" /></a>", {"1||a|", "1|a|b||k=v", "2|a/b|b|", "2|a|a|"}},
        // a quoted value ending in '/' right before '>' closes the element and loses the '/'
        {"<a><b k=\"v/\"></a>", {"1||a|", "1|a|b||k=v|k=v", "2|a/b|b|", "2|a|a|"}},
        {"<a><b k=\"v/\"  ></a>", {"1||a|", "1|a|b||k=v|k=v", "2|a/b|b|", "2|a|a|"}},
        // name without '=' gets ""; attributes glued after a quote run into the previous value
        {"<a flag other=\"x\"></a>", {"1||a||flag=|other=x", "2|a|a|"}},
        {"<a a=\"1\"c=\"2\"></a>", {"1||a||a=1c2", "2|a|a|"}},
        // only double quotes delimit values
        {"<a v='x'></a>", {"1||a||v='x'", "2|a|a|"}},
        // a quoted '=' stays in the value
        {"<a v=\"k=1\"></a>", {"1||a||v=k=1", "2|a|a|"}},
        // text white space collapses; quoted passages keep theirs, and '<' inside them is text
        {"<a>   Hello\n   world   </a>", {"1||a|", "3|a|Hello world|", "2|a|a|"}},
        {"<a>say \"x  <y\" now</a>", {"1||a|", "3|a|say \"x  <y\" now|", "2|a|a|"}},
        // comments are dropped; instructions keep their text after the name
        {"<!-- note --><a></a>", {"1||a|", "2|a|a|"}},
        {"<?xml version=\"1.0\"?><a/>", {"4||xml| version=\"1.0\"", "1||a|", "2|a|a|"}},
        // entities
        {"<a n=\"&lt;&amp;&gt;\">&quot;&apos;&nbsp;x&cr;&foo;&#65;&amp</a>",
         {"1||a||n=<&>", "3|a|\"' x\n&&&amp|", "2|a|a|"}},
        // inside quotes a control character is kept
        {"<a v=\"\x01\"></a>", {"1||a||v=\x01", "2|a|a|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool failed = true;
        EXPECT_EQ(TokensOf(c.text, &failed), c.tokens);
        EXPECT_FALSE(failed);
    }
}

TEST(XMLParser, MalformedInputsFailWithTextAndLine)
{
    struct Case {
        const char* text;
        const char* error;
        int line;
    };
    // The line is where the parser stands when it fails, counted from 1: two line feeds before the
    // stray end tag give 3. The control character fails here as plain text, while inside quotes it
    // was kept above. Text with no tag after it, even past a closed root, runs into the end of the
    // input and fails.
    const Case cases[] = {
        {"<a>\n</b>", "End 'b' Doesn't Match Start 'a'", 2},
        {"\n\n</a>", "Unexpected End", 3},
        {"<a <b>", "Unexpected '<'", 1},
        {"<a>x > y</a>", "Unexpected '>'", 1},
        {"<a>\n\x01</a>", "Illegal Character", 2},
        {"<a></a>\ntrailing", "Unexpected End of File", 2},
        {"<a>\n<b", "Unexpected End of File", 2},
        // "!--" glued to a name is an ordinary element, so its parent's end tag mismatches
        {"<r><!--x--></r>", "End 'r' Doesn't Match Start '!--x--'", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool failed = false;
        std::string error;
        int line = 0;
        TokensOf(c.text, &failed, &error, &line);
        EXPECT_TRUE(failed);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(line, c.line);
    }
}

TEST(XMLParser, LineCountFollowsLineFeeds)
{
    int line = 0;
    // Four line feeds from a start at 1 give 5; the last one counts although nothing follows it.
    TokensOf("<a>\n\n<b/>\n</a>\n", nullptr, nullptr, &line);
    EXPECT_EQ(line, 5);
}

TEST(XMLParser, MissingFileFails)
{
    XMLParser parser;
    EXPECT_FALSE(parser.OpenFile("no/such/file.xml"));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_EQ(parser.GetErrorText(), "Unable to open file no/such/file.xml");
    // With no source opened the count is 0, not 1, and the file name stays empty, so the path
    // shows up in the error text instead.
    EXPECT_EQ(parser.GetCurrentLineNum(), 0);
    EXPECT_EQ(parser.GetFileName(), "");
}

namespace {

// The sample document with one character outside ASCII (e acute) in text and in an attribute.
const std::wstring kSample = L"<?xml version=\"1.0\"?>\n<root>\n  <item name=\"caf\u00e9\" n=\"1\"/>\n  <t>cr\u00e8me br\u00fbl\u00e9e</t>\n</root>\n";

// Writes each character as one 16-bit unit: e acute (0xE9) becomes E9 00 in little-endian and 00
// E9 in big-endian order. Surrogate pairs are not formed, so a character above 0xFFFF would lose
// its upper bits.
std::string EncodeUnits(const std::wstring& text, bool bigEndian)
{
    std::string out;
    for (wchar_t c : text) {
        unsigned u = static_cast<unsigned>(c);
        if (bigEndian) {
            out += static_cast<char>(u >> 8);
            out += static_cast<char>(u & 0xFF);
        } else {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>(u >> 8);
        }
    }
    return out;
}

// Picks the shortest form by value: e acute (0xE9) takes two bytes, C0|3 and 80|29 in hex, giving
// C3 A9. There is no four-byte form, so the input must stay at or below 0xFFFF.
std::string EncodeUtf8(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) {
        unsigned u = static_cast<unsigned>(c);
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (u < 0x800) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (u >> 12));
            out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return out;
}

} // namespace

TEST(XMLParser, AllEncodingsGiveTheSameTokens)
{
    XMLParser reference;
    reference.SetStringSource(kSample);
    const std::vector<std::string> expected = Tokens(reference);
    // One instruction, three starts, one text and three ends, the self-closing item giving a start
    // and an end. The assertion stops the test before a shorter list is indexed.
    ASSERT_EQ(expected.size(), 8u);
    EXPECT_EQ(expected[2], "1|root|item||name=caf\xe9|n=1|n=1");

    // Narrowing loses nothing because the characters of the sample all lie below 0x100.
    std::string latin1;
    for (wchar_t c : kSample)
        latin1 += static_cast<char>(c);

    struct Case {
        const char* name;
        // A std::string keeps its length, which matters for UTF-16, where an ASCII character
        // contains a zero byte.
        std::string bytes;
        int forced; // -1: chosen from the byte-order mark
    };
    const Case cases[] = {
        {"byte, chosen", latin1, -1},
        {"byte, forced", latin1, XML_ENCODING_BYTE},
        {"utf8 with mark", "\xEF\xBB\xBF" + EncodeUtf8(kSample), -1},
        {"utf8 forced", EncodeUtf8(kSample), XML_ENCODING_UTF8},
        {"utf16 mark LE", "\xFF\xFE" + EncodeUnits(kSample, false), -1},
        {"utf16 mark BE", "\xFE\xFF" + EncodeUnits(kSample, true), -1},
        {"utf16 LE", EncodeUnits(kSample, false), XML_ENCODING_UTF16_LE},
        {"utf16 BE", EncodeUnits(kSample, true), XML_ENCODING_UTF16_BE},
    };
    OrvoTest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("doc.xml", c.bytes);
        XMLParser parser;
        // A row with -1 leaves the choice to the parser, which takes unmarked bytes as one
        // character each. UTF-8 without a mark therefore has to be forced, or e acute would arrive
        // as two characters.
        if (c.forced >= 0)
            parser.SetEncoding(static_cast<XMLEncoding>(c.forced));
        ASSERT_TRUE(parser.OpenFile(dir.File("doc.xml")));
        EXPECT_EQ(parser.GetFileName(), dir.File("doc.xml"));
        EXPECT_EQ(Tokens(parser), expected);
        EXPECT_FALSE(parser.HasFailed()) << parser.GetErrorText();
        // The five line feeds of the sample give 6 in each encoding, so marks and two-byte units
        // must not disturb the count.
        EXPECT_EQ(parser.GetCurrentLineNum(), 6);
    }
}

TEST(XMLParser, IllegalUtf8Sequences)
{
    struct Case {
        const char* bytes;
        const char* error;
    };
    // C0 AF and E0 80 AF would both decode to 0x2F, a plain '/', and ED A0 80 to U+D800.
    const Case cases[] = {
        {"<a>\x80</a>", "Illegal Character"},         // continuation byte as lead
        {"<a>\xC0\xAF</a>", "Illegal Character"},     // over-long
        {"<a>\xE0\x80\xAF</a>", "Illegal Character"}, // over-long three-byte
        {"<a>\xED\xA0\x80</a>", "Illegal Character"}, // surrogate
        {"<a>\xEF\xBF\xBF</a>", "Illegal Character"}, // U+FFFF
        // inside a token the end-of-file text replaces the illegal-character one
        {"<a>x\xC3", "Unexpected End of File"},
        {"<a\xFE>", "Unexpected End of File"},
    };
    OrvoTest::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        dir.Write("bad.xml", c.bytes);
        XMLParser parser;
        parser.SetEncoding(XML_ENCODING_UTF8);
        ASSERT_TRUE(parser.OpenFile(dir.File("bad.xml")));
        // Opening succeeds because the bad bytes are met only while reading; draining the tokens
        // drives the parser to its error.
        Tokens(parser);
        EXPECT_TRUE(parser.HasFailed());
        EXPECT_EQ(parser.GetErrorText(), c.error);
    }
}

}  // namespace XMLParserTest
