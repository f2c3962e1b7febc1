#include "platform/SystemSound.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "platform/AudioMixer.h"
#include "platform/Platform.h"

namespace {

constexpr const char* kMenuCommand = "windows xp menu command.wav";

// A short soft two-note click, rising a fifth: 45 ms at 1320 Hz, then 55 ms at 1980 Hz, each
// with a quick attack and an exponential fall so that it never clicks at its edges.
std::vector<int16_t> SynthesiseMenuCommand()
{
    struct Note {
        double hz;
        int frames;
    } const notes[] = {{1320.0, kAudioMixRate * 45 / 1000}, {1980.0, kAudioMixRate * 55 / 1000}};
    const double pi = std::acos(-1.0);
    const double peak = 0.3 * 32767.0;
    std::vector<int16_t> pcm;
    for (const Note& n : notes) {
        const int attack = kAudioMixRate * 3 / 1000;
        for (int i = 0; i < n.frames; ++i) {
            const double rise = std::min(1.0, double(i) / attack);
            const double fall = std::exp(-4.0 * double(i) / n.frames) * (1.0 - double(i) / n.frames);
            const double v = peak * rise * fall * std::sin(2.0 * pi * n.hz * i / kAudioMixRate);
            pcm.push_back(int16_t(std::lround(v)));
        }
    }
    return pcm;
}

class SystemSoundVoice : public MixerVoice {
public:
    SystemSoundVoice() : mPcm(SynthesiseMenuCommand()) {}

    // Under the mixer lock.
    void Start()
    {
        mAt = 0;
        AudioMixerAddVoice(this);
    }

    void MixInto(float* mix, int frames) override
    {
        const int left = int(mPcm.size()) - mAt;
        const int n = std::min(frames, left);
        if (n > 0)
            AudioMixerAddPcm16(mix, mPcm.data() + mAt, n, 1, 1.0f, 1.0f);
        mAt += n;
        if (mAt >= int(mPcm.size()))
            AudioMixerRemoveVoice(this);
    }

private:
    std::vector<int16_t> mPcm;
    int mAt = 0;
};

struct SystemSounds {
    SystemSoundVoice voice;
    bool outputOpen = false;
    std::vector<std::string> log;
};

SystemSounds& Sounds()
{
    // Kept to the end of the process: SDL's audio thread may still mix the voice at exit.
    static SystemSounds* sounds = new SystemSounds();
    return *sounds;
}

std::string FileNameOf(const char* path)
{
    std::string name(path);
    const size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

} // namespace

bool PlaySoundA(const char* sound, void*, DWORD)
{
    if (!sound || FileNameOf(sound) != kMenuCommand)
        return false;
    SystemSounds& s = Sounds();
    std::lock_guard<std::recursive_mutex> lock(AudioMixerMutex());
    // The output stays open once a system sound has played: the desktop's sounds have no user
    // that would close it.
    if (!s.outputOpen)
        s.outputOpen = AudioMixerOpenOutput(Orvo::Platform::HeadlessRequested());
    s.voice.Start();
    s.log.push_back(sound);
    return true;
}

namespace Orvo::Platform {

std::vector<std::string> TakeSystemSoundLog()
{
    std::lock_guard<std::recursive_mutex> lock(AudioMixerMutex());
    std::vector<std::string> log;
    log.swap(Sounds().log);
    return log;
}

} // namespace Orvo::Platform
