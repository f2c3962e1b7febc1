/*
 * Checks how a raw command line is turned into name and value pairs, and which demo paths count as
 * absolute. The program name is removed in a separate step, so the splitter is given lines without
 * one.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace CommandLineTest {

using Params = std::vector<std::pair<std::string, std::string>>;

namespace {

// Collects the callback's pairs in order, so a test compares the whole sequence, including
// repeats.
Params Split(const std::string& line)
{
    Params out;
    Orvo::SplitCommandLine(line, [&](const std::string& n, const std::string& v) { out.emplace_back(n, v); });
    return out;
}

} // namespace

TEST(CommandLine, ProgramNameIsSkipped)
{
    struct Case {
        const char* line;
        const char* rest;
    } cases[] = {
        {"velmora -record", "-record"},
        {"\"C:\\Program Files\\Velmora\\velmora.exe\" -record", "-record"},
        {"\"/opt/my game/velmora\" -play -demofile=x.dmo", "-play -demofile=x.dmo"},
        {"\"unterminated -record", ""},
        {"velmora", ""},
        {"\"quoted name\"", ""},
        {"", ""},
    };
    // Quotes keep blanks inside the program name. A quote that is never closed takes in the rest
    // of the line, so no parameters remain.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Orvo::SkipProgramName(c.line), c.rest);
    }
}

TEST(CommandLine, SplittingFollowsQuotesBlanksAndEquals)
{
    struct Case {
        const char* line;
        Params expected;
    } cases[] = {
        {"-record", {{"-record", ""}}},
        {"-play -demofile=x.dmo", {{"-play", ""}, {"-demofile", "x.dmo"}}},
        {"-demofile=\"my demos/a b.dmo\"", {{"-demofile", "my demos/a b.dmo"}}},
        {"-recnum 3", {{"-recnum", ""}, {"3", ""}}},
        {"-recnum=3", {{"-recnum", "3"}}},
        {"-changedir=a=b", {{"-changedir", "ab"}}},
        {"\"-play\"-record", {{"-play", ""}, {"-record", ""}}},
        {"  -play  ", {{"-play", ""}}},
        // an ended parameter without a name is not handed over and stays in value mode
        {"=v -x", {}},
        {"=v -x=y", {}},
        {"\"\" -x", {{"-x", ""}}},
        {"", {}},
    };
    // Only an equals sign joins a value to its name, so "-recnum 3" gives two parameters. Further
    // equals signs in a value are dropped, which turns a=b into ab, and a closing quote ends a
    // parameter even without a blank.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Split(c.line), c.expected);
    }
}

TEST(CommandLine, AbsoluteDemoPaths)
{
    struct Case {
        const char* path;
        bool absolute;
    } cases[] = {
        {"C:\\demo.dmo", true}, {"..\\demo.dmo", true}, {"/tmp/demo.dmo", true},
        {"x.dmo", false},       {"d", false},           {"", false},
    };
    // A path that climbs with two dots counts as absolute as well, while a plain file name does
    // not.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Orvo::IsAbsoluteDemoPath(c.path), c.absolute);
    }
}

}  // namespace CommandLineTest
