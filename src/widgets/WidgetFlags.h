// The flag words carried down the widget tree's walks and the changes each node applies to them.
#pragma once

namespace Orvo {

// Bits of the flag words; the manager's base set is everything but AlwaysDirty.
struct WidgetFlag {
    enum : int {
        Update = 0x01,      // Update / UpdateF run
        AlwaysDirty = 0x02, // the node invalidates itself on every update walk
        Draw = 0x04,        // Draw runs
        Clip = 0x08,        // drawing is clipped to the node when its mClips is on
        Mouse = 0x10,       // hit testing descends through the node
        Keyboard = 0x20,    // the node may keep the focus (consulted by the modal rules only)
    };
};

struct FlagChange {
    int mSetMask = 0;
    int mClearMask = 0;

    FlagChange() = default;
    FlagChange(int setMask, int clearMask) : mSetMask(setMask), mClearMask(clearMask) {}

    void Reset()
    {
        mSetMask = 0;
        mClearMask = 0;
    }
    int Apply(int flags) const { return (flags | mSetMask) & ~mClearMask; }
    void ApplyTo(int& flags) const { flags = Apply(flags); }
    bool Clears(int bits) const { return (mClearMask & bits) != 0; }
};

struct TraversalFlags {
    int mFlagsAtOrAboveModal = 0;
    int mFlagsBelowModal = 0;
    bool mAtOrAboveModal = true;

    int Applicable() const { return mAtOrAboveModal ? mFlagsAtOrAboveModal : mFlagsBelowModal; }
    void ApplyChange(const FlagChange& change)
    {
        change.ApplyTo(mFlagsAtOrAboveModal);
        change.ApplyTo(mFlagsBelowModal);
    }
};

// Applies a node's change for the length of one walk step. The modal switch is deliberately not
// restored: once a walk has passed the modal widget, everything after it is above the barrier.
class ScopedTraversalFlags {
public:
    ScopedTraversalFlags(TraversalFlags* flags, const FlagChange& change)
        : mFlags(flags), mSavedAtOrAbove(flags->mFlagsAtOrAboveModal), mSavedBelow(flags->mFlagsBelowModal)
    {
        flags->ApplyChange(change);
    }
    ~ScopedTraversalFlags()
    {
        mFlags->mFlagsAtOrAboveModal = mSavedAtOrAbove;
        mFlags->mFlagsBelowModal = mSavedBelow;
    }
    ScopedTraversalFlags(const ScopedTraversalFlags&) = delete;
    ScopedTraversalFlags& operator=(const ScopedTraversalFlags&) = delete;

private:
    TraversalFlags* mFlags;
    int mSavedAtOrAbove;
    int mSavedBelow;
};

} // namespace Orvo
