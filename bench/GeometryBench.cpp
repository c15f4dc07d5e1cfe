#include <cmath>
#include <random>

#include "Ratio.h"
#include "geometry/Ceilings.h"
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

/// A wall 400 m long with a row of plain windows, 0.2 m wide, spread evenly along it.
std::shared_ptr<engine::model::Design> wallWithOpenings(int openings) {
    test::DesignBuilder b;
    auto& wall = b.wall({0, 0, 0}, {400, 0, 0});
    for (int i = 0; i < openings; ++i) {
        b.opening(wall, (i + 0.5f) / openings, "", 0.2f, 1.2f, 0.9f, "window");
    }
    return b.design();
}

/// A floor area whose outline joins `points` random points of a 10 m square, crossing itself
/// everywhere.
std::shared_ptr<engine::model::Design> randomOutline(int points) {
    std::mt19937 random(15);
    std::uniform_real_distribution<float> coordinate(0, 10);
    std::vector<Vec3> outline;
    for (int i = 0; i < points; ++i) {
        // Drawn into locals so that the seed gives this outline under every compiler.
        const float y = coordinate(random);
        const float x = coordinate(random);
        outline.emplace_back(x, y, 0);
    }
    test::DesignBuilder b;
    b.area(outline);
    return b.design();
}

/// The grid of rooms of 2,000 walls, each room with its floor area, behind `decoys` floor areas
/// of 4,000 points each, whose boxes span the grid while none of their edges runs along a room:
/// every room tests a corner against all their edges before it reaches its own area.
std::shared_ptr<engine::model::Design> gridBehindDecoys(int decoys) {
    const auto design = test::gridOfRooms(2000);
    constexpr int kPoints = 4000;
    test::DesignBuilder b;
    std::vector<Vec3> outline;
    for (int i = 0; i < kPoints; ++i) {
        const double a = 2 * M_PI * i / kPoints;
        outline.emplace_back(-50 + 5 * std::cos(a), -50 + 5 * std::sin(a), 0);
    }
    outline.emplace_back(300, 200, 0);
    for (int i = 0; i < decoys; ++i) b.area(outline);
    const auto& areas = b.design()->areas;
    design->areas.insert(design->areas.begin(), areas.begin(), areas.end());
    return design;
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

void buildOpeningsAlongWall(benchmark::State& state) {
    const auto design = wallWithOpenings(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::buildFloorGeometry(*design, false, 0));
    }
}
BENCHMARK(buildOpeningsAlongWall)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
const bench::Ratio kOpeningScaling("1,000 openings along one wall / 100",
                                   "buildOpeningsAlongWall/1000", "buildOpeningsAlongWall/100", 15);

void buildRandomOutline(benchmark::State& state) {
    const auto design = randomOutline(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(engine::buildFloorGeometry(*design, false, 0));
    }
}
BENCHMARK(buildRandomOutline)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
const bench::Ratio kOutlineScaling("Outline of 10,000 random points / 100",
                                   "buildRandomOutline/10000", "buildRandomOutline/100", 50);

void buildCeilingsBehindDecoys(benchmark::State& state) {
    const auto design = gridBehindDecoys(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<engine::MeshData> ceilings;
        engine::buildCeilings(*design, ceilings);
        benchmark::DoNotOptimize(ceilings);
    }
}
BENCHMARK(buildCeilingsBehindDecoys)->Arg(0)->Arg(250)->Unit(benchmark::kMillisecond);
const bench::Ratio kCeilingMatching(
    "Ceilings of 2,000 walls behind 250 floor areas of 4,000 points / without them",
    "buildCeilingsBehindDecoys/250", "buildCeilingsBehindDecoys/0", 8);

}  // namespace
