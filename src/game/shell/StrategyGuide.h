// The strategy guide book read from "Data/SG/guide.xml": a contents page whose entries link to
// chapters, then the chapters' pages of bulleted lines and optional thumbnail pictures.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Orvo {
class Image;
}

struct GuideLine {
    int link = -1; // guide page opened by a click; -1 for plain text
    int kind = 0;  // 0 small font, 1 medium font
    std::string text;
    bool hover = false;
    int top = 0, height = 0; // where the line was last drawn, screen pixels
};

struct GuideImage {
    int x = 0, y = 0; // where the thumbnail was last drawn, screen pixels
    bool hover = false;
    std::string src; // below "Data/SG/screens/"
    Orvo::Image* image = nullptr; // owned; loaded at the first draw
};

class GuidePage {
public:
    GuidePage() = default;
    ~GuidePage();
    GuidePage(const GuidePage&) = delete;
    GuidePage& operator=(const GuidePage&) = delete;

    std::vector<GuideLine> lines;
    std::vector<GuideImage> images;
};

using GuidePages = std::vector<std::unique_ptr<GuidePage>>;

extern const char* const kGuidePath;
extern const char* const kGuideScreensFolder;

// Limits far beyond a real guide; a file past them is refused rather than laid out.
constexpr long kMaxGuideBytes = 1L * 1024 * 1024;
constexpr int kMaxGuidePages = 1000;
constexpr int kMaxGuideLinesPerPage = 500;
constexpr int kMaxGuideImagesPerPage = 16;

// Builds the pages from the guide text: page 0 is the contents page. On success pages and
// pageCount (1 + the chapter pages) are set; on failure pages is left empty, pageCount 1, and
// error says what is wrong.
bool ParseGuide(const std::string& text, GuidePages& pages, int& pageCount, std::string& error);

// Reads the whole guide file through the archive layer; false with error text when it cannot.
bool ReadGuideFile(const char* path, std::string& text, std::string& error);
