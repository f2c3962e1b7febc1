/*
 * Pins down the exact results of the text, number, encoding and key name helpers, mostly through
 * tables of input and expected output. Much of it concerns edge cases such as empty text,
 * overflow, non-ASCII bytes and malformed input, where callers may depend on odd but fixed
 * answers. The tests share no state and can run in any order.
 */
#include "app/KeyNames.h"
#include "app/Strings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace StringsTest {

using namespace Orvo;

namespace {

TEST(StringsTest, FormatString)
{
    EXPECT_EQ(FormatString("%d-%s", 7, "x"), "7-x");
    std::string long500(500, 'q');
    EXPECT_EQ(FormatString("<%s>", long500.c_str()), "<" + long500 + ">");
    // Lengths just below and at 160, like the 500 above, must come back whole, with nothing cut
    // off at the end.
    EXPECT_EQ(FormatString("%s", std::string(159, 'a').c_str()).size(), 159u);
    EXPECT_EQ(FormatString("%s", std::string(160, 'a').c_str()).size(), 160u);
    EXPECT_EQ(FormatString("%s", ""), "");
    EXPECT_EQ(FormatStringW(L"%d/%ls", 3, std::wstring(300, L'w').c_str()), L"3/" + std::wstring(300, L'w'));
}

// A comma goes in before each full group of three digits, counted from the right. A negative value
// gives empty text, not "-5".
TEST(StringsTest, CommaSeparate)
{
    struct Case {
        int mValue;
        const char* mText;
    } cases[] = {{0, "0"}, {999, "999"}, {1000, "1,000"}, {1234567, "1,234,567"}, {100000, "100,000"}, {-5, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mValue);
        EXPECT_EQ(CommaSeparate(c.mValue), c.mText);
    }
}

TEST(StringsTest, CaseChangesOnlyAsciiLetters)
{
    // The braces come right after z in ASCII and must stay as they are. Bytes above 127 stay too,
    // even where Latin-1 has a letter of the other case.
    EXPECT_EQ(ToUpper("abz\xE9{}"), "ABZ\xE9{}");
    EXPECT_EQ(UpperCased("MiXed1"), "MIXED1");
    EXPECT_EQ(ToLower("ABZ\xC9"), "abz\xC9");
    EXPECT_EQ(LowerCased("MiXed1"), "mixed1");
    EXPECT_EQ(ToLowerW(L"AB\u00C9"), L"ab\u00C9");
}

TEST(StringsTest, WideConversionIsByteForByte)
{
    std::string all;
    for (int i = 1; i < 256; ++i)
        all += char(i);
    std::wstring wide = NarrowToWide(all);
    ASSERT_EQ(wide.size(), 255u);
    // Each byte must widen to the character of the same number, so 0xE9 becomes 233 and not a
    // negative value. The index is one less than the value because the text starts at 1, leaving
    // out the terminator.
    for (int i = 1; i < 256; ++i)
        EXPECT_EQ(int(wide[size_t(i - 1)]), i);
    EXPECT_EQ(WideToNarrow(wide), all);
    // One character above 0xFF empties the whole result, so the "ok" before it is lost as well. In
    // the next line the conversion stops at the embedded zero, although the string's length is 5.
    EXPECT_EQ(WideToNarrow(L"ok\u0100"), "");
    EXPECT_EQ(WideToNarrow(std::wstring(L"ab\0cd", 5)), "ab");
    std::wstring longText(20000, L'\u00FC');
    EXPECT_EQ(WideToNarrow(longText), std::string(20000, '\xFC'));
}

TEST(StringsTest, TrimAndSearch)
{
    EXPECT_EQ(Trim(" \t a b \r\n"), "a b");
    EXPECT_EQ(Trim(" \t\n "), "");
    EXPECT_EQ(Trim("\xA0x\xA0"), "\xA0x\xA0");
    EXPECT_EQ(TrimW(L"  w "), L"w");

    // An empty pattern is found at 0 in "abc" but not at all in empty text. In "aab" the match
    // fails at index 0 and must be tried again from index 1.
    struct Case {
        const char* mText;
        const char* mPattern;
        int mIndex;
    } cases[] = {{"Hello World", "WORLD", 6}, {"abc", "", 0}, {"", "", -1}, {"", "a", -1},
                 {"abc", "abcd", -1}, {"aab", "AB", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mText) + "/" + c.mPattern);
        EXPECT_EQ(FindNoCase(c.mText, c.mPattern), c.mIndex);
    }
    // The last argument limits how many characters are compared: with 3, "HELP" counts as "HEL",
    // and with 0 anything matches.
    EXPECT_TRUE(StartsWithNoCase("Hello", "HEL", 10));
    EXPECT_TRUE(StartsWithNoCase("Hello", "HELP", 3));
    EXPECT_FALSE(StartsWithNoCase("He", "HEL", 10));
    EXPECT_TRUE(StartsWithNoCase("x", "y", 0));
    EXPECT_TRUE(StringLessNoCase("apple", "BANANA"));
    EXPECT_FALSE(StringLessNoCase("Apple", "apple"));
    EXPECT_TRUE(StringLessNoCase("app", "APPLE"));
}

// The output starts at 77, so the zeros prove that a failed parse overwrites it. The minus sign
// goes before "x" but not before "0x", and a lone "-" succeeds with 0. Overflow is not reported:
// twenty nines wrap modulo 2^32 to 1661992959.
TEST(StringsTest, StringToInt)
{
    struct Case {
        const char* mText;
        bool mOk;
        int mValue;
    } cases[] = {{"-12", true, -12}, {"0x10", true, 16}, {"-x10", true, -16}, {"0X1f", true, 31},
                 {"-0x10", false, 0}, {"1x2", false, 0}, {"12a", false, 0}, {"", false, 0},
                 {"-", true, 0}, {"2147483647", true, 2147483647}, {"99999999999999999999", true, 1661992959}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mText);
        int out = 77;
        EXPECT_EQ(StringToInt(c.mText, out), c.mOk);
        EXPECT_EQ(out, c.mValue);
        int outW = 77;
        std::string t = c.mText;
        EXPECT_EQ(StringToIntW(std::wstring(t.begin(), t.end()), outW), c.mOk);
        EXPECT_EQ(outW, c.mValue);
    }
}

// Digits may be missing on one side of the point, but exponents are refused. Failure sets the
// output to 0.
TEST(StringsTest, StringToDouble)
{
    struct Case {
        const char* mText;
        bool mOk;
        double mValue;
    } cases[] = {{"-2.25", true, -2.25}, {"3", true, 3}, {"5.", true, 5}, {".5", true, 0.5},
                 {"1e3", false, 0}, {"1.2.3", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mText);
        double out = 77;
        EXPECT_EQ(StringToDouble(c.mText, out), c.mOk);
        EXPECT_DOUBLE_EQ(out, c.mValue);
    }
}

TEST(StringsTest, HexStringToInt)
{
    int out = 5;
    EXPECT_TRUE(HexStringToInt(out, ""));
    EXPECT_EQ(out, 0);
    EXPECT_TRUE(HexStringToInt(out, "fF10"));
    EXPECT_EQ(out, 0xFF10);
    // Unlike StringToInt, a failure keeps the digits read so far: "12g4" leaves 0x12.
    EXPECT_FALSE(HexStringToInt(out, "12g4"));
    EXPECT_EQ(out, 0x12);
}

TEST(StringsTest, Encodings)
{
    // A space turns into a plus sign, so a real plus has to be written as %2B. The byte 0xE9
    // passes through unencoded.
    EXPECT_EQ(UrlEncode("a b&c%\t?+\xE9"), "a+b%26c%25%09%3F%2B\xE9");

    // An ampersand claims everything up to the next semicolon. In "a&b&lt;" the name is therefore
    // "b&lt", which is unknown, so the name is dropped and the ampersand kept. Without a semicolon
    // the text stays unchanged.
    struct Case {
        const char* mIn;
        const char* mOut;
    } decode[] = {{"a&lt;b", "a<b"}, {"&foo;x", "&x"}, {"x&y", "x&y"}, {"&cr;", "\n"},
                  {"&amp;&gt;&quot;&apos;&nbsp;", "&>\"' "}, {"a&b&lt;", "a&"}};
    for (const Case& c : decode) {
        SCOPED_TRACE(c.mIn);
        EXPECT_EQ(XmlDecodeEntities(c.mIn), c.mOut);
    }
    EXPECT_EQ(XmlDecodeEntitiesWide(L"a&lt;b"), L"a<b");
    // The first space of a run stays plain and each further one becomes an entity, so three spaces
    // give one space and two entities.
    EXPECT_EQ(XmlEncodeEntities("a   b\n<\"'&>"), "a &nbsp;&nbsp;b&cr;&lt;&quot;&apos;&amp;&gt;");
    EXPECT_EQ(XmlEncodeEntitiesWide(L"x  y"), L"x &nbsp;y");
}

TEST(StringsTest, ReplaceVariables)
{
    // Values are inserted as they are and not expanded again, so LOOP yields the text "%NAME%".
    // Two percent signs in a row look up the empty name, an unknown name vanishes, and an unpaired
    // sign stays.
    std::map<std::string, std::string> vars{{"NAME", "Ann"}, {"", "empty"}, {"LOOP", "%NAME%"}};
    EXPECT_EQ(ReplaceVariables("Hi %NAME%!", vars), "Hi Ann!");
    EXPECT_EQ(ReplaceVariables("a%MISSING%b", vars), "ab");
    EXPECT_EQ(ReplaceVariables("100%% sure", vars), "100empty sure");
    EXPECT_EQ(ReplaceVariables("%LOOP%", vars), "%NAME%");
    EXPECT_EQ(ReplaceVariables("50% off", vars), "50% off");
}

TEST(KeyNamesTest, NamesAndCodes)
{
    EXPECT_EQ(GetKeyCode("f5"), 116);
    EXPECT_EQ(GetKeyCode("Escape"), 27);
    EXPECT_EQ(GetKeyCode("a"), 'A');
    EXPECT_EQ(GetKeyCode("["), 219);
    EXPECT_EQ(GetKeyCode("MODECHANGES"), 0);
    EXPECT_EQ(GetKeyCode("NONCONVERT"), 29);
    EXPECT_EQ(GetKeyCode("nothing"), 0);
    EXPECT_EQ(GetKeyName(21), "KANA");
    EXPECT_EQ(GetKeyName(25), "HANJA");
    EXPECT_EQ(GetKeyName(219), "[");
    EXPECT_EQ(GetKeyName('Q'), "Q");
    EXPECT_EQ(GetKeyName(145), "SCROLL");
    EXPECT_EQ(GetKeyName(250), "UNKNOWN");
    // Every named code must lead back to itself, apart from 21, 25 and the range 179 to 224, which
    // are left out. The loop starts at 1 because 0 is the answer for an unknown name.
    for (int code = 1; code < 256; ++code) {
        std::string name = GetKeyName(code);
        if (name != "UNKNOWN" && code != 21 && code != 25 && (code < 179 || code > 224)) {
            EXPECT_EQ(GetKeyCode(name), code) << name;
        }
    }
}

} // namespace

}  // namespace StringsTest
