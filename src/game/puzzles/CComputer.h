// A terminal: a four-digit code typed on a keypad with reset and enter keys; once access is
// granted a wall of digits scrolls in. It works only while the screen is on ("OFF" hidden).
#pragma once

#include "game/shell/CEventListener.h"

namespace Orvo {
class SceneObject;
}

class CComputer : public CEventListener {
public:
    explicit CComputer(Orvo::QelFile* scene);
    ~CComputer() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    static constexpr int kRows = 14;
    static constexpr int kColumns = 30;
    static constexpr int kCells = kRows * kColumns;
    // The access code and the digits planted in the wall (game content); read in row order, the
    // planted digits are the bomb's code.
    static constexpr int kCode[4] = {5, 8, 2, 6};
    static constexpr int kPlantedCells[8] = {37, 70, 133, 165, 198, 260, 292, 323};
    static constexpr int kPlantedDigits[8] = {7, 3, 0, 9, 1, 8, 5, 2};

    int code[4] = {};
    int codeCount = 0;
    float deniedTimer = 0.0f;
    float grantedTimer = 0.0f;
    float clock = 0.0f;
    int wall[kCells] = {};
    float revealed = 0.0f;
    bool granted = false;

private:
    // The screen is off while "OFF" is shown; a scene without it counts as on.
    bool Off() const;
    void Deny();

    Orvo::SceneObject* glyphs[10] = {};
    Orvo::SceneObject* frames[3] = {};
    Orvo::SceneObject* keys[12] = {}; // "0" to "9", "R", "E"
    Orvo::SceneObject* cursor = nullptr;
    Orvo::SceneObject* targetPattern = nullptr;
    Orvo::SceneObject* accessGranted = nullptr;
    Orvo::SceneObject* accessDenied = nullptr;
    Orvo::SceneObject* badge = nullptr;
    Orvo::SceneObject* noPanel = nullptr;
    Orvo::SceneObject* off = nullptr;
};
