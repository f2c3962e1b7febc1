// What the scene engine needs of the in-game screen's weather and ambience layer. The scene only
// stores a pointer to one and its drawing hooks call it; the layer itself (pools, images, the
// aurora video) lives with the in-game screen, which derives from this.
#pragma once

#include <cstdint>

namespace Orvo {

class Graphics;
class Image;

class WeatherLayer {
public:
    virtual ~WeatherLayer() = default;

    // Advances the layer; the main menu passes true for outdoor.
    virtual void Update(float dt, bool outdoor) { (void)dt; (void)outdoor; }

    virtual void DrawSnow(Graphics* g, float parallax, float scale, float snow, bool flag) = 0;
    virtual void AddDrip(int objectIndex, int x, int topY, int bottomY, int depthLayer) = 0;
    virtual void DrawDrips(Graphics* g, int objectIndex, const float* parallax) = 0;
    virtual void AddRipple(int x, int y, int objectIndex, uint32_t color) = 0;
    virtual void DrawRipples(Graphics* g, int objectIndex, const float* parallax, float depthFactor,
                             float rainLevel) = 0;
    virtual void AddSnowDust(float x, float y, int red, int green, int blue, int alpha) = 0;
    virtual void AddStucco(int x, int y, int objectIndex, int red, int green, int blue, int alpha) = 0;
    virtual void DrawStucco(Graphics* g, int objectIndex, int depthLayer, const float* parallax) = 0;
    virtual Image* GetAuroraImage() = 0;
    virtual Image* GetAuroraFrame() = 0;
    virtual float GetAuroraBlend() = 0;

    // The snow area the drawing hooks switch on and place over a snow backdrop.
    bool snowAreaOn = false;
    bool snowAreaSecond = false;
    int snowLeft = 0, snowTop = 0, snowWidth = 0, snowHeight = 0;
    // Falls from 2; below 1 while a gust blows.
    float windGustPhase = 2.0f;
    // The in-game screen's snow value, which it keeps here for the snow backdrop's drawing.
    float screenSnow = 0;
    Image* waterImage = nullptr;
    Image* dustImage = nullptr;
    Image* smokeSmallImage = nullptr;
    Image* stuccoImage = nullptr;
};

} // namespace Orvo
