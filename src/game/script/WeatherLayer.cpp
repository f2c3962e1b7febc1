// The weather layer's images, pools and per-frame advance; drawing is in WeatherLayerDraw.cpp.
#include "game/script/WeatherLayer.h"

#include "app/AppSystem.h"
#include "app/Random.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979f;

// The wind of the current gust: 0 in the calm, rising to 1 at its middle and back to 0.
float GustWind(float phase)
{
    return phase < 1 ? std::cos(phase * kPi / 2) : 0.0f;
}

float Clamp(float v, float lo, float hi)
{
    return std::min(std::max(v, lo), hi);
}

// One wrap of the 0..1000 snow field.
float Wrap(float v)
{
    if (v < 0)
        return v + 1000;
    if (v > 1000)
        return v - 1000;
    return v;
}

} // namespace

WeatherLayer::WeatherLayer(GameApp* app) : mApp(app)
{
    snowAreaOn = false;
    snowAreaSecond = false;
    snowLeft = snowTop = snowWidth = snowHeight = 0;

    WaterImage = LoadLayerImage("Data/Images/water");
    SmokeImage = LoadLayerImage("Data/Images/smoke");
    SmokeSmallImage = LoadLayerImage("Data/Images/smoke_small");
    DustImage = LoadLayerImage("Data/Images/dust");
    CloudImage = LoadLayerImage("Data/Images/cloud");
    StuccoImage = LoadLayerImage("Data/Images/stucco");
    for (int i = 0; i < kRippleStages; ++i)
        RippleImages[i] = LoadLayerImage("Data/Images/raindrop/raindrop_" + std::to_string(i + 1));
    SnowImage = LoadLayerImage("Data/Images/snow");
    SnowLowImage = LoadLayerImage("Data/Images/snowlow");
    DropImage = LoadLayerImage("Data/Images/droplet/drop");
    DropStartImage = LoadLayerImage("Data/Images/droplet/drop_start");
    DropSplashImage = LoadLayerImage("Data/Images/droplet/drops_animation");
    if (!mMissingImages.empty())
        Orvo::AppOutputDebugString("Weather: images that did not load are left out:" + mMissingImages + "\n");
    mMissingImages.clear();

    Ripples.assign(kRippleCount, WeatherParticle());
    StuccoMotes.assign(kStuccoCount, WeatherMote());
    SnowDust.assign(kSnowDustCount, WeatherMote());
    FreeRipples = kRippleCount;
    FreeStucco = kStuccoCount;
    FreeSnowDust = kSnowDustCount;
    GustPhase = 2.0f;
    GustReversed = false;
    mTriangles.reset(new Orvo::TexturedVertex[kSnowflakeCount][3]);

    // Five draws per flake in this order, so a seeded generator gives the same snow every time.
    Snowflakes.resize(kSnowflakeCount);
    for (WeatherParticle& f : Snowflakes) {
        f.X = float(Orvo::CrtRand() % 1000);
        f.Y = float(Orvo::CrtRand() % 1000);
        f.Z = float(Orvo::CrtRand() % 850 + 150);
        f.DriftX = float(Orvo::CrtRand() % 150) / 150 - 0.5f;
        f.DriftZ = -float(Orvo::CrtRand() % 150) / 150;
    }
}

WeatherLayer::~WeatherLayer()
{
    delete AuroraClip;
    Orvo::Image* images[] = {WaterImage, SmokeImage,   SmokeSmallImage, DustImage, CloudImage,     StuccoImage,
                             SnowImage,  SnowLowImage, DropImage,       DropStartImage, DropSplashImage};
    for (Orvo::Image* image : images)
        delete image;
    for (Orvo::Image* image : RippleImages)
        delete image;
}

Orvo::Image* WeatherLayer::LoadLayerImage(const std::string& path)
{
    Orvo::Image* image = mApp ? mApp->LoadImageFile(path, true) : nullptr;
    if (!image)
        mMissingImages += " \"" + path + "\"";
    return image;
}

int WeatherLayer::ActiveRipples() const
{
    return mApp && mApp->Is3DAccelerated() ? kRippleCount : kRippleCount / 2;
}

void WeatherLayer::PlayWeatherSound(const char* name, float volume)
{
    if (mApp)
        mApp->PlaySound(name, volume, volume, false, false, false);
}

void WeatherLayer::AddRipple(int x, int y, int key, uint32_t argb)
{
    if (FreeRipples == 0)
        return;
    for (WeatherParticle& r : Ripples) {
        if (r.Life != 0)
            continue;
        r.Life = 1;
        r.X = float(x);
        r.Y = float(y);
        r.Key = float(key);
        r.Colour = argb;
        --FreeRipples;
        return;
    }
}

void WeatherLayer::AddStucco(int x, int y, int key, int red, int green, int blue, int alpha)
{
    if (FreeStucco == 0)
        return;
    for (WeatherMote& m : StuccoMotes) {
        if (m.Age != 1)
            continue;
        m.Age = 0;
        m.X = float(x);
        m.Y = float(y);
        m.VX = m.VY = 0;
        m.Key = key;
        m.Red = red;
        m.Green = green;
        m.Blue = blue;
        m.Alpha = alpha;
        m.Speed = float(Orvo::CrtRand() % 255) / 255 * 0.5f + 0.5f;
        --FreeStucco;
        return;
    }
}

void WeatherLayer::AddSnowDust(float x, float y, int red, int green, int blue, int strength)
{
    if (FreeSnowDust == 0)
        return;
    for (WeatherMote& m : SnowDust) {
        if (m.Age != 1)
            continue;
        const float w = 20 * GustWind(GustPhase);
        m.Age = 0;
        m.X = x;
        m.Y = y;
        m.VX = strength * 0.05f;
        m.VY = -2 * w;
        m.Red = red;
        m.Green = green;
        m.Blue = blue;
        m.Alpha = strength;
        --FreeSnowDust;
        return;
    }
}

void WeatherLayer::AddDrip(int key, int x, int topY, int bottomY, int layer)
{
    for (const Drip& d : Drips)
        if (d.Key == key)
            return;
    Drip d;
    d.X = x;
    d.Layer = layer;
    d.Phase = 0;
    d.Y = float(topY);
    d.EndY = float(bottomY);
    d.Key = key;
    d.Life = float(Orvo::CrtRand() % 255) / 255 * 2 + 2;
    Drips.push_back(d);
}

void WeatherLayer::Update(float dt, bool outdoor)
{
    // The aurora runs only in frames in which a scene asked for its picture.
    if (AuroraClip) {
        if (AuroraRequested)
            AuroraClip->Update(dt);
        AuroraRequested = false;
    }

    for (WeatherMote& m : StuccoMotes) {
        if (m.Age >= 1)
            continue;
        m.Age += dt * 0.002f * m.Speed;
        if (m.Age >= 1) {
            m.Age = 1;
            ++FreeStucco;
            continue;
        }
        const float a = float(Orvo::CrtRand() % 255) / 255 * 2 * kPi;
        m.VX += (std::sin(a) - m.VX) * dt * 0.01f;
        m.VY += (std::cos(a) - m.VY) * dt * 0.01f;
        m.X += m.VX * dt * m.Speed;
        m.Y += m.VY * dt * m.Speed;
    }

    const float wind = GustWind(GustPhase);
    const float glintWind = GustReversed ? -wind : wind;
    for (WeatherMote& m : SnowDust) {
        if (m.Age >= 1)
            continue;
        m.Age += dt * 0.01f;
        if (m.Age >= 1) {
            m.Age = 1;
            ++FreeSnowDust;
            continue;
        }
        m.VX += dt * 0.01f;
        m.VY += dt * 0.01f;
        m.X += m.VX * dt * (glintWind * 0.03f + 0.02f) * m.Alpha;
        m.Y += m.VY * dt * 0.01f + m.Age * std::sin(m.Age);
    }

    const int ripples = ActiveRipples();
    for (int i = 0; i < ripples; ++i) {
        WeatherParticle& r = Ripples[size_t(i)];
        if (r.Life <= 0)
            continue;
        r.Life -= dt * 0.05f;
        if (r.Life <= 0) {
            r.Life = 0;
            ++FreeRipples;
        }
    }

    const float before = GustPhase;
    GustPhase -= dt * 0.002f;
    if (GustPhase < -1) {
        GustPhase = float(Orvo::CrtRand() % 3 + 3);
        GustReversed = Orvo::CrtRand() % 100 > 50;
    }
    if (GustPhase < 1 && before >= 1 && outdoor)
        PlayWeatherSound("ICE_WIND", mApp ? mApp->mEnvironmentVolume : 1.0f);

    // A gust blows the snow to the left, toward the viewer and faster down.
    const float w = GustWind(GustPhase);
    // A drift moves by one of 512 random steps: each is worked out once a frame, by the same
    // operations in the same order, rather than divided again for each of the 3000 flakes.
    float driftSteps[512];
    for (int k = 0; k < 512; ++k)
        driftSteps[k] = float(k - 255) / 255 * dt * 0.01f;
    for (WeatherParticle& f : Snowflakes) {
        f.DriftX = Clamp(f.DriftX + driftSteps[Orvo::CrtRand() % 512], -0.5f, 1.0f);
        f.DriftZ = Clamp(f.DriftZ + driftSteps[Orvo::CrtRand() % 512], -1.0f, 0.0f);
        f.X = Wrap(f.X + (f.DriftX - 2 * w) * dt);
        f.Z += (f.DriftZ - 2 * w) * dt;
        f.Y = Wrap(f.Y + 2 * (w + 0.7f) * dt);
        if (f.Z < 150)
            f.Z = 1000;
    }

    for (size_t i = 0; i < Drips.size(); ++i) {
        Drip& d = Drips[i];
        if (d.Life > 0) {
            d.Life -= dt * (outdoor ? 0.02f : 0.01f);
            // A life that lands exactly on 0 would never count down again and keep the key's
            // drip (and so its object's next drips) for ever.
            if (d.Life <= 0) {
                Drips.erase(Drips.begin() + std::ptrdiff_t(i));
                return; // the drips after it move on next frame
            }
        }
        if (d.Y < d.EndY) {
            if (d.Phase > 1) {
                d.Phase += dt * 0.01f * 9.8f;
                d.Y += d.Phase;
                if (d.Y >= d.EndY) {
                    d.Y = d.EndY;
                    d.Phase = 0;
                    if (!outdoor)
                        PlayWeatherSound("DRIP", 1.0f);
                }
            } else {
                d.Phase += dt * 0.02f;
            }
        } else {
            d.Phase = std::min(d.Phase + dt * 0.03f, 0.99f);
        }
    }
}

Orvo::Image* WeatherLayer::GetAuroraImage()
{
    if (!AuroraClip) {
        if (!mApp)
            return nullptr;
        AuroraClip = new Intro(mApp, "aurora_borealis", 0, 1, 0.0f, false, false, true, true);
        // As an overlay the clip's own update leaves the game's weather and pointer alone.
        AuroraClip->mEmbedded = true;
    }
    AuroraClip->Render(nullptr, nullptr);
    AuroraRequested = true;
    return AuroraClip->GetCurrentImage();
}

// The clip's other frame picture and the cross-fade toward it; none and 0 before the clip exists
// or when its settings do not smooth its frames.
Orvo::Image* WeatherLayer::GetAuroraFrame()
{
    return AuroraClip ? AuroraClip->GetOtherImage() : nullptr;
}

float WeatherLayer::GetAuroraBlend()
{
    return AuroraClip ? AuroraClip->GetCrossFade() : 0.0f;
}

void WeatherLayer::SaveSnow()
{
    KeptSnowflakes = Snowflakes;
}

void WeatherLayer::RestoreSnow()
{
    if (KeptSnowflakes.empty())
        return;
    Snowflakes = KeptSnowflakes;
    KeptSnowflakes.clear();
}

void WeatherLayer::ClearDrips()
{
    Drips.clear();
}
