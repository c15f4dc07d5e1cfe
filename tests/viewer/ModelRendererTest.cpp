/*
 * Draws small models with ModelRenderer and checks the render queue, the sun's shadow maps and the
 * pixels read back. start() gives the renderer a surface and a size and moves the camera back; a
 * model may be set before or after that, but nothing is drawn until the surface exists. Each
 * render() works on the model set last, so the tests change one thing, render again and compare.
 */
#include "viewer/ModelRenderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "models/gltf/Material.h"
#include "render/RenderQueue.h"
#include "render/ShadowMap.h"
#include "scene/Camera.h"
#include "scene/Light.h"
#include "scene/Scenegraph.h"
#include "support/GlTest.h"
#include "support/GltfBuilder.h"

namespace kv::viewer {
namespace {

std::shared_ptr<gltf::Material> red() {
    auto material = std::make_shared<gltf::Material>();
    auto& common = material->khrMaterialsCommon.emplace();
    common.diffuse = {1, 0, 0, 1};
    common.ambient = {1, 1, 1, 1};
    return material;
}

/// A model of a plate under a child box, seen from 3 m away.
std::shared_ptr<gltf::GlTF> plateWithBox() {
    auto model = std::make_shared<gltf::GlTF>();
    model->version = "2.0";
    model->scene = std::make_shared<gltf::Scene>();
    // Only the plate is listed as a root of the scene, and the box is reached through it. A walk
    // that took the box both ways would give three queue entries.
    auto plate = test::meshNode({test::boxMesh({-1, -0.1f, -1}, {1, 0, 1}, red())}, "plate");
    plate->children.push_back(
        test::meshNode({test::boxMesh({-0.3f, 0, -0.3f}, {0.3f, 0.6f, 0.3f}, red())}, "box"));
    model->scene->nodes.push_back(plate);
    return model;
}

class ModelRendererTest : public test::GlTest {
protected:
    // Called by the tests instead of from SetUp, because the first test needs to render before
    // there is a surface.
    void start() {
        renderer.onSurfaceCreated();
        renderer.onSurfaceChanged(kSize, kSize);
        renderer.camera()->translate({0, 0.5f, 3});
    }

    ModelRenderer renderer;
};

TEST_F(ModelRendererTest, DrawsNothingWithoutASurface) {
    renderer.setModel(plateWithBox());
    // The frame time serves as the sign of a drawn frame: it keeps its first value as long as
    // render() returns early.
    const auto constructed = renderer.frameTime();
    renderer.render();
    EXPECT_EQ(renderer.frameTime(), constructed);
    start();
    renderer.onSurfaceDestroyed();
    renderer.render();
    EXPECT_EQ(renderer.frameTime(), constructed);
}

TEST_F(ModelRendererTest, EachNodeIsMadeOnceAndTheSunGetsBothShadowMaps) {
    start();
    renderer.setModel(plateWithBox());
    // The plate and its box: two entries, not three.
    renderer.render();
    EXPECT_EQ(renderer.renderQueue()->opaqueCount(), 2u);
    const auto& sun = renderer.lights().front();
    ASSERT_TRUE(sun->viewShadowMap);
    ASSERT_TRUE(sun->sceneShadowMap);
    const util::Image picture = readPixels();
    savePicture(picture);
    // The camera is 0.5 m up and looks along -z, so the middle of the picture shows the front of
    // the box, which reaches from 0 to 0.6 m.
    const auto middle = pixel(picture, kSize / 2, kSize / 2);
    EXPECT_GT(middle[0], 60);
    EXPECT_LT(middle[1], 10);
    // The white gradient behind it.
    EXPECT_TRUE(test::pixelNear(pixel(picture, 1, 1), {255, 255, 255, 255}, 1));

    // A second model replaces the first.
    renderer.setModel(plateWithBox());
    renderer.render();
    EXPECT_EQ(renderer.renderQueue()->opaqueCount(), 2u);
    // A model without a scene is accepted and clears what the previous one had put into the queue
    // and under the model node.
    auto empty = std::make_shared<gltf::GlTF>();
    renderer.setModel(empty);
    renderer.render();
    EXPECT_EQ(renderer.renderQueue()->opaqueCount(), 0u);
    EXPECT_TRUE(renderer.modelNode()->getChildren().empty());
}

TEST_F(ModelRendererTest, TheBoxCastsItsShadowOnThePlate) {
    start();
    {
        // The camera is moved under the scene lock, and the braces release it before the model is
        // set and drawn.
        const auto lock = renderer.scenegraph()->lockScene();
        renderer.camera()->resetTransform();
        renderer.camera()->translate({0, 2.5f, 2.5f});
        // From 2.5 m up and 2.5 m back, a tilt of 45 degrees downwards aims the camera at the
        // origin, where the box stands on the plate.
        renderer.camera()->rotate(-45, {1, 0, 0});
    }
    // A plate whose top faces the sun, lit by its diffuse light only, under a box.
    auto material = std::make_shared<gltf::Material>();
    auto& common = material->khrMaterialsCommon.emplace();
    common.diffuse = {1, 0, 0, 1};
    auto plate = std::make_shared<gltf::Mesh>();
    // Both triangles run anticlockwise as seen from above, so the upper side is the front face.
    plate->primitives.push_back(test::trianglePrimitive(
        {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}}, {0, 1, 2, 0, 2, 3}, material,
        {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}));
    auto model = std::make_shared<gltf::GlTF>();
    model->scene = std::make_shared<gltf::Scene>();
    model->scene->nodes.push_back(
        test::meshNode({plate, test::boxMesh({-0.3f, 0, -0.3f}, {0.3f, 0.6f, 0.3f}, red())}));
    renderer.setModel(model);
    renderer.render();
    const util::Image shadowed = readPixels();
    savePicture(shadowed);
    // The second picture differs only in the sun's shadows, so any darkening between the two comes
    // from them.
    renderer.lights().front()->castShadows = false;
    renderer.render();
    const util::Image lit = readPixels();
    size_t darker = 0;
    for (size_t i = 0; i < lit.pixels.size(); i += 4) {
        // Compares the red channel of each RGBA pixel. The margin of 3 absorbs small differences,
        // and the sum is an int, so it cannot wrap at 255.
        if (shadowed.pixels[i] + 3 < lit.pixels[i]) ++darker;
    }
    EXPECT_GT(darker, 8u) << "the plate is darker where the box hides the sun";
}

TEST_F(ModelRendererTest, AMirroredModelShowsItsOutside) {
    start();
    auto model = plateWithBox();
    // Mirroring one axis reverses the winding of the triangles, so face culling has to be reversed
    // as well for the outside to stay visible.
    model->scene->nodes.front()->matrix = util::Mat4::scaling({-1, 1, 1});
    renderer.setModel(model);
    renderer.render();
    const auto middle = pixel(readPixels(), kSize / 2, kSize / 2);
    EXPECT_GT(middle[0], 60) << "the front faces are drawn, not the inside of the box";
}

}  // namespace
}  // namespace kv::viewer
