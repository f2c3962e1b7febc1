/*
 * Gives board puzzles their common tools: cell arithmetic, pixel tests, the drawing of a walking
 * figure and a reset button. Cells are numbered row * width + column throughout. The drawing
 * helpers pose scene objects and leave them at the last position, and the button expects
 * UpdateHover before Press and Release.
 */
#include "game/puzzles/IsoBoard.h"

#include "game/puzzles/PuzzleHost.h"
#include "game/puzzles/PuzzleServices.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "resources/ResourceIds.h"

#include <algorithm>
#include <cmath>

// Null when the host doesn't implement the hooks, so callers must test the result.
PuzzleScreenHooks* GetPuzzleScreenHooks()
{
    return dynamic_cast<PuzzleScreenHooks*>(&GetPuzzleHost());
}

namespace IsoBoard {

// Directions d and (d + 2) & 3 are opposites: 0 and 2 change the column, 1 and 3 the row.
const int kDeltaColumn[4] = {-1, 0, 1, 0};
const int kDeltaRow[4] = {0, -1, 0, 1};

// Goes diagonal by diagonal, where row + column is the constant k, so cells further along either
// axis come later. A 3 by 3 board gives 0, 1, 3, 2, 4, 6, 5, 7, 8.
std::vector<int> DrawingOrder(int width, int height)
{
    std::vector<int> order;
    if (width <= 0 || height <= 0)
        return order;
    int n = int(std::sqrt(float(2 * width * width)));
    for (int k = 0; k < 2 * height; ++k)
        for (int r = 0; r < n; ++r) {
            int column = k - r;
            if (column < 0 || column >= width || r >= height)
                continue;
            order.push_back(r * width + column);
        }
    return order;
}

// Works on column and row separately so that a step can't wrap round an edge: on a board 4 wide,
// cell 3 in direction 2 gives -1, not 4.
int Neighbour(int cell, int direction, int width, int height)
{
    if (width <= 0 || cell < 0 || cell >= width * height || direction < 0 || direction > 3)
        return -1;
    int column = cell % width + kDeltaColumn[direction];
    int row = cell / width + kDeltaRow[direction];
    if (column < 0 || column >= width || row < 0 || row >= height)
        return -1;
    return row * width + column;
}

// Just the frame goes into the lookup, so the layer's own position and scale play no part, unlike
// in PixelHit.
int LayerAlpha(Orvo::QelFile* scene, Orvo::SceneObject* layer, int x, int y)
{
    if (!scene || !layer)
        return 0;
    return int(scene->GetRectPixel(layer->frame, x, y, scene->atlasImage, scene, false));
}

int FrameWidth(Orvo::QelFile* scene, Orvo::SceneObject* object)
{
    return scene && object ? scene->GetRectWidth(object->frame) : 0;
}

int FrameHeight(Orvo::QelFile* scene, Orvo::SceneObject* object)
{
    return scene && object ? scene->GetRectHeight(object->frame) : 0;
}

void DrawAt(Orvo::Graphics* g, Orvo::QelFile* scene, Orvo::SceneObject* object, float x, float y)
{
    if (!object || !scene)
        return;
    object->x = x;
    object->y = y;
    if (g)
        object->Draw(g, scene->atlasImage, scene);
}

bool PixelHit(Orvo::QelFile* scene, Orvo::SceneObject* object, int x, int y)
{
    return scene && object &&
           object->GetPixelAt(x, y, scene->atlasImage ? scene->atlasImage : object->ownImage, scene, false) > 0;
}

void FindWalkerPoses(Orvo::QelFile* scene, Walker& walker, bool hide)
{
    for (int p = 0; p < 3; ++p)
        for (int f = 0; f < 4; ++f) {
            std::string name = "WALK" + std::to_string(p) + "_" + std::to_string(f);
            Orvo::SceneObject* o = scene ? scene->FindObject(name.c_str()) : nullptr;
            if (o && hide)
                o->hidden = true;
            walker.poses[p][f] = o;
        }
}

// moveProgress runs from 1 down to 0. During a move the figure is drawn with the cell it leaves
// for the first half and with the cell it enters for the second, so a caller going through the
// cells in drawing order gets it once, at the right depth.
void DrawWalker(Orvo::Graphics* g, Orvo::QelFile* scene, const Walker& w, int cell, int cellX, int cellY,
                int fromX, int fromY, int toX, int toY, bool arrivalPose)
{
    int f = w.facing & 3;
    float lift = float(FrameHeight(scene, w.poses[0][f]) / 2 + 10);
    if (w.moveProgress <= 0) {
        Orvo::SceneObject* rest = w.poses[2][f];
        if (rest)
            rest->alpha = 255;
        DrawAt(g, scene, rest, float(cellX), float(cellY) - lift);
        return;
    }
    if (!(cell == w.walkerFrom && w.moveProgress > 0.5f) && !(cell == w.walkerTo && w.moveProgress <= 0.5f))
        return;
    float t = 1.0f - w.moveProgress;
    float px = float(fromX) + float(toX - fromX) * t;
    float py = float(fromY) + float(toY - fromY) * t - lift;
    // Pose 0 fades in while pose 1 fades out. Halfway, t = 0.5 gives 153 and 1.2 * 102 = 122.4;
    // the factor 1.2 makes the two overlap more strongly than a plain cross-fade.
    float a0 = std::min(255.0f, 1.2f * 255.0f * t);
    float a1 = std::min(255.0f, 1.2f * (255.0f - a0));
    struct Layer {
        Orvo::SceneObject* o;
        float alpha;
    } layers[3] = {{w.poses[0][f], a0}, {w.poses[1][f], a1}, {w.poses[2][f], 255.0f - 510.0f * w.moveProgress}};
    // The standing pose joins for the last fifth of the way, rising from about 153 to 255, so it
    // is fully there when the move ends.
    int count = w.moveProgress < 0.2f && arrivalPose ? 3 : 2;
    for (int i = 0; i < count; ++i) {
        if (!layers[i].o)
            continue;
        layers[i].o->alpha = layers[i].alpha;
        DrawAt(g, scene, layers[i].o, px, py);
        layers[i].o->alpha = 255;
    }
}

void ResetButton::Find(Orvo::QelFile* scene)
{
    ok = scene ? scene->FindObject("OK") : nullptr;
    highlight = scene ? scene->FindObject("OK_HIGHLIGHT") : nullptr;
    pressedLook = scene ? scene->FindObject("OK_PRESSED") : nullptr;
}

void ResetButton::UpdateHover(Orvo::QelFile* scene, int x, int y)
{
    hover = scene && PixelHit(scene, ok, x - scene->offsetX, y - scene->offsetY);
}

void ResetButton::Press()
{
    if (!hover)
        return;
    Puzzles::PlaySound("BUTTON");
    pressed = true;
}

// True when the press began on the button and the pointer is still over it. Hover is cleared as
// well, so another press needs a new UpdateHover first.
bool ResetButton::Release()
{
    bool rebuild = false;
    if (pressed) {
        pressed = false;
        rebuild = hover;
    }
    hover = false;
    return rebuild;
}

void ResetButton::Draw(Orvo::Graphics* g, Orvo::QelFile* scene, bool sceneOffset)
{
    if (!scene || !ok)
        return;
    float panelY = 0;
    // All three looks follow the panel, so changing look doesn't move the button. With the panel
    // at 400 and a scene offset of 30, y is 415 if sceneOffset is set and 445 if not.
    PuzzleScreenHooks* hooks = GetPuzzleScreenHooks();
    if (hooks && hooks->GetPanelY(panelY))
        for (Orvo::SceneObject* o : {ok, highlight, pressedLook})
            if (o)
                o->y = panelY + 45 - (sceneOffset ? float(scene->offsetY) : 0.0f);
    // Pressed goes before hover, and a look the scene lacks falls through to the next, ending at
    // ok, which was tested above.
    Orvo::SceneObject* look = pressed && pressedLook ? pressedLook : hover && highlight ? highlight : ok;
    if (g)
        look->Draw(g, scene->atlasImage ? scene->atlasImage : look->ownImage, scene);
    if (!g || !Orvo::FONT_OSPRAVENSMALL)
        return;
    std::string text = Puzzles::GetString("RESET");
    g->SetFont(Orvo::FONT_OSPRAVENSMALL);
    g->SetColor(Orvo::Color(255, 255, 255, 255));
    int x = int(float(scene->offsetX) + look->x);
    int y = int(float(scene->offsetY) + look->y + 5);
    g->DrawTaggedString(text, x - g->StringWidth(text) / 2, y, 0);
}

} // namespace IsoBoard
