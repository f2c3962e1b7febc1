// What a frame over the blurred menu is drawn from, as bytes: the screen is left as it is when the
// next frame's look equals the one last drawn, since the same drawing would put the same pixels
// there again. Whatever may move by itself while nothing is asked of it (a playing track, a
// video, particles, an object behaviour, a glint) has no look: such a frame is always drawn.
#pragma once

#include <string>
#include <type_traits>

namespace Orvo {
class QelFile;
class SceneObject;
} // namespace Orvo

class FrameLook {
public:
    template <typename T>
    void Add(const T& value)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_pointer_v<T> || std::is_enum_v<T>, "plain values only");
        mBytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Add(const std::string& text)
    {
        Add(text.size());
        mBytes += text;
    }
    // The scene's placement and every object's; false when something in it may move by itself.
    // snowApart: the owner draws the snow of the scene's weather layer over it on its own.
    bool AddScene(const Orvo::QelFile& scene, bool snowApart = false);
    bool AddObject(const Orvo::SceneObject& object);

    bool operator==(const FrameLook& other) const { return mBytes == other.mBytes; }
    bool operator!=(const FrameLook& other) const { return !(*this == other); }

private:
    std::string mBytes;
};
