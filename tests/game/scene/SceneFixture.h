// Builds scene files in a temporary folder and an application that serves images from memory.
#pragma once

#include "support/TestSupport.h"
#include "app/OrvoAppBase.h"
#include "graphics/MemoryImage.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace SceneTest {

// Times are whole milliseconds: the loader tests write 500 and expect 0.5 s. The t-prefixed values
// are the state the track moves towards.
struct TrackSpec {
    uint32_t start = 0, end = 0, fade = 0;
    std::string mode;
    int16_t tx = 0, ty = 0, tframe = 0, tscale = 100, tangle = 0;
};

struct ObjectSpec {
    uint16_t nameIndex = 0;
    int16_t x = 0, y = 0, frame = 0, scale = 100, angle = 0;
    uint8_t flags = 0;
    TrackSpec track; // written when flags has 0x04
};

struct SceneSpec {
    std::vector<std::array<int16_t, 4>> rects;
    std::vector<uint16_t> frames;
    std::vector<std::pair<std::string, uint16_t>> names; // name, first frame
    std::vector<ObjectSpec> objects;

    // A name with frames of its own, one new rectangle per frame.
    uint16_t AddName(const std::string& name, std::vector<std::array<int16_t, 4>> frameRects)
    {
        // The first frame is the table size before this name's frames go in, so after names with 1
        // and 3 frames the next one starts at 4.
        names.push_back({name, uint16_t(frames.size())});
        for (auto& r : frameRects) {
            // Taken before the push, so the entry points at the rectangle added on the next line.
            frames.push_back(uint16_t(rects.size()));
            rects.push_back(r);
        }
        return uint16_t(names.size() - 1);
    }
    // The reference points into the vector, so it holds only until the next Add. Fill in the track
    // before adding another object.
    ObjectSpec& Add(uint16_t nameIndex, int16_t x, int16_t y, uint8_t flags = 0)
    {
        ObjectSpec o;
        o.nameIndex = nameIndex;
        o.x = x;
        o.y = y;
        o.flags = flags;
        objects.push_back(o);
        return objects.back();
    }
};

// Low byte first. Negative values come out in two's complement, so -1 gives FF FF, and bits above
// the sixteenth are dropped.
inline void Put16(std::string& out, int v)
{
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}

inline void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char((v >> (8 * i)) & 0xFF);
}

// Three tables follow each other, each led by its 16-bit count: rectangles of four values, frames
// as rectangle indices, then names.
inline std::string AtlasBytes(const SceneSpec& s)
{
    std::string out;
    Put16(out, int(s.rects.size()));
    for (auto& r : s.rects)
        for (int v : r)
            Put16(out, v);
    Put16(out, int(s.frames.size()));
    for (int f : s.frames)
        Put16(out, f);
    Put16(out, int(s.names.size()));
    for (auto& n : s.names) {
        std::string padded = n.first;
        // Shorter names are filled with zeros. A 32-character name fills the field and has no
        // terminator, so its first-frame index follows directly.
        padded.resize(32, '\0');
        out += padded;
        Put16(out, n.second);
    }
    return out;
}

// A 12-byte header with the object count at offset 8, then 13 bytes per object. The tracks come
// after all the records, in object order.
inline std::string ObjectBytes(const SceneSpec& s)
{
    std::string out;
    Put16(out, 0);
    Put16(out, 0);
    Put32(out, 0);
    Put16(out, int(s.objects.size()));
    out += std::string(2, '\0');
    for (auto& o : s.objects) {
        Put16(out, o.x);
        Put16(out, o.y);
        Put16(out, o.frame);
        Put16(out, o.scale);
        Put16(out, o.angle);
        Put16(out, o.nameIndex);
        out += char(o.flags);
    }
    for (auto& o : s.objects) {
        // The flag alone decides. A track filled in without 0x04 is left out, and the reader must
        // use the same bit to know whose track comes next.
        if (!(o.flags & 0x04))
            continue;
        Put32(out, o.track.start);
        Put32(out, o.track.end);
        Put32(out, 0);
        Put32(out, o.track.fade);
        // The mode text has a length in front and no terminator, so a track's size varies with it.
        Put32(out, uint32_t(o.track.mode.size()));
        out += o.track.mode;
        Put16(out, o.track.tx);
        Put16(out, o.track.ty);
        Put16(out, o.track.tframe);
        Put16(out, o.track.tscale);
        Put16(out, o.track.tangle);
        Put16(out, 0);
        out += '\0';
    }
    return out;
}

// An application whose image loader serves pictures registered by path.
class ImageApp : public Orvo::OrvoAppBase {
public:
    struct Picture {
        int w, h;
        std::vector<uint32_t> argb;
    };
    std::map<std::string, Picture> pictures;
    std::vector<std::string> requested;

    Orvo::Image* LoadImageFile(const std::string& path, bool) override
    {
        // Noted before the lookup, so paths without a picture are recorded too.
        requested.push_back(path);
        auto it = pictures.find(path);
        if (it == pictures.end())
            return nullptr;
        auto* img = new Orvo::MemoryImage();
        img->Create(it->second.w, it->second.h);
        // The copy trusts the picture to hold no more than w x h pixels.
        std::copy(it->second.argb.begin(), it->second.argb.end(), img->GetBits());
        img->NotifyBitsChanged();
        return img;
    }
};

// Works inside a fresh temporary folder, restoring the old working folder afterwards.
class SceneDir {
public:
    SceneDir() : mOld(std::filesystem::current_path()) { std::filesystem::current_path(mTemp.Path()); }
    // The body runs before mTemp is destroyed, so the process has already left the temporary
    // folder by then.
    ~SceneDir() { std::filesystem::current_path(mOld); }
    SceneDir(const SceneDir&) = delete;
    SceneDir& operator=(const SceneDir&) = delete;

    void WriteRaw(const std::string& scene, const std::string& file, const std::string& bytes) const
    {
        std::filesystem::create_directories(mTemp.Path() + "/Data/" + scene);
        mTemp.Write("Data/" + scene + "/" + file, bytes);
    }
    void Write(const std::string& scene, const SceneSpec& spec) const
    {
        WriteRaw(scene, scene + ".scr", AtlasBytes(spec));
        WriteRaw(scene, scene + ".dat", ObjectBytes(spec));
    }
    const std::string& Path() const { return mTemp.Path(); }

private:
    std::filesystem::path mOld;
    OrvoTest::TempDir mTemp;
};

} // namespace SceneTest
