/*
 * Runs a pair-finding game in three stages over a grid of 5 by 4 flowers. NewStage deals the codes
 * and plants matching pairs; MouseDown selects a flower and tests the next one against it with
 * FlowersMatch. One timer serves both phases: it counts up while the player searches, driving the
 * opening growth and the blink, and after a match it runs from 1 down to 0 while the pair shrinks.
 * Update then deals the next stage or, after stage 3, runs SOLVED.
 */
#include "game/puzzles/CFlowersPuzzle.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>

using Orvo::SceneObject;

ORVO_REGISTER_PUZZLE(FlowersPuzzle, "flowers",
                     [](Orvo::QelFile* s) -> CEventListener* { return new CFlowersPuzzle(s); });

bool FlowersMatch(int a, int b)
{
    if (a == b)
        return true;
    // Digits of a count up and those of b count down, so equal sets leave all ten at zero: 112 and
    // 121 match, while 112 and 122 leave +1 for digit 1 and -1 for digit 2.
    int count[10] = {};
    for (int k = 0; k < 3; ++k) {
        ++count[a % 10];
        --count[b % 10];
        a /= 10;
        b /= 10;
    }
    for (int c : count)
        if (c != 0)
            return false;
    return true;
}

CFlowersPuzzle::CFlowersPuzzle(Orvo::QelFile* scene) : CEventListener(1008, scene)
{
    if (mScene) {
        for (int k = 0; k < 10; ++k) {
            petals[k] = mScene->FindObject(Orvo::FormatString("FLOWER_%d", k + 1).c_str());
            if (petals[k])
                petals[k]->Hide(false);
        }
        pot = mScene->FindObject("POT");
        if (pot)
            pot->Hide(false);
    }
    NewStage();
}

CFlowersPuzzle::~CFlowersPuzzle() = default;

void CFlowersPuzzle::NewStage()
{
    ++stage;
    timer = 0;
    matched = false;
    selected = partner = -1;
    flowers.clear();

    int n = stage == 1 ? 5 : stage == 2 ? 6 : stage == 3 ? 8 : 4;
    for (int f = 0; f < 20; ++f) {
        FlowerCode fc;
        fc.turn = Orvo::CrtRand() % 40 - 20;
        // After 3, 6 or 9 tries the last code stays even if it matches an earlier flower, so
        // chance pairs can occur besides the planted ones.
        int tries = 3 * stage;
        for (int t = 0; t < tries; ++t) {
            // Separate statements fix the order of the random draws, which a single expression
            // would leave open.
            int d0 = Orvo::CrtRand() % n;
            int d1 = Orvo::CrtRand() % n;
            int d2 = Orvo::CrtRand() % n;
            fc.code = d0 + 10 * d1 + 100 * d2;
            bool unique = true;
            for (const FlowerCode& other : flowers)
                if (FlowersMatch(other.code, fc.code)) {
                    unique = false;
                    break;
                }
            if (unique)
                break;
        }
        flowers.push_back(fc);
    }
    // Plants 4, 3 or 2 copies by stage. A later copy may overwrite an earlier one, but the last
    // always leaves a pair. Only the code is copied, so both flowers keep their own turn.
    for (int pairs = 5 - stage; pairs > 0;) {
        int i = Orvo::CrtRand() % 20;
        int j = Orvo::CrtRand() % 20;
        if (i == j)
            continue;
        flowers[i].code = flowers[j].code;
        --pairs;
    }
}

void CFlowersPuzzle::Update(float dt)
{
    if (!matched) {
        timer += dt * 0.01f;
        return;
    }
    timer -= dt * 0.01f;
    if (timer <= 0) {
        if (stage >= 3)
            Puzzles::RunInitAction("SOLVED");
        else
            NewStage();
    }
}

void CFlowersPuzzle::MouseDown(int x, int y, int)
{
    if (matched)
        return;
    // The flowers are drawn where the scene stands (128 px further left in the 4:3 view).
    if (mScene) {
        x -= mScene->offsetX;
        y -= mScene->offsetY;
    }
    for (int i = 0; i < int(flowers.size()); ++i) {
        if (i == selected)
            continue;
        int dx = x - CentreX(i), dy = y - CentreY(i);
        // A radius of 40 px; centres lie at least 140 px apart, so a click falls on one flower at
        // most.
        if (dx * dx + dy * dy >= 1600)
            continue;
        Puzzles::PlaySound("FLOWER");
        if (selected >= 0 && FlowersMatch(flowers[i].code, flowers[selected].code)) {
            partner = i;
            timer = 1;
            matched = true;
        } else {
            selected = i;
            // The whole number starts the blink in its dim half, and adding 1 brings all flowers
            // to full size at once: 0.3 becomes 1, 3.7 becomes 4.
            timer = std::trunc(timer + 1);
        }
        return;
    }
}

std::string CFlowersPuzzle::GetInstructions()
{
    return Puzzles::GetString("FLOWERS_PUZZLE_INSTRUCTIONS");
}

namespace {
// The caption's format comes from the language table: only its first "%d" is filled in, so a
// stray conversion in the text cannot read past the one argument.
std::string FillNumber(std::string format, int n)
{
    size_t at = format.find("%d");
    if (at != std::string::npos)
        format.replace(at, 2, std::to_string(n));
    return format;
}
} // namespace

void CFlowersPuzzle::Draw(Orvo::Graphics* g)
{
    if (!g)
        return;
    std::string caption = FillNumber(Puzzles::GetString("ROUND"), stage);
    if (Orvo::FONT_OSPRAVENSMALL) {
        // Over the bed wherever the scene stands.
        const int ox = mScene ? mScene->offsetX : 0, oy = mScene ? mScene->offsetY : 0;
        g->SetFont(Orvo::FONT_OSPRAVENSMALL);
        g->SetColor(Orvo::Color(0, 0, 0, 150));
        g->DrawTaggedString(caption, ox + 513 - 500, oy + 16, 1000, 0, true, 0, -1, -1);
        g->SetColor(Orvo::Color(255, 255, 255));
        g->DrawTaggedString(caption, ox + 512 - 500, oy + 15, 1000, 0, true, 0, -1, -1);
    }
    for (int i = 0; i < int(flowers.size()); ++i) {
        float s;
        int v = 255;
        if (matched) {
            s = (i == selected || i == partner) ? timer * 100 : 100;
        } else if (i == selected) {
            s = 100;
            v = (int(timer * 2) % 2 != 0) ? 255 : 155;
        } else {
            s = std::min(timer * 100, 100.0f);
        }
        DrawFlower(g, CentreX(i), CentreY(i), flowers[i].code, flowers[i].turn, s, v);
    }
}

void CFlowersPuzzle::DrawFlower(Orvo::Graphics* g, int x, int y, int code, int turn, float s, int v)
{
    if (!mScene)
        return;
    // The petals and the pot are hidden from the scene's own pass; an instant hide (or a saved
    // game restoring one) also clears the alpha, which would leave them unseen here.
    auto draw = [&](SceneObject* o) {
        o->alpha = 255;
        o->Draw(g, mScene->atlasImage ? mScene->atlasImage : o->ownImage, mScene);
    };
    if (pot) {
        pot->x = float(x - 20);
        pot->y = float(y + 20);
        draw(pot);
    }
    const int digits[3] = {code / 100 % 10, code / 10 % 10, code % 10};
    for (int p = 0; p < 3; ++p) {
        SceneObject* o = petals[digits[p]];
        if (!o)
            continue;
        // The spacing is turn + 120 degrees, so turn 10 puts the petals at 0, 130 and 260. The
        // first lies straight below the centre, 30 px away at full size and 15 px at s = 50.
        double theta = (turn + 120) * p * M_PI / 180.0;
        o->x = float(x - int(s * (std::sin(theta) * -30) / 100));
        o->y = float(y - int(s * (std::cos(theta) * -30) / 100));
        // One petal object can serve several flowers, or one flower twice, so its look is set anew
        // before each draw.
        o->scale = s;
        o->tintR = o->tintG = o->tintB = v;
        o->angle = g->mIs3D ? 0.01f : 0.0f;
        o->InvalidateQuad();
        draw(o);
    }
}
