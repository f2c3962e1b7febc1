/*
 * Shows the three difficulty levels as a modal dialog and writes the chosen one into a profile
 * record. RunDifficultyDialog creates the dialog, pumps the application until a final result
 * appears, then destroys it. In between, MouseUp maps the hovered scene object to a level, moves
 * the tick and stores the level, while the base class handles the buttons and the fade. Levels
 * count from 0 in the record but from 1 in the scene's object names.
 */
#include "game/shell/DifficultyScreen.h"

#include "game/scene/SceneObject.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "game/shell/MainMenu.h"
#include "game/shell/ProfileRecord.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

using namespace Orvo;

// Set by RunDifficultyDialog before its loop and cleared after the delete; non-null also makes a
// nested call return -1.
Difficulty* ActiveDifficultyDialog = nullptr;

namespace {

constexpr int kTypeId = 1;

int HeightOf(Font* font)
{
    return font ? font->GetHeight() : 0;
}

void DrawCentred(Graphics* g, const std::string& text, int x, int y)
{
    g->DrawString(text, x - g->StringWidth(text) / 2, y);
}

} // namespace

bool IsDifficultyDialogOpen()
{
    return ActiveDifficultyDialog != nullptr;
}

Difficulty::Difficulty(GameApp* app, ProfileRecord* record)
    : MenuFrame(app, kTypeId, "Difficulty", false, true), mRecord(record)
{
    // The level captions are text objects of the scene, drawn black.
    for (SceneObject* object : objects) {
        // A leading '!' in the name marks a caption; the name can be null, so that is tested
        // first.
        const char* name = GetName(object->nameIndex);
        if (name && name[0] == '!') {
            object->tintR = 0;
            object->tintG = 0;
            object->tintB = 0;
        }
    }
    mTextColor = Color(0, 0, 0);
    // Without a record the level is -1, which matches no box, so all three ticks stay hidden.
    ShowLevel(mRecord ? mRecord->mDifficulty : -1);
}

Difficulty::~Difficulty() = default;

// Sets all three ticks on each call, so at most one shows: level 1 shows CHECK_2 and hides CHECK_1
// and CHECK_3.
void Difficulty::ShowLevel(int level)
{
    for (int n = 0; n < kLevels; ++n)
        SetObjectShown(("CHECK_" + std::to_string(n + 1)).c_str(), n == level);
}

int Difficulty::LevelOf(int objectIndex) const
{
    for (int n = 0; n < kLevels; ++n) {
        std::string box = "BOX_" + std::to_string(n + 1);
        std::string tick = "CHECK_" + std::to_string(n + 1);
        if (objectIndex == FindObjectIndex(box.c_str()) || objectIndex == FindObjectIndex(tick.c_str()))
            return n;
    }
    return -1;
}

void Difficulty::Update(float dt)
{
    if (mApp && mApp->mBoard)
        mApp->mBoard->SetCursor("cursor");
    MenuFrame::Update(dt);
}

void Difficulty::Draw(Graphics* g)
{
    PlaceOnScreen();
    MenuFrame::Draw(g);
}

void Difficulty::DrawTexts(Graphics* g)
{
    SceneObject* panel = FindObject("OPTIONS_BG");
    if (!panel || !mApp)
        return;
    int a = FadeAlpha();
    int h = HeightOf(FONT_OSPRAVENMEDIUM);
    mTextColor = Color(255, 255, 200, a);
    g->SetColor(mTextColor);
    if (FONT_OSPRAVENMEDIUM) {
        g->SetFont(FONT_OSPRAVENMEDIUM);
        // Starts half the frame's height above the panel's y. With h 40, panel y 400, frame height
        // 300, no offset and a drop of 20, y is 36 + 400 - 150 + 20 + 30 = 336.
        DrawCentred(g, mApp->GetString("DIFFICULTY"), static_cast<int>(panel->x) + mLabelOffsetX + offsetX,
                    static_cast<int>(h * 0.9 + panel->y - GetRectHeight(panel->frame) / 2 + offsetY + mTitleDrop + 30));
    }
    SceneObject* hover = FindObject("OK_MouseOn copy");
    if (FONT_OSPRAVENSMALL && hover) {
        g->SetFont(FONT_OSPRAVENSMALL);
        // The caption moves 2 pixels right and down along with the pressed button picture.
        int p = IsObjectShown("OK_Pressed copy") ? 2 : 0;
        DrawCentred(g, mApp->GetString("OK"), static_cast<int>(hover->x) + offsetX + p,
                    static_cast<int>(h * 0.3 + hover->y + offsetY + mLabelOffsetY + p + 2));
    }
}

void Difficulty::MouseUp(int x, int y, int clickCount)
{
    // Once a result is pending or final the choice is frozen, and the base class sees no further
    // clicks either.
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    int level = LevelOf(mHovered);
    if (level >= 0) {
        if (mApp)
            mApp->PlaySound("BUTTON", 1.0f, 1.0f);
        ShowLevel(level);
        // The choice holds at once; OK only closes.
        if (mRecord)
            mRecord->mDifficulty = level;
    }
    MenuFrame::MouseUp(x, y, clickCount);
}

int RunDifficultyDialog(ProfileRecord* record)
{
    if (ActiveDifficultyDialog || !TheGameApp)
        return -1;
    ActiveDifficultyDialog = new Difficulty(TheGameApp, record);
    // A false PumpStep also ends the loop; the result is then still -1 unless one was set during
    // that step.
    while (ActiveDifficultyDialog->GetFinalResult() == -1 && TheGameApp->PumpStep(nullptr)) {
    }
    int result = ActiveDifficultyDialog->GetFinalResult();
    delete ActiveDifficultyDialog;
    ActiveDifficultyDialog = nullptr;
    return result;
}

int RunDifficultyDialog()
{
    // With no main menu the dialog still opens on a null record: ticks move, but nothing is
    // stored.
    MainMenu* menu = TheGameApp && TheGameApp->mBoard ? TheGameApp->mBoard->GetMainMenu() : nullptr;
    return RunDifficultyDialog(menu ? &menu->CurrentRecord() : nullptr);
}
