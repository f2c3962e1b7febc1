/*
 * Takes a four-digit code from clicks on key objects, then replaces the prompt with a wall of
 * digits. MouseDown collects digits and starts the denied or the granted timer; Update counts them
 * down and, when the granted one runs out, sets granted and runs SOLVED once. Draw chooses its
 * picture from the timers and that flag. Key presses and drawing stop while Off() holds.
 */
#include "game/puzzles/CComputer.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

ORVO_REGISTER_PUZZLE(Computer, "computer", [](Orvo::QelFile* s) -> CEventListener* { return new CComputer(s); });

CComputer::CComputer(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    auto find = [scene](const std::string& name) { return scene ? scene->FindObject(name.c_str()) : nullptr; };
    for (int d = 0; d < 10; ++d) {
        glyphs[d] = find(Orvo::FormatString("D%d", d));
        if (glyphs[d])
            glyphs[d]->hidden = true;
    }
    for (int i = 0; i < 3; ++i)
        frames[i] = find(Orvo::FormatString("N%d", i + 1));
    for (int k = 0; k < 12; ++k) {
        keys[k] = find(k < 10 ? std::to_string(k) : k == 10 ? "R" : "E");
        if (keys[k])
            keys[k]->invisible = true;
    }
    cursor = find("CURSOR");
    targetPattern = find("TARGET_PATTERN");
    accessGranted = find("AG");
    accessDenied = find("AD");
    badge = find("BADGE");
    noPanel = find("NO_PANEL");
    off = find("OFF");
    // The same wall on every creation: the generator is seeded before a puzzle is made.
    for (int& cell : wall)
        cell = Orvo::CrtRand() % 10;
    // Written after the random fill so that these cells win. Cell 37 is row 1, column 7, and gets
    // a 7.
    for (int i = 0; i < 8; ++i)
        wall[kPlantedCells[i]] = kPlantedDigits[i];
}

CComputer::~CComputer() = default;

bool CComputer::Off() const
{
    return off && !off->hidden;
}

void CComputer::Deny()
{
    Puzzles::PlaySound("computer_wrong");
    codeCount = 0;
    deniedTimer = 2.0f;
}

void CComputer::MouseDown(int x, int y, int)
{
    if (!mScene || Off() || granted || grantedTimer > 0.0f)
        return;
    int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    int key = 0;
    while (key < 12 && keys[key] != mScene->objects[hit])
        ++key;
    if (key == 12)
        return;
    Puzzles::PlaySound("computer_beep");
    keys[key]->invisible = false;
    if (key < 10) {
        // A fifth digit is not stored but throws the whole code away, which keeps the index inside
        // code[].
        if (codeCount < 4)
            code[codeCount++] = key;
        else
            Deny();
        return;
    }
    // Anything but enter after exactly four digits is denied. That includes R, which resets the
    // code because Deny empties it.
    bool right = key == 11 && codeCount == 4;
    for (int i = 0; i < 4 && right; ++i)
        right = code[i] == kCode[i];
    if (!right) {
        Deny();
        return;
    }
    Puzzles::PlaySound("computer_ok");
    grantedTimer = 2.0f;
}

void CComputer::MouseUp(int, int, int)
{
    // Hides every key, since the pointer may have left the pressed one before the release.
    for (Orvo::SceneObject* k : keys)
        if (k)
            k->invisible = true;
}

void CComputer::Update(float dt)
{
    clock += dt * 0.01f;
    if (Off())
        return;
    if (granted) {
        // Not scaled to seconds: about a hundred digits a second.
        revealed += dt;
        return;
    }
    deniedTimer -= dt * 0.01f;
    if (grantedTimer > 0.0f) {
        grantedTimer -= dt * 0.01f;
        if (grantedTimer <= 0.0f) {
            granted = true;
            Puzzles::RunInitAction("SOLVED");
        }
    }
}

void CComputer::Draw(Orvo::Graphics* g)
{
    if (!g || !mScene || Off())
        return;
    Orvo::Image* atlas = mScene->atlasImage;
    auto draw = [&](Orvo::SceneObject* o) {
        if (o)
            o->Draw(g, atlas, mScene);
    };
    if (!granted) {
        draw(badge);
        // The sign changes every quarter of a second: at 1.9 left, 7.6 is cut to 7, which is odd
        // and shows it; at 1.6 left, 6 hides it.
        if (deniedTimer > 0.0f && int(deniedTimer * 4.0f) % 2 == 1)
            draw(accessDenied);
        if (grantedTimer > 0.0f && int(grantedTimer * 4.0f) % 2 == 1)
            draw(accessGranted);
        if (badge) {
            const float y = float(int(badge->y));
            int x = int(float(IsoBoard::FrameWidth(mScene, badge)) * 0.5f + badge->x + 15.0f);
            // x outlives the loop because the cursor goes in the place after the last digit.
            for (int i = 0; i < codeCount; ++i, x += 14)
                IsoBoard::DrawAt(g, mScene, glyphs[code[i]], float(x), y);
            if (int(clock * 4.0f) % 2 == 1)
                IsoBoard::DrawAt(g, mScene, cursor, float(x), y + 10.0f);
        }
    } else {
        draw(noPanel);
        // The cap keeps the index inside wall while revealed goes on growing. Cell 37 is drawn at
        // x = 70 + 17 * 7 = 189 and y = 70 + 27 = 97.
        long long shown = static_cast<long long>(revealed) + 1;
        if (shown > kCells)
            shown = kCells;
        for (int i = 0; i < shown; ++i)
            IsoBoard::DrawAt(g, mScene, glyphs[wall[i]], float(70 + 17 * (i % kColumns)),
                             float(70 + 27 * (i / kColumns)));
    }
    draw(frames[int(clock * 10.0f) % 3]);
    // The test reads invisible, so setting hidden here does not keep the pattern from being drawn
    // on the next call.
    if (targetPattern && !targetPattern->invisible) {
        draw(targetPattern);
        targetPattern->hidden = true;
    }
}
