// The running game: the frame update (video chaining, play time, hint meter, black veil, the
// delayed queue), drawing, input routing, and what the commands need to know of the game.
#include "game/script/Player.h"

#include "app/Strings.h"
#include "game/scene/QelFile.h"
#include "game/script/CutsceneHooks.h"
#include "game/script/Diary.h"
#include "game/script/EffectHooks.h"
#include "game/script/ScreenSelect.h"
#include "game/script/WeatherLayer.h"
#include "game/shell/CEventListener.h"
#include "game/shell/DifficultyScreen.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "game/shell/MainMenu.h"
#include "game/shell/OptionsScreen.h"
#include "game/shell/ProfileRecord.h"
#include "graphics/Graphics.h"

#include <algorithm>

using Orvo::QelFile;

namespace {

// Seconds an empty hint meter takes to fill, by difficulty.
float HintRefillSeconds(int difficulty)
{
    return difficulty == 0 ? 60.0f : difficulty == 1 ? 90.0f : 120.0f;
}

// The veil's greatest opacity out of 255, so the picture stays faintly visible under it. At 2 per
// tick of 10 ms it takes 100 ticks, one second, to get there.
constexpr float kVeilMax = 200.0f;

} // namespace

void InstallRunningGame()
{
    MainMenu::GameHooks hooks{};
    hooks.create = [](GameApp* app, MainMenu* menu) -> CEventListener* { return new Player(app, menu); };
    hooks.startNew = [](CEventListener* game) {
        // A listener of another type fails the cast and is left alone.
        if (auto* player = dynamic_cast<Player*>(game))
            player->LoadAll();
    };
    hooks.visitShop = [](CEventListener* game) {
        if (auto* player = dynamic_cast<Player*>(game))
            player->VisitShopFromMenu();
    };
    hooks.createWeather = [](GameApp* app) -> Orvo::WeatherLayer* { return new WeatherLayer(app); };
    MainMenu::SetGameHooks(hooks);
    InstallCutsceneHooks();
    InstallEffectHooks();
    InstallSceneSounds();
}

void Player::VisitShopFromMenu()
{
    // A full-screen video would go on pausing the game and covering the shop, so it is dropped
    // first.
    delete mIntro;
    mIntro = nullptr;
    if (mApp)
        mApp->UnloadSounds();
    ExecuteCommand(SC_SET, "PENGUIN_IGLOO", nullptr, nullptr, nullptr, false);
    // The flag and the location share one name. If the location is not found, the active screen
    // stays as it is.
    const int shop = mScreenSelect ? mScreenSelect->FindScreenIndex("PENGUIN_IGLOO") : -1;
    if (shop >= 0)
        mScreenSelect->SetActiveScreen(static_cast<unsigned>(shop));
    mShopFromMenu = true;
}

// --- Context of the commands ---

ProfileRecord* Player::Profile() const
{
    // mOwnProfile is mutable so that this const method can hand out a record the caller may
    // change.
    return mMainMenu ? &mMainMenu->CurrentRecord() : &mOwnProfile;
}

QelFile* Player::SceneOf(int screenIndex) const
{
    // The range check turns the -1 of global items, or of no active location, into a null scene,
    // which ItemScene and ActiveScene rely on.
    if (screenIndex < 0 || screenIndex >= mHost->ScreenCount())
        return nullptr;
    return mHost->ScreenScene(screenIndex);
}

QelFile* Player::ItemScene(const CommandCall& c) const
{
    return c.item ? SceneOf(c.item->screenIndex) : nullptr;
}

QelFile* Player::ActiveScene() const
{
    return SceneOf(mHost->ActiveScreenIndex());
}

ScreenRecord* Player::ItemScreen(const CommandCall& c) const
{
    if (!mScreenSelect || !c.item || c.item->screenIndex < 0 ||
        c.item->screenIndex >= static_cast<int>(mScreenSelect->Screens.size()))
        return nullptr;
    return &mScreenSelect->Screens[static_cast<size_t>(c.item->screenIndex)];
}

int Player::FindScreenNoCase(const std::string& name) const
{
    return name.empty() ? -1 : mHost->FindScreenIndex(Orvo::ToUpper(name));
}

void Player::Sound(const std::string& name, float volumeMin, float volumeMax, bool release, bool loop,
                   bool musicVolume)
{
    // The host is told of the sound without its volumes, and also when there is no application to
    // play it.
    mHost->PlaySound(name, release, loop, musicVolume);
    if (mApp)
        mApp->PlaySound(name.c_str(), volumeMin, volumeMax, release, loop, musicVolume);
}

void Player::PlaySound(const std::string& name, bool loop)
{
    Sound(name, 1.0f, 1.0f, false, loop, false);
}

std::string Player::GetString(const std::string& id) const
{
    return mApp ? mApp->GetString(id) : mHost->GetString(id);
}

void Player::RunInitAction(int screenIndex, const std::string& action, bool instant)
{
    std::vector<ScriptItem>* items = ItemsOf(screenIndex);
    ScriptItem* init = items ? FindItem("INIT", items) : nullptr;
    if (init)
        RunAction(*init, init->FindAction(action), instant);
}

float Player::GlobalTime() const
{
    // With a screen or a menu the clock is the one Update advances in the profile; an engine
    // running alone asks its host.
    return mScreenSelect || mMainMenu ? Profile()->fGlobalTime : mHost->GlobalTime();
}

bool Player::IsGameDialogOpen() const
{
    return ActiveOptionsDialog || ActiveDifficultyDialog || mHost->IsGameDialogOpen();
}

// --- What the music manager reads of the game ---

bool Player::IsScreenFading()
{
    return mScreenSelect && mScreenSelect->FadeOn;
}

bool Player::IsTalkShowing()
{
    return mScreenSelect && mScreenSelect->MessageOpen && mScreenSelect->TalkMode;
}

int Player::GetLocationDrone()
{
    const ScreenRecord* active = mScreenSelect ? mScreenSelect->ActiveScreen() : nullptr;
    // -1 stands for no active location.
    return active ? active->Drone : -1;
}

bool Player::GetPlayingVideo(int& track, int*& musicStarted)
{
    // On false the two outputs are left unwritten. On true musicStarted points into the video
    // object, so it must not be kept beyond the video's life.
    if (!mIntro || mIntro->IsFinished())
        return false;
    track = mIntro->mMusicTrack;
    musicStarted = &mIntro->mMusicStarted;
    return true;
}

// --- Frame ---

bool Player::UpdateVideo(float dt)
{
    if (!mIntro)
        return false;
    mIntro->UpdateAndFireEvents(dt, mScreenSelect, ActiveScene());
    // Update returns before the in-game screen's own update while a full-screen video runs, so the
    // weather for its snow is advanced here.
    if (mIntro->HasSnow() && !mIntro->mEmbedded && mScreenSelect)
        mScreenSelect->UpdateWeather(dt);
    // A finished video is kept for as long as the in-game screen has ZoomOutDone set.
    if (mIntro->IsDone() && !(mScreenSelect && mScreenSelect->ZoomOutDone)) {
        Intro* finished = mIntro;
        mIntro = nullptr;
        if (!finished->mNextName.empty()) {
            auto* next = new Intro(mApp, finished->mNextName, 1, 1, 0.0f, false, false, true, false);
            // The follow-up is embedded, so this method returns false for it and the game runs on
            // while it plays.
            next->mEmbedded = true;
            next->SetSpeed(finished->mNextSpeed);
            next->TakeOverFrame(*finished);
            mIntro = next;
        }
        // Deleted last, because the follow-up reads its name, speed and final frame from the
        // finished video.
        delete finished;
    }
    return mIntro && !mIntro->mEmbedded;
}

void Player::Update(float dt)
{
    // A full-screen video pauses the game.
    if (UpdateVideo(dt))
        return;
    if (!mScreenSelect)
        return;

    ProfileRecord* profile = Profile();
    // Play time stands still during a fade, any video, embedded ones included, and a shown
    // message. dt times 0.01 gives seconds.
    if (mFadeOn == 0 && !mIntro && !mScreenSelect->IsMessageShown())
        profile->fGlobalTime += dt * 0.01f;

    if (mFadeLevel == 0 && mScreenSelect->ActiveScreen() && !IsGameDialogOpen()) {
        const float before = fHint;
        // The meter runs from 0 to 1. On difficulty 1 a frame with dt 2 adds 0.02 / 90, and a
        // half-full meter needs 45 seconds more.
        fHint = std::max(0.0f, std::min(1.0f, fHint + dt * 0.01f / HintRefillSeconds(profile->mDifficulty)));
        // The clamp makes the full meter exactly 1, so the comparison is exact and the sound plays
        // only on the frame that fills it.
        if (before < 1.0f && fHint == 1.0f)
            PlaySound("HINT_READY");
    }

    // The veil moves at the same speed both ways and is held between 0 and kVeilMax.
    if (mFadeOn != 0)
        mFadeLevel = std::min(kVeilMax, mFadeLevel + 2.0f * dt);
    else
        mFadeLevel = std::max(0.0f, mFadeLevel - 2.0f * dt);

    UpdateDelayed(dt);
    // Tested again because delayed commands have run since the first check.
    if (mScreenSelect)
        mScreenSelect->Update(dt);
}

void Player::Draw(Orvo::Graphics* g)
{
    mFadeDrawn = false;
    // An embedded video leaves the drawing to the in-game screen; a full-screen one replaces that
    // screen for the frame.
    if (!mIntro || mIntro->mEmbedded) {
        if (mScreenSelect)
            mScreenSelect->Draw(g);
    } else {
        mIntro->Render(g, ActiveScene());
    }
    DrawFadeVeil(g);
}

void Player::DrawFadeVeil(Orvo::Graphics* g)
{
    // The veil is translucent, so a second pass in the same frame would darken the picture
    // further. Draw resets the mark before anything is drawn, and a caller that draws the veil
    // earlier makes the final call do nothing.
    if (mFadeDrawn)
        return;
    if (g && mFadeLevel > 0) {
        const int width = mApp ? mApp->mWidth : 1280;
        const int height = mApp ? mApp->mHeight : 800;
        g->SetColor(Orvo::Color(0, 0, 0, static_cast<int>(mFadeLevel)));
        g->FillRect(0, 0, width, height);
    }
    mFadeDrawn = true;
}

// --- Input ---

CEventListener* Player::InputReceiver() const
{
    // An embedded video leaves input with the in-game screen. The result is null when there is
    // neither, so callers test it.
    if (mIntro && !mIntro->mEmbedded)
        return mIntro;
    return mScreenSelect;
}

void Player::MouseMove(int x, int y)
{
    if (CEventListener* to = InputReceiver())
        to->MouseMove(x, y);
}

void Player::MouseDown(int x, int y, int clickCount)
{
    if (CEventListener* to = InputReceiver())
        to->MouseDown(x, y, clickCount);
}

void Player::MouseUp(int x, int y, int clickCount)
{
    if (CEventListener* to = InputReceiver())
        to->MouseUp(x, y, clickCount);
}

void Player::KeyDown(int keyCode)
{
    if (CEventListener* to = InputReceiver())
        to->KeyDown(keyCode);
}

void Player::KeyChar(char c)
{
    // An open options dialog takes typed characters ahead of both the video and the screen.
    if (ActiveOptionsDialog) {
        ActiveOptionsDialog->KeyChar(c);
        return;
    }
    if (CEventListener* to = InputReceiver())
        to->KeyChar(c);
}

void Player::KeyUp(int keyCode)
{
    // Key releases and drags go straight to the in-game screen and do not pass through
    // InputReceiver.
    if (mScreenSelect)
        mScreenSelect->KeyUp(keyCode);
}

void Player::MouseDrag(int x, int y)
{
    if (mScreenSelect)
        mScreenSelect->MouseDrag(x, y);
}

void Player::Notify(const char* text)
{
    if (mScreenSelect)
        mScreenSelect->Notify(text);
}
