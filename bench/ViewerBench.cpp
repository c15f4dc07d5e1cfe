#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "HeadlessGl.h"
#include "Ratio.h"
#include "assets/Asset.h"
#include "assets/AssetManager.h"
#include "assets/Item.h"
#include "documents/Design.h"
#include "foundation/Http.h"
#include "foundation/Image.h"
#include "geometry/FloorGeometry.h"
#include "geometry/WallGraph.h"
#include "render/gl/GlContext.h"
#include "scene/Camera.h"
#include "scene/Scenegraph.h"
#include "support/DesignBuilder.h"
#include "support/GlbBuilder.h"
#include "support/SampleCatalogue.h"
#include "support/ScriptedHttp.h"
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
    renderer->scenegraph()->addNode(renderer->wallsNode(), renderer->floorplanNode());
    const auto lock = renderer->scenegraph()->lockScene();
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
        renderer->scenegraph()->addNode(upper, renderer->wallsNode());
        renderer->scenegraph()->addNode(wall.cutNode, renderer->wallsNode());
        wall.nodes = {upper};
        renderer->setWallRecord(std::move(wall));

        engine::model::Object object;
        object.type = "furniture";
        const bool onWall = i % 10 == 0;
        object.position = {x + 0.5f, onWall ? 0.1f : 2.0f, 1};
        object.size = {0.5f, 0.2f, 0.5f};
        engine::Asset asset;
        asset.level = onWall ? -1 : 0;
        asset.urls[0] = "https://models.example/item.glb";
        auto item = std::make_shared<data::Item>(object, asset);
        renderer->scenegraph()->addNode(item->node, renderer->furnitureNode());
        renderer->addItem(item);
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
        renderer->camera()->resetTransform();
        renderer->camera()->translate(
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

/// A picture of 1024 x 1024 RGB pixels with detail in every part, as a photographed fabric has:
/// rings over a fine pseudo-random grain, so that it neither compresses to nothing nor decodes
/// as one colour.
std::vector<uint8_t> detailedPng(int seed) {
    constexpr int kSide = 1024;
    util::Image image(kSide, kSide, 3);
    uint32_t state = 2463534242u + static_cast<uint32_t>(seed);
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const float ring = std::sin(std::hypot(x - 512.0f, y - 300.0f) * 0.05f);
            uint8_t* pixel = &image.pixels[(static_cast<size_t>(y) * kSide + x) * 3];
            for (int c = 0; c < 3; ++c) {
                const float value =
                    128 + 80 * ring * (c + 1) / 3 + static_cast<float>(state >> (8 * c) & 31);
                pixel[c] = static_cast<uint8_t>(std::fmin(value, 255.0f));
            }
        }
    }
    return image.encodePng();
}

template <class T>
void appendValues(std::vector<uint8_t>& body, std::initializer_list<T> values) {
    const size_t at = body.size();
    body.resize(at + values.size() * sizeof(T));
    std::memcpy(body.data() + at, values.begin(), values.size() * sizeof(T));
}

/// A GLB of two quads of one metre, side by side, each with a material whose base colour is one
/// of two detailed pictures of 1024 x 1024, as a sofa's fabric and wood are.
std::vector<uint8_t> texturedModel() {
    std::vector<uint8_t> body;
    appendValues<float>(body, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0});
    appendValues<float>(body, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    appendValues<float>(body, {0, 1, 1, 1, 1, 0, 0, 0});
    appendValues<uint16_t>(body, {0, 1, 2, 0, 2, 3});
    std::string views = R"({"buffer":0,"byteOffset":0,"byteLength":48},)"
                        R"({"buffer":0,"byteOffset":48,"byteLength":48},)"
                        R"({"buffer":0,"byteOffset":96,"byteLength":32},)"
                        R"({"buffer":0,"byteOffset":128,"byteLength":12})";
    for (int picture = 0; picture < 2; ++picture) {
        body.resize((body.size() + 3) / 4 * 4);
        const std::vector<uint8_t> png = detailedPng(picture);
        views += R"(,{"buffer":0,"byteOffset":)" + std::to_string(body.size()) +
                 R"(,"byteLength":)" + std::to_string(png.size()) + "}";
        body.insert(body.end(), png.begin(), png.end());
    }
    const std::string json =
        R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":)" + std::to_string(body.size()) +
        R"(}],"bufferViews":[)" + views +
        R"(],"accessors":[{"bufferView":0,"componentType":5126,"count":4,"type":"VEC3",)"
        R"("min":[0,0,0],"max":[1,1,0]},)"
        R"({"bufferView":1,"componentType":5126,"count":4,"type":"VEC3"},)"
        R"({"bufferView":2,"componentType":5126,"count":4,"type":"VEC2"},)"
        R"({"bufferView":3,"componentType":5123,"count":6,"type":"SCALAR"}],)"
        R"("images":[{"bufferView":4,"mimeType":"image/png"},)"
        R"({"bufferView":5,"mimeType":"image/png"}],)"
        R"("textures":[{"source":0},{"source":1}],)"
        R"("materials":[{"pbrMetallicRoughness":{"baseColorTexture":{"index":0}}},)"
        R"({"pbrMetallicRoughness":{"baseColorTexture":{"index":1}}}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,"TEXCOORD_0":2},)"
        R"("indices":3,"material":0}]},{"primitives":[{"attributes":{"POSITION":0,"NORMAL":1,)"
        R"("TEXCOORD_0":2},"indices":3,"material":1}]}],)"
        R"("nodes":[{"mesh":0},{"mesh":1,"translation":[1,0,0]}],"scenes":[{"nodes":[0,1]}],)"
        R"("scene":0})";
    return test::makeGlb(json, body);
}

/// A home of 200 walls on a surface of 1280 x 720 into which furniture arrives: its textured
/// model is downloaded (and read on the delivering thread, as a download is), then drawn.
struct ArrivingModel {
    static constexpr const char* kUrl = "https://models.example/sofa.glb";
    static constexpr const char* kStandingUrl = "https://models.example/chair.glb";

    ArrivingModel() {
        gl = host::HeadlessGl::create(3, 1280, 720);
        http->serve(kUrl, test::ScriptedHttp::Reply::success(texturedModel()));
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(1280, 720);
        renderer->setDesign(*test::gridOfRooms(200), true, false, {});
        // Furniture that is there already, textured as every home is.
        http->serve(kStandingUrl, test::ScriptedHttp::Reply::success(texturedModel()));
        addModel(kStandingUrl);
        settle();
    }
    ~ArrivingModel() {
        renderer->onSurfaceDestroyed();
        renderer.reset();
    }

    /// Takes the model out of the scene and lets it arrive again, as a new download, in front
    /// of the camera. Returns once the model is in the scene, not yet drawn.
    void arrive() {
        {
            const auto lock = renderer->scenegraph()->lockScene();
            if (node) renderer->scenegraph()->removeNode(node);
        }
        settle();
        node = addModel(kUrl);
    }

    /// Downloads the model at `url` and puts it into the scene; returns its node.
    std::shared_ptr<scenegraph::Node> addModel(const std::string& url) {
        std::shared_ptr<scenegraph::Node> added;
        renderer->assetManager()->loadAsset(
            url,
            [&](const std::shared_ptr<gltf::GlTF>& model, const util::BoundingBox&) {
                auto content = std::make_shared<gltf::Node>();
                content->children = model->scene->nodes;
                added = std::make_shared<scenegraph::Node>("sofa");
                const auto lock = renderer->scenegraph()->lockScene();
                renderer->scenegraph()->addNode(added, renderer->furnitureNode());
                added->setGltfNode(content);
            },
            false);
        return added;
    }

    /// Frames until the renderer asks for none, as the application draws.
    void settle() {
        for (int frame = 0; frame < 16 && renderer->needsRender(); ++frame) renderer->render();
    }

    std::unique_ptr<host::HeadlessGl> gl;
    std::shared_ptr<test::ScriptedHttp> http = std::make_shared<test::ScriptedHttp>();
    std::shared_ptr<FloorplanRenderer> renderer = std::make_shared<FloorplanRenderer>(http);
    std::shared_ptr<scenegraph::Node> node;
};

void firstFrameOfAnArrivingModel(benchmark::State& state) {
    ArrivingModel scene;
    for (auto _ : state) {
        state.PauseTiming();
        scene.arrive();
        state.ResumeTiming();
        scene.renderer->render();
    }
}
BENCHMARK(firstFrameOfAnArrivingModel)->Unit(benchmark::kMillisecond);

void steadyFrameWithTheModel(benchmark::State& state) {
    ArrivingModel scene;
    scene.arrive();
    scene.settle();
    for (auto _ : state) scene.renderer->render();
}
BENCHMARK(steadyFrameWithTheModel)->Unit(benchmark::kMillisecond);
// The frame that first draws the model only uploads its pictures, decoded where they arrived.
const bench::Ratio kArrivingModel(
    "frame drawing a newly arrived textured model (two 1024 x 1024 PNG pictures) / a steady frame",
    "firstFrameOfAnArrivingModel", "steadyFrameWithTheModel", 3);

}  // namespace
}  // namespace kv::viewer
