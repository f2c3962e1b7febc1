// The base of every node of the widget tree: child list, rectangle, dirty marks and the walks.
#pragma once

#include <list>

#include "graphics/Rect.h"
#include "widgets/WidgetFlags.h"

namespace Orvo {

class Graphics;
class Widget;
class WidgetManager;

class WidgetContainer {
public:
    typedef std::list<Widget*> WidgetList;

    WidgetList mChildren;                  // ascending z-order: first drawn first, last on top
    WidgetManager* mManager = nullptr;     // the manager holds itself
    WidgetContainer* mParent = nullptr;
    bool mWalkMoved = false;               // a removal moved the update cursor, or a walk ended
    WidgetList::iterator mWalkPosition;    // cursor of the running update walk
    int mLastTick = 0;
    int mUpdateCount = 0;
    bool mDirty = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mTranslucent = false;
    bool mClips = true;
    FlagChange mFlagChange;
    int mPriority = 0;
    int mZOrder = 0;

    WidgetContainer();
    // Children are borrowed: the owner removes and deletes them.
    virtual ~WidgetContainer();

    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    virtual Rect GetRect() const;
    virtual bool Intersects(WidgetContainer* other) const;
    virtual void AddWidget(Widget* w);
    virtual void RemoveWidget(Widget* w);
    virtual bool HasWidget(Widget* w) const;
    virtual void ForgetWidget(Widget* w);
    virtual void RemoveAllWidgets(bool deleteThem = false, bool recursive = false);
    virtual void SetFocus(Widget* w);
    virtual bool IsBelow(Widget* a, Widget* b);
    virtual void InvalidateAll();
    virtual void BringToFront(Widget* w);
    virtual void BringToBack(Widget* w);
    virtual void PutBehind(Widget* w, Widget* reference);
    virtual void PutInFront(Widget* w, Widget* reference);
    virtual Point GetAbsPos() const;
    virtual void InvalidateChild(Widget* child);
    virtual void Invalidate();
    virtual void InvalidateUnderlyingChild(Widget* child);
    virtual void InvalidateUnderlying();
    virtual void AddedToManager(WidgetManager* manager);
    virtual void RemovedFromManager(WidgetManager* manager);
    virtual void Update();
    virtual void UpdateAll(TraversalFlags* flags);
    virtual void UpdateF(float fraction);
    virtual void UpdateFAll(TraversalFlags* flags, float fraction);
    virtual void Draw(Graphics* g);
    virtual void DrawAll(TraversalFlags* flags, Graphics* g);
    virtual void SysColorChangedAll();
    virtual void SysColorChanged();

    int GetX() const { return mX; }
    int GetY() const { return mY; }
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }

    // Places w by z-order, searching from start (see the .cpp for the exact rule).
    void InsertSorted(WidgetList::iterator start, Widget* w);
    // Hit test of the children with the incoming flag word; the point is in this node's coordinates.
    Widget* FindWidgetAt(int x, int y, int flags, int* localX, int* localY);
    bool IsBelowSearch(Widget* a, Widget* b, bool& found);

protected:
    // Takes w out of the list, keeping the update walk's cursor valid. False when w is not a child.
    bool Unlink(Widget* w);
    WidgetList::iterator Find(Widget* w);
};

// Strict overlap: rectangles that only touch do not overlap.
inline bool RectsIntersect(const Rect& a, const Rect& b)
{
    return a.mX < b.mX + b.mWidth && b.mX < a.mX + a.mWidth && a.mY < b.mY + b.mHeight &&
           b.mY < a.mY + a.mHeight;
}

} // namespace Orvo
