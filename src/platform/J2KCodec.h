// The JPEG 2000 codec the image reader binds to: a thin adapter over OpenJPEG that answers the
// version, stream, information and decode calls of the codec interface the reader expects.
#pragma once

#include <cstdint>

namespace Orvo {

// Stream callbacks supplied by the reader; the stream pointer is the reader's own file handle.
struct J2KStreamCallbacks {
    int (*seek)(void* stream, int offset); // from the start of the data
    int (*read)(void* buffer, int size, void* stream); // bytes read
    void (*close)(void* stream);
};

// The codec's operations, bound once by the reader.
struct J2KCodecFunctions {
    unsigned (*getVersion)();
    void* (*openCustom)(const J2KStreamCallbacks* callbacks, void* stream); // null on failure
    void (*close)(void* image);
    int (*getInfo)(void* image, int* width, int* height, int* components); // 0 on success
    int (*getResolutionDimensions)(void* image, int level, int* width, int* height); // 0 on success
    // Decodes into 32-bit words (blue, green, red, alpha bytes) at the given row pitch in bytes.
    // The options text "bpp=4,rl=0" asks for 4 bytes per pixel at full resolution.
    // After a decode that succeeded, getLastError is not 0 when the picture was damaged.
    int (*decode)(void* image, uint8_t** buffer, int* size, const char* options, int* pitch); // 0 on success
    int (*getLastError)();
    // For the thread's last error, the library's own words follow the error's name.
    const char* (*getErrorStr)(int error);
};

// The loaded codec library, or null when it is not available.
const J2KCodecFunctions* LoadJ2KCodecLibrary();

} // namespace Orvo
