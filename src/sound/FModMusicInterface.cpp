/*
 * Plays music through fmod.dll, whose functions are looked up at run time and shared through one
 * counted instance. A song is either a module, addressed by its handle, or a sample, played on the
 * channel whose number is the song id; whether mHMusic is set decides which calls are used. The
 * loaders fill mMusicMap, and the playing, pausing and fading methods look songs up there and
 * ignore unknown ids. Fades advance only when Update is called, and the level sent to FMOD is the
 * song's volume times the master volume times a scale for its kind.
 */
#include "sound/FModMusicInterface.h"

#include "app/Paths.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "sound/SoundCache.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace Orvo {

namespace {

// Counts Acquire calls not yet matched by a Release; the instance below lives from the first
// Acquire until the count is back to zero.
std::atomic<int> gFModReferences{0};
FMOD_INSTANCE* gFMod = nullptr;

// Ends the program after the message, so callers need no path for a missing library or function.
[[noreturn]] void LibraryError(const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONERROR);
    std::exit(0);
}

// The cast takes its type from the member, so only the name ties an entry to the right function. A
// wrong pairing would still compile and then call with the wrong arguments.
template <typename F>
void Bind(void* module, F& entry, const char* name)
{
    entry = reinterpret_cast<F>(FModGetProcAddress(module, name));
    if (!entry)
        LibraryError("\"" + std::string(name) + "\" function not found in fmod.dll");
}

// Given to the joined intro and loop sample as its defaults. PlayMusic and FadeIn set the
// channel's volume themselves afterwards, but not its pan.
constexpr int kDefaultVolume = 255;
constexpr int kDefaultPan = 128;

// One frame is a sample for every channel: 16-bit stereo gives 2 * 2 = 4 bytes and 8-bit mono
// gives 1. FMOD counts sample lengths in frames but locks in bytes, so this factor joins the two.
int BytesPerFrame(unsigned mode)
{
    return ((mode & FSOUND_MONO) ? 1 : 2) * ((mode & FSOUND_8BITS) ? 1 : 2);
}

} // namespace

FMOD_INSTANCE::FMOD_INSTANCE(const char* libraryPath)
{
    mModule = FModLoadLibrary(libraryPath);
    // Without a module no entry is bound. The constructor cannot answer this, so
    // AcquireFModLibrary asks IsBound afterwards.
    if (!mModule)
        return;
    void* m = mModule;
    // The names carry the decoration of 32-bit stdcall exports: a leading underscore, and after
    // the @ the bytes of arguments. FSOUND_Sample_Lock takes seven arguments of 4 bytes, hence
    // @28.
    Bind(m, FSOUND_SetBufferSize, "_FSOUND_SetBufferSize@4");
    Bind(m, FSOUND_SetHWND, "_FSOUND_SetHWND@4");
    Bind(m, FSOUND_Init, "_FSOUND_Init@12");
    Bind(m, FSOUND_Close, "_FSOUND_Close@0");
    Bind(m, FSOUND_Sample_Load, "_FSOUND_Sample_Load@16");
    Bind(m, FSOUND_Sample_Alloc, "_FSOUND_Sample_Alloc@28");
    Bind(m, FSOUND_Sample_Free, "_FSOUND_Sample_Free@4");
    Bind(m, FSOUND_Sample_Lock, "_FSOUND_Sample_Lock@28");
    Bind(m, FSOUND_Sample_Unlock, "_FSOUND_Sample_Unlock@20");
    Bind(m, FSOUND_Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12");
    Bind(m, FSOUND_Sample_GetLength, "_FSOUND_Sample_GetLength@4");
    Bind(m, FSOUND_Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20");
    Bind(m, FSOUND_Sample_GetMode, "_FSOUND_Sample_GetMode@4");
    Bind(m, FSOUND_PlaySound, "_FSOUND_PlaySound@8");
    Bind(m, FSOUND_StopSound, "_FSOUND_StopSound@4");
    Bind(m, FSOUND_SetVolume, "_FSOUND_SetVolume@8");
    Bind(m, FSOUND_SetPaused, "_FSOUND_SetPaused@8");
    Bind(m, FSOUND_SetLoopMode, "_FSOUND_SetLoopMode@8");
    Bind(m, FSOUND_IsPlaying, "_FSOUND_IsPlaying@4");
    Bind(m, FSOUND_Stream_OpenFile, "_FSOUND_Stream_OpenFile@12");
    Bind(m, FSOUND_Stream_Close, "_FSOUND_Stream_Close@4");
    Bind(m, FSOUND_Stream_Play, "_FSOUND_Stream_Play@8");
    Bind(m, FMUSIC_LoadSong, "_FMUSIC_LoadSong@4");
    Bind(m, FMUSIC_PlaySong, "_FMUSIC_PlaySong@4");
    Bind(m, FMUSIC_StopSong, "_FMUSIC_StopSong@4");
    Bind(m, FMUSIC_SetLooping, "_FMUSIC_SetLooping@8");
    Bind(m, FMUSIC_SetOrder, "_FMUSIC_SetOrder@8");
    Bind(m, FMUSIC_SetPaused, "_FMUSIC_SetPaused@8");
    Bind(m, FMUSIC_SetMasterVolume, "_FMUSIC_SetMasterVolume@8");
    Bind(m, FMUSIC_IsPlaying, "_FMUSIC_IsPlaying@4");
}

FMOD_INSTANCE::~FMOD_INSTANCE()
{
    // Unloading makes every bound entry point invalid, so nothing may call through this instance
    // afterwards.
    if (mModule)
        FModFreeLibrary(mModule);
}

// Each call needs one ReleaseFModLibrary to match it. The first creates the instance; later ones
// only raise the count.
void AcquireFModLibrary()
{
    ++gFModReferences;
    if (!gFMod)
        gFMod = new FMOD_INSTANCE("fmod.dll");
    if (!gFMod->IsBound())
        LibraryError("Can't find fmod.dll.");
}

void ReleaseFModLibrary()
{
    if (!gFMod)
        return;
    // The last user unloads the library. A pointer obtained from GetFModInstance must not be used
    // past this point.
    if (--gFModReferences <= 0) {
        delete gFMod;
        gFMod = nullptr;
    }
}

// Null until someone has acquired the library and again after the last release; this call adds no
// reference of its own.
FMOD_INSTANCE* GetFModInstance()
{
    return gFMod;
}

// Both parameters are ignored: the stream plays on whatever channel FMOD finds free. True means
// that the stream and the library were there, not that a channel was found.
bool FModSoundInstance::Play(bool looping, bool autoRelease)
{
    (void)looping, (void)autoRelease;
    if (!mStream || !gFMod)
        return false;
    gFMod->FSOUND_Stream_Play(FSOUND_FREE, mStream);
    return true;
}

FModMusicInterface::FModMusicInterface(HWND window)
{
    (void)window;
    // Held until the destructor runs, this reference is why the methods below use gFMod without
    // testing it.
    AcquireFModLibrary();
}

FModMusicInterface::~FModMusicInterface()
{
    ReleaseFModLibrary();
}

FModSong* FModMusicInterface::Find(int songId)
{
    auto it = mMusicMap.find(songId);
    return it == mMusicMap.end() ? nullptr : &it->second;
}

const FModSong* FModMusicInterface::GetSong(int songId) const
{
    auto it = mMusicMap.find(songId);
    return it == mMusicMap.end() ? nullptr : &it->second;
}

// Has to be called after a change to the song's volume or the master volume, as FMOD keeps its own
// copy of the product. The int casts drop the fraction.
void FModMusicInterface::ApplyVolume(int songId, const FModSong& song)
{
    if (song.mHMusic)
        gFMod->FMUSIC_SetMasterVolume(song.mHMusic, int(song.mVolume * mMasterVolume * mMusicVolumeScale));
    else
        gFMod->FSOUND_SetVolume(songId, int(mMasterVolume * song.mVolume * mSampleVolumeScale));
}

void FModMusicInterface::StopSong(int songId, FModSong& song)
{
    // With the volume at zero a later FadeIn starts from silence, while PlayMusic sets it back to
    // the cap.
    song.mVolume = 0.0;
    if (song.mHMusic)
        gFMod->FMUSIC_StopSong(song.mHMusic);
    else
        gFMod->FSOUND_StopSound(songId);
}

bool FModMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    FMUSIC_MODULE* module = gFMod->FMUSIC_LoadSong(fileName.c_str());
    if (!module)
        return false;
    if (mMusicMap.count(songId))
        return true;
    FModSong song;
    song.mHMusic = module;
    mMusicMap.emplace(songId, song);
    return true;
}

bool FModMusicInterface::LoadMusicSample(int songId, const std::string& file, bool repeat)
{
    FSOUND_SAMPLE* sample = LoadCachedSample(file);
    if (!sample)
        return false;
    if (mMusicMap.count(songId))
        return true;
    FModSong song;
    song.mHSample = sample;
    song.mRepeats = repeat;
    mMusicMap.emplace(songId, song);
    return true;
}

// Joins two samples into one whose loop points cover only the second part, so the intro is heard
// once and the loop follows without a gap. Both source samples are freed on every path; only the
// joined one can end up in the map.
bool FModMusicInterface::LoadMusicIntroLoop(int songId, const std::string& introFile, const std::string& loopFile,
                                            bool repeat)
{
    FSOUND_SAMPLE* intro = LoadCachedSample(introFile);
    FSOUND_SAMPLE* loop = LoadCachedSample(loopFile);
    if (!intro || !loop) {
        // What did load is not kept: nothing refers to it.
        if (intro)
            gFMod->FSOUND_Sample_Free(intro);
        if (loop)
            gFMod->FSOUND_Sample_Free(loop);
        return false;
    }
    int introRate = 0, loopRate = 0;
    gFMod->FSOUND_Sample_GetDefaults(intro, &introRate, nullptr, nullptr, nullptr);
    gFMod->FSOUND_Sample_GetDefaults(loop, &loopRate, nullptr, nullptr, nullptr);
    const unsigned mode = gFMod->FSOUND_Sample_GetMode(intro);
    const unsigned loopMode = gFMod->FSOUND_Sample_GetMode(loop);
    const unsigned introLength = gFMod->FSOUND_Sample_GetLength(intro);
    const unsigned loopLength = gFMod->FSOUND_Sample_GetLength(loop);
    // The bytes are copied without conversion and the joined sample has a single rate and format,
    // so both parts have to agree. The whole mode is compared, so a difference in any flag is
    // refused too.
    if (introRate != loopRate || mode != loopMode) {
        gFMod->FSOUND_Sample_Free(intro);
        gFMod->FSOUND_Sample_Free(loop);
        return false;
    }
    const int bytesPerFrame = BytesPerFrame(mode);
    // The length here is in frames, but the locks below take bytes. An intro of 1000 and a loop of
    // 3000 frames in 16-bit stereo make 4000 frames, or 16000 bytes, with the loop part starting
    // at byte 4000.
    FSOUND_SAMPLE* joined = gFMod->FSOUND_Sample_Alloc(-1, int(introLength + loopLength), mode | FSOUND_LOOP_NORMAL,
                                                       introRate, kDefaultVolume, kDefaultPan, 0);
    if (joined) {
        void* to = nullptr;
        unsigned toLength = 0;
        if (gFMod->FSOUND_Sample_Lock(joined, 0, int((introLength + loopLength) * unsigned(bytesPerFrame)), &to,
                                      nullptr, &toLength, nullptr)) {
            void* from = nullptr;
            unsigned fromLength = 0;
            const unsigned introBytes = introLength * unsigned(bytesPerFrame);
            if (gFMod->FSOUND_Sample_Lock(intro, 0, int(introBytes), &from, nullptr, &fromLength, nullptr)) {
                std::memcpy(to, from, std::min(fromLength, toLength));
                gFMod->FSOUND_Sample_Unlock(intro, from, nullptr, fromLength, 0);
            }
            if (gFMod->FSOUND_Sample_Lock(loop, 0, int(loopLength * unsigned(bytesPerFrame)), &from, nullptr,
                                          &fromLength, nullptr)) {
                // Both numbers are unsigned, so without this test toLength - introBytes would wrap
                // to a huge size when the lock is shorter than the intro.
                if (introBytes < toLength)
                    std::memcpy(static_cast<uint8_t*>(to) + introBytes, from, std::min(fromLength, toLength - introBytes));
                gFMod->FSOUND_Sample_Unlock(loop, from, nullptr, fromLength, 0);
            }
            gFMod->FSOUND_Sample_Unlock(joined, to, nullptr, toLength, 0);
        }
    }
    // Their data has been copied by now, so the parts can go whether or not the joined sample was
    // made.
    gFMod->FSOUND_Sample_Free(intro);
    gFMod->FSOUND_Sample_Free(loop);
    if (!joined)
        return false;
    // The loop runs from the first frame of the loop part to the last frame of the sample.
    gFMod->FSOUND_Sample_SetLoopPoints(joined, int(introLength), int(introLength + loopLength) - 1);
    // An id that is already loaded keeps its first song and the call still succeeds, so the new
    // sample is freed.
    if (mMusicMap.count(songId)) {
        gFMod->FSOUND_Sample_Free(joined);
        return true;
    }
    FModSong song;
    song.mHSample = joined;
    song.mRepeats = repeat;
    mMusicMap.emplace(songId, song);
    return true;
}

// Starts at full volume and cancels any running fade. noLoop and offset matter only to modules; a
// sample follows the repeat flag it was loaded with.
void FModMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    FModSong* song = Find(songId);
    if (!song)
        return;
    song->mVolume = song->mVolumeCap;
    song->mVolumeAdd = 0.0;
    if (song->mHMusic) {
        gFMod->FMUSIC_SetMasterVolume(song->mHMusic, int(song->mVolume * mMasterVolume * mMusicVolumeScale));
        gFMod->FMUSIC_SetLooping(song->mHMusic, noLoop ? 1 : 2);
        gFMod->FMUSIC_PlaySong(song->mHMusic);
        gFMod->FMUSIC_SetOrder(song->mHMusic, offset);
    } else {
        gFMod->FSOUND_PlaySound(songId, song->mHSample);
        // Loop mode and volume belong to the channel, and starting a sample gives the channel that
        // sample's defaults, so both are set after the play call.
        gFMod->FSOUND_SetLoopMode(songId, song->mRepeats ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
        gFMod->FSOUND_SetVolume(songId, int(mMasterVolume * song->mVolume * mSampleVolumeScale));
    }
}

void FModMusicInterface::StopMusic(int songId)
{
    if (FModSong* song = Find(songId))
        StopSong(songId, *song);
}

// Only the output is halted. Update does not look at the pause, so a running fade goes on
// meanwhile and the song may resume at another volume.
void FModMusicInterface::PauseMusic(int songId)
{
    if (FModSong* song = Find(songId)) {
        if (song->mHMusic)
            gFMod->FMUSIC_SetPaused(song->mHMusic, 1);
        else
            gFMod->FSOUND_SetPaused(songId, 1);
    }
}

void FModMusicInterface::ResumeMusic(int songId)
{
    if (FModSong* song = Find(songId)) {
        if (song->mHMusic)
            gFMod->FMUSIC_SetPaused(song->mHMusic, 0);
        else
            gFMod->FSOUND_SetPaused(songId, 0);
    }
}

void FModMusicInterface::StopAllMusic()
{
    for (auto& [id, song] : mMusicMap)
        StopSong(id, song);
}

// Unlike PlayMusic this keeps the current volume, so a song caught in the middle of a fade-out
// rises again from where it was. A song that is already playing is not restarted.
void FModMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    FModSong* song = Find(songId);
    if (!song)
        return;
    song->mVolumeAdd = speed;
    if (song->mHMusic) {
        gFMod->FMUSIC_SetMasterVolume(song->mHMusic, int(song->mVolume * mMasterVolume * mMusicVolumeScale));
        gFMod->FMUSIC_SetLooping(song->mHMusic, noLoop ? 1 : 2);
        if (!gFMod->FMUSIC_IsPlaying(song->mHMusic))
            gFMod->FMUSIC_PlaySong(song->mHMusic);
        // An offset of -1 leaves the module at its present position.
        if (offset != -1)
            gFMod->FMUSIC_SetOrder(song->mHMusic, offset);
    } else {
        if (!gFMod->FSOUND_IsPlaying(songId)) {
            gFMod->FSOUND_PlaySound(songId, song->mHSample);
            gFMod->FSOUND_SetLoopMode(songId, song->mRepeats ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
        }
        gFMod->FSOUND_SetVolume(songId, int(mMasterVolume * song->mVolume * mSampleVolumeScale));
    }
}

// Only sets the direction and what happens at the end; the volume drops in Update. If stopWhenDone
// is false the song keeps playing silently.
void FModMusicInterface::FadeOut(int songId, bool stopWhenDone, double speed)
{
    if (FModSong* song = Find(songId)) {
        song->mStopOnFade = stopWhenDone;
        song->mVolumeAdd = -speed;
    }
}

void FModMusicInterface::FadeOutAll(bool stopWhenDone, double speed)
{
    for (auto& [id, song] : mMusicMap) {
        song.mStopOnFade = stopWhenDone;
        song.mVolumeAdd = -speed;
    }
}

// The cap is left alone, so the next PlayMusic returns to it, and a fade in progress carries on
// from the new volume.
void FModMusicInterface::SetSongVolume(int songId, double volume)
{
    if (FModSong* song = Find(songId)) {
        song->mVolume = volume;
        ApplyVolume(songId, *song);
    }
}

bool FModMusicInterface::IsPlaying(int songId)
{
    FModSong* song = Find(songId);
    // Asked of the module even for sample songs, whose module is null and so never playing.
    return song && gFMod->FMUSIC_IsPlaying(song->mHMusic);
}

// The songs' own volumes stay as they are, so their balance survives a master volume of 0 and
// comes back when it is raised.
void FModMusicInterface::SetVolume(double volume)
{
    mMasterVolume = volume;
    for (auto& [id, song] : mMusicMap)
        ApplyVolume(id, song);
}

// Moves each running fade by one step per call, so a fade's duration depends on how often this is
// called and not on elapsed time.
void FModMusicInterface::Update()
{
    for (auto& [id, song] : mMusicMap) {
        // A step of exactly zero means no fade, which is why both ends below reset it.
        if (song.mVolumeAdd == 0.0)
            continue;
        song.mVolume += song.mVolumeAdd;
        // The test is strict, so a fade ends on the step that passes the cap. From 0 with a step
        // of 0.25 and a cap of 1.0, the fourth call reaches 1.0 and the fifth, at 1.25, is set
        // back and ends the fade.
        if (song.mVolume > song.mVolumeCap) {
            song.mVolume = song.mVolumeCap;
            song.mVolumeAdd = 0.0;
        } else if (song.mVolume < 0.0) {
            // The same holds downwards: from 0.5 with a step of -0.25 the second call reaches 0,
            // and the third goes below it, ends the fade and stops the song if that was asked for.
            song.mVolume = 0.0;
            song.mVolumeAdd = 0.0;
            if (song.mStopOnFade) {
                if (song.mHMusic)
                    gFMod->FMUSIC_StopSong(song.mHMusic);
                else
                    gFMod->FSOUND_StopSound(id);
            }
        }
        ApplyVolume(id, song);
    }
}

// Tries the cached file first and otherwise decodes the ".ogg" and stores its PCM for the next
// run. The sample returned belongs to the caller, who has to free it or keep it in a song.
FSOUND_SAMPLE* FModMusicInterface::LoadCachedSample(const std::string& name)
{
    const std::string path = GetCachedSoundPath(name);
    CreateDirectories(GetFileDir(path, true));
    if (FSOUND_SAMPLE* cached = gFMod->FSOUND_Sample_Load(-1, path.c_str(), 0, 0))
        return cached;
    FSOUND_SAMPLE* sample = gFMod->FSOUND_Sample_Load(-1, (name + ".ogg").c_str(), 0, 0);
    if (!sample)
        return nullptr;
    const unsigned mode = gFMod->FSOUND_Sample_GetMode(sample);
    int rate = 0;
    gFMod->FSOUND_Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr);
    const int channels = (mode & FSOUND_MONO) ? 1 : 2;
    const int bits = (mode & FSOUND_8BITS) ? 8 : 16;
    const unsigned length = gFMod->FSOUND_Sample_GetLength(sample) * unsigned(BytesPerFrame(mode));
    void* data = nullptr;
    unsigned locked = 0;
    // The cache is only a shortcut: an empty sample, a failed lock or a failed write still returns
    // the decoded sample. The size written is what the lock really gave, not the length asked for.
    if (length > 0 && gFMod->FSOUND_Sample_Lock(sample, 0, int(length), &data, nullptr, &locked, nullptr)) {
        // Written under a temporary name and renamed, so a half-written cache file is never used.
        WriteCachedSound(name, channels, rate, bits, static_cast<const uint8_t*>(data), locked);
        gFMod->FSOUND_Sample_Unlock(sample, data, nullptr, locked, 0);
    }
    return sample;
}

} // namespace Orvo
