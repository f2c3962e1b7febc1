/*
 * Plays a fuse board of 4 by 4 sockets in which a socket's invisible flag means that it is empty.
 * Until the script reports FUSE_SET, Update flickers random lamps and sparks fly at the missing
 * socket; afterwards MouseDown moves fuses, with held as the index of the socket the fuse in hand
 * came from. CheckLamps recounts the rows and columns after each move and runs SOLVED when all
 * eight are right. Draw shows the sparks, and the held fuse at the pointer.
 */
#include "game/puzzles/CFuses.h"

#include "app/Random.h"
#include "app/Strings.h"
#include "game/puzzles/IsoBoard.h"
#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/puzzles/SceneClip.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneTypes.h"
#include "game/script/ScriptRecords.h"
#include "graphics/DrawTypes.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

struct LampRule {
    int set;     // 1: a column of sockets "STATIC_1_n" to "STATIC_4_n"; 2: a row "STATIC_m_1" to "STATIC_m_4"
    int line;
    int wanted;
};

// Each fuse counts in one column and one row, so both halves must add up to the same number: 2 + 2
// + 1 + 3 and 1 + 2 + 3 + 2 are both 8.
const LampRule kLamps[8] = {{1, 1, 2}, {1, 2, 2}, {1, 3, 1}, {1, 4, 3}, {2, 1, 1}, {2, 2, 2}, {2, 3, 3}, {2, 4, 2}};

// Nine of the sixteen sockets are emptied, which leaves seven fuses; the supplied one makes the
// eight that kLamps asks for.
const char* const kEmptyAtStart[9] = {"STATIC_1_2", "STATIC_1_3", "STATIC_1_4", "STATIC_2_1", "STATIC_2_2",
                                      "STATIC_2_3", "STATIC_3_3", "STATIC_4_1", "STATIC_4_3"};

// The socket of the fuse the location script supplies; it keeps out of the shuffle.
const char* const kMissingSocket = "STATIC_2_3";

} // namespace

CFuses::CFuses(Orvo::QelFile* scene) : CEventListener(1001, scene)
{
    emitter.Init(0, 0, 0, 0, -100, 50, 0, true, 10, false, 150, 0, 0);
    if (mScene) {
        // Sockets (and everything else) must be hittable: the hit test never returns a static object.
        for (Orvo::SceneObject* o : mScene->objects)
            o->flags &= ~Orvo::kFlagStatic;
        for (const char* name : kEmptyAtStart)
            if (Orvo::SceneObject* o = mScene->FindObject(name))
                o->invisible = true;
        if (Orvo::SceneObject* cursor = mScene->FindObject("CURSOR_FUSE"))
            cursor->hidden = true;
        sparkSource = mScene->FindObject(kMissingSocket);
    }
    // Far above the 100 that Update tests for, which marks that the set fuse has not been noticed
    // yet.
    sparkTime = 10000000;
    // Swapping the flags moves fuses without changing their number. A pair that names the missing
    // socket is passed over, so fewer than ten swaps may happen.
    for (int k = 0; k < 10; ++k) {
        int b = Orvo::CrtRand() % 4 + 1;
        int a = Orvo::CrtRand() % 4 + 1;
        const std::string first = Orvo::FormatString("STATIC_%d_%d", a, b);
        b = Orvo::CrtRand() % 4 + 1;
        a = Orvo::CrtRand() % 4 + 1;
        const std::string second = Orvo::FormatString("STATIC_%d_%d", a, b);
        if (first == kMissingSocket || second == kMissingSocket || !mScene)
            continue;
        Orvo::SceneObject* x = mScene->FindObject(first.c_str());
        Orvo::SceneObject* y = mScene->FindObject(second.c_str());
        if (x && y)
            std::swap(x->invisible, y->invisible);
    }
}

CFuses::~CFuses() = default;

bool CFuses::FuseSet()
{
    // The answer is not stored: each call asks the script again, so play opens as soon as the
    // script has set it.
    return Puzzles::ExecuteCommand(SC_IFSET, "FUSE_SET");
}

bool CFuses::IsInPlay()
{
    return FuseSet() && !solved;
}

std::string CFuses::GetInstructions()
{
    return Puzzles::Instructions(IsInPlay(), "FUSES_INSTRUCTIONS");
}

bool CFuses::Skip()
{
    solved = true;
    return false;
}

Orvo::SceneObject* CFuses::Socket(int m, int n) const
{
    return mScene ? mScene->FindObject(Orvo::FormatString("STATIC_%d_%d", m, n).c_str()) : nullptr;
}

void CFuses::MouseMove(int x, int y)
{
    pointerX = x;
    pointerY = y;
}

void CFuses::Spark(Orvo::SceneObject* socket)
{
    sparkSource = socket;
    sparkTime = 0.1f;
    Puzzles::PlaySound("SPARK");
}

void CFuses::MouseDown(int x, int y, int)
{
    if (!FuseSet()) {
        Puzzles::ShowTopMessage(Puzzles::GetString("FUSE_MISSED"), 5.0f);
        return;
    }
    if (solved || !mScene)
        return;
    const int hit = Puzzles::HitTest(mScene, x, y);
    if (hit < 0 || hit >= mScene->ObjectCount())
        return;
    const char* name = mScene->GetObjectName(hit);
    if (!name || std::strncmp(name, "ST", 2) != 0)
        return;
    Orvo::SceneObject* socket = mScene->objects[hit];
    // A held index outside the object list counts as an empty hand.
    Orvo::SceneObject* own = held >= 0 && held < mScene->ObjectCount() ? mScene->objects[held] : nullptr;
    if (!own) {
        held = -1;
        if (socket->invisible)
            return;
        socket->invisible = true;
        held = hit;
    } else if (socket->invisible) {
        socket->invisible = false;
        held = -1;
        Spark(socket);
    } else {
        // The clicked socket is full, so the fuse in hand goes back to the socket it came from and
        // the clicked one is taken up instead.
        own->invisible = false;
        Spark(own);
        socket->invisible = true;
        held = hit;
    }
    // This also runs with a fuse in hand; only seven are then on the board, so that cannot win.
    CheckLamps();
}

void CFuses::CheckLamps()
{
    if (!mScene)
        return;
    int lit = 0;
    for (const LampRule& rule : kLamps) {
        int fuses = 0;
        for (int k = 1; k <= 4; ++k) {
            const Orvo::SceneObject* s = rule.set == 1 ? Socket(k, rule.line) : Socket(rule.line, k);
            if (s && !s->invisible)
                ++fuses;
        }
        Orvo::SceneObject* lamp = mScene->FindObject(Orvo::FormatString("Lamp_%d_%d", rule.set, rule.line).c_str());
        // A lamp goes out when its line is right, so lit counts the lines that are still wrong.
        if (fuses == rule.wanted) {
            if (lamp)
                lamp->Hide(true);
        } else {
            ++lit;
            if (lamp)
                lamp->Show(false);
        }
    }
    if (lit == 0 && !solved) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

void CFuses::Update(float dt)
{
    const bool fuseSet = FuseSet();
    if (!fuseSet && mScene) {
        const int m = Orvo::CrtRand() % 2 + 1;
        const int n = Orvo::CrtRand() % 4 + 1;
        const bool on = Orvo::CrtRand() % 2 == 0;
        if (Orvo::SceneObject* lamp = mScene->FindObject(Orvo::FormatString("LAMP_%d_%d", m, n).c_str())) {
            if (on)
                lamp->Show(true);
            else
                lamp->Hide(true);
        }
    }
    emitter.Update(dt * 0.03f);
    sparkTime -= dt * 0.01f;
    if (sparkTime < 0)
        return;
    // Only the first wait is this long: the empty socket sparks until the fuse is set.
    if (sparkTime > 100 && fuseSet) {
        // Ends the first wait: this update still sends a spark, and the next one takes the time
        // below zero and returns early. CheckLamps replaces the random flicker with the true lamp
        // states.
        sparkTime = 0;
        CheckLamps();
    }
    if (!sparkSource || !mScene)
        return;
    Orvo::Particle p;
    p.x = sparkSource->x + (Orvo::CrtRand() % 2 ? 40.0f : -40.0f) + float(mScene->offsetX);
    p.y = sparkSource->y + float(mScene->offsetY);
    const float dx = float(Orvo::CrtRand() % 255 - 128);
    const float dy = float(Orvo::CrtRand() % 255 - 128);
    // A zero vector has no direction and would lead to a division by zero. Others are scaled to
    // speed 15, so (30, 40) becomes (9, 12).
    if (dx == 0 && dy == 0)
        return;
    const float length = std::sqrt(dx * dx + dy * dy);
    p.vx = dx / length * 15;
    p.vy = dy / length * 15;
    p.r = 100;
    p.g = 100;
    p.b = 255;
    p.alpha = 255;
    p.depthLayer = -1;
    emitter.Emit(p);
}

void CFuses::Draw(Orvo::Graphics* g)
{
    if (!mScene)
        return;
    const int px = pointerX - mScene->offsetX, py = pointerY - mScene->offsetY;
    if (g) {
        Puzzles::ClipToScene(g, mScene);
        g->SetDrawMode(Orvo::DrawMode::Additive);
        emitter.Draw(g, nullptr, Orvo::IMAGE_FIREWORKS, mScene, 0);
        g->SetDrawMode(Orvo::DrawMode::Normal);
        if (held >= 0)
            IsoBoard::DrawAt(g, mScene, mScene->FindObject("CURSOR_FUSE"), float(px), float(py));
    }
    if (!FuseSet() && px > 30 && py > 30 && px < 610 && py < 450)
        Puzzles::SetCursor("magnify");
    // Undoes the clip set for the sparks, so that it does not cut off what is drawn next.
    Puzzles::ClipToWindow(g, mScene);
}

ORVO_REGISTER_PUZZLE(Fuses, "fuses", [](Orvo::QelFile* s) -> CEventListener* { return new CFuses(s); });
