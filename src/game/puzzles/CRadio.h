// A radio with three tuning disks and a handle. The location's script selects a disk by number;
// turning the handle turns the selected disk with it, and released parts click into 36-degree
// steps. The disks standing at their answer angles solve it. The calendar hint shows once its
// clue flag is set.
#pragma once

#include "game/puzzles/HintPicture.h"
#include "game/puzzles/StepTurning.h"
#include "game/shell/CEventListener.h"

class CRadio : public CEventListener {
public:
    // The angles of "DISK_1" to "DISK_3" that tune the station, matched to the calendar hint.
    static constexpr int kAnswer[3] = {108, 252, 36};

    explicit CRadio(Orvo::QelFile* scene);
    ~CRadio() override;

    void Update(float dt) override;
    void DrawOverlay(Orvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;
    void Notify(const char* text) override;

    bool IsSolved() const { return solved; }
    int SelectedDisk() const { return selectedDisk; }
    const Orvo::SceneObject* Held() const { return grip.held; }
    const HintPicture& Hint() const { return hintPicture; }

private:
    Orvo::SceneObject* Find(const char* name) const;
    Orvo::SceneObject* Disk(int n) const;

    bool solved = false;
    Puzzles::TurnGrip grip;
    float soundTimer = 0;
    float lastHandleAngle = 0;
    int selectedDisk = 0;
    HintPicture hintPicture{"Data/pics/Calendar_hint"};
};
