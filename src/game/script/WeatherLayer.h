// The weather the scenes of one owner share: snow falling in depth over the whole screen, glints of
// blown snow dust, drifting dust motes, rain ripples, drips, a recurring gust of wind and the aurora
// video, plus the images the scenes' own weather effects draw with. The in-game screen and the main
// menu own one each; their scenes borrow it and feed it object by object from their drawing hooks.
#pragma once

#include "game/scene/WeatherLayer.h"
#include "graphics/DrawTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameApp;
class Intro;
extern GameApp* TheGameApp;

// A snowflake (X, Y across and down a 1000 x 1000 field, Z depth) or a ripple (screen X, Y).
struct WeatherParticle {
    float X = 0;
    float Y = 0;
    float Z = 0;
    float DriftX = 0;
    float DriftZ = 0;
    float Life = 0;   // ripples: 1 at birth down to 0; 0 = free
    float Key = 0;    // ripples: owner key, compared after truncation
    uint32_t Colour = 0;
};

// A dust mote or a snow-dust glint; free while Age is 1.
struct WeatherMote {
    int Key = 0;
    float X = 0;
    float Y = 0;
    float VX = 0;
    float VY = 0;
    float Age = 1;
    float Speed = 0;
    int Red = 0;
    int Green = 0;
    int Blue = 0;
    int Alpha = 0;
};

// A drop that swells at the top of its line, falls, and splashes at the bottom.
struct Drip {
    int X = 0;
    int Layer = 0;
    float Phase = 0;
    float Y = 0;
    float EndY = 0;
    int Key = 0;
    float Life = 0;
};

class WeatherLayer : public Orvo::WeatherLayer {
public:
    static constexpr int kSnowflakeCount = 3000;
    static constexpr int kRippleCount = 100;
    static constexpr int kStuccoCount = 200;
    static constexpr int kSnowDustCount = 1000;
    static constexpr int kRippleStages = 6;

    // The application is borrowed: images load through it, sounds play through it and its
    // display says whether the Direct3D screen is in use.
    explicit WeatherLayer(GameApp* app = TheGameApp);
    ~WeatherLayer() override;
    WeatherLayer(const WeatherLayer&) = delete;
    WeatherLayer& operator=(const WeatherLayer&) = delete;

    // dt in ticks of 10 ms; outdoor chooses between the wind sound and the drip sound.
    void Update(float dt, bool outdoor) override;

    // The second and fourth arguments are not read.
    void DrawSnow(Orvo::Graphics* g, float ignored, float amount, float ignored2, bool glints) override;
    void AddRipple(int x, int y, int key, uint32_t argb) override;
    void DrawRipples(Orvo::Graphics* g, int key, const float* layerOffsets, float depthBlend,
                     float ignored) override;
    void AddStucco(int x, int y, int key, int red, int green, int blue, int alpha) override;
    void DrawStucco(Orvo::Graphics* g, int key, int layer, const float* layerOffsets) override;
    void AddSnowDust(float x, float y, int red, int green, int blue, int strength) override;
    void AddDrip(int key, int x, int topY, int bottomY, int layer) override;
    void DrawDrips(Orvo::Graphics* g, int key, const float* layerOffsets) override;
    Orvo::Image* GetAuroraImage() override;
    Orvo::Image* GetAuroraFrame() override;
    float GetAuroraBlend() override;

    void SaveSnow();
    void RestoreSnow();
    void ClearDrips();

    // The frame the snowflakes are kept inside, and the gust clock: the same fields the scenes'
    // drawing hooks write, under the names the in-game screen uses.
    bool& FrameMode = snowAreaOn;
    int& FrameX = snowLeft;
    int& FrameY = snowTop;
    int& FrameWidth = snowWidth;  // the radius of a circular frame
    int& FrameHeight = snowHeight;
    bool& FrameCircle = snowAreaSecond;
    float& GustPhase = windGustPhase; // a gust blows while it is below 1

    Intro* AuroraClip = nullptr;
    bool AuroraRequested = false;

    // Owned images; a file that did not load leaves its field null. The four the scenes' effects
    // draw with are the base's fields.
    Orvo::Image* SmokeImage = nullptr;
    Orvo::Image* CloudImage = nullptr;
    Orvo::Image*& DustImage = dustImage;
    Orvo::Image* SnowImage = nullptr;
    Orvo::Image* SnowLowImage = nullptr;
    Orvo::Image* RippleImages[kRippleStages] = {};
    Orvo::Image* DropImage = nullptr;
    Orvo::Image* DropStartImage = nullptr;
    Orvo::Image* DropSplashImage = nullptr;
    Orvo::Image*& StuccoImage = stuccoImage;
    Orvo::Image*& WaterImage = waterImage;
    Orvo::Image*& SmokeSmallImage = smokeSmallImage;

    std::vector<WeatherParticle> Snowflakes;
    std::vector<WeatherParticle> KeptSnowflakes;
    std::vector<WeatherParticle> Ripples;
    std::vector<Drip> Drips;
    std::vector<WeatherMote> StuccoMotes;
    std::vector<WeatherMote> SnowDust;
    int FreeRipples = kRippleCount;
    int FreeSnowDust = kSnowDustCount;
    int FreeStucco = kStuccoCount;
    bool GustReversed = false;

protected:
    // Sounds go through the application; tests listen here.
    virtual void PlayWeatherSound(const char* name, float volume);

private:
    Orvo::Image* LoadLayerImage(const std::string& path);
    // Ripples advanced and drawn: the whole pool on the Direct3D display, half of it otherwise.
    int ActiveRipples() const;
    void DrawTriangles(Orvo::Graphics* g, Orvo::Image* texture, int count);

    GameApp* mApp;
    std::string mMissingImages; // gathered during construction for one log line
    // One batch of textured triangles, as large as the largest pool.
    std::unique_ptr<Orvo::TexturedVertex[][3]> mTriangles;
};
