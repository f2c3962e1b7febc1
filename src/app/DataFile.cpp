/*
 * Measures files through the archive layer and reads them whole into a string, testing the size
 * against the caller's limit before any memory is set aside for the contents.
 */
#include "app/DataFile.h"

#include "app/PakInterface.h"

#include <cstdio>

namespace Orvo {

std::string TooLargeText(long bytes, long maxBytes)
{
    return "the file is " + std::to_string(bytes) + " bytes, more than the " + std::to_string(maxBytes) + " allowed";
}

DataFileRead ReadDataFile(const std::string& path, long maxBytes, std::string& text, std::string& error)
{
    text.clear();
    PakFileHandle* file = PakOpen(path.c_str(), "rb");
    if (!file)
        return DataFileRead::Missing;
    const long size = PakSeek(file, 0, SEEK_END) == 0 ? PakTell(file) : -1;
    DataFileRead result = DataFileRead::Refused;
    if (size < 0 || PakSeek(file, 0, SEEK_SET) != 0) {
        error = "the file cannot be read";
    } else if (size > maxBytes) {
        error = TooLargeText(size, maxBytes);
    } else {
        text.assign(static_cast<size_t>(size), '\0');
        // An empty file skips the read, having no byte to fill, and counts as Read with empty
        // text.
        if (size == 0 || PakRead(&text[0], 1, static_cast<int>(size), file) == static_cast<int>(size))
            result = DataFileRead::Read;
        else
            error = "the file cannot be read";
    }
    PakClose(file);
    // A short read leaves partly filled text behind, so a result other than Read hands back an
    // empty string.
    if (result != DataFileRead::Read)
        text.clear();
    return result;
}

long DataFileSize(const std::string& path)
{
    PakFileHandle* file = PakOpen(path.c_str(), "rb");
    if (!file)
        return -1;
    const long size = PakSeek(file, 0, SEEK_END) == 0 ? PakTell(file) : -1;
    PakClose(file);
    return size;
}

} // namespace Orvo
