#include "game/shell/Intro.h"

#include "app/PakInterface.h"
#include "game/shell/GameApp.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/Files.h"
#include "platform/VideoPlayer.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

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

bool ReadThroughPak(const std::string& path, std::string& text)
{
    PakFileHandle* h = PakOpen(path.c_str(), "rb");
    if (!h)
        return false;
    char chunk[4096];
    int n;
    while ((n = PakRead(chunk, 1, sizeof chunk, h)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    PakClose(h);
    return true;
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
    if (!HasRectTable() && exists) {
        if (!sVideoManager)
            sVideoManager = new TheoraVideoManager(1);
        mClip = sVideoManager->OpenClip(mVideoPath, VideoOutput::RGB, 0, false, loadIntoMemory);
        if (!mClip)
            return;
    }

    std::string text;
    if (ReadThroughPak("Video/" + name + ".xml", text)) {
        mSettings = std::make_unique<TiXmlDocument>();
        mSettings->Parse(text.c_str());
        if (mSettings->Error())
            mSettings.reset();
        else
            ApplySettings();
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
    if (!sVideoManager) {
        // Scene mode: the owner draws the scene on this clock.
        mSceneTime += s * 0.65f;
        mSkipCountdown -= s;
        return;
    }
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
    }
    mSkipCountdown -= speedStep * 0.01f;
}

bool Intro::UpdateAndFireEvents(float dt, ScreenSelect* screen, QelFile* scene)
{
    (void)screen;
    (void)scene;
    bool wasEnding = mEnding;
    Update(dt);
    if (mLoop && mLooped) {
        mFrameCounter = 0;
        mFrameEventCounter = 0;
        mLooped = false;
    }
    if (mFinished)
        mEnding = true;
    return mEnding != wasEnding;
}

bool Intro::IsDone()
{
    if (mClip)
        return mEmbedded ? false : mFinished;
    // Without a clip and without a scene there is nothing to play.
    return mFinished || !HasRectTable();
}

void Intro::ConvertFrame(const VideoFrame& frame, bool colourOverAlpha, int pictureHeight, uint32_t* dst,
                         int dstWidth, int dstHeight)
{
    int bpp = frame.mBytesPerPixel;
    int w = std::min(dstWidth, frame.mWidth);
    for (int y = 0; y < dstHeight && y < frame.mHeight; ++y) {
        const uint8_t* row = frame.mPixels.data() + static_cast<size_t>(y) * frame.GetStride();
        const uint8_t* alphaRow = nullptr;
        if (colourOverAlpha) {
            int ay = y + pictureHeight;
            if (ay >= frame.mHeight)
                break;
            alphaRow = frame.mPixels.data() + static_cast<size_t>(ay) * frame.GetStride();
        }
        uint32_t* out = dst + static_cast<size_t>(y) * dstWidth;
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = row + x * bpp;
            uint32_t a = alphaRow ? alphaRow[x * bpp] : 0xFF;
            out[x] = (a << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    }
}

void Intro::Render(Graphics* g, QelFile* scene)
{
    (void)scene;
    if (sVideoManager && mClip && !mClip->IsHeld() && mDelayLeft == 0 && !mFinished) {
        if (VideoFrame* frame = mClip->FrameDue()) {
            if (!mPicture) {
                mPicture = new MemoryImage();
                mPicture->Create(frame->mWidth, mSourceRect.mHeight);
                if (mSmooth) {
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
                }
                ConvertFrame(*frame, mColourOverAlpha, mSourceRect.mHeight, target->GetBits(), target->GetWidth(),
                             target->GetHeight());
                target->NotifyBitsChanged();
            }
            ++mFrameCounter;
            mClip->DiscardFrame(frame);
            mHasShownFrame = true;
        }
    }
    if (!g || !mPicture || mDelayLeft != 0)
        return;
    if (mEmbedded) {
        g->SetModulateImages(true);
        int alpha = (!mFadeIn && !mFadeOut) ? 255 : static_cast<int>(255 * mFade);
        g->SetColor(Color(255, 255, 255, alpha));
        g->DrawImage(mPicture, mEmbedX + mDX, mEmbedY + mDY, mSourceRect);
        g->SetModulateImages(false);
        if (mFrameCounter == 1 && mFrameEventCounter != 1)
            mFrameEventCounter = 1;
        return;
    }
    int width = mApp ? mApp->mWidth : 1280;
    int height = mApp ? mApp->mHeight : 800;
    if (mSourceRect.mWidth == 1280)
        g->DrawImage(mPicture, width / 2 - 640, 0, mSourceRect);
    else
        g->DrawImage(mPicture, Rect(0, 0, width, height), mSourceRect);
    if (mBorder > 0) {
        g->SetModulateImages(false);
        g->SetColor(Color(0, 0, 0));
        int bar = static_cast<int>(mBorder * mBars);
        g->FillRect(0, 0, width, bar);
        g->FillRect(0, height - bar, width, bar);
    }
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

void Intro::SkipCutscene(bool byMouse)
{
    if (TheGameApp)
        TheGameApp->StartTransition(this);
    if (mClip)
        mClip->Halt();
    mDelayLeft = 0;
    mFinished = true;
    if (byMouse && TheGameApp)
        TheGameApp->UnloadSounds();
}
