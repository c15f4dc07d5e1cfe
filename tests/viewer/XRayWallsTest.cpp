#include <gtest/gtest.h>

#include <memory>

#include "assets/Asset.h"
#include "assets/Item.h"
#include "documents/Design.h"
#include "geometry/WallGraph.h"
#include "models/gltf/Material.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/OffscreenTarget.h"
#include "scene/Camera.h"
#include "scene/OverviewCameraController.h"
#include "scene/Scenegraph.h"
#include "support/DesignBuilder.h"
#include "support/GlTest.h"
#include "support/GltfBuilder.h"
#include "support/ScriptedHttp.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

std::shared_ptr<engine::WallEdge> side(const util::Vec2& start, const util::Vec2& end) {
    auto edge = std::make_shared<engine::WallEdge>();
    edge->start = start;
    edge->end = end;
    return edge;
}

/// A wall along the plan's x axis at y = -1, whose room lies towards +y.
XRayWallData straightWall() {
    XRayWallData wall;
    wall.name = "wall_0";
    wall.center = {0, -1};
    wall.normal = {0, 1};
    wall.side0 = side({-1, -1}, {1, -1});
    wall.side1 = side({1, -1.2f}, {-1, -1.2f});
    return wall;
}

TEST(XRayWallTest, TellsWhichWallsStandBetweenCameraAndRooms) {
    const util::Vec2 outside{0, -5};
    const util::Vec2 inside{0, 0};
    XRayWallData wall = straightWall();
    EXPECT_TRUE(isWallBehindCamera(wall, outside));
    EXPECT_FALSE(isWallBehindCamera(wall, inside));
    EXPECT_FALSE(isWallBehindCamera(wall, wall.center));  // on the point: in front

    // A curved wall of two segments that face away from each other: behind only when the camera
    // is behind both, unless it bows inward, where the middle decides with any one segment.
    wall.segments = {{-0.5f, -1, -0.6f, 0.8f}, {0.5f, -1, 0.6f, 0.8f}};
    const util::Vec2 besideLeft{-6, -1.5f};
    EXPECT_TRUE(isWallBehindCamera(wall, outside));
    EXPECT_FALSE(isWallBehindCamera(wall, besideLeft));
    wall.bowsInward = true;
    EXPECT_TRUE(isWallBehindCamera(wall, besideLeft));
    EXPECT_FALSE(isWallBehindCamera(wall, inside));

    wall.bothSidesOutside = true;
    EXPECT_TRUE(isWallBehindCamera(wall, inside));
}

TEST(XRayWallTest, FindsItemsWhoseBackTouchesASide) {
    const XRayWallData wall = straightWall();
    const util::Vec4 size{50, 20, 80, 0};
    struct Case {
        util::Vec4 position;
        float turn;
        bool mounted;
    };
    // Unturned, the back edge lies half the depth towards +y of the position.
    for (const Case& c :
         {Case{{0, -110, 0, 0}, 0, true}, Case{{30, -110.05f, 0, 0}, 0, true},
          Case{{0, -110.11f, 0, 0}, 0, false}, Case{{100.05f, -110, 0, 0}, 0, false},
          // Turned round: the back meets the other side, or the first one
          // from the room's side.
          Case{{0, -110, 0, 0}, 180, true}, Case{{0, -90, 0, 0}, 180, true},
          Case{{0, -130, 0, 0}, 180, false}, Case{{0, -110, 0, 0}, 90, false}}) {
        SCOPED_TRACE(testing::Message()
                     << c.position.x << ", " << c.position.y << " turned " << c.turn);
        EXPECT_EQ(standsAgainstWall(c.position, size, {0, 0, c.turn, 0}, wall), c.mounted);
    }
}

/// The x-ray walls of a renderer: a wall of one quad at world z = 1 (plan y = -1) facing a
/// camera at world z = 5, an item hanging on it and one a little off it.
class XRayRendererTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        renderer = std::make_shared<FloorplanRenderer>(std::make_shared<test::ScriptedHttp>());
        renderer->setBackgroundGradient({{0, 0, 0, 0}}, false);
        auto material = std::make_shared<gltf::Material>();
        material->khrMaterialsCommon.emplace().diffuse = {1, 1, 1, 1};
        auto face = std::make_shared<gltf::Mesh>();
        face->primitives.push_back(test::trianglePrimitive(
            {{-1, 0, 1}, {1, 0, 1}, {1, 2, 1}, {-1, 2, 1}}, {0, 1, 2, 0, 2, 3}, material,
            {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
        upper = std::make_shared<scenegraph::Node>("wall_0");
        upper->setGltfNode(test::meshNode({face}));
        cut = std::make_shared<scenegraph::Node>("cutSection_wall_0");
        renderer->scenegraph()->addNode(upper, renderer->wallsNode());
        renderer->scenegraph()->addNode(cut, renderer->wallsNode());
        renderer->scenegraph()->addNode(renderer->wallsNode(), renderer->floorplanNode());

        XRayWallData wall = straightWall();
        wall.nodes = {upper};
        wall.cutNode = cut;
        mounted = addItem(-110, -1);
        loose = addItem(-111, -1);
        const auto lock = renderer->scenegraph()->lockScene();
        renderer->setWallRecord(wall);
    }

    std::shared_ptr<data::Item> addItem(float planY, int level) {
        engine::model::Object object;
        object.type = "furniture";
        object.position = {0, planY / 100, 1};
        object.size = {0.5f, 0.2f, 0.5f};
        engine::Asset asset;
        asset.level = level;
        asset.urls[0] = "https://models.example/lamp.glb";
        auto item = std::make_shared<data::Item>(object, asset);
        renderer->scenegraph()->addNode(item->node, renderer->furnitureNode());
        const auto lock = renderer->scenegraph()->lockScene();
        renderer->addItem(item);
        return item;
    }

    void placeCamera(float z) {
        renderer->camera()->resetTransform();
        renderer->camera()->translate({0, 1, z});
    }

    std::array<int, 4> centre() {
        renderer->render();
        return pixel(readPixels(), kSize / 2, kSize / 2);
    }

    std::shared_ptr<FloorplanRenderer> renderer;
    std::shared_ptr<scenegraph::Node> upper;
    std::shared_ptr<scenegraph::Node> cut;
    std::shared_ptr<data::Item> mounted;
    std::shared_ptr<data::Item> loose;
};

TEST_F(XRayRendererTest, HidesWallsFacingAwayAndRestoresEverythingWhenOff) {
    renderer->onSurfaceCreated();
    renderer->onSurfaceChanged(kSize, kSize);
    renderer->setRenderStyle(RenderStyle::Normal);
    renderer->setCutSection(1.2f);
    placeCamera(5);
    const std::array<int, 4> wallFace{128, 128, 255, 255};
    EXPECT_TRUE(test::pixelNear(centre(), wallFace, 2));

    renderer->setXRayWallsEnabled(true);
    // Hidden in the very frame that finds it behind.
    EXPECT_TRUE(test::pixelNear(centre(), {0, 0, 0, 0}, 0));
    EXPECT_FALSE(upper->ownVisible);
    EXPECT_FALSE(mounted->node->ownVisible);
    EXPECT_TRUE(loose->node->ownVisible);
    EXPECT_EQ(cut->cutHeight, scenegraph::kNoCut);

    placeCamera(0.5f);  // inside, the wall in front of the room's far side
    renderer->render();
    EXPECT_TRUE(upper->ownVisible);
    EXPECT_TRUE(mounted->node->ownVisible);
    EXPECT_EQ(cut->cutHeight, 1.2f);

    placeCamera(5);
    renderer->setCutSection(-1);
    renderer->render();
    EXPECT_EQ(cut->cutHeight, -1);  // a cut below the floor stays, hidden or not
    renderer->setCutSection(1.2f);
    renderer->render();
    EXPECT_FALSE(mounted->node->ownVisible);

    renderer->setXRayWallsEnabled(false);
    EXPECT_TRUE(upper->ownVisible);
    EXPECT_TRUE(mounted->node->ownVisible);
    EXPECT_EQ(cut->cutHeight, 1.2f);
    EXPECT_TRUE(test::pixelNear(centre(), wallFace, 2));
}

TEST_F(XRayRendererTest, ANewDesignLetsTheOldItemsGo) {
    renderer->setXRayWallsEnabled(true);
    renderer->update();
    renderer->setXRayWallsEnabled(false);
    const std::weak_ptr<data::Item> old = mounted;
    mounted.reset();
    loose.reset();
    renderer->resetScene();
    // The walls' test is off, so nothing would refresh what it remembered of the old design.
    EXPECT_TRUE(old.expired());
}

TEST_F(XRayRendererTest, ClearedOtherFloorsGoWhenXRayWallsAreOff) {
    auto floor = std::make_shared<OtherFloorData>();
    floor->node = std::make_shared<scenegraph::Node>("floorNode_1");
    floor->wallRecords = {straightWall()};
    renderer->scenegraph()->addNode(floor->node, renderer->otherFloorsNode());
    {
        const auto lock = renderer->scenegraph()->lockScene();
        renderer->setOtherFloor(1, floor);
    }
    renderer->setXRayWallsEnabled(true);
    renderer->update();
    renderer->setXRayWallsEnabled(false);
    const std::weak_ptr<OtherFloorData> old = floor;
    floor.reset();
    renderer->clearOtherFloors();
    // With the walls' test off, nothing would refresh what it remembered of the floor.
    EXPECT_TRUE(old.expired());
}

TEST_F(XRayRendererTest, MarksDirtyOnlyOnChangeAndTestsOtherFloors) {
    renderer->setXRayWallsEnabled(true);
    EXPECT_TRUE(renderer->needsRender());
    renderer->setXRayWallsEnabled(true);
    EXPECT_FALSE(renderer->dirty());

    auto floor = std::make_shared<OtherFloorData>();
    floor->node = std::make_shared<scenegraph::Node>("floorNode_1");
    XRayWallData freeStanding = straightWall();
    freeStanding.bothSidesOutside = true;
    freeStanding.nodes = {floor->node};
    floor->wallRecords = {freeStanding};
    renderer->scenegraph()->addNode(floor->node, renderer->otherFloorsNode());
    {
        const auto lock = renderer->scenegraph()->lockScene();
        renderer->setOtherFloor(1, floor);
    }
    placeCamera(0.5f);
    renderer->update();
    EXPECT_TRUE(upper->ownVisible);
    EXPECT_FALSE(floor->node->ownVisible);
    // The item on the current design's wall is also on the other floor's copy of it.
    EXPECT_FALSE(mounted->node->ownVisible);
}

/// An 8 x 6 m room with a partition from the middle of its south wall, red on both sides, which
/// the wall graph does not split there (a T-junction), drawn from outside at 480 x 360.
class XRayPictureTest : public test::GlTest {
protected:
    static constexpr int kWidth = 480;
    static constexpr int kHeight = 360;

    void SetUp() override {
        GlTest::SetUp();
        surface = std::make_unique<rendering::gles20::OffscreenTarget>(kWidth, kHeight);
        ASSERT_TRUE(surface->isComplete());
        rendering::gles20::Framebuffer::setDefaultName(surface->framebuffer().name());
        test::DesignBuilder b;
        b.room({{0, 0, 0}, {8, 0, 0}, {8, 6, 0}, {0, 6, 0}});
        engine::model::Wall& partition = b.wall({4, 0, 0}, {4, 3.5f, 0});
        partition.left.color = partition.right.color = "#ff0000";
        design = b.design();
        renderer = std::make_shared<FloorplanRenderer>(std::make_shared<test::ScriptedHttp>());
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(kWidth, kHeight);
        renderer->setBackgroundGradient({{0, 0, 0, 0}}, false);
        renderer->setDesign(*design, true, false, {});
    }

    void TearDown() override {
        rendering::gles20::Framebuffer::setDefaultName(0);
        surface.reset();
        GlTest::TearDown();
    }

    /// Pixels of the red partition, seen from above at 40 degrees, turned by `rotation`.
    int partitionPixels(float rotation, const std::string& suffix) {
        auto controller = std::make_shared<scenegraph::OverviewCameraController>();
        controller->setFloorplanBounds(renderer->bounds());
        controller->setViewport(kWidth, kHeight);
        controller->reset();
        controller->setViewTilt(40);
        controller->setViewRotation(rotation);
        renderer->setCameraController(controller);
        for (int frame = 0; frame < 8 && renderer->needsRender(); ++frame) renderer->render();
        surface->bind();
        const util::Image image = host::HeadlessGl::readPixels(0, 0, kWidth, kHeight);
        savePicture(image, suffix);
        int red = 0;
        for (size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
            const int r = image.pixels[i], g = image.pixels[i + 1], b = image.pixels[i + 2];
            red += r > 60 && r > 3 * g && r > 3 * b;
        }
        return red;
    }

    std::unique_ptr<rendering::gles20::OffscreenTarget> surface;
    std::shared_ptr<engine::model::Design> design;
    std::shared_ptr<FloorplanRenderer> renderer;
};

TEST_F(XRayPictureTest, APartitionEndingOnAWallsSideStaysInTheXRayPicture) {
    for (const float rotation : {45.0f, 135.0f, 225.0f, 315.0f}) {
        const std::string view = std::to_string(static_cast<int>(rotation));
        renderer->setXRayWallsEnabled(false);
        const int overview = partitionPixels(rotation, ".overview" + view);
        renderer->setXRayWallsEnabled(true);
        const int xRay = partitionPixels(rotation, ".xray" + view);
        EXPECT_GT(overview, 1000) << view;
        // Hiding the walls in front can only uncover more of it.
        EXPECT_GE(xRay, overview * 95 / 100) << view;
    }
}

}  // namespace
}  // namespace kv::viewer
