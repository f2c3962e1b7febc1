/*
 * Simulates round bodies, viruses and bubbles, that share one vector, and draws them through three
 * scene objects posed afresh for each body. Clicks add a bubble or let it go, and Update runs Pass
 * three times a frame: the first moves and ages the bodies, the other two mainly settle walls and
 * contacts again. Once the passes count nothing but caught viruses, Skip sets the solved flag, and
 * from then on Update runs UpdateMerge instead. Viruses stand at the front of the vector and
 * bubbles are appended behind them.
 */
#include "game/puzzles/CVirus.h"

#include "app/Random.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleHost.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"
#include "game/scene/SceneTypes.h"
#include "graphics/Graphics.h"

#include <cmath>

namespace {

constexpr float kLeftWall = 15, kRightWall = 620, kTopWall = 10, kFloor = 460;

} // namespace

CVirus::CVirus(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    // The order must match BodyKind, because Draw uses a body's kind as the index; a name the
    // scene lacks leaves null and that kind goes undrawn.
    const char* names[3] = {"VIDEO_VIRUS_3", "VIDEO_BACILA", "SELECTION"};
    for (int k = 0; k < 3; ++k) {
        bodyObjects[k] = scene ? scene->FindObject(names[k]) : nullptr;
        // Hidden from the scene's own pass but kept opaque: the puzzle draws them itself.
        if (bodyObjects[k])
            bodyObjects[k]->hidden = true;
    }
    NewLayout();
}

CVirus::~CVirus() = default;

void CVirus::NewLayout()
{
    bodies.clear();
    // The difficulty comes from the profile file: more than the hardest level adds no viruses.
    const int difficulty = GetPuzzleHost().GetDifficulty();
    const int n = 5 + (difficulty > 2 ? 2 : difficulty);
    for (int i = 0; i < n; ++i) {
        VirusBody b;
        b.x = float(Orvo::CrtRand() % 550 + 50);
        b.y = float(Orvo::CrtRand() % 400 + 50);
        // The pair is scaled to a speed of 100, so a = 30 and c = 40 become 60 and 80.
        const float a = float(Orvo::CrtRand() % 255 - 128);
        const float c = float(Orvo::CrtRand() % 255 - 128);
        const float length = std::sqrt(a * a + c * c);
        // Both draws 0 leave no direction: such a virus starts off to the right.
        b.vx = length > 0 ? a * 100 / length : 100;
        b.vy = length > 0 ? c * 100 / length : 0;
        b.size = 50;
        b.collision = 0.8f;
        bodies.push_back(b);
    }
}

bool CVirus::Restart()
{
    NewLayout();
    return true;
}

// A normal win comes through here too, since Update calls it. Released bubbles are dropped before
// the merge; one still growing stays, drifts in with the viruses and is cut off by the resize in
// UpdateMerge.
bool CVirus::Skip()
{
    Puzzles::PlaySound("virus");
    solved = true;
    for (size_t i = bodies.size(); i-- > 0;)
        if (bodies[i].kind == kReleased)
            bodies.erase(bodies.begin() + long(i));
    return false;
}

std::string CVirus::GetInstructions()
{
    return Puzzles::Instructions(!solved, "VIRUS_INSTRUCTIONS");
}

void CVirus::MouseMove(int x, int y)
{
    if (solved)
        return;
    pointerX = x;
    pointerY = y;
}

// May erase the body, so callers must not use an index or reference into the vector afterwards;
// MouseDown and Pass both return at once.
void CVirus::Release(size_t index)
{
    Puzzles::PlaySound("ANTIDOT_FINISH");
    VirusBody& b = bodies[index];
    b.collision = 0.9f;
    b.kind = kReleased;
    if (b.size < 25)
        bodies.erase(bodies.begin() + long(index));
}

void CVirus::MouseDown(int x, int y, int)
{
    if (solved)
        return;
    // A new bubble is pushed only when none is growing, so at most one grows at a time and it is
    // the last body.
    if (!bodies.empty() && bodies.back().kind == kGrowing) {
        Release(bodies.size() - 1);
        return;
    }
    pointerX = x;
    pointerY = y;
    VirusBody b;
    b.x = float(x - (mScene ? mScene->offsetX : 0));
    b.y = float(y - (mScene ? mScene->offsetY : 0));
    b.collision = 1.0f;
    b.kind = kGrowing;
    bodies.push_back(b);
    Puzzles::PlaySound("ANTIDOT");
}

void CVirus::UpdateMerge(float dt)
{
    if (bodies.size() == 1) {
        bodies[0].size = std::fmin(bodies[0].size + 2 * dt, 480.0f);
        return;
    }
    // With no bodies the loop below would leave allArrived true, and the resize would create one
    // out of nothing.
    if (bodies.empty())
        return;
    bool allArrived = true;
    for (VirusBody& b : bodies) {
        b.x += (320 - b.x) * dt * 0.02f;
        b.y += (240 - b.y) * dt * 0.02f;
        allArrived = allArrived && int(std::fabs(b.x - 320)) < 2 && int(std::fabs(b.y - 240)) < 2;
    }
    if (allArrived) {
        // Leaving one body sends the next Update into the growing branch above, so SOLVED isn't
        // run again.
        bodies.resize(1);
        Puzzles::RunInitAction("SOLVED");
    }
}

// Takes the bodies in turn as b, tests the walls, then pushes b out of the others it overlaps. One
// push can press b into a third body, so Update repeats the pass; movement, timers and contact
// bounces belong to pass 0, so the repeats don't speed things up.
bool CVirus::Pass(int pass, float dt, int& virusVisits, int& caughtVisits)
{
    const float s = dt * 0.01f;
    const float offsetX = mScene ? float(mScene->offsetX) : 0.0f;
    const float offsetY = mScene ? float(mScene->offsetY) : 0.0f;
    for (size_t bi = 0; bi < bodies.size(); ++bi) {
        VirusBody& b = bodies[bi];
        if (b.kind == kReleased && b.settled)
            continue;
        if (b.kind == kVirus) {
            ++virusVisits;
            caughtVisits += b.caught;
        }
        if (pass == 0 && b.kind == kReleased)
            b.vy += dt;
        float dx = dt * b.vx * 0.01f;
        float dy = dt * b.vy * 0.01f;
        const float r = b.size / 2;
        const bool placed = b.kind != kReleased; // released bubbles are never put back by the walls
        // The test looks at where this step would end. Using fabs sets the speed inwards instead
        // of flipping it, so a repeated pass can't turn the body outwards again. A virus with x =
        // 40.5, vx = -100 and dt = 1 would reach 14.5, so x becomes 40 and vx 100.
        if (b.x - r + dx < kLeftWall) {
            dx = 0;
            b.vx = std::fabs(b.vx);
            if (placed)
                b.x = kLeftWall + r;
        }
        if (b.x + r + dx > kRightWall) {
            dx = 0;
            b.vx = -std::fabs(b.vx);
            if (placed)
                b.x = kRightWall - r;
        }
        if (b.y - r + dy < kTopWall) {
            dy = 0;
            b.vy = std::fabs(b.vy);
            if (placed)
                b.y = kTopWall + r;
        }
        if (b.y + r + dy > kFloor) {
            dy = 0;
            b.vy = b.kind == kReleased ? 0.0f : -std::fabs(b.vy);
            if (placed)
                b.y = kFloor - r;
        }
        if (pass == 0) {
            const float fromX = b.x, fromY = b.y;
            if (b.kind == kGrowing) {
                b.x = float(pointerX) - offsetX;
                b.y = float(pointerY) - offsetY;
                b.size += 2 * dt;
                if (b.size > 450) {
                    b.kind = kReleased;
                    b.collision = 0.9f;
                    b.size = 450;
                }
            }
            b.x += dx;
            b.y += dy;
            if (b.kind == kVirus && !b.caught) {
                b.timer -= s;
                if (b.timer <= 0) {
                    b.timer = 0.5f;
                    const float cx = b.x - b.checkX, cy = b.y - b.checkY;
                    // 625 is 25 squared, measured from the place at the last check. The count must
                    // pass 20, so it takes 21 near checks in a row, and one far check starts it
                    // again from 0.
                    if (cx * cx + cy * cy < 625) {
                        if (++b.stillCount > 20) {
                            b.caught = true;
                            b.vx *= 0.1f;
                            b.vy *= 0.1f;
                        }
                    } else {
                        b.stillCount = 0;
                    }
                    b.checkX = b.x;
                    b.checkY = b.y;
                }
            } else if (b.kind == kReleased) {
                if (std::fabs(b.x - fromX) < 0.1f && std::fabs(b.y - fromY) < 0.1f) {
                    b.timer += s;
                    if (b.timer > 1)
                        b.settled = true;
                } else {
                    b.timer = 0;
                }
            }
        }
        for (size_t oi = 0; oi < bodies.size(); ++oi) {
            if (oi == bi)
                continue;
            const VirusBody& o = bodies[oi];
            const float ox = o.x - b.x, oy = o.y - b.y;
            const float d = std::sqrt(ox * ox + oy * oy);
            // Two bodies on the same centre have no direction between them: part them sideways.
            const float nx = d > 0 ? ox / d : 1.0f;
            const float ny = d > 0 ? oy / d : 0.0f;
            // Half the sum of the colliding diameters: a virus of 50 at 0.8 and a released bubble
            // of 100 at 0.9 touch at (40 + 90) / 2 = 65.
            const float contact = (b.collision * b.size + o.collision * o.size) / 2;
            if (!(contact > d))
                continue;
            // A virus bursts a growing bubble. Both orders are tested, as either body may be b,
            // and the pass ends because the erase can leave b and o dangling.
            if (o.kind == kGrowing && b.kind == kVirus) {
                bodies.erase(bodies.begin() + long(oi));
                return false;
            }
            if (b.kind == kGrowing && o.kind == kVirus) {
                bodies.erase(bodies.begin() + long(bi));
                return false;
            }
            if (o.kind == kGrowing && b.kind == kReleased) {
                Release(oi);
                return false;
            }
            if (b.kind == kGrowing && o.kind == kReleased) {
                Release(bi);
                return false;
            }
            if (o.kind == kVirus && b.kind == kReleased)
                continue;
            if (pass == 0) {
                const float k = b.kind == kReleased && o.kind == kReleased ? 1.5f : 2.0f;
                // Speed along the line between the centres: k = 2 turns 10 into -10, a full
                // bounce, while k = 1.5 between released bubbles turns it into -5.
                const float along = b.vx * nx + b.vy * ny;
                b.vx -= k * along * nx;
                b.vy -= k * along * ny;
                if (b.kind == kVirus && !b.caught && collisionCooldown <= 0) {
                    collisionCooldown = 2;
                    Puzzles::PlaySound("COLLISION");
                }
            }
            b.x = o.x - contact * nx;
            b.y = o.y - contact * ny;
        }
    }
    return true;
}

void CVirus::Update(float dt)
{
    if (solved) {
        UpdateMerge(dt);
        return;
    }
    collisionCooldown -= dt * 0.01f;
    int virusVisits = 0, caughtVisits = 0;
    for (int pass = 0; pass < 3; ++pass)
        Pass(pass, dt, virusVisits, caughtVisits);
    // Pass counts a virus before it may catch it, so the win comes on the Update after the last
    // catch.
    if (virusVisits == caughtVisits)
        Skip();
}

void CVirus::Draw(Orvo::Graphics* g)
{
    if (!g || !g->mIs3D)
        return;
    // Bubbles go in the first sweep and viruses in the second, so viruses lie on top.
    for (int sweep = 0; sweep < 2; ++sweep)
        for (const VirusBody& b : bodies) {
            if ((b.kind == kVirus) != (sweep == 1))
                continue;
            Orvo::SceneObject* o = b.kind >= 0 && b.kind < 3 ? bodyObjects[b.kind] : nullptr;
            if (!o)
                continue;
            o->x = b.x;
            o->y = b.y;
            o->scale = b.size * 100 / 480;
            if (b.kind == kVirus) {
                const bool green = b.caught && !solved;
                o->tintR = green ? 0 : 255;
                o->tintG = green ? 255 : 0;
                o->tintB = 0;
            }
            // Among many, a body is a plain picture; only the merged one plays its video.
            if (bodies.size() > 1) {
                const int type = o->effectType;
                o->effectType = Orvo::None;
                o->Draw(g, nullptr, nullptr);
                o->effectType = type;
            } else {
                o->Draw(g, nullptr, nullptr);
            }
        }
}

ORVO_REGISTER_PUZZLE(Virus, "Virus", [](Orvo::QelFile* s) -> CEventListener* { return new CVirus(s); });
