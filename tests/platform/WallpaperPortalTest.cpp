// The desktop picture through the desktop portal: a private bus started here, first without a
// portal on it, then with the stand-in portal, which records the call it answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/Wallpaper.h"
#include "support/TestSupport.h"

namespace WallpaperPortalTest {

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A message bus of the test's own, with no services to start on demand.
class PrivateBus {
public:
    // Waits for the daemon to print its address and process id. Either member stays empty when its
    // line does not come, so a test has to check Address() before it uses the bus.
    explicit PrivateBus(const OrvoTest::TempDir& dir)
    {
        const std::string config = dir.File("bus.conf");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the daemon reads it.
        std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                 " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                 "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                                 "<auth>EXTERNAL</auth><policy context=\"default\"><allow send_destination=\"*\" "
                                 "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                 "</busconfig>\n";
        // With --fork the command returns once the daemon runs in the background, so pclose does
        // not wait for the bus to end. Both values go to descriptor 1, the pipe: the address
        // first, then the process id, as they are read below.
        const std::string command = "dbus-daemon --config-file=" + config + " --fork --print-address=1 --print-pid=1";
        if (std::FILE* out = popen(command.c_str(), "r")) {
            char line[512];
            if (std::fgets(line, sizeof line, out))
                mAddress = Trim(line);
            if (std::fgets(line, sizeof line, out))
                mPid = Trim(line);
            pclose(out);
        }
    }
    ~PrivateBus()
    {
        // The forked daemon would outlive the test, so it is ended by its process id; with none
        // read there is nothing to kill.
        if (!mPid.empty())
            std::system(("kill " + mPid).c_str());
    }
    const std::string& Address() const { return mAddress; }

private:
    static std::string Trim(std::string s)
    {
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }
    std::string mAddress;
    std::string mPid;
};

class WallpaperPortalTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so the address one test sets does not carry over to the
    // next.
    void TearDown() override { Orvo::Platform::SetPortalBusAddress(""); }
};

} // namespace

TEST(WallpaperUri, PathsBecomeFileUris)
{
    // Slashes stay as they are, while a space, #, ? and % become %20, %23, %3F and %25. Bytes
    // above ASCII are escaped one by one: \xE9 gives %E9, with no conversion to UTF-8 first.
    struct Case {
        const char* path;
        const char* uri;
    } cases[] = {
        {"/opt/game/Wallpapers/Tavrin_WP_1_800x600.JPG", "file:///opt/game/Wallpapers/Tavrin_WP_1_800x600.JPG"},
        {"/home/a b/x#1?.jpg", "file:///home/a%20b/x%231%3F.jpg"},
        {"/p/\xE9t\xE9%", "file:///p/%E9t%E9%25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Orvo::Platform::FileUri(c.path), c.uri);
    }
}

TEST_F(WallpaperPortalTest, ThePortalGetsTheFileUriAndAnswers)
{
    OrvoTest::TempDir dir;
    // Declared after dir and so destroyed before it: the daemon is told to end while dir still
    // exists.
    PrivateBus bus(dir);
    ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon did not start";
    Orvo::Platform::SetPortalBusAddress(bus.Address());
    const std::string picture = "/opt/My Game/Wallpapers/Tavrin_WP_2_1280x800.JPG";

    // Nobody owns the portal's name yet: no answer, and the reason says so.
    std::string error;
    EXPECT_FALSE(Orvo::Platform::SetDesktopPicture(picture, &error));
    EXPECT_NE(error.find("portal"), std::string::npos) << error;

    const std::string record = dir.File("portal.txt");
    std::system((std::string(ORVO_FAKE_PORTAL) + " '" + bus.Address() + "' " + record + " &").c_str());
    // The trailing & above lets the shell return at once, so the start has to be waited for: at
    // most 100 waits of 50 ms, about 5 seconds. Until the record exists, ReadAll returns an empty
    // text and the loop goes on.
    for (int i = 0; i < 100 && ReadAll(record).find("ready") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(ReadAll(record).find("ready"), std::string::npos) << "the stand-in portal did not start";

    EXPECT_TRUE(Orvo::Platform::SetDesktopPicture(picture, &error)) << error;
    // The portal writes its record before it replies, so after an answered call the text is
    // complete.
    const std::string asked = ReadAll(record);
    EXPECT_NE(asked.find("uri=file:///opt/My%20Game/Wallpapers/Tavrin_WP_2_1280x800.JPG\n"), std::string::npos)
        << asked;
    EXPECT_NE(asked.find("show-preview=false\n"), std::string::npos) << asked;
    EXPECT_NE(asked.find("set-on=background\n"), std::string::npos) << asked;
}

TEST_F(WallpaperPortalTest, NoBusOrNoPathIsAFailureWithAReason)
{
    // Both cases name a missing socket, yet the relative path must be reported as such: its reason
    // has to win over the one about the bus.
    struct Case {
        const char* name;
        const char* address;
        const char* path;
        const char* reason;
    } cases[] = {
        {"bus socket missing", "unix:path=/nonexistent/bus", "/x.jpg", "session bus"},
        {"relative path", "unix:path=/nonexistent/bus", "Wallpapers/x.jpg", "absolute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orvo::Platform::SetPortalBusAddress(c.address);
        std::string error;
        EXPECT_FALSE(Orvo::Platform::SetDesktopPicture(c.path, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace WallpaperPortalTest
