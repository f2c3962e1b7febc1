// The in-game screen's side of the journal: making and freeing it, handing it the frame and the
// clicks while it is open, and answering what it asks of the game.
#include "game/script/Diary.h"
#include "game/script/Player.h"
#include "game/script/ScreenSelect.h"
#include "game/shell/GameApp.h"
#include "game/shell/Intro.h"

#include <memory>

namespace {

class ScreenDiaryHost : public DiaryHost {
public:
    explicit ScreenDiaryHost(ScreenSelect* screen) : mScreen(screen) {}

    void PlaySound(const std::string& name) override
    {
        if (mScreen->App)
            mScreen->App->PlaySound(name.c_str(), 1.0f, 1.0f, false, false, false);
    }
    int FindScreenIndex(const std::string& name) override { return mScreen->FindScreenIndex(name); }
    int ActiveScreenIndex() override { return mScreen->ActiveScreenID; }
    void SetActiveScreen(int index) override { mScreen->SetActiveScreen(unsigned(index)); }
    void CloseJournal() override { mScreen->JournalOpen = false; }
    void ReplayCutscene(const std::string& name) override
    {
        Player* player = mScreen->ThePlayer;
        if (!player)
            return;
        player->ExecuteCommand(SC_INTRO, name, nullptr, nullptr, nullptr, false);
        // A replay is watched again by choice: centred, without script events, skippable at once.
        if (Intro* intro = player->mIntro) {
            intro->mCentre = true;
            intro->mQuiet = true;
            intro->AllowSkipAtOnce();
        }
    }

private:
    ScreenSelect* mScreen;
};

} // namespace

Diary* ScreenSelect::CreateJournal()
{
    auto* journal = new Diary(App, this);
    journal->SetHost(std::make_unique<ScreenDiaryHost>(this));
    return journal;
}

void ScreenSelect::DestroyJournal()
{
    delete Journal;
    Journal = nullptr;
}

void ScreenSelect::UpdateJournal(float dt)
{
    if (Journal)
        Journal->Update(dt);
}

void ScreenSelect::DrawJournal(Orvo::Graphics* g)
{
    if (Journal)
        Journal->DrawZoomed(g);
}

void ScreenSelect::JournalMouseDown(int x, int y, int clickCount)
{
    if (Journal)
        Journal->MouseDown(x, y, clickCount);
}
