/*
 * Feeds descriptor text to a parser and checks the commands, error messages and converted values
 * that come out. A small subclass records each command it is handed and can store definitions or
 * refuse a command. The load tests write the text to a temporary file and go through the whole
 * path from lines to commands, while the others call the tokenizer and the conversions directly.
 * Conversions look names up in the definitions of the parser they are called on, so a definition
 * has to be in place before the value is converted.
 */
#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "graphics/DescParser.h"

#include <string>
#include <vector>

namespace DescParserTest {

using namespace Orvo;

namespace {

// Records every command as "line:(elements)"; a command named FAIL stops the load, and
// DEF name value stores a definition so the conversions can be tried.
class RecordingParser : public DescParser {
public:
    bool HandleCommand(ListDataElement& params) override
    {
        // The first element is read without a check: empty commands do not get here, and a list in
        // command position is rejected before, as the load cases show.
        std::string name = DataElementToString(params.mElementVector[0]);
        mCommands.push_back(std::to_string(mCurrentLineNum) + ":" + DataElementToString(&params));
        // The command is already recorded when it is refused, so FAIL appears as the last entry of
        // the expected commands.
        if (name == "FAIL")
            return false;
        if (name == "DEF" && params.mElementVector.size() == 3) {
            // For a new name operator[] yields a null pointer, which delete ignores; an earlier
            // definition is freed before its slot is overwritten. The cast needs a single word as
            // the name, which the lines in these tests supply.
            delete mDefineMap[static_cast<SingleDataElement*>(params.mElementVector[1])->mString];
            // The map gets a copy of its own, so that deleting a definition does not touch the
            // elements of the command it came from.
            mDefineMap[static_cast<SingleDataElement*>(params.mElementVector[1])->mString] =
                params.mElementVector[2]->Duplicate();
        }
        return true;
    }
    std::vector<std::string> mCommands;
};

// A failed load can still have commands, those handed over before the stop, and can have an empty
// error, because a handler that returns false adds no message.
struct LoadCase {
    const char* name;
    const char* text;
    bool ok;
    std::vector<std::string> commands;
    const char* error;
};

TEST(DescParserLoad, SplitsFilesIntoCommands)
{
    const LoadCase cases[] = {
        {"comments and empty commands only", "# a comment\n\n   ;;\n\t# another\n", true, {}, ""},
        {"two commands on one line, the last without ';'", "A 1; B 2\n", true, {"1:(A, 1)", "1:(B, 2)"}, ""},
        {"a command over several lines keeps its first line", "\n\nA 1,\n  2\n  3;\nB;", true,
         {"3:(A, 1, 2, 3)", "6:(B)"}, ""},
        {"';' inside quotes does not end a command", "A 'x;y' \"p;q\";", true, {"1:(A, 'x;y', \"p;q\")"}, ""},
        {"'#' after ';' starts a comment", "A; # B\nC;", true, {"1:(A)", "2:(C)"}, ""},
        {"carriage returns are ignored", "A\r\n1;\r\nB;", true, {"1:(A, 1)", "3:(B)"}, ""},
        {"lists nest", "A (1 2) (3 (4 5));", true, {"1:(A, (1, 2), (3, (4, 5)))"}, ""},
        {"a list directly followed by a word", "A (a b)c;", true, {"1:(A, (a, b), c)"}, ""},
        {"backslash before a blank keeps it", "A x\\ y;", true, {"1:(A, x y)"}, ""},
        {"escaped quote inside quotes", "A 'it\\'s';", true, {"1:(A, 'it's')"}, ""},
        {"the first failing command stops the load", "A; FAIL; B;", false, {"1:(A)", "1:(FAIL)"}, ""},
        {"word followed by '('", "A b(c);", false, {}, "Unexpected List Start"},
        {"')' at the top level", "A b);", false, {}, "Unexpected List End"},
        {"unclosed list", "A (b c;", false, {}, "Unterminated List"},
        {"unclosed single quote", "A 'b c;", false, {}, "Unterminated Single Quotes"},
        {"unclosed double quote", "A \"b c", false, {}, "Unterminated Double Quotes"},
        {"a list in command position", "(A) b;", false, {}, "Missing Command"},
    };
    OrvoTest::TempDir dir;
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        dir.Write("desc.txt", c.text);
        // A new parser for each case, since mCommands would otherwise keep growing from one file
        // to the next.
        RecordingParser parser;
        EXPECT_EQ(parser.LoadDescriptor(dir.File("desc.txt")), c.ok);
        EXPECT_EQ(parser.mCommands, c.commands);
        EXPECT_EQ(parser.mError, c.error);
        // The position is cleared after a failed load as well as after a good one.
        EXPECT_EQ(parser.mCurrentLineNum, 0);
        EXPECT_TRUE(parser.mCurrentLine.empty());
    }
}

TEST(DescParserLoad, MissingFileFailsWithoutAMessage)
{
    RecordingParser parser;
    // No message is set in this case, so a caller has to go by the return value.
    EXPECT_FALSE(parser.LoadDescriptor("no/such/descriptor.txt"));
    EXPECT_EQ(parser.mError, "");
}

TEST(DescParserTokens, ParseToListShapes)
{
    // Blanks and commas separate alike, and a run of them counts as one. The outer brackets of the
    // expected text belong to the list passed in, so "()" gives a list that holds one empty list.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a, b  c", "(a, b, c)"},
        {"(1 2) (3 (4 5))", "((1, 2), (3, (4, 5)))"},
        {"  ,, a,,b  ", "(a, b)"},
        {"\"a b\" 'c(d)'", "(\"a b\", 'c(d)')"},
        {"\"it's\"", "(\"it's\")"},
        {"()", "(())"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingParser parser;
        ListDataElement list;
        ASSERT_TRUE(parser.ParseToList(c.text, &list, false, nullptr));
        EXPECT_EQ(DescParser::DataElementToString(&list), c.expected);
    }
}

TEST(DescParserValues, UnquoteAndImmediates)
{
    // A doubled quote inside quotes of the same kind stands for one, so 'it''s' gives it's, while
    // the other kind is kept as it is. Two quotes alone give one quote character and not an empty
    // string.
    struct Case {
        const char* in;
        const char* out;
    } unquote[] = {{"plain", "plain"}, {"'abc'", "abc"}, {"'it''s'", "it's"}, {"''", "'"},
                   {"\"say 'x'\"", "say 'x'"}, {"", ""}};
    for (const Case& c : unquote) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(DescParser::Unquote(c.in), c.out);
    }
    EXPECT_FALSE(DescParser::IsImmediateValue(""));
    EXPECT_FALSE(DescParser::IsImmediateValue("name"));
    // The start of the text decides: "7x" counts as immediate although it is not a number.
    for (const char* text : {"-1", "+2", "'q'", "\"q\"", "7x"})
        EXPECT_TRUE(DescParser::IsImmediateValue(text)) << text;
}

TEST(DescParserValues, ConversionsResolveDefinitions)
{
    RecordingParser parser;
    // The names are defined in upper case and looked up in lower case below, so the lookup has to
    // ignore case.
    ASSERT_TRUE(parser.ParseDescriptorLine("DEF TWELVE 12"));
    ASSERT_TRUE(parser.ParseDescriptorLine("DEF NUMS (1 2 3)"));
    ASSERT_TRUE(parser.ParseDescriptorLine("DEF NESTED ((1 2))"));

    SingleDataElement quoted("'hello'");
    SingleDataElement twelve("twelve");
    SingleDataElement nums("nums");
    SingleDataElement unknown("nowhere");
    ListDataElement list;
    list.mElementVector.push_back(new SingleDataElement("1"));
    list.mElementVector.push_back(new SingleDataElement("undefinedName"));
    list.mElementVector.push_back(new SingleDataElement("3"));

    std::string text;
    EXPECT_TRUE(parser.DataToString(&quoted, &text));
    EXPECT_EQ(text, "hello");
    EXPECT_TRUE(parser.DataToString(&twelve, &text));
    EXPECT_EQ(text, "12");
    EXPECT_FALSE(parser.DataToString(&nums, &text));
    EXPECT_FALSE(parser.DataToString(&list, &text));

    int value = -1;
    EXPECT_TRUE(parser.DataToInt(&twelve, &value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(parser.DataToInt(&quoted, &value));
    // The 12 from the call before is overwritten with 0 when the conversion fails.
    EXPECT_EQ(value, 0);

    std::vector<int> ints;
    EXPECT_TRUE(parser.DataToIntVector(&nums, &ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(parser.DataToIntVector(&list, &ints));
    // One unknown entry fails the whole vector, although 1 and 3 are good; the message quotes the
    // name as it was written.
    EXPECT_EQ(parser.mError, "Unable to Dereference \"undefinedName\"");

    parser.mError.clear();
    std::vector<std::string> strings;
    EXPECT_FALSE(parser.DataToStringVector(&unknown, &strings));
    EXPECT_EQ(parser.mError, "Unable to Dereference \"nowhere\"");
    SingleDataElement nested("nested");
    // The name resolves to a list whose only entry is again a list, which cannot be taken as a
    // string.
    EXPECT_FALSE(parser.DataToStringVector(&nested, &strings));
    EXPECT_TRUE(strings.empty());

    std::vector<double> doubles;
    ListDataElement reals;
    // The name x is still undefined when it is parsed and gets its value on the next line, so
    // names are resolved at conversion and not at parsing.
    ASSERT_TRUE(parser.ParseToList("0.5 x 2", &reals, false, nullptr));
    parser.ParseDescriptorLine("DEF X 1.25");
    EXPECT_TRUE(parser.DataToDoubleVector(&reals, &doubles));
    EXPECT_EQ(doubles, (std::vector<double>{0.5, 1.25, 2}));

    ListDataElement copy;
    EXPECT_TRUE(parser.DataToList(&nums, &copy));
    EXPECT_EQ(DescParser::DataElementToString(&copy), "(1, 2, 3)");
    EXPECT_FALSE(parser.DataToList(&twelve, &copy));
}

} // namespace

}  // namespace DescParserTest
