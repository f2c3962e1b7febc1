/*
 * The tests cover what processes share by name: mutexes, registered message ids and the notify
 * that a later instance sends to the first one. Registering a message also makes the process its
 * first-instance listener, so the tests register first, then send raw bytes through the Testing
 * helpers and count what arrives in the window's queue. Where a probe program is built, a real
 * second process repeats the lock and notify steps.
 */
#include "PlatformTestFixture.h"

#include "platform/NamedObjects.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace NamedObjectsTest {

using namespace Orvo::Platform;

namespace {

class NamedObjectsTest : public OrvoTest::HeadlessWindowTest {
protected:
    // A name of its own for each test, so runs in parallel never meet.
    std::string Unique(const std::string& base)
    {
        // Joins the base, the test's name and the low 20 bits of the fixture's address, so the
        // result stays the same within one test.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return base + info->name() + std::to_string(reinterpret_cast<uintptr_t>(this) & 0xFFFFF);
    }

    // Empties the whole queue and drops the messages with other ids, so a second call sees only
    // what has arrived since.
    std::vector<TranslatedMessage> RegisteredMessages(UINT id)
    {
        std::vector<TranslatedMessage> out;
        for (const TranslatedMessage& m : Drain()) {
            if (m.message == id)
                out.push_back(m);
        }
        return out;
    }
};

TEST_F(NamedObjectsTest, SecondLockAttemptSeesTheMutexHeldUntilClosed)
{
    const std::string name = Unique("Product") + "Mutex";
    HANDLE first = CreateMutexA(nullptr, true, name.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetLastError(), 0u);
    HANDLE second = CreateMutexA(nullptr, true, name.c_str());
    // An existing name still yields a valid handle; only the last error, read straight after the
    // call, tells that the mutex was there before.
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(second));
    // The name is free only once both handles are closed, which is why the third attempt reports
    // no error.
    EXPECT_TRUE(CloseHandle(first));
    HANDLE third = CreateMutexA(nullptr, true, name.c_str());
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_TRUE(CloseHandle(third));
    EXPECT_FALSE(CloseHandle(third));
}

TEST_F(NamedObjectsTest, RuntimeFolderIsPrivate)
{
    const std::string folder = RuntimeFolder();
    ASSERT_FALSE(folder.empty());
    const auto perms = std::filesystem::status(folder).permissions();
    // Checks that no permission bit is set for the group or for others; the owner's bits are left
    // out of it.
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(NamedObjectsTest, RegisteredIdsAreSharedByNameInAnyCase)
{
    const std::string name = Unique("Notify");
    const UINT id = RegisterWindowMessageA(name.c_str());
    EXPECT_GE(id, 0xC000u);
    std::string upper = name;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Clipboard formats and window messages draw on the same table of names, so the upper-case
    // spelling gives the same id through the other function.
    EXPECT_EQ(RegisterClipboardFormatA(upper.c_str()), id);
    EXPECT_NE(RegisterWindowMessageA((name + "x").c_str()), id);
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

TEST_F(NamedObjectsTest, FirstInstanceTakesOnlyTheBareMessageFromItsOwnUser)
{
    const std::string name = Unique("NotifyProduct");
    const UINT id = RegisterWindowMessageA(name.c_str());
    ASSERT_TRUE(Testing::IsFirstInstanceListener(name));
    struct Case {
        const char* what;
        std::string bytes;
        long uid; // -1: our own
        size_t expected;
    };
    // The full form of a valid notify: the name and one zero byte, nothing more.
    const std::string bare = name + std::string(1, '\0');
    const Case cases[] = {
        {"the message", bare, -1, 1},
        {"another message", "NotifyOther" + std::string(1, '\0'), -1, 0},
        {"extra bytes", bare + "1", -1, 0},
        {"no terminator", name, -1, 0},
        {"nothing at all", "", -1, 0},
        {"a foreign user", bare, 424242, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set in every round, so the foreign id of one row cannot affect another. With -1 the peer
        // is expected to be the current user.
        Testing::OverrideExpectedPeerUid(c.uid);
        // Sending must succeed even for bytes that are to be ignored; otherwise a count of 0 could
        // simply mean that nothing was sent.
        ASSERT_TRUE(Testing::SendRawToFirstInstance(name, c.bytes));
        const std::vector<TranslatedMessage> got = RegisteredMessages(id);
        ASSERT_EQ(got.size(), c.expected);
        if (!got.empty()) {
            EXPECT_EQ(got[0].wParam, 0u);
            EXPECT_EQ(got[0].lParam, 0);
        }
    }
    // The override outlives the fixture, so it is put back for the tests that follow.
    Testing::OverrideExpectedPeerUid(-1);
}

// A deep runtime folder must not cost the single-instance notify: socket paths hold 108 bytes.
TEST_F(NamedObjectsTest, NotifyWorksUnderDeepRuntimeFolders)
{
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied because setenv may make the pointer from getenv invalid.
    const std::string saved = old ? old : "";
    OrvoTest::TempDir dir;
    const size_t depths[] = {10, 60, 100, 200};
    for (size_t depth : depths) {
        SCOPED_TRACE(depth);
        std::string folder = dir.Path() + "/";
        // Pads the path to the wanted length: a 20-character start and a depth of 60 give 40
        // letters. If the start is already that long, one letter is added, so there is still a
        // folder to create.
        folder += std::string(depth > folder.size() ? depth - folder.size() : 1, 'r');
        std::filesystem::create_directories(folder);
        // Must precede the registration, which is when the listener is set up in the runtime
        // folder.
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        // The depth is part of the name so that each round registers a new message instead of
        // meeting the one from the round before.
        const std::string name = Unique("DeepNotify") + std::to_string(depth);
        const UINT id = RegisterWindowMessageA(name.c_str());
        ASSERT_TRUE(Testing::IsFirstInstanceListener(name));
        ASSERT_TRUE(Testing::SendRawToFirstInstance(name, name + std::string(1, '\0')));
        EXPECT_EQ(RegisteredMessages(id).size(), 1u);
    }
    // A variable that was not set is removed again, since an empty value is not the same as none.
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(NamedObjectsTest, BroadcastReachesOwnWindowsAndOnlyBareMessagesCrossOver)
{
    const std::string name = Unique("NotifyBroadcast");
    const UINT id = RegisterWindowMessageA(name.c_str());
    PostMessageA(HWND_BROADCAST, id, 0, 0);
    EXPECT_EQ(RegisteredMessages(id).size(), 1u);
    // We are the first instance ourselves: nothing goes through the socket.
    EXPECT_FALSE(SendRegisteredMessageToFirstInstance(id, 0, 0));
    // This one also carries a wParam, so it is not a bare message either.
    EXPECT_FALSE(SendRegisteredMessageToFirstInstance(id, 1, 0));
}

#ifdef ORVO_PLATFORM_PROBE
// std::system gives the wait status; the exit code sits in its second byte.
int RunProbe(const std::string& mutexName, const std::string& messageName)
{
    // The single quotes keep each argument whole in the shell, so the names must not contain one
    // themselves.
    const std::string command =
        std::string("'") + ORVO_PLATFORM_PROBE + "' '" + mutexName + "' '" + messageName + "'";
    const int status = std::system(command.c_str());
    // An exit code of 2 arrives as 0x0200. If the command could not be started, the -1 becomes
    // 255, which matches neither code the test expects.
    return (status >> 8) & 0xFF;
}

TEST_F(NamedObjectsTest, SecondProcessSeesTheLockAndItsNotifyReachesTheFirst)
{
    const std::string mutexName = Unique("ProbeMutex");
    const std::string messageName = Unique("NotifyProbe");
    HANDLE mutex = CreateMutexA(nullptr, true, mutexName.c_str());
    ASSERT_EQ(GetLastError(), 0u);
    // Registered before the probe runs, so that a listener is there when its notify arrives.
    const UINT id = RegisterWindowMessageA(messageName.c_str());
    EXPECT_EQ(RunProbe(mutexName, messageName), 2); // lock held, notify sent
    const std::vector<TranslatedMessage> got = RegisteredMessages(id);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 0u);
    // Releases the only handle, so the second run of the probe finds no holder.
    CloseHandle(mutex);
    EXPECT_EQ(RunProbe(mutexName, messageName), 0); // the lock was free
}
#endif

} // namespace

}  // namespace NamedObjectsTest
