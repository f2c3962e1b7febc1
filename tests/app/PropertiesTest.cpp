/*
 * Checks a property store that keeps strings, integers, booleans and doubles apart, so a key set
 * as one type is absent for the others. Setters replace earlier values, and getters use the
 * caller's default just for absent keys. Text is set as wide strings and read back as narrow ones.
 */
#include "app/PropertyMaps.h"

#include <gtest/gtest.h>

namespace PropertiesTest {

using Orvo::PropertyMaps;

TEST(PropertyMaps, MapsAreSeparateAndSettersReplace)
{
    PropertyMaps p;
    p.SetString("GAME_TITLE", L"First");
    p.SetString("GAME_TITLE", L"Velmora");
    p.SetString("COUNT", L"12");
    p.SetInteger("LIVES", 3);
    p.SetBoolean("LIVES", true);
    p.SetDouble("SPEED", 1.5);

    EXPECT_EQ(p.GetString("GAME_TITLE"), "Velmora");
    // The text "12" is not converted; the integer lookup misses and gives 0.
    EXPECT_EQ(p.GetInteger("COUNT"), 0);
    EXPECT_EQ(p.GetInteger("LIVES"), 3);
    EXPECT_TRUE(p.GetBoolean("LIVES"));
    EXPECT_EQ(p.GetDouble("SPEED"), 1.5);
    EXPECT_EQ(p.GetString("SPEED"), "");
}

TEST(PropertyMaps, GettersFallBackToDefaultsOnlyWhenAbsent)
{
    PropertyMaps p;
    // A stored empty string counts as present, so it must win over the default.
    p.SetString("EMPTY", L"");
    struct Case {
        const char* id;
        std::string expected;
    } cases[] = {
        {"INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: "},
        {"EMPTY", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(p.GetString(c.id, "Invalid command line parameter: "), c.expected);
    }
    EXPECT_EQ(p.GetString("MISSING"), "");
    EXPECT_FALSE(p.GetBoolean("MISSING"));
    EXPECT_TRUE(p.GetBoolean("MISSING", true));
    EXPECT_EQ(p.GetInteger("MISSING", 7), 7);
    EXPECT_EQ(p.GetDouble("MISSING", 0.25), 0.25);
    EXPECT_TRUE(p.GetStringVector("MISSING").empty());
}

TEST(PropertyMaps, WideTextNarrowsByteForByteOrNotAtAll)
{
    PropertyMaps p;
    p.SetString("LATIN", std::wstring(L"caf") + wchar_t(0xE9));
    p.SetString("WIDE", std::wstring(L"x") + wchar_t(0x263A));
    // 0xE9 fits in one byte and stays that byte, not a UTF-8 pair. 0x263A does not fit, so the
    // whole text is lost, "x" included.
    EXPECT_EQ(p.GetString("LATIN"), "caf\xE9");
    EXPECT_EQ(p.GetString("WIDE"), "");
    EXPECT_EQ(p.GetString("WIDE", "default"), "");
}

}  // namespace PropertiesTest
