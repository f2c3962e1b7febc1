// The diagnostics linked to a real application object: transfers recorded into its demo and
// replayed from it, the profiler behind its debug key, and the crash catcher's use of its demo.
#include "diag/AppDiagnostics.h"

#include "LoopbackServer.h"

#include "support/TestSupport.h"
#include "app/AppProfiler.h"
#include "app/AppWidgetTree.h"
#include "app/OrvoAppBase.h"
#include "diag/CrashAppHooks.h"
#include "diag/HTTPTransfer.h"
#include "diag/Profiler.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Platform.h"
#include "platform/TimeStamp.h"
#include "platform/VirtualKeys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

namespace AppDiagnosticsTest {

using namespace Orvo;

namespace {

class GameTree : public AppWidgetTree {
public:
    std::function<void()> mOnUpdate;
    bool UpdateTick() override
    {
        if (mOnUpdate)
            mOnUpdate();
        return false;
    }
};

class GameApp : public OrvoAppBase {
public:
    GameTree* mTree = new GameTree();
    std::string mCrashDemoFile;
    GameApp() { SetWidgetManager(mTree); }
    std::string GetCrashReportDemoFile() override { return mCrashDemoFile; }
};

struct Installed {
    explicit Installed(OrvoAppBase* app) { InstallDiagnostics(app); }
    ~Installed() { InstallDiagnostics(nullptr); }
};

class AppDiagnostics : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Startup(Platform::BackendKind::Headless);
        Platform::SetVirtualClock(100000);
    }
    void TearDown() override { Platform::Shutdown(); }
};

// The game of the demo tests: starts one transfer at update 2 and polls it on every update,
// logging each change of result with the body.
struct PollingGame {
    OrvoAppBase* mApp = nullptr;
    std::string mUrl;
    HTTPTransfer mTransfer;
    HTTPResult mLast = HTTPResult::NotStarted;
    std::ostringstream mLog;

    void OnUpdate()
    {
        int update = mApp->mUpdateCount;
        if (update == 2)
            mTransfer.GetURL(mUrl);
        if (update < 2)
            return;
        HTTPResult result = mTransfer.GetResult();
        if (result != mLast) {
            mLast = result;
            mLog << "update " << update << ": result " << int(result) << " body [" << mTransfer.GetContent()
                 << "]\n";
        }
    }
    bool Finished() const { return mLast != HTTPResult::NotStarted && mLast != HTTPResult::InProgress; }
};

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Records (live network) or plays back the polling game in a process of its own: transfer ids
// count from 1 per process, and a replay must meet the same ids as its recording.
void RunDemoRole(const std::string& role, const std::string& url, const std::string& demoFile, const std::string& log)
{
    GameApp app;
    Installed installed(&app);
    PollingGame game;
    game.mApp = &app;
    game.mUrl = url;
    app.mTree->mOnUpdate = [&] { game.OnUpdate(); };
    app.mLoaded = true;
    app.mDemoFileName = demoFile;

    if (role == "record") {
        app.mRecordingDemo = true;
        int endAt = 0;
        while (app.mUpdateCount < 2000 && (endAt == 0 || app.mUpdateCount < endAt)) {
            ASSERT_TRUE(app.TryUpdateFrame());
            if (endAt == 0 && game.Finished())
                endAt = app.mUpdateCount + 3;
            if (!game.Finished())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(app.WriteDemoFile());
        app.mRecordingDemo = false;
    } else {
        app.mPlayingDemo = true;
        app.mDemoLoadingCompleted = true;
        std::string error;
        ASSERT_TRUE(app.ReadDemoFile(error)) << error;
        int stuck = 0;
        while (app.mUpdateCount < app.mDemoTotalUpdates && stuck < 3) {
            app.PlayDemoInput();
            stuck = app.TryUpdateFrame() ? 0 : stuck + 1;
        }
    }
    WriteText(log, game.mLog.str());
}

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

} // namespace

// Runs only when started by the demo test below.
TEST(AppDiagnosticsChild, RecordOrPlayTheDemo)
{
    const char* role = std::getenv("ORVO_HTTP_DEMO_ROLE");
    if (!role)
        GTEST_SKIP() << "started only by AppDiagnostics.TransferResultsRecordedWithADemoReplayWithoutTheServer";
    Platform::Startup(Platform::BackendKind::Headless);
    Platform::SetVirtualClock(100000);
    RunDemoRole(role, std::getenv("ORVO_HTTP_DEMO_URL"), std::getenv("ORVO_HTTP_DEMO_FILE"),
                std::getenv("ORVO_HTTP_DEMO_LOG"));
    Platform::Shutdown();
}

TEST_F(AppDiagnostics, TransferResultsRecordedWithADemoReplayWithoutTheServer)
{
    const struct {
        const char* name;
        std::string response;
        HTTPResult result;
        std::string body;
    } cases[] = {
        {"found", "HTTP/1.0 200 OK\r\nContent-Length: 11\r\n\r\nhello world", HTTPResult::Done, "hello world"},
        // An error status ends the transfer without its body.
        {"not found", "HTTP/1.0 404 Not Found\r\nContent-Length: 7\r\n\r\nmissing", HTTPResult::NotFound, ""},
    };
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OrvoTest::TempDir dir;
        const std::string demo = dir.File("http.dmo");
        auto run = [&](const char* role, const std::string& url, const std::string& log) {
            std::string command = std::string("ORVO_HTTP_DEMO_ROLE=") + role + " ORVO_HTTP_DEMO_URL=" + Quoted(url) +
                                  " ORVO_HTTP_DEMO_FILE=" + Quoted(demo) + " ORVO_HTTP_DEMO_LOG=" + Quoted(log) + " " +
                                  Quoted(self) + " --gtest_filter=AppDiagnosticsChild.RecordOrPlayTheDemo" +
                                  " >" + Quoted(log + ".out") + " 2>&1";
            int status = std::system(command.c_str());
            EXPECT_EQ(status, 0) << role << " run failed:\n" << ReadText(log + ".out");
        };

        std::string url;
        {
            // The answer waits, so the poll right after the request sees the transfer still going
            // however busy the machine is: on a loopback a loaded main thread could be overtaken.
            OrvoTest::TestServer::Script script{{c.response}};
            script.answerAfterMs = 500;
            OrvoTest::TestServer server(script);
            url = server.Url("/news.txt");
            run("record", url, dir.File("record.log"));
            EXPECT_EQ(server.Request().rfind("GET /news.txt HTTP/1.0\r\n", 0), 0u) << server.Request();
        }
        // The server is gone: a replay that touched the network would fail to connect.
        run("play", url, dir.File("play.log"));

        const std::string recorded = ReadText(dir.File("record.log"));
        const std::string final = "result " + std::to_string(int(c.result)) + " body [" + c.body + "]\n";
        EXPECT_NE(recorded.find("update 2: result 2 body []\n"), std::string::npos) << recorded;
        EXPECT_NE(recorded.find(final), std::string::npos) << recorded;
        EXPECT_EQ(ReadText(dir.File("play.log")), recorded);
    }
}

int64_t gTimeStamp = 0;
int64_t FakeTimeStamp() { return gTimeStamp; }

TEST_F(AppDiagnostics, F2RunsTheProfilerAndShowsItsReport)
{
    // The profiler keeps its calibrated rate for the process; a counter that stands still keeps
    // that rate the same for every profiler test of this program, whichever runs first.
    Platform::SetTimeStampSourceForTest(&FakeTimeStamp);
    GameApp app;
    Installed installed(&app);
    Platform::TakeMessageBoxLog();
    ASSERT_FALSE(ProfilerIsRunning());

    gTimeStamp = 1000;
    EXPECT_FALSE(app.DebugKeyDown(VK_F2));
    EXPECT_TRUE(ProfilerIsRunning());
    EXPECT_TRUE(Platform::TakeMessageBoxLog().empty());

    gTimeStamp = 3500;
    EXPECT_FALSE(app.DebugKeyDown(VK_F2));
    EXPECT_FALSE(ProfilerIsRunning());
    const auto boxes = Platform::TakeMessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Perf Results");
    EXPECT_EQ(boxes[0].text.rfind("Total Time: ", 0), 0u) << boxes[0].text;
    EXPECT_EQ(boxes[0].text, ProfilerGetReport());

    // The suspension the application brackets its draw step with.
    const AppProfilerHooks* hooks = GetAppProfilerHooks();
    ASSERT_TRUE(hooks && hooks->mSuspend);
    const int depth = ProfilerGetSuspendDepth();
    hooks->mSuspend(false);
    EXPECT_EQ(ProfilerGetSuspendDepth(), depth + 1);
    hooks->mSuspend(true);
    EXPECT_EQ(ProfilerGetSuspendDepth(), depth);
    Platform::SetTimeStampSourceForTest(nullptr);
}

TEST_F(AppDiagnostics, LinksFollowOnlyTheLiveApplication)
{
    {
        GameApp app;
        InstallDiagnostics(&app);
        app.mRecordingDemo = true;
        ASSERT_NE(GetHTTPDemoStream(), nullptr);
        EXPECT_TRUE(GetHTTPDemoStream()->IsRecordingDemo());
    }
    // The application is gone while still installed: transfers see no demo at all.
    HTTPDemoStream* stream = GetHTTPDemoStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->IsRecordingDemo());
    EXPECT_FALSE(stream->IsPlayingDemo());
    EXPECT_FALSE(stream->ReadDemoRecordHeader());

    InstallDiagnostics(nullptr);
    EXPECT_EQ(GetHTTPDemoStream(), nullptr);
    EXPECT_EQ(GetAppProfilerHooks(), nullptr);
}

TEST_F(AppDiagnostics, CrashCatcherUsesTheApplicationsDemoOperations)
{
    OrvoTest::TempDir dir;
    GameApp app;
    app.mRecordingDemo = true;
    app.mDemoFileName = dir.File("crash.dmo");
    app.mCrashDemoFile = "kept.dmo";
    app.mUpdateCount = 40;

    // Closing the recording writes the demo file through the application, ended by a padding
    // record after the update gap.
    CrashHooks::CloseDemoRecording(&app, 0);
    EXPECT_TRUE(std::filesystem::exists(app.mDemoFileName));
    EXPECT_EQ(app.mLastDemoUpdateCount, 40);
    EXPECT_EQ(CrashHooks::GetCrashReportDemoFile(&app, 0), "kept.dmo");

    dir.Write("report.bin", "bytes");
    Buffer buffer;
    app.mPlayingDemo = true; // the crash path reads past the demo stream
    EXPECT_TRUE(CrashHooks::ReadFileToBuffer(&app, dir.File("report.bin"), buffer, 0));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetDataPtr()), buffer.GetDataLen()), "bytes");
}

}  // namespace AppDiagnosticsTest
