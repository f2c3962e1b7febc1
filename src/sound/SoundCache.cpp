/*
 * Builds a 44-byte PCM WAV header in memory, writes it and the samples to a temporary file, and
 * renames that file to the cache path derived from the sound's name.
 */
#include "sound/SoundCache.h"

#include "app/Paths.h"
#include "platform/Files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Orvo {

std::string GetCachedSoundPath(const std::string& name)
{
    // For example "sounds\click.ogg" maps to "cached\click.wav" in the data folder.
    return GetAppDataFolder() + "cached\\" + GetFileName(name, true) + ".wav";
}

bool WriteCachedSound(const std::string& name, int channels, int rate, int bits, const uint8_t* data,
                      uint32_t length)
{
    // The last test keeps length + 36 from overflowing the 32-bit RIFF size.
    if (channels < 1 || channels > 2 || (bits != 8 && bits != 16) || rate <= 0 || (!data && length) ||
        length > 0xFFFFFFFFu - 36)
        return false;
    const std::string path = GetCachedSoundPath(name);
    CreateDirectories(GetFileDir(path, true));
    const std::string temp = path + ".tmp";
    std::FILE* file = OpenLooseFile(temp.c_str(), "wb");
    if (!file)
        return false;
    const uint32_t blockAlign = uint32_t(channels * bits / 8);
    std::string header = "RIFF";
    // Appends the low bytes of v, least significant first, whatever the host's byte order: 44100
    // (0xAC44) in four bytes becomes 44 AC 00 00.
    auto put = [&header](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header.push_back(char((v >> (8 * i)) & 0xFF));
    };
    // The RIFF size leaves out its own first 8 bytes: 44 of header minus 8 is 36.
    put(length + 36, 4);
    header += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(uint32_t(channels), 2);
    put(uint32_t(rate), 4);
    // Bytes per second: 44100 Hz in 16-bit stereo has a blockAlign of 4 and gives 176400.
    put(uint32_t(rate) * blockAlign, 4);
    put(blockAlign, 2);
    put(uint32_t(bits), 2);
    header += "data";
    put(length, 4);
    bool ok = std::fwrite(header.data(), 1, header.size(), file) == header.size() &&
              (length == 0 || std::fwrite(data, 1, length, file) == length);
    // fclose stands first so that it runs even after a failed write, and its own flush errors
    // count. The file must be closed before Windows will rename it.
    ok = std::fclose(file) == 0 && ok;
    const std::string tempOnDisk = ResolveLoosePath(temp);
    if (ok) {
        std::error_code error;
        std::filesystem::rename(tempOnDisk, ResolveLoosePath(path), error);
        ok = !error;
    }
    // Also reached when the rename failed, so the temporary file is not left behind.
    if (!ok)
        FileDelete(tempOnDisk);
    return ok;
}

} // namespace Orvo
