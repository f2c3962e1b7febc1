/*
 * Runs the main menu scene and passes time, drawing and input to whatever is on top: the intro,
 * then a running game (mPlayer), then an open dialog, then the menu's own buttons. Dialogs are
 * polled: Update calls CloseChildren, which acts on their final results once none of them still
 * reads -1. A button pressed and released in place reaches RunButtonAction, and PLAY goes on to
 * StartGame, which creates mPlayer. The way back is the mReturnToMenu flag, which the next Update
 * turns into a save followed by the deletion of the game. Draw sets the scene offsets that hit
 * testing relies on, and skips work by comparing a recorded look of the frame with the last one.
 */
#include "game/shell/MainMenu.h"

#include <array>
#include <cstdio>
#include <utility>

#include "app/AppDisplay.h"
#include "app/AppSystem.h"
#include "app/PakInterface.h"
#include "app/Random.h"
#include "app/Strings.h"
#include "game/scene/SceneDamage.h"
#include "game/scene/SceneObject.h"
#include "game/scene/WeatherLayer.h"
#include "game/shell/Board.h"
#include "game/shell/DifficultyScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/HelpWindow.h"
#include "game/shell/Intro.h"
#include "game/shell/KeyValueStore.h"
#include "game/shell/MenuFrame.h"
#include "game/shell/MessageBox.h"
#include "game/shell/NewProfileScreen.h"
#include "game/shell/OptionsScreen.h"
#include "game/shell/ProfilesScreen.h"
#include "game/shell/ScreenTransition.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "platform/VideoPlayer.h"
#include "platform/VirtualKeys.h"
#include "resources/ResourceIds.h"
#include "sound/InstallSound.h"
#include "sound/MusicInterface.h"
#include "widgets/WidgetManager.h"

using namespace Orvo;

namespace {

constexpr int kTypeId = 7;
constexpr float kMenuFireSpeed = 7.0f;
// Top left corner of the MORE picture in screen pixels. Draw and Hover both use it, so the picture
// and its hot area move together.
constexpr int kMoreX = 3, kMoreY = 556;

// Plain fopen, so this finds only a loose file relative to the working folder, not one inside an
// archive.
bool CanReadFile(const char* path)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

} // namespace

MainMenu::MainMenu(GameApp* app)
    : CEventListener(kTypeId, nullptr), QelFile(app, "MainMenu", false), mApp(app), mProfileList(GetProfileFolder())
{
    mScene = this;
    fireSpeed = kMenuFireSpeed;
    // The help window reads its owner's profile and shows its notices through the game's box.
    HelpWindowHooks& help = GetHelpWindowHooks();
    // Hands out the owner's live record, not a copy, so what the window writes is what the next
    // save stores. Neither hook captures this menu; the owner arrives with each call.
    help.currentRecord = [](MainMenu* owner) { return owner ? &owner->CurrentRecord() : nullptr; };
    help.messageBox = [](const std::string& text, const std::string& header) {
        DoMessageBox(text, header, false, false, false, false);
    };
    if (sGameHooks.createWeather)
        mWeather = sGameHooks.createWeather(app);
    // Two pointers to one object: mWeather owns it, weatherLayer only refers to it. The destructor
    // therefore clears the one and deletes the other.
    weatherLayer = mWeather;

    for (SceneObject* object : objects) {
        // Names are compared in lower case by their first 12 characters, the length of
        // "extra_locked", so "EXTRA_LOCKED_2" is hidden too. An object without a name is passed
        // over.
        const char* name = GetName(object->nameIndex);
        if (name && ToLower(name).compare(0, 12, "extra_locked") == 0)
            object->Hide(false);
    }
    // Hidden for good as far as the scene's own draw is concerned; Draw shows it just for the
    // moment it draws it by hand.
    if (SceneObject* lock = FindObject("LOCK"))
        lock->Hide(false);

    // Profile start-up: the last profile, when it is still readable, becomes current. Damaged
    // profiles are put aside now, as the message the player then reads says.
    ResetProfileRecord();
    int unreadable = mProfileList.LoadProfiles(true);
    std::string lastDamage;
    // Fills the current name from the note of the last profile. A text in lastDamage means the
    // note itself could not be used, which is handled apart from a note naming a profile that is
    // no longer listed.
    ReadLastProfile(mProfileList.GetFolder(), CurrentName(), &lastDamage);
    bool found = false;
    for (const ProfileRecord& record : mProfileList.mProfiles) {
        // Names match without regard to case. The whole record is copied, so later reloads of the
        // list do not touch the current one.
        if (ToLower(record.mName) == ToLower(CurrentName())) {
            CurrentRecord() = record;
            found = true;
            break;
        }
    }
    if (!found && !lastDamage.empty()) {
        // Only the note of which profile came last is lost, not a profile: the first one
        // listed becomes current and no profile is reported damaged for it.
        Orvo::AppOutputDebugString("LastProfile in " + mProfileList.GetFolder() + " is damaged (" + lastDamage +
                                   "); ignored\n");
        CurrentName().clear();
        if (!mProfileList.mProfiles.empty()) {
            CurrentName() = mProfileList.mProfiles.front().mName;
            CurrentRecord() = mProfileList.mProfiles.front();
        }
        mSomeProfilesDamaged = unreadable != 0;
    } else if (!found) {
        // The noted profile is not in the list although profiles or damaged files exist, so the
        // player is told later, from Update, when a box can be shown. With nothing on disk at all
        // this is a first start: the name is emptied and the new-profile screen opens below.
        if (unreadable != 0 || !mProfileList.mProfiles.empty())
            mLastProfileMissing = true;
        else
            CurrentName().clear();
    } else {
        mSomeProfilesDamaged = unreadable != 0;
    }

    for (int i = 0; i < kButtonCount; ++i) {
        mButtons[i][0] = FindObject(kButtonNames[i]);
        std::string highlight = std::string(kButtonNames[i]) + "_HIGHLIGHT";
        // Slots 1 and 2 hold the same highlight object, found by the button's name plus
        // "_HIGHLIGHT". A scene without one of the objects leaves null there, so the users of
        // mButtons test each entry.
        mButtons[i][1] = mButtons[i][2] = FindObject(highlight.c_str());
        if (mButtons[i][1])
            mButtons[i][1]->Hide(false);
    }
    for (SceneObject* object : objects)
        object->SetInset(0);

    // Without this file mMoreImage stays null, which turns off both the drawing of the MORE
    // element and its hovering.
    if (CanReadFile("more.url"))
        mMoreImage = app->LoadImageFile("Data/MainMenu/more", true);

    // The board keeps a bare pointer to the menu; the destructor takes it back, but only if it
    // still points to this menu.
    if (app->mBoard)
        app->mBoard->mMainMenu = this;

    mIntro = new Intro(app, "Part_1_final", 0, 0, 0.0f, false, false, true, false);

    // The new-profile screen opens last: its own set-up may ask the menu's profiles.
    if (CurrentName().empty())
        OpenNewProfileScreen();
}

MainMenu::~MainMenu()
{
    // The game goes first, while the dialogs, the weather and the profile list still exist.
    delete mPlayer;
    delete mMoreImage;
    delete mIntro;
    delete mOptions;
    delete mNewGame;
    delete mProfile;
    delete mHelpWindow;
    // Cleared before the weather is deleted, so nothing that runs later in the teardown finds a
    // freed object through it.
    weatherLayer = nullptr;
    delete mWeather;
    if (mApp->mBoard && mApp->mBoard->mMainMenu == this)
        mApp->mBoard->mMainMenu = nullptr;
}

// While a game runs, the list's save gets a callback through which the game writes its state into
// the same store. Without a game only what the list saves by itself is written. Callers here
// ignore the result, because a failure is read later from GetSaveError by ReportFailedSaves.
bool MainMenu::SaveProfile(const std::string& name)
{
    if (!mPlayer)
        return mProfileList.SaveProfile(name);
    return mProfileList.SaveProfile(name, [this](KeyValueStore& store) { mPlayer->SaveState(&store); });
}

// The counterpart of SaveProfile: a running game reads its state back from the store. False tells
// StartGame to begin a new game and ChooseName to save a new profile, so mPlayer must exist before
// this call if a saved game is to be restored.
bool MainMenu::SelectProfile(const std::string& name)
{
    if (!mPlayer)
        return mProfileList.SelectProfile(name);
    return mProfileList.SelectProfile(name, [this](KeyValueStore& store) { return mPlayer->LoadState(&store); });
}

// Text and header are ids of language strings, not the texts themselves. Callers that ask a
// question take a result of 1 as consent and anything else as a refusal.
int MainMenu::Ask(const std::string& text, const std::string& header, bool twoButtons, bool credits, bool yesNo)
{
    return DoMessageBox(mApp->GetString(text), mApp->GetString(header), twoButtons, credits, yesNo, false);
}

void MainMenu::OpenNewProfileScreen()
{
    delete mNewGame;
    mNewGame = CreateNewGame();
}

void MainMenu::OpenProfilesScreen()
{
    int unreadable = mProfileList.LoadProfiles(true);
    if (unreadable != 0) {
        // Reloading may have put the current profile aside as damaged. Then the first one left
        // becomes the current name; with none left the name stays until CloseChildren finds the
        // list empty and opens the new-profile screen.
        bool listed = false;
        for (const ProfileRecord& record : mProfileList.mProfiles)
            listed = listed || ToLower(record.mName) == ToLower(CurrentName());
        if (!listed && !mProfileList.mProfiles.empty())
            CurrentName() = mProfileList.mProfiles.front().mName;
        Ask("PROFILE_SOME_CORRUPTED_TEXT", "PROFILE_SOME_CORRUPTED", false, false, false);
    }
    delete mProfile;
    mProfile = CreateProfileScreen();
}

// Makes a name current and ensures there is a profile behind it: an existing one is loaded,
// otherwise one is saved under that name. An empty name becomes the default player's with a fresh
// record.
void MainMenu::ChooseName(const std::string& name)
{
    CurrentName() = name;
    if (CurrentName().empty()) {
        CurrentName() = mApp->GetString("DEFAULT_PLAYER");
        ResetProfileRecord();
    }
    WriteLastProfile(mProfileList.GetFolder(), CurrentName());
    if (!SelectProfile(CurrentName()))
        SaveProfile(CurrentName());
}

void MainMenu::ReportMissingLastProfile()
{
    // Cleared before the box opens, since the box keeps the game running and a nested Update would
    // otherwise report the same loss again.
    mLastProfileMissing = false;
    // Forgotten before the box shows: the menu drawn behind it greets nobody, not the lost profile.
    CurrentName().clear();
    ResetProfileRecord();
    Ask("PROFILE_CORRUPTED_TEXT", "PROFILE_CORRUPTED", false, false, false);
    OpenNewProfileScreen();
}

void MainMenu::ReportDamagedProfiles()
{
    // Reset before the box for the same reason as in ReportMissingLastProfile: Update runs again
    // while the box is open.
    mSomeProfilesDamaged = false;
    Ask("PROFILE_SOME_CORRUPTED_TEXT", "PROFILE_SOME_CORRUPTED", false, false, false);
}

// True when a box was shown, which tells Update to end this round because time has passed inside
// the box.
bool MainMenu::ReportMissingPicture()
{
    // Tested before TakeMissingPicture, which hands the name over: taken while another box is
    // open, the report would be lost instead of waiting for a later update.
    if (IsMessageBoxOpen())
        return false;
    std::string missing;
    if (!Orvo::TakeMissingPicture(missing))
        return false;
    const bool inGame = mPlayer != nullptr;
    std::string message = mApp->GetString(
        inGame ? "PICTURE_MISSING_GAME_TEXT" : "PICTURE_MISSING_MENU_TEXT",
        inGame ? "A picture this place needs could not be loaded: %s. The game is saved and goes back to the main menu."
               : "A picture the main menu needs could not be loaded: %s. The game cannot go on without it and closes.");
    // Replaced by hand and not with a printf call, so a language text without "%s" is shown as it
    // is, and percent signs in the text or the file name have no effect.
    const size_t at = message.find("%s");
    if (at != std::string::npos)
        message.replace(at, 2, missing);
    DoMessageBox(message, mApp->GetString("PICTURE_MISSING", "Picture missing"), false, false, false, false);
    if (mPlayer)
        mReturnToMenu = true;
    else
        mApp->Shutdown();
    return true;
}

// Shows at most one box per call, settings before profile, so a second failure waits for a later
// update. Each error text is remembered once told, and the same text is not shown again while it
// persists from frame to frame.
bool MainMenu::ReportFailedSaves()
{
    if (IsMessageBoxOpen() || mApp->IsTransitionActive())
        return false;
    // The message is looked up under the id with "_TEXT" added, the header under the id itself:
    // "SETTINGS_NOT_SAVED" gives "SETTINGS_NOT_SAVED_TEXT" for the body. The error replaces the
    // first "%s".
    auto tell = [this](const char* id, const char* text, const char* header, const std::string& error) {
        std::string message = mApp->GetString(std::string(id) + "_TEXT", text);
        const size_t at = message.find("%s");
        if (at != std::string::npos)
            message.replace(at, 2, error);
        DoMessageBox(message, mApp->GetString(id, header), false, false, false, false);
    };
    const std::string settings = mApp->mSettingsWriteError;
    if (!settings.empty() && settings != mToldSettingsError) {
        mToldSettingsError = settings;
        tell("SETTINGS_NOT_SAVED",
             "The settings could not be saved (%s). They stay as they are while the game runs; changes to them are "
             "lost when it ends.",
             "Settings not saved", settings);
        return true;
    }
    const std::string profile = mProfileList.GetSaveError();
    if (!profile.empty() && profile != mToldProfileError) {
        mToldProfileError = profile;
        tell("PROFILE_NOT_SAVED",
             "Your progress could not be saved (%s). It stays in the game while it runs and is saved at the next "
             "save that works.",
             "Progress not saved", profile);
        return true;
    }
    return false;
}

// Covers the dialogs this menu owns. ActiveDifficultyDialog is not among them, so a caller that
// must count it tests it as well, as Update does.
bool MainMenu::AnyChildOpen() const
{
    return mOptions || mNewGame || mProfile || mHelpWindow;
}

void MainMenu::CloseChildren()
{
    // A result of -1 means the dialog is still in use. One such dialog holds back the handling of
    // all, so a finished dialog stays until the others are finished too.
    for (MenuFrame* child : {mOptions, mNewGame, mProfile})
        if (child && child->GetFinalResult() == -1)
            return;
    if (mHelpWindow && mHelpWindow->GetFinalResult() == -1)
        return;

    if (mOptions) {
        // The result is read and the dialog deleted before anything else opens. The boxes below
        // run further updates, which come back into this method and would otherwise handle the
        // same result twice.
        int result = mOptions->GetFinalResult();
        delete mOptions;
        mOptions = nullptr;
        if (result == 2)
            Ask("CREDITS_TEXT", "CREDITS_HEADER", false, true, false);
        else if (result == 3) {
            RunDifficulty();
            // No game runs under the menu's options: PLAY takes the record from the list again,
            // and leaving saves nothing, so the choice is kept in the profile now.
            mProfileList.SaveDifficulty(CurrentName());
        } else if (result == 100)
            mOptions = CreateOptions(0);
    }
    if (mNewGame) {
        int result = mNewGame->GetFinalResult();
        // Only result 1 takes the typed text; any other way out keeps the current name. On a first
        // start that name is empty, and ChooseName turns it into the default player. The text is
        // read before the screen is deleted.
        std::string name = result == 1 ? TypedName(mNewGame) : CurrentName();
        ChooseName(name);
        delete mNewGame;
        mNewGame = nullptr;
    }
    if (mHelpWindow) {
        delete mHelpWindow;
        mHelpWindow = nullptr;
    }
    if (mProfile) {
        int result = mProfile->GetFinalResult();
        if (result == 1) {
            OpenNewProfileScreen();
        } else if (result == 3) {
            // The row is -1 when nothing is selected, and the list may be empty, so it is checked
            // against both ends: with three profiles 0 to 2 are accepted, and anything else leaves
            // the current profile alone.
            int row = SelectedRow(mProfile);
            if (row >= 0 && row < static_cast<int>(mProfileList.mProfiles.size())) {
                CurrentRecord() = mProfileList.mProfiles[row];
                CurrentName() = CurrentRecord().mName;
                if (CurrentName().empty()) {
                    CurrentName() = mApp->GetString("DEFAULT_PLAYER");
                    ResetProfileRecord();
                }
            }
        }
        // The menu needs a profile to work with, so an emptied list leads to the new-profile
        // screen. The test of mNewGame keeps a screen just opened by result 1 from being replaced.
        if (mProfileList.mProfiles.empty() && !mNewGame) {
            CurrentName().clear();
            OpenNewProfileScreen();
        }
        delete mProfile;
        mProfile = nullptr;
    }
}

MenuFrame* MainMenu::CreateOptions(int mode)
{
    return new Options(mApp, mode);
}

MenuFrame* MainMenu::CreateNewGame()
{
    return new NewGame(mApp, &mProfileList);
}

MenuFrame* MainMenu::CreateProfileScreen()
{
    return new Profile(mApp, &mProfileList);
}

// The cast is unchecked: pass only a frame made by CreateNewGame, or null, which gives an empty
// name.
std::string MainMenu::TypedName(MenuFrame* newGame)
{
    return newGame ? static_cast<NewGame*>(newGame)->GetTypedName() : std::string();
}

// Unchecked like TypedName: the frame must come from CreateProfileScreen. Null gives -1, which
// CloseChildren treats as no selection.
int MainMenu::SelectedRow(MenuFrame* profiles)
{
    return profiles ? static_cast<Profile*>(profiles)->GetSelectedRow() : -1;
}

void MainMenu::RunDifficulty()
{
    RunDifficultyDialog();
}

// One layer moves per call: an unfinished intro returns early, and so does a running game. The
// update in which the intro ends carries on into the menu.
void MainMenu::Update(float dt)
{
    if (mIntro && !mIntro->IsDone()) {
        mIntro->Update(dt);
        return;
    }
    if (mIntro) {
        mApp->PlaySound("Part_1_final", 0.0f, 0.0f, true);
        delete mIntro;
        mIntro = nullptr;
    }

    if (mReturnToMenu) {
        mApp->UnloadSounds();
        if (mApp->mBoard)
            mApp->mBoard->SetCursor("cursor");
        mReturnToMenu = false;
        sceneClock = 0.0f;
        // Holds the start-up and save messages back after the return: they wait until the timer
        // has run down to 0.
        mStartTimer = 1.0f;
        if (CurrentName().empty()) {
            CurrentName() = mApp->GetString("DEFAULT_PLAYER");
            ResetProfileRecord();
        }
        // Must come before the delete, because SaveProfile takes the game's state from mPlayer.
        // The list is read again afterwards so that it holds what was just saved.
        SaveProfile(CurrentName());
        delete mPlayer;
        mPlayer = nullptr;
        mProfileList.LoadProfiles(false);
    }

    if (mPlayer) {
        // The box ran the game meanwhile; this update is spent.
        if (ReportMissingPicture() || ReportFailedSaves())
            return;
        mPlayer->Update(dt);
        if (ActiveOptionsDialog)
            ActiveOptionsDialog->Update(dt);
        if (ActiveDifficultyDialog)
            ActiveDifficultyDialog->Update(dt);
        // Only updated here, not closed: CloseChildren is not reached while a game runs, so a
        // finished guide is removed through CloseFinishedHelpWindow.
        if (mHelpWindow)
            mHelpWindow->Update(dt);
        return;
    }

    if (mApp->mBoard)
        mApp->mBoard->SetCursor("cursor");
    QelFile::Update(dt);
    if (mWeather)
        mWeather->Update(dt, true);
    // Scales the step to the menu's clocks. A dt of 16 gives 0.16, so a start timer of 1.0 runs
    // out in the seventh update.
    float s = dt * 0.01f;
    mMenuTime += s;
    mStartTimer -= s;
    // Held at exactly 0, because the tests below compare the timer with 0.0f for equality.
    if (mStartTimer < 0.0f)
        mStartTimer = 0.0f;

    if (mLastProfileMissing && !mApp->IsTransitionActive() && mStartTimer == 0.0f)
        ReportMissingLastProfile();
    if (mSomeProfilesDamaged && !mApp->IsTransitionActive() && mStartTimer == 0.0f)
        ReportDamagedProfiles();
    if (ReportMissingPicture())
        return;
    if (mStartTimer == 0.0f)
        ReportFailedSaves();
    if (mApp->mOpenLinkFailed && !IsMessageBoxOpen()) {
        // Cleared first, so the updates that run behind the box do not ask for it again.
        mApp->mOpenLinkFailed = false;
        Ask("OPEN_LINK_FAILED", "OPEN_LINK_FAILED_HEADER", false, false, false);
    }

    CloseChildren();
    // The pointer went on to the dialog meanwhile: what is lit now follows where it is, not
    // where it was when the dialog opened.
    const bool dialogOpen = AnyChildOpen() || IsMessageBoxOpen() || ActiveDifficultyDialog;
    if (mDialogWasOpen && !dialogOpen && mApp->mBoard)
        Hover(mApp->mBoard->mLastMouseX, mApp->mBoard->mLastMouseY);
    mDialogWasOpen = dialogOpen;

    sceneClock += s;
    for (CEventListener* child : {static_cast<CEventListener*>(mOptions), static_cast<CEventListener*>(mNewGame),
                                  static_cast<CEventListener*>(mHelpWindow), static_cast<CEventListener*>(mProfile),
                                  static_cast<CEventListener*>(ActiveDifficultyDialog)})
        if (child)
            child->Update(dt);
}

bool MainMenu::ObjectHit(SceneObject* object, int x, int y)
{
    if (!object)
        return false;
    // Hit testing may come before the first draw, so the pictures are loaded here if needed.
    // Without a shared atlas the object gets its own picture, which then stays with it for later
    // tests.
    LoadImages();
    if (!atlasImage && !object->ownImage)
        object->ownImage = mApp->LoadImageFile("Data/" + name + "/" + GetName(object->nameIndex), true);
    Image* image = atlasImage ? atlasImage : object->ownImage;
    // Screen coordinates become scene coordinates by taking off the offsets Draw last set. At a
    // width of 1024 offsetX is -143, so screen x 100 is scene x 243. A pixel value of 0 counts as
    // a miss.
    return object->GetPixelAt(x - offsetX, y - offsetY, image, this, false) > 0;
}

// Tests the normal picture of each button, not its highlight. Where two overlap, the lower index
// wins; -1 means no button.
int MainMenu::ButtonAt(int x, int y)
{
    for (int i = 0; i < kButtonCount; ++i)
        if (ObjectHit(mButtons[i][0], x, y))
            return i;
    return -1;
}

void MainMenu::Draw(Graphics* g)
{
    // Set to true only where the draw ends early because the screen already shows this frame.
    mScreenKept = false;
    int width = mApp->mWidth, height = mApp->mHeight;
    if (mIntro || mPlayer) {
        // Drawn again from the start when the menu shows next: its kept pixels (a screen's worth)
        // need not wait through a game for that.
        mSceneKept = false;
        // The swap with an empty vector gives the memory back; clear() would keep the capacity.
        std::vector<uint8_t>().swap(mKeptScene);
    }
    if (mIntro) {
        if (!mIntro->IsDone()) {
            // Compared before and after Render so that the sound starts in the very draw that
            // brings the first frame, in step with the picture. Until then the screen is black.
            bool hadFrame = mIntro->HasShownFrame();
            if (!hadFrame) {
                g->SetColor(Color(0, 0, 0, 255));
                g->FillRect(0, 0, width, height);
            }
            mIntro->Render(g, this);
            if (!hadFrame && mIntro->HasShownFrame())
                mApp->PlaySound("Part_1_final", 1.0f, 1.0f);
        } else if (atlasImage) {
            // Between the intro's end and the Update that deletes it, the stretched atlas picture
            // fills the screen.
            g->DrawImage(atlasImage, 0, 0, width, height);
        }
        return;
    }
    if (mPlayer) {
        mPlayer->Draw(g);
        if (ActiveOptionsDialog)
            ActiveOptionsDialog->Draw(g);
        if (ActiveDifficultyDialog)
            ActiveDifficultyDialog->Draw(g);
        if (mHelpWindow)
            mHelpWindow->Draw(g);
        return;
    }

    // Centres the 1280 by 800 scene across and aligns it with the bottom edge. Width 1280 gives 0
    // and 1024 gives -128 - 15 = -143; height 768 gives -32.
    offsetX = (width - 1280) / 2 - (width != 1280 ? 15 : 0);
    offsetY = height - 800;
    if (width == 1280) {
        if (SceneObject* o = FindObject("1024"))
            o->Hide(false);
    } else if (width == 1024) {
        if (SceneObject* o = FindObject("1280"))
            o->Hide(false);
    }
    if (SceneObject* logo = FindObject("LOGO")) {
        // The offsets are taken off here because drawing adds them again: at width 1024 the scene
        // x is 512 + 143 = 655, which lands on screen x 512. The logo so keeps its place on the
        // screen whatever the offsets are.
        logo->x = static_cast<float>(width / 2 - offsetX);
        logo->y = logo->homeY - offsetY;
    }
    struct Shift {
        int button, dx, dy;
    };
    static const Shift kNarrowShifts[] = {{kHelp, 80, 0}, {kProfiles, 36, 0}, {kOptions, -30, -15}, {kExit, -80, -20}};
    for (const Shift& shift : kNarrowShifts) {
        for (SceneObject* o : {mButtons[shift.button][0], mButtons[shift.button][1]}) {
            if (!o)
                continue;
            // Counted from the home position each time, so repeated draws do not add up and a
            // change of width puts the button back.
            o->x = o->homeX + (width == 1024 ? shift.dx : 0);
            o->y = o->homeY + (width == 1024 ? shift.dy : 0);
        }
    }
    for (int i = 0; i < kButtonCount; ++i) {
        // A pressed button stays lit when the pointer slides off it. The normal picture and the
        // highlight are switched as a pair.
        bool lit = i == mHovered || i == mPressed;
        if (mButtons[i][0])
            lit ? mButtons[i][0]->Hide(false) : mButtons[i][0]->Show(false);
        if (mButtons[i][1])
            lit ? mButtons[i][1]->Show(false) : mButtons[i][1]->Hide(false);
    }

    // Idle videos: the idle loop starts as soon as its video exists; the greeting hides it.
    SceneObject* idle = FindObject("VIDEO_Ruradir_Main_Menu_Idle");
    if (idle && idle->video && !idle->video->HasShownFrame() && idle->video->GetClip())
        idle->video->GetClip()->Resume();
    SceneObject* greeting = FindObject("VIDEO_Ruradir_Main_Menu_HI");
    if (idle && greeting && greeting->video && greeting->video->HasShownFrame())
        idle->Hide(false);

    // Under the opaque blur of an open dialog nothing drawn before it shows: the scene still
    // runs its draw (its tracks, videos and their events move on there) onto no image at all,
    // the snow is left out.
    // The children are drawn on the screen itself, in 3D and in 2D alike, never into the
    // transition's snapshot of the menu.
    AppDisplay* display = mApp->mDDInterface;
    const bool onScreen = g->mDestImage && display && g->mDestImage == display->GetScreenImage();
    ScreenTransition* transition = onScreen && mApp->mBoard ? mApp->mBoard->mTransition : nullptr;
    const bool covered = transition && transition->CoversScreen();
    Graphics nowhere(*g);
    // Takes the target and clip of a Graphics made without an image, while colour, font and the
    // other settings stay as they were copied from g.
    const auto drawNowhere = [&nowhere] {
        const Graphics none(nullptr);
        nowhere.mDestImage = none.mDestImage;
        nowhere.mClipRect = none.mClipRect;
    };
    if (covered)
        drawNowhere();
    Graphics* const under = covered ? &nowhere : g;

    SceneObject* lock = FindObject("LOCK");
    // The same condition opens the igloo in RunButtonAction; change both together, or the lock
    // will not match what a click does.
    const bool drawLock = lock && !(CurrentRecord().bDifficultySelected && CurrentRecord().HasAchievement());
    // The scene under the snow mostly stands still: on the 3D screen its pixels are kept once
    // drawn and put back while what it is drawn from stays the same. Its draw still runs, onto
    // no image, for whatever it moves on.
    FrameLook sceneLook;
    const Orvo::AppRect area{0, 0, width, height};
    const bool sceneKnown = !covered && onScreen && AddSceneLook(sceneLook, *g, drawLock, area);
    // The order of the tests matters: PutBackDrawn writes to the screen, so it comes last, once
    // the look is known to match. If it fails, the scene is drawn normally.
    const bool putBack =
        sceneKnown && mSceneKept && sceneLook == mSceneLook && display->PutBackDrawn(area, mKeptScene);
    if (putBack)
        drawNowhere();
    Graphics* const scene = putBack ? &nowhere : under;

    QelFile::Draw(scene, 0);

    if (drawLock) {
        // Shown only for this call, so the lock is drawn once, over the scene, and not a second
        // time by the scene's own draw.
        lock->Show(false);
        lock->Draw(scene, atlasImage, this);
        lock->Hide(false);
    }

    if (putBack) {
        // The scene was drawn through another Graphics, so g has missed the changes of colour,
        // font and mode that draw makes. The state saved with the kept pixels supplies them.
        static_cast<GraphicsState&>(*g) = mStateAfterScene;
        ++mScenesPutBack;
    } else {
        // Kept at this point because snow and texts, which change on their own, are not on the
        // screen yet.
        mSceneKept = sceneKnown && display->KeepDrawn(area, mKeptScene);
        if (mSceneKept) {
            mSceneLook = std::move(sceneLook);
            mStateAfterScene = *g;
        }
    }

    if (mWeather && !covered)
        mWeather->DrawSnow(under, 0.0f, 1.0f, mMenuTime, true);

    if (FONT_OSPRAVENMEDIUM) {
        under->SetFont(FONT_OSPRAVENMEDIUM);
        under->SetColor(mProfileHovered ? Color(200, 200, 200, 255) : Color(150, 150, 100, 255));
        std::string welcome = mApp->GetString("WELCOME") + CurrentName();
        SceneObject* label = FindObject("PROFILE");
        int y = static_cast<int>((label ? label->y : 0.0f) + 5 + offsetY);
        under->DrawString(welcome, width / 2 - under->StringWidth(welcome) / 2, y);
    }

    if (mMoreImage && FONT_OSPRAVENSMALL) {
        under->SetFont(FONT_OSPRAVENSMALL);
        under->SetModulateImages(true);
        under->SetColor(mMoreHovered ? Color(255, 255, 255, 200) : Color(200, 200, 200, 200));
        under->DrawImage(mMoreImage, kMoreX, kMoreY);
        std::string more = mApp->GetString("MORE");
        // Cut to whole pixels: a font height of 21 gives 12.6 and so 12.
        int spacing = static_cast<int>(0.6 * FONT_OSPRAVENSMALL->GetHeight());
        int h = under->GetWrappedTextHeight(77, more, spacing);
        // Centres the label on y 581: a text 30 high runs from 566 to 596. The column from 63 to
        // 63 + 77 is repeated in Hover.
        under->DrawWrappedText(Rect(63, 581 - h / 2, 77, h), more, spacing, -1);
        under->SetDrawMode(DrawMode::Normal);
        // Switched off again so that the pictures drawn after this one are not tinted with the
        // label's colour.
        under->SetModulateImages(false);
    }

    if (covered) {
        // What follows draws with the state the scene and texts left, as it would have.
        const Rect clip = g->mClipRect;
        Image* const dest = g->mDestImage;
        // The assignment brings the target and clip of no image along with the state, so g's own
        // two are saved before it and put back after it.
        static_cast<GraphicsState&>(*g) = nowhere;
        g->mDestImage = dest;
        g->mClipRect = clip;
    }

    if (!transition)
        return;
    bool open = AnyChildOpen() || IsMessageBoxOpen();
    if (open) {
        if (transition->mFadingOut && transition->mOverlayAlpha == 0.0f)
            // Opaque: the snow under it must not change the picture a level each frame.
            transition->Start(this, true, true);
    } else {
        // Lets the blur fade away once the last dialog is gone; until its alpha reaches 0,
        // MouseDown ignores clicks.
        transition->mFadingOut = true;
    }
    // The opaque blur is a still picture: while nothing drawn over it changes, the screen
    // already shows this frame and is left as it is (the scene's draw above still ran).
    FrameLook look;
    const bool known = covered && open && AddLookOverBlur(look, *g, *transition);
    if (known && mDrawnLookKnown && look == mDrawnLook) {
        transition->CountKeptDraw();
        mScreenKept = true;
        return;
    }
    // A frame whose look could not be recorded in full clears the flag, so the next one is drawn
    // even if it equals an older stored look.
    mDrawnLookKnown = known;
    if (known)
        mDrawnLook = std::move(look);
    // Still drawn after the dialogs have closed, until the fade is complete.
    if (open || transition->mOverlayAlpha > 0.0f)
        transition->Draw(g);
    // Drawn a second time because the blur has just covered the one in the scene.
    if (SceneObject* logo = FindObject("LOGO"))
        logo->Draw(g, atlasImage, this);
    for (CEventListener* child : Children())
        if (child)
            child->Draw(g);
}

// Records the drawing state for both comparisons. A setting that affects drawing but is missing
// here would let an outdated picture pass as current.
void MainMenu::AddStateLook(FrameLook& look, const Graphics& g) const
{
    // A reset of the screen changes this count, so looks taken before it no longer match and
    // everything is drawn anew.
    look.Add(mApp->mBoard && mApp->mBoard->mManager ? mApp->mBoard->mManager->mScreenResets : 0u);
    look.Add(g.mDestImage);
    look.Add(g.mTransX);
    look.Add(g.mTransY);
    look.Add(g.mScaleX);
    look.Add(g.mScaleY);
    look.Add(g.mScaleOrigX);
    look.Add(g.mScaleOrigY);
    look.Add(g.mClipRect.mX);
    look.Add(g.mClipRect.mY);
    look.Add(g.mClipRect.mWidth);
    look.Add(g.mClipRect.mHeight);
    look.Add(g.mColor.mRed);
    look.Add(g.mColor.mGreen);
    look.Add(g.mColor.mBlue);
    look.Add(g.mColor.mAlpha);
    look.Add(g.mFont);
    look.Add(g.mDrawMode);
    look.Add(g.mColorizeImages);
    look.Add(g.mFastStretch);
    look.Add(g.mWriteColoredString);
    look.Add(g.mLinearBlend);
    look.Add(g.mIs3D);
    look.Add(mApp->mWidth);
    look.Add(mApp->mHeight);
}

// False means the scene cannot be kept, and Draw then draws it in full. A look filled only in part
// is harmless, since the caller uses it only after true.
bool MainMenu::AddSceneLook(FrameLook& look, const Graphics& g, bool drawLock, const Orvo::AppRect& area) const
{
    // The scene's objects draw inside the background's clip whatever the clip given: only a
    // draw of the whole area is kept whole.
    const Rect whole(area.x, area.y, area.width, area.height);
    if (!g.mIs3D || area.width <= 0 || area.height <= 0 || g.mClipRect.Intersection(whole) != whole ||
        g.mTransX != 0 || g.mTransY != 0 || g.mScaleX != 1 || g.mScaleY != 1)
        return false;
    // The background must be fully opaque; otherwise earlier pixels would show through, and the
    // result would depend on more than the look records. The cast also gives null for a missing
    // background or another kind of image.
    const auto* background = dynamic_cast<const Orvo::MemoryImage*>(backgroundImage);
    if (!background || !drawBackground || sceneAlpha != 255 || background->mHasTrans || background->mHasAlpha)
        return false;
    // The background must reach every edge of the area. At width 1024 with no parallax it starts
    // at -143, so it has to be at least 1167 wide.
    const int left = offsetX + int(parallax[0]), top = offsetY;
    if (left > area.x || top > area.y || left + background->mWidth < area.x + area.width ||
        top + background->mHeight < area.y + area.height)
        return false;
    AddStateLook(look, g);
    look.Add(area.x);
    look.Add(area.y);
    look.Add(area.width);
    look.Add(area.height);
    // The lock is hidden at this point, so whether it will be drawn has to be recorded separately.
    look.Add(drawLock);
    return look.AddScene(*this, true);
}

// Collects what is drawn over the opaque blur: the blur's own state, the logo, the dialogs and the
// board. False when any part cannot describe itself, which makes Draw paint the frame.
bool MainMenu::AddLookOverBlur(FrameLook& look, const Graphics& g, const ScreenTransition& transition) const
{
    // The state the scene's draw left: what follows starts from it.
    AddStateLook(look, g);
    look.Add(transition.mOverlayAlpha);
    look.Add(transition.mFadingOut);
    look.Add(transition.mOpaque);
    look.Add(atlasImage);
    look.Add(sceneAlpha);
    look.Add(offsetX);
    look.Add(offsetY);
    if (SceneObject* logo = FindObject("LOGO"))
        if (!look.AddObject(*logo))
            return false;
    for (CEventListener* child : Children()) {
        // Null pointers are recorded too, so opening or closing a dialog changes the look.
        look.Add(child);
        if (!child)
            continue;
        auto* frame = dynamic_cast<MenuFrame*>(child);
        if (!frame || !frame->AddLook(look))
            return false;
    }
    return mApp->mBoard && mApp->mBoard->AddLook(look);
}

// Exactly one receiver gets the move. Over a game the guide comes before the options, the
// difficulty dialog and the game itself. The menu's own hover state changes only when no dialog is
// open, so Update refreshes it when the last one closes.
void MainMenu::MouseMove(int x, int y)
{
    if (mIntro) {
        mIntro->MouseMove(x, y);
        return;
    }
    if (mPlayer) {
        if (mHelpWindow)
            mHelpWindow->MouseMove(x, y);
        else if (ActiveOptionsDialog)
            ActiveOptionsDialog->MouseMove(x, y);
        else if (ActiveDifficultyDialog)
            ActiveDifficultyDialog->MouseMove(x, y);
        else
            mPlayer->MouseMove(x, y);
        return;
    }
    for (CEventListener* child : {static_cast<CEventListener*>(mOptions), static_cast<CEventListener*>(mNewGame),
                                  static_cast<CEventListener*>(mHelpWindow),
                                  static_cast<CEventListener*>(ActiveDifficultyDialog),
                                  static_cast<CEventListener*>(mProfile)}) {
        if (child) {
            child->MouseMove(x, y);
            return;
        }
    }
    Hover(x, y);
}

void MainMenu::Hover(int x, int y)
{
    mMoreHovered = false;
    // Uses the text's scene object as the hot area, not the width of the welcome text drawn there.
    mProfileHovered = ObjectHit(FindObject("PROFILE"), x, y);
    // The MORE element counts as hovered over its picture and its label beside it.
    mMoreHovered = mMoreImage && x >= kMoreX && x < 63 + 77 && y >= kMoreY && y < kMoreY + mMoreImage->GetHeight();
    mHovered = ButtonAt(x, y);
}

void MainMenu::MouseDown(int x, int y, int clickCount)
{
    if (mIntro) {
        mIntro->MouseDown(x, y, clickCount);
        return;
    }
    if (mApp->mBoard && mApp->mBoard->mTransition && mApp->mBoard->mTransition->mFadingOut &&
        mApp->mBoard->mTransition->mOverlayAlpha > 0.0f)
        return;
    // Brings the hover state to the click's position first, since the decisions below rest on it.
    MouseMove(x, y);
    if (mPlayer) {
        if (mHelpWindow)
            mHelpWindow->MouseDown(x, y, clickCount);
        else if (ActiveOptionsDialog)
            ActiveOptionsDialog->MouseDown(x, y, clickCount);
        else if (ActiveDifficultyDialog)
            ActiveDifficultyDialog->MouseDown(x, y, clickCount);
        else
            mPlayer->MouseDown(x, y, clickCount);
        return;
    }
    for (CEventListener* child : Children()) {
        if (child) {
            child->MouseDown(x, y, clickCount);
            return;
        }
    }
    // The profile label acts on the press, while buttons only note it and act on release. With no
    // button under the pointer mPressed becomes -1.
    if (mProfileHovered)
        OpenProfilesScreen();
    else
        mPressed = mHovered;
}

void MainMenu::MouseUp(int x, int y, int clickCount)
{
    if (mPlayer) {
        if (mHelpWindow)
            mHelpWindow->MouseUp(x, y, clickCount);
        else if (ActiveOptionsDialog)
            ActiveOptionsDialog->MouseUp(x, y, clickCount);
        else if (ActiveDifficultyDialog)
            ActiveDifficultyDialog->MouseUp(x, y, clickCount);
        else
            mPlayer->MouseUp(x, y, clickCount);
        return;
    }
    for (CEventListener* child : Children()) {
        if (child) {
            child->MouseUp(x, y, clickCount);
            return;
        }
    }
    if (mMoreHovered) {
        OpenMoreShortcut();
        return;
    }
    int pressed = mPressed;
    // Cleared before the action, which may open a box and run the game meanwhile; the button would
    // stay lit behind it. A release away from the pressed button does nothing.
    mPressed = -1;
    if (pressed >= 0 && pressed == mHovered) {
        mApp->PlaySound("BTN", 1.0f, 1.0f);
        RunButtonAction(pressed);
    }
}

void MainMenu::StartGame(bool restarted)
{
    if (MusicInterface* music = GetAppMusicInterface(mApp))
        music->FadeOutAll(true, 0.004);
    mApp->UnloadSounds();
    // mPlayer is not set yet, so a draw of this menu for the transition still shows the menu and
    // not the game.
    mApp->StartTransition(this);
    WriteLastProfile(mProfileList.GetFolder(), CurrentName());
    // The game has to exist before SelectProfile, which passes the saved state to mPlayer.
    mPlayer = CreatePlayer();
    if (!mPlayer)
        return;
    // After a restart the saved state is not loaded at all: the first test already decides, and
    // SelectProfile is not called.
    if (restarted || !SelectProfile(CurrentName()))
        StartNewGame();
}

void MainMenu::RunButtonAction(int button)
{
    switch (button) {
    case kPlay: {
        bool restarted = false;
        if (CurrentRecord().bRestart) {
            // Any answer but 1 leaves the record and the saved game untouched. After consent,
            // restarted carries the decision to StartGame.
            if (Ask("WILLRESTART", "WILLRESTART_HEADER", true, false, true) != 1)
                return;
            ResetProfileRecord();
            restarted = true;
        }
        if (!CurrentRecord().bDifficultySelected) {
            CurrentRecord().bDifficultySelected = true;
            RunDifficulty();
            // Saved before StartGame, whose SelectProfile loads the stored profile; an unsaved
            // choice could be lost there.
            SaveProfile(CurrentName());
        }
        StartGame(restarted);
        break;
    }
    case kOptions:
        delete mOptions;
        mOptions = CreateOptions(0);
        break;
    case kProfiles:
        OpenProfilesScreen();
        break;
    case kExit:
        if (Ask("QUIT_TEXT", "QUIT_HEADER", true, false, false) == 1) {
            WriteLastProfile(mProfileList.GetFolder(), CurrentName());
            mApp->Shutdown();
        }
        break;
    case kHelp:
        delete mHelpWindow;
        mHelpWindow = CreateHelpWindow();
        if (mHelpWindow)
            mHelpWindow->SetGuideChapter(0);
        break;
    case kIgloo:
        if (CurrentRecord().bDifficultySelected && CurrentRecord().HasAchievement()) {
            // The igloo visit goes into the saved game at the igloo; without a game it ends
            // after the profile is loaded.
            StartGame(false);
            if (mPlayer && sGameHooks.visitShop)
                sGameHooks.visitShop(mPlayer);
        } else {
            Ask("NOACH", "EXTRA_CONTENT_5", false, false, false);
        }
        break;
    default:
        break;
    }
}

void MainMenu::KeyChar(char c)
{
    if (mIntro) {
        mIntro->KeyChar(c);
        return;
    }
    if (mPlayer) {
        // The guide over the game takes the game's pointer; a key typed meanwhile (Escape) would
        // open the game's menu hidden under it, which would then hold the input.
        if (!mHelpWindow)
            mPlayer->KeyChar(c);
        return;
    }
    // Only these two dialogs receive typed characters from the menu.
    if (mNewGame)
        mNewGame->KeyChar(c);
    if (mOptions)
        mOptions->KeyChar(c);
}

void MainMenu::KeyDown(int keyCode)
{
    if (mIntro) {
        mIntro->KeyDown(keyCode);
        return;
    }
    // Unlike the mouse methods this does not stop at the first receiver: each open dialog listed
    // here gets the key.
    if (mOptions)
        mOptions->KeyDown(keyCode);
    if (mProfile)
        mProfile->KeyDown(keyCode);
    if (ActiveOptionsDialog)
        ActiveOptionsDialog->KeyDown(keyCode);
    // F1 in the game opens the strategy guide; the in-game screen closes it again.
    if (mPlayer && keyCode == VK_F1 && !mHelpWindow && !ActiveOptionsDialog && !ActiveDifficultyDialog &&
        !IsMessageBoxOpen()) {
        OpenGuide();
        // F1 ends here and does not reach the game. It opens the guide only when no other dialog
        // or box is up.
        return;
    }
    if (mPlayer && !mHelpWindow)
        mPlayer->KeyDown(keyCode);
}

HelpWindow* MainMenu::CreateHelpWindow()
{
    return new HelpWindow(mApp, this);
}

// Closed dialogs appear as null. The order decides which one gets a mouse press or release, as
// those loops stop at the first that is open, and which is drawn on top, as later ones are drawn
// over earlier ones.
std::array<CEventListener*, 5> MainMenu::Children() const
{
    return {mOptions, mNewGame, mHelpWindow, mProfile, ActiveDifficultyDialog};
}

void MainMenu::OpenGuide()
{
    if (mHelpWindow)
        return;
    mHelpWindow = CreateHelpWindow();
    if (!mHelpWindow)
        return;
    mHelpWindow->ShowPage(2);
    mHelpWindow->mBackLabel = false;
    // A kept chapter the guide no longer has (a shorter guide, a damaged profile) opens the
    // nearest page that exists instead of an empty book.
    int chapter = CurrentRecord().mSGPage;
    // The upper limit is applied first on purpose. With 12 pages a kept 15 becomes 11; with no
    // pages last is -1, and the second test brings the chapter back to 0.
    const int last = static_cast<int>(mHelpWindow->mGuidePages.size()) - 1;
    if (chapter > last)
        chapter = last;
    if (chapter < 0)
        chapter = 0;
    mHelpWindow->SetGuideChapter(chapter);
}

// True only in the call that removes the window, which must not be used afterwards. The page
// reached goes into the record for the next OpenGuide; a window without guide pages leaves the
// kept page as it was.
bool MainMenu::CloseFinishedHelpWindow()
{
    if (!mHelpWindow || mHelpWindow->GetFinalResult() == -1)
        return false;
    if (mHelpWindow->mGuidePageCount != 0)
        CurrentRecord().mSGPage = mHelpWindow->mCurrentGuidePage;
    delete mHelpWindow;
    mHelpWindow = nullptr;
    return true;
}

void MainMenu::KeyUp(int keyCode)
{
    if (mPlayer)
        mPlayer->KeyUp(keyCode);
}

void MainMenu::MouseDrag(int x, int y)
{
    // In the menu a drag counts as a move, so sliding off a pressed button updates mHovered and
    // the release then does nothing.
    if (mPlayer)
        mPlayer->MouseDrag(x, y);
    else
        MouseMove(x, y);
}

void MainMenu::Notify(const char* text)
{
    if (!text)
        return;
    const std::string event = text;
    SceneObject* greeting = FindObject("VIDEO_Ruradir_Main_Menu_HI");
    if (event == "LOOP_RURADIR_MAIN_MENU_IDLE") {
        // Now and then the character greets, once per run.
        VideoClip* clip = greeting && greeting->video ? greeting->video->GetClip() : nullptr;
        // The remainder runs from 0 to 99 and 51 to 99 pass, so a little under half of the loops
        // start the greeting. It must also have a clip and not have shown a frame yet.
        if (CrtRand() % 100 > 50 && clip && !greeting->video->HasShownFrame() && !mGreetingPlayed) {
            clip->Halt();
            clip->Resume();
        }
    } else if (event == "FINISH_RURADIR_MAIN_MENU_HI") {
        if (SceneObject* idle = FindObject("VIDEO_Ruradir_Main_Menu_Idle"))
            idle->Show(false);
        // The event comes from this video's own update, which touches nothing of it afterwards.
        if (greeting) {
            delete greeting->video;
            // The null matters to Draw, which hides the idle video as long as the greeting has a
            // video that has shown a frame.
            greeting->video = nullptr;
        }
        mGreetingPlayed = true;
    }
    if (mPlayer)
        mPlayer->Notify(text);
}

// The last chance to keep progress. If even the default name is empty, nothing is written, because
// there is no name to save under.
void MainMenu::OnExit()
{
    OpenSurveyShortcut();
    if (CurrentName().empty())
        CurrentName() = mApp->GetString("DEFAULT_PLAYER");
    if (CurrentName().empty())
        return;
    // A profile whose last save failed gets one more try before its progress is gone.
    if (mPlayer || !mProfileList.GetSaveError().empty())
        SaveProfile(CurrentName());
    // Written last, so the next start finds this profile as the current one.
    WriteLastProfile(mProfileList.GetFolder(), CurrentName());
}
