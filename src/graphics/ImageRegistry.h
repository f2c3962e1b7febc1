// Process-wide pieces every software image needs: the set of live memory images, the display
// layout and mode they convert for, and the saturation table of the additive blends.
#pragma once

#include "graphics/NativeDisplay.h"
#include "graphics/Rect.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvo {

class MemoryImage;

// Entry i is i below 256 and 255 from 256 to 511: the sum of two 8-bit channels, saturated.
extern const uint8_t gAddClampTable[512];

class ImageRegistry {
public:
    static void Add(MemoryImage* image);
    static void Remove(MemoryImage* image);
    static bool Contains(const MemoryImage* image);
    static size_t Count();
    static std::vector<MemoryImage*> Snapshot();

    // The display every native conversion is made for.
    static const NativeDisplay& GetDisplay();
    static void SetDisplay(const NativeDisplay& display);
    // True while the display draws through the Direct3D renderer.
    static bool Is3DAccelerated();
    static void Set3DAccelerated(bool on);

    // The renderer that owns texture records installs these; without one an image has none.
    using TextureDeleter = void (*)(MemoryImage* image);
    // Reads an area inside the image: area width x height words, row by row.
    using TextureReader = bool (*)(MemoryImage* image, const Rect& area, uint32_t* bits);
    static void SetTextureHooks(TextureDeleter deleter, TextureReader reader);
    static void DeleteTextureData(MemoryImage* image);
    static bool ReadTextureBits(MemoryImage* image, uint32_t* bits);
    static bool ReadTextureArea(MemoryImage* image, const Rect& area, uint32_t* bits);
    // Frees again the pixel arrays a software draw read back from the textures of images that keep
    // their pixels in the texture only (the discard flag), where the texture is still current; and
    // those of opaque pictures their file gives back (MemoryImage::LeaveBitsInFile).
    static void DropReadBackBits();

    // Held around a software draw of a whole screen (a transition's or a close-up's snapshot),
    // which draws most pictures of a place: inside it a picture kept in its texture only is read
    // back just where it is drawn (MemoryImage::Blt), not whole. Its end drops the copies other
    // draws read back, as DropReadBackBits does.
    class SoftwareSnapshot {
    public:
        SoftwareSnapshot();
        ~SoftwareSnapshot();
        SoftwareSnapshot(const SoftwareSnapshot&) = delete;
        SoftwareSnapshot& operator=(const SoftwareSnapshot&) = delete;
    };
    static bool InSoftwareSnapshot();

    // The player moved to another place. Pictures drawn neither at the place just left nor at the
    // one before it give their textures and pixels back to their files (MemoryImage::
    // LeaveAllInFile) and are decoded again at their next draw: the textures of places long left
    // would otherwise stay until the game's image budget drops their pictures. A close-up and its
    // location, or a step back, still draw from kept textures.
    static void PlaceChanged();
    // Counts the moves; the renderer marks each texture it draws with it.
    static int CurrentPlace();
};

} // namespace Orvo
