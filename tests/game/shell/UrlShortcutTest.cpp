// Internet shortcuts: the address is read from the file's "URL=" line, checked, and only a web
// address reaches the desktop's opener; a missing file opens nothing.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/shell/GameApp.h"
#include "game/shell/UrlShortcut.h"
#include "platform/Shell.h"
#include "support/TestSupport.h"

namespace UrlShortcutTest {

TEST(UrlShortcut, AddressFromTheShortcutSection)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    } cases[] = {
        {"plain", "[InternetShortcut]\nURL=https://example.org/survey\n", "https://example.org/survey"},
        {"Windows line ends, other keys, blanks", "[InternetShortcut]\r\nIDList=\r\n url = http://a.b/c?d=1 \r\n",
         "http://a.b/c?d=1"},
        {"section and key in any case", "[internetshortcut]\nUrl=https://x.y/\n", "https://x.y/"},
        {"only the shortcut section counts", "[Other]\nURL=https://wrong/\n[InternetShortcut]\nURL=https://right/\n",
         "https://right/"},
        {"no section", "URL=https://example.org/\n", ""},
        {"no URL line", "[InternetShortcut]\nIconIndex=0\n", ""},
        {"empty file", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseUrlShortcut(c.text), c.expected);
    }
}

TEST(UrlShortcut, OnlyWebAddressesPass)
{
    struct Case {
        const char* address;
        bool web;
    } cases[] = {
        {"https://example.org/a?b=c#d", true},
        {"HTTP://EXAMPLE.ORG", true},
        {"http://", false},
        {"https:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"-x http://example.org", false},
        {"http://example.org/a b", false},
        {"http://example.org/\"quoted\"", false},
        {"http://example.org/\x01", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(IsWebAddress(c.address), c.web);
    }
}

TEST(UrlShortcut, OpenerGetsTheAddressOnlyWhenTheFileHoldsOne)
{
    OrvoTest::TempDir dir;
    std::vector<std::string> opened;
    // Takes the place of the desktop's opener and keeps only the last argument, where the address
    // is expected.
    Orvo::Platform::SetLauncher([&](const std::vector<std::string>& argv) {
        opened.push_back(argv.back());
        return true;
    });
    // Begins with a valid section and address, so only its size, over 100000 bytes, can be why
    // nothing opens.
    const std::string padded = "[InternetShortcut]\nURL=https://example.org/\n" + std::string(100000, ';');
    struct Case {
        const char* name;
        bool present;
        std::string content;
        std::vector<std::string> expected;
        const char* linkTo = nullptr; // the shortcut is a link to this instead
    } cases[] = {
        {"missing file", false, "", {}},
        {"web address", true, "[InternetShortcut]\r\nURL=https://example.org/more\r\n", {"https://example.org/more"}},
        {"local file address", true, "[InternetShortcut]\nURL=file:///bin/sh\n", {}},
        {"no address", true, "[InternetShortcut]\n", {}},
        {"too large to be a shortcut", true, padded, {}},
        // Its size is known only by reading: no more is read than a shortcut may hold.
        {"a device that never ends", false, "", {}, "/dev/zero"},
    };
    const std::filesystem::path old = std::filesystem::current_path();
    // OpenMoreShortcut takes no path and looks for more.url in the current directory, so the test
    // has to move there. That directory is shared by the whole process and is put back at the end.
    std::filesystem::current_path(dir.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        // Has to come before the file or link is made, as create_symlink fails on an existing
        // name. Removing a link leaves its target alone, and removing a missing file is no error.
        std::filesystem::remove("more.url");
        if (c.present)
            std::ofstream("more.url", std::ios::binary) << c.content;
        if (c.linkTo)
            std::filesystem::create_symlink(c.linkTo, "more.url");
        OpenMoreShortcut();
        EXPECT_EQ(opened, c.expected);
    }
    std::filesystem::current_path(old);
    // The launcher holds opened by reference, so it must be dropped before that local goes away.
    Orvo::Platform::SetLauncher(nullptr);
}

}  // namespace UrlShortcutTest
