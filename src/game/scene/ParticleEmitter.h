// The particle system of scenes, effects, the in-game screen and puzzles: particles spawned at an
// interval or on request, moved, aged and drawn one layer at a time.
#pragma once

#include <vector>

namespace Orvo {

class Graphics;
class Image;
class QelFile;
class SceneObject;

struct Particle {
    int r = 255, g = 255, b = 255, alpha = 255;
    float x = 0, y = 0;
    float vx = 0, vy = 0;
    float ax = 0, ay = 0;
    float angle = 0;
    int reserved = 0;
    float age = 0;
    int layer = 0;
    bool flutter = false;
    bool reversed = false;
    bool circling = false;
    int depthLayer = 0;
    int size = 100;
};

class ParticleEmitter {
public:
    // lifetimeTicks are fiftieths of a second: 50 is one second.
    ParticleEmitter* Init(float x, float y, float dirX, float dirY, float gravity, float lifetimeTicks,
                          float interval, bool pulse, float spare, bool fade, float opacity, float spreadX,
                          float spreadY);
    void Spawn();
    void Emit(const Particle& p);
    // dt in seconds.
    void Update(float dt);
    void Draw(Graphics* g, SceneObject* templateObject, Image* image, QelFile* scene, int layer);

    int colorR = 255, colorG = 255, colorB = 255;
    float spreadFactor = 0.5f;
    bool fade = false;
    float opacity = 0;
    float gravity = 0;
    float countdown = 0, interval = 0;
    int depthLayer = -1;
    float x = 0, y = 0;
    float dirX = 0, dirY = 0;
    float lifetime = 0, lifetimeSquared = 0;
    float spreadX = 0, spreadY = 0;
    float spare = 0;
    float size = 100;
    bool pulse = false;
    int updates = 0;
    // Newest first.
    std::vector<Particle> particles;

private:
    void DrawWithImage(Graphics* g, const Particle& p, Image* image, float parallax);
};

// x := radius cos(angle); y := radius sin(angle) cos(tilt).
void PolarPoint(float radius, float tilt, float angle, float& x, float& y);

} // namespace Orvo
