// The game's fonts, read from the written sample data in the current folder, into the globals
// the game writes with, for as long as a SampleFonts lives.
#pragma once

#include "graphics/Font.h"
#include "graphics/FontFixtures.h"
#include "resources/ImageLib.h"
#include "resources/ResourceIds.h"
#include "resources/ResourceManager.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Loads the fonts through its own resource manager on construction and puts the previous global
// pointers back on destruction, so a caller checks Loaded() before drawing and keeps the object
// alive while the globals are in use.
class SampleFonts {
public:
    SampleFonts()
        : mFontApp([](const std::string& path, std::vector<uint32_t>& argb, int& w, int& h) {
              std::unique_ptr<Orvo::ImageLib::Image> png(Orvo::ImageLib::ReadPNGImage(path));
              if (!png)
                  return false;
              w = png->GetWidth();
              h = png->mHeight;
              // Copies the pixels, since png frees its image when the lambda returns; widening w
              // first keeps the product out of int arithmetic.
              argb.assign(png->GetBits(), png->GetBits() + size_t(w) * size_t(h));
              return true;
          }),
          mManager(&mFontApp)
    {
        // Must run before the load below, which can replace these globals.
        for (size_t i = 0; i < std::size(kFonts); ++i)
            mKept[i] = *kFonts[i];
        // Stops at the first step that fails; nothing is thrown, so mLoaded stays false.
        mLoaded = mManager.ParseResourcesFile("properties/resources.xml") && mManager.LoadResources("Init") &&
                  Orvo::FetchInitResources(&mManager);
    }
    ~SampleFonts()
    {
        for (size_t i = 0; i < std::size(kFonts); ++i)
            *kFonts[i] = mKept[i];
    }
    bool Loaded() const { return mLoaded; }
    std::string Error() { return mManager.GetErrorText(); }

private:
    // Addresses of the globals themselves, so they can be reassigned; mKept[i] pairs with
    // kFonts[i].
    static constexpr Orvo::Font** kFonts[] = {&Orvo::FONT_OSPRAVEN,      &Orvo::FONT_OSPRAVENMEDIUM,
                                              &Orvo::FONT_OSPRAVENSMALL, &Orvo::FONT_OSPRAVENDIARY,
                                              &Orvo::FONT_OSPRAVENDIARYSMALL, &Orvo::FONT_OSPRAVENCREDITS};
    Orvo::Font* mKept[std::size(kFonts)] = {};
    OrvoTestFonts::FontTestApp mFontApp;
    // Declared after mFontApp, whose address it takes, and so destroyed before it.
    Orvo::ResourceManager mManager;
    bool mLoaded = false;
};
