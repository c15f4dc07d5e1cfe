#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "Ratio.h"
#include "assets/Asset.h"
#include "assets/Item.h"
#include "documents/Design.h"
#include "foundation/Http.h"
#include "geometry/FloorGeometry.h"
#include "geometry/WallGraph.h"
#include "scene/Camera.h"
#include "scene/Scenegraph.h"
#include "support/DesignBuilder.h"
#include "support/SampleCatalogue.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

/// Every request fails at once: the benchmarks build their scenes by hand.
class NoNetwork : public util::Http {
public:
    void get(const std::string&, const SuccessCallback&,
             const FailureCallback& onFailure) override {
        onFailure();
    }
    void post(const std::string&, const std::vector<unsigned char>&, const SuccessCallback&,
              const FailureCallback& onFailure) override {
        onFailure();
    }
};

std::shared_ptr<engine::WallEdge> side(const util::Vec2& start, const util::Vec2& end) {
    auto edge = std::make_shared<engine::WallEdge>();
    edge->start = start;
    edge->end = end;
    return edge;
}

/// `n` outer walls in a row along the plan's x axis, each with an upper piece, a cut solid and a
/// curved outline of four segments, and `n` items: one hanging on every tenth wall, the rest
/// standing in the rooms.
std::shared_ptr<FloorplanRenderer> rowOfWalls(int n) {
    auto renderer = std::make_shared<FloorplanRenderer>(std::make_shared<NoNetwork>());
    renderer->scenegraph->addNode(renderer->wallsNode, renderer->floorplanNode);
    const auto lock = renderer->scenegraph->lockScene();
    for (int i = 0; i < n; ++i) {
        const auto x = static_cast<float>(i);
        XRayWallData wall;
        wall.name = "wall_" + std::to_string(i);
        wall.center = {x + 0.5f, 0};
        wall.normal = {0, 1};
        wall.side0 = side({x, 0}, {x + 1, 0});
        wall.side1 = side({x + 1, -0.2f}, {x, -0.2f});
        for (int s = 0; s < 4; ++s) wall.segments.push_back({x + 0.125f + s * 0.25f, 0, 0, 1});
        auto upper = std::make_shared<scenegraph::Node>(wall.name);
        wall.cutNode = std::make_shared<scenegraph::Node>("cutSection_" + wall.name);
        renderer->scenegraph->addNode(upper, renderer->wallsNode);
        renderer->scenegraph->addNode(wall.cutNode, renderer->wallsNode);
        wall.nodes = {upper};
        renderer->wallRecords[wall.name] = std::move(wall);

        engine::model::Object object;
        object.type = "furniture";
        const bool onWall = i % 10 == 0;
        object.position = {x + 0.5f, onWall ? 0.1f : 2.0f, 1};
        object.size = {0.5f, 0.2f, 0.5f};
        engine::Asset asset;
        asset.level = onWall ? -1 : 0;
        asset.urls[0] = "https://models.example/item.glb";
        auto item = std::make_shared<data::Item>(object, asset);
        renderer->scenegraph->addNode(item->node, renderer->furnitureNode);
        renderer->items.push_back(item);
    }
    renderer->setXRayWallsEnabled(true);
    return renderer;
}

/// The frame update with x-ray walls on while the camera circles the row a degree a frame, so
/// that walls change sides as it passes their line, as in an orbit around a home.
void frameUpdateWithXRayWalls(benchmark::State& state) {
    const auto n = static_cast<float>(state.range(0));
    const auto renderer = rowOfWalls(static_cast<int>(state.range(0)));
    renderer->update();  // the item list is taken in once, by the first frame
    float angle = 0;
    for (auto _ : state) {
        renderer->camera->resetTransform();
        renderer->camera->translate(
            {-n * 0.5f + std::cos(angle) * n, 1.6f, std::sin(angle) * n * 0.5f});
        angle += 0.0174533f;
        renderer->update();
    }
}
BENCHMARK(frameUpdateWithXRayWalls)->Arg(200)->Arg(2000);
// The walls are tested one by one and each knows its items, so the cost grows with the count;
// a test of every item against every wall in every frame would give 100.
const bench::Ratio kFrameUpdate("x-ray frame update, 2,000 walls and items / 200",
                                "frameUpdateWithXRayWalls/2000", "frameUpdateWithXRayWalls/200",
                                15);

void gridGeometry(benchmark::State& state) {
    const auto design = test::gridOfRooms(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(engine::buildFloorGeometry(*design, true, 0));
}
BENCHMARK(gridGeometry)->Arg(2000)->Unit(benchmark::kMillisecond);

void setGridDesign(benchmark::State& state) {
    const auto design = test::gridOfRooms(static_cast<int>(state.range(0)));
    const auto renderer = std::make_shared<FloorplanRenderer>(std::make_shared<NoNetwork>());
    for (auto _ : state) renderer->setDesign(*design, true, false, {});
}
BENCHMARK(setGridDesign)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
// Everything but the geometry itself: wall records, the split and caps of the outer walls,
// batches, glTF meshes, nodes and the release of the design before.
const bench::Ratio kSetDesign("setDesign / its geometry, 2,000 walls", "setGridDesign/2000",
                              "gridGeometry/2000", 2);
const bench::Ratio kSetDesignScaling("setDesign, 2,000 walls / 200", "setGridDesign/2000",
                                     "setGridDesign/200", 15);

/// `n` pieces of furniture of one catalogue product of the sample, in a row.
std::shared_ptr<engine::model::Design> rowOfSofas(int n) {
    auto design = std::make_shared<engine::model::Design>();
    for (int i = 0; i < n; ++i) {
        auto object = std::make_shared<engine::model::Object>();
        object->type = "furniture";
        object->assetId = "1b31fb052e753060";
        object->position = {static_cast<float>(i) * 2.2f, 0, 0};
        object->size = {2.1f, 0.92f, 0.82f};
        design->objects.push_back(std::move(object));
    }
    return design;
}

/// Taking in the items of a design whose record and model are cached: an item, its node and its
/// model for every object. The scene before is dropped outside the measure.
void takeInItems(benchmark::State& state) {
    const auto design = rowOfSofas(static_cast<int>(state.range(0)));
    auto http = std::make_shared<test::ScriptedHttp>();
    test::SampleCatalogue::serveAtOnce(*http);
    const auto renderer = std::make_shared<FloorplanRenderer>(http);
    renderer->setDesign(*design, true, false, {});
    for (auto _ : state) {
        state.PauseTiming();
        renderer->resetScene();
        state.ResumeTiming();
        renderer->setDesign(*design, false, false, {});
    }
}
BENCHMARK(takeInItems)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
const bench::Ratio kTakeInItems("taking in items, 2,000 / 200", "takeInItems/2000",
                                "takeInItems/200", 15);

}  // namespace
}  // namespace kv::viewer
