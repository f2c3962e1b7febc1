// The common base of every screen and puzzle of the game: an owner forwards the frame update,
// the drawing passes and the input to whatever is active through it, and the in-game screen asks
// a puzzle about its state through it. Every operation has a do-nothing or constant default, so
// a subclass overrides only what it uses. The order of the virtual operations is kept as listed.
#pragma once

#include <string>

class KeyValueStore;

namespace Orvo {
class Graphics;
class QelFile;
} // namespace Orvo

class CEventListener {
public:
    CEventListener(int typeId, Orvo::QelFile* scene);
    virtual ~CEventListener();

    CEventListener(const CEventListener&) = delete;
    CEventListener& operator=(const CEventListener&) = delete;

    virtual void Reserved1(int, int) {}
    // dt in ticks of 10 ms.
    virtual void Update(float dt) { (void)dt; }
    virtual void Draw(Orvo::Graphics* g) { (void)g; }
    virtual void PreDraw(Orvo::Graphics* g) { (void)g; }
    virtual void DrawOverlay(Orvo::Graphics* g) { (void)g; }
    virtual void MouseMove(int x, int y) { (void)x, (void)y; }
    virtual void KeyChar(char c) { (void)c; }
    virtual void KeyDown(int keyCode) { (void)keyCode; }
    virtual void KeyUp(int keyCode) { (void)keyCode; }
    // Click count: 1 or 2 left, -1 or -2 right, 3 middle; 0 from an owner releasing a screen it leaves.
    virtual void MouseDown(int x, int y, int clickCount) { (void)x, (void)y, (void)clickCount; }
    virtual void MouseUp(int x, int y, int clickCount) { (void)x, (void)y, (void)clickCount; }
    virtual void MouseDrag(int x, int y) { (void)x, (void)y; }
    virtual bool SaveState(KeyValueStore* store) { (void)store; return true; }
    virtual bool LoadState(KeyValueStore* store) { (void)store; return true; }
    virtual bool IsInPlay() { return false; }
    virtual bool IsUnsolved() { return true; }
    virtual bool Restart() { return false; }
    // False lets the caller complete the skip through the script.
    virtual bool Skip() { return false; }
    virtual void Notify(const char* text) { (void)text; }
    virtual void OnEnter() {}
    virtual std::string GetInstructions() { return std::string(); }
    virtual std::string Reserved22() { return std::string(); }
    virtual std::string Reserved23() { return std::string(); }
    virtual int GetInstructionsOffsetY() { return 0; }
    // The bottom HUD panel: the lowest 130 pixels of the logical screen.
    virtual bool IsInPanel(int y);

    int mTypeID;
    std::string mName;
    float fSkip = 0.0f;
    Orvo::QelFile* mScene;
};
