// Runs the registered benchmarks and prints one "ratio <name>: <ours/peer>" line per pair,
// comparing the mean real time per iteration of our benchmark with its peer's.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace OrvoBench {

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> mTimes;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.iterations > 0 && r.run_type == Run::RT_Iteration)
                mTimes[r.benchmark_name()] = r.GetAdjustedRealTime();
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
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const RatioPair& p : pairs) {
        auto ours = reporter.mTimes.find(p.mOurs);
        auto peer = reporter.mTimes.find(p.mPeer);
        if (ours == reporter.mTimes.end() || peer == reporter.mTimes.end() || peer->second <= 0)
            continue;
        std::printf("ratio %s: %.3f\n", p.mName, ours->second / peer->second);
    }
    benchmark::Shutdown();
    return 0;
}

} // namespace OrvoBench
