// The profiles screen: the owner's profile list in a five-row window with the selected
// profile's play time; the player picks one (ACCEPT), asks for a new one (NEW) or deletes the
// selected one after a question. Deleting removes the profile's numbered file.
#pragma once

#include <string>

#include "game/shell/MenuFrame.h"

class ProfileList;

class Profile : public MenuFrame {
public:
    enum Result { kResultNew = 1, kResultAccept = 3, kResultEscape = 4 };
    static constexpr int kVisibleRows = 5;
    // NEW refuses beyond this many profiles.
    static constexpr int kMaxProfiles = 10;

    // profiles: the owner's list, shown and changed (deletion) by this screen.
    Profile(GameApp* app, ProfileList* profiles);
    ~Profile() override;

    void KeyDown(int keyCode) override;
    void MouseDown(int x, int y, int clickCount) override;
    void MouseUp(int x, int y, int clickCount) override;

    // The selected row of the owner's list, read after result 3; -1 for none.
    int GetSelectedRow() const { return mSelectedRow; }

    int mSelectedRow = -1;
    int mTopRow = 0;

protected:
    void DrawTexts(Orvo::Graphics* g) override;
    int ResultWhenSceneMissing() const override { return kResultEscape; }
    // Asks with the message box; 1 for OK.
    virtual int Ask(const std::string& textId, const std::string& headerId, bool twoButtons);

private:
    // The button's idle object is held down and the pointer is on it.
    bool Released(const char* idleName, int x, int y);
    void DeleteSelected();
    int ProfileCount() const;

    ProfileList* mProfiles;
};
