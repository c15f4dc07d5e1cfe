#include <cmath>

#include "Ratio.h"
#include "geometry/FloorGeometry.h"
#include "support/DesignBuilder.h"

namespace {

using namespace kv;
using util::Vec3;

/// A grid of rooms of 4 m by 3 m, each side its own wall, about `walls` walls in all, with a door
/// in every second wall and a floor area in every room.
std::shared_ptr<engine::model::Design> gridOfRooms(int walls) {
    const int side = static_cast<int>(std::round((std::sqrt(1 + 2.0 * walls) - 1) / 2));
    test::DesignBuilder b;
    int count = 0;
    const auto wall = [&](Vec3 a, Vec3 c) {
        auto& w = b.wall(a, c);
        if (count++ % 2 == 0) b.opening(w, 0.5f, "", 0.9f, 2.1f, 0, "door");
    };
    for (int row = 0; row <= side; ++row) {
        for (int column = 0; column <= side; ++column) {
            const float x = column * 4.0f, y = row * 3.0f;
            if (column < side) wall({x, y, 0}, {x + 4, y, 0});
            if (row < side) wall({x, y, 0}, {x, y + 3, 0});
            if (row < side && column < side) {
                b.area({{x + 0.1f, y + 0.1f, 0},
                        {x + 3.9f, y + 0.1f, 0},
                        {x + 3.9f, y + 2.9f, 0},
                        {x + 0.1f, y + 2.9f, 0}});
            }
        }
    }
    return b.design();
}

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
    const auto design = gridOfRooms(static_cast<int>(state.range(0)));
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
