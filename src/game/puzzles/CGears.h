// The gear train: loose gears carried between rods until the red gear's turning reaches the
// green one. The arrangement is the one puzzle state besides the scene's that is saved.
#pragma once

#include "game/shell/CEventListener.h"

#include <string>
#include <vector>

namespace Orvo {
class SceneObject;
}

struct GearWheel {
    bool fixed = false;
    float rate = 0;   // 0 still, +1 or -1 turning
    float phase = 0;  // degrees
    float radius = 0;
    float turned = 0; // seconds of turning
    Orvo::SceneObject* object = nullptr;
};

struct GearRod {
    Orvo::SceneObject* rod = nullptr;
    GearWheel* gear = nullptr;
    bool usable = true;
    float phase = 0;
};

class CGears : public CEventListener {
public:
    explicit CGears(Orvo::QelFile* scene);
    ~CGears() override;

    void Update(float dt) override;
    void Draw(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    bool SaveState(KeyValueStore* store) override;
    bool LoadState(KeyValueStore* store) override;
    bool IsInPlay() override;
    std::string GetInstructions() override;

    GearWheel* FindGear(const std::string& name) const;
    GearRod* FindRod(const std::string& name) const;
    GearRod* FindRodOfGear(const GearWheel* gear) const;
    int RodIndexOfGear(const GearWheel* gear) const;

    std::vector<GearRod> rods;
    std::vector<GearWheel*> gears; // owned
    int carried = -1;
    Orvo::SceneObject* staticObject = nullptr;
    Orvo::SceneObject* panel = nullptr;
    GearWheel* green = nullptr;
    GearWheel* red = nullptr;
    int grabX = 0, grabY = 0;
    float time = 0;

private:
    void AddRod(Orvo::SceneObject* object, float phase, bool usable);
    GearWheel* AddGear(Orvo::SceneObject* object, bool fixed, float radius);
    void UpdateDrive();
    void PlaceGear(const std::string& gearName, const std::string& rodName);
    float PanelAlpha() const;
    float GreenTurned() const;
    const char* NameOf(const Orvo::SceneObject* object) const;
};
