/*
 * Runs BuildCrashReportText from the first dialog to the end of the upload without a user: message
 * boxes take their answers from a script and leave a log, which the tests then read. Settings,
 * results and the upload transfer are static members of CrashReportSettings, so the fixture resets
 * several of them, while the tests clear the description and restore the time-outs themselves.
 * Whether an application object exists and a host is set decides which boxes come up. Uploads go
 * to port 1, where the connection is refused, or to a local test server.
 */
#include <gtest/gtest.h>

#include "app/OrvoAppBase.h"
#include "diag/CrashReport.h"
#include "diag/CrashWindows.h"
#include "platform/MessageBox.h"
#include "LoopbackServer.h"

#include <string>
#include <thread>
#include <vector>

namespace CrashWindowsTest {

namespace {

using namespace Orvo;

// No test passes this object on: it is enough that one exists while the report is built. A
// non-empty mInfo becomes the report's last lines.
class CrashTestApp : public OrvoAppBase {
public:
    std::string mInfo;
    std::string GetCrashReportInfo() override { return mInfo; }
};

class CrashWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taking the log also empties it, so boxes left by an earlier test are not counted.
        Platform::TakeMessageBoxLog();
        CrashReportSettings::mWindowDone = false;
        CrashReportSettings::mReportHost.clear();
        CrashReportSettings::mShowCrashWindow = true;
        CrashReportSettings::mHasDemoFile = false;
        CrashReportSettings::mDemoFileName.clear();
        mRecord.ExceptionCode = 0xC0000005u;
        mRecord.ExceptionAddress = 0x10;
        mPointers = EXCEPTION_POINTERS{&mRecord, &mContext};
    }
    void TearDown() override
    {
        CrashReportSettings::mReportHost.clear();
        CrashReportSettings::mShowCrashWindow = true;
    }

    EXCEPTION_RECORD mRecord;
    CONTEXT mContext;
    EXCEPTION_POINTERS mPointers;
};

TEST_F(CrashWindows, OnlyCloseNowWithoutAHostOrWithoutAnApplication)
{
    struct Case {
        const char* what;
        const char* host;
    };
    const Case cases[] = {{"no host", ""}, {"host but no application", "127.0.0.1:1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before set this to true, and without the reset the check at the end would pass
        // even if this case had not finished its window.
        CrashReportSettings::mWindowDone = false;
        CrashReportSettings::mReportHost = c.host;
        BuildCrashReportText(&mPointers);
        const auto log = Platform::TakeMessageBoxLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].caption, "Fatal Error!");
        EXPECT_EQ(log[0].flags & MB_TYPEMASK, MB_OK);
        EXPECT_EQ(log[0].text.compare(0, 36, "An unexpected error has occured!\r\n\r\n"), 0) << log[0].text;
        // The opening sentence with its two line ends is 36 characters long; what follows must be
        // the report itself.
        EXPECT_EQ(log[0].text.substr(36), CrashReportSettings::mErrorText);
        EXPECT_EQ(CrashReportSettings::mErrorTitle, "Exception at 0000:00000000");
        EXPECT_TRUE(CrashReportSettings::mWindowDone);
    }
}

TEST_F(CrashWindows, ApplicationLinesDemoStateAndClipboard)
{
    CrashTestApp app;
    app.mInfo = "Product: Velmora\r\n";
    app.mPlayingDemo = true;
    Platform::SetClipboardText("before");
    BuildCrashReportText(&mPointers);
    // A demo being played back keeps the clipboard; both demo flags are off for the transfer.
    EXPECT_EQ(Platform::GetClipboardText(), "before");
    EXPECT_FALSE(app.mPlayingDemo);
    EXPECT_FALSE(CrashReportSettings::mHasDemoFile);
    // A reference to the static text, so after the second BuildCrashReportText below it shows the
    // new report.
    const std::string& text = CrashReportSettings::mErrorText;
    // The application's text follows an empty line; the line ends and the text together are 22
    // characters.
    EXPECT_EQ(text.substr(text.size() - 22), "\r\n\r\nProduct: Velmora\r\n");

    // An empty info text adds not even the empty line; a recorded demo is sent.
    Platform::TakeMessageBoxLog();
    app.mInfo.clear();
    app.mRecordingDemo = true;
    app.mDemoFileName = "crashrun.dmo";
    BuildCrashReportText(&mPointers);
    // With no demo playing, the report replaces the clipboard's text.
    EXPECT_EQ(Platform::GetClipboardText(), CrashReportSettings::mErrorText);
    const std::string system = GetSystemInfoText();
    EXPECT_EQ(text.substr(text.size() - system.size() - 4), "\r\n\r\n" + system);
    EXPECT_TRUE(CrashReportSettings::mHasDemoFile);
    EXPECT_EQ(CrashReportSettings::mDemoFileName, "crashrun.dmo");
    EXPECT_FALSE(app.mRecordingDemo);
}

TEST_F(CrashWindows, NoWindowWhenSwitchedOff)
{
    CrashReportSettings::mShowCrashWindow = false;
    BuildCrashReportText(&mPointers);
    EXPECT_TRUE(Platform::TakeMessageBoxLog().empty());
}

TEST_F(CrashWindows, FailedUploadOffersRetryAndCancel)
{
    CrashTestApp app;
    // Nothing listens on port 1: the connection is refused.
    CrashReportSettings::mReportHost = "127.0.0.1:1";
    CrashReportSettings::mUserText = std::string(9000, 'u');
    // Answers are used up in order, one a box, so the script must match the four boxes in the log.
    // Retry goes straight back to the connection: the dialog and the description box do not come
    // up again.
    Platform::ScriptMessageBoxAnswer(IDOK);     // Send Report
    Platform::ScriptMessageBoxAnswer(IDOK);     // Continue
    Platform::ScriptMessageBoxAnswer(IDRETRY);  // a fresh upload
    Platform::ScriptMessageBoxAnswer(IDCANCEL); // give up
    BuildCrashReportText(&mPointers);
    const auto log = Platform::TakeMessageBoxLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].caption, "Fatal Error!");
    // A host and an application together give the box its second button; where one of them is
    // lacking, the box has just OK.
    EXPECT_EQ(log[0].flags & MB_TYPEMASK, MB_OKCANCEL);
    EXPECT_EQ(log[1].caption, "Error Details");
    EXPECT_EQ(log[1].text, "Please help out by providing as much information as you can about this crash.");
    for (int i = 2; i < 4; ++i) {
        EXPECT_EQ(log[i].caption, "Connection Failed");
        EXPECT_EQ(log[i].text, "Failed to connect to server.");
        EXPECT_EQ(log[i].flags & MB_TYPEMASK, MB_RETRYCANCEL);
    }
    // The 9000 characters set above are cut to 8191.
    EXPECT_EQ(CrashReportSettings::mUserText.size(), 8191u);
    EXPECT_TRUE(CrashReportSettings::mWindowDone);
    CrashReportSettings::mUserText.clear();
}

TEST_F(CrashWindows, AReportTheServerDidNotTakeIsNotCountedAsSentAndUnseenBoxesGiveUp)
{
    // Only "Send Report" and "Continue" are answered: the failure box is left to the default
    // answer of a box no one sees, which must end the upload rather than retry it for ever.
    const struct {
        const char* what;
        std::vector<std::string> response;
        bool listen;
        // The box: a server that answered says what it answered.
        const char* box;
    } cases[] = {
        {"body cut short", {"HTTP/1.1 200 OK\r\nContent-Length: 40\r\n\r\nthanks"}, true,
         "Failed to connect to server."},
        {"no status line", {"thanks\r\n\r\n"}, true,
         "The server did not take the report: the response has no status line (it begins \"thanks\")."},
        {"server error", {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n"}, true,
         "The server did not take the report: the server answered \"HTTP/1.1 500 Internal Server Error\"."},
        {"closed without a byte", {}, true, "Failed to connect to server."},
        {"nothing listening", {}, false, "Failed to connect to server."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The server is set up for the last case too, but there the host names port 1 instead of
        // the server's own port.
        OrvoTest::TestServer server({c.response, true, true});
        CrashTestApp app;
        CrashReportSettings::mWindowDone = false;
        CrashReportSettings::mReportHost = "127.0.0.1:" + std::to_string(c.listen ? server.Port() : 1);
        Platform::ScriptMessageBoxAnswer(IDOK); // Send Report
        Platform::ScriptMessageBoxAnswer(IDOK); // Continue
        BuildCrashReportText(&mPointers);
        const auto log = Platform::TakeMessageBoxLog();
        // Three boxes and no fourth show that the unanswered failure box did not lead to a retry.
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[2].caption, "Connection Failed");
        EXPECT_EQ(log[2].text, c.box);
        EXPECT_EQ(log[2].answer, IDCANCEL);
        EXPECT_TRUE(CrashReportSettings::mWindowDone);
        if (c.listen) {
            EXPECT_NE(server.Request().find("name=\"errortext\""), std::string::npos);
        }
    }
    CrashReportSettings::mUserText.clear();
}

TEST_F(CrashWindows, ASilentServerOrAbortEndsTheUpload)
{
    // The server takes the request and never answers. Either the upload's time-out ends it (a
    // failure, offered again and given up) or Abort does, from another thread as the progress
    // window's button would, long before any time-out.
    const struct {
        const char* what;
        bool abort;
    } cases[] = {{"time-out", false}, {"abort", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OrvoTest::TestServer silent({{}, false, false});
        CrashTestApp app;
        CrashReportSettings::mWindowDone = false;
        CrashReportSettings::mReportHost = "127.0.0.1:" + std::to_string(silent.Port());
        CrashReportSettings::mUserText = "description";
        HTTPTransfer& transfer = CrashReportSettings::mUploadTransfer;
        // The transfer is shared, so its time-outs last beyond this loop until they are set back
        // at the end. One hour in the abort case leaves Abort to end the wait; the other case
        // gives up after 400 ms.
        if (c.abort)
            transfer.SetTimeouts(HTTPTransfer::kDefaultConnectTimeoutMs, 3600 * 1000);
        else
            transfer.SetTimeouts(300, 400);
        Platform::ScriptMessageBoxAnswer(IDOK);     // Send Report
        Platform::ScriptMessageBoxAnswer(IDOK);     // Continue
        Platform::ScriptMessageBoxAnswer(IDCANCEL); // give up after a failure
        std::thread aborter;
        if (c.abort) {
            aborter = std::thread([&silent, &transfer] {
                // Waits for the request to arrive, so that Abort meets a transfer still waiting
                // for its answer. After 1000 rounds of 10 ms, about ten seconds, it aborts
                // regardless, which keeps the thread from waiting for ever.
                for (int i = 0; i < 1000 && silent.Request().empty(); ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                transfer.Abort();
            });
        }
        BuildCrashReportText(&mPointers);
        // The time-out case starts no thread. A started one must be joined, because destroying a
        // joinable std::thread ends the program.
        if (aborter.joinable())
            aborter.join();
        EXPECT_NE(silent.Request().find("\r\n\r\ndescription\r\n"), std::string::npos) << silent.Request();
        const auto log = Platform::TakeMessageBoxLog();
        // An abort brings up no failure box, so the log is shorter then; the size is tested first
        // because log[2] may not exist.
        const bool failed = log.size() == 3 && log[2].caption == "Connection Failed";
        EXPECT_EQ(failed, !c.abort) << log.size();
        // Giving up after a failure leaves the transfer as not started, while an abort stays
        // visible in its result.
        EXPECT_EQ(transfer.GetResult(), c.abort ? HTTPResult::Aborted : HTTPResult::NotStarted);
        EXPECT_TRUE(CrashReportSettings::mWindowDone);
    }
    CrashReportSettings::mUploadTransfer.SetTimeouts(HTTPTransfer::kDefaultConnectTimeoutMs,
                                                     HTTPTransfer::kDefaultTotalTimeoutMs);
    CrashReportSettings::mUserText.clear();
}

} // namespace

}  // namespace CrashWindowsTest
