// The walkthrough recorder: plays a walkthrough file (tests/playthrough/*.txt) in the real game,
// headless on the virtual clock, with the game's own demo recording on, so that the demo files
// it leaves replay the walk with `velmora -play`. Each step becomes pointer and key input
// injected into the game's window as a player's would be, aimed at the objects the step names
// in the live scenes.
//
//   playdriver <walkthrough> <output folder>            every run of the walk, one after another
//   playdriver <walkthrough> <output folder> --run <n>  only run n (runs are split at quit/restart)
//   --fmod   music through the FMOD-shaped back end (the framework's flag, which the game leaves off)
//   --tour   each run also writes <output>/tour/<location>.png: the frame at rest the first time
//            the walk stands in each location or close-up (a tour of what a player sees)
//   --mix    each run also writes <output>/mix<n>.txt: per update "<update> <state> <level>
//            <music>", the level the RMS of that update's 10 ms of the headless mix (16-bit
//            scale) and music that of the music's share of it (a cutscene's sound track and the
//            effects left out), the state what the game shows then: L loading, M main menu,
//            V a cutscene video in the game, T a talk line, G the game otherwise
//
//   PLAYDRIVER_SHOTS=1      (environment) a picture of every puzzle before and after its solve or
//                           skip in <output>/shots/, to look at, and of one behind a cover once
//                           the cover is open ("-play")
//   PLAYDRIVER_SKIP_ALL=1   (environment) a puzzle that offers the skip is skipped, not solved; one
//                           behind a cover is skipped once the cover is open
//
// Run n writes <output>/demo<n>.dmo, <output>/checkpoints/<name>.png for each checkpoint, and
// appends "<run> <name> <update>" lines to <output>/checkpoints.txt and "<run> <name> <system
// pointer shown> <game's own pointer drawn>" lines (1 or 0) to <output>/pointers.txt. The game starts from the
// per-user folder in XDG_DATA_HOME, which the first run wants empty; ORVO_HEADLESS=1 is required.
// The game's data ("main.pak") is read from this program's folder, as the game reads it from its.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/KeyNames.h"
#include "app/Strings.h"
#include "diag/CrashReport.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/ScreenPuzzleHost.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/Diary.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/script/ScriptRecords.h"
#include "game/shell/Board.h"
#include "game/shell/DifficultyScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/HelpWindow.h"
#include "game/shell/MainMenu.h"
#include "game/shell/MenuFrame.h"
#include "game/shell/MessageBox.h"
#include "game/shell/OptionsScreen.h"
#include "game/shell/ScreenTransition.h"
#include "game/shell/Intro.h"
#include "platform/AudioMixer.h"
#include "platform/Cursor.h"
#include "platform/DirectDraw.h"
#include "platform/InputEvent.h"
#include "platform/Platform.h"
#include "platform/VirtualKeys.h"
#include "platform/Window.h"
#include "playsolvers/Solver.h"
#include "resources/ImageLib.h"
#include "widgets/AppServices.h"
#include "widgets/WidgetManager.h"

namespace fs = std::filesystem;
using Orvo::Platform::InputEvent;
using Orvo::Platform::InputKind;

namespace {

// ---- Walkthrough files ----------------------------------------------------------------------

struct Step {
    std::string verb;              // lower case
    std::vector<std::string> args; // as written
    std::string file;
    int line = 0;
    std::string text;

    std::string Where() const { return file + ":" + std::to_string(line) + ": '" + text + "'"; }
};

struct WalkError {
    std::string message;
};

const char* const kVerbs[] = {"include", "click", "use",  "solve",        "skip",         "ok",
                              "back",    "journal", "shop", "key",        "type",         "wait",
                              "expect-scene", "expect-flag", "expect-item", "checkpoint", "quit",
                              "restart",  "tool",    "point", "hint",       "puzzle-restart", "drag",
                              "expect-message", "if-shown", "wheel", "desktop-change", "expect-hints", "snapshot"};

void ReadWalk(const fs::path& path, std::vector<Step>& steps, int depth)
{
    if (depth > 8)
        throw WalkError{path.string() + ": includes nest too deep"};
    std::ifstream in(path);
    if (!in)
        throw WalkError{path.string() + ": cannot be read"};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (size_t hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        std::istringstream words(line);
        Step step;
        if (!(words >> step.verb))
            continue;
        step.verb = Orvo::ToLower(step.verb);
        step.file = path.filename().string();
        step.line = number;
        step.text = line.substr(line.find_first_not_of(" \t"));
        if (step.verb == "type") {
            // The rest of the line as typed, inner blanks kept.
            size_t at = step.text.find_first_of(" \t");
            std::string rest = at == std::string::npos ? "" : step.text.substr(at);
            rest.erase(0, rest.find_first_not_of(" \t"));
            step.args.push_back(rest);
        } else {
            for (std::string word; words >> word;)
                step.args.push_back(word);
        }
        if (std::find(std::begin(kVerbs), std::end(kVerbs), step.verb) == std::end(kVerbs))
            throw WalkError{step.Where() + ": unknown step '" + step.verb + "'"};
        if (step.verb == "if-shown") {
            // "if-shown <object> <step>": the step only where the object shows (as the brightness
            // slider shows only in full screen), so that one walk serves every configuration.
            const std::string inner = step.args.size() >= 2 ? Orvo::ToLower(step.args[1]) : "";
            if (std::find(std::begin(kVerbs), std::end(kVerbs), inner) == std::end(kVerbs) || inner == "if-shown" ||
                inner == "include" || inner == "type" || inner == "quit" || inner == "restart")
                throw WalkError{step.Where() + ": if-shown takes an object and a step (not type, quit, restart)"};
        }
        if (step.verb == "include") {
            if (step.args.size() != 1)
                throw WalkError{step.Where() + ": include takes one file name"};
            const fs::path included = path.parent_path() / step.args[0];
            ReadWalk(included, steps, depth + 1);
            continue;
        }
        steps.push_back(step);
    }
}

// The walk cut into runs of the game: a quit ends a run; a restart starts the next one (and
// ends the running one first when no quit did).
std::vector<std::vector<Step>> SplitRuns(const std::vector<Step>& steps)
{
    std::vector<std::vector<Step>> runs(1);
    bool ended = false;
    for (const Step& step : steps) {
        if (step.verb == "restart") {
            if (!ended) {
                Step quit = step;
                quit.verb = "quit";
                runs.back().push_back(quit);
            }
            runs.emplace_back();
            ended = false;
            continue;
        }
        if (ended)
            throw WalkError{step.Where() + ": a step after quit needs a restart before it"};
        runs.back().push_back(step);
        ended = step.verb == "quit";
    }
    // The demo must end with the window's close, or its replay would wait at its end for ever.
    if (!ended) {
        Step quit;
        quit.verb = "quit";
        quit.file = "(end of walk)";
        quit.text = "quit";
        runs.back().push_back(quit);
    }
    return runs;
}

// ---- Turns between the game's main thread and the walk -----------------------------------------

// The walk runs on a thread of its own, but never at the same time as the game: after every
// update the game hands the turn to the walk and waits until the walk asks for more updates.
// The walk reads the game's state only while it has the turn; the input it makes is injected
// on the game's thread when the turn comes back.
struct GameEnded {};
// Thrown out of a solver once the puzzle it opened came into play, to skip it from there.
struct SkipFromHere {};

class Turns {
public:
    // Main thread, after every update; true when the walk failed and the game should end.
    bool AfterUpdate()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mWalkDone)
            return mWalkFailed;
        // The loading thread works in real time: the game's updates wait for it, so that the
        // same walk always meets the same update count (and the same random draws, the snow's
        // among them) at every step.
        // (The game takes the finished load over in its next update.)
        while (mApp->mLoadingThreadStarted && !mApp->mLoadingThreadCompleted)
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        if (mFramesLeft > 0 && --mFramesLeft > 0)
            return false;
        mWalkTurn = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return !mWalkTurn || mWalkDone; });
        std::vector<InputEvent> input;
        input.swap(mInput);
        lock.unlock();
        // The game may make its window anew (a change of screen mode), so the one of now.
        for (InputEvent event : input) {
            const bool mouse = event.kind == InputKind::MouseMove || event.kind == InputKind::MouseDown ||
                               event.kind == InputKind::MouseUp;
            if (mouse && !ToWindow(event.x, event.y))
                std::fprintf(stderr, "playdriver: no window point reaches the game's point %d,%d\n", event.x, event.y);
            if (!Orvo::Platform::InjectInput(mApp->mHWnd, event))
                std::fprintf(stderr, "playdriver: the game's window took no input\n");
        }
        return false;
    }
    // Main thread, once the game has ended.
    void GameOver()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mGameOver = true;
        mChanged.notify_all();
    }
    // Walk thread: waits for the first turn.
    void AwaitTurn()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mChanged.wait(lock, [this] { return mWalkTurn || mGameOver; });
        if (!mWalkTurn)
            throw GameEnded{};
    }
    // Walk thread: lets `count` updates run (the input made so far goes in first).
    void Frames(int count)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mFramesLeft = std::max(1, count);
        mWalkTurn = false;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mWalkTurn || mGameOver; });
        if (!mWalkTurn)
            throw GameEnded{};
    }
    void Inject(const InputEvent& event) { mInput.push_back(event); }
    // Walk thread: the walk is over; the game runs on by itself.
    void WalkDone(bool failed)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mWalkDone = true;
        mWalkFailed = failed;
        mChanged.notify_all();
    }

    Orvo::OrvoAppBase* mApp = nullptr;

private:
    // The game's point to the window's, the inverse of the game's own mapping: the picture may
    // be scaled and placed inside the window (full screen on a desktop of another shape), and a
    // window reads the pointer from the desktop, which is therefore moved there too.
    bool ToWindow(int& x, int& y)
    {
        Orvo::WidgetManager* manager = Orvo::GetAppWidgetManager(mApp);
        if (!manager || !mApp->mHWnd)
            return false;
        int wx = x, wy = y;
        RECT client{};
        GetClientRect(mApp->mHWnd, &client);
        const int cw = client.right - client.left, ch = client.bottom - client.top;
        const Orvo::Rect& to = manager->mMouseDestRect;
        const Orvo::Rect& from = manager->mMouseSourceRect;
        if (mApp->mWindowed && cw > 0 && ch > 0) {
            wx = x * cw / mApp->mWidth;
            wy = y * ch / mApp->mHeight;
        } else if (!mApp->mWindowed && mApp->mWideScreen) {
            // The wide full-screen mode: the buffer's columns moved by the mode's side columns,
            // its rows from mSourceOffsetY down, one to one.
            wx = x + (mApp->mDisplayModeWidth - 1280) / 2;
            wy = y - mApp->mSourceOffsetY;
        } else if (to.mWidth > 0 && to.mHeight > 0) {
            wx = (x - to.mX) * from.mWidth / to.mWidth + from.mX;
            wy = (y - to.mY) * from.mHeight / to.mHeight + from.mY;
        }
        // A screen with fewer pixels than the game's points (the wide full-screen mode has 768
        // rows for 800) reaches some points only within a pixel: the nearest one then does.
        int bestX = 0, bestY = 0, bestDistance = 3;
        for (int r = 0; r <= 4; ++r)
            for (int oy = -r; oy <= r; ++oy)
                for (int ox = -r; ox <= r; ++ox) {
                    POINT at{wx + ox, wy + oy};
                    ClientToScreen(mApp->mHWnd, &at);
                    SetCursorPos(at.x, at.y);
                    int mx = wx + ox, my = wy + oy;
                    mApp->MapWindowPoint(mx, my);
                    if (mx == x && my == y) {
                        x = wx + ox;
                        y = wy + oy;
                        return true;
                    }
                    const int distance = std::abs(mx - x) + std::abs(my - y);
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        bestX = wx + ox;
                        bestY = wy + oy;
                    }
                }
        if (bestDistance > 1)
            return false;
        POINT at{bestX, bestY};
        ClientToScreen(mApp->mHWnd, &at);
        SetCursorPos(at.x, at.y);
        x = bestX;
        y = bestY;
        return true;
    }

    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mWalkTurn = false;
    bool mWalkDone = false;
    bool mWalkFailed = false;
    bool mGameOver = false;
    int mFramesLeft = 0;
    std::vector<InputEvent> mInput;
};

// ---- The walk in the game ------------------------------------------------------------------

constexpr int kSettleLimit = 3000; // updates (30 s of game time) a wait may take before it fails

class Walker : public PlaySolvers::Hand {
public:
    Walker(GameApp* app, Turns& turns, int run, const fs::path& output)
        : mApp(app), mTurns(turns), mRun(run), mOutput(output)
    {
    }

    // --- Hand: in-game screen coordinates ---
    void Move(int x, int y) override
    {
        mPointerX = x;
        mPointerY = y;
        Inject(InputKind::MouseMove, x, y, 0);
    }
    void Down(int x, int y, int button) override
    {
        mPointerX = x;
        mPointerY = y;
        Inject(InputKind::MouseDown, x, y, ButtonOf(button));
        mButtonHeld = true;
    }
    void Up(int x, int y, int button) override
    {
        mPointerX = x;
        mPointerY = y;
        Inject(InputKind::MouseUp, x, y, ButtonOf(button));
        mButtonHeld = false;
    }
    void Frames(int count) override
    {
        mTurns.Frames(count);
        WatchForPlay();
    }

    // The whole run; false with the reason printed when a step failed.
    bool Play(const std::vector<Step>& steps)
    {
        try {
            mTurns.AwaitTurn();
            ReachMenu();
            for (const Step& step : steps) {
                mStep = &step;
                std::printf("playdriver: run %d, update %d: %s\n", mRun, mApp->mUpdateCount, step.text.c_str());
                std::fflush(stdout);
                Do(step);
                if (mTour)
                    TourShot();
            }
            mTurns.WalkDone(false);
            return true;
        } catch (const WalkError& error) {
            mError = error.message;
        } catch (const GameEnded&) {
            if (mStep && mStep->verb == "quit")
                return true;
            mError = mStep ? mStep->Where() + ": the game ended during this step" : "the game ended before the walk";
        }
        mTurns.WalkDone(true);
        return false;
    }

    // Main thread, after each presented frame: the checkpoint waiting for its frame gets it.
    void AfterPresent()
    {
        if (mCheckpoint.empty())
            return;
        std::vector<uint32_t> argb;
        int width = 0, height = 0;
        if (!DirectDrawGetPresentedFrame(argb, width, height))
            return;
        const fs::path png = mTourShot ? mOutput / "tour" / (mCheckpoint + ".png")
                                       : mOutput / "checkpoints" / (mCheckpoint + ".png");
        if (!Orvo::ImageLib::WritePixels(png.string(), argb.data(), width, height, &Orvo::ImageLib::WritePNGImage))
            std::fprintf(stderr, "playdriver: cannot write %s\n", png.string().c_str());
        mCheckpoint.clear();
    }

    const std::string& Error() const { return mError; }

    // Main thread, after each update: the update's share of the headless mix and what the game
    // shows meanwhile.
    void LogMix(std::ofstream& log)
    {
        constexpr int kFrames = kAudioMixRate / 100;
        int16_t pcm[kFrames * 2], music[kFrames * 2];
        AudioMixerMix(pcm, kFrames, music);
        auto rms = [](const int16_t* samples) {
            double sum = 0;
            for (int i = 0; i < kFrames * 2; ++i)
                sum += double(samples[i]) * samples[i];
            return std::sqrt(sum / (kFrames * 2));
        };
        char state = 'L';
        if (Menu()) {
            state = 'M';
            if (ScreenSelect* screen = Screen()) {
                Player* player = ThePlayer();
                state = 'G';
                if (player && player->mIntro && !player->mIntro->IsFinished())
                    state = 'V';
                else if (screen->TalkMode && screen->MessageOpen)
                    state = 'T';
            }
        }
        log << mApp->mUpdateCount << " " << state << " " << rms(pcm) << " " << rms(music) << "\n";
    }

private:
    [[noreturn]] void Fail(const std::string& why) const
    {
        throw WalkError{(mStep ? mStep->Where() : std::string("start-up")) + ": " + why};
    }

    static int ButtonOf(int clickCount)
    {
        if (clickCount < 0)
            return 3;
        return clickCount == 3 ? 2 : 1;
    }

    // Game coordinates to the window's: the inverse of the widget manager's mapping, so the
    // mapped point is the one wanted.
    // In the game's coordinates; the turn maps them to the window when it injects them.
    void Inject(InputKind kind, int x, int y, int button) { mTurns.Inject(InputEvent::At(kind, x, y, button, 1)); }

    // --- What the game shows ---

    MainMenu* Menu() const { return mApp->mBoard ? mApp->mBoard->GetMainMenu() : nullptr; }
    Player* ThePlayer() const
    {
        MainMenu* menu = Menu();
        return menu ? dynamic_cast<Player*>(menu->mPlayer) : nullptr;
    }
    ScreenSelect* Screen() const
    {
        Player* player = ThePlayer();
        return player ? player->mScreenSelect : nullptr;
    }
    MenuFrame* TopFrame() const
    {
        if (ActiveMessageBox)
            return ActiveMessageBox;
        if (ActiveDifficultyDialog)
            return ActiveDifficultyDialog;
        if (ActiveOptionsDialog)
            return ActiveOptionsDialog;
        if (MainMenu* menu = Menu())
            for (MenuFrame* child : {menu->mNewGame, menu->mProfile, menu->mOptions})
                if (child)
                    return child;
        return nullptr;
    }
    // The help window (the help page over the menu, the guide over the game), while open.
    HelpWindow* Help() const
    {
        MainMenu* menu = Menu();
        return menu ? menu->mHelpWindow : nullptr;
    }
    // The scene clicks go to and its name: a dialog, the running game's location or close-up,
    // or the main menu.
    Orvo::QelFile* TopScene(std::string& name) const
    {
        if (HelpWindow* help = Help(); help && !TopFrame()) {
            name = "Help";
            return help;
        }
        if (MenuFrame* frame = TopFrame()) {
            name = frame == ActiveMessageBox && ActiveMessageBox->mCreditsMode ? "Credits" : frame->name;
            return frame;
        }
        if (ScreenSelect* screen = Screen()) {
            if (ScreenRecord* active = screen->ActiveScreen()) {
                name = active->Name;
                return active->Scene;
            }
            name.clear();
            return nullptr;
        }
        if (MainMenu* menu = Menu()) {
            name = "MainMenu";
            return menu;
        }
        name.clear();
        return nullptr;
    }

    // Nothing is moving that would swallow a click: no screen transition, no dialog fading, no
    // close-up zooming, no fade veil or notice.
    bool Settled() const
    {
        if (!mApp->mBoard || mApp->IsTransitionActive())
            return false;
        // The menu turns clicks away while a transition's veil fades out.
        if (ScreenTransition* veil = mApp->mBoard->mTransition; veil && veil->mFadingOut && veil->mOverlayAlpha > 0.0f)
            return false;
        // The menu's greeting video takes every click while it plays.
        if (MainMenu* menu = Menu(); menu && !menu->mPlayer && menu->mIntro)
            return false;
        if (MenuFrame* frame = TopFrame())
            return frame->mFade == 0.0f && frame->GetFinalResult() == -1 && frame->mPendingResult == -1;
        if (HelpWindow* help = Help())
            return help->mFade == 0.0f && help->GetFinalResult() == -1 && help->mPendingResult == -1;
        if (ScreenSelect* screen = Screen()) {
            Player* player = ThePlayer();
            if (screen->ZoomImage || screen->Navigating || player->mNavigating || player->mFadeOn ||
                screen->FadeLevel > 0 || screen->ClueNoticeTime > 0 || screen->PersonNoticeTime > 0 ||
                screen->QuakeTime > 0 || screen->ZoomOutDone)
                return false;
            if (screen->MessageOpen && screen->MessageAlpha < 1.0f)
                return false;
            // An item on its way to the inventory, or the panel sliding for it.
            if (screen->FindFlyingItem(false) || (screen->PanelSlide > 0 && screen->PanelSlide < 1))
                return false;
        }
        return true;
    }

    void Settle()
    {
        for (int i = 0; !Settled(); ++i) {
            if (i > kSettleLimit)
                Fail("the game did not come to rest within " + std::to_string(kSettleLimit) + " updates");
            Frames(1);
        }
        // A few more, so a screen that has just opened takes its first pointer position.
        Frames(5);
    }

    // From the title to the main menu: clicks hurry the splash pictures along.
    // The board's first row on the screen: the wide full-screen mode shows the board from row 32
    // down, and a player's pointer reaches no row above it.
    int TopShown() const { return mApp ? mApp->mSourceOffsetY : 0; }

    void ReachMenu()
    {
        for (int i = 0; !Menu(); ++i) {
            if (i > 20 * kSettleLimit)
                Fail("the main menu never came");
            if (i % 50 == 49)
                Click(4, TopShown() + 4);
            else
                Frames(1);
        }
        Settle();
    }

    // The object's point nearest its centre (plus the offset asked for) where its own pixels are.
    bool ObjectPoint(Orvo::QelFile* scene, Orvo::SceneObject* object, int dx, int dy, int& x, int& y) const
    {
        // On a narrow screen the layers of a deep scene shift with the camera.
        const int shift = int(scene->ParallaxOf(object->depthLayer));
        x = scene->offsetX + int(object->x + scene->ParallaxOf(object->depthLayer)) + dx;
        y = scene->offsetY + int(object->y) + dy;
        if (!object->scene || !object->scene->atlasImage || dx != 0 || dy != 0)
            return true;
        for (int r = 0; r <= 60; r += 3)
            for (int oy = -r; oy <= r; oy += 3)
                for (int ox = -r; ox <= r; ox += 3) {
                    if (std::max(std::abs(ox), std::abs(oy)) != r)
                        continue;
                    // The object's pixels lie where its layer has shifted them, as the game's
                    // own hit test looks for them.
                    if (ScreenSelect::IsOverObject(object, x + ox - shift, y + oy)) {
                        x += ox;
                        y += oy;
                        return true;
                    }
                }
        return true;
    }

    // Where the object is once the view has followed the pointer onto it: in a scene that scrolls
    // with the pointer (the 4:3 view of a wide location) the camera follows the pointer and the
    // layers follow the camera, so the pointer goes there first and waits for the layers to come
    // to rest, until the object stays put. The pointer is left there. It glides there as a hand
    // moves it: the camera does not follow a pointer over the HUD's panels, so a jump straight
    // onto a way back the panel hides (the view scrolled far off) would leave the view where it was.
    void Aim(Orvo::QelFile* scene, Orvo::SceneObject* object, int dx, int dy, int& x, int& y)
    {
        ObjectPoint(scene, object, dx, dy, x, y);
        for (int tries = 0; scene->parallaxActive && tries < 6; ++tries) {
            // An object outside the view is reached by the pointer at the view's edge nearest it.
            const int toX = std::clamp(x, 2, mApp->mWidth - 3), toY = std::clamp(y, 2, mApp->mHeight - 3);
            const int fromX = mPointerX, fromY = mPointerY;
            const int steps = std::max(1, std::max(std::abs(toX - fromX), std::abs(toY - fromY)) / 40);
            for (int k = 1; k < steps; ++k) {
                Move(fromX + (toX - fromX) * k / steps, fromY + (toY - fromY) * k / steps);
                Frames(1);
            }
            Move(toX, toY);
            for (int i = 0; i < 500 && (i < 10 || scene->layersMoving); ++i)
                Frames(1);
            int nx = 0, ny = 0;
            ObjectPoint(scene, object, dx, dy, nx, ny);
            if (nx == x && ny == y)
                break;
            x = nx;
            y = ny;
        }
    }

    // A dialog's button goes by its stem too: "OK" finds "OK_Unpressed copy".
    static Orvo::SceneObject* FindButton(Orvo::QelFile* scene, const std::string& stemWanted)
    {
        for (int i = 0; i < scene->ObjectCount(); ++i) {
            const char* objectName = scene->GetObjectName(i);
            std::string stem, look, suffix;
            if (objectName && MenuFrame::SplitButtonName(objectName, stem, look, suffix) &&
                Orvo::ToLower(stem) == Orvo::ToLower(stemWanted) && !scene->objects[size_t(i)]->hidden)
                return scene->objects[size_t(i)];
        }
        return nullptr;
    }

    // The journal's turn arrows rest faded out over the marks printed on the page and come up
    // under the pointer: a walk points at them where they rest.
    bool RestsFadedOut(Orvo::QelFile* scene, const std::string& objectName) const
    {
        ScreenSelect* screen = Screen();
        const std::string upper = Orvo::ToUpper(objectName);
        return screen && screen->JournalOpen && scene == screen->Journal && (upper == "PAGE_LEFT" || upper == "PAGE_RIGHT");
    }

    Orvo::SceneObject* Shown(Orvo::QelFile* scene, const std::string& objectName, const std::string& sceneName) const
    {
        Orvo::SceneObject* object = scene ? scene->FindObject(objectName.c_str()) : nullptr;
        if (!object && scene && TopFrame() == scene)
            object = FindButton(scene, objectName);
        if (!object)
            Fail("no object '" + objectName + "' in the scene on top ('" + sceneName + "')" + ObjectList(scene));
        if (object->hidden && !RestsFadedOut(scene, objectName))
            Fail("the object '" + objectName + "' of '" + sceneName + "' is not shown");
        return object;
    }

    static std::string ObjectList(Orvo::QelFile* scene)
    {
        if (!scene)
            return "";
        std::string names;
        for (int i = 0; i < scene->ObjectCount() && i < 60; ++i)
            if (const char* name = scene->GetObjectName(i))
                names += std::string(names.empty() ? "" : " ") + name;
        return "; its objects: " + names;
    }

    // Besides the location or close-up, the in-game screen shows the jigsaw, the close-up's
    // frame (its mode buttons) and the HUD; an object not in the scene on top is looked for there.
    Orvo::QelFile* SceneHolding(Orvo::QelFile* top, const std::string& objectName) const
    {
        ScreenSelect* screen = Screen();
        if (!screen || !top || top->FindObject(objectName.c_str()))
            return top;
        ScreenRecord* active = screen->ActiveScreen();
        // The journal lies over everything while it is open.
        for (Orvo::QelFile* other : {screen->JournalOpen ? static_cast<Orvo::QelFile*>(screen->Journal) : nullptr,
                                     screen->JigsawMode && active ? active->JigsawScene : nullptr, screen->PuzzleFrame,
                                     screen->FrameBig, screen->FrameRound1, screen->FrameRound2, screen->GuiPanel,
                                     screen->AchievementsScene})
            if (other) {
                Orvo::SceneObject* object = other->FindObject(objectName.c_str());
                if (object && (!object->hidden || RestsFadedOut(other, objectName)))
                    return other;
            }
        return top;
    }

    // Where on the screen the shown object is aimed at, (dx, dy) from its centre, once the view has
    // followed the pointer there; the scene holding it is named in `sceneName`.
    void AimAtObject(const std::string& objectName, int dx, int dy, int& x, int& y, std::string& sceneName)
    {
        Settle();
        Orvo::QelFile* scene = SceneHolding(TopScene(sceneName), objectName);
        Orvo::SceneObject* object = Shown(scene, objectName, sceneName);
        Aim(scene, object, dx, dy, x, y);
    }

    void ClickObject(const std::string& objectName, int dx, int dy)
    {
        std::string sceneName;
        int x = 0, y = 0;
        AimAtObject(objectName, dx, dy, x, y, sceneName);
        std::printf("playdriver:   '%s' of '%s' at %d,%d\n", objectName.c_str(), sceneName.c_str(), x, y);
        // A tutorial callout on show closes with the click, which still reaches what lies under it,
        // as a player's does.
        Click(x, y);
        Frames(10);
    }

    // Pressed on the object, moved by (dx, dy) in even steps a frame apart and let go there, as a
    // hand drags a slider's knob.
    void DragObject(const std::string& objectName, int dx, int dy)
    {
        std::string sceneName;
        int x = 0, y = 0;
        AimAtObject(objectName, 0, 0, x, y, sceneName);
        std::printf("playdriver:   '%s' of '%s' from %d,%d by %d,%d\n", objectName.c_str(), sceneName.c_str(), x, y,
                    dx, dy);
        Move(x, y);
        Frames(2);
        Drag(x, y, x + dx, y + dy, 10);
        Frames(10);
    }

    int Number(const std::string& text) const
    {
        char* end = nullptr;
        long value = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end || value < -100000 || value > 100000)
            Fail("'" + text + "' is not a number");
        return int(value);
    }

    void Args(const Step& step, size_t low, size_t high) const
    {
        if (step.args.size() < low || step.args.size() > high)
            Fail("wrong number of words for '" + step.verb + "'");
    }

    ScriptItem* CarriedItem(const std::string& name) const
    {
        Player* player = ThePlayer();
        if (!player)
            return nullptr;
        for (ScriptItem& item : player->mItems)
            if (Orvo::ToLower(item.name) == Orvo::ToLower(name) && item.IsHeld())
                return &item;
        return nullptr;
    }

    void Do(const Step& step)
    {
        const std::string& verb = step.verb;
        if (verb == "if-shown") {
            Settle();
            std::string sceneName;
            Orvo::QelFile* scene = SceneHolding(TopScene(sceneName), step.args[0]);
            Orvo::SceneObject* object = scene ? scene->FindObject(step.args[0].c_str()) : nullptr;
            if (!object || object->hidden) {
                std::printf("playdriver:   '%s' is not shown in '%s': the step is left out\n", step.args[0].c_str(),
                            sceneName.c_str());
                return;
            }
            Step inner = step;
            inner.verb = Orvo::ToLower(step.args[1]);
            inner.args.assign(step.args.begin() + 2, step.args.end());
            Do(inner);
        } else if (verb == "click") {
            Args(step, 1, 3);
            if (step.args.size() == 2)
                Fail("click takes an object and, optionally, both dx and dy");
            ClickObject(step.args[0], step.args.size() == 3 ? Number(step.args[1]) : 0,
                        step.args.size() == 3 ? Number(step.args[2]) : 0);
        } else if (verb == "drag") {
            Args(step, 3, 3);
            DragObject(step.args[0], Number(step.args[1]), Number(step.args[2]));
        } else if (verb == "use") {
            Args(step, 2, 2);
            Use(step.args[0], step.args[1]);
        } else if (verb == "tool") {
            Args(step, 1, 1);
            Tool(step.args[0]);
        } else if (verb == "hint") {
            Args(step, 0, 0);
            Hint();
        } else if (verb == "puzzle-restart") {
            // An optional checkpoint name: the picture with the question up, before "Yes".
            Args(step, 0, 1);
            RestartPuzzle(step.args.empty() ? std::string() : step.args[0]);
        } else if (verb == "point") {
            Args(step, 1, 1);
            Point(step.args[0]);
        } else if (verb == "solve" || verb == "skip") {
            Args(step, 0, 0);
            const std::string scene = PuzzleShot("open");
            const bool skipAll = std::getenv("PLAYDRIVER_SKIP_ALL") != nullptr;
            if (verb == "skip")
                Skip();
            else if (skipAll && Skippable())
                SkipAndAwait();
            else {
                // A puzzle behind a cover (a lid, a glass, a seal) comes into play only once the
                // solver has opened it: pictured then, and skipped from there when all are.
                if ((!scene.empty() || skipAll) && HasPuzzle() && !Skippable())
                    mPlayWatch = scene.empty() ? "-" : scene;
                try {
                    Solve();
                } catch (const SkipFromHere&) {
                    SkipAndAwait();
                }
                mPlayWatch.clear();
            }
            if (!scene.empty()) {
                Settle();
                PuzzleShot("done", scene);
            }
        } else if (verb == "ok") {
            Args(step, 0, 0);
            Ok();
        } else if (verb == "back") {
            Args(step, 0, 0);
            Back();
        } else if (verb == "journal") {
            Args(step, 0, 1);
            Journal(!step.args.empty() && Orvo::ToLower(step.args[0]) == "close");
        } else if (verb == "shop") {
            Args(step, 1, 1);
            Shop(step.args[0]);
        } else if (verb == "key") {
            Args(step, 1, 1);
            Key(step.args[0]);
        } else if (verb == "type") {
            Settle();
            mTurns.Inject(InputEvent::Typed(step.args.empty() ? "" : step.args[0]));
            Frames(5);
        } else if (verb == "wheel") {
            // Notches of the mouse wheel where the pointer is: positive away from the player.
            Args(step, 1, 1);
            const int notches = Number(step.args[0]);
            if (notches == 0 || notches < -10 || notches > 10)
                Fail("wheel takes 1 to 10 notches, either way");
            Settle();
            mTurns.Inject(InputEvent::WheelNotches(notches));
            Frames(5);
        } else if (verb == "desktop-change") {
            // The desktop's mode changed under the game (its new size given), as the system says so.
            Args(step, 2, 2);
            const int width = Number(step.args[0]), height = Number(step.args[1]);
            if (width < 1 || height < 1)
                Fail("desktop-change takes the desktop's new width and height");
            Settle();
            mTurns.Inject(InputEvent::At(InputKind::DisplayChanged, width, height));
            Frames(5);
        } else if (verb == "wait") {
            Args(step, 1, 1);
            const int count = Number(step.args[0]);
            if (count < 1)
                Fail("wait needs a count above 0");
            Frames(count);
        } else if (verb == "expect-scene") {
            Args(step, 1, 1);
            Settle();
            std::string name;
            TopScene(name);
            // A message box over a location leaves the location the one on top of the game.
            ScreenSelect* screen = Screen();
            ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
            const std::string wanted = Orvo::ToLower(step.args[0]);
            if (Orvo::ToLower(name) != wanted && !(active && Orvo::ToLower(active->Name) == wanted))
                Fail("the scene on top is '" + name + "'" + (active ? " over the location '" + active->Name + "'" : ""));
        } else if (verb == "expect-message") {
            // The open message box's text holds the words given (the box is left open).
            Settle();
            std::string words;
            for (const std::string& word : step.args)
                words += (words.empty() ? "" : " ") + word;
            if (!ActiveMessageBox)
                Fail("no message box is open");
            if (ActiveMessageBox->mText.find(words) == std::string::npos)
                Fail("the message box says '" + ActiveMessageBox->mText + "', not '" + words + "'");
        } else if (verb == "expect-flag") {
            Args(step, 1, 1);
            const std::string flag = Orvo::ToUpper(step.args[0]);
            AwaitOrFail([&] { return ThePlayer() && ThePlayer()->HasFlag(flag); }, "the flag is not set");
        } else if (verb == "expect-item") {
            Args(step, 1, 1);
            AwaitOrFail([&] { return CarriedItem(step.args[0]) != nullptr; }, "the item is not carried");
        } else if (verb == "checkpoint" || verb == "snapshot") {
            Args(step, 1, 1);
            Checkpoint(step.args[0], verb == "checkpoint");
        } else if (verb == "expect-hints") {
            Args(step, 0, 0);
            Settle();
            ExpectHints();
        } else if (verb == "quit") {
            Settle();
            mTurns.Inject(InputEvent(InputKind::CloseRequest));
            for (int i = 0; i < kSettleLimit; ++i)
                Frames(1);
            Fail("the game did not end after the window was closed");
        }
    }

    // What a step expects may still be on its way (an item flying to the inventory).
    void AwaitOrFail(const std::function<bool()>& holds, const std::string& why)
    {
        for (int i = 0; !holds(); ++i) {
            if (i > 500)
                Fail(why);
            Frames(1);
        }
    }

    void Key(const std::string& name)
    {
        std::string upper = Orvo::ToUpper(name);
        int code = upper == "RETURN" ? VK_RETURN : upper == "ESC" ? VK_ESCAPE : Orvo::GetKeyCode(upper);
        if (code <= 0 || code > 254)
            Fail("no key named '" + name + "'");
        Settle();
        mTurns.Inject(InputEvent::Key(InputKind::KeyDown, code));
        Frames(1);
        mTurns.Inject(InputEvent::Key(InputKind::KeyUp, code));
        Frames(5);
    }

    // A snapshot (settle false) is the frame as it stands, without waiting for the game to come to
    // rest: a notice in flight, a message fading in.
    void Checkpoint(const std::string& name, bool settle)
    {
        for (char c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
                Fail("a checkpoint name is letters, digits, '-' and '_'");
        if (settle) {
            Settle();
            ExpectHints();
        }
        fs::create_directories(mOutput / "checkpoints");
        mApp->AddDemoMarker(name);
        {
            std::ofstream list(mOutput / "checkpoints.txt", std::ios::app);
            list << mRun << " " << name << " " << mApp->mUpdateCount << "\n";
        }
        {
            // Exactly one pointer: the game draws its own while the system's is hidden.
            const bool own = mApp->mCustomCursors && GetCursor() == nullptr && mApp->mBoard &&
                             mApp->mBoard->mCursorObject;
            std::ofstream list(mOutput / "pointers.txt", std::ios::app);
            list << mRun << " " << name << " " << (Orvo::Platform::IsPointerShown() ? 1 : 0) << " " << (own ? 1 : 0)
                 << "\n";
        }
        mCheckpoint = name;
        // The frame as it stands, also when the game left the screen as it was.
        mApp->mForcePresent = true;
        for (int i = 0; !mCheckpoint.empty(); ++i) {
            if (i > kSettleLimit)
                Fail("no frame was presented for the checkpoint");
            Frames(1);
        }
    }

    // The first frame at rest in each location or close-up the walk comes to.
    void TourShot()
    {
        ScreenSelect* screen = Screen();
        ScreenRecord* active = screen && !TopFrame() && !screen->JournalOpen ? screen->ActiveScreen() : nullptr;
        if (!active || active->Name.empty())
            return;
        std::string name;
        for (char c : active->Name)
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        if (fs::exists(mOutput / "tour" / (name + ".png")))
            return;
        Settle();
        if (screen->ActiveScreen() != active)
            return;
        fs::create_directories(mOutput / "tour");
        mTourShot = true;
        mCheckpoint = name;
        mApp->mForcePresent = true;
        for (int i = 0; !mCheckpoint.empty() && i < kSettleLimit; ++i)
            Frames(1);
        mCheckpoint.clear();
        mTourShot = false;
    }

    // --- The hint from every location ---

    // The hint marks of every scene, to be put back after a look that must change nothing.
    struct SavedMark {
        Orvo::SceneObject* object;
        bool mark;
        float timer;
    };
    static std::vector<SavedMark> SaveMarks(ScreenSelect& screen, std::vector<std::pair<Orvo::QelFile*, bool>>& panels)
    {
        std::vector<SavedMark> marks;
        std::vector<Orvo::QelFile*> scenes{screen.ItemsScene};
        for (ScreenRecord& record : screen.Screens)
            scenes.push_back(record.Scene);
        for (Orvo::QelFile* scene : scenes) {
            if (!scene)
                continue;
            panels.emplace_back(scene, scene->hintPanel);
            for (Orvo::SceneObject* o : scene->objects)
                if (o)
                    marks.push_back({o, o->hintMark, o->hintTimer});
        }
        return marks;
    }

    // Runs a location's HINT action as a hint press there does (with that location the active
    // one, so that each mark replaces the one before) and returns what it marked in the
    // location's scene, and whether it marked an item of the inventory; the marks are cleared.
    std::vector<Orvo::SceneObject*> MarksOf(ScreenSelect& screen, size_t index, bool& itemMarked)
    {
        std::vector<Orvo::SceneObject*> marked;
        itemMarked = false;
        Player* player = ThePlayer();
        ScreenRecord& record = screen.Screens[index];
        ScriptItem* init = player ? player->FindItem("INIT", &record.Items) : nullptr;
        const int action = init ? init->FindAction("HINT") : -1;
        if (action < 0)
            return marked;
        const std::vector<ScriptCommand> commands = init->actions[static_cast<size_t>(action)].commands;
        const int active = screen.ActiveScreenID;
        screen.ActiveScreenID = static_cast<int>(index);
        player->RunCommands(commands, init, false);
        screen.ActiveScreenID = active;
        for (Orvo::QelFile* scene : {screen.Screens[index].Scene, screen.ItemsScene})
            if (scene)
                for (Orvo::SceneObject* o : scene->objects)
                    if (o && o->hintMark) {
                        o->hintMark = false;
                        if (scene == screen.ItemsScene)
                            itemMarked = true;
                        else
                            marked.push_back(o);
                    }
        return marked;
    }

    // The close-up a location's item leads into with a plain click, or -1.
    static int CloseUpOf(ScreenSelect& screen, const ScriptItem& item)
    {
        const int click = item.FindActionByKind(SC_CLICK, std::string());
        if (click < 0)
            return -1;
        for (const ScriptCommand& command : item.actions[static_cast<size_t>(click)].commands)
            if (command.code == SC_NAV) {
                const int target = screen.FindScreenIndex(Orvo::ToUpper(command.argument));
                return target >= 0 && screen.Screens[static_cast<size_t>(target)].IsCloseUp() ? target : -1;
            }
        return -1;
    }

    // While the story is open, the hint has an answer from every location: a mark of the
    // location's own (or an item to use there), else the way towards a location that has one
    // within the search's reach; a close-up that a hint points into has something to do in it
    // (a mark, a puzzle in play, a search). Locations with neither a way out to follow nor a hint
    // of their own (the store, the credits) show no hint control. The look puts back every mark.
    void ExpectHints()
    {
        ScreenSelect* screen = Screen();
        Player* player = ThePlayer();
        if (!screen || !player || player->HasFlag("ENDED"))
            return;
        std::vector<std::pair<Orvo::QelFile*, bool>> panels;
        const std::vector<SavedMark> saved = SaveMarks(*screen, panels);
        std::vector<bool> pointedInto(screen->Screens.size(), false);
        std::string failures;
        for (size_t i = 0; i < screen->Screens.size(); ++i) {
            ScreenRecord& record = screen->Screens[i];
            if (!record.Scene || record.IsCloseUp())
                continue;
            bool itemMarked = false;
            const std::vector<Orvo::SceneObject*> marked = MarksOf(*screen, i, itemMarked);
            for (Orvo::SceneObject* o : marked)
                for (const ScriptItem& item : screen->Screens[i].Items)
                    if (item.object == o)
                        if (const int target = CloseUpOf(*screen, item); target >= 0)
                            pointedInto[static_cast<size_t>(target)] = true;
            if (!marked.empty() || itemMarked)
                continue;
            int exit = -1;
            const int steps = screen->FindHintPath(static_cast<unsigned>(i), 0, &exit);
            if (steps <= 7)
                continue;
            const bool hasHint = [&] {
                ScriptItem* init = player->FindItem("INIT", &screen->Screens[i].Items);
                return init && init->FindAction("HINT") >= 0;
            }();
            if (exit < 0 && !hasHint)
                continue;
            failures += " " + screen->Screens[i].Name;
        }
        for (size_t i = 0; i < screen->Screens.size(); ++i) {
            ScreenRecord& record = screen->Screens[i];
            if (!pointedInto[i] || !record.Scene)
                continue;
            if ((record.Puzzle && record.Puzzle->IsInPlay()) || (record.HOScene && !record.AllFound))
                continue;
            bool itemMarked = false;
            if (!MarksOf(*screen, i, itemMarked).empty() || itemMarked)
                continue;
            failures += " " + record.Name + " (pointed into, nothing marked there; its puzzle " +
                        (record.Puzzle ? "not in play)" : "not made yet)");
        }
        for (const SavedMark& m : saved) {
            m.object->hintMark = m.mark;
            m.object->hintTimer = m.timer;
        }
        for (const auto& [scene, panel] : panels)
            scene->hintPanel = panel;
        if (!failures.empty())
            Fail("while the story is open, the hint has nothing to point at from:" + failures);
    }

    // A lamp from the inventory strip: picked like an item, it switches its light instead of
    // coming into the hand; its flag then follows the location's lamp.
    void Tool(const std::string& itemName)
    {
        Settle();
        const std::string flag = Orvo::ToUpper(itemName);
        Player* player = ThePlayer();
        const bool wasOn = player && player->HasFlag(flag);
        const ScriptItem* item = ItemAtRest(itemName);
        Click(int(item->currentX), int(item->currentY));
        Frames(10);
        ScreenSelect* screen = Screen();
        if (screen && screen->HeldItem)
            Fail("the item '" + itemName + "' came into the hand instead of switching a light");
        if (!ThePlayer() || ThePlayer()->HasFlag(flag) == wasOn)
            Fail("the flag " + flag + " did not change");
    }

    // The pointer moved onto an object and left there (the lamp's spot follows it).
    void Point(const std::string& objectName)
    {
        Settle();
        std::string sceneName;
        Orvo::QelFile* scene = SceneHolding(TopScene(sceneName), objectName);
        Orvo::SceneObject* object = Shown(scene, objectName, sceneName);
        int x = 0, y = 0;
        ObjectPoint(scene, object, 0, 0, x, y);
        for (int k = 1; k <= 10; ++k) {
            Move(mPointerX + (x - mPointerX) * k / 10, mPointerY + (y - mPointerY) * k / 10);
            Frames(1);
        }
        // Where the view scrolls with the pointer, on until the object has come to rest under it.
        Aim(scene, object, 0, 0, x, y);
        Frames(5);
    }

    // The carried item at rest in the raised inventory strip, the pointer brought over it along
    // the panel.
    const ScriptItem* ItemAtRest(const std::string& itemName)
    {
        ScriptItem* item = CarriedItem(itemName);
        if (!item)
            Fail("the item '" + itemName + "' is not carried");
        RaisePanel();
        for (int i = 0; !(item->stripVisible && item->currentX == item->targetX && item->currentY == item->targetY); ++i) {
            if (i > kSettleLimit)
                Fail("the item '" + itemName + "' is not at rest in the inventory strip (scrolled out of view?)");
            Frames(1);
            item = CarriedItem(itemName);
            if (!item)
                Fail("the item '" + itemName + "' went from the inventory");
        }
        const int itemX = int(item->currentX), itemY = int(item->currentY);
        for (int k = 1; k <= 5; ++k) {
            Move(mPointerX + (itemX - mPointerX) * k / 5, mPointerY + (itemY - mPointerY) * k / 5);
            Frames(1);
        }
        return item;
    }

    void Use(const std::string& itemName, const std::string& objectName)
    {
        Settle();
        const ScriptItem* item = ItemAtRest(itemName);
        const int itemX = int(item->currentX), itemY = int(item->currentY);
        Click(itemX, itemY);
        Frames(10);
        ScreenSelect* screen = Screen();
        if (!screen || !screen->HeldItem || Orvo::ToLower(screen->HeldItem->name) != Orvo::ToLower(itemName))
            Fail("the item '" + itemName + "' did not come into the hand (clicked at " +
                 std::to_string(int(item->currentX)) + "," + std::to_string(int(item->currentY)) + ", over the panel: " +
                 (screen && screen->IsOverPanel(int(item->currentX), int(item->currentY)) ? "yes" : "no") + ")");
        std::string sceneName;
        Orvo::QelFile* scene = TopScene(sceneName);
        Orvo::SceneObject* object = Shown(scene, objectName, sceneName);
        int x = 0, y = 0;
        Aim(scene, object, 0, 0, x, y);
        Move(x, y);
        Frames(5);
        Click(x, y);
        Frames(10);
    }

    // The inventory strip slides up while the pointer rests on the panel, whose edge shows at the
    // bottom of the screen; the pointer is left there.
    void RaisePanel()
    {
        ScreenSelect* screen = Screen();
        if (!screen)
            Fail("no game is running");
        if (screen->PanelSlide >= 1)
            return;
        Orvo::SceneObject* panel = screen->PanelObject;
        if (!panel)
            Fail("the HUD has no inventory panel");
        const int x = mApp->mWidth / 2;
        int y = -1;
        for (int py = mApp->mHeight - 1; py > mApp->mHeight - 200 && y < 0; --py)
            if (ScreenSelect::IsOverObject(panel, x, py))
                y = py;
        if (y < 0)
            Fail("no pixel of the inventory panel shows at the bottom of the screen");
        Move(x, y);
        for (int i = 0; Screen()->PanelSlide < 1; ++i) {
            if (i > kSettleLimit)
                Fail("the inventory panel did not slide up");
            Frames(1);
        }
    }

    // The search's jigsaw, the in-game screen's own mode rather than a puzzle: each loose piece
    // on show is picked up and carried to its home, until the jigsaw ends or takes no more.
    void SolveJigsaw(ScreenSelect* screen, ScreenRecord* active)
    {
        for (int round = 0; screen->JigsawMode; ++round) {
            if (round > 200)
                Fail("the jigsaw did not end");
            Orvo::QelFile* jigsaw = active->JigsawScene;
            Orvo::SceneObject* loose = nullptr;
            for (int i = 1; jigsaw && i < jigsaw->ObjectCount() && !loose; ++i) {
                Orvo::SceneObject* o = jigsaw->objects[size_t(i)];
                if (!o->hidden && o->piece)
                    loose = o;
            }
            if (!loose) {
                Frames(10);
                continue;
            }
            const int fromX = jigsaw->offsetX + int(loose->x), fromY = jigsaw->offsetY + int(loose->y);
            const int toX = jigsaw->offsetX + int(loose->homeX), toY = jigsaw->offsetY + int(loose->homeY);
            Click(fromX, fromY);
            if (screen->DraggedPiece != loose) {
                // Once enough are placed by hand the rest is the thermometer's.
                if (active->JigsawElementsPlaced > 0)
                    break;
                Fail("the jigsaw piece at " + std::to_string(fromX) + "," + std::to_string(fromY) + " was not taken");
            }
            for (int k = 1; k <= 10; ++k) {
                Move(fromX + (toX - fromX) * k / 10, fromY + (toY - fromY) * k / 10);
                Frames(1);
            }
            Click(toX, toY);
            Frames(5);
        }
        Frames(10);
    }

    void Solve()
    {
        Settle();
        ScreenSelect* screen = Screen();
        ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
        if (active && !active->Puzzle && active->JigsawScene && screen->JigsawMode) {
            SolveJigsaw(screen, active);
            return;
        }
        if (!active || !active->Puzzle || !active->Scene)
            Fail("no puzzle is open");
        const PlaySolvers::Solver* solver = PlaySolvers::FindSolver(active->Puzzle->mName);
        if (!solver)
            Fail("no solver knows the puzzle '" + active->Puzzle->mName + "'");
        if (!(*solver)(*active->Puzzle, *active->Scene, *this))
            Fail("the solver of '" + active->Puzzle->mName + "' could not solve it");
        Frames(10);
    }

    // With PLAYDRIVER_SHOTS set, every puzzle's picture before and after its solve or skip goes to
    // <output>/shots/<run>-<count>-<scene>-<what>.png (a look at each puzzle, not a check). Returns
    // the active scene's name when a picture was taken.
    std::string PuzzleShot(const std::string& what, std::string scene = {})
    {
        if (!std::getenv("PLAYDRIVER_SHOTS"))
            return {};
        // After the solve the close-up zooms out and its message opens: shown as they end.
        if (!scene.empty())
            Frames(150);
        Settle();
        if (scene.empty()) {
            ScreenSelect* screen = Screen();
            ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
            if (!active)
                return {};
            scene = active->Name;
            ++mShots;
        }
        TakeShot(scene, what);
        return scene;
    }

    // Writes the next presented frame to <output>/shots/<run>-<count>-<scene>-<what>.png.
    void TakeShot(const std::string& scene, const std::string& what)
    {
        // The picture's path goes through checkpoints/, which a walk without checkpoints lacks.
        fs::create_directories(mOutput / "shots");
        fs::create_directories(mOutput / "checkpoints");
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%d-%03d-", mRun, mShots);
        mCheckpoint = "../shots/" + std::string(prefix) + scene + "-" + what;
        mApp->mForcePresent = true;
        for (int i = 0; !mCheckpoint.empty(); ++i) {
            if (i > kSettleLimit)
                Fail("no frame was presented for the picture");
            mTurns.Frames(1);
        }
    }

    // Skips the open puzzle. A puzzle may finish itself after the skip (the piano plays its tune
    // through): the walk goes on once the close-up is left or its message is up.
    void SkipAndAwait()
    {
        Skip();
        const std::string at = Screen() && Screen()->ActiveScreen() ? Screen()->ActiveScreen()->Name : "";
        for (int i = 0; i < 100 * kSettleLimit; ++i) {
            ScreenSelect* screen = Screen();
            if (!screen || !screen->ActiveScreen() || screen->ActiveScreen()->Name != at || screen->MessageOpen)
                break;
            Frames(1);
        }
    }

    bool HasPuzzle()
    {
        ScreenSelect* screen = Screen();
        ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
        return active && active->Puzzle;
    }

    // While a solver works on a puzzle that was not in play when it opened: the first time it is
    // (with no button held), its picture is taken, and with PLAYDRIVER_SKIP_ALL the solver is left.
    void WatchForPlay()
    {
        if (mPlayWatch.empty() || mButtonHeld)
            return;
        ScreenSelect* screen = Screen();
        ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
        if (!active || !active->Puzzle || !active->Puzzle->IsInPlay())
            return;
        const std::string scene = mPlayWatch;
        mPlayWatch.clear();
        if (scene != "-") {
            // The cover's fade and the help box's arrival, then the picture.
            mTurns.Frames(60);
            TakeShot(scene, "play");
        }
        if (std::getenv("PLAYDRIVER_SKIP_ALL"))
            throw SkipFromHere{};
    }

    // The open puzzle offers a skip (PLAYDRIVER_SKIP_ALL skips those instead of solving them).
    bool Skippable()
    {
        Settle();
        ScreenSelect* screen = Screen();
        ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
        return active && active->Puzzle && active->Puzzle->IsInPlay();
    }

    // The HUD's hint button pressed in a location (in a puzzle it would be the skip).
    void Hint()
    {
        Settle();
        ScreenSelect* screen = Screen();
        Orvo::SceneObject* button = screen ? screen->Hud.HintButton : nullptr;
        if (!button || !button->scene)
            Fail("the HUD has no hint button");
        Click(button->scene->offsetX + int(button->x), button->scene->offsetY + int(button->y));
        Frames(10);
    }

    // The close-up frame's restart button, and "yes" to its question.
    void RestartPuzzle(const std::string& question)
    {
        Settle();
        ScreenSelect* screen = Screen();
        ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
        if (!active || !active->Puzzle)
            Fail("no puzzle is open");
        Orvo::SceneObject* button = screen->RestartButton;
        if (!button || !button->scene)
            Fail("the puzzle's frame shows no restart button");
        Click(button->scene->offsetX + int(button->x), button->scene->offsetY + int(button->y));
        Frames(10);
        if (!ActiveMessageBox)
            Fail("the restart asked nothing");
        if (!question.empty())
            Checkpoint(question, true);
        Ok();
    }

    void Skip()
    {
        Settle();
        ScreenSelect* screen = Screen();
        ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
        if (!active || !active->Puzzle)
            Fail("no puzzle is open");
        for (int i = 0; active->Puzzle && active->Puzzle->fSkip < 1.0f; ++i) {
            if (i > 100 * kSettleLimit)
                Fail("the skip never became ready");
            Frames(1);
        }
        Orvo::SceneObject* button = screen->Hud.HintButton;
        if (!button || !button->scene)
            Fail("the HUD has no hint/skip button");
        Click(button->scene->offsetX + int(button->x), button->scene->offsetY + int(button->y));
        Frames(10);
    }

    void Ok()
    {
        // A message may open a little after the click that asked for it.
        for (int i = 0; !TopFrame() && !(Screen() && Screen()->MessageOpen) && i < 300; ++i)
            Frames(1);
        Settle();
        if (MenuFrame* frame = TopFrame()) {
            // The first button of the dialog: OK when it has one.
            int chosen = -1;
            for (int i = 0; i < frame->ObjectCount(); ++i) {
                const char* objectName = frame->GetObjectName(i);
                std::string stem, look, suffix;
                if (!objectName || !MenuFrame::SplitButtonName(objectName, stem, look, suffix))
                    continue;
                if (Orvo::ToUpper(stem) == "OK" || chosen < 0)
                    chosen = i;
                if (Orvo::ToUpper(stem) == "OK")
                    break;
            }
            if (chosen < 0)
                Fail("the dialog '" + frame->name + "' has no button" + ObjectList(frame));
            Orvo::SceneObject* object = frame->objects[size_t(chosen)];
            Click(frame->offsetX + int(object->x), frame->offsetY + int(object->y));
            Frames(10);
            return;
        }
        ScreenSelect* screen = Screen();
        if (!screen || !screen->MessageOpen) {
            std::string why = "no message box or dialog is open";
            if (screen) {
                why += std::string(" (menu hover ") + (screen->MenuHover ? "on" : "off") + ", message shown " +
                       (screen->IsMessageShown() ? "yes" : "no") + ", alpha " + std::to_string(screen->MessageAlpha);
                if (screen->TipScene)
                    for (int i = 0; i < screen->TipScene->ObjectCount(); ++i)
                        if (!screen->TipScene->objects[size_t(i)]->hidden)
                            why += std::string(" tip:") + screen->TipScene->GetObjectName(i);
                why += ")";
            }
            Fail(why);
        }
        // A click beside the box closes it (with its OK when it has one).
        const Orvo::Rect box = screen->MessageRect;
        int x = 8, y = TopShown() + 8;
        if (box.Contains(x, y))
            x = box.mX + box.mWidth + 8;
        Click(x, y);
        Frames(10);
    }

    static bool IsShop(const ScreenRecord& record)
    {
        return record.Puzzle && Orvo::ToLower(record.Puzzle->mName) == "igloo";
    }

    // Opens the shop through the object of the location that leads there, buys the good (the
    // purchase question answered yes) and leaves the shop again.
    void Shop(const std::string& good)
    {
        Settle();
        ScreenSelect* screen = Screen();
        ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
        if (!active)
            Fail("no location is shown");
        if (!IsShop(*active)) {
            const ScreenRecord* shop = nullptr;
            for (const ScreenRecord& record : screen->Screens)
                if (IsShop(record))
                    shop = &record;
            if (!shop)
                Fail("the game has no shop (no location with the puzzle Igloo)");
            Orvo::SceneObject* door = nullptr;
            for (const ScriptItem& item : active->Items)
                for (const ScriptAction& action : item.actions)
                    for (const ScriptCommand& command : action.commands)
                        if (command.code == SC_NAV && Orvo::ToUpper(command.argument) == shop->Name && item.object &&
                            !item.object->hidden)
                            door = item.object;
            if (!door)
                Fail("nothing in '" + active->Name + "' leads to the shop '" + shop->Name + "'");
            int x = 0, y = 0;
            Aim(active->Scene, door, 0, 0, x, y);
            Click(x, y);
            Frames(10);
            Settle();
            active = screen->ActiveScreen();
            if (!active || !IsShop(*active))
                Fail("the shop did not open");
        }
        Orvo::QelFile* scene = active->Scene;
        Orvo::SceneObject* item = scene ? scene->FindObject(good.c_str()) : nullptr;
        if (!item)
            Fail("the shop sells no '" + good + "'" + ObjectList(scene));
        if (item->flags & Orvo::kFlagStatic)
            Fail("'" + good + "' is sold already");
        if (item->hidden)
            Fail("'" + good + "' is not among the goods on show (the recorder does not scroll the shop)");
        const int coinsBefore = Menu() ? Menu()->CurrentRecord().mCoins : 0;
        Move(scene->offsetX + int(item->x), scene->offsetY + int(item->y));
        Frames(5);
        Click(scene->offsetX + int(item->x), scene->offsetY + int(item->y));
        Ok(); // the purchase question: yes
        Frames(10);
        if (ActiveMessageBox)
            Fail("the purchase was refused (not enough coins? " + std::to_string(coinsBefore) + " carried)");
        if (!(item->flags & Orvo::kFlagStatic))
            Fail("'" + good + "' was not sold");
        Back();
    }

    void Back()
    {
        Settle();
        ScreenSelect* screen = Screen();
        ScreenRecord* active = screen ? screen->ActiveScreen() : nullptr;
        if (!active)
            Fail("no location is shown");
        // A close-up that fills the screen has no frame: its way back is its own plaque.
        const bool ownWayBack = active->Scene && active->Scene->FindObjectIndex("NAV_BACK") >= 0;
        if (active->IsCloseUp() && !ownWayBack && screen->CloseObject && screen->CloseObject->scene) {
            Orvo::SceneObject* close = screen->CloseObject;
            int x = 0, y = 0;
            ObjectPoint(close->scene, close, 0, 0, x, y);
            std::printf("playdriver:   the close-up's close button at %d,%d\n", x, y);
            Click(x, y);
            Frames(10);
            return;
        }
        // The shop leaves by its close button, which it keeps at the view's right edge.
        ClickObject(IsShop(*active) ? "CLOSE" : "NAV_BACK", 0, 0);
    }

    void Journal(bool close)
    {
        Settle();
        ScreenSelect* screen = Screen();
        if (!screen)
            Fail("no game is running");
        if (close) {
            if (!screen->JournalOpen)
                Fail("the journal is not open");
            // A click beside the book closes it.
            Click(6, TopShown() + 6);
        } else {
            if (screen->JournalOpen)
                Fail("the journal is already open");
            if (!ThePlayer()->HasFlag("HAVEDIARY"))
                Fail("the HUD shows no journal button (the flag HAVEDIARY is not set)");
            Orvo::SceneObject* anim = screen->Hud.DiaryAnim;
            Orvo::QelFile* button = anim ? anim->childScene : nullptr;
            if (!button || !anim->scene)
                Fail("the HUD has no journal button");
            // The button's own pixels, nearest the place of its animation object.
            const int cx = anim->scene->offsetX + int(anim->x), cy = anim->scene->offsetY + int(anim->y);
            int x = cx, y = cy;
            bool found = false;
            for (int r = 0; r <= 90 && !found; r += 3)
                for (int oy = -r; oy <= r && !found; oy += 3)
                    for (int ox = -r; ox <= r && !found; ox += 3)
                        if (std::max(std::abs(ox), std::abs(oy)) == r && button->HitTest(cx + ox, cy + oy, 0, 32) >= 0) {
                            x = cx + ox;
                            y = cy + oy;
                            found = true;
                        }
            if (!found)
                Fail("no pixel of the journal button found near " + std::to_string(cx) + "," + std::to_string(cy));
            Click(x, y);
        }
        for (int i = 0; screen->JournalOpen == close; ++i) {
            if (i > kSettleLimit)
                Fail(close ? "the journal did not close" : "the journal did not open");
            Frames(1);
        }
        // Let it open or close all the way.
        Frames(close ? 10 : 120);
    }

    GameApp* mApp;
    Turns& mTurns;
    int mRun;
    fs::path mOutput;
    const Step* mStep = nullptr;
    std::string mError;
    std::string mCheckpoint; // the checkpoint waiting for its frame
    bool mTourShot = false;  // ... a tour's frame
    int mShots = 0;          // puzzles pictured so far in this run
    std::string mPlayWatch;  // the puzzle watched for coming into play ("-": not pictured)
    bool mButtonHeld = false;
public:
    bool mTour = false;
    int mPointerX = 0, mPointerY = 0; // where the walk last put the pointer
};

// The game as the walk starts it: in a window when asked, whatever the settings say, as a
// demo's replay always shows it (full screen composes another frame, which places some things
// elsewhere, so a demo recorded there would click beside them on replay).
class WalkedGame : public GameApp {
public:
    explicit WalkedGame(bool windowed) : mStartWindowed(windowed) {}

protected:
    void OnBeforeDisplaySetup() override
    {
        GameApp::OnBeforeDisplaySetup();
        if (mStartWindowed)
            mWindowed = true;
    }

private:
    bool mStartWindowed;
};

// One run of the game with recording on.
int PlayRun(const std::vector<Step>& steps, int run, const fs::path& output, bool fmod, bool mix, bool windowed,
            bool tour)
{
    Orvo::EnsureCrashHandlerInstalled();
    // As the game's own start-up does.
    InstallRunningGame();
    SetScriptPuzzleMaker(&MakePuzzle);
    InstallScreenPuzzleHost();
    DirectDrawGetConfig().keepPresentedFrame = true;
    // A desktop the game's size: full screen then shows the game one to one, as the replay's
    // window does, so both see the same pointer points and frames of the same size.
    Orvo::Platform::SetHeadlessDesktopSize(1280, 800);
    DirectDrawGetConfig().desktopWidth = 1280;
    DirectDrawGetConfig().desktopHeight = 800;

    const fs::path demo = output / ("demo" + std::to_string(run) + ".dmo");
    fs::remove(demo);
    Turns turns;
    GameApp* app = new WalkedGame(windowed);
    turns.mApp = app;
    app->mSkipCommandLine = true;
    app->mRecordingDemo = true;
    app->mDemoFileName = demo.string();
    app->mUseFMod = fmod;
    Walker walker(app, turns, run, output);
    walker.mTour = tour;
    std::ofstream mixLog;
    if (mix)
        mixLog.open(output / ("mix" + std::to_string(run) + ".txt"), std::ios::trunc);
    app->mAfterUpdateHook = [&turns, &walker, &mixLog, app] {
        if (mixLog.is_open())
            walker.LogMix(mixLog);
        if (turns.AfterUpdate() && !app->mShutdown)
            app->Shutdown();
    };
    app->mAfterPresentHook = [&walker] { walker.AfterPresent(); };
    bool walked = false;
    std::thread walk([&] { walked = walker.Play(steps); });
    app->Init();
    app->Start();
    turns.GameOver();
    walk.join();
    const bool loadingFailed = app->mLoadingFailed;
    delete app;
    if (!walked || loadingFailed) {
        std::fprintf(stderr, "playdriver: %s\n",
                     walked ? "the game could not load its data" : walker.Error().c_str());
        fs::remove(demo);
        return 1;
    }
    if (!fs::exists(demo)) {
        std::fprintf(stderr, "playdriver: the game wrote no demo file %s\n", demo.string().c_str());
        return 1;
    }
    std::printf("playdriver: run %d recorded in %s\n", run, demo.string().c_str());
    return 0;
}

std::string Quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

int Usage()
{
    std::fprintf(stderr, "usage: playdriver <walkthrough> <output folder> [--run <n>] [--fmod] [--mix] [--windowed] [--tour]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const fs::path walkFile = fs::absolute(argv[1]);
    const fs::path output = fs::absolute(argv[2]);
    int only = 0;
    bool fmod = false, mix = false, windowed = false, tour = false;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--run" && i + 1 < argc && (only = std::atoi(argv[i + 1])) >= 1)
            ++i;
        else if (option == "--fmod")
            fmod = true;
        else if (option == "--mix")
            mix = true;
        else if (option == "--windowed")
            windowed = true;
        else if (option == "--tour")
            tour = true;
        else
            return Usage();
    }
    const char* headless = std::getenv("ORVO_HEADLESS");
    if (!headless || std::string(headless) != "1") {
        std::fprintf(stderr, "playdriver: set ORVO_HEADLESS=1 (the walk runs on the virtual clock)\n");
        return 2;
    }
    if (!std::getenv("XDG_DATA_HOME")) {
        std::fprintf(stderr, "playdriver: set XDG_DATA_HOME to a fresh per-user folder\n");
        return 2;
    }

    std::vector<std::vector<Step>> runs;
    try {
        std::vector<Step> steps;
        ReadWalk(walkFile, steps, 0);
        runs = SplitRuns(steps);
    } catch (const WalkError& error) {
        std::fprintf(stderr, "playdriver: %s\n", error.message.c_str());
        return 1;
    }
    if (only > int(runs.size())) {
        std::fprintf(stderr, "playdriver: the walk has %zu runs\n", runs.size());
        return 2;
    }
    std::error_code made;
    fs::create_directories(output, made);
    if (only > 0)
        return PlayRun(runs[size_t(only - 1)], only, output, fmod, mix, windowed, tour);

    // Every run in a process of its own, as a player starts the game again.
    fs::remove(output / "checkpoints.txt");
    fs::remove(output / "pointers.txt");
    for (int run = 1; run <= int(runs.size()); ++run)
        fs::remove(output / ("demo" + std::to_string(run) + ".dmo"));
    const std::string self = fs::absolute(argv[0]).string();
    for (int run = 1; run <= int(runs.size()); ++run) {
        const std::string command = Quoted(self) + " " + Quoted(walkFile.string()) + " " + Quoted(output.string()) +
                                    " --run " + std::to_string(run) + (fmod ? " --fmod" : "") + (mix ? " --mix" : "") +
                                    (windowed ? " --windowed" : "") + (tour ? " --tour" : "");
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "playdriver: run %d of %zu failed\n", run, runs.size());
            return 1;
        }
    }
    std::printf("playdriver: %zu runs recorded in %s\n", runs.size(), output.string().c_str());
    return 0;
}
