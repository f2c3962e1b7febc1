/*
 * Exercises the platform layer's versions of Windows services: registry, shell opening, message
 * boxes, clipboard, text conversion, key codes and folders. Tests that need a started platform use
 * the headless window fixture, while pure conversions and folder lookups are plain tests. Several
 * services keep process-wide state, such as environment variables, the launcher and the logs of
 * boxes and opened targets. A test therefore drains a log before it acts, and puts back a launcher
 * or path it replaced before it ends. Registry tests first point the data folder at a temporary
 * one, so the file they read and write is their own.
 */
#include "PlatformTestFixture.h"

#include "support/TestSupport.h"
#include "platform/Cp1252.h"
#include "platform/Folders.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/SdlKeys.h"
#include "platform/Shell.h"
#include "platform/VirtualKeys.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace ServicesTest {

using namespace Orvo::Platform;

namespace {

class ServicesTest : public OrvoTest::HeadlessWindowTest {};

// Points the per-user data folder at a fresh folder for one test.
class ScopedDataHome {
public:
    // The variable has to be set before the code under test asks for a path, so a test creates
    // this object ahead of its first registry or folder call.
    explicit ScopedDataHome(const std::string& path)
    {
        // The old value is copied before setenv runs, because the pointer getenv returns may not
        // survive a change to the environment.
        if (const char* old = std::getenv("XDG_DATA_HOME"))
            mOld = old, mHadOld = true;
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    // Declared after the TempDir in each test, this object is destroyed first, so the environment
    // stops naming the folder before the TempDir itself goes.
    ~ScopedDataHome()
    {
        if (mHadOld)
            setenv("XDG_DATA_HOME", mOld.c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

private:
    std::string mOld;
    // Tells a variable that was unset from one set to an empty string; the destructor restores the
    // two differently.
    bool mHadOld = false;
};

// Reads in binary so that the comparison sees the exact bytes. A file that can't be opened gives
// an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ServicesTest, RegistryValuesLiveInTheUserFileAndReadsCreateNothing)
{
    OrvoTest::TempDir dir;
    ScopedDataHome home(dir.Path());
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Quorvane\\Game", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // A failed open for reading must not leave an empty registry file behind.
    EXPECT_FALSE(std::filesystem::exists(RegistryFilePath()));

    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\Quorvane\\Game", &key), ERROR_SUCCESS);
    const char text[] = "1:30";
    // The size counts the terminating zero: "1:30" is stored as 5 bytes, and the size queries
    // below expect 5 back.
    ASSERT_EQ(RegSetValueExA(key, "DemoJumpTime", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExA(key, "Flag", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one), ERROR_SUCCESS);
    RegCloseKey(key);

    // Another handle, a different spelling of the path.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software/quorvane\\GAME\\", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, size = 0;
    // With no data buffer the call only reports the type and the size needed.
    ASSERT_EQ(RegQueryValueExA(key, "demojumptime", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, sizeof text);
    char small[2];
    size = sizeof small;
    // Two bytes can't hold five: the call fails, but size then carries the 5 bytes needed, so a
    // caller can allocate and retry.
    EXPECT_EQ(RegQueryValueExA(key, "DemoJumpTime", nullptr, &type, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    char buffer[64] = {};
    // size is capacity on the way in and length on the way out, so it is set again before the
    // buffer is offered.
    size = sizeof buffer;
    ASSERT_EQ(RegQueryValueExA(key, "DemoJumpTime", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(buffer, "1:30");
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, "Flag"), ERROR_SUCCESS);
    // Deleting is not idempotent: the second call reports that the value is gone.
    EXPECT_EQ(RegDeleteValueA(key, "Flag"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegQueryValueExA(key, "Flag", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    // A closed handle is refused even though the value it led to still exists.
    EXPECT_EQ(RegQueryValueExA(key, "DemoJumpTime", nullptr, &type, nullptr, &size), ERROR_INVALID_HANDLE);
}

TEST_F(ServicesTest, DamagedRegistryFileIsReportedAndLeftAlone)
{
    OrvoTest::TempDir dir;
    ScopedDataHome home(dir.Path());
    // An ofstream creates no folders, so the registry file's folder has to exist before the file
    // is written.
    std::filesystem::create_directories(dir.Path() + "/orvo");
    const std::string damaged = "[zz]\nnot a value\n";
    {
        // The inner scope closes the stream, so the damaged text is on disk before the registry
        // reads it.
        std::ofstream out(RegistryFilePath(), std::ios::binary);
        out << damaged;
    }
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "SOFTWARE", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // Creating a key would mean writing the file anew, so it must fail here; the comparison below
    // shows that the damaged bytes were kept.
    EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE", &key), ERROR_SUCCESS);
    EXPECT_EQ(ReadAll(RegistryFilePath()), damaged);
}

TEST_F(ServicesTest, OpeningTargetsGoesThroughTheLauncherAsOneArgument)
{
    std::vector<std::vector<std::string>> launched;
    // Replaces the real launcher and records each argument list. It refers to the local vector, so
    // it must be removed before the test returns.
    SetLauncher([&launched](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    });
    struct Case {
        const char* verb;
        const char* target;
        bool opens;
        const char* argument;
    };
    // A null verb counts as "open", and backslashes become slashes. A target starting with a dash
    // is refused, since the launched program could read it as an option; an empty target and other
    // verbs are refused as well.
    const Case cases[] = {
        {"open", "http://example.com/a b?x=1;rm -rf", true, "http://example.com/a b?x=1;rm -rf"},
        {nullptr, "survey.url", true, "survey.url"},
        {"open", "docs\\Read Me.txt", true, "docs/Read Me.txt"},
        {"open", "-e evil", false, nullptr},
        {"open", "", false, nullptr},
        {"print", "file.txt", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        launched.clear();
        const intptr_t result = ShellExecuteA(nullptr, c.verb, c.target, nullptr, nullptr, SW_SHOWNORMAL);
        if (!c.opens) {
            // ShellExecute's convention: a result above 32 is success, anything up to 32 is an
            // error.
            EXPECT_LE(result, 32);
            EXPECT_TRUE(launched.empty());
            continue;
        }
        EXPECT_GT(result, 32);
        ASSERT_EQ(launched.size(), 1u);
        // Spaces and semicolons stay inside a single argument, so no shell gets to split or
        // interpret the target.
        const std::vector<std::string> expected = {"xdg-open", c.argument};
        EXPECT_EQ(launched[0], expected);
    }
    // A launcher that reports failure must surface as an error result.
    SetLauncher([](const std::vector<std::string>&) { return false; });
    EXPECT_LE(ShellExecuteA(nullptr, "open", "http://example.com", nullptr, nullptr, SW_SHOWNORMAL), 32);
    SetLauncher(nullptr);
}

TEST_F(ServicesTest, HowAnOpenerEndsIsReportedOnce)
{
    // The real spawn of an "xdg-open" of our own on PATH: it ends as the real one does when no
    // program (no web browser) takes the target, or when one does.
    OrvoTest::TempDir dir;
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    struct Case {
        const char* name;
        int exitCode;
        bool reported;
    } cases[] = {{"no browser", 3, true}, {"opened", 0, false}};
    // Drains results left by earlier opens, so that what is collected below belongs to this test.
    TakeFailedOpens();
    TakeOpenedTargets();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::ofstream script(dir.File("xdg-open"));
            script << "#!/bin/sh\nexit " << c.exitCode << "\n";
        }
        std::filesystem::permissions(dir.File("xdg-open"), std::filesystem::perms::owner_all);
        // Our folder comes first in PATH, so its script is found ahead of an installed xdg-open.
        setenv("PATH", (dir.Path() + ":" + savedPath).c_str(), 1);
        const std::string target = std::string("http://example.com/") + c.name;
        // Success here only means that the opener started. Even the script that exits with 3
        // passes this check; its exit code is reported later.
        EXPECT_GT(ShellExecuteA(nullptr, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL), 32);
        setenv("PATH", savedPath.c_str(), 1);
        std::vector<std::string> failed, opened;
        // The script ends in its own time, so both lists are polled, for about 5 seconds at most
        // (500 times 10 ms), until one has an entry.
        for (int i = 0; i < 500 && failed.empty() && opened.empty(); ++i) {
            failed = TakeFailedOpens();
            opened = TakeOpenedTargets();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(failed, c.reported ? std::vector<std::string>{target} : std::vector<std::string>{});
        EXPECT_EQ(opened, c.reported ? std::vector<std::string>{} : std::vector<std::string>{target});
        EXPECT_TRUE(TakeFailedOpens().empty()) << "reported once";
        EXPECT_TRUE(TakeOpenedTargets().empty()) << "reported once";
    }
}

TEST_F(ServicesTest, MessageBoxesTakeScriptedAnswersAndAreLogged)
{
    TakeMessageBoxLog();
    // A scripted answer serves one box: the first returns IDNO, the second falls back to IDYES.
    ScriptMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(mHwnd, "Keep it?", "Question", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxA(mHwnd, "Keep it?", "Question", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxW(nullptr, L"Caf\u00e9", L"FATAL ERROR", MB_OK | MB_ICONERROR), IDOK);
    const std::vector<MessageBoxRecord> log = TakeMessageBoxLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].text, "Keep it?");
    EXPECT_EQ(log[0].answer, IDNO);
    EXPECT_EQ(log[2].text, "Caf\xC3\xA9"); // wide boxes are logged in UTF-8
    EXPECT_EQ(log[2].caption, "FATAL ERROR");
    EXPECT_EQ(log[2].flags, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(TakeMessageBoxLog().empty());
}

TEST_F(ServicesTest, ClipboardKeepsWindows1252Text)
{
    EXPECT_EQ(GetClipboardText(), "");
    // The space before the 5 also ends the hex escape, which would otherwise take the digit in as
    // well.
    ASSERT_TRUE(SetClipboardText("Caf\xE9 \x80 5"));
    EXPECT_EQ(GetClipboardText(), "Caf\xE9 \x80 5");
}

TEST(TextConversionTest, Windows1252AndUtf8)
{
    struct Case {
        const char* utf8;
        const char* cp1252; // with '?' for characters it lacks
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"\xC3\xA9\xE2\x82\xAC\xE2\x80\x9C", "\xE9\x80\x93"},
        {"\xE4\xB8\xAD", "?"},
        {"\xF0\x9F\x98\x80", "?"},
        {"\xC0\xAF", "??"},  // overlong '/'
        {"\xE2\x82", "??"},  // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(Cp1252FromUtf8(c.utf8, '?'), c.cp1252);
    }
    // Covers the zero byte and the five codes that Windows-1252 leaves undefined, such as 0x81;
    // those must survive the round trip too.
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(Cp1252FromUtf8(Utf8FromCp1252(one), '?'), one) << b;
    }
}

TEST(KeyMapTest, SdlKeysBecomeWindowsVirtualKeys)
{
    struct Case {
        const char* name;
        int vk;
    };
    // Left and right modifiers share one code, as do Return and Keypad Enter. An unknown name
    // gives 0.
    const Case cases[] = {
        {"A", 65},          {"Z", 90},         {"0", 48},          {"9", 57},       {"F1", 112},
        {"F10", 121},       {"F12", 123},      {"Left", 37},       {"Up", 38},      {"Right", 39},
        {"Down", 40},       {"Return", 13},    {"Escape", 27},     {"Left Shift", 16}, {"Right Shift", 16},
        {"Left Ctrl", 17},  {"Right Ctrl", 17}, {"Left Alt", 18},  {"Right Alt", 18}, {"Backspace", 8},
        {"Tab", 9},         {"Space", 32},     {"Delete", 46},     {"Home", 36},    {"End", 35},
        {"PageUp", 33},     {"PageDown", 34},  {"Keypad 5", 101},  {"Keypad Enter", 13}, {"Pause", 19},
        {"Insert", 45},     {";", 186},        {"/", 191},         {"Nonsense", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VirtualKeyFromSdlKeyName(c.name), c.vk);
        if (c.vk) {
            // The round trip starts from the virtual key, because shared codes can't be traced
            // back: 16 may return as either Shift, but must map to 16 again.
            EXPECT_EQ(VirtualKeyFromSdlKey(SdlKeyFromVirtualKey(c.vk)), c.vk);
        }
    }
}

TEST(FoldersTest, DataFoldersFollowTheEnvironmentAndTheProgramFolderTheExecutable)
{
    OrvoTest::TempDir dir;
    {
        // The trailing slash is there to be stripped: the paths below are expected without it.
        ScopedDataHome home(dir.Path() + "/");
        std::string path;
        ASSERT_TRUE(SHGetFolderPathA(CSIDL_APPDATA, path));
        EXPECT_EQ(path, dir.Path());
        // Without its own variable the common folder falls back to the per-user one.
        unsetenv("ORVO_COMMON_DATA_HOME");
        ASSERT_TRUE(SHGetFolderPathA(CSIDL_COMMON_APPDATA, path));
        EXPECT_EQ(path, dir.Path());
        setenv("ORVO_COMMON_DATA_HOME", "/srv/common", 1);
        ASSERT_TRUE(SHGetFolderPathA(CSIDL_COMMON_APPDATA, path));
        EXPECT_EQ(path, "/srv/common");
        unsetenv("ORVO_COMMON_DATA_HOME");
        EXPECT_FALSE(SHGetFolderPathA(0x1234, path));
    }
    const std::string exe = ExecutablePath();
    ASSERT_FALSE(exe.empty());
    // ProgramFolder carries no trailing slash, so joining it to the file name must rebuild the
    // executable's path exactly.
    EXPECT_EQ(ProgramFolder() + "/" + std::filesystem::path(exe).filename().string(), exe);
    EXPECT_NE(std::string(GetCommandLineA()).find(std::filesystem::path(exe).filename().string()), std::string::npos);
}

} // namespace

}  // namespace ServicesTest
