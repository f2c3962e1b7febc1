// Seven valves over seven warning lights with pressure gauges: each valve switches two lights,
// and the board is solved once every light is off and every gauge's shadow needle is back home.
// Playable while the wheel "VALVE_1" is shown.
#pragma once

#include "game/shell/CEventListener.h"

#include <string>

namespace Orvo {
class SceneObject;
}

class CValves : public CEventListener {
public:
    static constexpr int kValves = 7;
    // The two lights (1 to 7) each valve switches.
    static const int kLights[kValves][2];

    explicit CValves(Orvo::QelFile* scene);
    ~CValves() override;

    void Update(float dt) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    bool IsInPlay() override;
    bool Skip() override;
    void OnEnter() override;
    std::string GetInstructions() override;

    // Valves and lights are numbered 1 to 7.
    void ToggleValve(int valve);
    bool LightOn(int light) const { return lights[light - 1] != 0; }
    bool ValveState(int valve) const { return valves[valve - 1] != 0; }
    bool IsSolved() const { return solved; }
    float BlinkTime() const { return blinkTime; }

private:
    bool Open() const;
    Orvo::SceneObject* Find(const std::string& name) const;

    int pointerX = 0, pointerY = 0;
    bool solved = false;
    float blinkTime = 0;
    unsigned char lights[kValves] = {1, 0, 1, 1, 0, 0, 1};
    unsigned char valves[kValves] = {1, 1, 1, 1, 1, 1, 1};
};
