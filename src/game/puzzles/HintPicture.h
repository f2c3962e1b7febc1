// A puzzle's hint picture from "Data/pics/": loaded through the scene's application the first
// time it is wanted (a failed load is tried again at the next draw), kept until the puzzle goes,
// and drawn centred on the scene point (20, 480), on the 3D display only.
#pragma once

#include <string>

namespace Orvo {
class Graphics;
class Image;
class QelFile;
} // namespace Orvo

class HintPicture {
public:
    // The path as the loader takes it, without extension: "Data/pics/freq_hint".
    explicit HintPicture(std::string path = std::string());
    ~HintPicture();

    HintPicture(const HintPicture&) = delete;
    HintPicture& operator=(const HintPicture&) = delete;

    // A new path drops a picture loaded from the old one.
    void SetPath(const std::string& path);
    const std::string& GetPath() const { return mPath; }

    // Loads when still missing; true once the picture is there.
    bool Load(Orvo::QelFile* scene);
    // Call from DrawOverlay while the puzzle's condition for showing the picture holds.
    void Draw(Orvo::Graphics* g, Orvo::QelFile* scene);

    Orvo::Image* GetImage() const { return mImage; }

private:
    std::string mPath;
    Orvo::Image* mImage = nullptr;
};
