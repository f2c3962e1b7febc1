// A music library of our own in the shape of the closed one the music back end binds by name:
// the library is "loaded" by path, its entry points are looked up by name, and both of its
// programming interfaces (1.x and 2.x) exist, told apart by which names are present. Streams
// (WAV, AU, Ogg Vorbis, MP3, even a tracker module: the content decides, not the name), tracker
// modules as music with orders, and samples
// play through the one mixer. Only what a game needs is here, with the library's handles,
// flags, attribute ranges and error codes.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <set>
#include <string>

using QWORD = uint64_t;
using HMUSIC = DWORD;
using HSTREAM = DWORD;
using HSAMPLE = DWORD;
using HCHANNEL = DWORD;
using HSYNC = DWORD;
using HFX = DWORD;
using HPLUGIN = DWORD;
struct GUID;

constexpr DWORD BASS_SAMPLE_8BITS = 1;
constexpr DWORD BASS_SAMPLE_MONO = 2;
constexpr DWORD BASS_SAMPLE_LOOP = 4;
constexpr DWORD BASS_MUSIC_RAMP = 0x200;
constexpr DWORD BASS_MUSIC_POSRESET = 0x8000;
// A position whose bit 31 is set names an order (low 16 bits) and a row (bits 16 to 30).
constexpr QWORD BASS_MUSIC_ORDERPOSITION = 0x80000000u;

constexpr DWORD BASS_ACTIVE_STOPPED = 0;
constexpr DWORD BASS_ACTIVE_PLAYING = 1;
constexpr DWORD BASS_ACTIVE_STALLED = 2;
constexpr DWORD BASS_ACTIVE_PAUSED = 3;

constexpr DWORD BASS_CONFIG_BUFFER = 0;
constexpr DWORD BASS_CONFIG_GVOL_SAMPLE = 4;
constexpr DWORD BASS_CONFIG_GVOL_STREAM = 5;
constexpr DWORD BASS_CONFIG_GVOL_MUSIC = 6;

constexpr DWORD BASS_MUSIC_ATTRIB_AMPLIFY = 0;
constexpr DWORD BASS_SYNC_END = 2;

constexpr int BASS_OK = 0;
constexpr int BASS_ERROR_MEM = 1;
constexpr int BASS_ERROR_FILEOPEN = 2;
constexpr int BASS_ERROR_HANDLE = 5;
constexpr int BASS_ERROR_POSITION = 7;
constexpr int BASS_ERROR_INIT = 8;
constexpr int BASS_ERROR_ALREADY = 14;
constexpr int BASS_ERROR_ILLTYPE = 19;
constexpr int BASS_ERROR_ILLPARAM = 20;
constexpr int BASS_ERROR_NOCHAN = 21;
constexpr int BASS_ERROR_NOFX = 34;
constexpr int BASS_ERROR_NOTAVAIL = 37;
constexpr int BASS_ERROR_FILEFORM = 41;

struct BASS_INFO {
    DWORD size;
    DWORD flags;
    DWORD hwsize, hwfree, freesam, free3d, minrate, maxrate;
    BOOL eax;
    DWORD minbuf, dsver, latency, initflags, speakers, driver;
};

struct BASS_SAMPLE {
    DWORD freq;
    DWORD volume; // 0..100
    int pan;      // -100..100
    DWORD flags;
    DWORD length; // bytes
    DWORD max;
};

using SYNCPROC = void(HSYNC handle, DWORD channel, DWORD data, void* user);

// The entry points. Where the two interfaces differ the 2.x form is named *2 and the 1.x form
// *1; lookup by name hands out the one of the interface in force.
BOOL BASS_Init1(int device, DWORD freq, DWORD flags, HWND window);
BOOL BASS_Init2(int device, DWORD freq, DWORD flags, HWND window, const GUID* clsid);
BOOL BASS_Free();
BOOL BASS_Stop();
BOOL BASS_Start();
void BASS_SetGlobalVolumes(int music, int sample, int stream);
BOOL BASS_SetVolume(DWORD volume);
DWORD BASS_GetVolume();
BOOL BASS_SetConfig(DWORD option, DWORD value);
DWORD BASS_GetConfig(DWORD option);
BOOL BASS_GetInfo(BASS_INFO* info);
DWORD BASS_GetVersion();
BOOL BASS_ChannelStop(DWORD handle);
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart);
BOOL BASS_ChannelPause(DWORD handle);
// freq -1, volume -1 and pan -101 leave that attribute as it is.
BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan);
BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan);
BOOL BASS_ChannelSetPosition(DWORD handle, QWORD position);
QWORD BASS_ChannelGetPosition(DWORD handle);
DWORD BASS_ChannelIsActive(DWORD handle);
BOOL BASS_ChannelSetFlags(DWORD handle, DWORD flags);
BOOL BASS_ChannelSlideAttributes(DWORD handle, int freq, int volume, int pan, DWORD milliseconds);
DWORD BASS_ChannelIsSliding(DWORD handle);
DWORD BASS_ChannelGetLevel(DWORD handle);
HSYNC BASS_ChannelSetSync(DWORD handle, DWORD type, QWORD param, SYNCPROC* proc, void* user);
BOOL BASS_ChannelRemoveSync(DWORD handle, HSYNC sync);
DWORD BASS_ChannelGetData(DWORD handle, void* buffer, DWORD length);
BOOL BASS_FXSetParameters(HFX fx, const void* parameters);
BOOL BASS_FXGetParameters(HFX fx, void* parameters);
HFX BASS_ChannelSetFX(DWORD handle, DWORD type, int priority);
BOOL BASS_ChannelRemoveFX(DWORD handle, HFX fx);
HMUSIC BASS_MusicLoad1(BOOL memory, const void* file, DWORD offset, DWORD length, DWORD flags);
HMUSIC BASS_MusicLoad2(BOOL memory, const void* file, QWORD offset, DWORD length, DWORD flags, DWORD freq);
BOOL BASS_MusicFree(HMUSIC handle);
DWORD BASS_MusicGetAttribute(HMUSIC handle, DWORD attribute);
BOOL BASS_MusicSetAttribute(HMUSIC handle, DWORD attribute, DWORD value);
// With memory true the block is used where it is and must outlive the stream.
HSTREAM BASS_StreamCreateFile(BOOL memory, const void* file, QWORD offset, QWORD length, DWORD flags);
BOOL BASS_StreamFree(HSTREAM handle);
DWORD BASS_MusicGetOrders(HMUSIC handle);
// The order in the low word, the row in the high word; -1 for a handle that is no module.
DWORD BASS_MusicGetOrderPosition(HMUSIC handle);
HSAMPLE BASS_SampleLoad(BOOL memory, const void* file, QWORD offset, DWORD length, DWORD max, DWORD flags);
BOOL BASS_SampleFree(HSAMPLE handle);
BOOL BASS_SampleSetInfo(HSAMPLE handle, const BASS_SAMPLE* info);
BOOL BASS_SampleGetInfo(HSAMPLE handle, BASS_SAMPLE* info);
HCHANNEL BASS_SampleGetChannel(HSAMPLE handle, BOOL onlyNew);
BOOL BASS_SampleStop(HSAMPLE handle);
int BASS_ErrorGetCode();
HPLUGIN BASS_PluginLoad(const char* file, DWORD flags);
QWORD BASS_ChannelGetLength(DWORD handle);
BOOL BASS_ChannelPreBuf(DWORD handle, DWORD length);

// The library as a module: null when it is missing (or the test switch removed it).
void* BassLoadLibrary(const char* path);
void BassFreeLibrary(void* library);
// An entry point by name; null for names the interface in force lacks or the switch removed.
void* BassGetProcAddress(void* library, const char* name);

struct BassConfig {
    bool libraryPresent = true;
    int interfaceVersion = 2; // 1 or 2
    bool headless = true;     // from ORVO_HEADLESS
    // Calls are kept for BassTakeCallLog only when asked: a session's volume updates would pile up.
    bool logCalls = false;
    std::set<std::string> removedNames;
};
BassConfig& BassGetConfig();
// Back to the defaults; frees every stream, module and sample left behind.
void BassResetConfig();
// With logCalls, the calls made since the last reset, "name(arguments)" each, for tests of call order.
std::string BassTakeCallLog();
// Live streams, modules, samples and sample channels, for leak checks.
int BassLiveHandleCount();
