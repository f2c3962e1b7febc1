// The resource manifest and the images, sounds and fonts it names, loaded by group and looked up
// by string id.
#pragma once

#include "graphics/CelAnimation.h"
#include "graphics/SharedImages.h"
#include "resources/XMLParser.h"

#include <exception>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace Orvo {

class Font;
class Image;
class MemoryImage;
class OrvoAppBase;

// What loading asks of the rest of the program: the application's shared images and image
// files, its display mode, its sound manager and the font classes. The image hooks start out on
// the manager's own image library (see ResourceManager::SetImageLibrary); the application fills
// in the rest when it creates the manager; an unset one makes that kind of load fail.
struct ResourceServices {
    std::function<SharedImageHandle(const std::string& path, const std::string& variant, bool* isNew)>
        getSharedImage;
    std::function<Image*(const std::string& path)> loadImageFile;
    std::function<bool()> is3DAccelerated;

    std::function<int()> getFreeSoundId;
    std::function<bool(int id, const std::string& path)> loadSound;
    // Why the sound that loadSound just refused was refused ("<file>: <reason>"), when known.
    std::function<std::string()> takeSoundRefusal;
    std::function<void(int id, double volume)> setBaseVolume;
    std::function<void(int id, int pan)> setBasePan;
    std::function<void(int id)> releaseSound;

    std::function<Font*(const std::string& face, int pointSize, bool bold, bool italic, bool underline, bool shadow,
                        bool simulateBold)>
        makeSysFont;
    // Image fonts answer null when their font data did not load.
    std::function<Font*(const std::string& descriptorFile)> makeImageFont;
    std::function<Font*(Image* picture, const std::string& widthsFile)> makeImageFontFromPicture;
    std::function<void(Font* font, const std::vector<std::string>& tags)> applyFontTags;
    std::function<bool()> isWindows9x;
};

struct ResourceManagerException : public std::exception {
    explicit ResourceManagerException(const std::string& text) : mText(text) {}
    ResourceManagerException(const ResourceManagerException& other) : std::exception(other), mText(other.mText) {}
    const char* what() const noexcept override { return mText.c_str(); }

    std::string mText;
};

class ResourceManager {
public:
    enum ResType { ResType_Image = 0, ResType_Sound = 1, ResType_Font = 2 };

    typedef std::map<std::string, std::string> StringMap;

    struct BaseRes {
        ResType mType;
        std::string mId;
        std::string mResGroup;
        std::string mPath;
        StringMap mXMLAttributes;
        bool mFromProgram = false;

        explicit BaseRes(ResType type) : mType(type) {}
        virtual ~BaseRes() {}
        virtual void DeleteResource() {}
    };

    struct ImageRes : public BaseRes {
        SharedImageHandle mImage;
        bool mReplaced = false;
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mAlpha = true;
        bool mPalletize = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mDiscardBits = false;
        bool mMinimizeSubdivisions = false;
        int mRows = 1;
        int mCols = 1;
        uint32_t mAlphaColor = 0xFFFFFF;
        CelAnimation mAnimInfo;

        ImageRes() : BaseRes(ResType_Image) {}
        void DeleteResource() override { mImage.Release(); }
    };

    struct SoundRes : public BaseRes {
        int mSoundId = -1;
        double mVolume = -1.0;
        int mPan = 0;
        ResourceManager* mOwner = nullptr;

        SoundRes() : BaseRes(ResType_Sound) {}
        void DeleteResource() override;
    };

    struct FontRes : public BaseRes {
        Font* mFont = nullptr;
        Image* mImage = nullptr;
        std::string mImagePath;
        std::string mTags;
        bool mSysFont = false;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        int mSize = 0;

        FontRes() : BaseRes(ResType_Font) {}
        ~FontRes() override;
        void DeleteResource() override;
    };

    typedef std::map<std::string, BaseRes*> ResMap;
    typedef std::list<BaseRes*> ResList;

    explicit ResourceManager(OrvoAppBase* app);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    ResourceServices mServices;

    // Points the font hooks at the font classes (done by the constructor).
    void InstallFontClasses();

    // Points the image hooks at the application's shared images and image files. Until this is
    // called the manager keeps a library of its own with no display behind it.
    void SetImageLibrary(ImageLibrary* library);
    ImageLibrary* GetImageLibrary() const { return mImageLibrary; }

    // Manifest.
    bool ParseResourcesFile(const std::string& file);
    bool ReparseResourcesFile(const std::string& file);
    bool ParseManifestBody();
    virtual bool ParseCommonResource(XMLElement& element, BaseRes* res, ResMap& map);
    virtual bool ParseSoundResource(XMLElement& element);
    virtual bool ParseImageResource(XMLElement& element);
    virtual bool ParseFontResource(XMLElement& element);
    virtual bool ParseSetDefaults(XMLElement& element);
    virtual bool ParseResourceGroup();

    // Loading and lookup.
    virtual void DeleteResources(const std::string& group);
    virtual void DeleteResourceMap(ResMap& map, const std::string& group);
    virtual bool LoadImageResource(ImageRes* res);
    virtual bool LoadFontResource(FontRes* res);
    virtual bool LoadSoundResource(SoundRes* res);
    virtual bool LoadNextResource();
    virtual void ResourceLoaded(BaseRes* res);
    virtual void StartLoadResources(const std::string& group);
    virtual bool LoadResources(const std::string& group);
    virtual SharedImageHandle GetImageThrow(const std::string& id);
    virtual int GetSoundThrow(const std::string& id);
    virtual Font* GetFontThrow(const std::string& id);

    SharedImageHandle GetImage(const std::string& id);
    Font* GetFont(const std::string& id);
    SharedImageHandle PeekImage(const std::string& id);
    Font* PeekFont(const std::string& id);
    int GetSoundId(const std::string& id);
    bool ReplaceImage(const std::string& id, MemoryImage* image);
    bool ClearImage(const std::string& id) { return ReplaceImage(id, nullptr); }
    bool ReplaceSound(const std::string& id, int soundId);
    bool ReplaceFont(const std::string& id, Font* font);
    bool ClearFont(const std::string& id) { return ReplaceFont(id, nullptr); }
    bool IsGroupLoaded(const std::string& group) const;
    int CountGroupResources(const std::string& group) const;
    const StringMap& GetImageAttributes(const std::string& id) const;
    void DeleteImageDerivedBuffers(const std::string& group);
    void DumpCurrentGroup(std::string& out);

    bool Fail(const std::string& text);
    bool HadError() const { return mHadError; }
    std::string GetErrorText() const { return mError; }

    // Group names compare without regard to case.
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    typedef std::map<std::string, ResList, NoCaseLess> ResGroupMap;

    ResList* GetGroup(ResGroupMap& groups, const std::string& name);

    // Read-only views for callers and tests.
    const ResMap& GetImageMap() const { return mImageMap; }
    const ResMap& GetSoundMap() const { return mSoundMap; }
    const ResMap& GetFontMap() const { return mFontMap; }
    const ResGroupMap& GetResGroupMap() const { return mResGroupMap; }

protected:
    bool IsLoaded(const BaseRes* res) const;
    bool ApplyAlphaImage(ImageRes* res, MemoryImage* image);
    bool ApplyGridAlphaImage(ImageRes* res, MemoryImage* image);
    void ClearError();

    std::set<std::string> mLoadedGroups;
    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    std::unique_ptr<XMLParser> mXMLParser;
    std::string mError;
    bool mHadError = false;
    OrvoAppBase* mApp;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    bool mAllowMissingProgramResources = false;
    bool mAllowAlreadyDefinedResources = false;
    bool mHadAlreadyDefinedError = false;
    ResGroupMap mResGroupMap;
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupItr;

    ImageLibrary* mImageLibrary = nullptr;
    std::unique_ptr<ImageLibrary> mOwnImageLibrary;
};

} // namespace Orvo
