// Decoding a 1280x800 PNG and JPEG through ImageLib::GetImage from an archive, against libpng and
// libjpeg-turbo decoding the same bytes from memory into a buffer.
#include "BenchRatio.h"

#include "app/PakInterface.h"
#include "resources/ImageLib.h"

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds one synthetic picture, stores it as PNG and JPEG, and times decoding each through the
// image library and through the codec library alone. Setup writes both files, reads their bytes
// back into globals and packs the same bytes into an archive. The archive side asks for the
// pictures by name, while the direct side reads the global strings, so both decode identical data.
// Setup has to finish before a benchmark runs, since the benchmarks take their input from those
// globals and the registered archive.
const int kWidth = 1280;
const int kHeight = 800;

std::string gDir;
std::string gPng;
std::string gJpeg;

// Binary mode keeps the compressed bytes untouched. A file that cannot be opened gives an empty
// string rather than an error.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A scene-like picture: smooth gradients with some texture, so neither codec has it too easy.
void MakePicture(std::vector<uint32_t>& argb)
{
    argb.resize(static_cast<size_t>(kWidth) * kHeight);
    // The fixed seed makes the picture the same on every run, so timings compare like with like.
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // A linear congruential step that relies on unsigned wraparound. The noise comes from
            // bits 16 to 19 and lies in 0..15.
            seed = seed * 214013 + 2531011;
            int noise = (seed >> 16) & 15;
            // The mask lets bright values wrap instead of saturating: at x = 1279 the gradient is
            // 254, and with noise 15 the sum 269 becomes 13.
            uint32_t r = static_cast<uint32_t>((x * 255 / kWidth + noise) & 0xFF);
            uint32_t g = static_cast<uint32_t>((y * 255 / kHeight + noise) & 0xFF);
            uint32_t b = static_cast<uint32_t>(((x + y) / 8 + noise) & 0xFF);
            argb[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
}

// Appends the low byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void Put32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An archive holding the given files, in the archive layer's own format.
void WriteArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string raw;
    Put32(raw, kPakMagic);
    Put32(raw, kPakVersion);
    for (const auto& f : files) {
        // Each directory record opens with a zero byte, which tells it from the end flag that
        // closes the directory.
        raw += '\0';
        // The name length takes a single byte, so a name must not exceed 255 characters.
        raw += static_cast<char>(f.first.size());
        raw += f.first;
        Put32(raw, static_cast<uint32_t>(f.second.size()));
        Put32(raw, 0);
        Put32(raw, 0);
    }
    // The file contents follow the directory back to back. No offsets are stored, so this second
    // loop must keep the order of the first.
    raw += static_cast<char>(kPakEndFlag);
    for (const auto& f : files)
        raw += f.second;
    // The XOR covers header, directory and contents alike, so it has to come after everything is
    // appended.
    for (char& c : raw)
        c = static_cast<char>(c ^ kPakScrambleByte);
    // The temporary stream closes at the end of the statement, so the archive is complete on disk
    // before Setup registers it.
    std::ofstream(path, std::ios::binary) << raw;
}

void Setup()
{
    gDir = (std::filesystem::temp_directory_path() / "orvo_bench_imagedecode").string();
    std::filesystem::create_directories(gDir);
    std::vector<uint32_t> argb;
    MakePicture(argb);
    Orvo::ImageLib::Image image;
    image.mWidth = kWidth;
    image.mHeight = kHeight;
    // The image borrows the vector's pixels. The pointer is cleared after both writes, so argb
    // remains the sole owner when the two go out of scope.
    image.mBits = argb.data();
    Orvo::ImageLib::WritePNGImage(gDir + "/pic.png", &image);
    Orvo::ImageLib::WriteJPEGImage(gDir + "/pic.jpg", &image);
    image.mBits = nullptr;
    gPng = Slurp(gDir + "/pic.png");
    gJpeg = Slurp(gDir + "/pic.jpg");
    // No benchimg folder is created on disk, so these names exist only inside the archive.
    WriteArchive(gDir + "/bench.pak", {{"benchimg\\pic.png", gPng}, {"benchimg\\pic.jpg", gJpeg}});
    std::filesystem::current_path(gDir);
    gPakInterface->AddArchive(gDir + "/bench.pak");
}

void BM_OursPng(benchmark::State& state)
{
    for (auto _ : state) {
        // The timed work covers the whole GetImage call and the freeing of the previous result, as
        // the pointer goes out of scope in each iteration.
        std::unique_ptr<Orvo::ImageLib::Image> image(Orvo::ImageLib::GetImage("benchimg/pic.png", false));
        if (!image)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.get());
    }
}

void BM_OursJpeg(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<Orvo::ImageLib::Image> image(Orvo::ImageLib::GetImage("benchimg/pic.jpg", false));
        if (!image)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(image.get());
    }
}

// Borrows the string, which must outlive the read. pos never passes the string's size.
struct MemReader {
    const std::string* data;
    size_t pos;
};

void PngReadMem(png_structp png, png_bytep out, png_size_t length)
{
    MemReader* r = static_cast<MemReader*>(png_get_io_ptr(png));
    // Compares against what is left instead of adding to pos, so a huge length cannot overflow.
    // png_error does not return: it jumps to the setjmp point in the caller.
    if (r->data->size() - r->pos < length)
        png_error(png, "short");
    std::memcpy(out, r->data->data() + r->pos, length);
    r->pos += length;
}

void BM_LibpngDirect(benchmark::State& state)
{
    std::vector<png_bytep> rows(kHeight);
    for (auto _ : state) {
        // A fresh picture each time, as a real decode hands one out.
        std::unique_ptr<uint32_t[]> pixels(new uint32_t[static_cast<size_t>(kWidth) * kHeight]);
        MemReader reader{&gPng, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports failure by jumping back here, so this must be set before the first call
        // that reads data. Leaving by break still frees the pixels.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("decode failed");
            break;
        }
        png_set_read_fn(png, &reader, PngReadMem);
        png_read_info(png, info);
        // Blue, green, red and then a 0xFF filler byte gives 0xAARRGGBB words on a little-endian
        // machine, the layout MakePicture uses.
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        // Must follow the transform calls and precede the row reads, so that libpng's row layout
        // accounts for four bytes per pixel.
        png_read_update_info(png, info);
        for (int y = 0; y < kHeight; ++y)
            rows[y] = reinterpret_cast<png_bytep>(pixels.get() + static_cast<size_t>(y) * kWidth);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.get());
    }
}

void BM_LibjpegDirect(benchmark::State& state)
{
    for (auto _ : state) {
        std::unique_ptr<uint32_t[]> pixels(new uint32_t[static_cast<size_t>(kWidth) * kHeight]);
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        // The error manager is attached first because creating the decompressor can already report
        // an error through it.
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(gJpeg.data()), gJpeg.size());
        jpeg_read_header(&cinfo, TRUE);
        // Reading the header sets a default colour space, so the override belongs between the
        // header and the start of decompression. This value is a libjpeg-turbo extension.
        cinfo.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&cinfo);
        // jpeg_read_scanlines advances output_scanline, which therefore both ends the loop and
        // picks the next destination row.
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.get() + static_cast<size_t>(cinfo.output_scanline) * kWidth);
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(pixels.get());
    }
}

BENCHMARK(BM_OursPng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibpngDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OursJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibjpegDirect)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    Setup();
    // The strings must match the registered function names, with our decoder first and its peer
    // second in each pair.
    return OrvoBench::RunWithRatios(argc, argv,
                                    {{"png_decode_from_archive", "BM_OursPng", "BM_LibpngDirect"},
                                     {"jpeg_decode_from_archive", "BM_OursJpeg", "BM_LibjpegDirect"}});
}
