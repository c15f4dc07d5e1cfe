#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace kv::bench {

/// A speed target: one benchmark may cost at most `limit` times another of the same program.
/// Define one at namespace scope, beside the benchmarks that it names:
///
///     BENCHMARK(buildGrid)->Arg(200)->Arg(2000);
///     const Ratio kScaling("2,000 walls / 200 walls", "buildGrid/2000", "buildGrid/200", 15);
///
/// The two sides take turns several times, and each counts with its least processor time, which
/// is the one that other work on the machine has disturbed least.
struct Ratio {
    Ratio(std::string name, std::string measured, std::string baseline, double limit);
};

}  // namespace kv::bench
