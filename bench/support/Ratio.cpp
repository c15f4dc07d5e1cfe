/*
 * Runs the benchmarks and judges them by ratios of their processor times. Ratio objects at
 * namespace scope register their targets during static initialisation, the reporter then keeps the
 * lowest time of each benchmark, and main divides one by the other for each target. The exit code
 * is 0 only if no run reported an error and every ratio is within its limit.
 */
#include "Ratio.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace kv::bench {
namespace {

struct Target {
    std::string name;
    std::string measured;
    std::string baseline;
    double limit;
};

// A static inside the function, since Ratio objects in other translation units may be constructed
// before this one's globals.
std::vector<Target>& targets() {
    static std::vector<Target> registered;
    return registered;
}

class BestTimes : public benchmark::BenchmarkReporter {
public:
    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Repetitions also yield aggregates such as mean and deviation, which must not enter
            // the minimum.
            if (run.run_type != Run::RT_Iteration) continue;
            if (run.error_occurred) {
                std::printf("  %s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
                failed = true;
                continue;
            }
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
            // Accumulated seconds over all iterations: 0.14 s in 70 iterations gives 2 ms.
            const double ms = 1000 * run.cpu_accumulated_time / static_cast<double>(run.iterations);
            double& best = milliseconds_.try_emplace(name, ms).first->second;
            best = std::min(best, ms);
        }
    }

    /// NaN for a benchmark that did not run, so that its targets are missed.
    double milliseconds(const std::string& name) const {
        const auto found = milliseconds_.find(name);
        return found == milliseconds_.end() ? NAN : found->second;
    }

    bool failed = false;

private:
    std::map<std::string, double> milliseconds_;
};

bool judge(const Target& target, const BestTimes& times) {
    const double measured = times.milliseconds(target.measured);
    const double baseline = times.milliseconds(target.baseline);
    // False when either time is NaN, so filtering out a benchmark misses its targets.
    const bool met = measured / baseline <= target.limit;
    std::printf("  %-4s %-58s %6.2f  limit %-4g (%.3g ms / %.3g ms)\n", met ? "ok" : "MISS",
                target.name.c_str(), measured / baseline, target.limit, measured, baseline);
    return met;
}

}  // namespace

Ratio::Ratio(std::string name, std::string measured, std::string baseline, double limit) {
    targets().push_back({std::move(name), std::move(measured), std::move(baseline), limit});
}

}  // namespace kv::bench

int main(int argc, char** argv) {
    std::string defaults[] = {"--benchmark_repetitions=9", "--benchmark_min_time=0.1",
                              "--benchmark_enable_random_interleaving=true"};
    std::vector<char*> arguments{argv[0]};
    // The defaults precede the caller's arguments, so that a flag repeated on the command line
    // wins.
    for (std::string& option : defaults) arguments.push_back(option.data());
    arguments.insert(arguments.end(), argv + 1, argv + argc);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    kv::bench::BestTimes times;
    benchmark::RunSpecifiedBenchmarks(&times);
    bool allMet = !times.failed;
    // &= does not short-circuit: every target is printed even after a miss.
    for (const auto& target : kv::bench::targets()) allMet &= kv::bench::judge(target, times);
    return allMet ? 0 : 1;
}
