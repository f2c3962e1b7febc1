/*
 * Guides a key along a fixed path made of directed segments. The constructor turns the segments
 * into corner points; while dragging, MouseMove projects the pointer onto them to get a distance
 * along the path, which serves to detect straying, to find the heading and to recognise the end.
 * Straying or letting go before the end sends the key back to the start through ResetKey, and
 * Update eases its angle towards the heading.
 */
#include "game/puzzles/CChain.h"

#include "game/puzzles/PuzzleFactory.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "game/scene/SceneObject.h"

#include <cmath>

ORVO_REGISTER_PUZZLE(Chain, "chain", [](Orvo::QelFile* s) -> CEventListener* { return new CChain(s); });

namespace {

// The 10-px segments at 45-degree steps bevel the corners.
const ChainSegment kPath[] = {
    {0, 468},   {45, 10},  {90, 52},  {135, 10}, {180, 250}, {135, 10}, {90, 120},  {135, 10}, {180, 48},
    {225, 10},  {270, 115}, {225, 10}, {180, 48}, {135, 10},  {90, 182}, {45, 10},   {0, 115},  {45, 10},
    {90, 53},   {135, 10}, {180, 180}, {225, 10}, {270, 280}, {225, 10}, {180, 50},  {135, 10}, {90, 347},
    {45, 10},   {0, 314},  {-45, 10}, {-90, 180}, {-45, 10}, {0, 52},    {45, 10},  {90, 182},  {45, 10},
    {0, 52},    {-45, 10}, {-90, 248}, {-45, 10}, {0, 60},
};

} // namespace

CChain::CChain(Orvo::QelFile* scene) : CEventListener(1010, scene), path(std::begin(kPath), std::end(kPath))
{
    // The corners are worked out in single precision and truncated, as the path's art was
    // drawn to them; they drift a few pixels from the ideal corners.
    vertices.push_back({startX, startY});
    for (const ChainSegment& s : path) {
        totalLength += float(s.length);
        const ChainPoint& p = vertices.back();
        const float r = float(s.direction * 3.141592653589793 / 180.0);
        const float c = std::cos(r), sn = std::sin(r);
        const float dx = float(s.length) * c, dy = float(s.length) * sn;
        const float nx = dx + float(p.x), ny = dy + float(p.y);
        // There is one corner more than there are segments, so the code below may read vertices[i
        // + 1] for each segment i.
        vertices.push_back({int(nx), int(ny)});
    }
    keyTop = scene ? scene->FindObject("KEY_TOP") : nullptr;
    keyBottom = scene ? scene->FindObject("KEY_BOTTOM") : nullptr;
    ResetKey();
}

CChain::~CChain() = default;

std::string CChain::GetInstructions()
{
    return Puzzles::Instructions(!solved, "CHAIN_INSTRUCTIONS");
}

void CChain::ResetKey()
{
    dragging = false;
    for (Orvo::SceneObject* o : {keyTop, keyBottom})
        if (o) {
            o->x = float(startX);
            o->y = float(startY);
            o->angle = 0.0f;
        }
    pathPosition = 0.0f;
    targetAngle = 0.0f;
}

// The distance is taken to the nearest point within the segment, but t is handed back unclamped.
// For a segment from (0,0) to (100,0) and a point at (130,40), t is 1.3 and the distance is 50.
// The two ends must differ, or the division is by zero.
bool CChain::DistanceToSegment(const ChainPoint& p, const ChainPoint& a, const ChainPoint& b, float& distance,
                               float& t)
{
    const float ex = float(b.x - a.x), ey = float(b.y - a.y);
    const float length = std::sqrt(ex * ex + ey * ey);
    t = (ex * float(p.x - a.x) + ey * float(p.y - a.y)) / (length * length);
    float qx, qy;
    if (t < 0.0f) {
        qx = float(a.x);
        qy = float(a.y);
    } else if (t > 1.0f) {
        qx = float(b.x);
        qy = float(b.y);
    } else {
        qx = float(int(float(a.x) + t * ex));
        qy = float(int(float(a.y) + t * ey));
    }
    const float fx = qx - float(p.x), fy = qy - float(p.y);
    distance = std::sqrt(fx * fx + fy * fy);
    return true;
}

void CChain::ProjectOnPath(int x, int y, float& position, float& distance) const
{
    // A point 1000 px or more from every segment keeps these values, and MouseMove then treats it
    // as off the path. On equal distances the earlier segment wins.
    distance = 1000.0f;
    position = 0.0f;
    float before = 0.0f;
    const ChainPoint p{x, y};
    for (size_t i = 0; i < path.size(); ++i) {
        float d = 0.0f, t = 0.0f;
        DistanceToSegment(p, vertices[i], vertices[i + 1], d, t);
        // t is left unclamped, so a position may lie a little beyond its segment's ends.
        if (d < distance) {
            distance = d;
            position = before + t * float(path[i].length);
        }
        before += float(path[i].length);
    }
}

void CChain::PointAtFraction(float fraction, int& x, int& y, int& direction) const
{
    const float c = totalLength * fraction;
    float a = 0.0f;
    for (size_t i = 0; i < path.size(); ++i) {
        const float length = float(path[i].length);
        // The half-open range gives a shared corner to the later segment. Position 473 lies past
        // the first 468 px and halfway along the next 10, so the direction is 45. A fraction below
        // 0 or from 1 up matches nothing and leaves the outputs as the caller set them.
        if (a <= c && c < a + length) {
            const float g = (c - a) / length;
            const ChainPoint& p = vertices[i];
            const ChainPoint& q = vertices[i + 1];
            x = int(float(p.x) + float(q.x - p.x) * g);
            y = int(float(p.y) + float(q.y - p.y) * g);
            direction = path[i].direction;
            return;
        }
        a += length;
    }
}

void CChain::Update(float dt)
{
    if (!dragging)
        return;
    // Each call closes dt * 0.1 of the remaining angle, so with dt 1 a gap of 40 degrees shrinks
    // by 4. The plain difference works because neighbouring path directions differ by 45 at most:
    // the table has -45 after 0, where 315 would spin the key almost all the way round.
    for (Orvo::SceneObject* o : {keyTop, keyBottom})
        if (o)
            o->angle += (targetAngle - o->angle) * dt * 0.1f;
}

void CChain::MouseDown(int x, int y, int)
{
    if (solved || !mScene)
        return;
    // The key can be picked up only within 30 px of the start, 900 being the square; until it is
    // solved, a key that isn't held rests there.
    const int dx = x - mScene->offsetX - startX, dy = y - mScene->offsetY - startY;
    if (dx * dx + dy * dy < 900)
        dragging = true;
}

void CChain::MouseMove(int x, int y)
{
    if (!dragging || solved || !mScene)
        return;
    const int px = x - mScene->offsetX, py = y - mScene->offsetY;
    float s = 0.0f, best = 0.0f;
    ProjectOnPath(px, py, s, best);
    // Off the path, or a jump to a parallel stretch further along: the key drops.
    if (best > 17.0f || std::fabs(s - pathPosition) > 100.0f) {
        Puzzles::PlaySound("metal_click");
        ResetKey();
        return;
    }
    pathPosition = s;
    // The zero direction stands when s falls just outside the path, and it fits both the first and
    // the last segment, which run at 0.
    int pointX = 0, pointY = 0, direction = 0;
    PointAtFraction(s / totalLength, pointX, pointY, direction);
    targetAngle = float(-direction);
    for (Orvo::SceneObject* o : {keyTop, keyBottom})
        if (o) {
            // The key follows the pointer itself, not the projected point, so it may stand up to
            // 17 px off the path.
            o->x = float(px);
            o->y = float(py);
        }
    // The last hundredth of the length counts as arrival, so the exact end need not be hit.
    if (s / totalLength > 0.99f) {
        solved = true;
        Puzzles::RunInitAction("SOLVED");
    }
}

void CChain::MouseUp(int, int, int)
{
    // Once solved, the key stays where it is, and dragging stays set so that Update can finish
    // turning it.
    if (!solved)
        ResetKey();
}
