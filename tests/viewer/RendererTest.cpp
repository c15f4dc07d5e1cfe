#include "viewer/FloorplanRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "models/gltf/Material.h"
#include "render/RenderQueue.h"
#include "render/gl/Gl.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "support/GlTest.h"
#include "support/GltfBuilder.h"
#include "support/ScriptedHttp.h"

namespace kv::viewer {
namespace {

using test::GlTest;
using test::pixelNear;

/// A red box from (-1, 0, -1) to (1, 2, 1) under the floor plan, seen from 4 m in front of its
/// face at z = 1, at the height of the box's middle.
class RendererTest : public GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        renderer = std::make_shared<FloorplanRenderer>(std::make_shared<test::ScriptedHttp>());
        auto material = std::make_shared<gltf::Material>();
        auto& common = material->khrMaterialsCommon.emplace();
        common.diffuse = {1, 0, 0, 1};
        common.ambient = {1, 1, 1, 1};
        box = std::make_shared<scenegraph::Node>("box");
        // The face towards the camera carries normals; the rest of the box only casts shadows.
        auto face = std::make_shared<gltf::Mesh>();
        face->primitives.push_back(test::trianglePrimitive(
            {{-1, 0, 1}, {1, 0, 1}, {1, 2, 1}, {-1, 2, 1}}, {0, 1, 2, 0, 2, 3}, material,
            {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}}));
        box->setGltfNode(
            test::meshNode({face, test::boxMesh({-1, 0, -1}, {1, 2, 0.99f}, material)}));
        renderer->scenegraph()->addNode(box, renderer->floorplanNode());
        renderer->camera()->translate({0, 1, 5});
        // A see-through background, so that what the frame clears to shows.
        renderer->setBackgroundGradient({{0, 0, 0, 0}}, false);
    }

    void startSurface() {
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(kSize, kSize);
    }

    util::Image draw() {
        renderer->render();
        return readPixels();
    }

    /// The picture in the middle and in a corner that only the background fills.
    std::array<int, 4> centre(const util::Image& image) {
        return pixel(image, kSize / 2, kSize / 2);
    }
    std::array<int, 4> corner(const util::Image& image) { return pixel(image, 2, 2); }

    std::shared_ptr<FloorplanRenderer> renderer;
    std::shared_ptr<scenegraph::Node> box;
};

constexpr std::array<int, 4> kTransparent{0, 0, 0, 0};
/// A face towards the camera in the normal styles: (0, 0, 1) as (n + 1) / 2.
constexpr std::array<int, 4> kFacingNormal{128, 128, 255, 255};

TEST_F(RendererTest, DrawsNothingWithoutSurfaceOrSize) {
    EXPECT_TRUE(renderer->needsRender());
    const auto constructed = renderer->frameTime();
    renderer->render();
    EXPECT_EQ(renderer->frameTime(), constructed);
    renderer->onSurfaceCreated();
    renderer->render();
    EXPECT_EQ(renderer->frameTime(), constructed);
    renderer->onSurfaceChanged(kSize, 0);
    EXPECT_EQ(renderer->height(), 0);
    renderer->render();
    EXPECT_EQ(renderer->frameTime(), constructed);
    renderer->onSurfaceChanged(kSize, kSize);
    renderer->render();
    EXPECT_NE(renderer->frameTime(), constructed);
}

TEST_F(RendererTest, DrawsTheStyleOnTransparentBlack) {
    startSurface();
    renderer->setRenderStyle(RenderStyle::Normal);
    // Left behind by someone else's pass, with the blending that the scene leaves on; and no
    // occlusion pass of our own, which would clear before the frame does.
    renderer->setAmbientOcclusionEnabled(false);
    glClearColor(1, 0, 0, 1);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    util::Image picture = draw();
    EXPECT_TRUE(pixelNear(centre(picture), kFacingNormal, 2));
    EXPECT_TRUE(pixelNear(corner(picture), kTransparent, 0));

    renderer->setRenderStyle(RenderStyle::NormalMap);
    EXPECT_TRUE(pixelNear(centre(draw()), kFacingNormal, 2));

    // Lit red: no green or blue in the diffuse colour, and something of the lights in red.
    for (const RenderStyle style : {RenderStyle::Model, RenderStyle::MetallicRoughness}) {
        renderer->setRenderStyle(style);
        picture = draw();
        SCOPED_TRACE(static_cast<int>(style));
        const auto lit = centre(picture);
        EXPECT_GT(lit[0], 60);
        EXPECT_LT(lit[1], 10);
        EXPECT_LT(lit[2], 10);
        EXPECT_EQ(lit[3], 255);
        EXPECT_TRUE(pixelNear(corner(picture), kTransparent, 0));
    }

    // Style 6 is no style: nothing of the scene.
    renderer->setRenderStyle(static_cast<RenderStyle>(6));
    EXPECT_TRUE(pixelNear(centre(draw()), kTransparent, 0));
}

TEST_F(RendererTest, DrawnOnlyWhenAskedItFallsQuiet) {
    startSurface();
    renderer->setRenderStyle(RenderStyle::Normal);
    int frames = 0;
    while (renderer->needsRender() && frames < 10) {
        renderer->render();
        ++frames;
    }
    EXPECT_LE(frames, 2);
    EXPECT_FALSE(renderer->needsRender());
    EXPECT_TRUE(pixelNear(centre(readPixels()), kFacingNormal, 2));

    renderer->setCutSection(1.2f);
    EXPECT_TRUE(renderer->needsRender());
    renderer->render();
    EXPECT_FALSE(renderer->needsRender());
}

TEST_F(RendererTest, SamePictureAfterALostContext) {
    for (const bool destroyedFirst : {false, true}) {
        SCOPED_TRACE(destroyedFirst ? "destroyed, then created" : "created again");
        startSurface();
        renderer->setSunShadowsEnabled(true);
        const util::Image before = draw();
        if (destroyedFirst) renderer->onSurfaceDestroyed();
        loseContext();
        startSurface();
        const util::Image after = draw();
        ASSERT_EQ(before.pixels.size(), after.pixels.size());
        EXPECT_EQ(before.pixels, after.pixels);
        EXPECT_GT(centre(after)[0], 60);
        renderer->setSunShadowsEnabled(false);
    }
}

// Furniture whose pictures do not fit one frame's uploads comes in the next frames, which the
// renderer asks for: three pictures of half a frame's budget each, two drawn in the first frame.
TEST_F(RendererTest, PicturesLeftForLaterAskForTheNextFrame) {
    startSurface();
    const util::Vec4 colours[] = {{0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 0, 1}};
    const float lefts[] = {-1.5f, -0.45f, 0.6f};
    // Pixels of 4 bytes: half the budget is this side squared.
    const int side = static_cast<int>(std::lround(
        std::sqrt(static_cast<double>(rendering::RenderQueue::kUploadBytesPerFrame) / 8)));
    std::vector<std::shared_ptr<gltf::Mesh>> squares;
    for (int i = 0; i < 3; ++i) {
        auto material = std::make_shared<gltf::Material>();
        auto& common = material->khrMaterialsCommon.emplace();
        common.diffuse = {1, 1, 1, 1};
        common.ambient = {1, 1, 1, 1};
        common.diffuseTexture.texture = test::pictureTexture(test::pngFile(side, side, colours[i]));
        const float x0 = lefts[i], x1 = lefts[i] + 0.9f;
        squares.push_back(test::meshOf({test::interleavedPrimitive(
            {x0, 0.6f, 1.5f, 0, 0, 1, 0, 1, x1, 0.6f, 1.5f, 0, 0, 1, 1, 1,
             x1, 1.4f, 1.5f, 0, 0, 1, 1, 0, x0, 1.4f, 1.5f, 0, 0, 1, 0, 0},
            {0, 1, 2, 0, 2, 3}, material)}));
    }
    auto pictured = std::make_shared<scenegraph::Node>("pictured");
    pictured->setGltfNode(test::meshNode(squares));
    {
        const auto lock = renderer->scenegraph()->lockScene();
        renderer->scenegraph()->addNode(pictured, renderer->floorplanNode());
    }
    // The middles of the three squares, seen from 3.5 m through a view of 60 degrees.
    const int columns[] = {15, 32, 49};
    const auto shown = [&](const util::Image& picture) {
        int count = 0;
        for (int i = 0; i < 3; ++i) {
            // Each picture has green or blue; the red box behind and the background have none.
            const auto seen = pixel(picture, columns[i], kSize / 2);
            if (std::max(seen[1], seen[2]) > 60) ++count;
        }
        return count;
    };
    renderer->needsRender();
    EXPECT_EQ(shown(draw()), 2);
    EXPECT_TRUE(renderer->needsRender()) << "the third picture waits for a frame";
    EXPECT_EQ(shown(draw()), 3);
}

TEST_F(RendererTest, GlWorkOfDownloadsWaitsForALiveFrame) {
    std::atomic<int> ran{0};
    renderer->needsRender();
    std::thread download([&] { renderer->postGlTask([&] { ++ran; }); });
    download.join();
    EXPECT_TRUE(renderer->needsRender());
    renderer->render();  // no surface yet: no GL work either
    EXPECT_EQ(ran, 0);
    startSurface();
    renderer->render();
    EXPECT_EQ(ran, 1);
    renderer->onSurfaceDestroyed();
    renderer->postGlTask([&] { ++ran; });
    renderer->render();
    EXPECT_EQ(ran, 1);
    loseContext();
    startSurface();
    renderer->render();
    EXPECT_EQ(ran, 2);
}

TEST_F(RendererTest, TheSunCastsShadowsOnceAskedTo) {
    // Looking straight down on a grey floor with a box floating over its middle; the sun comes
    // from (-0.5, 1, -0.75), so the box's shadow falls towards +x and +z.
    {
        const auto lock = renderer->scenegraph()->lockScene();
        box->ownVisible = false;
        box->ownCastsShadow = false;
        box->markDirty();
    }
    // Dark enough that the bright sun of shadowing does not saturate it.
    auto grey = std::make_shared<gltf::Material>();
    grey->khrMaterialsCommon.emplace().diffuse = {0.3f, 0.3f, 0.3f, 1};
    auto floorMesh = std::make_shared<gltf::Mesh>();
    floorMesh->primitives.push_back(test::trianglePrimitive(
        {{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}}, {0, 1, 2, 0, 2, 3}, grey,
        {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}));
    auto scene = std::make_shared<scenegraph::Node>("scene");
    scene->setGltfNode(
        test::meshNode({floorMesh, test::boxMesh({-0.5f, 0.5f, -0.5f}, {0.5f, 1.5f, 0.5f}, grey)}));
    renderer->scenegraph()->addNode(scene, renderer->floorplanNode());
    renderer->setPlanBounds(util::BoundingBox().extend({-5, 0, -5}).extend({5, 1.5f, 5}));
    renderer->updateBoundingBox();
    renderer->camera()->resetTransform();
    renderer->camera()->translate({0, 4, 0});
    renderer->camera()->rotate(-90, {1, 0, 0});
    startSurface();
    renderer->setAmbientOcclusionEnabled(false);

    const auto probe = [&](const util::Vec3& world) {
        renderer->render();
        const util::Vec4 clip = renderer->camera()->projection * renderer->camera()->view *
                                util::Vec4{world.x, world.y, world.z, 1};
        const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * kSize);
        const int y = kSize - 1 - static_cast<int>((clip.y / clip.w * 0.5f + 0.5f) * kSize);
        return pixel(readPixels(), x, y);
    };
    const util::Vec3 inShadow{0.9f, 0, 1.3f};
    const util::Vec3 inSun{-1.5f, 0, -1.5f};
    EXPECT_EQ(probe(inShadow), probe(inSun)) << "no shadows before they are asked for";
    renderer->setSunShadowsEnabled(true);
    const auto shadowed = probe(inShadow);
    const auto lit = probe(inSun);
    // Half of the sun's light is taken in the shadow.
    EXPECT_LT(shadowed[0] + 30, lit[0]);
    EXPECT_TRUE(renderer->sun()->viewShadowMap);
    renderer->setSunShadowsEnabled(false);
    renderer->render();
    EXPECT_FALSE(renderer->sun()->viewShadowMap);
}

TEST_F(RendererTest, CutSectionSwitchesAtTheEdges) {
    struct Case {
        float height;
        float applied;
        bool cut;
    };
    for (const Case& c : {Case{0, 1000, false}, Case{1000, 1000, false}, Case{1500, 1500, false},
                          Case{999.5f, 999.5f, true}, Case{1.2f, 1.2f, true}, Case{-1, -1, true}}) {
        renderer->setCutSection(c.height);
        EXPECT_EQ(renderer->cutHeight(), c.applied);
        EXPECT_EQ(renderer->renderQueue()->cutSectionEnabled, c.cut);
        EXPECT_EQ(renderer->wallsNode()->cutHeight, c.applied);
        EXPECT_EQ(renderer->cutSectionNode()->cutHeight, c.applied);
        EXPECT_EQ(renderer->cutSectionNode()->localMatrix[13], c.applied);
    }
}

TEST_F(RendererTest, ResetSceneKeepsHiddenLayersHidden) {
    renderer->setCeilingsVisible(false);
    renderer->setFurnitureVisible(false);
    const auto oldFloorplan = renderer->floorplanNode();
    renderer->resetScene();
    EXPECT_NE(renderer->floorplanNode(), oldFloorplan);
    EXPECT_FALSE(renderer->areCeilingsVisible());
    EXPECT_FALSE(renderer->isFurnitureVisible());
    EXPECT_FALSE(renderer->ceilingsNode()->ownCastsShadow);
    EXPECT_EQ(renderer->floorplanNode()->getParent(), renderer->scenegraph()->root);
    EXPECT_TRUE(renderer->items().empty());
}

}  // namespace
}  // namespace kv::viewer
