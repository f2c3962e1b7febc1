// Scene files: the input is split into an atlas file and an object file (a 2-byte length of the
// atlas part first), both written into a scratch scene folder and loaded, then drawn and hit-tested.
#include "game/scene/AnimationTrack.h"
#include "game/scene/QelFile.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t atlasSize = std::min(size - 2, size_t(data[0] | data[1] << 8));
    namespace fs = std::filesystem;
    // The scratch scene folder is made once; every input only rewrites its two files.
    static const fs::path root = [] {
        fs::path folder = fs::temp_directory_path() / "orvo_fuzz_scene";
        fs::create_directories(folder / "Data" / "FZ");
        fs::current_path(folder);
        return folder;
    }();
    std::ofstream(root / "Data/FZ/FZ.scr", std::ios::binary).write(reinterpret_cast<const char*>(data + 2), atlasSize);
    std::ofstream(root / "Data/FZ/FZ.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(data + 2 + atlasSize), size - 2 - atlasSize);

    Orvo::QelFile scene(nullptr, "FZ", false);
    Orvo::MemoryImage atlas;
    atlas.Create(16, 16);
    Orvo::MemoryImage target;
    target.Create(32, 32);
    scene.atlasImage = new Orvo::MemoryImage(atlas);
    Orvo::Graphics g(&target);
    for (auto* o : scene.objects)
        if (o->track)
            o->track->time = 0.5f;
    scene.Draw(&g, 0);
    scene.HitTest(4, 4, 5, 0);
    for (int i = 0; i < scene.ObjectCount(); ++i) {
        scene.GetObjectWidth(i);
        scene.GetObjectName(i);
    }
    return 0;
}
