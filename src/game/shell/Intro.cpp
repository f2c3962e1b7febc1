#include "game/shell/Intro.h"

#include "app/AppSystem.h"
#include "app/DataFile.h"
#include "app/PakInterface.h"
#include "app/Strings.h"
#include "game/scene/AnimationTrack.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/MainMenu.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/VideoPlayer.h"
#include "resources/ResourceIds.h"
#include "resources/XmlNesting.h"
#include "sound/InstallSound.h"
#include "sound/MusicInterface.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Orvo;

TheoraVideoManager* Intro::sVideoManager = nullptr;

namespace {

// Videos are loose files: checked with plain file access, not through the archive.
bool CanOpenForReading(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

// A cutscene's settings are a few lines of values; a file far beyond that is refused unread.
constexpr long kMaxCutsceneSettingsBytes = 256L * 1024;

bool PakFileExists(const std::string& path)
{
    PakFileHandle* h = PakOpen(path.c_str(), "rb");
    if (!h)
        return false;
    PakClose(h);
    return true;
}

void FadeOutAllMusic(GameApp* app)
{
    if (MusicInterface* music = app ? GetAppMusicInterface(app) : nullptr)
        music->FadeOutAll(true, 0.004);
}

} // namespace

Intro::Intro(GameApp* app, const std::string& name, int musicTrack, int unused, float initialTime, bool embedded,
             bool loop, bool autoplay, bool loadIntoMemory)
    : CEventListener(kTypeId, nullptr), QelFile(app, name, false), mMusicTrack(musicTrack), mEmbedded(embedded),
      mLoop(loop), mApp(app), mName(name), mSceneTime(initialTime)
{
    (void)unused;
    std::string base = FileCurrentDir() + "/Video/" + name;
    mVideoPath = base + ".ogv";
    bool exists = CanOpenForReading(mVideoPath);
    if (!exists) {
        mVideoPath = base + "_.ogv";
        exists = CanOpenForReading(mVideoPath);
        mColourOverAlpha = exists;
    }
    if (!HasRectTable() && !exists && !embedded)
        Orvo::AppOutputDebugString("Cutscene \"" + name + "\": no video " + base + ".ogv and no scene; it ends at once\n");
    if (!HasRectTable() && exists) {
        // Under the virtual clock frames are decoded in step with the game, so a busy machine
        // shows the same frame at the same game time.
        if (!sVideoManager)
            sVideoManager = new TheoraVideoManager(Platform::IsVirtualClock() ? 0 : 1);
        // Frames wait in the decoder's own planes and are converted once, into the picture.
        mClip = sVideoManager->OpenClip(mVideoPath, VideoOutput::YCbCr, 0, false, loadIntoMemory);
        if (!mClip)
            return;
    }

    std::string text;
    std::string error;
    const std::string settingsPath = "Video/" + name + ".xml";
    const DataFileRead read = ReadDataFile(settingsPath, kMaxCutsceneSettingsBytes, text, error);
    if (read != DataFileRead::Missing) {
        mSettings = std::make_unique<TiXmlDocument>();
        if (read == DataFileRead::Read && Orvo::ParseXmlDocument(text, *mSettings, error)) {
            ApplySettings();
        } else {
            // The clip plays with its defaults; the log says why its settings were passed over.
            Orvo::AppOutputDebugString("Cutscene settings " + settingsPath + " not used: " + error + "\n");
            mSettings.reset();
        }
    }

    if (mClip) {
        mClip->Resume();
        if (!autoplay)
            mClip->Hold();
        mClip->SetLooping(mLoop);
        int pictureHeight = mClip->GetPictureHeight();
        if (mColourOverAlpha)
            pictureHeight /= 2;
        mSourceRect = Rect(mClip->GetPictureOffsetX(), mClip->GetPictureOffsetY(), mClip->GetPictureWidth(),
                           pictureHeight);
    }
    mSkipCountdown = 1.0f;
}

void Intro::ApplySettings()
{
    if (TiXmlElement* settings = mSettings->FirstChildElement("settings")) {
        for (TiXmlElement* e = settings->FirstChildElement("int"); e; e = e->NextSiblingElement("int")) {
            const char* key = e->Attribute("name");
            if (!key)
                continue;
            int val = 0;
            e->QueryIntAttribute("val", &val);
            std::string k = key;
            if (k == "DELAY")
                mDelayLeft = mInitialDelay = static_cast<float>(val);
            else if (k == "BORDER")
                mBorder = val;
            else if (k == "ALPHA")
                mColourOverAlpha = val != 0;
            else if (k == "SMOOTH")
                mSmooth = val > 0;
            else if (k == "WAIT")
                mWait = val > 0;
            else if (k == "LOOP")
                mLoop = val > 0;
            else if (k == "SPEED")
                mSpeed = val / 100.0f;
            else if (k == "CANSKIP")
                mCanSkip = val > 0;
            else if (k == "SNOW")
                mSnow = val > 0;
            else if (k == "DX")
                mDX = val;
            else if (k == "DY")
                mDY = val;
            else if (k == "FADEOUT")
                mFadeOut = val > 0;
            else if (k == "FADEIN")
                mFadeIn = val > 0;
            else if (k == "SKIP")
                mSkipCountdown = static_cast<float>(val); // overwritten at the end of construction
        }
    }
    if (TiXmlElement* subtitles = mSettings->FirstChildElement("subtitles"))
        mSubtitle = subtitles->FirstChildElement();
}

Intro::~Intro()
{
    StopVideo();
    delete mPicture;
    delete mHidden;
    delete mSkipImage;
    delete mSkipHoverImage;
}

MemoryImage* Intro::GetCurrentImage() const
{
    // The flip flag is set when the newest frame went into the hidden image.
    if (mSmooth && mHidden)
        return mSmoothToggle ? mPicture : mHidden;
    return mPicture;
}

MemoryImage* Intro::GetOtherImage() const
{
    if (mSmooth && mHidden)
        return mSmoothToggle ? mHidden : mPicture;
    return nullptr;
}

bool Intro::InSceneMode() const
{
    // Decided by the scene of the cutscene's name, not by the kit manager, which lives for the
    // whole run once any video opened: a scene-mode cutscene would then never advance, and one
    // missing both video and scene would hide the pointer and fade the music out.
    return HasRectTable();
}

void Intro::SetBoardCursor(bool show)
{
    if (!mApp || !mApp->mBoard)
        return;
    if (show)
        mApp->mBoard->SetCursor("cursor");
    else
        mApp->mBoard->SetCursorObject(nullptr);
}

void Intro::StopVideo()
{
    mStopped = true;
    mFinished = true;
    if (mClip && sVideoManager) {
        mClip->Halt();
        sVideoManager->CloseClip(mClip);
    }
    mClip = nullptr;
}

void Intro::TakeOverFrame(Intro& previous)
{
    if (&previous == this)
        return;
    if (previous.mPicture) {
        delete mPicture;
        mPicture = previous.mPicture;
        previous.mPicture = nullptr;
    }
    mEmbedX = previous.mEmbedX;
    mEmbedY = previous.mEmbedY;
    mCentre = previous.mCentre;
}

void Intro::Update(float dt)
{
    float s = dt * 0.01f;
    mBars = std::min(1.0f, mBars + s);
    if (InSceneMode()) {
        // The owner draws the scene on this clock.
        mSceneTime += s * 0.65f;
        mSkipCountdown -= s;
        if (IsDone())
            FadeOutAllMusic(mApp);
        mCursorTimer -= s;
        SetBoardCursor(mCursorTimer > 0);
        return;
    }
    if (!mEmbedded)
        SetBoardCursor(true);
    float speedStep = dt * mSpeed;
    if (mClip && !mClip->IsHeld() && mDelayLeft > 0)
        mDelayLeft = std::max(0.0f, mDelayLeft - speedStep * 0.01f);
    if (mDelayLeft == 0 && mClip && !mClip->IsHeld()) {
        bool ended = mClip->HasEnded();
        if (!ended && !mStopped)
            mFade = mFadeIn ? std::min(1.0f, mFade + s) : 1.0f;
        if (ended || mStopped) {
            mEnding = true;
            if (!mEmbedded) {
                mFinished = true;
            } else {
                mFade = mFadeOut ? std::max(0.0f, mFade - s) : 0.0f;
                if (mFade <= 0)
                    mFinished = true;
            }
        }
        if (mFinished) {
            sVideoManager->CloseClip(mClip);
            mClip = nullptr;
            return;
        }
        double step = (mWait && mFade < 1) ? speedStep * 0.001 : speedStep * 0.01;
        double before = mClip->Clock();
        mClip->Advance(step);
        if (mClip->Clock() < before) {
            if (mLoop)
                mLooped = true;
            else
                mFinished = true;
        }
        if (mSmooth && mHidden) {
            // The newer frame takes over within one frame's time.
            double frameTime = mClip->GetFrameDuration();
            mCrossFade = frameTime > 0 ? std::min(1.0f, mCrossFade + static_cast<float>(step / frameTime)) : 1.0f;
        }
    }
    mSkipCountdown -= speedStep * 0.01f;
}

bool Intro::UpdateAndFireEvents(float dt, ScreenSelect* screen, QelFile* scene)
{
    const std::string upper = Orvo::ToUpper(mName);
    GameApp* app = mApp;
    const bool quiet = mQuiet;
    const bool fullScreen = !mEmbedded;
    bool wasEnding = mEnding;
    Update(dt);
    bool looped = false;
    if (mLoop && mLooped) {
        // The frame event fires again at the first frame of the next run.
        mFrameCounter = 0;
        mFrameEventCounter = 0;
        mLooped = false;
        looped = true;
    }
    // A full-screen cutscene with nothing to play (its video is missing or would not open) is
    // done at once; it ends like one that played, so the scripts waiting for its end go on.
    if (fullScreen && !mClip && IsDone())
        mFinished = true;
    if (mFinished)
        mEnding = true;
    const bool changed = mEnding != wasEnding;

    // No member is touched from here on: a script action or the menu may delete this cutscene.
    const GameHooks hooks = sGameHooks;
    const bool located = screen && hooks.hasLocation && hooks.hasLocation(screen, scene);
    if (looped && located && !quiet && hooks.runInitAction)
        hooks.runInitAction(screen, scene, "LOOP_" + upper);
    if (screen && changed && located) {
        if (fullScreen && app)
            app->UnloadSounds();
        if (!quiet && hooks.runInitAction && !hooks.runInitAction(screen, scene, "FINISH_" + upper))
            hooks.runInitAction(screen, nullptr, "FINISH_" + upper);
    }
    if (looped)
        NotifyMenu(app, "LOOP_" + upper);
    // Like the frame event, an end no location takes goes to the menu (and on to the game): the
    // videos of the game's own scenes, such as its puzzle frame, are ended there.
    if (changed && !located)
        NotifyMenu(app, "FINISH_" + upper);
    return changed;
}

void Intro::NotifyMenu(GameApp* app, const std::string& text)
{
    MainMenu* menu = app && app->mBoard ? app->mBoard->GetMainMenu() : nullptr;
    if (menu)
        menu->Notify(text.c_str());
}

bool Intro::IsDone()
{
    if (mClip)
        return mEmbedded ? false : mFinished;
    // Without a clip: a scene plays to its end; without a scene there is nothing to play.
    return mFinished || mSceneTime >= sceneLength;
}

void Intro::ConvertFrame(const VideoFrame& frame, bool colourOverAlpha, int pictureHeight, uint32_t* dst,
                         int dstWidth, int dstHeight)
{
    const int w = std::min(dstWidth, frame.mWidth);
    std::vector<uint32_t> alphaRow(colourOverAlpha ? static_cast<size_t>(std::max(w, 0)) : 0);
    for (int y = 0; y < dstHeight && y < frame.mHeight; ++y) {
        if (colourOverAlpha) {
            const int ay = y + pictureHeight;
            if (ay >= frame.mHeight)
                break;
            frame.RowToArgb(ay, alphaRow.data(), w);
        }
        uint32_t* out = dst + static_cast<size_t>(y) * dstWidth;
        frame.RowToArgb(y, out, w);
        if (colourOverAlpha) {
            // The red of the lower half's pixel becomes the opacity.
            for (int x = 0; x < w; ++x)
                out[x] = (out[x] & 0x00FFFFFFu) | ((alphaRow[x] << 8) & 0xFF000000u);
        }
    }
}

void Intro::TakeDueFrame()
{
    if (!sVideoManager || !mClip || mClip->IsHeld() || mDelayLeft != 0 || mFinished)
        return;
    if (sVideoManager->GetWorkerCount() == 0)
        sVideoManager->DecodePending();
    VideoFrame* frame = mClip->FrameDue();
    if (!frame)
        return;
    // A picture taken over from a chained video of another size is made anew.
    if (mPicture && (mPicture->GetWidth() != frame->mWidth || mPicture->GetHeight() != mSourceRect.mHeight)) {
        delete mPicture;
        mPicture = nullptr;
    }
    if (!mPicture) {
        mPicture = new MemoryImage();
        mPicture->Create(frame->mWidth, mSourceRect.mHeight);
        if (mSmooth && !mHidden) {
            mHidden = new MemoryImage();
            mHidden->Create(frame->mWidth, frame->mHeight);
        }
    }
    if (!mStopped) {
        MemoryImage* target = mPicture;
        if (mSmooth && mHidden) {
            mSmoothToggle = !mSmoothToggle;
            if (mSmoothToggle)
                target = mHidden;
            mCrossFade = 0;
        }
        ConvertFrame(*frame, mColourOverAlpha, mSourceRect.mHeight, target->GetBits(), target->GetWidth(),
                     target->GetHeight());
        target->NotifyBitsChanged();
    }
    ++mFrameCounter;
    mClip->DiscardFrame(frame);
    mHasShownFrame = true;
}

void Intro::PlayEffectSound()
{
    if (mApp && PakFileExists("sounds/" + mName + "_SFX.ogg"))
        mApp->PlaySound((mName + "_SFX").c_str(), 1, 1, false, false, false);
}

void Intro::FireFrameEvent(QelFile* scene)
{
    if (mFrameCounter != 1 || mFrameEventCounter == 1)
        return;
    mFrameEventCounter = mFrameCounter;
    const std::string event = "FRAME_1_" + Orvo::ToUpper(mName);
    ScreenSelect* screen = RunningScreen();
    if (screen && sGameHooks.hasLocation && sGameHooks.hasLocation(screen, scene)) {
        // The sound first: the location's action may end this video.
        PlayEffectSound();
        if (!mQuiet && sGameHooks.runInitAction)
            sGameHooks.runInitAction(screen, scene, event);
        return;
    }
    NotifyMenu(mApp, event);
}

void Intro::Render(Graphics* g, QelFile* scene)
{
    TakeDueFrame();
    const int width = mApp ? mApp->mWidth : 1280;
    const int height = mApp ? mApp->mHeight : 800;
    const bool picture = mPicture && mDelayLeft == 0;

    if (mEmbedded) {
        if (picture && g) {
            g->SetModulateImages(true);
            // The owner's alpha (an object fading, a scene fading) scales the video's own fade.
            const int fade = (!mFadeIn && !mFadeOut) ? 255 : static_cast<int>(255 * mFade);
            const int alpha = std::clamp(mDrawA, 0, 255) * fade / 255;
            g->SetColor(Color(mDrawR, mDrawG, mDrawB, alpha));
            g->DrawImage(mPicture, mEmbedX + mDX, mEmbedY + mDY, mSourceRect);
            g->SetModulateImages(false);
        }
        if (mSubtitle && mClip)
            DrawSubtitle(g, width, height);
        // Last: a game's action or the menu may end this cutscene on the event.
        if (picture)
            FireFrameEvent(scene);
        return;
    }

    if (picture) {
        if (g) {
            ScreenSelect* screen = RunningScreen();
            if (mSourceRect.mWidth == 1280) {
                int x = width / 2 - 640;
                int y = height / 2 - mSourceRect.mHeight / 2;
                // In a game the video lines up with the location below it.
                QelFile* location = screen && !mCentre && sGameHooks.activeScene ? sGameHooks.activeScene(screen) : nullptr;
                if (location) {
                    x = location->offsetX;
                    y = location->offsetY;
                }
                g->DrawImage(mPicture, x, y, mSourceRect);
            } else {
                const int top = mApp ? mApp->mSourceOffsetY : 0;
                g->DrawImage(mPicture, Rect(0, top, width, height - top), mSourceRect);
            }
            if (mSnow && screen && sGameHooks.drawWeather)
                sGameHooks.drawWeather(screen, g);
        }
        if (mFrameCounter == 1 && mFrameEventCounter != 1) {
            mFrameEventCounter = 1;
            PlayEffectSound();
        }
    }
    if (g && mBorder > 0 && mDelayLeft == 0) {
        g->SetModulateImages(false);
        g->SetColor(Color(0, 0, 0));
        int bar = static_cast<int>(mBorder * mBars);
        g->FillRect(0, 0, width, bar);
        g->FillRect(0, height - bar, width, bar);
    }
    if (mSubtitle && mClip)
        DrawSubtitle(g, width, height);
    if (g && !mFinished && mSkipCountdown <= 0)
        DrawSkipButton(g, width, height);
}

void Intro::DrawSubtitle(Graphics* g, int width, int height)
{
    if (g && mDelayLeft > 0) {
        g->SetColor(Color(0, 0, 0));
        g->FillRect(0, 0, width, height);
    }
    const float t = mDelayLeft > 0 ? mInitialDelay - mDelayLeft : static_cast<float>(mClip->Clock()) + mInitialDelay;
    const char* nameAttr = mSubtitle->Attribute("name");
    const std::string name = nameAttr ? nameAttr : "";
    double start = 0, end = 0, fade = 1;
    mSubtitle->QueryDoubleAttribute("start", &start);
    mSubtitle->QueryDoubleAttribute("end", &end);
    mSubtitle->QueryDoubleAttribute("fade", &fade);
    if (g && !name.empty() && start < t && t < end && FONT_OSPRAVENSMALL) {
        const std::string text = mApp ? mApp->GetString(name, name) : name;
        const char* posAttr = mSubtitle->Attribute("pos");
        const std::string pos = posAttr ? posAttr : "";
        const int alpha = SubtitleAlpha(t, float(start), float(end), float(fade));
        const int boxWidth = width - 100;
        const int spacing = FONT_OSPRAVENSMALL->GetHeight();
        g->SetFont(FONT_OSPRAVENSMALL);
        const int h = g->GetWrappedTextHeight(boxWidth, text, spacing, nullptr);
        int y = 0;
        if (pos == "center" || mDelayLeft > 0)
            y = height / 2 - h / 2 - mBorder / 2;
        else if (pos == "bottom")
            y = height - mBorder / 2 - h / 2 - h;
        g->SetColor(Color(0, 0, 0, alpha / 2));
        g->DrawWrappedText(Rect(51, y + 1, boxWidth, h), text, spacing, 0, nullptr, -1, nullptr);
        g->SetColor(Color(255, 255, 255, alpha));
        g->DrawWrappedText(Rect(50, y, boxWidth, h), text, spacing, 0, nullptr, -1, nullptr);
    }
    if (t > end)
        mSubtitle = mSubtitle->NextSiblingElement();
}

void Intro::LoadSkipImages()
{
    if (!mApp)
        return;
    if (!mSkipImage)
        mSkipImage = mApp->LoadImageFile("Data/images/skip", true);
    if (!mSkipHoverImage)
        mSkipHoverImage = mApp->LoadImageFile("Data/images/skip_h", true);
}

void Intro::DrawSkipButton(Graphics* g, int width, int height)
{
    // The button slides in from below with the bars.
    const int slide = static_cast<int>((1 - mBars) * mBorder);
    LoadSkipImages();
    if (Image* image = mSkipHover ? mSkipHoverImage : mSkipImage)
        g->DrawImage(image, width / 2 - image->mWidth / 2, height + slide - image->mHeight);
    if (!FONT_OSPRAVENSMALL)
        return;
    const std::string text = mApp ? mApp->GetString("SKIP_INTRO") : std::string();
    const int grey = mSkipHover ? 255 : 150;
    g->SetFont(FONT_OSPRAVENSMALL);
    g->SetColor(Color(grey, grey, grey));
    g->DrawString(text, width / 2 - g->StringWidth(text) / 2, height + slide - 15);
}

int Intro::SubtitleAlpha(float t, float start, float end, float fade)
{
    if (!(start < t && t < end))
        return 0;
    float alpha = 200;
    float half = fade / 2;
    if (half > 0 && t < start + half)
        alpha *= (t - start) / half;
    else if (half > 0 && t > end - half)
        alpha *= 1 - (t - (end - half)) / half;
    return static_cast<int>(alpha);
}

void Intro::KeyChar(char c)
{
    (void)c;
    if (!mEmbedded && mSkipCountdown <= 0)
        SkipCutscene(false);
}

void Intro::MouseMove(int x, int y)
{
    if (x != mMouseX || y != mMouseY)
        mCursorTimer = 2;
    mMouseX = x;
    mMouseY = y;
    if (mEmbedded)
        return;
    if (name == "Survey") {
        SceneObject* button = FindObject("Button");
        mSkipHover = button && button->GetPixelAt(x - offsetX, y - offsetY, atlasImage, this, false) != 0;
        return;
    }
    if (!mSkipImage || !mSkipHoverImage)
        return;
    const int width = mApp ? mApp->mWidth : 1280;
    const int height = mApp ? mApp->mHeight : 800;
    // The resting place of the button, measured by the hover picture's height.
    const int left = width / 2 - mSkipHoverImage->mWidth / 2;
    const int top = height - mSkipHoverImage->mHeight;
    mSkipHover = x >= left && x < left + mSkipImage->mWidth && y >= top && y < top + mSkipHoverImage->mHeight;
}

void Intro::MouseDown(int x, int y, int clickCount)
{
    (void)x;
    (void)y;
    (void)clickCount;
    if (!mEmbedded && mSkipCountdown <= 0 && mSkipHover) {
        SkipCutscene(true);
        return;
    }
    if (!InSceneMode())
        return;
    // The next shot: the earliest start of a moving track still ahead.
    float next = 0;
    bool found = false;
    for (SceneObject* o : objects) {
        const AnimationTrack* t = o->track;
        if (!t || !(t->end > t->start) || t->mode.empty() || !(t->start > mSceneTime))
            continue;
        if (!found || t->start < next) {
            next = t->start;
            found = true;
        }
    }
    if (found && mSceneTime > 1)
        mSceneTime = next;
}

void Intro::SkipCutscene(bool byMouse)
{
    if (mApp)
        mApp->StartTransition(this);
    if (mClip)
        mClip->Halt();
    mDelayLeft = 0;
    mFinished = true;
    if (byMouse && mApp) {
        mApp->UnloadSounds();
        FadeOutAllMusic(mApp);
    }
}
