// One-segment animation of a scene object, and the small B-spline used for eased rotation and
// for item flights.
#pragma once

#include <cstdint>
#include <string>

namespace Orvo {

class SceneObject;

class BSplinePath {
public:
    int knots[8] = {};
    float points[4][2] = {};
    int order = 0;
    int last = 0;
    bool valid = false;

    // Copies last + 1 points (x, y pairs); at most four points, order at most last + 1.
    BSplinePath* Init(int last, int order, const float* points);
    void MakeKnots(int last, int order);
    static float Basis(int i, int k, const int* knots, float u);
    void SumPoints(int last, int order, float u, const float* points, float* out) const;
    // The point at t in 0..1.
    void Evaluate(float t, float* out) const;
};

class AnimationTrack {
public:
    AnimationTrack() = default;
    ~AnimationTrack();
    AnimationTrack(const AnimationTrack&) = delete;
    AnimationTrack& operator=(const AnimationTrack&) = delete;

    float start = 0;
    float end = 0;
    float fade = 0;
    std::string mode;
    uint32_t reserved = 0;
    bool reverse = false;
    float targetX = 0;
    float targetY = 0;
    float targetScale = 100;
    float targetAngle = 0;
    int targetFrame = 0;
    bool playing = false;
    bool hideAtEnd = false;
    bool putSound = true;
    bool loop = false;
    bool oneWay = true;
    bool crossFade = false;
    bool keepLastFrame = false;
    float time = 0;
    SceneObject* endShowObject = nullptr;
    SceneObject* endHideObject = nullptr;
    BSplinePath* easePath = nullptr;
};

} // namespace Orvo
