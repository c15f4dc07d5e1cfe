#include <cmath>

#include "Ratio.h"
#include "geometry/FloorGeometry.h"
#include "support/DesignBuilder.h"

namespace {

using namespace kv;
using util::Vec3;

/// A wall 16 m long with a row of round windows.
std::shared_ptr<engine::model::Design> wallWithWindows(int windows) {
    test::DesignBuilder b;
    auto& wall = b.wall({0, 0, 0}, {16, 0, 0});
    for (int i = 0; i < windows; ++i) {
        b.opening(wall, (i + 0.5f) / windows, "7000", 0.3f, 0.6f, 1, "window");
    }
    return b.design();
}

void buildGrid(benchmark::State& state) {
    const auto design = test::gridOfRooms(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::buildFloorGeometry(*design, true, 0));
    }
}
BENCHMARK(buildGrid)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
const bench::Ratio kGridScaling("2,000 walls / 200 walls", "buildGrid/2000", "buildGrid/200", 15);

void buildRoundWindows(benchmark::State& state) {
    const auto design = wallWithWindows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::buildFloorGeometry(*design, false, 0));
    }
}
BENCHMARK(buildRoundWindows)->Arg(4)->Arg(32)->Unit(benchmark::kMillisecond);
const bench::Ratio kWindowScaling("32 round windows / 4", "buildRoundWindows/32",
                                  "buildRoundWindows/4", 12);

}  // namespace
