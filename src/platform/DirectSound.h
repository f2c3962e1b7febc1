// A DirectSound of our own: buffers are memory blocks, and one mixer adds every playing
// secondary buffer into 44100 Hz 16-bit stereo. With a desktop the mix feeds an SDL2 audio
// device (SDL's audio thread pulls it); headless nothing is heard and tests pull frames with
// DirectSoundMix, so every mixed frame is deterministic. Only what the sound manager uses is here,
// in DirectSound's shapes and with its result codes.
#pragma once

#include "platform/DXResult.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string>

struct GUID;

constexpr WORD WAVE_FORMAT_PCM = 1;

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

// dwSize is 20, the size the 32-bit headers give; sizeof(DSBUFFERDESC) is accepted too.
struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    WAVEFORMATEX* lpwfxFormat;
};
constexpr DWORD kDSBufferDescSize = 20;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x00000008;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;

constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;

constexpr DWORD DSBPLAY_LOOPING = 1;
constexpr DWORD DSBSTATUS_PLAYING = 1;
constexpr DWORD DSBSTATUS_LOOPING = 4;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 2;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 100000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

class IDirectSoundBuffer {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // Play and write cursors in bytes; both are the play position here.
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
                         DWORD flags) = 0;
    // Starts from the current position; reserved and priority must be 0.
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    // Primary buffer only: the format of the mix.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    // Hundredths of a decibel, -10000 (silent) to 0.
    virtual HRESULT SetVolume(LONG volume) = 0;
    // Hundredths of a decibel taken off one side: -10000 right silent .. 10000 left silent.
    virtual HRESULT SetPan(LONG pan) = 0;
    // 100 .. 100000 Hz; 0 goes back to the format's rate.
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;

protected:
    ~IDirectSoundBuffer() = default;
};

class IDirectSound {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** out, void* outer) = 0;
    // A new buffer on the same sample memory, stopped at position 0, with the source's
    // format, frequency, volume and pan.
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** out) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;

protected:
    ~IDirectSound() = default;
};

HRESULT DirectSoundCreate(GUID* device, IDirectSound** out, void* outer);
using DirectSoundCreateProc = HRESULT (*)(GUID*, IDirectSound**, void*);
// "DirectSoundCreate"; null for any other name, and while the test switch removes the library.
void* DirectSoundGetProcAddress(const char* name);

// The system wave-out volume control: one unsigned value 0..65535 (65535 at start). It scales
// the mix as a last step.
DWORD WaveOutGetVolumeControl();
void WaveOutSetVolumeControl(DWORD value);

// ---- Mixing, configuration and test controls ----------------------------------------------

constexpr int kDirectSoundMixRate = 44100;

// The gain of a DirectSound volume (hundredths of a decibel); 0 at -10000 and below.
float DirectSoundVolumeGain(LONG volume);
// Left and right gains of a DirectSound pan.
void DirectSoundPanGains(LONG pan, float* left, float* right);

// Mixes the next frames of every playing buffer (interleaved stereo, 16 bits) and advances
// them. Headless this is the only way sound advances; with a device SDL's thread calls it.
void DirectSoundMix(int16_t* out, int frames);

struct DirectSoundConfig {
    bool headless = true;     // no audio device: sound advances only through DirectSoundMix
    bool libraryPresent = true; // false: DirectSoundGetProcAddress finds nothing
};
// Starts from the environment: ORVO_HEADLESS.
DirectSoundConfig& DirectSoundGetConfig();
// Back to the environment's defaults, failures and counts cleared, wave-out volume 65535.
void DirectSoundResetConfig();

// Makes calls fail: the call named ("DirectSoundCreate", "SetCooperativeLevel",
// "CreateSoundBuffer", "DuplicateSoundBuffer", "Lock", "Unlock", "Play", "Stop", "SetVolume",
// "SetPan", "SetFrequency", "GetFrequency", "GetStatus", "SetFormat", "SetCurrentPosition",
// "GetCurrentPosition") lets `skip` calls pass, then returns `result` for `count` calls (-1:
// for ever).
void DirectSoundFailCall(const std::string& call, HRESULT result, int skip = 0, int count = 1);
void DirectSoundClearFailures();
int DirectSoundCallCount(const std::string& call);
// Live objects (device objects and buffers), for leak checks.
int DirectSoundLiveObjectCount();
// Whether an audio device is open (a desktop run with at least one device object).
bool DirectSoundHasOutputDevice();
