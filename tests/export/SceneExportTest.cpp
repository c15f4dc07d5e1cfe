/*
 * Exports a scene laid out in the renderer's layers through exportScene() and checks which nodes
 * reach the file. RendererScene builds the layers and keeps handles to them, so that a test can
 * change a layer's visibility and export again through exportedNames(). The tests cover the
 * furniture option, hidden ceilings, the default material and node names, and exports that run
 * while another thread adds items to the same scene.
 */
#include "export/SceneExport.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

#include "ExportedFile.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "support/GltfBuilder.h"

namespace kv::gltf {
namespace {

using ::testing::UnorderedElementsAreArray;
using SceneNode = viewer::scenegraph::Node;
using viewer::SceneExportOptions;
using viewer::scenegraph::Scenegraph;

// Each call makes a box mesh of its own and gives it no material. Such a node counts as one node
// in the exported file.
std::shared_ptr<SceneNode> showing(const std::string& name) {
    auto node = std::make_shared<SceneNode>(name);
    node->setGltfNode(test::meshNode({test::boxMesh({0, 0, 0}, {1, 1, 1})}));
    return node;
}

/// The layers of a shown design, as the renderer builds them, with one thing in each.
struct RendererScene {
    // The layer members have default initializers, so they exist before this body runs and can be
    // added to the scene here.
    RendererScene() {
        auto camera = std::make_shared<viewer::scenegraph::Camera>("camera");
        scene.addNode(camera);
        scene.addNode(std::make_shared<viewer::scenegraph::Light>(
                          "flashLight", util::Vec4(0, 0, 1, 0), util::Vec4(1, 1, 1, 1)),
                      camera);
        scene.addNode(std::make_shared<viewer::scenegraph::Light>("sun", util::Vec4(1, 1, 1, 0),
                                                                  util::Vec4(1, 1, 1, 1)));
        scene.addNode(otherFloors);
        // Hidden on purpose: the tests still expect this layer and "upstairs" in the file.
        otherFloors->ownVisible = false;
        scene.addNode(showing("upstairs"), otherFloors);
        scene.addNode(floorplan);
        for (const auto& layer : {furniture, walls, ceilings}) scene.addNode(layer, floorplan);
        scene.addNode(showing("sofa"), furniture);
        scene.addNode(showing("wall"), walls);
        scene.addNode(showing("ceiling"), ceilings);
        scene.update(0);
    }

    /// The names of the nodes exported.
    std::vector<std::string> exportedNames(SceneExportOptions options) const {
        // `options` is a copy, so names can be forced on without affecting the caller. They are
        // needed below, where GetString() requires a "name" in each node.
        options.nodeNames = true;
        const test::ExportedFile file(exportScene(scene, furniture, ceilings, options));
        std::vector<std::string> names;
        // The names are copied into strings because the JSON they come from goes away with `file`.
        for (const auto& node : file["nodes"].GetArray()) names.push_back(node["name"].GetString());
        return names;
    }

    Scenegraph scene;
    std::shared_ptr<SceneNode> otherFloors = std::make_shared<SceneNode>("otherFloors");
    std::shared_ptr<SceneNode> floorplan = std::make_shared<SceneNode>("floorplan");
    std::shared_ptr<SceneNode> furniture = std::make_shared<SceneNode>("furniture");
    std::shared_ptr<SceneNode> walls = std::make_shared<SceneNode>("walls");
    std::shared_ptr<SceneNode> ceilings = std::make_shared<SceneNode>("ceilings");
};

TEST(SceneExport, LeavesOutFurnitureOnRequestAndCeilingsWhileTheyAreHidden) {
    RendererScene shown;
    // Five layers and four things. The camera, its flashlight and the sun are in the scene but
    // must not be exported as nodes.
    const std::vector<std::string> all = {"upstairs",  "otherFloors", "sofa",
                                          "furniture", "wall",        "walls",
                                          "ceiling",   "ceilings",    "floorplan"};
    EXPECT_THAT(shown.exportedNames({}), UnorderedElementsAreArray(all));

    SceneExportOptions withoutFurniture;
    withoutFurniture.includeFurniture = false;
    EXPECT_THAT(shown.exportedNames(withoutFurniture),
                UnorderedElementsAreArray({"upstairs", "otherFloors", "wall", "walls", "ceiling",
                                           "ceilings", "floorplan"}));

    // Only the layer's own flag counts.
    shown.floorplan->ownVisible = false;
    shown.floorplan->markDirty();
    shown.scene.update(0);
    // Hiding the parent layer changes nothing: the ceilings below it still have their own flag set
    // and stay in the file.
    EXPECT_THAT(shown.exportedNames({}), UnorderedElementsAreArray(all));
    shown.ceilings->ownVisible = false;
    shown.ceilings->markDirty();
    // The test does not call update() after this change, so the export has to follow the flag
    // itself. The walls remain although `floorplan` is still hidden.
    EXPECT_THAT(shown.exportedNames({}),
                UnorderedElementsAreArray({"upstairs", "otherFloors", "sofa", "furniture", "wall",
                                           "walls", "floorplan"}));
}

TEST(SceneExport, EveryPrimitiveGetsAMaterialAndNodeNamesFollowTheOption) {
    RendererScene shown;
    SceneExportOptions options;
    const test::ExportedFile file(
        exportScene(shown.scene, shown.furniture, shown.ceilings, options));
    // The four boxes come without a material, and together they get a single one.
    EXPECT_EQ(file.count("materials"), 1);
    EXPECT_FALSE(file["nodes"][0].HasMember("name"));
}

TEST(SceneExport, HoldsTheSceneLockWhileItemsArriveOnAnotherThread) {
    RendererScene shown;
    constexpr int kItems = 200;
    // The nine names that the first test lists; each item that arrives adds one more node.
    constexpr int kLayersAndContent = 9;
    std::atomic<bool> started{false};
    std::thread downloads([&] {
        for (int i = 0; i < kItems; ++i) {
            auto item = showing("item");
            shown.scene.addNode(item, shown.furniture);
            // Set after the first insertion, so the main thread begins to export once items are
            // arriving.
            started = true;
        }
    });
    while (!started) std::this_thread::yield();
    // An export may see any number of the items, hence a range of 9 to 209 nodes. Keep to EXPECT
    // in this loop: an ASSERT would leave the test before join(), and destroying a thread that is
    // still joinable terminates the program.
    for (int round = 0; round < 20; ++round) {
        const test::ExportedFile file(
            exportScene(shown.scene, shown.furniture, shown.ceilings, {}));
        EXPECT_GE(file.count("nodes"), kLayersAndContent);
        EXPECT_LE(file.count("nodes"), kLayersAndContent + kItems);
    }
    downloads.join();
    // After the join nothing else changes the scene, so the count must be exactly 209.
    const test::ExportedFile file(exportScene(shown.scene, shown.furniture, shown.ceilings, {}));
    EXPECT_EQ(file.count("nodes"), kLayersAndContent + kItems);
}

}  // namespace
}  // namespace kv::gltf
