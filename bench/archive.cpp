// Archive entry reads against plain fread of the same bytes, and our CRC-32 against zlib's.
#include "BenchRatio.h"

#include "app/Crc32.h"
#include "app/PakInterface.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// One pass over the 4 MiB payload takes 64 full reads of 64 KiB.
constexpr size_t kFileSize = 4 << 20;
constexpr size_t kChunk = 64 << 10;

// The loose file and the archive's single entry are both written from mBytes, and the CRC
// benchmarks hash mBytes itself.
struct Fixture {
    std::filesystem::path mDir;
    std::string mLoose;
    std::string mArchive;
    std::vector<uint8_t> mBytes;
    PakInterface mPak;

    Fixture()
    {
        std::random_device rd;
        mDir = std::filesystem::temp_directory_path() / ("orvo_bench_archive_" + std::to_string(rd()));
        std::filesystem::create_directories(mDir);
        // The fixed seed gives the same payload in every run; the random number above only keeps
        // directory names apart.
        std::mt19937 gen(7);
        mBytes.resize(kFileSize);
        for (uint8_t& b : mBytes)
            b = uint8_t(gen());
        mLoose = (mDir / "loose.bin").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before anything opens it for reading.
        std::ofstream(mLoose, std::ios::binary).write(reinterpret_cast<const char*>(mBytes.data()), kFileSize);

        // One entry holding the same bytes, scrambled as the format stores them.
        std::string name = "Data\\loose.bin";
        std::vector<uint8_t> pak;
        // Appends a word low byte first: 0x01020304 goes in as 04 03 02 01.
        auto u32 = [&pak](uint32_t v) {
            for (int i = 0; i < 4; ++i)
                pak.push_back(uint8_t(v >> (8 * i)));
        };
        u32(kPakMagic);
        u32(kPakVersion);
        pak.push_back(0);
        // The length has a single byte, so a name can hold at most 255 characters; this one has
        // 14.
        pak.push_back(uint8_t(name.size()));
        pak.insert(pak.end(), name.begin(), name.end());
        u32(uint32_t(kFileSize));
        u32(0);
        u32(0);
        pak.push_back(kPakEndFlag);
        pak.insert(pak.end(), mBytes.begin(), mBytes.end());
        // Scrambling comes last because it covers header, directory and payload alike.
        for (uint8_t& b : pak)
            b ^= kPakScrambleByte;
        mArchive = (mDir / "bench.pak").string();
        std::ofstream(mArchive, std::ios::binary).write(reinterpret_cast<const char*>(pak.data()), std::streamsize(pak.size()));
        mPak.AddArchive(mArchive);
    }
    ~Fixture()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(mDir, ec);
    }
};

Fixture& GetFixture()
{
    // Built by the first benchmark that asks, ahead of its timed loop, then shared until the
    // process ends.
    static Fixture f;
    return f;
}

void BM_ArchiveRead(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<char> buf(kChunk);
    for (auto _ : state) {
        // The entry was stored as "Data\loose.bin", so this open depends on a lookup that ignores
        // case and slash direction. Opening and closing are timed here as they are in the fread
        // peer.
        PakFileHandle* h = f.mPak.Open("data/LOOSE.bin", "rb");
        size_t total = 0;
        int n;
        while ((n = f.mPak.Read(buf.data(), 1, int(kChunk), h)) > 0)
            total += size_t(n);
        f.mPak.Close(h);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_ArchiveRead);

void BM_FreadPeer(benchmark::State& state)
{
    Fixture& f = GetFixture();
    std::vector<char> buf(kChunk);
    for (auto _ : state) {
        std::FILE* file = std::fopen(f.mLoose.c_str(), "rb");
        size_t total = 0;
        size_t n;
        while ((n = std::fread(buf.data(), 1, kChunk, file)) > 0)
            total += n;
        std::fclose(file);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_FreadPeer);

void BM_Crc32(benchmark::State& state)
{
    Fixture& f = GetFixture();
    // zlib takes 0 as its start and inverts inside, while this call is handed the all-ones start
    // directly. The two results are not compared, just their times.
    for (auto _ : state)
        benchmark::DoNotOptimize(Orvo::Crc32Update(reinterpret_cast<const char*>(f.mBytes.data()), int(kFileSize), 0xFFFFFFFFu));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_Crc32);

void BM_ZlibCrc32Peer(benchmark::State& state)
{
    Fixture& f = GetFixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, f.mBytes.data(), uInt(kFileSize)));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
BENCHMARK(BM_ZlibCrc32Peer);

} // namespace

int main(int argc, char** argv)
{
    // These strings have to match the registered function names exactly: a pair with an unknown
    // name is skipped without a message. A ratio below 1 means ours took less time.
    return OrvoBench::RunWithRatios(argc, argv,
                                    {{"archive_read_vs_fread", "BM_ArchiveRead", "BM_FreadPeer"},
                                     {"crc32_vs_zlib", "BM_Crc32", "BM_ZlibCrc32Peer"}});
}
