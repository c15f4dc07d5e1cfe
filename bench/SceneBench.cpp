#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Ratio.h"
#include "scene/Camera.h"
#include "scene/Scenegraph.h"

namespace kv::viewer::scenegraph {
namespace {

/// Hears of every node, as a render queue does, and keeps nothing.
class CountingListener : public ScenegraphListener {
public:
    void nodeAdded(const std::shared_ptr<Node>&) override { ++events; }
    void nodeChanged(const std::shared_ptr<Node>&, const std::shared_ptr<gltf::Node>&) override {
        ++events;
    }
    void nodeRemoved(const std::shared_ptr<Node>&) override { ++events; }
    long events = 0;
};

/// Attaches n items one by one below a layer, updates the scene once and removes the items one
/// by one in the order they came.
void attachUpdateRemove(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const auto content = std::make_shared<gltf::Node>();
    for (auto _ : state) {
        Scenegraph scene;
        CountingListener listener;
        scene.addListener(&listener);
        auto layer = std::make_shared<Node>("furniture");
        scene.addNode(layer);
        std::vector<std::shared_ptr<Node>> items;
        items.reserve(n);
        for (int i = 0; i < n; ++i) {
            items.push_back(std::make_shared<Node>("item"));
            items.back()->translate({static_cast<float>(i), 0, 0});
            scene.addNode(items.back(), layer);
            items.back()->setGltfNode(content);
        }
        scene.update(0);
        for (const auto& item : items) scene.removeNode(item);
        benchmark::DoNotOptimize(listener.events);
    }
}
BENCHMARK(attachUpdateRemove)->Arg(500)->Arg(5000);
// Linear work, though 5,000 items no longer fit the caches as 500 do; a cost that grew with the
// square of the count would give 40 and more.
const bench::Ratio kScaling("5,000 items / 500 items", "attachUpdateRemove/5000",
                            "attachUpdateRemove/500", 25);

/// The update of a frame in which only the camera moved, in a scene of n items of two nodes each
/// below a layer.
void updateWithOnlyTheCameraMoving(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Scenegraph scene;
    auto layer = std::make_shared<Node>("furniture");
    scene.addNode(layer);
    for (int i = 0; i < n; ++i) {
        auto item = std::make_shared<Node>("item");
        item->translate({static_cast<float>(i), 0, 0});
        scene.addNode(item, layer);
        scene.addNode(std::make_shared<Node>("part"), item);
    }
    const auto camera = std::make_shared<Camera>("camera");
    scene.addNode(camera);
    scene.update(0);
    for (auto _ : state) {
        camera->translate({0.01f, 0, 0});
        benchmark::DoNotOptimize(scene.update(0));
    }
}
BENCHMARK(updateWithOnlyTheCameraMoving)->Arg(500)->Arg(5000);
// The items' subtree holds nothing dirty and is passed over; a walk over every node would give
// 10 or more.
const bench::Ratio kCameraOnly("frame update with only the camera moving, 5,000 items / 500",
                               "updateWithOnlyTheCameraMoving/5000",
                               "updateWithOnlyTheCameraMoving/500", 2);

}  // namespace
}  // namespace kv::viewer::scenegraph
