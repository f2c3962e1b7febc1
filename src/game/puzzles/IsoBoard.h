// What the isometric walker puzzles (the box pusher and the hedge maze) share: the cell grid
// read from layer pictures, the back-to-front drawing order, the walker's cross-faded poses, the
// RESET button under the HUD panel (which the bullet lock and the barn door use as well), and the
// few things they need of the in-game screen.
#pragma once

#include <string>
#include <vector>

namespace Orvo {
class Graphics;
class QelFile;
class SceneObject;
} // namespace Orvo

// The in-game screen's message box and HUD panel. The screen's puzzle host implements this as
// well; without it there is no message box and the RESET button stays where the scene put it.
// Every implementation answers every question.
class PuzzleScreenHooks {
public:
    virtual ~PuzzleScreenHooks() = default;
    virtual bool MessageOpen() = 0;
    // The plain message box, not forced, without a spawn frame.
    virtual void ShowMessage(const std::string& text) = 0;
    // The y of the screen's GUI object "PANEL"; false when there is none.
    virtual bool GetPanelY(float& y) = 0;
    virtual bool IsOverPanel(int x, int y) = 0;
};

// The installed puzzle host's hooks, null when it has none.
PuzzleScreenHooks* GetPuzzleScreenHooks();

namespace IsoBoard {

// Directions: 0 left, 1 up, 2 right, 3 down.
extern const int kDeltaColumn[4];
extern const int kDeltaRow[4];

// Cell indices back to front along the diagonals, rows 0 to trunc(sqrt(2 w^2)) - 1 only.
std::vector<int> DrawingOrder(int width, int height);
// The neighbour of a cell in a direction, -1 outside the grid.
int Neighbour(int cell, int direction, int width, int height);

// The alpha of pixel (x, y) of an object's atlas frame; 0 outside it or without the picture.
int LayerAlpha(Orvo::QelFile* scene, Orvo::SceneObject* layer, int x, int y);
int FrameWidth(Orvo::QelFile* scene, Orvo::SceneObject* object);
int FrameHeight(Orvo::QelFile* scene, Orvo::SceneObject* object);
// Places an object's centre and draws it (whatever its hidden flag).
void DrawAt(Orvo::Graphics* g, Orvo::QelFile* scene, Orvo::SceneObject* object, float x, float y);
// Whether an object has a visible pixel under the point.
bool PixelHit(Orvo::QelFile* scene, Orvo::SceneObject* object, int x, int y);

struct Walker {
    Orvo::SceneObject* poses[3][4] = {}; // "WALK<pose>_<facing>"
    int facing = 0;
    float moveProgress = 0;
    int walkerFrom = -1, walkerTo = -1;
};
void FindWalkerPoses(Orvo::QelFile* scene, Walker& walker, bool hide);
// The walker drawn for a marked cell at rest or in the slot its step passes through; with
// arrivalPose false the fading-in pose 2 at the end of a step is left out.
void DrawWalker(Orvo::Graphics* g, Orvo::QelFile* scene, const Walker& walker, int cell, int cellX, int cellY,
                int fromX, int fromY, int toX, int toY, bool arrivalPose);

struct ResetButton {
    Orvo::SceneObject* ok = nullptr;
    Orvo::SceneObject* highlight = nullptr;
    Orvo::SceneObject* pressedLook = nullptr;
    bool hover = false, pressed = false;

    void Find(Orvo::QelFile* scene);
    void UpdateHover(Orvo::QelFile* scene, int x, int y);
    // The press: "BUTTON" sounds when over the button.
    void Press();
    // True when a press released over the button asks for a rebuild.
    bool Release();
    // Placed 45 px below the HUD panel's centre line, then drawn in its look with the "RESET"
    // text. sceneOffset: the scene's offset is taken off, so the button sits there whatever the
    // offset (the bullet lock, the barn door); else the panel's y is used as a scene y.
    void Draw(Orvo::Graphics* g, Orvo::QelFile* scene, bool sceneOffset = false);
};

} // namespace IsoBoard
