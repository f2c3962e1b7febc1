/*
 * Reads an XML manifest into image, sound and font records, then loads, hands out, replaces and
 * frees the objects behind them. Parsing files each record twice: in its kind's map, which owns
 * it, and in its group's list, which sets the load order. StartLoadResources points a cursor at
 * one group and LoadNextResource moves it one resource per call, while LoadResources runs the
 * whole group. Real work on pictures, sounds and fonts goes through the callbacks in mServices.
 * Errors meet in Fail, which keeps the first message until ClearError.
 */
#include "resources/ResourceManager.h"

#include "app/DataFile.h"
#include "app/PakInterface.h"
#include "app/Paths.h"
#include "app/Strings.h"
#include "graphics/DDImage.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "graphics/ImageFont.h"
#include "graphics/ImageRegistry.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "resources/ImageDecoder.h"
#include "resources/ImageLib.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Orvo {

namespace {

// A manifest missing from a damaged archive is first of all a damaged archive: the message
// says so, naming it and what is wrong.
std::string ArchiveDamageNote()
{
    if (!gPakInterface || gPakInterface->ArchiveDamage().empty())
        return "";
    std::string note = gPakInterface->ArchiveDamage();
    // Fail may add the line and file name straight after this note, so line ends at its tail are
    // cut off.
    while (!note.empty() && note.back() == '\n')
        note.pop_back();
    return "\n" + note;
}

// A comma-separated list: a number at the start and one after every ','.
std::vector<int> ReadIntList(const std::string& text)
{
    std::vector<int> out;
    size_t pos = 0;
    for (;;) {
        // atoi stops at the comma, so "10,20,30" gives 10, 20 and 30. An empty item counts as 0:
        // "5," gives 5 and 0, and an empty text gives a single 0, so the result is never empty.
        out.push_back(std::atoi(text.c_str() + pos));
        size_t comma = text.find(',', pos);
        if (comma == std::string::npos)
            return out;
        pos = comma + 1;
    }
}

// Tags are separated by blanks, commas, carriage returns, line feeds or tabs.
std::vector<std::string> SplitTags(const std::string& text)
{
    std::vector<std::string> tags;
    std::string current;
    for (char c : text) {
        if (c == ' ' || c == ',' || c == '\r' || c == '\n' || c == '\t') {
            // Separators in a row leave current empty and add nothing, so "a, b" gives two tags,
            // not three.
            if (!current.empty())
                tags.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last tag has no separator after it and is added here.
    if (!current.empty())
        tags.push_back(current);
    return tags;
}

const ResourceManager::StringMap& EmptyStringMap()
{
    // Static, so that GetImageAttributes can return a reference to it for an unknown id.
    static const ResourceManager::StringMap empty;
    return empty;
}

} // namespace

bool ResourceManager::NoCaseLess::operator()(const std::string& a, const std::string& b) const
{
    return StringLessNoCase(a, b);
}

void ResourceManager::SoundRes::DeleteResource()
{
    // Only an id of 0 or more is released, and it is then set to -1, so a second call does
    // nothing. The release goes through the owner's services, which is why ParseSoundResource sets
    // mOwner before anything else.
    if (mSoundId >= 0 && mOwner && mOwner->mServices.releaseSound)
        mOwner->mServices.releaseSound(mSoundId);
    mSoundId = -1;
}

ResourceManager::FontRes::~FontRes()
{
    // The class is named because a virtual call in a destructor goes no further down than this
    // class anyway. After an earlier DeleteResource both pointers are null and this has no effect.
    FontRes::DeleteResource();
}

void ResourceManager::FontRes::DeleteResource()
{
    // The font goes before the picture, since a font from makeImageFontFromPicture was built on
    // that picture. The record owns both.
    delete mFont;
    mFont = nullptr;
    delete mImage;
    mImage = nullptr;
}

ResourceManager::ResourceManager(OrvoAppBase* app) : mApp(app)
{
    // The manager starts with a library of its own, so images can be loaded without any setup.
    // SetImageLibrary can point the services at another one later; this one stays owned here.
    mOwnImageLibrary.reset(new ImageLibrary(nullptr));
    InstallImageDecoder(*mOwnImageLibrary);
    SetImageLibrary(mOwnImageLibrary.get());
    // The display's renderer mode, as the application reports it, for "nobits3d" and "nobits2d".
    mServices.is3DAccelerated = [] { return ImageRegistry::Is3DAccelerated(); };
    InstallFontClasses();
}

// Fills the font callbacks with the standard font classes. Each maker returns a font the caller
// then owns, or null where an image font did not load, which LoadFontResource turns into an error.
void ResourceManager::InstallFontClasses()
{
    mServices.makeSysFont = [](const std::string& face, int pointSize, bool bold, bool italic, bool underline,
                               bool shadow, bool simulateBold) -> Font* {
        SysFont* font = new SysFont(face, pointSize, bold, italic, underline);
        font->mDrawShadow = shadow;
        font->mSimulateBold = simulateBold;
        return font;
    };
    // An image font whose data did not load is no font.
    auto loadedOrNull = [](ImageFont* font) -> Font* {
        if (font->IsLoaded())
            return font;
        delete font;
        return nullptr;
    };
    // Copied to a local so the callback holds the application pointer itself and not the manager's
    // this.
    OrvoAppBase* app = mApp;
    mServices.makeImageFont = [app, loadedOrNull](const std::string& file) {
        return loadedOrNull(new ImageFont(app, file));
    };
    mServices.makeImageFontFromPicture = [loadedOrNull](Image* picture, const std::string& widthsFile) {
        return loadedOrNull(new ImageFont(picture, widthsFile));
    };
    mServices.applyFontTags = [](Font* font, const std::vector<std::string>& tags) {
        // Tags mean something to image fonts only; other kinds of font pass through untouched.
        ImageFont* imageFont = dynamic_cast<ImageFont*>(font);
        if (!imageFont)
            return;
        for (const std::string& tag : tags)
            imageFont->AddTag(tag);
        // Called once after the last tag, so that the layers are settled for the full set and not
        // for each tag.
        imageFont->EnsureActiveLayers();
    };
    // With this answer LoadFontResource passes bold on as it is and never asks for simulated bold.
    mServices.isWindows9x = [] { return false; };
}

// The callbacks keep the bare pointer, so the library must outlive its use here. With null both
// callbacks are emptied, and from then on image loads fail with an ordinary error instead of
// calling into nothing.
void ResourceManager::SetImageLibrary(ImageLibrary* library)
{
    mImageLibrary = library;
    if (!library) {
        mServices.getSharedImage = nullptr;
        mServices.loadImageFile = nullptr;
        return;
    }
    mServices.getSharedImage = [library](const std::string& path, const std::string& variant, bool* isNew) {
        return library->GetSharedImage(path, variant, isNew);
    };
    mServices.loadImageFile = [library](const std::string& path) -> Image* {
        return library->LoadImageFile(path, true);
    };
}

// The maps own the records; the group lists hold the same pointers and must not delete them again.
// DeleteResource runs in the body, while mServices still exists, because sounds are released
// through it.
ResourceManager::~ResourceManager()
{
    for (ResMap* map : {&mImageMap, &mSoundMap, &mFontMap}) {
        for (auto& entry : *map) {
            entry.second->DeleteResource();
            delete entry.second;
        }
        map->clear();
    }
}

// ---- errors ----

bool ResourceManager::Fail(const std::string& text)
{
    // The first error wins: later ones are mostly its consequences and would hide the cause. The
    // result is always false, so callers can write return Fail(...).
    if (mHadError)
        return false;
    mHadError = true;
    mError = text;
    if (mXMLParser) {
        int line = mXMLParser->GetCurrentLineNum();
        if (line > 0)
            mError += FormatString(" on Line %d", line);
        if (!mXMLParser->GetFileName().empty())
            mError += " in File '" + mXMLParser->GetFileName() + "'";
    }
    return false;
}

// The error flag stays set until this is called, and LoadNextResource does nothing while it is
// set. StartLoadResources therefore clears it first.
void ResourceManager::ClearError()
{
    mError.clear();
    mHadError = false;
}

// ---- manifest ----

ResourceManager::ResList* ResourceManager::GetGroup(ResGroupMap& groups, const std::string& name)
{
    // An unknown name gets a new empty group. Loading a group that no manifest defines therefore
    // succeeds with nothing loaded.
    return &groups[name];
}

namespace {

// A real manifest is some tens of kilobytes; the parser needs about thirteen times a file's size
// (and a second of work per 4 MB), so one far beyond that is refused unread.
constexpr long kMaxManifestBytes = 4L * 1024 * 1024;

} // namespace

bool ResourceManager::ParseResourcesFile(const std::string& file)
{
    // The size is checked before the parser is made. The limit is 4194304 bytes, and a file of
    // exactly that size is still read.
    const long size = DataFileSize(file);
    if (size > kMaxManifestBytes)
        return Fail("Resource file not read: " + file + " (" + TooLargeText(size, kMaxManifestBytes) + ")");
    mXMLParser.reset(new XMLParser);
    if (!mXMLParser->OpenFile(file))
        Fail("Resource file not found: " + file + ArchiveDamageNote());

    XMLElement element;
    // Passes over whatever comes before the first start tag. That tag must be ResourceManifest;
    // any other one ends the search.
    while (!mXMLParser->HasFailed()) {
        if (!mXMLParser->NextElement(&element)) {
            if (mXMLParser->HasFailed())
                Fail(mXMLParser->GetErrorText());
            break;
        }
        if (element.mType == XML_START) {
            if (element.mValue == "ResourceManifest")
                return ParseManifestBody();
            break;
        }
    }
    // If opening or reading has already failed, Fail keeps that earlier message and drops this
    // one.
    Fail("Expecting ResourceManifest tag");
    // Called after a failure too, because it is the body that lets go of the parser and returns
    // the result, which is false once an error is recorded.
    return ParseManifestBody();
}

// Reads a manifest whose ids may already be known. A known id updates its record instead of
// failing, but an object already loaded stays as it is: the new path takes effect only when the
// resource has been deleted and is loaded again. The old setting is put back whatever the result.
bool ResourceManager::ReparseResourcesFile(const std::string& file)
{
    bool old = mAllowAlreadyDefinedResources;
    mAllowAlreadyDefinedResources = true;
    bool result = ParseResourcesFile(file);
    mAllowAlreadyDefinedResources = old;
    return result;
}

bool ResourceManager::ParseManifestBody()
{
    if (!mXMLParser->HasFailed()) {
        XMLElement element;
        while (mXMLParser->NextElement(&element)) {
            if (element.mType == XML_START) {
                if (element.mValue == "Resources") {
                    auto it = element.mAttributes.find("id");
                    mCurResGroup = it == element.mAttributes.end() ? "" : it->second;
                    mCurResGroupList = GetGroup(mResGroupMap, mCurResGroup);
                    // An empty name is refused because DeleteResources, CountGroupResources and
                    // DeleteImageDerivedBuffers take it to mean all groups.
                    if (mCurResGroup.empty()) {
                        Fail("No id specified.");
                        break;
                    }
                    // The group parser may stop without an error of its own when the input ends;
                    // the checks after the loop then report the reason.
                    if (!ParseResourceGroup())
                        break;
                } else {
                    Fail("Invalid Section '" + element.mValue + "'");
                    break;
                }
            } else if (element.mType == XML_TEXT) {
                Fail("Element Not Expected '" + element.mValue + "'");
                break;
            }
        }
    }
    if (mXMLParser->HasFailed())
        Fail(mXMLParser->GetErrorText());
    // The parser ends quietly at the end of the file, but one that ends inside the manifest was
    // cut short: whatever followed (whole groups, perhaps) is missing.
    const std::string& open = mXMLParser->GetSection();
    // The section is a path of open tags, and the message names the innermost:
    // "ResourceManifest/Resources" gives "Resources". Without a slash, rfind gives npos, and npos
    // + 1 wraps to 0, so the whole text is used.
    if (!open.empty())
        Fail("Unexpected End of File: '" + open.substr(open.rfind('/') + 1) + "' is not closed");
    // Must come last: open refers to a string inside the parser, and Fail asks the parser for the
    // line and file.
    mXMLParser.reset();
    return !mHadError;
}

// Reads items up to the end tag of the group. Returns true only there; false means an error or the
// end of the input, and ParseManifestBody sorts out which.
bool ResourceManager::ParseResourceGroup()
{
    XMLElement element;
    for (;;) {
        if (!mXMLParser->NextElement(&element))
            return false;
        if (element.mType == XML_START) {
            bool ok;
            if (element.mValue == "Image")
                ok = ParseImageResource(element);
            else if (element.mValue == "Sound")
                ok = ParseSoundResource(element);
            else if (element.mValue == "Font")
                ok = ParseFontResource(element);
            else if (element.mValue == "SetDefaults")
                ok = ParseSetDefaults(element);
            else {
                Fail("Invalid Section '" + element.mValue + "'");
                return false;
            }
            // An item must close at once, with no text or child inside. This call overwrites
            // element, so the item's attributes have to be read before it.
            if (!ok || !mXMLParser->NextElement(&element))
                return false;
            if (element.mType != XML_END) {
                Fail("Unexpected element found.");
                return false;
            }
        } else if (element.mType == XML_TEXT) {
            Fail("Element Not Expected '" + element.mValue + "'");
            return false;
        } else if (element.mType == XML_END) {
            // Items have taken their own end tags above, so an end tag seen here belongs to the
            // group.
            return true;
        }
    }
}

// Fills in what all three kinds share and files the record. Only on success does the map own res;
// after a failure the caller must delete it or merge it into the existing record.
bool ResourceManager::ParseCommonResource(XMLElement& element, BaseRes* res, ResMap& map)
{
    // Reset for each record, so that callers can tell a duplicate id, which a second reading may
    // accept, from a missing path, which is always an error.
    mHadAlreadyDefinedError = false;
    auto pathIt = element.mAttributes.find("path");
    if (pathIt == element.mAttributes.end() || pathIt->second.empty())
        return Fail("No path specified.");
    const std::string& path = pathIt->second;
    res->mXMLAttributes = element.mAttributes;
    res->mFromProgram = false;
    // A path starting with '!' is an instruction and not a file, so it gets no default directory.
    // "!program" marks a resource the program supplies itself, which the loader skips.
    if (path[0] == '!') {
        res->mPath = path;
        if (path == "!program")
            res->mFromProgram = true;
    } else {
        res->mPath = mDefaultPath + path;
    }
    auto idIt = element.mAttributes.find("id");
    // With the prefix "IMAGE_" and the id "LEAF" the record becomes "IMAGE_LEAF". Without an id,
    // the file name from the path takes its place after the prefix.
    res->mId = mDefaultIdPrefix + (idIt != element.mAttributes.end() ? idIt->second : GetFileName(res->mPath, true));
    res->mResGroup = mCurResGroup;

    // insert leaves the map alone if the id is taken. Each kind has its own map, so an image and a
    // sound may share an id.
    if (map.insert(ResMap::value_type(res->mId, res)).second) {
        mCurResGroupList->push_back(res);
        return true;
    }
    mHadAlreadyDefinedError = true;
    return Fail("Resource already defined.");
}

namespace {

// After a failed common parse: in the redefinition case the existing record takes the new path
// and attributes and is read again; otherwise the new record is dropped.
template <class T>
T* TakeOverExisting(T* res, ResourceManager::ResMap& map)
{
    // The old record keeps its place in the map and in its group's list, along with any loaded
    // object. The new one was never filed, so it is deleted here.
    T* existing = static_cast<T*>(map[res->mId]);
    existing->mPath = res->mPath;
    existing->mXMLAttributes = res->mXMLAttributes;
    delete res;
    return existing;
}

bool Has(const ResourceManager::StringMap& attrs, const char* name)
{
    return attrs.count(name) != 0;
}

const std::string* Find(const ResourceManager::StringMap& attrs, const char* name)
{
    auto it = attrs.find(name);
    return it == attrs.end() ? nullptr : &it->second;
}

} // namespace

bool ResourceManager::ParseImageResource(XMLElement& element)
{
    ImageRes* res = new ImageRes;
    if (!ParseCommonResource(element, res, mImageMap)) {
        if (!(mHadAlreadyDefinedError && mAllowAlreadyDefinedResources)) {
            delete res;
            return false;
        }
        // The duplicate was reported through Fail but is allowed here, so the error is taken back
        // before it can stop the parse.
        ClearError();
        res = TakeOverExisting(res, mImageMap);
    }
    const StringMap& a = element.mAttributes;
    // These switches count by presence alone, whatever their value: nopal="0" still turns the
    // palette off. Palette and alpha are on unless switched off.
    res->mPalletize = !Has(a, "nopal");
    res->mA4R4G4B4 = Has(a, "a4r4g4b4");
    res->mA8R8G8B8 = Has(a, "a8r8g8b8");
    res->mMinimizeSubdivisions = Has(a, "minsubdivide");
    res->mDDSurface = Has(a, "ddsurface");
    // The renderer mode is asked for while parsing, so "nobits3d" and "nobits2d" follow the mode
    // at that moment and not the one at load time.
    bool is3D = mServices.is3DAccelerated && mServices.is3DAccelerated();
    res->mDiscardBits = Has(a, "nobits") || (Has(a, "nobits3d") && is3D) || (Has(a, "nobits2d") && !is3D);
    res->mAlpha = !Has(a, "noalpha");
    if (const std::string* v = Find(a, "alphaimage"))
        res->mAlphaImage = mDefaultPath + *v;
    if (const std::string* v = Find(a, "alphagrid"))
        res->mAlphaGridImage = mDefaultPath + *v;
    if (const std::string* v = Find(a, "alphacolor")) {
        unsigned color = 0;
        // Read as hexadecimal, so "ff00ff" gives 0xFF00FF. Text that is not a number leaves the
        // record's colour unchanged.
        if (std::sscanf(v->c_str(), "%x", &color) == 1)
            res->mAlphaColor = color;
    }
    if (const std::string* v = Find(a, "variant"))
        res->mVariant = *v;
    // A cel grid below one row or column would divide by zero when cels are drawn.
    if (const std::string* v = Find(a, "rows")) {
        res->mRows = std::atoi(v->c_str());
        // From here on the record belongs to the map, so a failure returns without deleting it.
        if (res->mRows < 1)
            return Fail("Invalid rows value.");
    }
    if (const std::string* v = Find(a, "cols")) {
        res->mCols = std::atoi(v->c_str());
        if (res->mCols < 1)
            return Fail("Invalid cols value.");
    }

    int animType = CelAnimation::TYPE_NONE;
    if (const std::string* v = Find(a, "anim")) {
        std::string lower = LowerCased(*v);
        if (lower == "none")
            animType = CelAnimation::TYPE_NONE;
        else if (lower == "once")
            animType = CelAnimation::TYPE_ONCE;
        else if (lower == "loop")
            animType = CelAnimation::TYPE_LOOP;
        else if (lower == "pingpong")
            animType = CelAnimation::TYPE_PINGPONG;
        else
            return Fail("Invalid animation type.");
    }
    res->mAnimInfo.mType = animType;
    if (animType != CelAnimation::TYPE_NONE) {
        int beginDelay = 0;
        int endDelay = 0;
        if (const std::string* v = Find(a, "framedelay"))
            res->mAnimInfo.mFrameDelay = std::atoi(v->c_str());
        // A negative delay is raised to 0.
        if (const std::string* v = Find(a, "begindelay"))
            beginDelay = std::max(0, std::atoi(v->c_str()));
        if (const std::string* v = Find(a, "enddelay"))
            endDelay = std::max(0, std::atoi(v->c_str()));
        if (const std::string* v = Find(a, "perframedelay"))
            res->mAnimInfo.mPerFrameDelay = ReadIntList(*v);
        if (const std::string* v = Find(a, "framemap"))
            res->mAnimInfo.mFrameMap = ReadIntList(*v);
        // The cel count is the longer side of the grid, so a strip of 1 row and 8 columns has 8
        // cels. Called after the delays and lists have been read into mAnimInfo.
        res->mAnimInfo.Compute(std::max(res->mRows, res->mCols), beginDelay, endDelay);
    }
    return true;
}

bool ResourceManager::ParseSoundResource(XMLElement& element)
{
    SoundRes* res = new SoundRes;
    res->mOwner = this;
    if (!ParseCommonResource(element, res, mSoundMap)) {
        if (!(mHadAlreadyDefinedError && mAllowAlreadyDefinedResources)) {
            delete res;
            return false;
        }
        ClearError();
        res = TakeOverExisting(res, mSoundMap);
    }
    // Set again on every parse, so a repeated definition without these attributes goes back to the
    // defaults. A volume of -1 means none was given, and LoadSoundResource then leaves the base
    // volume alone.
    res->mVolume = -1.0;
    res->mPan = 0;
    if (const std::string* v = Find(element.mAttributes, "volume"))
        std::sscanf(v->c_str(), "%lf", &res->mVolume);
    if (const std::string* v = Find(element.mAttributes, "pan"))
        std::sscanf(v->c_str(), "%d", &res->mPan);
    return true;
}

bool ResourceManager::ParseFontResource(XMLElement& element)
{
    FontRes* res = new FontRes;
    if (!ParseCommonResource(element, res, mFontMap)) {
        if (!(mHadAlreadyDefinedError && mAllowAlreadyDefinedResources)) {
            delete res;
            return false;
        }
        ClearError();
        res = TakeOverExisting(res, mFontMap);
    }
    const StringMap& a = element.mAttributes;
    // Used as written: mDefaultPath is not put in front, unlike the image kind's alphaimage and
    // alphagrid.
    if (const std::string* v = Find(a, "image"))
        res->mImagePath = *v;
    if (const std::string* v = Find(a, "tags"))
        res->mTags = *v;
    // The marker is cut off, so "!sys:Name" leaves the face "Name" in mPath, and mSysFont
    // remembers the kind. A missing size counts as 0 and is refused like any size below 1.
    if (res->mPath.compare(0, 5, "!sys:") == 0) {
        res->mSysFont = true;
        res->mPath = res->mPath.substr(5);
        const std::string* size = Find(a, "size");
        res->mSize = size ? std::atoi(size->c_str()) : 0;
        if (res->mSize < 1)
            return Fail("SysFont needs point size");
        res->mBold = Has(a, "bold");
        res->mItalic = Has(a, "italic");
        res->mUnderline = Has(a, "underline");
        res->mShadow = Has(a, "shadow");
    }
    return true;
}

// The defaults apply to the items after this tag. Nothing resets them at the end of a group, so
// they reach into later groups until another SetDefaults changes them.
bool ResourceManager::ParseSetDefaults(XMLElement& element)
{
    if (const std::string* v = Find(element.mAttributes, "path")) {
        std::string path = *v;
        // One trailing slash of either kind is dropped before "/" is added, so "images", "images/"
        // and "images\" all give "images/".
        if (!path.empty() && (path.back() == '\\' || path.back() == '/'))
            path.pop_back();
        mDefaultPath = path + "/";
    }
    if (const std::string* v = Find(element.mAttributes, "idprefix"))
        mDefaultIdPrefix = *v;
    return true;
}

// ---- loading ----

bool ResourceManager::IsLoaded(const BaseRes* res) const
{
    // Each kind has its own mark for not loaded: a null image, a sound id of -1 or a null font.
    // Each DeleteResource must restore that mark, or the resource would be skipped at the next
    // load.
    switch (res->mType) {
    case ResType_Image: return static_cast<const ImageRes*>(res)->mImage.GetImage() != nullptr;
    case ResType_Sound: return static_cast<const SoundRes*>(res)->mSoundId != -1;
    case ResType_Font: return static_cast<const FontRes*>(res)->mFont != nullptr;
    }
    return false;
}

// Frees the loaded objects but keeps the records, so the group can be loaded again without reading
// the manifest.
void ResourceManager::DeleteResources(const std::string& group)
{
    DeleteResourceMap(mImageMap, group);
    DeleteResourceMap(mSoundMap, group);
    DeleteResourceMap(mFontMap, group);
    mLoadedGroups.erase(group);
}

void ResourceManager::DeleteResourceMap(ResMap& map, const std::string& group)
{
    // An empty group name matches every record.
    for (auto& entry : map)
        if (group.empty() || entry.second->mResGroup == group)
            entry.second->DeleteResource();
}

bool ResourceManager::ApplyAlphaImage(ImageRes* res, MemoryImage* image)
{
    std::unique_ptr<ImageLib::Image> alpha(ImageLib::GetImage(res->mAlphaImage, true));
    if (!alpha)
        return Fail(FormatString("Failed to load image: %s", res->mAlphaImage.c_str()));
    // The two pictures are walked with a single index, so their sizes must match exactly.
    if (alpha->GetWidth() != image->mWidth || alpha->GetHeight() != image->mHeight)
        return Fail(FormatString("AlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                                 res->mAlphaImage.c_str()));
    uint32_t* bits = image->GetBits();
    const uint32_t* src = alpha->GetBits();
    size_t n = static_cast<size_t>(image->mWidth) * image->mHeight;
    // The lowest byte of each mask pixel becomes the alpha and the colour stays: 0xFF102030 with
    // mask 0xFF808080 becomes 0x80102030.
    for (size_t i = 0; i < n; ++i)
        bits[i] = (bits[i] & 0x00FFFFFF) | ((src[i] & 0xFF) << 24);
    // The pixels were written directly, so the image has to be told of the change.
    image->NotifyBitsChanged();
    return true;
}

bool ResourceManager::ApplyGridAlphaImage(ImageRes* res, MemoryImage* image)
{
    std::unique_ptr<ImageLib::Image> grid(ImageLib::GetImage(res->mAlphaGridImage, true));
    if (!grid)
        return Fail(FormatString("Failed to load image: %s", res->mAlphaGridImage.c_str()));
    // The mask covers one cel and is repeated over all of them. An image of 256 by 64 with 2 rows
    // and 4 columns needs a mask of 64 by 32.
    int celWidth = image->mWidth / res->mCols;
    int celHeight = image->mHeight / res->mRows;
    if (grid->GetWidth() != celWidth || grid->GetHeight() != celHeight)
        return Fail(FormatString("GridAlphaImage size mismatch between %s and %s", res->mPath.c_str(),
                                 res->mAlphaGridImage.c_str()));
    uint32_t* bits = image->GetBits();
    const uint32_t* src = grid->GetBits();
    for (int row = 0; row < res->mRows; ++row)
        for (int col = 0; col < res->mCols; ++col)
            for (int y = 0; y < celHeight; ++y) {
                // In that example row 1, column 2, y 3 starts at pixel (32 + 3) * 256 + 2 * 64 =
                // 9088.
                uint32_t* out = bits + static_cast<size_t>(row * celHeight + y) * image->mWidth + col * celWidth;
                const uint32_t* in = src + static_cast<size_t>(y) * celWidth;
                for (int x = 0; x < celWidth; ++x)
                    out[x] = (out[x] & 0x00FFFFFF) | ((in[x] & 0xFF) << 24);
            }
    image->NotifyBitsChanged();
    return true;
}

// Gets the picture from the shared library, applies the record's masks and options and stores the
// handle. The handle is stored only once the masks have succeeded, so a failure before that leaves
// the record unloaded.
bool ResourceManager::LoadImageResource(ImageRes* res)
{
    bool isNew = false;
    // The colour is a global setting of the image code, so it is set just for this load and put
    // back to 0xFFFFFF straight after.
    ImageLib::AlphaColor = static_cast<int>(res->mAlphaColor);
    // Throws away a reason left by an earlier load, so that the message below can only name this
    // one's.
    ImageLib::TakeImageRefusal();
    SharedImageHandle handle =
        mServices.getSharedImage ? mServices.getSharedImage(res->mPath, res->mVariant, &isNew) : SharedImageHandle();
    ImageLib::AlphaColor = 0xFFFFFF;
    MemoryImage* image = handle.GetImage();
    if (!image) {
        // A file that was found but refused says why.
        const std::string refusal = ImageLib::TakeImageRefusal();
        return Fail(FormatString("Failed to load image: %s", res->mPath.c_str()) +
                    (refusal.empty() ? "" : " (" + refusal + ")"));
    }
    // The library may return a picture another record already uses. Its pixels then have their
    // masks, so these are applied only to a new one.
    if (isNew) {
        if (!res->mAlphaImage.empty() && !ApplyAlphaImage(res, image))
            return false;
        if (!res->mAlphaGridImage.empty() && !ApplyGridAlphaImage(res, image))
            return false;
    }
    // The masks may have changed the alpha, so the flags are worked out again; the surface choice
    // below depends on mHasAlpha.
    image->RecomputeAlphaFlags();
    res->mImage = handle;
    image->mDiscardBits = res->mDiscardBits;
    if (res->mDDSurface) {
        image->RecomputeAlphaFlags();
        // Only display images can keep their pixels in a surface; a plain memory image just
        // drops its copy.
        if (!image->mHasAlpha) {
            if (DDImage* ddImage = dynamic_cast<DDImage*>(image))
                ddImage->mSurfaceWanted = true;
            image->mDiscardBits = true;
        }
    }
    if (res->mPalletize) {
        // Existing palette indices are used again; only a picture without them is converted.
        if (image->mPaletteIndices)
            image->mWantPalette = true;
        else
            image->Palletize();
    }
    // The hints are added with OR, so those set through another record sharing this picture
    // remain.
    if (res->mA4R4G4B4)
        image->mTextureHints |= 4;
    if (res->mA8R8G8B8)
        image->mTextureHints |= 8;
    if (res->mMinimizeSubdivisions)
        image->mTextureHints |= 1;
    if (res->mAnimInfo.mType != CelAnimation::TYPE_NONE) {
        // The image owns its animation. It gets a copy, so the record keeps its own for the next
        // load.
        delete image->mAnimInfo;
        image->mAnimInfo = new CelAnimation(res->mAnimInfo);
    }
    image->mNumRows = res->mRows;
    image->mNumCols = res->mCols;
    // Has to stay after the masks, alpha flags and palette steps, which work from the pixels.
    if (image->mDiscardBits)
        image->DiscardBits();
    ResourceLoaded(res);
    return true;
}

bool ResourceManager::LoadSoundResource(SoundRes* res)
{
    // A missing service and a negative id are treated alike: no sound can be loaded.
    int id = mServices.getFreeSoundId ? mServices.getFreeSoundId() : -1;
    if (id < 0)
        return Fail("Out of free sound ids");
    if (!mServices.loadSound || !mServices.loadSound(id, res->mPath)) {
        const std::string refusal = mServices.takeSoundRefusal ? mServices.takeSoundRefusal() : std::string();
        return Fail(FormatString("Failed to load sound: %s", res->mPath.c_str()) +
                    (refusal.empty() ? "" : " (" + refusal + ")"));
    }
    // 0 is a real volume and is set; only a negative one means the manifest gave none.
    if (res->mVolume >= 0 && mServices.setBaseVolume)
        mServices.setBaseVolume(id, res->mVolume);
    if (res->mPan != 0 && mServices.setBasePan)
        mServices.setBasePan(id, res->mPan);
    // Stored only after the load succeeded, so a failed sound keeps its old id and still counts as
    // not loaded.
    res->mSoundId = id;
    ResourceLoaded(res);
    return true;
}

// Makes the font in one of four ways, tried in order: a system font, an image font on a separate
// picture, a copy of another font for "!ref:", or an image font from its own file. The record owns
// the result.
bool ResourceManager::LoadFontResource(FontRes* res)
{
    Font* font = nullptr;
    bool imageFont = false;
    if (res->mSysFont) {
        bool bold = res->mBold;
        bool simulateBold = false;
        if (mServices.isWindows9x && mServices.isWindows9x()) {
            // Where this applies, real bold is swapped for the simulated one, so the two are never
            // asked for together.
            simulateBold = bold;
            bold = false;
        }
        if (mServices.makeSysFont)
            font = mServices.makeSysFont(res->mPath, res->mSize, bold, res->mItalic, res->mUnderline, res->mShadow,
                                         simulateBold);
        if (!font)
            return Fail(FormatString("Failed to load font: %s", res->mPath.c_str()));
    } else if (!res->mImagePath.empty()) {
        ImageLib::TakeImageRefusal();
        Image* picture = mServices.loadImageFile ? mServices.loadImageFile(res->mImagePath) : nullptr;
        if (!picture) {
            const std::string refusal = ImageLib::TakeImageRefusal();
            return Fail(FormatString("Failed to load image: %s", res->mImagePath.c_str()) +
                        (refusal.empty() ? "" : " (" + refusal + ")"));
        }
        // A picture may remain from an earlier attempt whose font failed. The new one belongs to
        // the record from here on, even if the font cannot be made.
        delete res->mImage;
        res->mImage = picture;
        font = mServices.makeImageFontFromPicture ? mServices.makeImageFontFromPicture(picture, res->mPath) : nullptr;
        imageFont = true;
    } else if (res->mPath.compare(0, 5, "!ref:") == 0) {
        std::string refId = res->mPath.substr(5);
        // Looks without loading, so the font referred to must already be loaded, for instance by
        // standing earlier in the same group.
        Font* ref = PeekFont(refId);
        if (!ref)
            return Fail("Ref font not found: " + refId);
        font = ref->Duplicate();
    } else {
        font = mServices.makeImageFont ? mServices.makeImageFont(res->mPath) : nullptr;
        imageFont = true;
    }
    if (imageFont) {
        if (!font)
            return Fail(FormatString("Failed to load font: %s", res->mPath.c_str()));
        // Only the two image font ways get here; system fonts and copies ignore the tags
        // attribute.
        std::vector<std::string> tags = SplitTags(res->mTags);
        if (!tags.empty() && mServices.applyFontTags)
            mServices.applyFontTags(font, tags);
    }
    res->mFont = font;
    ResourceLoaded(res);
    return true;
}

// Loads at most one resource, so a caller can do other work between calls. True means one was
// loaded; false means either the end of the group or an error, and only the error state tells them
// apart.
bool ResourceManager::LoadNextResource()
{
    if (mHadError || !mCurResGroupList)
        return false;
    while (mCurResGroupItr != mCurResGroupList->end()) {
        // The cursor moves on before the load, so a resource that fails is not met again until the
        // group is restarted.
        BaseRes* res = *mCurResGroupItr++;
        // Skipping what is already loaded lets a group be started again after a failure and load
        // only what is still missing.
        if (res->mFromProgram || IsLoaded(res))
            continue;
        switch (res->mType) {
        case ResType_Image: return LoadImageResource(static_cast<ImageRes*>(res));
        case ResType_Sound: return LoadSoundResource(static_cast<SoundRes*>(res));
        case ResType_Font: return LoadFontResource(static_cast<FontRes*>(res));
        }
    }
    return false;
}

// Called by the image, sound and font loaders once the record holds its object; does nothing here.
void ResourceManager::ResourceLoaded(BaseRes*) {}

// Must come before the first LoadNextResource. The parser uses the same current group fields, so
// no manifest may be parsed until the group is finished.
void ResourceManager::StartLoadResources(const std::string& group)
{
    ClearError();
    mCurResGroup = group;
    mCurResGroupList = GetGroup(mResGroupMap, group);
    mCurResGroupItr = mCurResGroupList->begin();
}

bool ResourceManager::LoadResources(const std::string& group)
{
    ClearError();
    StartLoadResources(group);
    while (LoadNextResource()) {
    }
    // What was loaded before the error stays loaded, but the group is not marked as loaded.
    if (mHadError)
        return false;
    mLoadedGroups.insert(group);
    return true;
}

// ---- lookup ----

SharedImageHandle ResourceManager::GetImageThrow(const std::string& id)
{
    // Does not load anything: the image must be there already. A program resource not yet supplied
    // gives an empty handle if mAllowMissingProgramResources is set; everything else missing
    // throws.
    auto it = mImageMap.find(id);
    if (it != mImageMap.end()) {
        ImageRes* res = static_cast<ImageRes*>(it->second);
        if (res->mImage.GetImage())
            return res->mImage;
        if (res->mFromProgram && mAllowMissingProgramResources)
            return SharedImageHandle();
    }
    // Besides throwing, this leaves the error set, which stops LoadNextResource until it is
    // cleared.
    Fail(FormatString("Image resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

int ResourceManager::GetSoundThrow(const std::string& id)
{
    auto it = mSoundMap.find(id);
    if (it != mSoundMap.end()) {
        SoundRes* res = static_cast<SoundRes*>(it->second);
        if (res->mSoundId != -1)
            return res->mSoundId;
        // As with images, a program sound may be missing if allowed, and -1 then stands for no
        // sound.
        if (res->mFromProgram && mAllowMissingProgramResources)
            return -1;
    }
    Fail(FormatString("Sound resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

Font* ResourceManager::GetFontThrow(const std::string& id)
{
    auto it = mFontMap.find(id);
    if (it != mFontMap.end()) {
        FontRes* res = static_cast<FontRes*>(it->second);
        if (res->mFont)
            return res->mFont;
        // The caller must be ready for null here when missing program resources are allowed.
        if (res->mFromProgram && mAllowMissingProgramResources)
            return nullptr;
    }
    Fail(FormatString("Font resource not found: %s", id.c_str()));
    throw ResourceManagerException(GetErrorText());
}

SharedImageHandle ResourceManager::GetImage(const std::string& id)
{
    auto it = mImageMap.find(id);
    if (it == mImageMap.end())
        return SharedImageHandle();
    ImageRes* res = static_cast<ImageRes*>(it->second);
    // Loads on demand, outside the group cursor. If that fails, the returned handle is empty and
    // the error is recorded. Program resources are not loaded, as they have no file.
    if (!res->mImage.GetImage() && !res->mFromProgram)
        LoadImageResource(res);
    return res->mImage;
}

Font* ResourceManager::GetFont(const std::string& id)
{
    auto it = mFontMap.find(id);
    if (it == mFontMap.end())
        return nullptr;
    FontRes* res = static_cast<FontRes*>(it->second);
    // Loads on demand like GetImage; after a failed load the result is null.
    if (!res->mFont && !res->mFromProgram)
        LoadFontResource(res);
    return res->mFont;
}

// Unlike GetImage this never starts a load, so an empty handle means either an unknown id or an
// image not loaded.
SharedImageHandle ResourceManager::PeekImage(const std::string& id)
{
    auto it = mImageMap.find(id);
    return it == mImageMap.end() ? SharedImageHandle() : static_cast<ImageRes*>(it->second)->mImage;
}

Font* ResourceManager::PeekFont(const std::string& id)
{
    auto it = mFontMap.find(id);
    return it == mFontMap.end() ? nullptr : static_cast<FontRes*>(it->second)->mFont;
}

// Never loads; -1 stands for an unknown id as well as for a sound not loaded.
int ResourceManager::GetSoundId(const std::string& id)
{
    auto it = mSoundMap.find(id);
    return it == mSoundMap.end() ? -1 : static_cast<SoundRes*>(it->second)->mSoundId;
}

bool ResourceManager::ReplaceImage(const std::string& id, MemoryImage* image)
{
    auto it = mImageMap.find(id);
    if (it == mImageMap.end())
        return false;
    ImageRes* res = static_cast<ImageRes*>(it->second);
    // The old image is let go before the new one takes its place. The caller must keep the new one
    // alive for as long as the record refers to it.
    res->DeleteResource();
    res->mImage = image; // a plain pointer: not counted, not owned
    res->mReplaced = true;
    return true;
}

bool ResourceManager::ReplaceSound(const std::string& id, int soundId)
{
    auto it = mSoundMap.find(id);
    if (it == mSoundMap.end())
        return false;
    SoundRes* res = static_cast<SoundRes*>(it->second);
    // Releases the old sound first. The record then treats the new id as its own and releases it
    // in DeleteResource.
    res->DeleteResource();
    res->mSoundId = soundId;
    return true;
}

bool ResourceManager::ReplaceFont(const std::string& id, Font* font)
{
    auto it = mFontMap.find(id);
    if (it == mFontMap.end())
        return false;
    FontRes* res = static_cast<FontRes*>(it->second);
    // Deletes the old font and its picture. Unlike a replaced image, the new font then belongs to
    // the record, which deletes it later.
    res->DeleteResource();
    res->mFont = font;
    return true;
}

bool ResourceManager::IsGroupLoaded(const std::string& group) const
{
    // Only LoadResources marks a group, and only after complete success. A group loaded step by
    // step with LoadNextResource is not marked.
    return mLoadedGroups.count(group) != 0;
}

int ResourceManager::CountGroupResources(const std::string& group) const
{
    // The total for all groups includes program resources, while the count for one group leaves
    // them out, as LoadNextResource does.
    if (group.empty())
        return static_cast<int>(mImageMap.size() + mSoundMap.size() + mFontMap.size());
    int count = 0;
    for (const ResMap* map : {&mImageMap, &mSoundMap, &mFontMap})
        for (const auto& entry : *map)
            if (entry.second->mResGroup == group && !entry.second->mFromProgram)
                ++count;
    return count;
}

const ResourceManager::StringMap& ResourceManager::GetImageAttributes(const std::string& id) const
{
    auto it = mImageMap.find(id);
    return it == mImageMap.end() ? EmptyStringMap() : it->second->mXMLAttributes;
}

void ResourceManager::DeleteImageDerivedBuffers(const std::string& group)
{
    for (auto& entry : mImageMap) {
        ImageRes* res = static_cast<ImageRes*>(entry.second);
        // Images not loaded have no buffers and are passed over; an empty group name takes in
        // every group.
        if (MemoryImage* image = res->mImage.GetImage())
            if (group.empty() || res->mResGroup == group)
                image->DeleteDerivedBuffers();
    }
}

void ResourceManager::DumpCurrentGroup(std::string& out)
{
    // Stands in when no group has been chosen, so the dump still prints its header and last line.
    static const ResList kNoGroup;
    const ResList& list = mCurResGroupList ? *mCurResGroupList : kNoGroup;
    out = FormatString("About to dump %d elements from current res group name %s\r\n", static_cast<int>(list.size()),
                       mCurResGroup.c_str());
    for (auto it = list.begin(); it != list.end(); ++it) {
        const BaseRes* res = *it;
        out += FormatString("%s: %s\r\n", res->mId.c_str(), res->mPath.c_str());
        if (res->mFromProgram)
            out += "     res is from program\r\n";
        else if (res->mType == ResType_Image)
            out += "     res is an image\r\n";
        else if (res->mType == ResType_Sound)
            out += "     res is a sound\r\n";
        else
            out += "     res is a font\r\n";
        // Marks the resource handed out last: after 3 of 5 the cursor stands on the fourth and the
        // mark follows the third. A cursor still at the start gives no mark. The list is checked
        // first because iterators of different lists must not be compared.
        if (mCurResGroupList && std::next(it) == ResList::const_iterator(mCurResGroupItr))
            out += "iterator has reached mCurResGroupItr\r\n";
    }
    out += "Done dumping resources\r\n";
}

} // namespace Orvo
