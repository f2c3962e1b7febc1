// A key dragged along a fixed winding chain path from its start to its end; leaving the path,
// jumping along it or letting go sends the key back to the start.
#pragma once

#include "game/shell/CEventListener.h"

#include <vector>

namespace Orvo {
class SceneObject;
}

struct ChainSegment {
    int direction; // degrees: 0 is +x, 90 is +y (down the screen)
    int length;    // px
};

struct ChainPoint {
    int x, y;
};

class CChain : public CEventListener {
public:
    explicit CChain(Orvo::QelFile* scene);
    ~CChain() override;

    void Update(float dt) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    std::string GetInstructions() override;

    // The path's corners, the start first.
    const std::vector<ChainPoint>& Vertices() const { return vertices; }
    // The nearest point of the path: the distance along the path and the distance off it.
    void ProjectOnPath(int x, int y, float& position, float& distance) const;
    // The point and the direction of the segment at a fraction of the path; outputs stay as the
    // caller set them beyond either end.
    void PointAtFraction(float fraction, int& x, int& y, int& direction) const;
    static bool DistanceToSegment(const ChainPoint& p, const ChainPoint& a, const ChainPoint& b, float& distance,
                                  float& t);

    std::vector<ChainSegment> path;
    float totalLength = 0.0f;
    bool solved = false;
    int startX = 113, startY = 36;
    bool dragging = false;
    float pathPosition = 0.0f;
    float targetAngle = 0.0f;

private:
    void ResetKey();

    std::vector<ChainPoint> vertices;
    Orvo::SceneObject* keyTop = nullptr;
    Orvo::SceneObject* keyBottom = nullptr;
};
