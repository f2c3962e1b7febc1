/*
 * Loads bass.dll at run time, binds its entries by name into one counted, shared instance, and
 * plays songs through it by integer id. The BassMusicInterface constructor acquires that instance
 * and starts the device; LoadMusic then turns a file into a stream or module handle kept in
 * mMusicMap, and the play, pause and fade calls look the song up there, doing nothing for an
 * unknown id. A fade call just sets a step per update, and Update moves the volume and sends it to
 * the channel. Song calls go through gBass without a null check, so the instance must stay
 * acquired for as long as they run.
 */
#include "sound/BassMusicInterface.h"

#include "app/PakInterface.h"
#include "platform/DirectSound.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace Orvo {

namespace {

// Counts the holders of gBass: AcquireBassLibrary adds one, ReleaseBassLibrary takes one away and
// deletes the instance at zero.
std::atomic<int> gBassReferences{0};
BASS_INSTANCE* gBass = nullptr;

// Ends the process, so callers have no failure path: code after a check that leads here may take
// the library or entry as present.
[[noreturn]] void LibraryError(const std::string& text)
{
    MessageBoxA(nullptr, text.c_str(), "Error", MB_ICONERROR);
    std::exit(0);
}

// Casts the address found under name to the entry's own type, so the signature declared in the
// header must match the library's. With tested set, a missing name ends the process; without it
// the entry stays null and the caller has to check.
template <typename F>
void Bind(void* module, F& entry, const char* name, bool tested)
{
    entry = reinterpret_cast<F>(BassGetProcAddress(module, name));
    if (tested && !entry)
        LibraryError(std::string(name) + " function not found in bass.dll");
}

// Truncates toward zero rather than rounding: 0.5 gives 50 and 0.999 gives 99.
int Percent(double volume)
{
    return int(volume * 100.0);
}

} // namespace

// A library that does not load leaves mModule and the entries null and the constructor returns
// normally; AcquireBassLibrary notices through IsBound.
BASS_INSTANCE::BASS_INSTANCE(const char* libraryPath)
{
    mModule = BassLoadLibrary(libraryPath);
    if (!mModule)
        return;
    void* m = mModule;
    Bind(m, BASS_Init, "BASS_Init", true);
    Bind(m, BASS_Free, "BASS_Free", true);
    Bind(m, BASS_Stop, "BASS_Stop", true);
    Bind(m, BASS_Start, "BASS_Start", true);
    // This entry and the next three may be missing, as the two interfaces differ in them; the
    // checks after the list sort out which interface is present.
    Bind(m, BASS_SetGlobalVolumes, "BASS_SetGlobalVolumes", false);
    Bind(m, BASS_SetVolume, "BASS_SetVolume", false);
    Bind(m, BASS_SetConfig, "BASS_SetConfig", false);
    Bind(m, BASS_GetConfig, "BASS_GetConfig", false);
    Bind(m, BASS_GetVolume, "BASS_GetVolume", true);
    Bind(m, BASS_GetInfo, "BASS_GetInfo", true);
    Bind(m, BASS_GetVersion, "BASS_GetVersion", true);
    Bind(m, BASS_ChannelStop, "BASS_ChannelStop", true);
    Bind(m, BASS_ChannelPlay, "BASS_ChannelPlay", true);
    Bind(m, BASS_ChannelPause, "BASS_ChannelPause", true);
    Bind(m, BASS_ChannelSetAttributes, "BASS_ChannelSetAttributes", true);
    Bind(m, BASS_ChannelGetAttributes, "BASS_ChannelGetAttributes", true);
    Bind(m, BASS_ChannelSetPosition, "BASS_ChannelSetPosition", true);
    Bind(m, BASS_ChannelGetPosition, "BASS_ChannelGetPosition", true);
    Bind(m, BASS_ChannelIsActive, "BASS_ChannelIsActive", true);
    Bind(m, BASS_ChannelSetFlags, "BASS_ChannelSetFlags", true);
    Bind(m, BASS_ChannelSlideAttributes, "BASS_ChannelSlideAttributes", true);
    Bind(m, BASS_ChannelIsSliding, "BASS_ChannelIsSliding", true);
    Bind(m, BASS_ChannelGetLevel, "BASS_ChannelGetLevel", true);
    Bind(m, BASS_ChannelSetSync, "BASS_ChannelSetSync", true);
    Bind(m, BASS_ChannelRemoveSync, "BASS_ChannelRemoveSync", true);
    Bind(m, BASS_ChannelGetData, "BASS_ChannelGetData", true);
    Bind(m, BASS_FXSetParameters, "BASS_FXSetParameters", true);
    Bind(m, BASS_FXGetParameters, "BASS_FXGetParameters", true);
    Bind(m, BASS_ChannelSetFX, "BASS_ChannelSetFX", true);
    Bind(m, BASS_ChannelRemoveFX, "BASS_ChannelRemoveFX", true);
    Bind(m, BASS_MusicLoad, "BASS_MusicLoad", true);
    Bind(m, BASS_MusicFree, "BASS_MusicFree", true);
    Bind(m, BASS_MusicGetAttribute, "BASS_MusicGetAttribute", true);
    Bind(m, BASS_MusicSetAttribute, "BASS_MusicSetAttribute", true);
    Bind(m, BASS_StreamCreateFile, "BASS_StreamCreateFile", true);
    Bind(m, BASS_StreamFree, "BASS_StreamFree", true);
    Bind(m, BASS_MusicGetOrders, "BASS_MusicGetOrders", true);
    Bind(m, BASS_MusicGetOrderPosition, "BASS_MusicGetOrderPosition", true);
    Bind(m, BASS_SampleLoad, "BASS_SampleLoad", true);
    Bind(m, BASS_SampleFree, "BASS_SampleFree", true);
    Bind(m, BASS_SampleSetInfo, "BASS_SampleSetInfo", true);
    Bind(m, BASS_SampleGetInfo, "BASS_SampleGetInfo", true);
    Bind(m, BASS_SampleGetChannel, "BASS_SampleGetChannel", true);
    Bind(m, BASS_SampleStop, "BASS_SampleStop", true);
    Bind(m, BASS_ErrorGetCode, "BASS_ErrorGetCode", true);
    if (!BASS_SetGlobalVolumes && !BASS_SetVolume)
        LibraryError("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");
    // The presence of BASS_SetConfig alone decides which interface is in use, and later choices of
    // signature follow this flag.
    mVersion2X = BASS_SetConfig != nullptr;
    if (mVersion2X) {
        // The same names carry the 2.x signatures.
        BASS_Init2X = reinterpret_cast<decltype(BASS_Init2X)>(reinterpret_cast<void*>(BASS_Init));
        // Clearing the old pointer leaves one usable signature, so a call through the wrong one
        // meets null instead of passing mismatched arguments.
        BASS_Init = nullptr;
        BASS_MusicLoad2X = reinterpret_cast<decltype(BASS_MusicLoad2X)>(reinterpret_cast<void*>(BASS_MusicLoad));
        BASS_MusicLoad = nullptr;
        // These three are bound for 2.x alone and untested, so each may be null even there.
        Bind(m, BASS_PluginLoad, "BASS_PluginLoad", false);
        Bind(m, BASS_ChannelGetLength, "BASS_ChannelGetLength", false);
        Bind(m, BASS_ChannelPreBuf, "BASS_ChannelPreBuf", false);
    }
}

BASS_INSTANCE::~BASS_INSTANCE()
{
    if (mModule)
        BassFreeLibrary(mModule);
}

// Starts a module at a given order. Position and flags are set while the channel is stopped, and
// the final play passes false because a restart would go back to the beginning and lose the
// position.
void BASS_INSTANCE::PlayFromOrder(DWORD handle, int order, DWORD flags)
{
    BASS_ChannelStop(handle);
    // The low word names the order; bit 31 marks the position as one; sign-extended to 64 bits.
    const int32_t position = int32_t(uint32_t(order & 0xFFFF) | 0x80000000u);
    // Order 3 becomes 0x80000003 and is passed as 0xFFFFFFFF80000003.
    BASS_ChannelSetPosition(handle, QWORD(int64_t(position)));
    BASS_ChannelSetFlags(handle, flags);
    BASS_ChannelPlay(handle, false);
}

// Takes the library's own whole-number value, where SetMusicAmplify takes a fraction and scales
// it. The result is true whatever the library answers.
bool BASS_INSTANCE::SetAmplify(DWORD handle, int value)
{
    BASS_MusicSetAttribute(handle, BASS_MUSIC_ATTRIB_AMPLIFY, DWORD(value));
    return true;
}

void BASS_INSTANCE::PlayRestart(DWORD handle)
{
    BASS_ChannelPlay(handle, true);
}

void BASS_INSTANCE::PlayContinue(DWORD handle)
{
    BASS_ChannelPlay(handle, false);
}

// The flags go in first so that the playback that follows already uses them.
void BASS_INSTANCE::PlayWithFlags(DWORD handle, bool restart, DWORD flags)
{
    BASS_ChannelSetFlags(handle, flags);
    BASS_ChannelPlay(handle, restart);
}

// The first call loads the library and later ones just raise the count. Each call needs one
// matching ReleaseBassLibrary.
void AcquireBassLibrary()
{
    ++gBassReferences;
    if (!gBass)
        gBass = new BASS_INSTANCE(".\\bass.dll");
    if (!gBass->IsBound())
        LibraryError("Can't find bass.dll.");
}

// The last release deletes the instance and with it unloads the DLL, so a pointer kept from
// GetBassInstance is dead from then on.
void ReleaseBassLibrary()
{
    if (!gBass)
        return;
    if (--gBassReferences <= 0) {
        delete gBass;
        gBass = nullptr;
    }
}

// Null before the first acquire and after the last release.
BASS_INSTANCE* GetBassInstance()
{
    return gBass;
}

// Finds the size by seeking to the end, then goes back and reads everything in one call. A short
// read counts as failure; bytes may already be resized by then, so its contents mean nothing on
// false. The length is narrowed to int for PakRead, so maxBytes must not exceed what an int holds.
bool ReadWholeSoundFile(const std::string& name, std::vector<uint8_t>& bytes, long maxBytes)
{
    PakFileHandle* file = PakOpen(name.c_str(), "rb");
    if (!file)
        return false;
    long length = -1;
    if (PakSeek(file, 0, SEEK_END) == 0)
        length = PakTell(file);
    bool ok = length > 0 && length <= maxBytes && PakSeek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(length));
        ok = PakRead(bytes.data(), 1, int(length), file) == int(length);
    }
    PakClose(file);
    return ok;
}

BassMusicInterface::BassMusicInterface(HWND window)
{
    AcquireBassLibrary();
    BASS_INSTANCE* bass = gBass;
    // The library's start-up sets the system volume; the player's level is kept across it.
    const DWORD waveOut = WaveOutGetVolumeControl();
    // The 2.x start names device 1, the older one passes -1 for the default device; both ask for
    // 44100 Hz. The 2.x buffer is set to 2000 milliseconds.
    if (bass->mVersion2X) {
        bass->BASS_Init2X(1, 44100, 0, window, nullptr);
        bass->BASS_SetConfig(BASS_CONFIG_BUFFER, 2000);
    } else {
        bass->BASS_Init(-1, 44100, 0, window);
    }
    WaveOutSetVolumeControl(waveOut);
    bass->BASS_Start();
    mMaxMusicVolume = 40;
    // Modules are loaded looping on both interfaces; volume ramping is added for 2.x.
    mMusicLoadFlags = bass->mVersion2X ? BASS_MUSIC_RAMP | BASS_SAMPLE_LOOP : BASS_SAMPLE_LOOP;
}

// Songs still loaded are not freed one by one, as BASS_Free releases their handles. It runs before
// mMusicMap is destroyed, so no stream is left reading a song's bytes when they go.
BassMusicInterface::~BassMusicInterface()
{
    if (gBass) {
        gBass->BASS_Stop();
        gBass->BASS_Free();
    }
    ReleaseBassLibrary();
}

// The pointer stays good until that song is unloaded, since adding or erasing other map entries
// does not move it.
BassSong* BassMusicInterface::Find(int songId)
{
    auto it = mMusicMap.find(songId);
    return it == mMusicMap.end() ? nullptr : &it->second;
}

const BassSong* BassMusicInterface::GetSong(int songId) const
{
    auto it = mMusicMap.find(songId);
    return it == mMusicMap.end() ? nullptr : &it->second;
}

// The -1 and -101 tell the library to leave frequency and pan as they are. Changing mVolume alone
// is not heard until this runs.
void BassMusicInterface::SetChannelVolume(const BassSong& song)
{
    gBass->BASS_ChannelSetAttributes(song.Handle(), -1, Percent(song.mVolume), -101);
}

// The file is read before the id is looked up, so a missing, empty or too large file gives false
// even for an id already loaded. The lower-cased extension picks the kind: "Theme.OGG" becomes a
// stream, while a name without a dot goes to the module loader.
bool BassMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    std::string extension;
    const size_t dot = fileName.rfind('.');
    if (dot != std::string::npos)
        for (char c : fileName.substr(dot + 1))
            extension.push_back(char(std::tolower(static_cast<unsigned char>(c))));

    std::vector<uint8_t> data;
    if (!ReadWholeSoundFile(fileName, data, kMaxMusicFileBytes))
        return false;
    if (mMusicMap.count(songId))
        return true; // the song already there stays

    BassSong song;
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        // The bytes move into the song before the stream is made on them. Moving the song into the
        // map later keeps the vector's buffer at the same address; a copy would leave the stream
        // pointing at freed memory.
        song.mData = std::move(data);
        song.mHStream = gBass->BASS_StreamCreateFile(1, song.mData.data(), 0, song.mData.size(), 0);
        if (!song.mHStream)
            return false;
    } else {
        // Module bytes stay in the local vector and are freed on return, so the library must be
        // done with them once the load call ends.
        if (gBass->mVersion2X)
            song.mHMusic = gBass->BASS_MusicLoad2X(1, data.data(), 0, DWORD(data.size()), mMusicLoadFlags, 0);
        else
            song.mHMusic = gBass->BASS_MusicLoad(1, data.data(), 0, DWORD(data.size()), mMusicLoadFlags);
        if (!song.mHMusic)
            return false;
    }
    mMusicMap.emplace(songId, std::move(song));
    return true;
}

// For a stream, offset -1 goes on from the current position, 0 restarts, and a larger value
// restarts and then jumps to that byte. The jump comes after the play call because the restart
// would undo it.
void BassMusicInterface::PlayStream(const BassSong& song, int offset, bool looping)
{
    gBass->BASS_ChannelSetFlags(song.mHStream, looping ? BASS_SAMPLE_LOOP : 0);
    gBass->BASS_ChannelPlay(song.mHStream, offset != -1);
    if (offset > 0)
        gBass->BASS_ChannelSetPosition(song.mHStream, QWORD(offset));
}

void BassMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    BassSong* song = Find(songId);
    if (!song)
        return;
    // Starts at the full volume the cap allows and drops a fade still running, which Update would
    // otherwise carry on.
    song->mVolume = song->mVolumeCap;
    song->mStopOnFade = noLoop;
    song->mVolumeAdd = 0.0;
    SetChannelVolume(*song);
    gBass->BASS_ChannelStop(song->Handle());
    const bool looping = !noLoop;
    if (song->mHMusic) {
        DWORD flags = gBass->mVersion2X ? BASS_MUSIC_POSRESET | BASS_MUSIC_RAMP : 0;
        if (looping)
            flags |= BASS_SAMPLE_LOOP;
        gBass->PlayFromOrder(song->mHMusic, offset, flags);
    } else {
        PlayStream(*song, offset, looping);
    }
}

// Zeroing mVolume makes a later FadeIn climb from silence. The entry and its handle stay, so the
// song can be played again without loading.
void BassMusicInterface::StopMusic(int songId)
{
    if (BassSong* song = Find(songId)) {
        song->mVolume = 0.0;
        gBass->BASS_ChannelStop(song->Handle());
    }
}

// mVolume is kept, so ResumeMusic, which passes false for restart, goes on at the same loudness
// and from the same place.
void BassMusicInterface::PauseMusic(int songId)
{
    if (BassSong* song = Find(songId))
        gBass->BASS_ChannelPause(song->Handle());
}

void BassMusicInterface::ResumeMusic(int songId)
{
    if (BassSong* song = Find(songId))
        gBass->BASS_ChannelPlay(song->Handle(), false);
}

void BassMusicInterface::StopAllMusic()
{
    for (auto& [id, song] : mMusicMap) {
        song.mVolume = 0.0;
        gBass->BASS_ChannelStop(song.Handle());
    }
}

// Frees the library's side alone: the handles in song stay set, so the caller must drop the entry
// straight after.
void BassMusicInterface::FreeSong(BassSong& song)
{
    if (song.mHStream)
        gBass->BASS_StreamFree(song.mHStream);
    else
        gBass->BASS_MusicFree(song.mHMusic);
}

void BassMusicInterface::UnloadMusic(int songId)
{
    BassSong* song = Find(songId);
    if (!song)
        return;
    // The handle is freed before the erase because the erase destroys mData, which a live stream
    // may still be reading. The song pointer dangles afterwards.
    StopMusic(songId);
    FreeSong(*song);
    mMusicMap.erase(songId);
}

void BassMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    for (auto& [id, song] : mMusicMap)
        FreeSong(song);
    // Clearing comes last, as it destroys the bytes behind the streams.
    mMusicMap.clear();
}

void BassMusicInterface::PauseAllMusic()
{
    for (auto& [id, song] : mMusicMap)
        if (gBass->BASS_ChannelIsActive(song.Handle()) == BASS_ACTIVE_PLAYING)
            gBass->BASS_ChannelPause(song.Handle());
}

// Goes by the library's paused state, so it also restarts a song that was paused singly through
// PauseMusic.
void BassMusicInterface::ResumeAllMusic()
{
    for (auto& [id, song] : mMusicMap)
        if (gBass->BASS_ChannelIsActive(song.Handle()) == BASS_ACTIVE_PAUSED)
            gBass->BASS_ChannelPlay(song.Handle(), false);
}

// Begins from the song's present mVolume, not from zero: a new or stopped song rises from silence,
// and one caught in a fade-out turns round where it is. At speed 0.002 with a cap of 1.0, the full
// climb takes about 500 calls of Update.
void BassMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    BassSong* song = Find(songId);
    if (!song)
        return;
    song->mVolumeAdd = speed;
    song->mStopOnFade = noLoop;
    gBass->BASS_ChannelStop(song->Handle());
    SetChannelVolume(*song);
    const bool looping = !noLoop;
    if (song->mHMusic) {
        // For a module -1 means from the beginning, while PlayStream takes it as going on from
        // where the stream stands.
        if (offset == -1) {
            gBass->BASS_ChannelPlay(song->mHMusic, true);
        } else {
            DWORD flags = gBass->mVersion2X ? BASS_MUSIC_RAMP : 0;
            if (looping)
                flags |= BASS_SAMPLE_LOOP;
            gBass->PlayFromOrder(song->mHMusic, offset, flags);
        }
    } else {
        PlayStream(*song, offset, looping);
    }
}

// Sets the downward step and leaves the lowering to Update; from 1.0 at speed 0.004 that takes
// about 250 calls. A song already at zero gets no new step.
void BassMusicInterface::FadeOut(int songId, bool stopWhenDone, double speed)
{
    BassSong* song = Find(songId);
    if (!song)
        return;
    if (song->mVolume != 0.0)
        song->mVolumeAdd = -speed;
    song->mStopOnFade = stopWhenDone;
}

// Here songs at zero get the step too: the next Update takes them below zero, clamps them and, if
// asked, stops their channels.
void BassMusicInterface::FadeOutAll(bool stopWhenDone, double speed)
{
    for (auto& [id, song] : mMusicMap) {
        song.mStopOnFade = stopWhenDone;
        song.mVolumeAdd = -speed;
    }
}

// A fade in progress is not ended; the next Update goes on from this value.
void BassMusicInterface::SetSongVolume(int songId, double volume)
{
    if (BassSong* song = Find(songId)) {
        song->mVolume = volume;
        SetChannelVolume(*song);
    }
}

// Lowers the current volume to the new cap but does not raise it: at volume 0.8 a cap of 0.5 gives
// 0.5, and a later cap of 1.0 leaves it there.
void BassMusicInterface::SetSongMaxVolume(int songId, double maxVolume)
{
    if (BassSong* song = Find(songId)) {
        song->mVolumeCap = maxVolume;
        song->mVolume = std::min(maxVolume, song->mVolume);
        SetChannelVolume(*song);
    }
}

// A paused or unknown song counts as not playing.
bool BassMusicInterface::IsPlaying(int songId)
{
    BassSong* song = Find(songId);
    return song && gBass->BASS_ChannelIsActive(song->Handle()) == BASS_ACTIVE_PLAYING;
}

void BassMusicInterface::SetVolume(double volume)
{
    if (gBass->mVersion2X) {
        // Negative input is raised to 0 before the cast, since the unsigned DWORD would turn it
        // into a huge number.
        const DWORD n = DWORD(std::max(0, Percent(volume)));
        gBass->BASS_SetConfig(BASS_CONFIG_GVOL_MUSIC, n);
        gBass->BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, n);
    } else {
        // The older interface is scaled to mMaxMusicVolume: at 40, a volume of 0.5 sets 20.
        const int m = int(double(mMaxMusicVolume) * volume);
        gBass->BASS_SetGlobalVolumes(m, m, m);
    }
}

// The amplification is a fraction sent as whole percents, so 0.5 sets 50.
void BassMusicInterface::SetMusicAmplify(int songId, double amplify)
{
    if (BassSong* song = Find(songId))
        gBass->BASS_MusicSetAttribute(song->Handle(), BASS_MUSIC_ATTRIB_AMPLIFY, DWORD(Percent(amplify)));
}

// Advances each running fade by one step, so the length of a fade depends on how often this is
// called. A step of zero marks a song without a fade and skips it.
void BassMusicInterface::Update()
{
    for (auto& [id, song] : mMusicMap) {
        if (song.mVolumeAdd == 0.0)
            continue;
        song.mVolume += song.mVolumeAdd;
        // Both limits are tested strictly, so a fade ends when it passes them: 0.999 plus 0.002 is
        // cut back to a cap of 1.0, and 0.003 minus 0.004 becomes 0. A volume landing exactly on a
        // limit takes one more step.
        if (song.mVolume > song.mVolumeCap) {
            song.mVolume = song.mVolumeCap;
            song.mVolumeAdd = 0.0;
        } else if (song.mVolume < 0.0) {
            song.mVolume = 0.0;
            song.mVolumeAdd = 0.0;
            // Reached just at the silent end, so a fade-in never stops its song here.
            if (song.mStopOnFade)
                gBass->BASS_ChannelStop(song.Handle());
        }
        SetChannelVolume(song);
    }
}

// Returns -1 for an unknown id.
int BassMusicInterface::GetOrderPosition(int songId)
{
    BassSong* song = Find(songId);
    return song ? int(gBass->BASS_MusicGetOrderPosition(song->Handle())) : -1;
}

} // namespace Orvo
