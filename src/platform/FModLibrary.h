// A sound library of our own in the shape of the closed one the FMOD back end binds by its
// decorated names: samples decoded whole (lockable, with loop points), channels that play them,
// streams, and tracker-module songs with orders, all mixed by the one mixer. Volumes are
// 0..100 here, the range the back end's scales produce.
#pragma once

#include <set>
#include <string>

struct FSOUND_SAMPLE;
struct FSOUND_STREAM;
struct FMUSIC_MODULE;

constexpr int FSOUND_FREE = -1;
constexpr unsigned FSOUND_LOOP_OFF = 0x1;
constexpr unsigned FSOUND_LOOP_NORMAL = 0x2;
constexpr unsigned FSOUND_8BITS = 0x8;
constexpr unsigned FSOUND_16BITS = 0x10;
constexpr unsigned FSOUND_MONO = 0x20;
constexpr unsigned FSOUND_STEREO = 0x40;

signed char FSOUND_SetBufferSize(int milliseconds);
signed char FSOUND_SetHWND(void* window);
signed char FSOUND_Init(int mixRate, int maxChannels, unsigned flags);
void FSOUND_Close();
// Loads a WAV, AU, Ogg Vorbis or MP3 file, decoded to 16 bits. index -1 takes a free slot.
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name, unsigned mode, int memLength);
// length in frames; the data starts silent.
FSOUND_SAMPLE* FSOUND_Sample_Alloc(int index, int length, unsigned mode, int defaultFrequency, int defaultVolume,
                                   int defaultPan, int defaultPriority);
void FSOUND_Sample_Free(FSOUND_SAMPLE* sample);
// Offsets and lengths in bytes; the data is one block, so the second part is always empty.
signed char FSOUND_Sample_Lock(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                               unsigned* length1, unsigned* length2);
signed char FSOUND_Sample_Unlock(FSOUND_SAMPLE* sample, void* part1, void* part2, unsigned length1, unsigned length2);
// Frames; the end is the last frame of the loop.
signed char FSOUND_Sample_SetLoopPoints(FSOUND_SAMPLE* sample, int loopStart, int loopEnd);
unsigned FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample);
signed char FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan, int* priority);
unsigned FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample);
// The channel it plays on, -1 on failure. channel FSOUND_FREE takes any free channel.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
signed char FSOUND_StopSound(int channel);
signed char FSOUND_SetVolume(int channel, int volume);
signed char FSOUND_SetPaused(int channel, signed char paused);
signed char FSOUND_SetLoopMode(int channel, unsigned mode);
signed char FSOUND_IsPlaying(int channel);
FSOUND_STREAM* FSOUND_Stream_OpenFile(const char* name, unsigned mode, int memLength);
signed char FSOUND_Stream_Close(FSOUND_STREAM* stream);
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
FMUSIC_MODULE* FMUSIC_LoadSong(const char* name);
signed char FMUSIC_PlaySong(FMUSIC_MODULE* module);
signed char FMUSIC_StopSong(FMUSIC_MODULE* module);
// FSOUND_LOOP_OFF (or 0) plays once, any other value loops.
signed char FMUSIC_SetLooping(FMUSIC_MODULE* module, signed char looping);
signed char FMUSIC_SetOrder(FMUSIC_MODULE* module, int order);
signed char FMUSIC_SetPaused(FMUSIC_MODULE* module, signed char paused);
signed char FMUSIC_SetMasterVolume(FMUSIC_MODULE* module, int volume);
signed char FMUSIC_IsPlaying(FMUSIC_MODULE* module);
// Test reads of a song and a sample.
int FMUSIC_GetOrder(FMUSIC_MODULE* module);
int FMUSIC_GetMasterVolume(FMUSIC_MODULE* module);
void FSOUND_Sample_GetLoopPoints(FSOUND_SAMPLE* sample, int* loopStart, int* loopEnd);

// The library by path, and its entry points by decorated name ("_FSOUND_Init@12").
void* FModLoadLibrary(const char* path);
void FModFreeLibrary(void* library);
void* FModGetProcAddress(void* library, const char* name);

struct FModConfig {
    bool libraryPresent = true;
    bool headless = true; // from ORVO_HEADLESS
    // Calls are kept for FModTakeCallLog only when asked: a session's volume updates would pile up.
    bool logCalls = false;
    std::set<std::string> removedNames;
};
FModConfig& FModGetConfig();
// Back to the defaults; closes the library's state and frees what was left.
void FModResetConfig();
// With logCalls, the calls made since the last reset, "name(arguments)" each.
std::string FModTakeCallLog();
// Live samples, streams and songs, for leak checks.
int FModLiveObjectCount();
