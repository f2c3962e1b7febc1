// One cutscene: a Theora video (full-screen with bars, subtitles and a skip button, or embedded
// in a scene, faded and looping), or, when a scene of the cutscene's name exists, that scene
// played on its own clock. Settings and subtitles come from "Video/<name>.xml".
#pragma once

#include "game/scene/QelFile.h"
#include "game/shell/CEventListener.h"
#include "graphics/Rect.h"

#include <memory>
#include <string>

class GameApp;
class ScreenSelect;
class TiXmlDocument;
class TiXmlElement;

namespace Orvo {
class Graphics;
class Image;
class MemoryImage;
class TheoraVideoManager;
class VideoClip;
struct VideoFrame;
} // namespace Orvo

class Intro : public CEventListener, public Orvo::QelFile {
public:
    static constexpr int kTypeId = 8;

    Intro(GameApp* app, const std::string& name, int musicTrack, int unused, float initialTime, bool embedded,
          bool loop, bool autoplay, bool loadIntoMemory);
    ~Intro() override;

    void Update(float dt) override;
    bool UpdateAndFireEvents(float dt, ScreenSelect* screen, Orvo::QelFile* scene);
    void Render(Orvo::Graphics* g, Orvo::QelFile* scene);
    bool IsDone();
    void StopVideo();
    void KeyChar(char c) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;

    // What a cutscene needs of the running game, which lives above the shell and installs these;
    // unset hooks read as "no game runs".
    struct GameHooks {
        // The in-game screen of the running game; null while none runs.
        ScreenSelect* (*runningScreen)();
        // One of the screen's locations shows the scene.
        bool (*hasLocation)(ScreenSelect* screen, const Orvo::QelFile* scene);
        // Runs the action of the "INIT" item of the location showing the scene, or with a null
        // scene of the global "INIT" item; false when the item or the action is missing.
        bool (*runInitAction)(ScreenSelect* screen, const Orvo::QelFile* scene, const std::string& action);
        // The scene of the screen's current location; null when there is none.
        Orvo::QelFile* (*activeScene)(ScreenSelect* screen);
        // Draws the screen's weather over a full-screen video.
        void (*drawWeather)(ScreenSelect* screen, Orvo::Graphics* g);
    };
    static void SetGameHooks(const GameHooks& hooks) { sGameHooks = hooks; }
    static const GameHooks& GetGameHooks() { return sGameHooks; }
    // The in-game screen of the running game, null while none runs.
    static ScreenSelect* RunningScreen() { return sGameHooks.runningScreen ? sGameHooks.runningScreen() : nullptr; }

    // The run's one kit manager, made by the first cutscene that opens a video.
    static Orvo::TheoraVideoManager* GetVideoManager() { return sVideoManager; }
    // Installs a manager before any cutscene made one (tests install one without a worker).
    static void SetVideoManager(Orvo::TheoraVideoManager* manager) { sVideoManager = manager; }

    // Subtitle opacity at cutscene time t: 200, ramped over half the fade at each end.
    static int SubtitleAlpha(float t, float start, float end, float fade);
    // Writes a decoded frame into picture pixels (frame width x picture height). Colour-over-alpha
    // frames take the alpha from the red byte of the pixel one picture height lower.
    static void ConvertFrame(const Orvo::VideoFrame& frame, bool colourOverAlpha, int pictureHeight, uint32_t* dst,
                             int dstWidth, int dstHeight);

    Orvo::VideoClip* GetClip() const { return mClip; }
    bool IsColourOverAlpha() const { return mColourOverAlpha; }
    const Orvo::Rect& GetSourceRect() const { return mSourceRect; }
    Orvo::MemoryImage* GetPicture() const { return mPicture; }
    int GetFrameCounter() const { return mFrameCounter; }
    bool HasShownFrame() const { return mHasShownFrame; }
    bool IsFinished() const { return mFinished; }
    float GetOpacity() const { return mFade; }
    float GetSkipCountdown() const { return mSkipCountdown; }
    const std::string& GetVideoPath() const { return mVideoPath; }
    const std::string& GetName() const { return mName; }
    bool IsStopped() const { return mStopped; }
    float GetSpeed() const { return mSpeed; }
    // The settings' "SNOW": the game's weather keeps moving while the cutscene plays.
    bool HasSnow() const { return mSnow; }
    void SetSpeed(float speed) { mSpeed = speed; }
    // A video chained in this one's place takes over its frame picture and placement, so the
    // overlay does not blink while the next clip starts.
    void TakeOverFrame(Intro& previous);
    // Ambient videos of scene objects show at once and end at once.
    void SetFades(bool fadeIn, bool fadeOut)
    {
        mFadeIn = fadeIn;
        mFadeOut = fadeOut;
    }
    void SetDrawColor(int r, int g, int b, int a)
    {
        mDrawR = r;
        mDrawG = g;
        mDrawB = b;
        mDrawA = a;
    }
    // With "SMOOTH" decoded frames alternate between two images and cross-fade: the current image
    // (selected by the flip flag) holds the older frame, the other one the newer, and the
    // cross-fade rises from 0 to 1 over a frame's time after every new frame. Without "SMOOTH"
    // the current image is the picture, there is no other and the cross-fade stays 0.
    Orvo::MemoryImage* GetCurrentImage() const;
    Orvo::MemoryImage* GetOtherImage() const;
    float GetCrossFade() const { return mCrossFade; }
    float GetSceneTime() const { return mSceneTime; }
    bool IsSkipHovered() const { return mSkipHover; }
    // For a cutscene replayed from the journal: skippable at once, as "SKIP" 0 with "CANSKIP" on.
    void AllowSkipAtOnce()
    {
        mSkipCountdown = 0;
        mCanSkip = true;
    }

    int mMusicTrack;
    // Raised by the music manager when it starts this video's track, so the track starts once.
    int mMusicStarted = 0;
    bool mEmbedded;
    bool mLoop;
    int mEmbedX = 0, mEmbedY = 0;
    bool mCentre = false;
    bool mQuiet = false;
    // The overlay queued to start in this one's place once it ends, and its speed.
    std::string mNextName;
    float mNextSpeed = 1.0f;

private:
    void ApplySettings();
    void SkipCutscene(bool byMouse);
    bool InSceneMode() const;
    void TakeDueFrame();
    void FireFrameEvent(Orvo::QelFile* scene);
    void PlayEffectSound();
    static void NotifyMenu(GameApp* app, const std::string& text);
    void DrawSubtitle(Orvo::Graphics* g, int width, int height);
    void DrawSkipButton(Orvo::Graphics* g, int width, int height);
    void LoadSkipImages();
    void SetBoardCursor(bool show);

    static Orvo::TheoraVideoManager* sVideoManager;
    static inline GameHooks sGameHooks;

    GameApp* mApp;
    std::string mName;
    std::string mVideoPath;
    Orvo::VideoClip* mClip = nullptr;
    bool mColourOverAlpha = false;
    Orvo::Rect mSourceRect;
    Orvo::MemoryImage* mPicture = nullptr;
    Orvo::MemoryImage* mHidden = nullptr;
    bool mSmoothToggle = false;
    int mFrameCounter = 0;
    int mFrameEventCounter = 0;
    bool mHasShownFrame = false;
    float mFade = 0;
    float mBars = 0;
    float mDelayLeft = 0;
    float mInitialDelay = 0;
    float mSkipCountdown = 0;
    float mSceneTime;
    bool mLooped = false, mEnding = false, mFinished = false, mStopped = false;
    float mSpeed = 1.0f;
    int mBorder = 100;
    bool mSmooth = false, mWait = false, mSnow = false, mCanSkip = false;
    bool mFadeOut = true, mFadeIn = true;
    int mDX = 0, mDY = 0;
    std::unique_ptr<TiXmlDocument> mSettings;
    TiXmlElement* mSubtitle = nullptr;
    int mDrawR = 255, mDrawG = 255, mDrawB = 255, mDrawA = 255;
    float mCrossFade = 0;
    bool mSkipHover = false;
    int mMouseX = 0, mMouseY = 0;
    float mCursorTimer = 0;
    Orvo::Image* mSkipImage = nullptr;
    Orvo::Image* mSkipHoverImage = nullptr;
};
