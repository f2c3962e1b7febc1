/*
 * Keeps the process-wide state of software images: the set of live ones, the display layout, the
 * 3D flag and the hooks through which a renderer reads and deletes textures. Images enter and
 * leave the set under a lock, while the other state is plain and unlocked. Two sweeps run over a
 * copy of the set while 3D is on: one drops pixels that a current texture already holds, the other
 * releases images not drawn for several places.
 */
#include "graphics/ImageRegistry.h"

#include "graphics/ImageTextureData.h"
#include "graphics/MemoryImage.h"
#include "platform/PixelMemory.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

namespace Orvo {

namespace {


// Images are made on the loading thread as well as the main thread.
std::mutex& Lock()
{
    // Function-local statics are built at first use, so an image made during static initialisation
    // already finds them.
    static std::mutex sLock;
    return sLock;
}

std::unordered_set<MemoryImage*>& Images()
{
    static std::unordered_set<MemoryImage*> sImages;
    return sImages;
}

NativeDisplay& Display()
{
    static NativeDisplay sDisplay;
    return sDisplay;
}

bool s3D = false;
int sPlace = 0;
// Software snapshots being drawn (main thread only).
int sSoftwareSnapshots = 0;
ImageRegistry::TextureDeleter sTextureDeleter = nullptr;
ImageRegistry::TextureReader sTextureReader = nullptr;

int CountBits(uint32_t m)
{
    int n = 0;
    // Each step clears the lowest set bit, so 0xF800 takes five rounds.
    for (; m; m &= m - 1)
        ++n;
    return n;
}

int LowBit(uint32_t m)
{
    // Without this test the loop below would never end for an empty mask.
    if (m == 0)
        return 0;
    int n = 0;
    while (!(m & 1)) {
        m >>= 1;
        ++n;
    }
    return n;
}

} // namespace

// Expanded by the preprocessor into 512 constants, so the table is ready before any code runs.
// Each macro calls the smaller one four times at rising offsets.
const uint8_t gAddClampTable[512] = {
#define R4(i) uint8_t((i) < 256 ? (i) : 255), uint8_t((i) + 1 < 256 ? (i) + 1 : 255), \
              uint8_t((i) + 2 < 256 ? (i) + 2 : 255), uint8_t((i) + 3 < 256 ? (i) + 3 : 255)
#define R16(i) R4(i), R4((i) + 4), R4((i) + 8), R4((i) + 12)
#define R64(i) R16(i), R16((i) + 16), R16((i) + 32), R16((i) + 48)
#define R256(i) R64(i), R64((i) + 64), R64((i) + 128), R64((i) + 192)
    R256(0), R256(256)
#undef R256
#undef R64
#undef R16
#undef R4
};

// Derives bit counts and shifts from the masks: a green mask of 0x07E0 gives 6 bits and a shift of
// 5. The masks are expected to be contiguous.
void NativeDisplay::SetMasks(uint32_t red, uint32_t green, uint32_t blue)
{
    mRedMask = red;
    mGreenMask = green;
    mBlueMask = blue;
    mRedBits = CountBits(red);
    mGreenBits = CountBits(green);
    mBlueBits = CountBits(blue);
    mRedShift = LowBit(red);
    mGreenShift = LowBit(green);
    mBlueShift = LowBit(blue);
}

void ImageRegistry::Add(MemoryImage* image)
{
    std::lock_guard<std::mutex> lock(Lock());
    Images().insert(image);
}

void ImageRegistry::Remove(MemoryImage* image)
{
    std::lock_guard<std::mutex> lock(Lock());
    Images().erase(image);
}

bool ImageRegistry::Contains(const MemoryImage* image)
{
    std::lock_guard<std::mutex> lock(Lock());
    return Images().count(const_cast<MemoryImage*>(image)) != 0;
}

size_t ImageRegistry::Count()
{
    std::lock_guard<std::mutex> lock(Lock());
    return Images().size();
}

// A copy lets the sweeps below call into images without holding the lock, which is not recursive.
// It does not keep the images alive.
std::vector<MemoryImage*> ImageRegistry::Snapshot()
{
    std::lock_guard<std::mutex> lock(Lock());
    return std::vector<MemoryImage*>(Images().begin(), Images().end());
}

const NativeDisplay& ImageRegistry::GetDisplay()
{
    return Display();
}

void ImageRegistry::SetDisplay(const NativeDisplay& display)
{
    Display() = display;
}

bool ImageRegistry::Is3DAccelerated()
{
    return s3D;
}

void ImageRegistry::Set3DAccelerated(bool on)
{
    s3D = on;
}

void ImageRegistry::SetTextureHooks(TextureDeleter deleter, TextureReader reader)
{
    sTextureDeleter = deleter;
    sTextureReader = reader;
}

void ImageRegistry::DeleteTextureData(MemoryImage* image)
{
    if (sTextureDeleter)
        sTextureDeleter(image);
}

bool ImageRegistry::ReadTextureBits(MemoryImage* image, uint32_t* bits)
{
    return image && ReadTextureArea(image, Rect(0, 0, image->mWidth, image->mHeight), bits);
}

bool ImageRegistry::ReadTextureArea(MemoryImage* image, const Rect& area, uint32_t* bits)
{
    // Without a reader the result is false and the buffer is untouched.
    return sTextureReader && sTextureReader(image, area, bits);
}

void ImageRegistry::DropReadBackBits()
{
    if (!Is3DAccelerated())
        return;
    for (MemoryImage* image : Snapshot()) {
        // Equal change counts mean that the texture holds the latest pixels. With a missing or
        // outdated texture the array may be the only current copy and stays.
        const ImageTextureData* texture = image->mTextureData;
        if (image->mDiscardBits && image->mBits && texture && texture->mFormat != 0 &&
            texture->mChangeCount == image->mChangeCount)
            image->DiscardBits();
        else if (!image->mDiscardBits)
            image->LeaveBitsInFile();
    }
}

ImageRegistry::SoftwareSnapshot::SoftwareSnapshot()
{
    ++sSoftwareSnapshots;
}

ImageRegistry::SoftwareSnapshot::~SoftwareSnapshot()
{
    // Snapshots may nest; only the end of the outermost one drops the pixels.
    if (--sSoftwareSnapshots == 0)
        DropReadBackBits();
}

bool ImageRegistry::InSoftwareSnapshot()
{
    return sSoftwareSnapshots > 0;
}

int ImageRegistry::CurrentPlace()
{
    return sPlace;
}

void ImageRegistry::PlaceChanged()
{
    ++sPlace;
    if (Is3DAccelerated()) {
        for (MemoryImage* image : Snapshot()) {
            const ImageTextureData* texture = image->mTextureData;
            // The count has already been raised. With sPlace now 7, textures last drawn at 5 or 6
            // stay and those from 4 or earlier go.
            if (texture && texture->mLastPlace < sPlace - 2)
                image->LeaveAllInFile();
        }
    }
    // The textures and pixels just freed and the last place's passing buffers lie in the heap.
    Platform::ReturnFreedMemory();
}

} // namespace Orvo
