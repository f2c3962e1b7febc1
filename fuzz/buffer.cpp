// Reads untrusted bytes through every Buffer read, choosing the next read from the data itself,
// the way demo streams and loaded files arrive.
#include "app/Buffer.h"

#include <cstdint>
#include <string>
#include <vector>

// Drives one Buffer through at most 4096 reads, where a 4-bit selector picks each read and the
// read carries on from the bit after it. A second Buffer then takes up to 4096 input bytes as
// URL-safe text and is drained seven bits at a time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Orvo::Buffer b;
    b.SetData(data, int(size > 1 << 20 ? 1 << 20 : size));
    b.ReadUTF8Text();
    for (int step = 0; step < 4096 && !b.AtEnd(); ++step) {
        int before = b.mReadBitPos;
        switch (b.ReadNumBits(4, false)) {
        case 0: b.ReadByte(); break;
        // The inner 5-bit read gives 0 to 31, so the width asked for is 1 to 32 bits.
        case 1: b.ReadNumBits(b.ReadNumBits(5, false) + 1, true); break;
        case 2: b.ReadShort(); break;
        case 3: b.ReadLong(); break;
        case 4: b.ReadString(); break;
        case 5: b.ReadUTF8String(); break;
        case 6: b.ReadLine(); break;
        case 7: {
            std::vector<uint8_t> v;
            b.ReadByteVector(v);
            break;
        }
        case 8: b.ReadBoolean(); break;
        case 9: {
            uint8_t bytes[16];
            // Four bits give a count of 0 to 15, which fits the 16-byte array.
            b.ReadBytes(bytes, b.ReadNumBits(4, false));
            break;
        }
        case 10: b.GetCrc32(0xFFFFFFFFu); break;
        case 11: {
            if (size > 4096)
                break;
            Orvo::Buffer copy;
            copy.FromUrlSafeText(b.ToUrlSafeText());
            break;
        }
        default: b.ReadNumBits(3, false); break;
        }
        // Stops once neither the selector nor the read has moved the position.
        if (b.mReadBitPos == before)
            break;
    }
    Orvo::Buffer text;
    text.FromUrlSafeText(std::string(reinterpret_cast<const char*>(data), size > 4096 ? 4096 : size));
    while (!text.AtEnd())
        text.ReadNumBits(7, true);
    return 0;
}
