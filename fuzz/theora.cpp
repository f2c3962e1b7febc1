// Ogg Theora clips played through the video player kit: open, then play to the end on a virtual
// clock with a loop and a halt on the way.
#include "platform/VideoPlayer.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Orvo::TheoraVideoManager mgr(0);
    std::vector<uint8_t> bytes(data, data + size);
    Orvo::VideoClip* clip =
        mgr.OpenClip(std::make_unique<Orvo::MemoryVideoSource>(std::move(bytes)), Orvo::VideoOutput::ARGB, 2);
    if (!clip)
        return 0;
    clip->SetLooping(true);
    clip->Resume();
    // A clip of at most this many steps of 1/30 s is followed through one loop and past its end.
    for (int step = 0; step < 400 && !clip->HasEnded(); ++step) {
        if (step == 60)
            clip->Halt();
        if (step == 61) {
            clip->SetLooping(false);
            clip->Resume();
        }
        mgr.DecodePending();
        if (Orvo::VideoFrame* f = clip->FrameDue()) {
            volatile uint8_t sink = f->mPixels.empty() ? 0 : f->mPixels.back();
            (void)sink;
            clip->DiscardFrame(f);
        }
        clip->Advance(1.0 / 30);
    }
    mgr.CloseClip(clip);
    return 0;
}
