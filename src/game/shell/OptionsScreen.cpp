/*
 * Puts the options screen's controls where the application's settings say and writes the player's
 * changes straight back into those settings. A tick object's visibility is itself the check-box
 * state: toggling flips it, and the display code then reads it to choose the new mode. Knob drags
 * turn a pixel position into a level from 0 to 1. Presses, releases and Escape are ignored once
 * mPendingResult or mFinalResult is set. RunOptionsDialog owns the one open dialog and pumps the
 * application until a final result appears or the pump stops.
 */
#include "game/shell/OptionsScreen.h"

#include <algorithm>
#include <cstring>

#include "app/Strings.h"
#include "game/scene/SceneObject.h"
#include "game/shell/Board.h"
#include "game/shell/GameApp.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

using namespace Orvo;

// Null while no dialog is open. RunOptionsDialog creates and deletes the object, and uses this
// pointer to refuse a second one.
Options* ActiveOptionsDialog = nullptr;

namespace {

constexpr int kTypeId = 1;
constexpr char kEscape = 27;

// A press on one of these objects starts a drag; SettingOfKnob tells which setting each one
// changes.
const char* const kKnobs[] = {"CHECKER_1", "CHECKER_2", "CHECKER_3", "CHECKER_4"};

// A missing font counts as height 0.
int HeightOf(Font* font)
{
    return font ? font->GetHeight() : 0;
}

void DrawCentred(Graphics* g, const std::string& text, int x, int y)
{
    g->DrawString(text, x - g->StringWidth(text) / 2, y);
}

// Turns a level into the knob's scene x, the reverse of the sum in MouseMove. Level 0 gives 284,
// 0.5 gives 284 + 224 = 508 (the half pixel is cut) and 1 gives 733.
int KnobX(float level)
{
    return Options::kSliderLeft + static_cast<int>(Options::kSliderRange * level);
}

} // namespace

bool IsOptionsDialogOpen()
{
    return ActiveOptionsDialog != nullptr;
}

Options::Options(GameApp* app, int mode) : MenuFrame(app, kTypeId, "options_gamma", false, true), mInGame(mode != 0)
{
    // The virtual services that Init calls resolve to the versions in Options, even for a derived
    // object, because the derived part is not constructed yet.
    Init();
}

Options::~Options() = default;

bool Options::HasGammaControl()
{
    return mApp && mApp->HasGammaControl();
}

void Options::ApplyGamma(float level)
{
    if (mApp)
        mApp->SetGamma(level);
}

bool Options::Is3D()
{
    return mApp && mApp->Is3DAccelerated();
}

void Options::Init()
{
    if (!mApp)
        return;
    // The stored gamma goes to the display first, so the picture agrees with the knob from the
    // start.
    ApplyGamma(mApp->mGammaLevel);
    mTextColor = Color(0, 0, 0);

    struct Knob {
        const char* name;
        float level;
    } knobs[] = {{"CHECKER_1", mApp->mGameMusicVolume},
                 {"CHECKER_2", mApp->mGameSoundVolume},
                 {"CHECKER_4", mApp->mEnvironmentVolume}};
    for (const Knob& knob : knobs)
        if (SceneObject* object = FindObject(knob.name))
            object->x = static_cast<float>(KnobX(knob.level));
    // Without gamma control the knob keeps the scene's position, since Draw hides it anyway.
    if (HasGammaControl())
        if (SceneObject* object = FindObject("CHECKER_3"))
            object->x = static_cast<float>(KnobX(mApp->mGammaLevel));

    // The first pair is not offered: the second moves half-way towards it and the first takes
    // the second's old place, hidden for good.
    const char* const pairs[][2] = {{"CHECK_1", "CHECK_2"}, {"BOX_1", "BOX_2"}};
    // With the first at x 300 and the second at 400, the second ends at 350 and the first, now
    // hidden, at 400. A pair with either object missing is left alone.
    for (const auto& pair : pairs) {
        SceneObject* first = FindObject(pair[0]);
        SceneObject* second = FindObject(pair[1]);
        if (!first || !second)
            continue;
        // Kept before the next line overwrites it, as the first object needs the second's old
        // place.
        float secondX = second->x;
        second->x = static_cast<float>((first->x + static_cast<int>(second->x)) * 0.5);
        first->x = secondX;
        first->Hide(false);
    }
    SetObjectShown("CHECK_2", mApp->mWideScreen);
    // The tick means full screen while the setting means windowed, hence the inversion here and in
    // Update and ReapplyDisplay.
    SetObjectShown("CHECK_3", !mApp->mWindowed);
    SetObjectShown("CHECK_4", mApp->mCustomCursors);
}

// Maps a button's stem to the dialog's result. Other stems give -1, the same value that stands for
// "no result yet" in mPendingResult.
int Options::ResultForButton(const std::string& stem)
{
    if (stem == "ok")
        return kResultOk;
    if (stem == "credits")
        return kResultCredits;
    if (stem == "difficulty")
        return kResultDifficulty;
    return -1;
}

void Options::Update(float dt)
{
    if (mApp && mApp->mBoard)
        mApp->mBoard->SetCursor("cursor");
    // The two display ticks follow the application on every update, so a mode changed elsewhere
    // shows here too. The custom-cursor tick is set only by Init and by a click.
    if (mApp) {
        SetObjectShown("CHECK_3", !mApp->mWindowed);
        SetObjectShown("CHECK_2", mApp->mWideScreen);
    }
    MenuFrame::Update(dt);
}

void Options::Draw(Graphics* g)
{
    PlaceOnScreen();
    // Without 3D the wide-screen tick is hidden for this one draw and then put back. Leaving it
    // hidden would lose the choice, because ReapplyDisplay reads the tick's visibility as the
    // wanted mode.
    bool wideShown = IsObjectShown("CHECK_2");
    if (!Is3D())
        SetObjectShown("CHECK_2", false);
    if (!HasGammaControl()) {
        SetObjectShown("CHECKER_3", false);
        SetObjectShown("SLIDER_3", false);
    }
    MenuFrame::Draw(g);
    SetObjectShown("CHECK_2", wideShown);
}

// Draws the captions relative to the scene objects they belong to, so they follow the scene's
// layout and the screen offset. A caption whose object is missing is skipped.
void Options::DrawTexts(Graphics* g)
{
    SceneObject* panel = FindObject("OPTIONS_BG");
    if (!panel || !mApp)
        return;
    int a = FadeAlpha();
    int h = HeightOf(FONT_OSPRAVENMEDIUM);
    int ox = offsetX, oy = offsetY;
    int centreX = static_cast<int>(panel->x) + mLabelOffsetX + ox;
    mTextColor = Color(255, 255, 200, a);
    g->SetColor(mTextColor);

    if (FONT_OSPRAVENMEDIUM) {
        g->SetFont(FONT_OSPRAVENMEDIUM);
        // With a font height of 20, the panel at y 384 with a frame 600 high, no offset and the
        // default drop of 15, the title lands at 18 + 384 - 300 + 15 + 15 = 132.
        DrawCentred(g, mApp->GetString("OPTIONS"), centreX,
                    static_cast<int>(h * 0.9 + panel->y - GetRectHeight(panel->frame) / 2 + oy + mTitleDrop + 15));
    }
    if (!FONT_OSPRAVENSMALL)
        return;
    g->SetFont(FONT_OSPRAVENSMALL);

    struct SliderLabel {
        const char* knob;
        const char* text;
    } sliders[] = {{"CHECKER_1", "MUSIC"}, {"CHECKER_2", "SOUND"}, {"CHECKER_4", "ENVIRONMENT"}, {"CHECKER_3", "GAMMA"}};
    // The gamma caption is left out together with its slider, which Draw hides when there is no
    // gamma control.
    bool gamma = HasGammaControl();
    for (const SliderLabel& label : sliders) {
        SceneObject* knob = FindObject(label.knob);
        if (!knob || (!gamma && std::strcmp(label.knob, "CHECKER_3") == 0))
            continue;
        DrawCentred(g, mApp->GetString(label.text), centreX,
                    static_cast<int>(knob->y) - h + oy + mLabelOffsetY + 18);
    }

    struct BoxLabel {
        const char* tick;
        const char* text;
    } boxes[] = {{"CHECK_3", "FULLSCREEN"}, {"CHECK_4", "CUSTOMCURSOR"}, {"CHECK_2", "WIDESCREEN"}};
    for (const BoxLabel& label : boxes)
        if (SceneObject* tick = FindObject(label.tick))
            g->DrawString(mApp->GetString(label.text), static_cast<int>(tick->x) + 35 + ox,
                          static_cast<int>(h * 0.3 + tick->y + oy + mLabelOffsetY + 1));

    struct ButtonLabel {
        const char* hover;
        const char* pressed;
        // Only the captions depend on mInGame. The results do not: MAINMENU still reports
        // kResultCredits, so the owner must interpret it by the mode it opened the dialog with.
        const char* text;
    } buttons[] = {{"OK_MouseOn copy", "OK_Pressed copy", mInGame ? "CONTINUE" : "OK"},
                   {"CREDITS_MouseOn", "CREDITS_Pressed", mInGame ? "MAINMENU" : "CREDITS"},
                   {"DIFFICULTY_MouseOn", "DIFFICULTY_Pressed", "DIFFICULTY_SMALL"}};
    for (const ButtonLabel& label : buttons) {
        SceneObject* hover = FindObject(label.hover);
        if (!hover)
            continue;
        // The caption moves two pixels right and down while the button looks pressed.
        int p = IsObjectShown(label.pressed) ? 2 : 0;
        DrawCentred(g, mApp->GetString(label.text), static_cast<int>(hover->x) + ox + p,
                    static_cast<int>(h * 0.3 + hover->y + oy + mLabelOffsetY + p + 2));
    }
}

// Escape closes the screen just as OK does; changes take effect as they are made, so there is
// nothing to cancel.
void Options::KeyChar(char c)
{
    if (c == kEscape && mPendingResult == -1 && mFinalResult == -1)
        mPendingResult = kResultOk;
}

// Gives a pointer into the application's own settings, so writing through it changes the live
// value. Negative indexes are refused first, so they cannot match a knob the scene lacks.
float* Options::SettingOfKnob(int objectIndex) const
{
    if (!mApp || objectIndex < 0)
        return nullptr;
    if (objectIndex == FindObjectIndex("CHECKER_1"))
        return &mApp->mGameMusicVolume;
    if (objectIndex == FindObjectIndex("CHECKER_2"))
        return &mApp->mGameSoundVolume;
    if (objectIndex == FindObjectIndex("CHECKER_4"))
        return &mApp->mEnvironmentVolume;
    if (objectIndex == FindObjectIndex("CHECKER_3"))
        return &mApp->mGammaLevel;
    return nullptr;
}

void Options::MouseMove(int x, int y)
{
    MenuFrame::MouseMove(x, y);
    if (mDraggedKnob < 0 || mDraggedKnob >= ObjectCount())
        return;
    SceneObject* knob = objects[mDraggedKnob];
    // The offset is removed to get scene pixels, then the knob is held to its travel. At scene x
    // 400 the level is (400 - 284) / 449, about 0.26.
    int knobX = std::clamp(x - offsetX, static_cast<int>(kSliderLeft), static_cast<int>(kSliderRight));
    knob->x = static_cast<float>(knobX);
    float level = static_cast<float>(knobX - kSliderLeft) / kSliderRange;
    float* setting = SettingOfKnob(mDraggedKnob);
    if (!setting)
        return;
    // The comparison is with the last level applied, not with the last mouse position: from 0.50,
    // a move to 0.58 changes nothing, while 0.62 is stored and applied.
    if (mDraggedKnob == FindObjectIndex("CHECKER_3")) {
        // The ramp is set again only for steps above a tenth; the knob follows regardless.
        if (level - *setting > 0.1f || *setting - level > 0.1f) {
            *setting = level;
            ApplyGamma(level);
        }
    } else {
        *setting = level;
    }
}

void Options::MouseDown(int x, int y, int clickCount)
{
    if (mPendingResult != -1 || mFinalResult != -1 || mHovered < 0 || mHovered >= ObjectCount())
        return;
    for (const char* knob : kKnobs) {
        if (FindObjectIndex(knob) == mHovered) {
            if (mApp)
                mApp->PlaySound("BUTTON", 1.0f, 1.0f);
            // Remembered before the base call and the fresh look-up below, so a change of mHovered
            // cannot lose the drag.
            mDraggedKnob = mHovered;
            break;
        }
    }
    MenuFrame::MouseDown(x, y, clickCount);
    mHovered = FindHovered(x, y);
}

// The box and its tick both count, so a release works on whichever of the two is hovered.
int Options::CheckBoxPair(int objectIndex) const
{
    for (int pair = 1; pair <= 4; ++pair) {
        std::string box = "BOX_" + std::to_string(pair);
        std::string tick = "CHECK_" + std::to_string(pair);
        if (objectIndex == FindObjectIndex(box.c_str()) || objectIndex == FindObjectIndex(tick.c_str()))
            return pair;
    }
    return 0;
}

// Takes the wanted mode from the ticks, so they must be final before the call. The size is stored
// and the game's images are released before the switch. The caller ensures that mApp is set.
void Options::ReapplyDisplay(bool force)
{
    bool wide = IsObjectShown("CHECK_2");
    mApp->mWideScreen = wide;
    mApp->mWidth = wide ? 1280 : 1024;
    mApp->mHeight = wide ? 800 : 768;
    ReleaseGameScreenImages();
    mApp->SwitchScreenMode(!IsObjectShown("CHECK_3"), true, force);
    // Setting both results blocks further input and lets the loop in RunOptionsDialog end without
    // waiting for a pending result to become final.
    mPendingResult = kResultDisplayChanged;
    mFinalResult = kResultDisplayChanged;
}

void Options::ToggleCheckBox(int pair)
{
    if (!mApp)
        return;
    std::string tick = "CHECK_" + std::to_string(pair);
    // Flips the tick first; the cases below then read its new state.
    auto toggle = [&] {
        SetObjectShown(tick.c_str(), !IsObjectShown(tick.c_str()));
        mApp->PlaySound("BUTTON", 1.0f, 1.0f);
    };
    switch (pair) {
    case 4:
        toggle();
        mApp->EnableCustomCursors(IsObjectShown("CHECK_4"));
        break;
    case 2:
        // Wide screen needs 3D, so a click without it changes nothing and makes no sound.
        if (!Is3D())
            break;
        toggle();
        ReapplyDisplay(true);
        break;
    case 3:
        toggle();
        // Windowed mode proved impossible: full screen stays ticked.
        if (mApp->mForceFullScreen && !IsObjectShown("CHECK_3"))
            SetObjectShown("CHECK_3", true);
        ReapplyDisplay(false);
        break;
    default:
        // The first pair is hidden for good, so no release reaches it.
        break;
    }
}

void Options::MouseUp(int x, int y, int clickCount)
{
    // Cleared ahead of the early return, so a release ends the drag even when a result is already
    // set.
    mDraggedKnob = -1;
    if (mPendingResult != -1 || mFinalResult != -1)
        return;
    if (mHovered >= 0 && mHovered < ObjectCount()) {
        int pair = CheckBoxPair(mHovered);
        if (pair)
            ToggleCheckBox(pair);
    }
    // Button results, the idle looks and the look-up; nothing more once the display changed.
    MenuFrame::MouseUp(x, y, clickCount);
}

int RunOptionsDialog(int mode)
{
    if (ActiveOptionsDialog || !TheGameApp)
        return -1;
    ActiveOptionsDialog = new Options(TheGameApp, mode);
    // Each pump step runs the application while the dialog is open. If the pump stops first, the
    // final result is still -1 and that is returned.
    while (ActiveOptionsDialog->GetFinalResult() == -1 && TheGameApp->PumpStep(nullptr)) {
    }
    // Read before the delete, since the result lives in the dialog.
    int result = ActiveOptionsDialog->GetFinalResult();
    delete ActiveOptionsDialog;
    ActiveOptionsDialog = nullptr;
    return result;
}
