/*
 * Implements a node of the widget tree: its child list, redraw marks, the update and draw walks
 * and the hit test. mChildren is kept in ascending z-order, so drawing goes forward and the hit
 * test goes backward to meet the topmost child first. Reordering and removal go through Unlink,
 * which keeps the cursor of a running update walk valid. Redraw marks climb to the root, where
 * overlap between its children is worked out. AddWidget and RemoveWidget connect whole subtrees to
 * the manager or take them off it.
 */
#include "widgets/WidgetContainer.h"

#include <iterator>

#include "graphics/Graphics.h"
#include "widgets/Widget.h"
#include "widgets/WidgetManager.h"

namespace Orvo {

WidgetContainer::WidgetContainer() : mWalkPosition(mChildren.end()) {}

// Children are not deleted here; RemoveAllWidgets does that on request.
WidgetContainer::~WidgetContainer() = default;

Rect WidgetContainer::GetRect() const
{
    return Rect(mX, mY, mWidth, mHeight);
}

bool WidgetContainer::Intersects(WidgetContainer* other) const
{
    return RectsIntersect(GetRect(), other->GetRect());
}

WidgetContainer::WidgetList::iterator WidgetContainer::Find(Widget* w)
{
    for (auto it = mChildren.begin(); it != mChildren.end(); ++it)
        if (*it == w)
            return it;
    return mChildren.end();
}

bool WidgetContainer::HasWidget(Widget* w) const
{
    for (Widget* c : mChildren)
        if (c == w)
            return true;
    return false;
}

// Lands after every child of lower or equal z-order when searching from the end, and before every
// child of greater or equal z-order when searching from the start.
void WidgetContainer::InsertSorted(WidgetList::iterator start, Widget* w)
{
    // For z-orders 0, 1, 1, 2 a new 1 lands before the 2 when searching from the end, and before
    // the first 1 when searching from the start. The second loop walks back when the start lay too
    // far along.
    auto it = start;
    while (it != mChildren.end() && (*it)->mZOrder < w->mZOrder)
        ++it;
    if (it != mChildren.end() && (it == mChildren.begin() || (*it)->mZOrder == w->mZOrder)) {
        mChildren.insert(it, w);
        return;
    }
    while (it != mChildren.begin()) {
        auto prev = std::prev(it);
        if (w->mZOrder < (*prev)->mZOrder)
            it = prev;
        else
            break;
    }
    mChildren.insert(it, w);
}

bool WidgetContainer::Unlink(Widget* w)
{
    auto it = Find(w);
    if (it == mChildren.end())
        return false;
    // The running update walk must not be left pointing at a freed list entry.
    if (it == mWalkPosition) {
        // Steps on before the erase; mWalkMoved tells the walk not to step again, which would skip
        // a child.
        ++mWalkPosition;
        mWalkMoved = true;
    }
    mChildren.erase(it);
    return true;
}

// Null and widgets already in the list are ignored. The widget must have left a former parent
// already, as only this list is checked.
void WidgetContainer::AddWidget(Widget* w)
{
    if (w == nullptr || HasWidget(w))
        return;
    InsertSorted(mChildren.end(), w);
    w->mManager = mManager;
    w->mParent = this;
    if (mManager != nullptr) {
        w->AddedToManager(mManager);
        w->InvalidateUnderlying();
        mManager->RefreshMouseOver();
    }
    Invalidate();
}

void WidgetContainer::RemoveWidget(Widget* w)
{
    if (w == nullptr || !HasWidget(w))
        return;
    // mParent must still be set here, so that the uncovered area can be marked for redrawing.
    w->DetachFromManager();
    w->mParent = nullptr;
    // Looked up again: the detachment runs handlers that may have reordered the list.
    Unlink(w);
}

void WidgetContainer::ForgetWidget(Widget*) {}

void WidgetContainer::RemoveAllWidgets(bool deleteThem, bool recursive)
{
    // Starts from the front each time, because removal runs handlers that may change the list.
    while (!mChildren.empty()) {
        Widget* w = mChildren.front();
        RemoveWidget(w);
        if (recursive)
            w->RemoveAllWidgets(deleteThem, recursive);
        if (deleteThem)
            delete w;
    }
}

void WidgetContainer::SetFocus(Widget*) {}

// Searches a node before its children, in drawing order; whichever widget turns up first is the
// lower one. found separates a false that means b came first from one that means neither is in
// this subtree.
bool WidgetContainer::IsBelowSearch(Widget* a, Widget* b, bool& found)
{
    for (Widget* c : mChildren) {
        if (c == a) {
            found = true;
            return true;
        }
        if (c == b) {
            found = true;
            return false;
        }
        bool below = c->IsBelowSearch(a, b, found);
        if (found)
            return below;
    }
    return false;
}

bool WidgetContainer::IsBelow(Widget* a, Widget* b)
{
    bool found = false;
    return IsBelowSearch(a, b, found);
}

void WidgetContainer::InvalidateAll()
{
    Invalidate();
    for (Widget* c : mChildren) {
        // Marked first, so that the child's own Invalidate stops at once in InvalidateChild.
        c->mDirty = true;
        c->InvalidateAll();
    }
}

// Moves to the front of its own z-order only; children of a higher z-order stay above it.
void WidgetContainer::BringToFront(Widget* w)
{
    if (!Unlink(w))
        return;
    InsertSorted(mChildren.end(), w);
    w->ZOrderChanged();
}

void WidgetContainer::BringToBack(Widget* w)
{
    if (!Unlink(w))
        return;
    InsertSorted(mChildren.begin(), w);
    w->ZOrderChanged();
}

void WidgetContainer::PutBehind(Widget* w, Widget* reference)
{
    if (!Unlink(w))
        return;
    // A reference that is not a child here gives the end of the list, the same start as
    // BringToFront.
    InsertSorted(Find(reference), w);
    w->ZOrderChanged();
}

void WidgetContainer::PutInFront(Widget* w, Widget* reference)
{
    if (!Unlink(w))
        return;
    auto it = Find(reference);
    if (it != mChildren.end())
        ++it;
    InsertSorted(it, w);
    w->ZOrderChanged();
}

Point WidgetContainer::GetAbsPos() const
{
    Point p(mX, mY);
    if (mParent != nullptr) {
        Point pp = mParent->GetAbsPos();
        p.Offset(pp.mX, pp.mY);
    }
    return p;
}

// Below the root a dirty mark only climbs; the root alone works out what else the change uncovers.
void WidgetContainer::Invalidate()
{
    if (mParent != nullptr)
        mParent->InvalidateChild(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::InvalidateUnderlying()
{
    if (mParent != nullptr)
        mParent->InvalidateUnderlyingChild(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::InvalidateChild(Widget* child)
{
    // Also ends the recursion among overlapping siblings.
    if (child->mDirty)
        return;
    Invalidate();
    child->mDirty = true;
    if (mParent != nullptr)
        return;
    // Whatever shows through a translucent child has to be painted again before it.
    if (child->mTranslucent) {
        InvalidateUnderlyingChild(child);
        return;
    }
    auto it = Find(child);
    if (it == mChildren.end())
        return;
    // Children later in the list are drawn on top, so the overlapping ones must be painted again
    // over this one.
    for (++it; it != mChildren.end(); ++it) {
        Widget* over = *it;
        if (over->mVisible && over->Intersects(child))
            InvalidateChild(over);
    }
}

void WidgetContainer::InvalidateUnderlyingChild(Widget* child)
{
    InvalidateUnderlying();
    child->mDirty = true;
    if (mParent != nullptr)
        return;
    auto pos = Find(child);
    if (pos == mChildren.end())
        return;

    Rect area = child->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
    for (auto it = pos; it != mChildren.begin();) {
        --it;
        Widget* under = *it;
        if (!under->mVisible)
            continue;
        // Two opposite corners suffice for a rectangle; for x = 10 and width 10 the last column is
        // 19, hence the - 1.
        if (!under->mHasTransparentParts && !under->mTranslucent && under->Contains(area.mX, area.mY) &&
            under->Contains(area.mX + area.mWidth - 1, area.mY + area.mHeight - 1)) {
            // An opaque cover: nothing below it shows through.
            under->Invalidate();
            break;
        }
        if (under->Intersects(child))
            InvalidateChild(under);
    }
    // Starts at the child itself, where the call returns at once because it is already dirty.
    for (auto it = pos; it != mChildren.end(); ++it) {
        Widget* w = *it;
        if (w->mVisible && w->Intersects(child))
            InvalidateChild(w);
    }
}

// Hands the manager down the tree; an override must call this, or its children get no manager.
void WidgetContainer::AddedToManager(WidgetManager* manager)
{
    for (Widget* c : mChildren) {
        c->mManager = manager;
        c->AddedToManager(manager);
        Invalidate();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* manager)
{
    for (Widget* c : mChildren) {
        manager->ForgetWidget(c);
        c->RemovedFromManager(manager);
        c->mManager = nullptr;
    }
    if (manager->mPopupWidget == this)
        manager->mPopupWidget = nullptr;
}

void WidgetContainer::Update()
{
    mUpdateCount++;
}

// The cursor is a member so that removals from inside a child's update and nested walks over the
// same node (modal loops pumping update steps) leave it valid; see Unlink.
void WidgetContainer::UpdateAll(TraversalFlags* flags)
{
    ScopedTraversalFlags scope(flags, mFlagChange);
    if (flags->Applicable() & WidgetFlag::AlwaysDirty)
        Invalidate();
    WidgetManager* manager = mManager;
    if (manager == nullptr)
        return;
    // Nested walks can reach this node again within one tick; mLastTick keeps Update to one run
    // per tick.
    if ((flags->Applicable() & WidgetFlag::Update) && manager->mUpdateCount != mLastTick) {
        mLastTick = manager->mUpdateCount;
        Update();
    }
    mWalkPosition = mChildren.begin();
    while (mWalkPosition != mChildren.end()) {
        Widget* child = *mWalkPosition;
        mWalkMoved = false;
        if (child == manager->mModalWidget)
            flags->mAtOrAboveModal = true;
        child->UpdateAll(flags);
        if (!mWalkMoved)
            ++mWalkPosition;
    }
    // A nested walk leaves the cursor at the end; this mark stops the outer walk from stepping
    // past it.
    mWalkMoved = true;
}

void WidgetContainer::UpdateF(float) {}

void WidgetContainer::UpdateFAll(TraversalFlags* flags, float fraction)
{
    ScopedTraversalFlags scope(flags, mFlagChange);
    WidgetManager* manager = mManager;
    if (flags->Applicable() & WidgetFlag::Update)
        UpdateF(fraction);
    mWalkPosition = mChildren.begin();
    while (mWalkPosition != mChildren.end()) {
        Widget* child = *mWalkPosition;
        mWalkMoved = false;
        if (manager != nullptr && child == manager->mModalWidget)
            flags->mAtOrAboveModal = true;
        child->UpdateFAll(flags, fraction);
        if (!mWalkMoved)
            ++mWalkPosition;
    }
    mWalkMoved = true;
}

void WidgetContainer::Draw(Graphics*) {}

void WidgetContainer::DrawAll(TraversalFlags* flags, Graphics* g)
{
    WidgetManager* manager = mManager;
    // Deferred overlays of lower priority belong beneath this node, so they are drawn first.
    if (manager != nullptr && manager->mMinOverlayPriority < mPriority)
        manager->FlushOverlays(mPriority);

    ScopedTraversalFlags scope(flags, mFlagChange);
    if (mClips && (flags->Applicable() & WidgetFlag::Clip))
        g->ClipRect(0, 0, mWidth, mHeight);

    if (mChildren.empty()) {
        if (flags->Applicable() & WidgetFlag::Draw)
            Draw(g);
        return;
    }
    if (flags->Applicable() & WidgetFlag::Draw) {
        // Keeps colour, clip and similar changes made by Draw from reaching the children.
        g->PushState();
        Draw(g);
        g->PopState();
    }
    for (Widget* child : mChildren) {
        if (!child->mVisible)
            continue;
        if (manager != nullptr && child == manager->mModalWidget)
            flags->mAtOrAboveModal = true;
        // Each child gets a copy, so its translation and clip do not affect its siblings.
        Graphics copy(*g);
        copy.Translate(child->mX, child->mY);
        child->DrawAll(flags, &copy);
        child->mDirty = false;
    }
}

void WidgetContainer::SysColorChangedAll()
{
    SysColorChanged();
    for (Widget* c : mChildren)
        c->SysColorChangedAll();
}

void WidgetContainer::SysColorChanged() {}

// x and y are relative to this container. A child's subtree is searched before the child itself,
// and without checking its bounds, so parts sticking out can be hit. localX and localY may be
// null.
Widget* WidgetContainer::FindWidgetAt(int x, int y, int flags, int* localX, int* localY)
{
    flags = mFlagChange.Apply(flags);
    WidgetManager* manager = mManager;
    Widget* modal = manager != nullptr ? manager->mModalWidget : nullptr;
    bool passedModal = false;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it) {
        Widget* c = *it;
        int fc = c->mFlagChange.Apply(flags);
        if (passedModal)
            fc = manager->mBelowModalFlagChange.Apply(fc);
        if ((fc & WidgetFlag::Mouse) && c->mVisible) {
            int cx = x - c->mX;
            int cy = y - c->mY;
            Widget* hit = c->FindWidgetAt(cx, cy, fc, localX, localY);
            if (hit != nullptr)
                return hit;
            if (c->mMouseVisible) {
                Rect r = c->GetInsetRect();
                if (r.Contains(x, y) && c->IsPointVisible(cx, cy)) {
                    if (localX != nullptr)
                        *localX = cx;
                    if (localY != nullptr)
                        *localY = cy;
                    return c;
                }
            }
        }
        // Set after the modal's own turn, so the change applies to the siblings beneath it.
        if (c == modal)
            passedModal = true;
    }
    return nullptr;
}

} // namespace Orvo
