/*
 * Streams Ogg Vorbis songs from memory through one looping DirectSound ring buffer per song.
 * LoadMusic reads the whole file, opens the decoder and creates the ring; starting a song seeks
 * the decoder, fills the ring and sets it playing. From then on Service measures how far the play
 * cursor has moved and Fill decodes into the space that became free. Update drives this and also
 * steps the fades, so it must be called more often than the ring takes to play through. The
 * Channel methods switch a song between stopped, playing and paused, servicing it first where they
 * need its current position.
 */
#include "sound/VorbisMusicInterface.h"

#include "app/PakInterface.h"
#include "platform/DirectSound.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Orvo {

namespace {

using Bytes = unsigned long;
using Frames = long long;

// A whole music file in memory, which the decoder reads in place.
struct MemoryFile {
    std::vector<char> bytes;
    // Stays within 0 and bytes.size(), which MemoryRead relies on for its subtraction.
    size_t position = 0;
};

} // namespace

// One loaded song with its decoder, ring and fade state. The decoder keeps the address of the file
// member, so a Song must not be copied or moved in memory; it lives behind a unique_ptr.
struct VorbisMusicInterface::Song {
    Song() { std::memset(&vorbis, 0, sizeof vorbis); }
    // The body runs before the members are destroyed, so the file bytes still exist while ov_clear
    // closes the decoder.
    ~Song()
    {
        if (buffer)
            buffer->Release();
        if (vorbisOpen)
            ov_clear(&vorbis);
    }
    Song(const Song&) = delete;
    Song& operator=(const Song&) = delete;

    MemoryFile file;
    OggVorbis_File vorbis;
    bool vorbisOpen = false;
    int channels = 0;
    unsigned long blockAlign = 0;
    // Above zero for any song that loaded, so it can be used as a modulus.
    long long totalFrames = 0;

    IDirectSoundBuffer* buffer = nullptr;
    unsigned long ringBytes = 0;
    Activity activity = Activity::Stopped;
    bool looping = false;
    // Cursor at the last Service; the distance from it to the current one is what has been played
    // since.
    DWORD lastPlayCursor = 0;
    unsigned long queued = 0; // bytes written ahead of the play cursor
    unsigned long writeOffset = 0;
    long long decodeFrame = 0; // the decoder's position
    bool decodeEnded = false;  // no more sound to decode: silence follows
    unsigned long tailBytes = 0; // once ended, the real sound still queued
    long long resumeFrame = 0;   // where a stopped song continues

    double volume = 0.0;
    // Added to the volume by each Update; zero means no fade is running.
    double volumeStep = 0.0;
    double maxVolume = 1.0;
    bool stopWhenFaded = false;
};

namespace {

size_t MemoryRead(void* out, size_t size, size_t count, void* source)
{
    auto* file = static_cast<MemoryFile*>(source);
    if (size == 0 || count == 0)
        return 0;
    size_t left = file->bytes.size() - file->position;
    // Whole items only. At the end of the file this gives 0, which the decoder takes as end of
    // data.
    size_t n = std::min(count, left / size);
    std::memcpy(out, file->bytes.data() + file->position, n * size);
    file->position += n * size;
    return n;
}

// Refuses targets outside the file and then leaves the position alone. Seeking exactly to the end
// is allowed, since vorbisfile does that to learn the length.
int MemorySeek(void* source, ogg_int64_t offset, int origin)
{
    auto* file = static_cast<MemoryFile*>(source);
    ogg_int64_t base = origin == SEEK_SET ? 0
                       : origin == SEEK_CUR ? ogg_int64_t(file->position)
                       : origin == SEEK_END ? ogg_int64_t(file->bytes.size())
                                            : -1;
    if (base < 0)
        return -1;
    ogg_int64_t target = base + offset;
    if (target < 0 || target > ogg_int64_t(file->bytes.size()))
        return -1;
    file->position = size_t(target);
    return 0;
}

long MemoryTell(void* source)
{
    return long(static_cast<MemoryFile*>(source)->position);
}

// Lowers ASCII letters only, so the locale plays no part: "Theme.OGG" gives "ogg", and a name
// without a dot gives an empty string.
std::string LowerExtension(const std::string& fileName)
{
    size_t dot = fileName.rfind('.');
    if (dot == std::string::npos)
        return "";
    std::string ext = fileName.substr(dot + 1);
    for (char& c : ext)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return ext;
}

// Volumes reach the channel as whole percents, truncated toward zero.
int Percent(double volume)
{
    // Written as a negation so that NaN also ends up as 0. Truncation shows in values like 0.29,
    // whose product is just under 29 and gives 28.
    if (!(volume > 0.0))
        return 0;
    return volume >= 1.0 ? 100 : int(volume * 100);
}

// DirectSound wants attenuation in hundredths of a decibel: gain 1.0 gives 0 and 0.5 gives -602.
// Zero has no logarithm and maps to the minimum.
LONG HundredthsOfDecibel(double gain)
{
    if (!(gain > 0.0))
        return DSBVOLUME_MIN;
    double db = std::round(2000.0 * std::log10(gain));
    return LONG(std::clamp(db, double(DSBVOLUME_MIN), double(DSBVOLUME_MAX)));
}

// Chained files may change format midway; a stream keeps the format it opened with.
constexpr int kMaxHolesInARow = 64;

} // namespace

VorbisMusicInterface::VorbisMusicInterface(HWND window)
{
    (void)window;
    auto create = reinterpret_cast<DirectSoundCreateProc>(DirectSoundGetProcAddress("DirectSoundCreate"));
    IDirectSound* sound = nullptr;
    // mSound is assigned only on success; LoadMusic refuses to load without it.
    if (create && SUCCEEDED(create(nullptr, &sound, nullptr)))
        mSound = sound;
}

VorbisMusicInterface::~VorbisMusicInterface()
{
    // The songs' buffers are released before the DirectSound object that created them.
    mSongs.clear();
    if (mSound)
        mSound->Release();
}

VorbisMusicInterface::Song* VorbisMusicInterface::Find(int songId)
{
    auto it = mSongs.find(songId);
    return it == mSongs.end() ? nullptr : it->second.get();
}

bool VorbisMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    if (!mSound)
        return false;
    const std::string ext = LowerExtension(fileName);
    PakFileHandle* file = PakOpen(fileName.c_str(), "rb");
    if (!file)
        return false;
    auto song = std::make_unique<Song>();
    // Stays -1 if the seek fails, which the range test below rejects together with empty and
    // oversized files.
    long length = -1;
    if (PakSeek(file, 0, SEEK_END) == 0)
        length = PakTell(file);
    bool read = length > 0 && length <= kMaxMusicFileBytes && PakSeek(file, 0, SEEK_SET) == 0;
    if (read) {
        song->file.bytes.resize(size_t(length));
        read = PakRead(song->file.bytes.data(), 1, int(length), file) == int(length);
    }
    // Closed before the checks, so the early returns below have no file to clean up.
    PakClose(file);
    // Tracker modules have no player here.
    if (!read || (ext != "ogg" && ext != "wav" && ext != "mp3"))
        return false;

    // No close callback: the bytes belong to the Song. The extension was only a first filter, and
    // content that is not Vorbis fails to open here.
    ov_callbacks callbacks{&MemoryRead, &MemorySeek, nullptr, &MemoryTell};
    if (ov_open_callbacks(&song->file, &song->vorbis, nullptr, 0, callbacks) != 0)
        return false;
    // Set only after a successful open, so the destructor knows there is a decoder to clear.
    song->vorbisOpen = true;
    vorbis_info* info = ov_info(&song->vorbis, -1);
    if (!info || (info->channels != 1 && info->channels != 2) || info->rate < long(DSBFREQUENCY_MIN) ||
        info->rate > long(DSBFREQUENCY_MAX))
        return false;
    // Zero or an error code is refused, because ChannelStop later divides by this total.
    song->totalFrames = ov_pcm_total(&song->vorbis, -1);
    if (song->totalFrames <= 0)
        return false;
    song->channels = info->channels;
    // Two bytes per sample, matching the 16-bit output that Decode asks for.
    song->blockAlign = Bytes(info->channels) * 2;
    // Counted in frames and then multiplied, so that the ring holds whole frames.
    unsigned long frames = std::max(1UL, Bytes(info->rate) * kStreamMilliseconds / 1000);
    song->ringBytes = std::max(frames * song->blockAlign, Bytes(DSBSIZE_MIN));

    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(info->channels);
    format.nSamplesPerSec = DWORD(info->rate);
    format.wBitsPerSample = 16;
    format.nBlockAlign = WORD(song->blockAlign);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    DSBUFFERDESC desc{};
    desc.dwSize = kDSBufferDescSize;
    // Volume control is needed by ApplyVolume, and global focus keeps the music audible when
    // another window is active.
    desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_LOCSOFTWARE;
    desc.dwBufferBytes = DWORD(song->ringBytes);
    desc.lpwfxFormat = &format;
    if (FAILED(mSound->CreateSoundBuffer(&desc, &song->buffer, nullptr)))
        return false;

    // A second load under a taken id keeps the first song; the new one is dropped, not leaked.
    if (mSongs.count(songId) == 0) {
        mSongs[songId] = std::move(song);
        // A new song has volume 0, so its buffer is silent until a play, a fade or SetSongVolume
        // raises it.
        ApplyVolume(*mSongs[songId]);
    }
    return true;
}

// Multiplies the song's whole percent by the global one: 0.5 with a global 80 gives gain 0.4, set
// as -796.
void VorbisMusicInterface::ApplyVolume(Song& song)
{
    double gain = Percent(song.volume) / 100.0 * (mGlobalVolume / 100.0);
    song.buffer->SetVolume(HundredthsOfDecibel(gain));
}

// Fills all of out and returns how many bytes are real sound; the rest is zeroed, which is silence
// in signed 16-bit. At the end of a looping song it rewinds and carries on in the same call.
unsigned long VorbisMusicInterface::Decode(Song& song, char* out, unsigned long bytes)
{
    unsigned long got = 0;
    bool justRewound = false;
    int holes = 0;
    while (got < bytes && !song.decodeEnded) {
        int section = 0;
        int want = int(std::min<unsigned long>(bytes - got, 16384));
        // Little-endian, 2-byte, signed samples, as the ring's format requires.
        long n = ov_read(&song.vorbis, out + got, want, 0, 2, 1, &section);
        // A hole is a recoverable gap in the data and is skipped. After more than kMaxHolesInARow
        // of them the negative result falls through and ends the song.
        if (n == OV_HOLE && ++holes <= kMaxHolesInARow)
            continue;
        if (n == 0 && song.looping && !justRewound) {
            // A song that decodes to nothing after a rewind ends instead of spinning.
            justRewound = true;
            song.decodeFrame = 0;
            if (ov_pcm_seek(&song.vorbis, 0) == 0)
                continue;
        }
        vorbis_info* info = n > 0 ? ov_info(&song.vorbis, section) : nullptr;
        // Ends on a decoder error, on end of data that was not rewound, and on a chained section
        // with another channel count, which would not fit the ring's frames.
        if (!info || info->channels != song.channels || n % long(song.blockAlign) != 0) {
            song.decodeEnded = true;
            break;
        }
        holes = 0;
        justRewound = false;
        got += Bytes(n);
        song.decodeFrame += n / long(song.blockAlign);
    }
    std::memset(out + got, 0, bytes - got);
    return got;
}

void VorbisMusicInterface::Fill(Song& song)
{
    unsigned long free = song.ringBytes - song.queued;
    // The play cursor may stand inside a frame, so the space is rounded down to whole frames: a
    // ring of 1000 with 398 queued and 4-byte frames gives 600, not 602.
    free -= free % song.blockAlign;
    if (free == 0)
        return;
    void* part1 = nullptr;
    void* part2 = nullptr;
    DWORD bytes1 = 0, bytes2 = 0;
    // The free range may wrap past the end of the ring, hence two parts. If the lock fails nothing
    // has changed, and the next Service tries again.
    if (FAILED(song.buffer->Lock(DWORD(song.writeOffset), DWORD(free), &part1, &bytes1, &part2, &bytes2, 0)))
        return;
    const bool wasEnded = song.decodeEnded;
    unsigned long real = Decode(song, static_cast<char*>(part1), bytes1);
    if (part2 && bytes2)
        real += Decode(song, static_cast<char*>(part2), bytes2);
    song.buffer->Unlock(part1, bytes1, part2, bytes2);
    // Noted once, in the fill where decoding ends: with 3000 bytes queued and 1000 more real ones,
    // 4000 are still to be heard. Later fills add only silence.
    if (song.decodeEnded && !wasEnded)
        song.tailBytes = song.queued + real;
    // Counts the silence too, since it was written as well.
    song.queued += free;
    song.writeOffset = (song.writeOffset + free) % song.ringBytes;
}

// Brings a playing song's bookkeeping up to the play cursor, stops it once its last sound has
// played, and refills the ring.
void VorbisMusicInterface::Service(Song& song)
{
    if (song.activity != Activity::Playing)
        return;
    DWORD play = 0;
    if (FAILED(song.buffer->GetCurrentPosition(&play, nullptr)))
        return;
    // Distance round the ring: with 1000 bytes, from 900 to 100 is 200. A full lap would read as
    // 0, so calls must come within one ring length.
    unsigned long played = (play + song.ringBytes - song.lastPlayCursor) % song.ringBytes;
    song.lastPlayCursor = play;
    if (played > song.queued) {
        // The mixer ran past what was written: start again right at its cursor.
        song.queued = 0;
        song.writeOffset = play;
    } else {
        song.queued -= played;
    }
    if (song.decodeEnded) {
        // Held at zero, because the cursor may already have moved on into the silence after the
        // last sound.
        song.tailBytes = song.tailBytes > played ? song.tailBytes - played : 0;
        if (song.tailBytes == 0) {
            // The last sound has been heard; the next plain play starts over.
            song.buffer->Stop();
            song.activity = Activity::Stopped;
            song.resumeFrame = 0;
            return;
        }
    }
    Fill(song);
}

// Restarts the ring from a given frame; one outside the song means the beginning.
void VorbisMusicInterface::StartAt(Song& song, long long frame, bool play)
{
    song.buffer->Stop();
    if (frame < 0 || frame >= song.totalFrames)
        frame = 0;
    // If the seek fails the song counts as ended with an empty tail, so the next Service stops it.
    song.decodeEnded = ov_pcm_seek(&song.vorbis, frame) != 0;
    song.decodeFrame = frame;
    song.tailBytes = 0;
    song.queued = 0;
    song.writeOffset = 0;
    song.lastPlayCursor = 0;
    // The cursor, write offset and last cursor all return to 0 together; the fill then comes
    // before Play, so old ring contents are not heard.
    song.buffer->SetCurrentPosition(0);
    Fill(song);
    if (play) {
        // This loops the ring, not the song. Repeating the song is done by the rewind in Decode.
        song.buffer->Play(0, 0, DSBPLAY_LOOPING);
        song.activity = Activity::Playing;
    } else {
        song.activity = Activity::Paused;
    }
}

VorbisMusicInterface::Activity VorbisMusicInterface::ChannelActivity(Song& song)
{
    // Serviced first, so a song whose last sound has just run out is reported as stopped.
    Service(song);
    return song.activity;
}

// Stops the buffer and records the frame being heard, so that a later play can continue there.
void VorbisMusicInterface::ChannelStop(Song& song)
{
    Service(song);
    if (song.activity == Activity::Stopped)
        return;
    song.buffer->Stop();
    // The heard position is the decoder's minus what is still queued. Once decoding has ended it
    // is counted back from the end instead, because the queue then holds silence as well: 100000
    // frames with a 4000-byte tail of 4-byte frames gives 99000.
    long long frame = song.decodeEnded ? song.totalFrames - Frames(song.tailBytes / song.blockAlign)
                                       : song.decodeFrame - Frames(song.queued / song.blockAlign);
    // The queued sound may wrap round the loop many times over.
    frame %= song.totalFrames;
    // The remainder keeps its sign: decoder at frame 500 with 2000 frames queued gives -1500,
    // which in a 100000-frame song is 98500, before the loop.
    song.resumeFrame = frame < 0 ? frame + song.totalFrames : frame;
    song.activity = Activity::Stopped;
}

// Without restart, a playing song is left alone, a paused one goes on with its ring as it is, and
// a stopped one starts at its resume frame.
void VorbisMusicInterface::ChannelPlay(Song& song, bool restart)
{
    if (restart) {
        StartAt(song, 0, true);
        return;
    }
    switch (ChannelActivity(song)) {
    case Activity::Playing:
        break;
    case Activity::Paused:
        song.buffer->Play(0, 0, DSBPLAY_LOOPING);
        song.activity = Activity::Playing;
        break;
    case Activity::Stopped:
        StartAt(song, song.resumeFrame, true);
        break;
    }
}

void VorbisMusicInterface::ChannelPause(Song& song)
{
    if (ChannelActivity(song) != Activity::Playing)
        return;
    // The ring, the queue and the decoder stay as they are, so ChannelPlay can simply start the
    // buffer again.
    song.buffer->Stop();
    song.activity = Activity::Paused;
}

void VorbisMusicInterface::ChannelSetPosition(Song& song, int byteOffset)
{
    // The offset is in decoded bytes and rounds down to a frame: 10 with 4-byte frames is frame 2.
    long long frame = byteOffset / Frames(song.blockAlign);
    if (frame >= song.totalFrames)
        return; // past the end: the position stays
    // A stopped song has nothing to restart; the frame is kept for the next play.
    if (song.activity == Activity::Stopped) {
        song.resumeFrame = frame;
        return;
    }
    StartAt(song, frame, song.activity == Activity::Playing);
}

void VorbisMusicInterface::PlayStream(Song& song, int offset, bool looping)
{
    // Set before the play, because StartAt fills the ring at once and Decode consults this flag.
    song.looping = looping;
    ChannelPlay(song, offset != -1);
    // The song has started from 0 by now, so an offset past the end leaves it playing from the
    // beginning.
    if (offset > 0)
        ChannelSetPosition(song, offset);
}

void VorbisMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    Song* song = Find(songId);
    if (!song)
        return;
    // Full volume with the step cleared below, so a fade still running is cancelled.
    song->volume = song->maxVolume;
    song->stopWhenFaded = noLoop;
    song->volumeStep = 0;
    ApplyVolume(*song);
    // Stopping first records the current position, which an offset of -1 then continues from.
    ChannelStop(*song);
    PlayStream(*song, offset, !noLoop);
}

void VorbisMusicInterface::StopMusic(int songId)
{
    if (Song* song = Find(songId)) {
        // Leaves the song silent, so a later FadeIn rises from zero.
        song->volume = 0;
        ChannelStop(*song);
    }
}

void VorbisMusicInterface::PauseMusic(int songId)
{
    if (Song* song = Find(songId))
        ChannelPause(*song);
}

void VorbisMusicInterface::ResumeMusic(int songId)
{
    // Also starts a stopped song from its resume frame, whereas ResumeAllMusic picks out the
    // paused ones.
    if (Song* song = Find(songId))
        ChannelPlay(*song, false);
}

void VorbisMusicInterface::StopAllMusic()
{
    for (auto& [id, song] : mSongs) {
        song->volume = 0;
        ChannelStop(*song);
    }
}

void VorbisMusicInterface::UnloadMusic(int songId)
{
    // An unknown id is harmless in both steps. Erasing the entry destroys the Song with its buffer
    // and decoder.
    StopMusic(songId);
    mSongs.erase(songId);
}

void VorbisMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    mSongs.clear();
}

void VorbisMusicInterface::PauseAllMusic()
{
    for (auto& [id, song] : mSongs)
        if (ChannelActivity(*song) == Activity::Playing)
            ChannelPause(*song);
}

void VorbisMusicInterface::ResumeAllMusic()
{
    for (auto& [id, song] : mSongs)
        if (ChannelActivity(*song) == Activity::Paused)
            ChannelPlay(*song, false);
}

void VorbisMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    Song* song = Find(songId);
    if (!song)
        return;
    // The step is stored first, but the volume starts moving with the next Update.
    song->volumeStep = speed;
    song->stopWhenFaded = noLoop;
    ChannelStop(*song);
    // The fade starts from the song's current volume.
    ApplyVolume(*song);
    PlayStream(*song, offset, !noLoop);
}

void VorbisMusicInterface::FadeOut(int songId, bool stopWhenDone, double speed)
{
    Song* song = Find(songId);
    if (!song)
        return;
    // A song already at zero gets no new step, though the stop flag is still stored.
    if (song->volume != 0)
        song->volumeStep = -speed;
    song->stopWhenFaded = stopWhenDone;
}

void VorbisMusicInterface::FadeOutAll(bool stopWhenDone, double speed)
{
    for (auto& [id, song] : mSongs) {
        song->stopWhenFaded = stopWhenDone;
        // Given to silent songs too: at volume 0 the next Update goes below zero, clamps it and
        // stops the song if asked.
        song->volumeStep = -speed;
    }
}

void VorbisMusicInterface::SetSongVolume(int songId, double volume)
{
    if (Song* song = Find(songId)) {
        // The step is left alone, so a running fade goes on from the new value.
        song->volume = volume;
        ApplyVolume(*song);
    }
}

void VorbisMusicInterface::SetSongMaxVolume(int songId, double maxVolume)
{
    if (Song* song = Find(songId)) {
        song->maxVolume = maxVolume;
        // Lowers the volume to a smaller cap but does not raise it: 0.8 under a cap of 0.5 becomes
        // 0.5 and stays there when the cap returns to 1.0.
        song->volume = std::min(maxVolume, song->volume);
        ApplyVolume(*song);
    }
}

bool VorbisMusicInterface::IsPlaying(int songId)
{
    Song* song = Find(songId);
    return song && ChannelActivity(*song) == Activity::Playing;
}

void VorbisMusicInterface::SetVolume(double volume)
{
    // Kept as a whole percent, which ApplyVolume divides by 100.
    mGlobalVolume = Percent(volume);
    for (auto& [id, song] : mSongs)
        ApplyVolume(*song);
}

void VorbisMusicInterface::Update()
{
    for (auto& [id, song] : mSongs) {
        // Comes before the fade test, because songs that are not fading need their rings refilled
        // as well.
        Service(*song);
        if (song->volumeStep == 0)
            continue;
        song->volume += song->volumeStep;
        // The last step usually overshoots and is clipped: 0.999 plus 0.002 becomes 1.0 and the
        // fade ends.
        if (song->volume > song->maxVolume) {
            song->volume = song->maxVolume;
            song->volumeStep = 0;
        } else if (song->volume < 0) {
            song->volume = 0;
            song->volumeStep = 0;
            // Only a fade that went below zero stops the song; its position is recorded, so an
            // offset of -1 can pick it up again.
            if (song->stopWhenFaded)
                ChannelStop(*song);
        }
        ApplyVolume(*song);
    }
}

} // namespace Orvo
