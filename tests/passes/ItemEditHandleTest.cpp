// The edit handle where its formulas put it, in the idle and the highlighted colours, and its hit
// test against the same geometry.

#include <gtest/gtest.h>

#include <cmath>

#include "assets/Item.h"
#include "passes/ItemEditHandle.h"
#include "render/gl/OffscreenTarget.h"
#include "support/GlTest.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using util::Vec3;
using util::Vec4;

constexpr int kSide = 256;
constexpr int kTolerance = 3;
const Vec4 kBackground{0.1f, 0.1f, 0.1f, 1};
const Vec4 kHandleColour{1, 0.5f, 0, 1};

/// An item of 80 x 60 x 90 cm standing at the plan's origin.
std::shared_ptr<data::Item> makeItem() {
    engine::model::Object object;
    object.type = "furniture";
    object.assetId = "chair";
    object.size = {0.8f, 0.6f, 0.9f};
    engine::Asset asset;
    asset.level = 0;
    return std::make_shared<data::Item>(object, asset);
}

Vec3 turned(float degrees, const Vec3& local) {
    const float a = util::toRadians(degrees);
    return {local.x * std::cos(a) + local.z * std::sin(a), local.y,
            -local.x * std::sin(a) + local.z * std::cos(a)};
}

class ItemEditHandleTest : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        handle.setColor(kHandleColour);
        handle.initGL();
        handle.setTarget(item);
        scene.look({0, 3, 0}, {0, 0, 0});  // straight down, screen up along -z
    }

    util::Image draw() {
        gles20::OffscreenTarget target(kSide, kSide);
        glClearColor(kBackground.x, kBackground.y, kBackground.z, kBackground.w);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0, 0, 0, 0);
        // The frame's state after the scene: blending on, depth test on.
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_CULL_FACE);
        handle.render(scene.camera);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        util::Image picture = host::HeadlessGl::readPixels(0, 0, kSide, kSide);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return picture;
    }

    /// The colour at the screen position of a world point.
    std::array<int, 4> at(const util::Image& picture, const Vec3& world) const {
        const Vec4 clip = scene.camera->projection * scene.camera->view * Vec4(world, 1);
        const int x = static_cast<int>((clip.x / clip.w + 1) / 2 * kSide);
        const int y = static_cast<int>((1 - clip.y / clip.w) / 2 * kSide);
        return pixel(picture, x, y);
    }

    std::shared_ptr<data::Item> item = makeItem();
    ItemEditHandle handle;
    test::RenderScene scene;
};

TEST_F(ItemEditHandleTest, DrawsItsPartsWhereTheirFormulasPutThem) {
    const std::array<int, 4> background = test::toBytes(0.1f, 0.1f, 0.1f);
    const std::array<int, 4> white = test::toBytes(1, 1, 1);
    const std::array<int, 4> grey = test::toBytes(0.5f, 0.5f, 0.5f);
    const std::array<int, 4> colour = test::toBytes(1, 0.5f, 0);
    // Black at alpha 0.15 blended over the frame, alpha included.
    const std::array<int, 4> band = test::toBytes(0.085f, 0.085f, 0.085f, 0.15f * 0.15f + 0.85f);
    // 3 m below the eye: scale sqrt(1.5); the item's half diagonal is 0.5 m.
    const float scale = std::sqrt(1.5f);
    const float size = 0.5f + 0.1f * scale;
    const float circle = size - 0.05f * scale;
    const float arrowMiddle = size + scale * (3 * 0.03f + 0.07f) / 3;
    const float iconRadius = 0.07f * std::sqrt(0.5f * (3 - 0.45f));
    // The ring turns half around (level 0, no rotation): its local +z points to world -z.
    const Vec3 dot = turned(180, {0, 0, circle});
    const Vec3 firstArrow = turned(180, {-arrowMiddle, 0, 0});
    const Vec3 bandPoint = turned(180, {circle, 0, 0});
    const Vec3 upTriangle{0, 0.45f, 0.4f * iconRadius};

    struct Case {
        int highlight;
        std::array<int, 4> dot, firstArrow, triangle;
    };
    for (const Case& c : {Case{ItemEditHandle::None, white, white, grey},
                          Case{ItemEditHandle::Ring, colour, white, grey},
                          Case{ItemEditHandle::ArrowMinusX, white, colour, grey},
                          Case{ItemEditHandle::HeightHandle, white, white, colour}}) {
        handle.setHighlight(c.highlight);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        const util::Image picture = draw();
        savePicture(picture, "_" + std::to_string(c.highlight));
        EXPECT_FLOAT_EQ(handle.floorScale(), scale);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites);
        const std::string part = " with part " + std::to_string(c.highlight) + " highlighted";
        EXPECT_TRUE(test::pixelNear(at(picture, dot), c.dot, kTolerance)) << "dot" << part;
        EXPECT_TRUE(test::pixelNear(at(picture, firstArrow), c.firstArrow, kTolerance))
            << "arrowhead" << part;
        EXPECT_TRUE(test::pixelNear(at(picture, upTriangle), c.triangle, kTolerance))
            << "icon triangle" << part;
        EXPECT_TRUE(test::pixelNear(at(picture, {0, 0.45f, 0}), white, kTolerance)) << "icon";
        EXPECT_TRUE(test::pixelNear(at(picture, bandPoint), band, kTolerance)) << "band" << part;
        EXPECT_TRUE(test::pixelNear(at(picture, {1.2f, 0, 1.2f}), background, kTolerance));
    }
}

TEST_F(ItemEditHandleTest, TurnsAndRaisesWithTheItem) {
    struct Case {
        int level;
        float rotation;
        float turn;    ///< Of the ring, degrees.
        float height;  ///< Of the height handle, metres.
    };
    item->position.z = 30;
    for (const Case& c : {Case{0, 30, 150, 0.75f}, Case{3, 30, -30, 0.75f},
                          Case{-1, 30, -30, 0.75f}, Case{-2, 0, 180, -0.15f}}) {
        item->level = c.level;
        item->rotation.z = c.rotation;
        const util::Image picture = draw();
        const float scale = std::sqrt(1.5f);
        const Vec3 dot = turned(c.turn, {0, 0, 0.5f + 0.05f * scale});
        EXPECT_TRUE(test::pixelNear(at(picture, dot), test::toBytes(1, 1, 1), kTolerance))
            << "level " << c.level;
        // A level ray touches the height handle only at its height.
        float angle = 0;
        Vec3 offset;
        EXPECT_EQ(handle.hitTest({-2, c.height, 0, 1}, {2, c.height, 0, 1}, angle, offset),
                  ItemEditHandle::HeightHandle)
            << "level " << c.level;
        EXPECT_NEAR(offset.z, c.height - 0.3f, 1e-5f);
        EXPECT_EQ(
            handle.hitTest({-2, c.height + 0.2f, 0, 1}, {2, c.height + 0.2f, 0, 1}, angle, offset),
            ItemEditHandle::None);
    }
}

TEST_F(ItemEditHandleTest, AnswersThePartThatARayTouches) {
    float angle = 7;
    Vec3 offset{7, 7, 7};
    ItemEditHandle idle;
    EXPECT_EQ(idle.hitTest({0, 3, 0, 1}, {0, -1, 0, 1}, angle, offset), ItemEditHandle::None);
    EXPECT_EQ(angle, 7);
    EXPECT_EQ(offset.x, 7);

    draw();  // the scales of a frame seen from 3 m above
    struct Case {
        float x, z;  ///< Where a vertical ray meets the floor.
        int part;
    };
    // The band spans 0.5 to 0.62 m; the arrowheads' bases lie at 0.66 m, their tips at 0.75 m.
    for (const Case& c :
         {Case{0, 0, ItemEditHandle::HeightHandle}, Case{0.56f, 0, ItemEditHandle::Ring},
          Case{0, -0.56f, ItemEditHandle::Ring}, Case{0.7f, 0, ItemEditHandle::ArrowMinusX},
          Case{-0.7f, 0, ItemEditHandle::ArrowPlusX}, Case{0, 0.7f, ItemEditHandle::ArrowMinusZ},
          Case{0, -0.7f, ItemEditHandle::ArrowPlusZ}, Case{0.7f, 0.1f, ItemEditHandle::None},
          Case{0.3f, 0, ItemEditHandle::None}, Case{0.8f, 0, ItemEditHandle::None}}) {
        EXPECT_EQ(handle.hitTest({c.x, 3, c.z, 1}, {c.x, -1, c.z, 1}, angle, offset), c.part)
            << c.x << ", " << c.z;
        if (c.part != ItemEditHandle::HeightHandle) {
            EXPECT_NEAR(angle, -std::atan2(-c.x, -c.z), 1e-5f);
            EXPECT_NEAR(offset.x, -c.x, 1e-5f);
            EXPECT_NEAR(offset.y, -c.z, 1e-5f);
        }
    }
}

TEST_F(ItemEditHandleTest, ShowsNoHeightHandleInASteepOrthographicView) {
    scene.camera->setOrthographic(-2, 2, -2, 2, 0.1f, 10);
    draw();
    float angle = 0;
    Vec3 offset;
    EXPECT_FALSE(handle.showsHeightHandle());
    EXPECT_NE(handle.hitTest({0, 3, 0, 1}, {0, -1, 0, 1}, angle, offset),
              ItemEditHandle::HeightHandle);

    scene.look({0, 3, 2}, {0, 0, 0});
    draw();
    EXPECT_TRUE(handle.showsHeightHandle());
    EXPECT_EQ(handle.hitTest({0, 3, 2, 1}, {0, 0.45f - 2.55f, -2, 1}, angle, offset),
              ItemEditHandle::HeightHandle);
}

TEST_F(ItemEditHandleTest, ShowsTheIconToAnEyeLevelWithIt) {
    // Level with the height handle the icon faces the eye straight on. From these points the
    // horizontal part of the unit direction to the handle rounds to just above 1.
    for (const auto& [x, z] : {std::pair{-39, -9}, {-38, 17}, {-37, 34}, {34, -37}}) {
        scene.look({0.1f * static_cast<float>(x), 0.45f, 0.1f * static_cast<float>(z)},
                   {0, 0.45f, 0});
        const util::Image picture = draw();
        EXPECT_TRUE(test::pixelNear(at(picture, {0, 0.45f, 0}), test::toBytes(1, 1, 1), kTolerance))
            << "seen from " << x << ", " << z;
    }
}

TEST_F(ItemEditHandleTest, MakesNoGlCallWithoutATarget) {
    ItemEditHandle idle;
    idle.initGL();
    glDisable(GL_DEPTH_TEST);
    idle.render(scene.camera);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    glEnable(GL_DEPTH_TEST);
    idle.initGL();
    EXPECT_EQ(idle.iconVertexCount(), ItemEditHandle::kIconVertexCount);
}

}  // namespace
}  // namespace kv::viewer::rendering
