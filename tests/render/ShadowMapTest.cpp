#include "render/ShadowMap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "render/programs/ModelShaderProgram.h"
#include "scene/Light.h"
#include "support/GlTest.h"
#include "support/GltfBuilder.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using scenegraph::Light;
using util::BoundingBox;
using util::Vec3;
using util::Vec4;

BoundingBox box(const Vec3& low, const Vec3& high) {
    BoundingBox result;
    result.extend(low);
    result.extend(high);
    return result;
}

bool isFinite(const util::Mat4& m) {
    for (const float e : m.elements) {
        if (!std::isfinite(e)) return false;
    }
    return true;
}

class ShadowMaps : public test::GlTest {
protected:
    std::shared_ptr<Light> addLight(const Vec4& position) {
        auto light = std::make_shared<Light>("sun", position, Vec4(0.6f, 0.6f, 0.6f, 1));
        light->castShadows = true;
        scene.graph.addNode(light);
        scene.update();
        return light;
    }

    test::RenderScene scene;
};

TEST_F(ShadowMaps, LookAlongTheLightAtTheSceneTurnedHalfAround) {
    const auto light = addLight({0, 0, 10, 1});  // looks down -z: the light view is the identity
    ShadowMap map(light, 64, 64);
    map.render(box({0, 0, 0}, {10, 3, 8}), nullptr, scene.queue);
    gles20::Framebuffer::getDefault()->bind();
    EXPECT_EQ(map.camera->view, util::Mat4());
    // The box (-10, 0, -8) to (0, 3, 0), with two texels of border at 64 - 4 texels.
    const float mx = 2 * 10.0f / 60;
    const float my = 2 * 3.0f / 60;
    const util::Mat4& p = map.camera->projection;
    EXPECT_FLOAT_EQ(p(0, 0), 2 / (10 + 2 * mx));
    EXPECT_FLOAT_EQ(p(0, 3), -(-10 - mx + mx) / (10 + 2 * mx));
    EXPECT_FLOAT_EQ(p(1, 1), 2 / (3 + 2 * my));
    EXPECT_FLOAT_EQ(map.camera->near, 0);
    EXPECT_FLOAT_EQ(map.camera->far, 8);

    const auto slanted = addLight({0, 10, 10, 1});
    ShadowMap slantedMap(slanted, 64, 64);
    slantedMap.render(box({-5, 0, -4}, {5, 3, 4}), nullptr, scene.queue);
    gles20::Framebuffer::getDefault()->bind();
    // Row 2 of the view is -d: the map looks down at 45 degrees towards -z.
    const float h = std::sqrt(0.5f);
    EXPECT_NEAR(slantedMap.camera->view(2, 1), h, 1e-6);
    EXPECT_NEAR(slantedMap.camera->view(2, 2), h, 1e-6);
}

TEST_F(ShadowMaps, AnEmptySceneOrAVerticalLightGiveNoNaN) {
    const auto overhead = addLight({0, 10, 0, 1});
    ShadowMap map(overhead, 32, 32);
    map.render(BoundingBox(), nullptr, scene.queue);
    EXPECT_TRUE(isFinite(map.camera->view));
    EXPECT_TRUE(isFinite(map.camera->projection));
    map.render(box({-1, 0, -1}, {1, 2, 1}), scene.camera, scene.queue);
    EXPECT_TRUE(isFinite(map.camera->projection));
    gles20::Framebuffer::getDefault()->bind();
}

TEST_F(ShadowMaps, NeverDrawTheCutSection) {
    const auto light = addLight({1, 10, 2, 0});
    ShadowMap map(light, 32, 32);
    scene.queue->cutSectionEnabled = true;
    map.render(box({-1, 0, -1}, {1, 1, 1}), nullptr, scene.queue);
    EXPECT_TRUE(scene.queue->cutSectionEnabled);
    gles20::Framebuffer::getDefault()->bind();
}

struct Occluder {
    const char* name;
    bool textured;     ///< with a texture whose alpha is 0.5
    bool transparent;  ///< the material's flag
    bool visible;      ///< the node's own flags
    bool castsShadowFlag;
    bool castsShadow;       ///< what the picture must show
    float maskCutoff = -1;  ///< a cut-out's cutoff; none when negative
    float alpha = 1;        ///< of the diffuse colour
};

class ShadowCasting : public ShadowMaps, public ::testing::WithParamInterface<Occluder> {};

// A box above a floor, lit at a slant: the floor beside the box, away from the light, is in its
// shadow, unless the box is glass; the floor on the other side is lit.
TEST_P(ShadowCasting, AShadowFallsWhereItShould) {
    const Occluder& occluder = GetParam();
    auto boxMaterial = test::commonMaterial({1, 1, 1, occluder.alpha});
    boxMaterial->khrMaterialsCommon->transparent = occluder.transparent;
    if (occluder.maskCutoff >= 0) {
        boxMaterial->alphaMode = gltf::AlphaMode::MASK;
        boxMaterial->alphaCutoff = occluder.maskCutoff;
    }
    if (occluder.textured) {
        boxMaterial->khrMaterialsCommon->diffuseTexture.texture =
            test::pictureTexture(test::pngFile(2, 2, {1, 1, 1, 0.5f}));
    }
    scene.look({0, 4, 0}, {0, 0, 0});
    const Vec4 floorColour(0.5f, 0.5f, 1, 1);
    scene.add(
        {test::meshOf({test::floorSquare(-3, -3, 3, 3, 0, test::commonMaterial(floorColour))})});
    auto box = scene.add({test::boxMesh({-0.5f, 0.8f, -0.5f}, {0.5f, 1.2f, 0.5f}, boxMaterial)});
    box->ownVisible = occluder.visible;
    box->ownCastsShadow = occluder.castsShadowFlag;
    box->markDirty();
    const Vec3 towardsLight = util::normalize(Vec3(5, 10, 0));
    const auto light = addLight({towardsLight, 0});
    light->viewShadowMap = std::make_shared<ShadowMap>(light, 512, 512);
    light->sceneShadowMap = std::make_shared<ShadowMap>(light, 256, 256);
    const BoundingBox sceneBox = scene.graph.getBoundingBox();
    light->viewShadowMap->render(sceneBox, scene.camera, scene.queue);
    light->sceneShadowMap->render(sceneBox, nullptr, scene.queue);

    gles20::Framebuffer::getDefault()->bind();
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    auto program = std::make_shared<ModelShaderProgram>();
    const Vec3 ambient(0.3f, 0.3f, 0.3f);
    program->use();
    program->setLights(scene.camera, ambient, {light}, nullptr);
    scene.queue->render(scene.camera, program, false, false);
    const util::Image picture = readPixels();
    savePicture(picture);

    // Camera space: the camera looks straight down, so the floor faces it and the light's
    // direction keeps its height as the camera's z.
    const float lambda = towardsLight.y;
    const Vec3 m(floorColour.x, floorColour.y, floorColour.z);
    const auto shade = [&](float diffuse) {
        const Vec3 c = ambient * m * (14.0f / 15) + Vec3(0.6f, 0.6f, 0.6f) * m * diffuse;
        return test::toBytes(c.x, c.y, c.z);
    };
    // World x = -0.8 and x = 1.2 on the floor at z = 0, 4 units below the camera.
    const auto column = [](float x) {
        const float halfWidth = 4 * std::tan(static_cast<float>(util::kPi / 6));
        return static_cast<int>((x / halfWidth + 1) / 2 * kSize);
    };
    EXPECT_TRUE(test::pixelNear(pixel(picture, column(-0.8f), kSize / 2),
                                shade(occluder.castsShadow ? lambda * 0.5f : lambda), 2));
    EXPECT_TRUE(test::pixelNear(pixel(picture, column(1.2f), kSize / 2), shade(lambda), 2));
}

// The shadow program reads the texture only of materials flagged transparent or cut out; a
// cut-out casts its shadow by its own cutoff, and the hiding swap material casts none.
INSTANTIATE_TEST_SUITE_P(
    Materials, ShadowCasting,
    ::testing::Values(Occluder{"Opaque", false, false, true, true, true},
                      Occluder{"Glass", true, true, true, true, false},
                      Occluder{"TexturedUnflagged", true, false, true, true, true},
                      Occluder{"Hidden", false, false, false, true, true},
                      Occluder{"NotCasting", false, false, true, false, false},
                      Occluder{"CutOutKept", true, false, true, true, true, 0.4f},
                      Occluder{"CutOutDropped", true, false, true, true, false, 0.6f},
                      Occluder{"HiddenBySwap", false, true, true, true, false, 0.5f, 0}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kv::viewer::rendering
