/*
 * Keeps six digits that buttons step up or down once the clue is known. The buttons start
 * invisible; MouseDown shows the pressed one, steps its digit and runs SOLVED or UNSOLVED, and
 * MouseUp hides them all again. MouseMove just stores the pointer for Draw, which picks the cursor
 * but gets no position of its own.
 */
#include "game/puzzles/CSafePuzzle.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/script/ScriptRecords.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <cctype>
#include <cstring>
#include <string>

ORVO_REGISTER_PUZZLE(Safe, "safe", [](Orvo::QelFile* s) -> CEventListener* { return new CSafePuzzle(s); });

namespace {

// Buttons are the objects whose names do not start with a letter.
bool IsButton(const char* name)
{
    // The cast matters, as isalpha is undefined for a negative char. An empty or null name is no
    // button.
    return name && name[0] && !std::isalpha(static_cast<unsigned char>(name[0]));
}

void HideButtons(Orvo::QelFile* scene)
{
    if (!scene)
        return;
    for (Orvo::SceneObject* o : scene->objects)
        if (IsButton(scene->NameOf(o)))
            o->invisible = true;
}

bool PassKnown()
{
    return Puzzles::ExecuteCommand(SC_IFCLUE, "pass");
}

} // namespace

CSafePuzzle::CSafePuzzle(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    for (int& d : digits)
        d = Orvo::CrtRand() % 10;
    HideButtons(scene);
}

CSafePuzzle::~CSafePuzzle() = default;

void CSafePuzzle::MouseMove(int x, int y)
{
    mouseX = x;
    mouseY = y;
}

void CSafePuzzle::MouseDown(int x, int y, int)
{
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0)
        return;
    const char* name = mScene->GetObjectName(hit);
    if (!IsButton(name))
        return;
    // Without the clue a press only brings the message: no digit changes and no action runs.
    if (!PassKnown()) {
        Puzzles::ShowTopMessage(Puzzles::GetString("SAFE_COMBINATION"));
        return;
    }
    // Only buttons "1..." to "6..." belong to a wheel.
    int wheel = name[0] - '1';
    if (wheel < 0 || wheel > 5)
        return;
    mScene->objects[hit]->invisible = false;
    // The rest of the name must be exactly "_up", in either case: "3_up" raises digits[2],
    // "3_down" lowers it.
    bool up = name[1] && Orvo::StartsWithNoCase(name + 1, "_up", 3) && std::strlen(name + 1) == 3;
    // Adding 9 instead of taking 1 keeps the value from going negative: 0 becomes 9.
    digits[wheel] = up ? (digits[wheel] + 1) % 10 : (digits[wheel] + 9) % 10;
    Puzzles::PlaySound("SAFE_BUTTON");
    bool right = true;
    for (int i = 0; i < 6; ++i)
        right = right && digits[i] == kTarget[i];
    Puzzles::RunInitAction(right ? "SOLVED" : "UNSOLVED");
}

void CSafePuzzle::MouseUp(int, int, int)
{
    HideButtons(mScene);
}

void CSafePuzzle::Draw(Orvo::Graphics* g)
{
    if (!mScene || !g)
        return;
    if (Orvo::FONT_OSPRAVEN) {
        g->SetFont(Orvo::FONT_OSPRAVEN);
        g->SetColor(Orvo::Color(0, 0, 0, mScene->sceneAlpha));
        for (int i = 0; i < 6; ++i) {
            std::string text = std::to_string(digits[i]);
            // Centres the digits at 187, 239 and on to 447 from the scene offset.
            int x = mScene->offsetX + 187 + 52 * i - g->StringWidth(text) / 2;
            g->DrawTaggedString(text, x, mScene->offsetY + 195, 0);
        }
    }
    // Stands outside the font test, so the cursor changes even when the font is missing.
    if (IsButton(Puzzles::HitTestName(mScene, mouseX, mouseY).c_str()) && !PassKnown())
        Puzzles::SetCursor("magnify");
}
