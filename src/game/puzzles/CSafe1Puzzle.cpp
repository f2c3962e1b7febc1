/*
 * Steps letters with button presses and compares them with the word after each step. MouseDown
 * reads wheel and direction from the button's name, changes one letter and runs SOLVED or UNSOLVED
 * at once, so a further press can undo a right word. Draw paints the letters over the scene,
 * fading with the door.
 */
#include "game/puzzles/CSafe1Puzzle.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <cstring>

ORVO_REGISTER_PUZZLE(Safe1, "safe1", [](Orvo::QelFile* s) -> CEventListener* { return new CSafe1Puzzle(s); });

namespace {

// Horizontal centre of each letter, relative to the scene offset.
const int kOffsets[6] = {392, 424, 462, 498, 538, 582};

bool IsButton(const char* name)
{
    return name && Orvo::StartsWithNoCase(name, "button", 6);
}

} // namespace

CSafe1Puzzle::CSafe1Puzzle(Orvo::QelFile* scene) : CEventListener(1002, scene)
{
    // Gives A to Y; Z comes up only by turning.
    for (int& l : letters)
        l = Orvo::CrtRand() % 25 + 65;
}

CSafe1Puzzle::~CSafe1Puzzle() = default;

void CSafe1Puzzle::MouseDown(int x, int y, int)
{
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0)
        return;
    const char* name = mScene->GetObjectName(hit);
    if (!IsButton(name))
        return;
    // "button_n_d": n (5 to 1) is the wheel from the right, d 1 for up. Other names have no wheel.
    size_t length = std::strlen(name);
    // The length check guards name[7]: "button_5_1" gives wheel 0, "button_1_0" gives wheel 4.
    int wheel = length >= 8 ? '5' - name[7] : -1;
    if (wheel < 0 || wheel > 4)
        return;
    mScene->objects[hit]->hidden = true;
    mScene->objects[hit]->alpha = 0;
    bool up = length >= 10 && std::strcmp(name + 9, "1") == 0;
    int& l = letters[wheel];
    l = up ? (l == 'Z' ? 'A' : l + 1) : (l == 'A' ? 'Z' : l - 1);
    Puzzles::PlaySound("SAFE_BUTTON");
    bool right = true;
    // With a five-letter word the sixth letter is neither compared here nor drawn.
    for (size_t i = 0; i < word.size() && i < 6; ++i)
        right = right && letters[i] == static_cast<unsigned char>(word[i]);
    Puzzles::RunInitAction(right ? "SOLVED" : "UNSOLVED");
}

void CSafe1Puzzle::MouseUp(int, int, int)
{
    if (!mScene)
        return;
    for (Orvo::SceneObject* o : mScene->objects)
        if (IsButton(mScene->NameOf(o)))
            o->Show(false);
}

void CSafe1Puzzle::Draw(Orvo::Graphics* g)
{
    if (!mScene || !g || !Orvo::FONT_OSPRAVENMEDIUM)
        return;
    Orvo::SceneObject* door = mScene->FindObject("DOOR_CLOSED");
    float doorAlpha = door ? door->alpha : 0.0f;
    g->SetFont(Orvo::FONT_OSPRAVENMEDIUM);
    // With door and scene alpha both 255 this gives 127, about half opaque; without the door the
    // letters get 0.
    g->SetColor(Orvo::Color(0, 0, 0, int(doorAlpha * float(mScene->sceneAlpha) * 0.5f / 256.0f)));
    for (size_t i = 0; i < word.size() && i < 6; ++i) {
        std::string text(1, char(letters[i]));
        int x = mScene->offsetX + kOffsets[i] - g->StringWidth(text) / 2;
        // Each letter sits 5 lower than the one before it: 212, 217 and so on.
        g->DrawTaggedString(text, x, mScene->offsetY + 212 + 5 * int(i), 0);
    }
}
