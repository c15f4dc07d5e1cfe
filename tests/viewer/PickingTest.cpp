#include <gtest/gtest.h>

#include <memory>

#include "assets/Item.h"
#include "documents/Design.h"
#include "documents/JsonProjectReader.h"
#include "documents/Kvml.h"
#include "foundation/Image.h"
#include "models/gltf/Material.h"
#include "scene/Camera.h"
#include "scene/OverviewCameraController.h"
#include "scene/Scenegraph.h"
#include "support/GlTest.h"
#include "support/GltfBuilder.h"
#include "support/Paths.h"
#include "support/SampleCatalogue.h"
#include "support/ScriptedHttp.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

std::shared_ptr<gltf::Material> colour(float r, float g, float b) {
    auto material = std::make_shared<gltf::Material>();
    auto& common = material->khrMaterialsCommon.emplace();
    common.diffuse = {r, g, b, 1};
    common.ambient = {1, 1, 1, 1};
    return material;
}

/// Two items 1 m high, at plan (1, 0) and (-1, 0), seen from 6 m away at eye height 1; a wall
/// 2 m in front of them can stand in the way.
class PickingTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        renderer = std::make_shared<FloorplanRenderer>(std::make_shared<test::ScriptedHttp>());
        // A see-through background, so that only the scene shows.
        renderer->setBackgroundGradient({{0, 0, 0, 0}}, false);
        renderer->scenegraph()->addNode(renderer->wallsNode(), renderer->floorplanNode());
        // As a design turns its item layers: plan coordinates with the elevation up.
        renderer->furnitureNode()->rotate(-90, {1, 0, 0});
        renderer->camera()->translate({0, 1, 6});
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(kSize, kSize);
        for (const float x : {1.0f, -1.0f}) items.push_back(placeItem(x));
        renderer->render();
    }

    std::shared_ptr<data::Item> placeItem(float planX) {
        engine::model::Object object;
        object.type = "furniture";
        object.position = {planX, 0, 0};
        object.size = {0.5f, 0.5f, 1.0f};
        engine::Asset asset;
        asset.id = "block";
        asset.level = 0;
        asset.urls[0] = "https://models.test/block.glb";
        // The catalogue box, centimetres, of the model stood up: (x, -z, y).
        asset.bboxMin = {-25, -25, 0};
        asset.bboxMax = {25, 25, 100};
        auto item = std::make_shared<data::Item>(object, asset);
        renderer->scenegraph()->addNode(item->node, renderer->furnitureNode());
        auto model = std::make_shared<gltf::GlTF>();
        model->version = "2.0";
        model->scene = std::make_shared<gltf::Scene>();
        model->scene->nodes.push_back(test::meshNode(
            {test::boxMesh({-0.25f, 0, -0.25f}, {0.25f, 1, 0.25f}, colour(0, 0, 1))}));
        util::BoundingBox box;
        box.extend(util::Vec3{-0.25f, 0, -0.25f});
        box.extend(util::Vec3{0.25f, 1, 0.25f});
        item->attachModel(model, box, nullptr);
        const auto lock = renderer->scenegraph()->lockScene();
        renderer->addItem(item);
        return item;
    }

    void addWall(std::shared_ptr<scenegraph::Node> parent = nullptr) {
        wall = std::make_shared<scenegraph::Node>("wall_0");
        wall->setGltfNode(
            test::meshNode({test::boxMesh({-3, 0, 1.9f}, {3, 2.6f, 2.1f}, colour(1, 1, 1))}));
        renderer->scenegraph()->addNode(wall, parent ? parent : renderer->wallsNode());
        renderer->render();
    }

    void showWall(bool shown) {
        {
            const auto lock = renderer->scenegraph()->lockScene();
            wall->ownVisible = shown;
            wall->markDirty();
        }
        renderer->render();
    }

    /// Where the middle of the item's box lies on the screen, pixels from the top left.
    util::Vec2 onScreen(const data::Item& item) {
        const auto lock = renderer->scenegraph()->lockScene();
        const util::BoundingBox box = item.node->getBoundingBox(true);
        const util::Vec3 middle = (box.min + box.max) * 0.5f;
        const util::Vec4 clip = renderer->camera()->projection * renderer->camera()->view *
                                util::Vec4{middle.x, middle.y, middle.z, 1};
        return {(clip.x / clip.w + 1) * 0.5f * kSize, (1 - clip.y / clip.w) * 0.5f * kSize};
    }

    std::shared_ptr<data::Item> pickAt(const util::Vec2& point) {
        std::shared_ptr<data::Item> hit;
        util::Vec4 at;
        return renderer->pick(point.x, point.y, hit, at) ? hit : nullptr;
    }

    std::shared_ptr<FloorplanRenderer> renderer;
    std::vector<std::shared_ptr<data::Item>> items;
    std::shared_ptr<scenegraph::Node> wall;
};

TEST_F(PickingTest, FindsEachItemAtItsPlaceOnTheScreen) {
    for (const auto& item : items) {
        const util::Vec2 point = onScreen(*item);
        EXPECT_EQ(pickAt(point), item) << point.x << "," << point.y;
    }
    EXPECT_EQ(pickAt({kSize / 2.0f, 2}), nullptr) << "above both";

    // The hit point is in the item's plan frame: the ray meets its front face, 0.25 m towards the
    // camera from its centre, at plan y = -0.25.
    std::shared_ptr<data::Item> hit;
    util::Vec4 at;
    const util::Vec2 point = onScreen(*items[0]);
    ASSERT_TRUE(renderer->pick(point.x, point.y, hit, at));
    EXPECT_NEAR(at.y, -0.25f, 0.02f);
    EXPECT_NEAR(at.z, 0.5f, 0.1f);
}

TEST_F(PickingTest, AWallBlocksUnlessHiddenOrCutAway) {
    addWall();
    for (const auto& item : items) EXPECT_EQ(pickAt(onScreen(*item)), nullptr);

    {
        const auto lock = renderer->scenegraph()->lockScene();
        wall->ownVisible = false;
        wall->markDirty();
    }
    renderer->render();
    for (const auto& item : items) EXPECT_EQ(pickAt(onScreen(*item)), item);

    {
        const auto lock = renderer->scenegraph()->lockScene();
        wall->ownVisible = true;
        wall->markDirty();
    }
    // The ray passes the wall 0.67 m up, over a cut at 0.3.
    renderer->setCutSection(0.3f);
    renderer->render();
    for (const auto& item : items) EXPECT_EQ(pickAt(onScreen(*item)), item);
}

// With its parts grouped, a wall's upper piece, which x-ray walls hide, hangs below the wall's
// group node.
TEST_F(PickingTest, AHiddenWallPieceInsideItsGroupNoLongerBlocks) {
    auto group = std::make_shared<scenegraph::Node>("wall_0");
    renderer->scenegraph()->addNode(group, renderer->wallsNode());
    addWall(group);
    for (const auto& item : items) EXPECT_EQ(pickAt(onScreen(*item)), nullptr);
    showWall(false);
    for (const auto& item : items) EXPECT_EQ(pickAt(onScreen(*item)), item);
}

TEST_F(PickingTest, SelectionAndRemoval) {
    renderer->needsRender();
    renderer->selectItem(items[0]);
    EXPECT_EQ(renderer->selectedItem(), items[0]);
    EXPECT_TRUE(renderer->needsRender());
    renderer->selectItem(items[0]);
    EXPECT_FALSE(renderer->needsRender()) << "the same selection again asks for no frame";

    const util::Vec2 point = onScreen(*items[0]);
    renderer->render();
    const auto before = pixel(readPixels(), static_cast<int>(point.x), static_cast<int>(point.y));
    EXPECT_GT(before[2], 60) << "the item is drawn";

    renderer->removeItem(items[0]);
    EXPECT_FALSE(renderer->selectedItem());
    EXPECT_EQ(renderer->items().size(), 1u);
    EXPECT_EQ(renderer->items()[0], items[1]);
    renderer->render();
    EXPECT_TRUE(test::pixelNear(
        pixel(readPixels(), static_cast<int>(point.x), static_cast<int>(point.y)), {0, 0, 0, 0}, 0))
        << "a removed item leaves the picture";
    EXPECT_EQ(pickAt(point), nullptr);

    renderer->needsRender();
    renderer->removeItem(nullptr);
    EXPECT_FALSE(renderer->needsRender());
}

TEST_F(PickingTest, TheSelectedItemIsOutlinedWithItsHandle) {
    renderer->render();
    const util::Image plain = readPixels();
    renderer->selectItem(items[0]);
    renderer->render();
    const util::Image selected = readPixels();
    savePicture(selected, ".selected");
    // Around the item, on the transparent background, the outline and the handle show.
    size_t changedOutside = 0;
    for (size_t i = 0; i < plain.pixels.size(); i += 4) {
        if (plain.pixels[i + 3] == 0 && selected.pixels[i + 3] != 0) ++changedOutside;
    }
    EXPECT_GT(changedOutside, 20u);
    renderer->selectItem(nullptr);
    renderer->render();
    EXPECT_TRUE(readPixels().pixels == plain.pixels);
}

TEST_F(PickingTest, ScreenPointsOnTheFloor) {
    util::Vec4 nearPoint;
    util::Vec4 farPoint;
    ASSERT_TRUE(renderer->screenRay(kSize / 2.0f, kSize / 2.0f, nearPoint, farPoint));
    EXPECT_NEAR(nearPoint.x, 0, 1e-4);
    EXPECT_NEAR(nearPoint.y, 1, 1e-4);
    // Below the middle of the screen the floor is hit in front of the camera, at plan y = -Z.
    const util::Vec2 floor = renderer->screenToFloor(kSize / 2.0f, kSize * 0.75f);
    EXPECT_NEAR(floor.x, 0, 1e-3);
    // 60 degrees of view: a quarter of the screen down looks tan(30)/2 below the axis.
    EXPECT_NEAR(floor.y, -(6 - 1 / (0.5f * 0.57735f)), 0.01f);
}

TEST(SampleFlatPicking, FindsTheSampleItemsFromAbove) {
    // A context of its own: the fixture's scene is not wanted here.
    struct Context : test::GlTest {
        void TestBody() override {}
        using GlTest::SetUp;
        using GlTest::TearDown;
    } gl;
    gl.SetUp();
    const auto project = engine::projectFromJsonFile(test::sourcePath("samples/flat.json"));
    ASSERT_TRUE(project);
    auto http = std::make_shared<test::ScriptedHttp>();
    test::SampleCatalogue::serveAtOnce(*http);
    auto renderer = std::make_shared<FloorplanRenderer>(http);
    constexpr int kWidth = 480;
    constexpr int kHeight = 360;
    renderer->onSurfaceCreated();
    renderer->onSurfaceChanged(kWidth, kHeight);
    renderer->setDesign(*project->findDesign(101), true, false, {});
    auto controller = std::make_shared<scenegraph::OverviewCameraController>();
    controller->setFloorplanBounds(renderer->bounds());
    controller->setViewport(kWidth, kHeight);
    controller->reset();
    renderer->setCameraController(controller);
    for (int frame = 0; frame < 4; ++frame) renderer->render();

    size_t found = 0;
    const auto itemsNow = renderer->items();
    for (const auto& item : itemsNow) {
        if (item->isOpening) continue;
        util::BoundingBox box;
        util::Vec4 clip;
        {
            const auto lock = renderer->scenegraph()->lockScene();
            box = item->node->getBoundingBox(true);
            const util::Vec3 top{(box.min.x + box.max.x) / 2, box.max.y,
                                 (box.min.z + box.max.z) / 2};
            clip = renderer->camera()->projection * renderer->camera()->view *
                   util::Vec4{top.x, top.y, top.z, 1};
        }
        if (box.empty) continue;
        const float x = (clip.x / clip.w + 1) * 0.5f * kWidth;
        const float y = (1 - clip.y / clip.w) * 0.5f * kHeight;
        std::shared_ptr<data::Item> hit;
        util::Vec4 at;
        // Straight down, what stands on an item hides it, the middle of an arc lamp's box is
        // empty, and the bath and washbasin under the slanted wall have a wall top above the
        // middle of their boxes.
        if (renderer->pick(x, y, hit, at) && hit == item) ++found;
    }
    EXPECT_GE(found, 25u) << "of " << itemsNow.size();
    renderer.reset();
    gl.TearDown();
}

}  // namespace
}  // namespace kv::viewer
