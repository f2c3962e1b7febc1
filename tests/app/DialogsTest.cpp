// The dialog registry through a scripted tree, message boxes and web addresses on the headless
// back end, and the volume and mute tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "AppTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

namespace DialogsTest {

using namespace Orvo;

namespace {

// Stands in for a dialog of the widget layer; the application only passes its pointer around.
struct FakeDialog {
    int id;
    bool modal;
    // Zero marks a dialog that has no size yet. The registry reads it through GetDialogWidth and
    // sends a resize for zero, while a preset such as 300 is left alone.
    int width = 0;
    int result = 0;
};

// A tree that makes fake dialogs and logs what the application asks of it.
class DialogTree : public AppTest::RecordingTree {
public:
    // Set to false, this makes NewDialog log the request and then return null, which imitates a
    // factory that has no dialog to offer.
    bool mMakesDialogs = true;
    // Holds the fakes that have not been deleted yet, keyed by the pointer the application sees.
    // DeleteWidget takes an entry out before freeing it, so the destructor frees only what is
    // left.
    std::map<Widget*, FakeDialog*> mMade;

    ~DialogTree() override
    {
        for (auto& entry : mMade)
            delete entry.second;
    }
    // The application's Dialog and Widget pointers are really FakeDialog addresses. That works
    // because this tree answers the questions about them itself, including AsWidget, so the casts
    // merely turn the address back into its true type.
    static FakeDialog* Fake(Dialog* d) { return reinterpret_cast<FakeDialog*>(d); }
    static Widget* W(FakeDialog* d) { return reinterpret_cast<Widget*>(d); }
    FakeDialog* Of(Widget* w) { return reinterpret_cast<FakeDialog*>(w); }

    Dialog* NewDialog(int id, bool isModal, const std::string& header, const std::string&, const std::string&,
                      int buttonMode) override
    {
        // Logged ahead of the null return, so a refused request still shows up as, for example,
        // "New 9 H 1".
        mCalls.push_back("New " + std::to_string(id) + " " + header + " " + std::to_string(buttonMode));
        if (!mMakesDialogs)
            return nullptr;
        FakeDialog* d = new FakeDialog{id, isModal};
        mMade[W(d)] = d;
        return reinterpret_cast<Dialog*>(d);
    }
    Widget* AsWidget(Dialog* d) override { return reinterpret_cast<Widget*>(d); }
    int GetDialogId(Dialog* d) override { return Fake(d)->id; }
    bool IsDialogModal(Dialog* d) override { return Fake(d)->modal; }
    int GetDialogWidth(Dialog* d) override { return Fake(d)->width; }
    // Ties the height to the width offered, so the expected calls also show which width was asked
    // about: 640 gives 160.
    int GetDialogPreferredHeight(Dialog*, int width) override { return width / 4; }
    int GetDialogResult(Dialog* d) override { return Fake(d)->result; }
    void SetDialogResult(Dialog* d, int r) override
    {
        // Logged so that a test can tell a result written by the application from one the test put
        // straight into the fake.
        mCalls.push_back("Result " + std::to_string(Fake(d)->id) + " " + std::to_string(r));
        Fake(d)->result = r;
    }
    void ResizeWidget(Widget* w, int x, int y, int width, int height) override
    {
        // Keeping the width makes the dialog count as sized from here on, since GetDialogWidth
        // reads the same field.
        Of(w)->width = width;
        mCalls.push_back("Resize " + std::to_string(Of(w)->id) + " " + std::to_string(x) + "," + std::to_string(y) +
                         "," + std::to_string(width) + "," + std::to_string(height));
    }
    void AddWidget(Widget* w) override { mCalls.push_back("Add " + std::to_string(Of(w)->id)); }
    void RemoveWidget(Widget* w) override { mCalls.push_back("Remove " + std::to_string(Of(w)->id)); }
    void PushModalDefault(Widget* w) override { mCalls.push_back("PushModal " + std::to_string(Of(w)->id)); }
    void PopModal(Widget* w) override { mCalls.push_back("PopModal " + std::to_string(Of(w)->id)); }
    void DeleteWidget(Widget* w) override
    {
        // The id is read from the fake, so the log entry has to be written before the object is
        // freed.
        mCalls.push_back("Delete " + std::to_string(Of(w)->id));
        // The entry must go before the fake is freed, or the tree's destructor would delete the
        // same object a second time.
        mMade.erase(w);
        delete Of(w);
    }
};

// An application whose observable effects end up in two logs. Widget calls and the modal hooks
// share the tree's log, so their relative order can be checked; button, address, screen saver and
// shutdown events go to mEvents.
class DialogApp : public OrvoAppBase {
public:
    DialogTree* mTree = new DialogTree();
    std::vector<std::string> mEvents;

    DialogApp()
    {
        SetWidgetManager(mTree);
        // The expected resize "320,160,640,160" depends on this size: 640 is half of 1280, 320 a
        // quarter of it, and the top edge 160 is a fifth of 800. The height 160 comes from the
        // tree's width / 4.
        mWidth = 1280;
        mHeight = 800;
    }
    void OnModalOpen() override { mTree->mCalls.push_back("OnModalOpen"); }
    void OnModalClose() override { mTree->mCalls.push_back("OnModalClose"); }
    void OnButtonDown(int id) override { mEvents.push_back("Down " + std::to_string(id)); }
    void OnButtonClick(int id) override { mEvents.push_back("Click " + std::to_string(id)); }
    void LogScreenSaverError(const std::string& text) override { mEvents.push_back("Log " + text); }
    void OnOpenURLFailed(const std::string& url) override
    {
        // Records the address first and then runs the base handling, so the test sees the report
        // without replacing what the application does about it.
        mEvents.push_back("Failed " + url);
        OrvoAppBase::OnOpenURLFailed(url);
    }
    // Only notes the request and does not call the base, so a test can go on using the application
    // after a shutdown was asked for.
    void Shutdown() override { mEvents.push_back("Shutdown"); }
    // Joins the logged calls with "; " into one string and empties the log. Each check therefore
    // covers just what happened since the previous call, and calling it without using the result
    // discards setup noise.
    std::string Calls()
    {
        std::string all;
        for (const std::string& c : mTree->mCalls)
            all += (all.empty() ? "" : "; ") + c;
        mTree->mCalls.clear();
        return all;
    }
};

// One fixture shared through aliases: each alias gives its tests a suite name of their own while
// the same headless start runs before every test.
struct Headless : ::testing::Test {
    void SetUp() override { AppTest::StartHeadless(); }
};

using AppDialogRegistry = Headless;

} // namespace

// Covers both ways into the registry. DoDialog asks the tree for a dialog and then adds it;
// AddDialog takes one that exists already, so no "New" entry appears. Only a modal dialog gets
// PushModal, followed by the OnModalOpen hook.
TEST_F(AppDialogRegistry, AddingPlacesUnsizedDialogsAndMakesModalOnesModal)
{
    struct Case {
        const char* name;
        bool modal;
        // Zero also selects the route: such a case goes through DoDialog, while a non-zero width
        // builds the fake by hand and passes it to AddDialog.
        int presetWidth;
        const char* calls;
    } cases[] = {
        {"modal, unsized", true, 0, "New 7 Head 2; Add 7; Resize 7 320,160,640,160; PushModal 7; OnModalOpen"},
        {"modeless, unsized", false, 0, "New 7 Head 2; Add 7; Resize 7 320,160,640,160"},
        {"modal, already sized", true, 300, "Add 7; PushModal 7; OnModalOpen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogApp app;
        if (c.presetWidth == 0) {
            Dialog* d = app.DoDialog(7, c.modal, "Head", "body", "", 2);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(app.GetDialog(7), d);
        } else {
            FakeDialog* fake = new FakeDialog{7, c.modal, c.presetWidth};
            // A hand-made fake is entered in the tree's map just as NewDialog would do it, so that
            // the tree frees it later.
            app.mTree->mMade[DialogTree::W(fake)] = fake;
            app.AddDialog(reinterpret_cast<Dialog*>(fake));
        }
        EXPECT_EQ(app.Calls(), c.calls);
        EXPECT_EQ(app.GetDialogCount(), 1);
        // The id lookup and the ordered list are separate containers, so both have to show the
        // single dialog.
        EXPECT_EQ(app.mDialogList.size(), 1u);
    }
}

// Killing takes the dialog out of the registry at once but leaves the object alive until
// ProcessSafeDeletes. Code still running inside a dialog's own callback can therefore finish
// before the memory goes.
TEST_F(AppDialogRegistry, KillingUnregistersRemovesUnblocksAndDeletesAfterTheStep)
{
    struct Case {
        const char* name;
        bool modal;
        bool removeWidget, deleteWidget;
        // A value of -1 stands for a dialog nobody has answered. In the modeless case the kill
        // turns it into 0 before removal, whereas results such as 5 or 1000 are left as they are.
        int result;
        const char* calls;
        // What ProcessSafeDeletes adds to the log. It is empty when deleteWidget is false, because
        // the widget then stays in the tree's hands.
        const char* afterStep;
    } cases[] = {
        {"modal", true, true, true, 1000, "Remove 3; OnModalClose; PopModal 3", "Delete 3"},
        {"modeless, no result yet", false, true, true, -1, "Result 3 0; Remove 3", "Delete 3"},
        {"delete only still removes", false, false, true, 5, "Remove 3", "Delete 3"},
        {"kept in the tree", true, false, false, 5, "OnModalClose; PopModal 3", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogApp app;
        Dialog* d = app.DoDialog(3, c.modal, "", "", "", 0);
        DialogTree::Fake(d)->result = c.result;
        // Drops the entries written while the dialog was created, so the next comparison sees the
        // kill alone.
        app.Calls();
        EXPECT_TRUE(app.KillDialog(3, c.removeWidget, c.deleteWidget));
        EXPECT_EQ(app.Calls(), c.calls);
        EXPECT_EQ(app.GetDialog(3), nullptr);
        EXPECT_EQ(app.GetDialogCount(), 0);
        EXPECT_TRUE(app.mDialogList.empty());
        app.ProcessSafeDeletes();
        EXPECT_EQ(app.Calls(), c.afterStep);
        // The id is already unregistered, so a second kill reports false and must not touch the
        // tree again.
        EXPECT_FALSE(app.KillDialog(3));
        EXPECT_EQ(app.Calls(), "");
    }
}

// Two dialogs cannot share an id. The first is removed before the second is requested, but its
// deletion is still deferred, so the two exist side by side for a while and have different
// addresses.
TEST_F(AppDialogRegistry, ASecondDialogUnderAnIdReplacesTheFirst)
{
    DialogApp app;
    Dialog* first = app.DoDialog(4, false, "A", "", "", 0);
    app.Calls();
    Dialog* second = app.DoDialog(4, false, "B", "", "", 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(app.Calls(), "Remove 4; New 4 B 0; Add 4; Resize 4 320,160,640,160");
    EXPECT_EQ(app.GetDialog(4), second);
    EXPECT_EQ(app.GetDialogCount(), 1);
    EXPECT_TRUE(app.KillDialog(second));
    app.ProcessSafeDeletes();
    // One "Remove 4" belongs to the second dialog; the two deletes are for the first, waiting
    // since it was replaced, and the second. No "Result 4 0" appears because a new fake starts
    // with result 0, not -1.
    EXPECT_EQ(app.Calls(), "Remove 4; Delete 4; Delete 4");
}

TEST_F(AppDialogRegistry, AFactoryThatMakesNoDialogLeavesTheRegistryEmpty)
{
    DialogApp app;
    app.mTree->mMakesDialogs = false;
    EXPECT_EQ(app.DoDialog(9, true, "H", "", "", 1), nullptr);
    EXPECT_EQ(app.GetDialogCount(), 0);
    app.AddDialog(nullptr);
    // Both overloads have to ignore a null dialog. Registering it would leave an entry that
    // GetDialogCount counts, and the log below would contain more than the one refused request.
    app.AddDialog(9, nullptr);
    EXPECT_EQ(app.Calls(), "New 9 H 1");
    // An application without a widget layer makes none either.
    OrvoAppBase bare;
    EXPECT_EQ(bare.DoDialog(1, true, "", "", "", 1), nullptr);
    EXPECT_EQ(bare.GetDialogCount(), 0);
}

// A dialog killed inside a nested pump step (one waiting for its result) outlives that step.
TEST_F(AppDialogRegistry, AKilledDialogOutlivesThePumpStepThatKilledIt)
{
    struct Case {
        const char* name;
        // Pump depth at the moment of the kill. With the main loop running, its own step counts as
        // depth 1 and a nested one as 2; outside the loop a single step is depth 1 and idle is 0.
        int depth;
        bool running;
        int survivesAtDepth; // -1: deleted at its own depth
        // Depth at which the delete must happen. A dialog killed at depth 2 is still there after a
        // cleanup at depth 2 and goes at depth 1, once the nested step has returned.
        int deletedAtDepth;
    } cases[] = {
        {"nested step in the main loop", 2, true, 2, 1},
        {"main loop step", 1, true, -1, 1},
        {"step outside the main loop", 1, false, 1, 0},
        {"outside any step", 0, false, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogApp app;
        app.DoDialog(1, true, "", "", "", 0);
        app.Calls();
        // The loop state is set by hand, without pumping, and has to be in place before KillDialog
        // because the kill decides from it when the delete may run.
        app.mRunning = c.running;
        app.mPumpDepth = c.depth;
        app.KillDialog(1);
        app.Calls();
        if (c.survivesAtDepth >= 0) {
            app.ProcessSafeDeletes();
            EXPECT_EQ(app.Calls(), "");
        }
        app.mPumpDepth = c.deletedAtDepth;
        app.ProcessSafeDeletes();
        EXPECT_EQ(app.Calls(), "Delete 1");
        // Puts the faked loop state back to idle before the application is destroyed.
        app.mPumpDepth = 0;
        app.mRunning = false;
    }
}

// A dialog's two standard buttons are passed on as ordinary button ids that also carry the dialog
// id: button 1000 becomes 2000 plus the id and 1001 becomes 3000 plus the id, so dialog 5 yields
// 2005 and 3005. Other button numbers produce no event.
TEST_F(AppDialogRegistry, DialogButtonsReachTheButtonListenerWithShiftedIds)
{
    struct Case {
        int dialog, button;
        const char* event; // "" when ignored
    } cases[] = {
        {5, 1000, "2005"},
        {5, 1001, "3005"},
        {0, 1000, "2000"},
        {5, 1002, ""},
        {5, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialog) + "/" + std::to_string(c.button));
        DialogApp app;
        app.OnDialogButtonDown(c.dialog, c.button);
        app.OnDialogButtonClick(c.dialog, c.button);
        std::vector<std::string> expected;
        // An empty event string leaves the expected list empty, which checks that neither the
        // press nor the click was forwarded.
        if (*c.event)
            expected = {std::string("Down ") + c.event, std::string("Click ") + c.event};
        EXPECT_EQ(app.mEvents, expected);
    }
}

using AppMessageBoxes = Headless;

// A screen saver gets IDOK without any box, even though IDNO is scripted, and the text goes to its
// error log instead.
TEST_F(AppMessageBoxes, AnswersComeFromTheScriptAndScreenSaversShowNone)
{
    struct Case {
        const char* name;
        bool screenSaver;
        int scripted;
        int result;
        bool shown;
    } cases[] = {
        {"scripted No", false, IDNO, IDNO, true},
        {"scripted Cancel", false, IDCANCEL, IDCANCEL, true},
        {"screen saver", true, IDNO, IDOK, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log belongs to the platform layer and outlives a test case, so it is emptied first;
        // otherwise boxes from earlier cases would be counted here.
        Platform::TakeMessageBoxLog();
        DialogApp app;
        app.mIsScreenSaver = c.screenSaver;
        // Pretends a mouse button is down when the box opens, which is what leads to the expected
        // "ReleaseHeldButtons" call.
        app.mTree->mDownButtons = 1;
        Platform::ScriptMessageBoxAnswer(c.scripted);
        EXPECT_EQ(app.ShowMessageBox("Body text", "Caption", MB_YESNO | MB_ICONQUESTION), c.result);
        std::vector<Platform::MessageBoxRecord> log = Platform::TakeMessageBoxLog();
        if (c.shown) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].text, "Body text");
            EXPECT_EQ(log[0].caption, "Caption");
            EXPECT_EQ(log[0].flags, MB_YESNO | MB_ICONQUESTION);
            // Buttons still held when the box took the input are let go afterwards.
            EXPECT_EQ(app.Calls(), "ReleaseHeldButtons");
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_EQ(app.mEvents, std::vector<std::string>{"Log Body text"});
            // Consume the unused scripted answer.
            MessageBoxA(nullptr, "", "", MB_OK);
            // The box opened just to use up the answer was recorded as well, so its record is
            // thrown away.
            Platform::TakeMessageBoxLog();
        }
    }
}

// The caption is looked up under the string key FATAL_ERROR, with an English default when no such
// string is set. During shutdown the error is dropped and no box appears.
TEST_F(AppMessageBoxes, FatalErrorsUseTheLocalisedCaptionUnlessShuttingDown)
{
    struct Case {
        const char* name;
        bool shutdown;
        bool localised;
        const char* caption; // null: no box
    } cases[] = {
        {"default caption", false, false, "FATAL ERROR"},
        {"localised caption", false, true, "SCHWERER FEHLER"},
        {"shutting down", true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::TakeMessageBoxLog();
        DialogApp app;
        if (c.localised)
            app.SetString("FATAL_ERROR", L"SCHWERER FEHLER");
        // Set directly, without a real shutdown, so that only the flag's effect on the error box
        // is tested.
        app.mShutdown = c.shutdown;
        app.ShowFatalErrorWide(L"It broke");
        std::vector<Platform::MessageBoxRecord> log = Platform::TakeMessageBoxLog();
        if (!c.caption) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].text, "It broke");
        EXPECT_EQ(log[0].caption, c.caption);
        EXPECT_EQ(log[0].flags, MB_OK | MB_ICONERROR);
    }
}

// BeginPopup raises the flag only when the application is full screen with a display attached, and
// EndPopup lowers it. The windowed half of the test shows that the same call then changes nothing.
TEST_F(AppMessageBoxes, AFullScreenPopupBlocksInputOnlyWhileTheBoxIsUp)
{
    AppTest::ScriptedDisplay display;
    DialogApp app;
    app.mIsPhysWindowed = false;
    app.mDDInterface = &display;
    app.BeginPopup();
    EXPECT_TRUE(app.mPopupActive);
    app.EndPopup();
    EXPECT_FALSE(app.mPopupActive);
    app.mIsPhysWindowed = true;
    app.BeginPopup();
    EXPECT_FALSE(app.mPopupActive);
    // The display is a local object, so the application lets go of it before its own destructor
    // runs.
    app.mDDInterface = nullptr;
}

using AppOpenURL = Headless;

// The steps share one application on purpose, since each result depends on what the earlier steps
// left pending. Repeating the pending address returns true without launching again, while a
// different address is launched even though another is pending.
TEST_F(AppOpenURL, OpensThroughTheSafeOpenerOnceAndReportsFailures)
{
    std::vector<std::vector<std::string>> launched;
    bool launcherWorks = true;
    // Replaces the real process start, so no browser opens. The lambda holds references to two
    // locals, which is why the launcher is reset before the test ends.
    Platform::SetLauncher([&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return launcherWorks;
    });
    struct Step {
        const char* url;
        bool launcherWorks;
        bool result;
        // Tells a refused address from a failed launch. The launch of /b fails but raises the
        // total to 2, whereas the address beginning with "-n" and the empty one are turned down
        // before the launcher is reached and leave it at 2.
        size_t launches; // total so far
        bool pending;
        const char* event; // "" for none
    } steps[] = {
        {"http://example.invalid/a", true, true, 1, true, ""},
        {"http://example.invalid/a", true, true, 1, true, ""}, // already pending
        {"http://example.invalid/b", false, false, 2, false, "Failed http://example.invalid/b"},
        {"-n http://example.invalid", true, false, 2, false, "Failed -n http://example.invalid"},
        {"", true, false, 2, false, "Failed "},
        // A failed open is no longer pending, so it can be tried again.
        {"http://example.invalid/b", true, true, 3, true, ""},
    };
    DialogApp app;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.url);
        launcherWorks = s.launcherWorks;
        app.mEvents.clear();
        EXPECT_EQ(app.OpenURL(s.url, false), s.result);
        EXPECT_EQ(launched.size(), s.launches);
        EXPECT_EQ(app.mOpeningURL, s.pending);
        // The text is kept for the latest attempt even when it failed, so mOpeningURL, not this
        // string, says whether an open is pending.
        EXPECT_EQ(app.mOpeningURLText, s.url);
        EXPECT_EQ(app.mEvents, *s.event ? std::vector<std::string>{s.event} : std::vector<std::string>{});
    }
    for (const auto& argv : launched) {
        // The address must travel as a single argument of its own next to the program name, not as
        // part of a command line.
        ASSERT_EQ(argv.size(), 2u);
        EXPECT_EQ(argv[0], "xdg-open");
    }
    EXPECT_EQ(launched[0][1], "http://example.invalid/a");
    Platform::SetLauncher(nullptr);
}

TEST_F(AppOpenURL, SuccessEndsThePendingOpenAndShutsDownWhenAsked)
{
    for (bool shutdownAfter : {false, true}) {
        SCOPED_TRACE(shutdownAfter);
        Platform::SetLauncher([](const std::vector<std::string>&) { return true; });
        DialogApp app;
        EXPECT_TRUE(app.OpenURL("http://example.invalid", shutdownAfter));
        // A launcher that returns true leaves the open pending. It ends only with this
        // notification, called by hand here, and the shutdown asked for in OpenURL waits for it
        // too.
        app.OnOpenURLSucceeded(app.mOpeningURLText);
        EXPECT_FALSE(app.mOpeningURL);
        EXPECT_EQ(app.mEvents, shutdownAfter ? std::vector<std::string>{"Shutdown"} : std::vector<std::string>{});
        Platform::SetLauncher(nullptr);
    }
}

namespace {

// Logs what the application tells the sound layer, in the order it arrives. The log is owned by
// VolumeApp and shared with the music recorder, so calls to the two can be compared in one
// sequence.
class RecordingSound : public AppSoundManager {
public:
    std::vector<std::string>* mLog;
    double mMaster = 0.6;
    bool mFree = true;
    explicit RecordingSound(std::vector<std::string>* log) : mLog(log) {}
    bool PlaySound(int id, int pan, bool usePan) override
    {
        // The pan is written only when usePan is set, which separates a sample played with a pan
        // from one played without: "Play 12 pan -400" against "Play 13".
        mLog->push_back("Play " + std::to_string(id) + (usePan ? " pan " + std::to_string(pan) : ""));
        return mFree;
    }
    // std::to_string gives six decimals, so the first three characters are enough: 0.8 becomes
    // "0.800000" and is logged as "0.8".
    void SetVolume(double v) override { mLog->push_back("Sfx " + std::to_string(v).substr(0, 3)); }
    double GetMasterVolume() override { return mMaster; }
    void SetMasterVolume(double v) override { mLog->push_back("Master " + std::to_string(v).substr(0, 3)); }
    void PauseAllSounds() override { mLog->push_back("Pause"); }
    void ResumeAllSounds() override { mLog->push_back("Resume"); }
};

class RecordingMusic : public AppMusic {
public:
    std::vector<std::string>* mLog;
    explicit RecordingMusic(std::vector<std::string>* log) : mLog(log) {}
    void SetVolume(double v) override { mLog->push_back("Music " + std::to_string(v).substr(0, 3)); }
};

struct VolumeApp : DialogApp {
    std::vector<std::string> mAudio;
    VolumeApp()
    {
        mSoundManager = new RecordingSound(&mAudio);
        mMusicInterface = new RecordingMusic(&mAudio);
    }
    // Works like Calls, but for the audio log and with ", " as separator: it returns the entries
    // since the last check and clears them.
    std::string Audio()
    {
        std::string all;
        for (const std::string& a : mAudio)
            all += (all.empty() ? "" : ", ") + a;
        mAudio.clear();
        return all;
    }
};

} // namespace

using AppVolumes = Headless;

TEST_F(AppVolumes, MutesNestAndNeverChangeTheStoredVolumes)
{
    enum Op { MuteAuto, MuteUser, UnmuteAuto, UnmuteUser, MusicHalf };
    struct Step {
        Op op;
        // The total number of mutes, and how many of them are automatic. Sound stays off while the
        // total is above 0, so after two mutes one unmute is not enough.
        int mutes, autoMutes;
        const char* audio;
    } steps[] = {
        {UnmuteUser, 0, 0, "Music 0.8, Resume, Sfx 0.8"},
        {MuteAuto, 1, 1, "Music 0.0, Pause, Sfx 0.0"},
        {MuteUser, 2, 1, "Music 0.0, Pause, Sfx 0.0"},
        {MusicHalf, 2, 1, "Music 0.0"},
        {UnmuteAuto, 1, 0, "Music 0.0, Pause, Sfx 0.0"},
        // An automatic unmute with no automatic mute left keeps the player's own.
        {UnmuteAuto, 0, 0, "Music 0.5, Resume, Sfx 0.8"},
        {UnmuteUser, 0, 0, "Music 0.5, Resume, Sfx 0.8"},
    };
    VolumeApp app;
    for (const Step& s : steps) {
        SCOPED_TRACE(static_cast<int>(&s - steps));
        switch (s.op) {
        case MuteAuto: app.Mute(true); break;
        case MuteUser: app.Mute(false); break;
        case UnmuteAuto: app.Unmute(true); break;
        case UnmuteUser: app.Unmute(false); break;
        // Changing the music volume while muted stores 0.5 but sends 0.0. The new value is first
        // heard when the last mute ends, as "Music 0.5".
        case MusicHalf: app.SetMusicVolume(0.5); break;
        }
        EXPECT_EQ(app.mMuteCount, s.mutes);
        EXPECT_EQ(app.mAutoMuteCount, s.autoMutes);
        EXPECT_EQ(app.IsMuted(), s.mutes > 0);
        EXPECT_EQ(app.Audio(), s.audio);
        // The stored effects volume must read 0.8 at every step, although "Sfx 0.0" was sent
        // during the mutes.
        EXPECT_EQ(app.GetSfxVolume(), 0.8);
    }
    EXPECT_EQ(app.GetMusicVolume(), 0.5);
}

TEST_F(AppVolumes, MasterVolumeAndSamples)
{
    VolumeApp app;
    EXPECT_EQ(app.GetMasterVolume(), 0.6);
    app.SetMasterVolume(0.3);
    // Setting the master volume also changes the value GetSfxVolume returns, yet the sound manager
    // receives only the "Master" call, as the log below shows.
    EXPECT_EQ(app.GetSfxVolume(), 0.3);
    app.PlaySample(12, -400);
    app.PlaySample(13);
    EXPECT_EQ(app.Audio(), "Master 0.3, Play 12 pan -400, Play 13");
    // Without a sound manager nothing plays and the master volume reads 0.
    OrvoAppBase bare;
    bare.PlaySample(1);
    EXPECT_EQ(bare.GetMasterVolume(), 0.0);
    // Muting only counts, so it has to work with no sound or music object attached.
    bare.Mute(false);
    EXPECT_TRUE(bare.IsMuted());
}

// The setting is a yes or no, not a count: two mutes by the player are saved as 1. Automatic mutes
// are left out, so one automatic and one own mute give 1 and a single automatic mute gives 0.
TEST_F(AppVolumes, OnlyThePlayersOwnMutesAreSaved)
{
    struct Case {
        const char* name;
        std::vector<bool> mutes; // true: automatic
        int saved;
    } cases[] = {
        {"automatic and own", {true, false}, 1},
        {"automatic only", {true}, 0},
        {"none", {}, 0},
        {"own twice", {false, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeApp app;
        // Set before GetSettingsPath is asked, so that the path already reflects this test's
        // product name.
        app.mProductName = "DialogsMuted";
        std::filesystem::path path(app.GetSettingsPath());
        // Starts from an empty folder, so a value saved by an earlier case cannot be mistaken for
        // the one written now.
        std::filesystem::remove_all(path.parent_path());
        std::filesystem::create_directories(path.parent_path());
        for (bool automatic : c.mutes)
            app.Mute(automatic);
        app.WriteSettings();
        // Neither possible saved value is -1, so a read that leaves it unchanged is noticed.
        int value = -1;
        ASSERT_TRUE(app.RegistryReadInteger("Muted", value));
        EXPECT_EQ(value, c.saved);
        std::filesystem::remove_all(path.parent_path());
    }
}

TEST_F(AppMessageBoxes, WideBoxesShowEveryCharacter)
{
    struct Case {
        const char* what;
        std::wstring text;
        // The two halves of a UTF-16 pair must merge into one four-byte character, and a half
        // without its partner becomes U+FFFD, EF BF BD. The last literal is split before "b"
        // because b is a hex digit and would otherwise be read as part of the \xBD escape.
        std::string shown; // UTF-8
    } cases[] = {
        {"Latin-1", std::wstring(L"caf") + wchar_t(0xE9), "caf\xC3\xA9"},
        {"Cyrillic", {0x41F, 0x440, 0x438, 0x432, 0x435, 0x442}, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
        {"a UTF-16 pair", {wchar_t(0xD83D), wchar_t(0xDE00), L'!'}, "\xF0\x9F\x98\x80!"},
        {"a lone half of a pair", {L'a', wchar_t(0xDC00), L'b'}, "a\xEF\xBF\xBD" "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Platform::TakeMessageBoxLog();
        DialogApp app;
        // The caption goes through the same conversion as the text: 0x2714 has to arrive as the
        // three bytes E2 9C 94.
        EXPECT_EQ(app.ShowMessageBoxWide(c.text, {0x2714, L' ', L'O', L'K'}, MB_OK), IDOK);
        std::vector<Platform::MessageBoxRecord> log = Platform::TakeMessageBoxLog();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].text, c.shown);
        EXPECT_EQ(log[0].caption, "\xE2\x9C\x94 OK");
    }
}

}  // namespace DialogsTest
