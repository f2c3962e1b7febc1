// Seven spiders on a web of eight nodes: a click sends a spider along a thread to the empty
// neighbouring node; solved when every spider stands on its own node.
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CColorSpiders : public CEventListener {
public:
    explicit CColorSpiders(Orvo::QelFile* scene);
    ~CColorSpiders() override;

    void Update(float dt) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    bool Skip() override;
    std::string GetInstructions() override;

    struct Node {
        int home = 0;
        int occupant = 0;
        int angle = 0;
        int neighbours[3] = {-1, -1, -1};
        Orvo::SceneObject* spider = nullptr;
        Orvo::SceneObject* glow = nullptr;
        Orvo::SceneObject* base = nullptr;
    };
    static constexpr int kNodes = 8;

    const Node& NodeAt(int n) const { return nodes[n]; }
    bool IsSolved() const { return solved; }
    bool IsWalking() const { return walkFrom >= 0; }
    float Spin() const { return spin; }

private:
    // The empty neighbour of a node, -1 when it has none (the last empty one in order wins).
    int EmptyNeighbour(int a) const;
    void StartWalk(int a);
    void MoveInstantly(int a);
    void PlaceSpider(int node, float angle);

    Node nodes[kNodes];
    bool solved = false;
    float clock = 0;
    int walkFrom = -1, walkTo = -1;
    float progress = 0;
    float spin = 0;
};
