// The new-profile screen: the player types a name for a new profile and confirms it with OK or
// Enter, or cancels. The typed text is untrusted: only characters the title font can show are
// taken, and the name stops growing at the panel's width and at the longest name a profile
// file keeps.
#pragma once

#include <cstddef>
#include <string>

#include "game/shell/MenuFrame.h"

class ProfileList;

class NewGame : public MenuFrame {
public:
    enum Result { kResultOk = 1, kResultCancel = 2 };
    // The name's width in the title font stays below this many pixels.
    static constexpr int kMaxNameWidth = 215;
    // The longest name the profile and last-profile files keep whole.
    static constexpr size_t kMaxNameLength = 255;

    // profiles: the owner's list, searched for a name already taken.
    NewGame(GameApp* app, ProfileList* profiles);
    ~NewGame() override;

    void Update(float dt) override;
    bool AddLook(FrameLook& look) const override;
    void KeyChar(char c) override;
    void MouseUp(int x, int y, int clickCount) override;

    // The typed name; normalised once confirmed, read by the owner after result 1.
    const std::string& GetTypedName() const { return mTypedName; }

    // Runs of blanks become one blank before the next word; trailing blanks go.
    static std::string NormaliseName(const std::string& name);

    std::string mTypedName;
    bool mCanType = true;
    float mCaretTimer = 0.0f;

protected:
    void DrawTexts(Orvo::Graphics* g) override;
    int ResultWhenSceneMissing() const override { return kResultCancel; }
    // Asks with the message box (OK and CANCEL); 1 for OK.
    virtual int Ask(const std::string& textId, const std::string& headerId);

private:
    void Confirm();
    void UpdateCanType();
    bool CaretShown() const;

    ProfileList* mProfiles;
};
