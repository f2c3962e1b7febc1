/*
 * Records sessions of a scripted application and replays them in a second one, checking that the
 * replay sees the same input, files, clipboard and random numbers at the same updates. Recorder
 * and player share nothing but the demo data: a file with a header, or the bare stream copied from
 * one buffer to the other. The stream is read strictly in the order it was written, so both sides
 * must make the same calls in the same sequence. Other tests pin down the bit layout, refuse
 * damaged files and cover frames written at markers, mouse mapping and the loading hand-over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "platform/NamedObjects.h"
#include "platform/Threads.h"
#include "support/TestSupport.h"
#include "app/Buffer.h"
#include "app/Random.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"

namespace DemoTest {

using AppTest::TestApp;

namespace {

// What the scripted game does at a given update: read a file, read the clipboard, draw a number.
struct ScriptedGame {
    TestApp* mApp = nullptr;
    std::string mFile;
    std::vector<std::string> mLog;

    void OnUpdate()
    {
        int update = mApp->mUpdateCount;
        // One number is drawn at each update, so a different seed or a single extra draw changes
        // every later line that the two runs compare.
        mLog.push_back("rand " + std::to_string(Orvo::CrtRand()) + " at " + std::to_string(update));
        if (update == 3) {
            Orvo::Buffer buffer;
            bool found = mApp->ReadFileToBuffer(mFile, buffer, false);
            // The bytes have no terminating zero, so the length has to be passed along.
            mLog.push_back("file " + std::to_string(found) + " " +
                           std::string(reinterpret_cast<const char*>(buffer.GetDataPtr()), buffer.GetDataLen()));
            Orvo::Buffer missing;
            // A failed read is logged too, because the replay has to repeat failures as well as
            // successes.
            mLog.push_back("missing " + std::to_string(mApp->ReadFileToBuffer(mFile + ".none", missing, false)));
            mLog.push_back("exists " + std::to_string(mApp->FileExists(mFile)));
        }
        // Update 30 falls in the quiet stretch between the inputs at 26 and 60, so this call has
        // to be found in the stream without any input near it.
        if (update == 30)
            mLog.push_back("clipboard " + mApp->GetClipboardText());
    }
};

// Runs the pump's demo part and the update gate until the gate refuses for good or `updates`
// updates have run.
void RunPlayback(TestApp& app, int updates)
{
    // Counts refusals in a row. A single refusal is no end, since the next round of PlayDemoInput
    // may let the gate open again; three in a row are taken as final.
    int stuck = 0;
    while (app.mUpdateCount < updates && stuck < 3 && !app.mShutdown) {
        // Recorded input is delivered before the update is tried, matching the recording, where
        // messages are sent before the next update runs.
        app.PlayDemoInput();
        if (app.TryUpdateFrame())
            stuck = 0;
        else
            ++stuck;
    }
}

} // namespace

class Demo : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppTest::StartHeadless();
        WNDCLASSA windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &Orvo::OrvoAppBase::AppWindowProc;
        windowClass.lpszClassName = "DemoTestWindow";
        RegisterClassA(&windowClass);
    }
    void TearDown() override { Orvo::Platform::Shutdown(); }

    // Links the two in both directions: the window's user data holds the application's address and
    // the application holds the window. Call it before sending messages, and keep the application
    // in place afterwards, because the window stores its plain address.
    HWND Attach(Orvo::OrvoAppBase& app)
    {
        HWND window = CreateWindowExA(0, "DemoTestWindow", "test", 0, 0, 0, 320, 200, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<intptr_t>(&app));
        app.mHWnd = window;
        return window;
    }

    // The test framework makes a new fixture for each test, so each one has a folder of its own.
    OrvoTest::TempDir mDir;
};

TEST_F(Demo, RecordedSessionReplaysTheSameCallsFileReadsClipboardAndRandomNumbers)
{
    mDir.Write("level.txt", "level one");
    std::string demoFile = mDir.File("session.dmo");
    Orvo::Platform::SetClipboardText("pasted text");

    std::vector<std::string> recordedCalls;
    std::vector<std::string> recordedLog;
    int lastUpdate = 0;
    {
        TestApp app;
        HWND window = Attach(app);
        app.mWindowed = false;
        app.mLoaded = true;
        app.mRecordingDemo = true;
        app.mDemoFileName = demoFile;
        app.mRandomSeed = 12345;
        // The seed set here goes into the demo file, and the player seeds its generator from the
        // value it reads back. Seeding only one side would make the logs differ.
        Orvo::CrtSRand(app.mRandomSeed);
        ScriptedGame game{&app, mDir.File("level.txt"), {}};
        app.mTree->mOnUpdate = [&] { game.OnUpdate(); };
        // The screen mode is the first thing in the stream, so the player has to call
        // ReadDemoScreenMode before it plays any input.
        app.DemoRecordScreenMode();

        struct Input {
            int atUpdate;
            UINT message;
            WPARAM w;
            LPARAM l;
        } script[] = {
            {0, WM_MOUSEMOVE, 0, MAKELPARAM(100, 100)},
            {2, WM_MOUSEMOVE, 0, MAKELPARAM(131, 90)},   // relative step
            {2, WM_LBUTTONDOWN, 0, MAKELPARAM(131, 90)},
            {4, WM_LBUTTONUP, 0, MAKELPARAM(163, 90)},   // 32 away: absolute
            {5, WM_RBUTTONDBLCLK, 0, MAKELPARAM(163, 90)},
            {5, WM_MBUTTONDOWN, 0, MAKELPARAM(160, 95)},
            {6, WM_MOUSEWHEEL, MAKEWPARAM(0, -240), 0},
            {25, WM_KEYDOWN, 'A', 0},                    // after a gap of 19 updates
            {25, WM_CHAR, 'a', 0},
            {26, WM_KEYUP, 'A', 0},
            {60, WM_KEYDOWN, VK_RETURN, 0},
        };
        for (const Input& input : script) {
            // Advances to the update the input belongs to. Inputs with the same number follow each
            // other with no update between them.
            while (app.mUpdateCount < input.atUpdate)
                app.TryUpdateFrame();
            SendMessageA(window, input.message, input.w, input.l);
            // Handles what the window procedure put off, so that the input is recorded at this
            // update and not a later one.
            app.ProcessDeferredMessages(false);
        }
        recordedCalls = app.mTree->mCalls;
        recordedLog = game.mLog;
        lastUpdate = app.mUpdateCount;
        ASSERT_TRUE(app.WriteDemoFile());
        app.mRecordingDemo = false;
        ReleaseCapture();
    }
    // The session's file and clipboard are gone before the replay: it must not look at them.
    std::remove(mDir.File("level.txt").c_str());
    Orvo::Platform::SetClipboardText("something else");

    TestApp app;
    Attach(app);
    app.mPlayingDemo = true;
    app.mLoaded = true;
    // The replay starts as though the loading hand-over had already been played. The hand-over
    // test at the end leaves this unset on purpose.
    app.mDemoLoadingCompleted = true;
    app.mDemoFileName = demoFile;
    std::string error;
    ASSERT_TRUE(app.ReadDemoFile(error)) << error;
    EXPECT_EQ(app.mRandomSeed, 12345u);
    Orvo::CrtSRand(app.mRandomSeed);
    app.ReadDemoScreenMode();
    EXPECT_FALSE(app.mWindowed);
    ScriptedGame game{&app, mDir.File("level.txt"), {}};
    app.mTree->mOnUpdate = [&] { game.OnUpdate(); };
    // The limit of 1000 is far above the recorded length: the replay has to stop by itself when
    // the stream runs out, which the next check confirms.
    RunPlayback(app, 1000);

    EXPECT_EQ(app.mUpdateCount, lastUpdate);
    // The live path moves the mouse before every button message, also to where it already is;
    // the stream keeps only real moves.
    std::vector<std::string> liveCalls;
    std::string lastMove;
    for (const std::string& call : recordedCalls) {
        // Searching backwards from position 0 only tests whether the call starts with this text. A
        // move is dropped when it equals the last move, even with other calls in between: the
        // button press at 131,90 repeats the move to 131,90, so the second one goes.
        if (call.rfind("MouseMove", 0) == 0) {
            if (call == lastMove)
                continue;
            lastMove = call;
        }
        liveCalls.push_back(call);
    }
    EXPECT_EQ(app.mTree->mCalls, liveCalls);
    EXPECT_EQ(game.mLog, recordedLog);
    // Two logs that both failed to read would also be equal, so these checks make sure that the
    // recording really got the content.
    EXPECT_NE(std::find(recordedLog.begin(), recordedLog.end(), "file 1 level one"), recordedLog.end());
    EXPECT_NE(std::find(recordedLog.begin(), recordedLog.end(), "clipboard pasted text"), recordedLog.end());
}

TEST_F(Demo, RecordLayoutOfPaddingMouseStepsAndRightDoubleClick)
{
    TestApp app;
    HWND window = Attach(app);
    app.mRecordingDemo = true;
    app.mMouseIn = true;
    // The first record comes 40 updates after the start, but the distance field has four bits and
    // ends at 15. Two padding records of 15 cover 30, and the remaining 10 goes into the first
    // real record.
    app.mUpdateCount = 40;
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(31, 0));
    SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(63, 0));
    SendMessageA(window, WM_RBUTTONDBLCLK, 0, MAKELPARAM(63, 0));
    app.ProcessDeferredMessages(false);
    app.mRecordingDemo = false;
    ReleaseCapture();

    Orvo::Buffer& b = app.mDemoBuffer;
    // Reads the stream back from its first bit. No screen mode was recorded in this test, so the
    // padding comes first.
    b.mReadBitPos = 0;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // A padding record is the distance 15, a 0 bit for a command, and command 31 in five bits.
        EXPECT_EQ(b.ReadNumBits(4, false), 15);
        EXPECT_EQ(b.ReadNumBits(1, false), 0);
        EXPECT_EQ(b.ReadNumBits(5, false), 31);
    }
    // A step of exactly 31 is relative.
    EXPECT_EQ(b.ReadNumBits(4, false), 10);
    EXPECT_EQ(b.ReadNumBits(2, false), 1);
    // Six signed bits reach from -32 to 31, so a step of 31 still fits.
    EXPECT_EQ(b.ReadNumBits(6, true), 31);
    EXPECT_EQ(b.ReadNumBits(6, true), 0);
    // 32 is absolute.
    EXPECT_EQ(b.ReadNumBits(4, false), 0);
    // One bit for a command and five for its number, all zero, introduce an absolute position with
    // 12 bits for each coordinate.
    EXPECT_EQ(b.ReadNumBits(6, false), 0);
    EXPECT_EQ(b.ReadNumBits(12, false), 63);
    EXPECT_EQ(b.ReadNumBits(12, false), 0);
    // The right double click is stored as 6 and comes back as -2.
    EXPECT_EQ(b.ReadNumBits(4, false), 0);
    EXPECT_EQ(b.ReadNumBits(2, false), 3);
    EXPECT_EQ(b.ReadNumBits(1, false), 1);
    // Remembered so that the same three bits can be read twice: 110 is 6 without a sign and 6 - 8
    // = -2 with one.
    int raw = b.mReadBitPos;
    EXPECT_EQ(b.ReadNumBits(3, false), 6);
    b.mReadBitPos = raw;
    EXPECT_EQ(b.ReadNumBits(3, true), -2);
}

namespace {

// Lowest byte first; each cast keeps only the low eight bits, so 0x12345678 becomes 78 56 34 12.
std::vector<uint8_t> Le32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// Builds file bytes by hand, without the application's own buffer, so that a mistake shared by its
// writer and reader still shows up. Each call returns the object itself so that fields can be
// chained in file order.
struct DemoBytes {
    std::vector<uint8_t> bytes;
    DemoBytes& U32(uint32_t v)
    {
        auto b = Le32(v);
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
    DemoBytes& Text(const std::string& t)
    {
        // Two bytes of length, low byte first, then the characters without a terminating zero.
        bytes.push_back(uint8_t(t.size()));
        bytes.push_back(uint8_t(t.size() >> 8));
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    DemoBytes& Raw(std::vector<uint8_t> b)
    {
        bytes.insert(bytes.end(), b.begin(), b.end());
        return *this;
    }
};

std::vector<uint8_t> Header(uint32_t version, const std::string& text)
{
    // The field after the version is the random seed; the accepted cases below expect 77 back.
    return DemoBytes().U32(0x42BEEF78).U32(version).U32(77).Text(text).bytes;
}

} // namespace

TEST_F(Demo, CorruptOrTruncatedDemoFilesAreRefusedWithTheirMessage)
{
    const std::string invalid = "Invalid demo file.";
    // Takes both parts by value and returns the extended first one, so header and tail can be
    // passed as temporaries.
    auto one = [](std::vector<uint8_t> head, std::vector<uint8_t> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // A marker block with one marker "a" at update 5.
    std::vector<uint8_t> markers = DemoBytes().U32(1).Text("a").U32(5).bytes;
    // After the header, version 2 has the marker block's length, the marker count, the markers,
    // the total updates and the stream. In the row with the name past the block, the six bytes
    // hold the count and a name length of 200, leaving no room for the name. Version 1 goes
    // straight from the text to the total.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        std::string error;
    } cases[] = {
        {"empty", {}, false, invalid},
        {"short magic", {0x78, 0xEF}, false, invalid},
        {"wrong magic", DemoBytes().U32(0x12345678).U32(2).U32(1).Text("1.0").U32(0).U32(9).U32(0).bytes, false, invalid},
        {"cut in seed", DemoBytes().U32(0x42BEEF78).U32(2).bytes, false, invalid},
        {"cut in version text", DemoBytes().U32(0x42BEEF78).U32(2).U32(1).Raw({3, 0, '1'}).bytes, false, invalid},
        {"other version", one(Header(2, "1.1"), DemoBytes().U32(4).U32(0).U32(9).U32(0).bytes), false,
         "This demo file appears to be for '1.1'"},
        {"marker block longer than the file", one(Header(2, "1.0"), DemoBytes().U32(1000).U32(0).bytes), false, invalid},
        {"negative marker block", one(Header(2, "1.0"), DemoBytes().U32(0xFFFFFFF0).U32(0).U32(0).bytes), false, invalid},
        {"marker count past the block", one(Header(2, "1.0"), DemoBytes().U32(4).U32(3).U32(9).U32(0).bytes), false,
         invalid},
        {"huge marker count", one(Header(2, "1.0"), DemoBytes().U32(4).U32(0x7FFFFFFF).U32(9).U32(0).bytes), false,
         invalid},
        {"marker name past the block", one(Header(2, "1.0"), DemoBytes().U32(6).U32(1).Raw({200, 0}).U32(9).U32(0).bytes),
         false, invalid},
        {"no stream bytes", one(Header(2, "1.0"), DemoBytes().U32(4).U32(0).U32(9).bytes), false, invalid},
        {"one stream byte", one(Header(2, "1.0"), DemoBytes().U32(4).U32(0).U32(9).Raw({0}).bytes), true, ""},
        {"no total", one(Header(2, "1.0"), DemoBytes().U32(4).U32(0).bytes), false, invalid},
        {"good with marker",
         one(Header(2, "1.0"), DemoBytes().U32(uint32_t(markers.size())).Raw(markers).U32(9).Raw({1, 2, 3, 4, 5}).bytes),
         true, ""},
        {"version one has no marker block", one(Header(1, "1.0"), DemoBytes().U32(9).Raw({0}).bytes), true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new application for each case, so values from an accepted file cannot make a later
        // check pass.
        TestApp app;
        std::string error;
        EXPECT_EQ(app.ParseDemoFile(c.bytes.data(), c.bytes.size(), error), c.ok);
        EXPECT_EQ(error, c.error);
        if (c.ok) {
            EXPECT_EQ(app.mDemoTotalUpdates, 9);
            EXPECT_EQ(app.mRandomSeed, 77u);
        }
    }

    TestApp app;
    // A file that cannot be found gets a message of its own with the path, distinct from the one
    // for damaged content.
    app.mDemoFileName = mDir.File("nowhere.dmo");
    std::string error;
    EXPECT_FALSE(app.ReadDemoFile(error));
    EXPECT_EQ(error, "Demo file not found: " + app.mDemoFileName);
}

TEST_F(Demo, WrittenFileHasTheDocumentedLayoutAndReadsBack)
{
    TestApp app;
    app.mRecordingDemo = true;
    app.mDemoFileName = mDir.File("layout.dmo");
    app.mRandomSeed = 0xA1B2C3D4;
    // Added while the update count is still 0, which is why the expected marker carries 0 while
    // the total is 3.
    app.AddDemoMarker("start");
    app.mUpdateCount = 3;
    app.WriteDemoCommand(Orvo::OrvoAppBase::kDemoKeyDown);
    app.mDemoBuffer.WriteNumBits(65, 8);
    ASSERT_TRUE(app.WriteDemoFile());
    std::string bytes = mDir.Read("layout.dmo");
    std::vector<uint8_t> expected = DemoBytes()
                                        .U32(0x42BEEF78)
                                        .U32(2)
                                        .U32(0xA1B2C3D4)
                                        .Text("1.0")
                                        .U32(4 + 2 + 5 + 4)
                                        .U32(1)
                                        .Text("start")
                                        .U32(0)
                                        .U32(3)
                                        .bytes;
    // Fatal, because the next line takes that many bytes from the start of the file and must not
    // run past its end.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(expected.size())), expected);
    // The record takes 4 bits of distance, 1 bit of kind, 5 bits of command and 8 bits of key,
    // which round up to 3 bytes.
    EXPECT_EQ(bytes.size(), expected.size() + 3); // 18 bits of record
    // After a successful write no temporary file may be left beside the recording.
    EXPECT_FALSE(std::ifstream(mDir.File("layout.dmo.tmp")).good());

    TestApp player;
    player.mDemoFileName = app.mDemoFileName;
    std::string error;
    ASSERT_TRUE(player.ReadDemoFile(error)) << error;
    ASSERT_EQ(player.mDemoMarkers.size(), 1u);
    EXPECT_EQ(player.mDemoMarkers.front().first, "start");
    EXPECT_EQ(player.mDemoTotalUpdates, 3);
}

// A numbered recording goes to the data folder, which nothing else may have made yet on a fresh
// machine: the recording makes it rather than being lost.
TEST_F(Demo, RecordingIntoAFolderNotYetMadeMakesIt)
{
    TestApp app;
    app.mRecordingDemo = true;
    // Neither of the two folder levels exists yet, so the whole chain has to be created.
    app.mDemoFileName = mDir.File("fresh/data/orvoapp1.dmo");
    app.mUpdateCount = 5;
    app.WriteDemoCommand(Orvo::OrvoAppBase::kDemoKeyDown);
    app.mDemoBuffer.WriteNumBits(65, 8);
    ASSERT_TRUE(app.WriteDemoFile());
    TestApp player;
    player.mDemoFileName = app.mDemoFileName;
    std::string error;
    ASSERT_TRUE(player.ReadDemoFile(error)) << error;
    EXPECT_EQ(player.mDemoTotalUpdates, 5);
}

TEST_F(Demo, ServicesReplayMissingAndEmptyFilesAndStopAfterAClose)
{
    mDir.Write("empty.txt", "");
    TestApp recorder;
    recorder.mRecordingDemo = true;
    Orvo::Buffer b;
    // These calls fix the order of the stream: missing file, empty file, number, write. The player
    // below has to ask in the same order.
    EXPECT_FALSE(recorder.ReadFileToBuffer(mDir.File("missing.txt"), b, false));
    EXPECT_TRUE(recorder.ReadFileToBuffer(mDir.File("empty.txt"), b, false));
    int number = 42;
    recorder.DemoSyncInt(number);
    EXPECT_TRUE(recorder.WriteBytesToFile(mDir.File("sub/out.bin"), "xy", 2));
    EXPECT_EQ(mDir.Read("sub/out.bin"), "xy");
    recorder.mRecordingDemo = false;

    TestApp player;
    player.mPlayingDemo = true;
    // The recorded bytes are handed over directly, without a file header. The player's own read
    // position is still 0, so it starts at the first record.
    player.mDemoBuffer.SetData(std::vector<uint8_t>(recorder.mDemoBuffer.mData));
    // The disk now says the opposite of the recording: the file that was missing exists and the
    // written one is gone. Right answers can therefore only come from the stream.
    mDir.Write("missing.txt", "now here");
    std::remove(mDir.File("sub/out.bin").c_str());
    Orvo::Buffer out;
    // Filled beforehand so that reading the empty file has to clear the buffer, not merely leave
    // it untouched.
    out.WriteLong(99);
    EXPECT_FALSE(player.ReadFileToBuffer(mDir.File("missing.txt"), out, false));
    EXPECT_TRUE(player.ReadFileToBuffer(mDir.File("empty.txt"), out, false));
    EXPECT_EQ(out.GetDataLen(), 0);
    int replayed = 0;
    player.DemoSyncInt(replayed);
    EXPECT_EQ(replayed, 42);
    // Playback reports the recorded success but leaves the disk alone, so replaying a session does
    // not overwrite files. Erasing below behaves the same way.
    EXPECT_TRUE(player.WriteBytesToFile(mDir.File("sub/out.bin"), "zz", 2));
    EXPECT_FALSE(std::ifstream(mDir.File("sub/out.bin")).good());
    EXPECT_TRUE(player.EraseFile(mDir.File("empty.txt")));
    EXPECT_TRUE(std::ifstream(mDir.File("empty.txt")).good());

    // Past a close the stream is not read any more.
    player.mClosedByWindow = true;
    // The position is compared at the end, because the fixed answers after a close must not
    // consume any of the stream.
    int before = player.mDemoBuffer.mReadBitPos;
    EXPECT_TRUE(player.FileExists(mDir.File("nothing")));
    EXPECT_FALSE(player.ReadFileToBuffer(mDir.File("empty.txt"), out, false));
    EXPECT_EQ(player.GetClipboardText(), "");
    EXPECT_EQ(player.mDemoBuffer.mReadBitPos, before);
}

TEST_F(Demo, HandleWaitsReplayAtTheUpdateTheyWereSeenSignalled)
{
    // Recording: two handles; the second is seen signalled at update 5, the first at update 9.
    TestApp recorder;
    recorder.mRecordingDemo = true;
    // Manual-reset events, not yet signalled: once set, they stay set, so checking one does not
    // change its state.
    HANDLE first = CreateEventA(nullptr, true, false, nullptr);
    HANDLE second = CreateEventA(nullptr, true, false, nullptr);
    recorder.DemoRegisterHandle(first);
    recorder.DemoRegisterHandle(second);
    // Registering a handle again keeps id 0 but still uses up a number, so three calls leave the
    // counter at 3. The player repeats all three calls so that its ids match the recorded ones.
    recorder.DemoRegisterHandle(first); // keeps its id; the counter moves on
    EXPECT_EQ(recorder.mDemoHandleIds[first], 0);
    EXPECT_EQ(recorder.mDemoHandleIds[second], 1);
    EXPECT_EQ(recorder.mDemoNextHandleId, 3);
    std::vector<std::string> seen;
    for (int update = 1; update <= 10; ++update) {
        recorder.mUpdateCount = update;
        if (update == 5)
            SetEvent(second);
        if (update == 9)
            SetEvent(first);
        // Once a handle has been seen signalled its id is removed, so the count is checked first
        // and the handle is not waited on again.
        for (HANDLE h : {first, second})
            if (recorder.mDemoHandleIds.count(h) && recorder.DemoWaitForHandle(h))
                seen.push_back((h == first ? "first@" : "second@") + std::to_string(update));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"second@5", "first@9"}));
    EXPECT_TRUE(recorder.mDemoHandleIds.empty()) << "a handle seen signalled is forgotten";
    recorder.mRecordingDemo = false;

    // Playback: the events are set from the start, yet each counts as signalled only at its
    // recorded update; a wait for the other handle leaves the record alone. Closing the window
    // during playback changes nothing here: the handle waits go on reading the stream.
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "window closed during playback" : "window open");
        TestApp player;
        player.mPlayingDemo = true;
        player.mClosedByWindow = closed;
        player.mDemoBuffer.SetData(std::vector<uint8_t>(recorder.mDemoBuffer.mData));
        // Both events are signalled from the start. If the player looked at the real state, both
        // would show up at update 1 instead of at 5 and 9.
        HANDLE a = CreateEventA(nullptr, true, true, nullptr);
        HANDLE b = CreateEventA(nullptr, true, true, nullptr);
        player.DemoRegisterHandle(a);
        player.DemoRegisterHandle(b);
        player.DemoRegisterHandle(a);
        std::vector<std::string> replayed;
        for (int update = 1; update <= 10; ++update) {
            player.mUpdateCount = update;
            for (HANDLE h : {a, b})
                if (player.mDemoHandleIds.count(h) && player.DemoWaitForHandle(h))
                    replayed.push_back((h == a ? "first@" : "second@") + std::to_string(update));
        }
        EXPECT_EQ(replayed, seen);
        // Both recorded waits have been used up and nothing remains unread.
        EXPECT_TRUE(player.DemoStreamAtEnd());

        // A blocking wait forgets the handle's id in either run.
        HANDLE c = CreateEventA(nullptr, false, true, nullptr);
        player.DemoRegisterHandle(c);
        EXPECT_EQ(player.DemoBlockingWait(c), WAIT_OBJECT_0);
        EXPECT_EQ(player.mDemoHandleIds.count(c), 0u);
        EXPECT_EQ(WaitForSingleObject(c, 0), WAIT_TIMEOUT) << "an auto-reset event is reset by the wait";
        for (HANDLE h : {a, b, c})
            EXPECT_TRUE(CloseHandle(h));
        // A closed handle makes the wait fail, which shows that the event is really gone.
        EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_FAILED);
    }
    for (HANDLE h : {first, second})
        EXPECT_TRUE(CloseHandle(h));
}

TEST_F(Demo, CorruptStreamLengthsReadAsNothing)
{
    // A file-contents record whose length runs far past the stream.
    TestApp player;
    player.mPlayingDemo = true;
    Orvo::Buffer stream;
    // The record starts with distance 0, the bit for a command and the command number. The single
    // bit after them says that the file was found, and the 32-bit length that follows has only one
    // byte behind it.
    stream.WriteNumBits(0, 4);
    stream.WriteNumBits(0, 1);
    stream.WriteNumBits(Orvo::OrvoAppBase::kDemoFileContents, 5);
    stream.WriteNumBits(1, 1);
    stream.WriteLong(0x7FFFFFF0);
    stream.WriteByte(1);
    player.mDemoBuffer.SetData(stream.mData);
    Orvo::Buffer out;
    // The found bit still counts, so the call succeeds, but the length cannot be met and the
    // content stays empty.
    EXPECT_TRUE(player.ReadFileToBuffer("x", out, false));
    EXPECT_EQ(out.GetDataLen(), 0);
    // The stream is used up: the replay holds at the last update instead of inventing records.
    EXPECT_TRUE(player.ReadDemoRecordHeader());
    EXPECT_FALSE(player.mDemoIsInputRecord);
    EXPECT_EQ(player.mDemoCommand, Orvo::OrvoAppBase::kDemoPadding);
}

TEST_F(Demo, PlaybackCharactersSteerSpeedJumpsAndPause)
{
    struct Case {
        char ch;
        double multiplier;
        int jumpTarget;
        bool paused;
    } cases[] = {
        {'+', 1.5, 0, false}, {'-', 1 / 1.5, 0, false}, {'=', 1.0, 0, false}, {'0', 1.0, 20000, false},
        {'9', 1.0, 19500, false}, {'4', 1.0, 8000, false},  {'n', 1.0, 101, false}, {'P', 1.0, 0, true},
    };
    // With 20000 updates in all, 4 jumps to four tenths, 8000, and 0 to the very end, while 9 goes
    // to 19500 and not to 18000. The letter n asks for the update after the current one, 101.
    // Minus divides by the same 1.5 that plus multiplies by, so the two cancel out.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ch);
        TestApp app;
        app.mDemoTotalUpdates = 20000;
        app.mUpdateCount = 100;
        app.DemoPlaybackChar(c.ch);
        EXPECT_DOUBLE_EQ(app.mUpdateMultiplier, c.multiplier);
        EXPECT_EQ(app.mDemoJumpTarget, c.jumpTarget);
        EXPECT_EQ(app.mPaused, c.paused);
    }
}

namespace {

// A display whose presented frame is one pixel row holding the update it was presented at.
class FrameDisplay : public AppTest::ScriptedDisplay {
public:
    // Points at the application's own counter, so the display sees the current update without
    // being told. It must be set before the first Redraw, which reads through it.
    const int* mUpdate = nullptr;
    // Stays at -1 until something has been drawn, and until then there is no frame to hand out.
    int mShown = -1;
    bool Redraw(const Orvo::AppRect* dirty) override
    {
        mShown = *mUpdate;
        return ScriptedDisplay::Redraw(dirty);
    }
    bool GetPresentedFrame(std::vector<uint32_t>& argb, int& width, int& height) override
    {
        if (mShown < 0)
            return false;
        width = 2;
        height = 1;
        // The update number sits in the lowest byte, which is blue, so it can be recovered from
        // the written picture as long as it stays below 256.
        argb = {0xFF000000u | uint32_t(mShown), 0xFFFFFFFFu};
        return true;
    }
};

} // namespace

TEST_F(Demo, PlaybackWritesTheFirstFramePresentedAtEachMarkerAndHooksSeeEveryStep)
{
    // Markers as the walkthrough recorder leaves them; one name that must not become a path.
    std::string demoFile = mDir.File("marked.dmo");
    {
        TestApp app;
        Attach(app);
        app.mLoaded = true;
        app.mRecordingDemo = true;
        app.mDemoFileName = demoFile;
        int updates = 0;
        // Runs after each update, so a marker added here carries the number of the update that has
        // just finished. The count of 20 below shows that the hook runs once per update.
        app.mAfterUpdateHook = [&] {
            ++updates;
            if (app.mUpdateCount == 5)
                app.AddDemoMarker("shore");
            if (app.mUpdateCount == 9)
                app.AddDemoMarker("../escape");
            if (app.mUpdateCount == 12)
                app.AddDemoMarker("cabin-desk_2");
        };
        app.DemoRecordScreenMode();
        while (app.mUpdateCount < 20)
            app.TryUpdateFrame();
        EXPECT_EQ(updates, 20);
        // A last record, so the replay runs up to it.
        app.WriteDemoCommand(Orvo::OrvoAppBase::kDemoKeyDown);
        app.mDemoBuffer.WriteNumBits(65, 8);
        ASSERT_TRUE(app.WriteDemoFile());
        app.mRecordingDemo = false;
    }

    TestApp app;
    Attach(app);
    auto* display = new FrameDisplay();
    display->mUpdate = &app.mUpdateCount;
    app.mDDInterface = display;
    app.mPlayingDemo = true;
    app.mLoaded = true;
    app.mDemoLoadingCompleted = true;
    app.mDemoFileName = demoFile;
    // The folder where the marker pictures are written; the names come from the demo file, which
    // is why one of them tries to climb out of it.
    app.mDemoFrameFolder = mDir.Path();
    std::string error;
    ASSERT_TRUE(app.ReadDemoFile(error)) << error;
    app.ReadDemoScreenMode();
    int presents = 0;
    app.mAfterPresentHook = [&] { ++presents; };
    // A frame every third update, so the marker at 5 is seen at 6 and the one at 12 at 12.
    for (int step = 0; step < 40 && app.mUpdateCount < 20; ++step) {
        app.PlayDemoInput();
        app.TryUpdateFrame();
        if (app.mUpdateCount % 3 == 0) {
            // Asks for a presentation even if nothing has changed, since otherwise an unchanged
            // picture might not reach the display.
            app.mForcePresent = true;
            app.DrawFrame();
        }
    }
    EXPECT_GT(presents, 3);
    auto frameOf = [&](const std::string& name) {
        std::string bytes = mDir.Read(name);
        const std::string header = "P6\n2 1\n255\n";
        // Two pixels of three bytes follow the header, so any other length or header gives -1, a
        // value no update has.
        if (bytes.size() != header.size() + 6 || bytes.compare(0, header.size(), header) != 0)
            return -1;
        // The third byte of the first pixel is its blue part, where the display put the update
        // number.
        return int(uint8_t(bytes[header.size() + 2]));
    };
    EXPECT_EQ(frameOf("shore.ppm"), 6);
    EXPECT_EQ(frameOf("cabin-desk_2.ppm"), 12);
    // Checked outside the folder and inside it: the name must be refused altogether, not shortened
    // to its last part.
    EXPECT_FALSE(std::ifstream(mDir.Path() + "/../escape.ppm").good());
    EXPECT_FALSE(std::ifstream(mDir.File("escape.ppm")).good());
}

namespace {

// A tree whose mapping halves the window's points, as a picture shown at twice its size would.
class ScaledTree : public AppTest::RecordingTree {
public:
    // The coordinates are changed in place, so the caller goes on with the mapped point: 400,300
    // becomes 200,150.
    void MapMousePoint(int& x, int& y) override
    {
        x /= 2;
        y /= 2;
    }
};

} // namespace

TEST_F(Demo, RecordedMouseIsTheGamesPointSoAReplayInAnotherWindowMeetsIt)
{
    std::string demoFile = mDir.File("scaled.dmo");
    std::vector<std::string> live;
    {
        TestApp app;
        auto* tree = new ScaledTree();
        // Has to be in place before the messages are sent, because the mapping is applied to live
        // mouse input.
        app.SetWidgetManager(tree);
        HWND window = Attach(app);
        app.mLoaded = true;
        app.mRecordingDemo = true;
        app.mDemoFileName = demoFile;
        app.DemoRecordScreenMode();
        app.TryUpdateFrame();
        SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(400, 300));
        SendMessageA(window, WM_LBUTTONDOWN, 0, MAKELPARAM(400, 300));
        SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(420, 310));
        app.ProcessDeferredMessages(false);
        app.TryUpdateFrame();
        // A closing record, so that the replay has something to run up to after the mouse input.
        app.WriteDemoCommand(Orvo::OrvoAppBase::kDemoKeyDown);
        app.mDemoBuffer.WriteNumBits(65, 8);
        live = tree->mCalls;
        ASSERT_TRUE(app.WriteDemoFile());
        app.mRecordingDemo = false;
        ReleaseCapture();
    }
    // Makes sure that the live game saw the halved point; otherwise the replay would be compared
    // with something that never happened.
    ASSERT_NE(std::find(live.begin(), live.end(), "MouseDown 200 150 1"), live.end());

    // The replay's window maps nothing: the game must still get the points it got live.
    TestApp app;
    Attach(app);
    app.mPlayingDemo = true;
    app.mLoaded = true;
    app.mDemoLoadingCompleted = true;
    app.mDemoFileName = demoFile;
    std::string error;
    ASSERT_TRUE(app.ReadDemoFile(error)) << error;
    app.ReadDemoScreenMode();
    RunPlayback(app, 5);
    std::vector<std::string> replayed;
    // Keeps only the mouse calls, so other tree calls do not matter for the comparison. If the
    // recording held window points, 400 and 300 would turn up here.
    for (const std::string& call : app.mTree->mCalls)
        if (call.rfind("Mouse", 0) == 0)
            replayed.push_back(call);
    EXPECT_EQ(replayed, (std::vector<std::string>{"MouseMove 200 150", "MouseDown 200 150 1", "MouseMove 210 155",
                                                  "MouseUp 210 155 1"}));
}

namespace {

// A game whose hand-over runs updates of its own, as the title screen finishing does.
class UpdatingHandOverApp : public TestApp {
public:
    // Stays at -1 as long as no hand-over has happened.
    int mHandOverAt = -1;
    void LoadingThreadCompleted() override
    {
        TestApp::LoadingThreadCompleted();
        // Taken before the extra updates run, so it names the update at which the hand-over began.
        mHandOverAt = mUpdateCount;
        for (int i = 0; i < 4; ++i)
            UpdateFrame();
    }
};

} // namespace

TEST_F(Demo, ReplayHandsOverAtTheUpdateTheRecordingDidWhenTheHandOverRunsUpdates)
{
    std::string demoFile = mDir.File("handover.dmo");
    int recordedAt = -1;
    {
        UpdatingHandOverApp app;
        Attach(app);
        app.mRecordingDemo = true;
        app.mDemoFileName = demoFile;
        app.DemoRecordScreenMode();
        // Both flags are set by hand, so the application finds loading finished without a loading
        // thread and its uncertain timing.
        app.mLoadingThreadStarted = true;
        app.mLoadingThreadCompleted = true;
        while (app.mUpdateCount < 10)
            app.TryUpdateFrame();
        recordedAt = app.mHandOverAt;
        app.WriteDemoCommand(Orvo::OrvoAppBase::kDemoKeyDown);
        app.mDemoBuffer.WriteNumBits(65, 8);
        ASSERT_TRUE(app.WriteDemoFile());
        app.mRecordingDemo = false;
    }
    // The recorder hands over before its first update, and the player has to do so at the same
    // point.
    ASSERT_EQ(recordedAt, 0);

    UpdatingHandOverApp app;
    Attach(app);
    app.mPlayingDemo = true;
    app.mDemoFileName = demoFile;
    std::string error;
    ASSERT_TRUE(app.ReadDemoFile(error)) << error;
    app.ReadDemoScreenMode();
    // The player also finds loading finished from the start, but it has to follow the recorded
    // hand-over. Neither mLoaded nor mDemoLoadingCompleted is set here, unlike in the other
    // replays, because that step is what is being tested.
    app.mLoadingThreadStarted = true;
    app.mLoadingThreadCompleted = true;
    RunPlayback(app, 10);
    // The updates run inside the hand-over must not start it a second time.
    EXPECT_EQ(app.mLoadingCompletedCalls, 1);
    EXPECT_EQ(app.mHandOverAt, recordedAt);
}

}  // namespace DemoTest
