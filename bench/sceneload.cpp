// Loading a sample location through the game's scene loader (layout, objects, texts and its
// images as display images), against decoding the same images alone.
#include "BenchApp.h"
#include "BenchRatio.h"

#include "game/scene/QelFile.h"
#include "resources/ImageLib.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Times building a complete scene and decoding two image files, then reports the two as a ratio.
// main starts the headless platform, then makes the application and its window, and sets gApp
// before the benchmarks run, since BM_SceneLoad passes that pointer to every scene it builds. The
// application is shut down before the platform.
const char* const kScene = "Cabin";
OrvoBench::BenchApp* gApp = nullptr;

void BM_SceneLoad(benchmark::State& state)
{
    for (auto _ : state) {
        // Built and destroyed inside the loop, so the measured time covers the scene's teardown as
        // well as its loading.
        Orvo::QelFile scene(gApp, kScene, true);
        if (!scene.loaded || !scene.atlasImage || !scene.backgroundImage) {
            state.SkipWithError("scene did not load");
            break;
        }
        benchmark::DoNotOptimize(scene.atlasImage);
    }
}

void BM_ImageDecode(benchmark::State& state)
{
    // With "Cabin" the two paths are "Data/Cabin/Cabin" and "Data/Cabin/Cabin_bg", both without an
    // extension.
    const std::string base = std::string("Data/") + kScene + "/" + kScene;
    const std::vector<std::string> images = {base, base + "_bg"};
    for (auto _ : state) {
        for (const std::string& path : images) {
            std::unique_ptr<Orvo::ImageLib::Image> decoded(Orvo::ImageLib::GetImage(path, true));
            if (!decoded) {
                state.SkipWithError("image did not decode");
                return;
            }
            benchmark::DoNotOptimize(decoded->GetBits());
        }
    }
}

BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImageDecode)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!OrvoBench::StartHeadless(ORVO_SOURCE_DIR "/data"))
        return 1;
    OrvoBench::BenchApp app(1280, 800);
    app.MakeWindow();
    gApp = &app;
    const int result = OrvoBench::RunWithRatios(argc, argv, {{"scene load vs image decode", "BM_SceneLoad", "BM_ImageDecode"}});
    app.Shutdown();
    Orvo::Platform::Shutdown();
    return result;
}
