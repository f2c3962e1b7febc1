// Runs the registered benchmarks and prints one "ratio <name>: <ours/peer>" line per pair,
// comparing the real time per iteration of our benchmark with its peer's. The whole set runs in
// several rounds (ORVO_BENCH_ROUNDS, default 5) and each side's median round is taken, so a
// moment of load on a shared machine lands on both sides alike instead of on one of them.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OrvoBench {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, std::vector<double>> mTimes;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0 && r.run_type == Run::RT_Iteration)
                mTimes[r.benchmark_name()].push_back(r.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }
};

// pairs: {ratio name, our benchmark's full name, peer benchmark's full name}
struct RatioPair {
    const char* mName;
    const char* mOurs;
    const char* mPeer;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<RatioPair>& pairs)
{
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    int rounds = 5;
    if (const char* text = std::getenv("ORVO_BENCH_ROUNDS"))
        rounds = std::max(1, std::atoi(text));
    for (int round = 0; round < rounds; ++round)
        benchmark::RunSpecifiedBenchmarks(&reporter);
    auto median = [](std::vector<double> times) {
        std::sort(times.begin(), times.end());
        const size_t n = times.size();
        return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
    };
    for (const RatioPair& p : pairs) {
        auto ours = reporter.mTimes.find(p.mOurs);
        auto peer = reporter.mTimes.find(p.mPeer);
        if (ours == reporter.mTimes.end() || peer == reporter.mTimes.end())
            continue;
        const double peerTime = median(peer->second);
        if (peerTime <= 0)
            continue;
        std::printf("ratio %s: %.3f\n", p.mName, median(ours->second) / peerTime);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace OrvoBench
