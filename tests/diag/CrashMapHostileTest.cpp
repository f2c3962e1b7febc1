// Map files lie beside the program and are not trusted: names that look like addresses are
// written into the report once and not annotated again.
#include "diag/CrashMapFile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace CrashMapHostileTest {

using namespace Orvo;

TEST(CrashMapHostile, NamesShapedLikeAddressesAreWrittenOnce)
{
    struct Case {
        const char* what;
        const char* name;
        const char* report;
        const char* expected;
    };
    const Case cases[] = {
        // Its own address: annotating it again would never end.
        {"own address", "_F0001:00001000", "at 0001:00001000.", "at _F0001:00001000."},
        {"another symbol's address", "0001:00002000", "0001:00001000 0001:00002000", "0001:00002000 _B"},
        {"empty after the address", "x0001:00001000x", "0001:000010000001:00001000", "x0001:00001000xx0001:00001000x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::istringstream in(std::string(" 0001:00001000       ") + c.name + " f a.obj\n" +
                              " 0001:00002000       _B f b.obj\n");
        MapFileTables tables;
        ReadMapFile(in, tables);
        std::string report = c.report;
        ApplyMapFile(report, tables);
        EXPECT_EQ(report, c.expected);
    }
}

}  // namespace CrashMapHostileTest
