#include "game/shell/GameApp.h"

#include <cmath>
#include <filesystem>
#include <system_error>
#include <thread>

#include "app/AppSystem.h"
#include "app/PakInterface.h"
#include "app/Paths.h"
#include "app/Random.h"
#include "app/Strings.h"
#include "diag/AppDiagnostics.h"
#include "game/shell/Board.h"
#include "game/shell/LangTable.h"
#include "game/shell/TitleScreen.h"
#include "game/shell/UrlShortcut.h"
#include "platform/Clock.h"
#include "platform/Cursor.h"
#include "platform/Shell.h"
#include "platform/Window.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceManager.h"
#include "sound/InstallSound.h"
#include "sound/DSoundManager.h"
#include "sound/SoundManager.h"
#include "widgets/AppServices.h"
#include "widgets/WidgetManager.h"

using namespace Orvo;

GameApp* TheGameApp = nullptr;

namespace {

constexpr int kLoadingPauseMs = 50;
// The framework's cursor id while the game shows its own cursor.
constexpr int kGameCursorId = 11;
constexpr int kBoardWidth = 1280;
constexpr int kBoardHeight = 800;

// A stored percent as a level; absent keys keep the default.
float ReadPercent(GameApp* app, const char* key, int defaultPercent)
{
    int value = defaultPercent;
    app->RegistryReadInteger(key, value);
    return static_cast<float>(value) / 100.0f;
}

int ToPercent(float level)
{
    return static_cast<int>(level * 100.0f);
}

} // namespace

GameApp::GameApp()
{
    InstallAppServices(this);
    InstallSound(this);

    if (gPakInterface)
        gPakInterface->AddArchive("main.pak");
    std::error_code error;
    const std::filesystem::path started = std::filesystem::current_path(error);
    std::filesystem::current_path(AppProgramFolder(), error);
    // Started from another folder, the texts are in the archive beside the program.
    if (gPakInterface && !error && std::filesystem::current_path(error) != started)
        gPakInterface->AddArchive("main.pak");
    ::LoadLanguageVariables(this, kLanguageTablePath);

    SetSfxVolume(1.0);
    SetMusicVolume(1.0);

    mProductVersion = "1.0";
    mTitle = GetString("GAME_TITLE");
    mProductName = "Velmora - Stillreach";
    mRegistryKey = "Quorvane\\Velmora - Stillreach";
    // The settings store saves into its folder but makes none; without it no setting would
    // ever be kept.
    CreateDirectories(GetFileDir(GetSettingsPath(), false));

    mWideScreen = true;
    mStretch = false;
    RegistryReadBoolean("WideScreen", mWideScreen);
    RegistryReadBoolean("Stretch", mStretch);
    mGammaLevel = ReadPercent(this, "Gamma", 60);
    mEnvironmentVolume = ReadPercent(this, "Environment", 50);
    mGameSoundVolume = ReadPercent(this, "Sound", 70);
    mGameMusicVolume = ReadPercent(this, "Music", 50);
    mStretch = true;

    mWidth = 1024;
    mHeight = 768;
    if (mWideScreen) {
        mWidth = kBoardWidth;
        mHeight = kBoardHeight;
    }

    mWindowed = false;
    mDebugKeysEnabled = false;
    EnableCustomCursors(true);
    OrvoAppBase::SetCursor(0);
    ::SetCursor(nullptr);

    mTest3D = true;
    mBoard = nullptr;
    mTitleScreen = nullptr;
    mFrameTiming = true;

    InstallDiagnostics(this);
    TheGameApp = this;
}

GameApp::~GameApp()
{
    // The loading thread reads the resource manager and the title screen until it has ended.
    WaitForLoadingThread();
    WidgetManager* manager = GetAppWidgetManager(this);
    if (mBoard) {
        if (manager)
            manager->RemoveWidget(mBoard);
        delete mBoard;
        mBoard = nullptr;
    }
    if (mTitleScreen) {
        if (manager)
            manager->RemoveWidget(mTitleScreen);
        delete mTitleScreen;
        mTitleScreen = nullptr;
    }
    if (mResourceManager)
        mResourceManager->DeleteResources("");
    UnloadSounds();
    delete mResourceManager;
    mResourceManager = nullptr;
    InstallDiagnostics(nullptr);
    if (TheGameApp == this)
        TheGameApp = nullptr;
}

void GameApp::WireResourceServices()
{
    mResourceManager->SetImageLibrary(GetAppImageLibrary(this));
    ResourceServices& services = mResourceManager->mServices;
    services.getFreeSoundId = [this] {
        SoundManager* sounds = GetAppSoundManager(this);
        return sounds ? sounds->GetFreeSoundId() : -1;
    };
    services.loadSound = [this](int id, const std::string& path) {
        SoundManager* sounds = GetAppSoundManager(this);
        return sounds && sounds->LoadSound(id, path);
    };
    services.takeSoundRefusal = [] { return TakeSoundRefusal(); };
    services.setBaseVolume = [this](int id, double volume) {
        if (SoundManager* sounds = GetAppSoundManager(this))
            sounds->SetBaseVolume(id, volume);
    };
    services.setBasePan = [this](int id, int pan) {
        if (SoundManager* sounds = GetAppSoundManager(this))
            sounds->SetBasePan(id, pan);
    };
    services.releaseSound = [this](int id) {
        if (SoundManager* sounds = GetAppSoundManager(this))
            sounds->ReleaseSound(id);
    };
}

void GameApp::LoadResourceManifest()
{
    if (!mResourceManager->ParseResourcesFile("properties\\resources.xml"))
        ShowResourceError(true);
}

void GameApp::ShowResourceError(bool exit)
{
    ShowFatalError(mResourceManager ? mResourceManager->GetErrorText() : std::string());
    // A start-up that could not load its resources ends as a failure, not with success.
    if (exit)
        DoExit(1);
}

void GameApp::Init()
{
    OrvoAppBase::SetCursor(kGameCursorId);
    OrvoAppBase::Init();
    if (mShutdown)
        return;

    mResourceManager = new ResourceManager(this);
    WireResourceServices();
    LoadResourceManifest();

    if (!mResourceManager->LoadResources("Init") || !FetchInitResources(mResourceManager) ||
        !mResourceManager->LoadResources("TitleScreen") || !FetchTitleScreenResources(mResourceManager)) {
        mShutdownRequested = true;
        ShowResourceError(true);
    }

    mTitleScreen = new TitleScreen(this);
    mTitleScreen->Resize(0, 0, mWidth, mHeight);
    mTitleScreen->Init();
    GetAppWidgetManager(this)->AddWidget(mTitleScreen);

    mNumLoadingThreadTasks = mResourceManager->CountGroupResources(kLoadingGroup) +
                             mResourceManager->CountGroupResources(kOnDemandGroup);
}

void GameApp::LoadingThreadProc()
{
    mResourceManager->StartLoadResources(kLoadingGroup);
    while (mResourceManager->LoadNextResource()) {
        ++mCompletedLoadingThreadTasks;
        if (mShutdown)
            return;
        // The pause leaves a lone core to the title screen's drawing. With more cores the main
        // thread draws on its own, and the pause only made the whole group wait.
        Sleep(std::thread::hardware_concurrency() > 1 ? 0 : kLoadingPauseMs);
        if (mTitleScreen)
            mTitleScreen->Invalidate();
    }
    if (mResourceManager->HadError() || !FetchOspravenResources(mResourceManager)) {
        mLoadingFailed = true;
        ShowResourceError(false);
        mShutdownRequested = true;
    }
}

void GameApp::LoadingThreadCompleted()
{
    OrvoAppBase::LoadingThreadCompleted();
    if (mShutdownRequested || !mTitleScreen)
        return;
    while (!mTitleScreen->IsDone()) {
        if (mShutdown)
            return;
        mTitleScreen->Invalidate();
        PumpStep(nullptr);
    }
    mTitleScreen->Finish();
}

void GameApp::ShowBoard()
{
    mTitleScreen = nullptr;
    mBoard = new Board(this);
    mBoard->SetCursor("cursor");
    mBoard->Resize(0, 0, kBoardWidth, kBoardHeight);
    WidgetManager* manager = GetAppWidgetManager(this);
    manager->AddWidget(mBoard);
    manager->SetFocus(mBoard);
    SetGamma(mGammaLevel);
    // The board draws the pointer where it last heard of it: it is told where the pointer is now,
    // as a move of the window's own (a recorded demo keeps it, a played one has it), not left in
    // the corner until the pointer moves. A screen saver, which ends on moves, is told of none.
    POINT pointer{0, 0};
    RECT client{};
    if (!mPlayingDemo && !mIsScreenSaver && mHWnd && GetCursorPos(&pointer) && ScreenToClient(mHWnd, &pointer) &&
        GetClientRect(mHWnd, &client) && pointer.x >= 0 && pointer.y >= 0 && pointer.x < client.right &&
        pointer.y < client.bottom)
        PostMessageA(mHWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pointer.x, pointer.y));
}

void GameApp::GotFocus()
{
    OrvoAppBase::GotFocus();
    if (mBoard)
        mBoard->SetPaused(false);
}

void GameApp::OnAfterDisplayInit()
{
    // A new display starts with the desktop's ramp: back to full screen by Alt+Enter, or after
    // the display was lost, the brightness would be gone while the options still show it.
    if (mBoard)
        SetGamma(mGammaLevel);
}

void GameApp::OnOpenURLFailed(const std::string& url)
{
    OrvoAppBase::OnOpenURLFailed(url);
    mOpenLinkFailed = true;
}

void GameApp::LostFocus()
{
    OrvoAppBase::LostFocus();
    if (mBoard)
        mBoard->SetPaused(true);
}

void GameApp::Shutdown()
{
    RegistryWriteBoolean("WideScreen", mWideScreen);
    RegistryWriteBoolean("Stretch", mStretch);
    RegistryWriteInteger("Gamma", ToPercent(mGammaLevel));
    RegistryWriteInteger("Environment", ToPercent(mEnvironmentVolume));
    RegistryWriteInteger("Sound", ToPercent(mGameSoundVolume));
    RegistryWriteInteger("Music", ToPercent(mGameMusicVolume));
    if (mBoard)
        mBoard->OnExit();
    OrvoAppBase::Shutdown();
}

Dialog* GameApp::NewDialog(int, bool, const std::string&, const std::string&, const std::string&, int)
{
    return nullptr;
}

bool GameApp::IsTransitionActive()
{
    return mBoard && mBoard->IsTransitionActive();
}

void GameApp::StartTransition(CEventListener* outgoing)
{
    if (mBoard)
        mBoard->StartTransition(outgoing);
}

bool GameApp::LoadLanguageVariables(const char* path)
{
    return ::LoadLanguageVariables(this, path);
}

bool GameApp::PlaySound(const char* name, float volumeMin, float volumeMax, bool release, bool loop,
                        bool useMusicVolume)
{
    return mSfxPlayer.PlaySound(name, volumeMin, volumeMax, release, loop,
                                useMusicVolume ? mGameMusicVolume : mGameSoundVolume);
}

void GameApp::UnloadSounds()
{
    mSfxPlayer.UnloadSounds();
}

void OpenShortcut(const char* file)
{
    if (!file)
        return;
    // The file is a Windows internet shortcut: its address, not the file, goes to the desktop's
    // opener, and only when the file is there and the address is a web page.
    const std::string address = ReadUrlShortcut(file);
    if (address.empty())
        return;
    // Through the application, which learns whether a program took the address.
    if (TheGameApp)
        TheGameApp->OpenURL(address, false);
    else
        ShellExecuteA(nullptr, "open", address.c_str(), nullptr, nullptr, 0);
}

void OpenSurveyShortcut()
{
    OpenShortcut("survey.url");
}

void OpenMoreShortcut()
{
    OpenShortcut("more.url");
}

float FloorF(float value)
{
    return std::floor(value);
}
