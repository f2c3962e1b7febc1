// Scenes for the dialog screens written into a temporary data folder: one 40-pixel opaque
// square shared by every object, so a point on an object's centre hits it and a point between
// objects hits nothing. Also a font whose glyphs are 10 pixels wide, refusing '#'.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/scene/QelFile.h"
#include "graphics/Font.h"
#include "graphics/MemoryImage.h"
#include "resources/ResourceIds.h"
#include "support/TestSupport.h"

namespace DialogScreens {

struct Placed {
    const char* name; // '~' stands for a blank
    int x, y;
};

class SceneFolder {
public:
    SceneFolder() { mOld = std::filesystem::current_path(); }
    ~SceneFolder() { std::filesystem::current_path(mOld); }

    // Writes Data/<scene>/ and packs it.
    void AddScene(const std::string& scene, const std::vector<Placed>& objects)
    {
        std::string text = "rect 0 0 40 40\n";
        std::vector<std::string> names;
        for (const Placed& p : objects) {
            bool seen = false;
            for (const std::string& n : names)
                seen = seen || n == p.name;
            if (!seen) {
                names.push_back(p.name);
                text += std::string("name ") + p.name + " 0\n";
            }
        }
        for (const Placed& p : objects)
            text += std::string("object ") + p.name + " " + std::to_string(p.x) + " " + std::to_string(p.y) +
                    " 0 100 0 0\n";
        std::filesystem::create_directories(mDir.File("Data/" + scene));
        mDir.Write("Data/" + scene + "/" + scene + ".txt", text);
        std::vector<uint32_t> pixels(40 * 40, 0xFF808080u);
        ASSERT_TRUE(OrvoTest::WritePngArgb(mDir.File("Data/" + scene + "/" + scene + ".png"), 40, 40, pixels.data()));
        std::string command = "\"" + OrvoTest::ToolPath("qelpack") + "\" \"" + mDir.File("Data/" + scene + "/" + scene +
                              ".txt") + "\" \"" + mDir.Path() + "\" " + scene + " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    // The application moves to the program's folder when made; scenes load from here.
    void Enter() const { std::filesystem::current_path(mDir.Path()); }
    std::string File(const std::string& name) const { return mDir.File(name); }

private:
    OrvoTest::TempDir mDir;
    std::filesystem::path mOld;
};

// Without a display the application has no image reader; the scene gets its opaque atlas here.
inline void GiveAtlas(Orvo::QelFile& scene)
{
    auto* image = new Orvo::MemoryImage();
    std::vector<uint32_t> pixels(40 * 40, 0xFF808080u);
    image->SetBits(pixels.data(), 40, 40);
    delete scene.atlasImage;
    scene.atlasImage = image;
}

class TenPixelFont : public Orvo::Font {
public:
    TenPixelFont() { mHeight = 20; mAscent = 16; }
    int StringWidth(const std::string& text) override
    {
        int w = 0;
        for (char c : text)
            w += c == '#' ? 0 : 10;
        return w;
    }
    Orvo::Font* Duplicate() override { return new TenPixelFont(*this); }
};

// Puts the font in as all the game's fonts while it lives.
class FontsInstalled {
public:
    FontsInstalled()
    {
        mOld[0] = Orvo::FONT_OSPRAVEN;
        mOld[1] = Orvo::FONT_OSPRAVENMEDIUM;
        mOld[2] = Orvo::FONT_OSPRAVENSMALL;
        Orvo::FONT_OSPRAVEN = Orvo::FONT_OSPRAVENMEDIUM = Orvo::FONT_OSPRAVENSMALL = &mFont;
    }
    ~FontsInstalled()
    {
        Orvo::FONT_OSPRAVEN = mOld[0];
        Orvo::FONT_OSPRAVENMEDIUM = mOld[1];
        Orvo::FONT_OSPRAVENSMALL = mOld[2];
    }

private:
    TenPixelFont mFont;
    Orvo::Font* mOld[3];
};

} // namespace DialogScreens
