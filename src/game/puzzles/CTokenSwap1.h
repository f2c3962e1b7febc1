#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

// A 5 x 5 board of tokens of five kinds; swaps until every row and column holds each kind once.
class CTokenSwap1 : public CEventListener {
public:
    struct Token {
        float column = 0, row = 0;
        float targetColumn = 0, targetRow = 0;
        int kind = 0;
        float boardX = 0, boardY = 0;
    };

    explicit CTokenSwap1(Orvo::QelFile* scene);
    ~CTokenSwap1() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override { return !solved; }
    bool Skip() override;
    std::string GetInstructions() override;

    bool AnyMoving() const;

    bool solved = false;
    int selection = -1; // token index
    Token tokens[25];
    bool wasMoving = false;

private:
    bool TestLatin() const;

    Orvo::SceneObject* items[5] = {};
    Orvo::SceneObject* selectionMark = nullptr;
};
