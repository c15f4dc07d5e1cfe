/*
 * Checks that renderOffscreen draws the scene from a given controller's view into an encoded
 * picture and leaves the renderer as it was. Each test starts with a surface and a red box under
 * the floor plan node. The tests decode the returned bytes with Image, compare screen frames from
 * before and after, and expect empty bytes for sizes that cannot be drawn.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/Image.h"
#include "models/gltf/Material.h"
#include "render/gl/Gl.h"
#include "scene/Camera.h"
#include "scene/CameraController.h"
#include "scene/Scenegraph.h"
#include "support/GlTest.h"
#include "support/GltfBuilder.h"
#include "support/ScriptedHttp.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {
namespace {

using test::pixelNear;

/// Puts the camera at a fixed place and leaves its projection alone.
class FixedView : public scenegraph::CameraController {
public:
    explicit FixedView(const util::Vec3& eye) : eye_(eye) {}
    void reset() override {}
    bool isDirty() const override { return false; }
    void apply(const std::shared_ptr<scenegraph::Camera>& camera, int) override {
        // Resetting first keeps the result the same however often this is called; otherwise each
        // call would add the eye position once more.
        camera->resetTransform();
        camera->translate(eye_);
    }

private:
    util::Vec3 eye_;
};

/// A red box from (-1, 0, -1) to (1, 2, 1) under the floor plan; the screen's camera stands 4 m
/// in front of it and to the side, so that the picture from straight ahead differs.
class OffscreenRenderTest : public test::GlTest {
protected:
    void SetUp() override {
        // The base class has to go first, as the surface calls below need its GL context.
        GlTest::SetUp();
        renderer = std::make_shared<FloorplanRenderer>(std::make_shared<test::ScriptedHttp>());
        auto material = std::make_shared<gltf::Material>();
        auto& common = material->khrMaterialsCommon.emplace();
        common.diffuse = {1, 0, 0, 1};
        common.ambient = {1, 1, 1, 1};
        auto box = std::make_shared<scenegraph::Node>("box");
        box->setGltfNode(test::meshNode({test::boxMesh({-1, 0, -1}, {1, 2, 1}, material)}));
        renderer->scenegraph()->addNode(box, renderer->floorplanNode());
        renderer->camera()->translate({1.5f, 1, 5});
        renderer->onSurfaceCreated();
        renderer->onSurfaceChanged(kSize, kSize);
    }

    util::Image draw() {
        renderer->render();
        return readPixels();
    }

    std::shared_ptr<FloorplanRenderer> renderer;
};

TEST_F(OffscreenRenderTest, TheNextFrameOnTheScreenIsTheSameAsBefore) {
    renderer->setXRayWallsEnabled(true);
    const util::Image before = draw();
    const auto camera = renderer->camera();

    // The picture is 40 by 30 while the surface is square, and it is seen from another place, so a
    // viewport, projection or camera left behind would change the next frame.
    const auto png = renderer->renderOffscreen(std::make_shared<FixedView>(util::Vec3{0, 1, 3}), 40,
                                               30, {0, 0, 1, 1});
    const util::Image picture(png);
    ASSERT_TRUE(picture.valid);
    savePicture(picture, ".offscreen");

    EXPECT_EQ(renderer->camera(), camera);
    // The controller was lent for the one picture and must not stay installed.
    EXPECT_FALSE(renderer->cameraController());
    EXPECT_TRUE(renderer->ambientOcclusionEnabled());
    const util::Image after = draw();
    savePicture(before, ".before");
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    // The pixels must match exactly. Comparing inside EXPECT_TRUE keeps a failure from printing
    // both pixel arrays.
    EXPECT_TRUE(after.pixels == before.pixels);
}

TEST_F(OffscreenRenderTest, ThePictureIsTheViewOfTheGivenController) {
    struct Case {
        util::Vec4 clear;
        int backgroundAlpha;
    };
    // An opaque clear colour gives a target without alpha, read back as opaque.
    for (const Case& c : {Case{{0, 0, 1, 1}, 255}, Case{{0, 0, 0.5f, 0.5f}, 128}}) {
        const util::Image picture(renderer->renderOffscreen(
            std::make_shared<FixedView>(util::Vec3{0, 1, 3}), 40, 30, c.clear));
        ASSERT_TRUE(picture.valid);
        EXPECT_EQ(picture.width, 40);
        EXPECT_EQ(picture.height, 30);
        EXPECT_EQ(picture.channels, 4);
        // The box, straight ahead and 2 m away, fills the middle.
        const auto middle = pixel(picture, 20, 15);
        EXPECT_GT(middle[0], 60);
        EXPECT_LT(middle[2], 10);
        // The corner shows the clear colour as given, not divided by its alpha: a blue of 0.5 with
        // alpha 0.5 is expected as 128 in both channels. The tolerance of 2 covers the rounding of
        // 127.5.
        EXPECT_TRUE(pixelNear(pixel(picture, 0, 0),
                              {0, 0, 255 * c.backgroundAlpha / 255, c.backgroundAlpha}, 2));
    }
}

TEST_F(OffscreenRenderTest, SizesOutsideTheContextGiveNoPicture) {
    const auto view = std::make_shared<FixedView>(util::Vec3{0, 1, 3});
    GLint largest = 0;
    // The limit is asked of the context, since it differs between drivers; one pixel more must
    // already be refused.
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    EXPECT_TRUE(renderer->renderOffscreen(view, 0, 10, {0, 0, 0, 1}).empty());
    EXPECT_TRUE(renderer->renderOffscreen(view, 10, -1, {0, 0, 0, 1}).empty());
    EXPECT_TRUE(renderer->renderOffscreen(view, largest + 1, 10, {0, 0, 0, 1}).empty());
    // The smallest valid size still gives a picture, so the refusals above are due to the sizes
    // and not to the setup.
    EXPECT_FALSE(renderer->renderOffscreen(view, 1, 1, {0, 0, 0, 1}).empty());
}

}  // namespace
}  // namespace kv::viewer
