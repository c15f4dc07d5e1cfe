// The ambient-occlusion renderer: its targets, the packed depth it reads, the occlusion of planes
// and creases, its blur modes and debug dump; inert below OpenGL ES 3.0.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "PassPictures.h"
#include "passes/SSAORenderer.h"
#include "support/GlTest.h"
#include "support/Paths.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using util::Vec4;

constexpr int kSize = test::GlTest::kSize;

class AmbientOcclusion : public test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (!isEs3()) GTEST_SKIP() << "ambient occlusion needs OpenGL ES 3.0";
    }

    /// The renderer sized to the surface, with `blurMode`, after one frame.
    std::unique_ptr<SSAORenderer> renderOnce(int blurMode) {
        auto renderer = std::make_unique<SSAORenderer>(0, 0, blurMode);
        renderer->resize(kSize, kSize);
        renderer->render(scene.camera, scene.queue);
        return renderer;
    }

    test::RenderScene scene;
    std::shared_ptr<gltf::Material> grey = test::commonMaterial({0.5f, 0.5f, 0.5f, 1});
};

TEST_F(AmbientOcclusion, PacksNormalsAndDepthOfWhatItSees) {
    // A plane 3 m in front of the camera over its left half; nothing on the right.
    scene.add({test::meshOf({test::square(-4, -4, 0, 4, 0, grey)})});
    auto renderer = renderOnce(SSAORenderer::kDepthAwareBlur);
    const util::Image normals = test::readTexture(*renderer->normalTexture());
    const util::Image depths = test::readTexture(*renderer->depthTexture());

    const Vec4 clip = scene.camera->projection * Vec4(0, 0, -3, 1);
    const std::array<int, 4> packed = test::packedDepthBytes((clip.z / clip.w + 1) / 2);
    const auto depth = pixel(depths, 10, kSize / 2);
    // Red holds what single precision cannot carry; green to alpha are exact.
    for (int c = 1; c < 4; ++c) EXPECT_NEAR(depth[c], packed[c], 1) << "channel " << c;
    EXPECT_TRUE(test::pixelNear(pixel(normals, 10, kSize / 2), {128, 128, 255, 255}, 1));
    EXPECT_TRUE(test::pixelNear(pixel(depths, 50, kSize / 2), {0, 0, 0, 0}, 0));
    EXPECT_TRUE(test::pixelNear(pixel(normals, 50, kSize / 2), {0, 0, 0, 0}, 0));
}

TEST_F(AmbientOcclusion, LeavesAPlaneFacingTheCameraWhite) {
    scene.add({test::meshOf({test::square(-4, -4, 4, 4, 0, grey)})});
    for (const int mode : {SSAORenderer::kNoBlur, SSAORenderer::kDepthAwareBlur}) {
        auto renderer = renderOnce(mode);
        const util::Image picture = test::readTexture(*renderer->getTexture());
        int dark = 0;
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                if (!test::pixelNear(pixel(picture, x, y), {255, 255, 255, 255}, 1)) ++dark;
            }
        }
        EXPECT_EQ(dark, 0) << "blur mode " << mode;
        if (dark) savePicture(picture, "_mode" + std::to_string(mode));
    }
}

TEST_F(AmbientOcclusion, DarkensTheCreaseBetweenFloorAndWall) {
    // A floor 1 m below the eye meeting a wall 2 m ahead, seen from slightly above.
    scene.add({test::meshOf(
        {test::floorSquare(-4, -2, 4, 4, -1, grey), test::square(-4, -1, 4, 4, -2, grey)})});
    scene.look({0, 0.5f, 2}, {0, -0.5f, -2});
    auto renderer = renderOnce(SSAORenderer::kNoBlur);
    const util::Image picture = test::readTexture(*renderer->getTexture());
    savePicture(picture);

    // Every pixel is grey and opaque; where the crease runs across the view it is darkest.
    std::vector<int> rowMeans;
    int darkest = 255;
    int darkestRow = -1;
    for (int y = 0; y < kSize; ++y) {
        int rowSum = 0;
        for (int x = 0; x < kSize; ++x) {
            const auto p = pixel(picture, x, y);
            ASSERT_EQ(p[0], p[1]);
            ASSERT_EQ(p[1], p[2]);
            ASSERT_EQ(p[3], 255);
            rowSum += p[0];
        }
        rowMeans.push_back(rowSum / kSize);
        if (rowSum / kSize < darkest) {
            darkest = rowSum / kSize;
            darkestRow = y;
        }
    }
    EXPECT_LT(darkest, 215);
    // The crease: the screen row of the point (0, -1, -2).
    const Vec4 clip = scene.camera->projection * scene.camera->view * Vec4(0, -1, -2, 1);
    const float creaseRow = (1 - clip.y / clip.w) / 2 * kSize;
    EXPECT_NEAR(darkestRow, creaseRow, 3);
    // The wall's top stays unoccluded, and the floor far from the crease nearly so (a plane at a
    // grazing angle gets a little noise, which the blur takes out).
    EXPECT_EQ(rowMeans[1], 255);
    EXPECT_GT(rowMeans[kSize - 2], 240);
}

TEST_F(AmbientOcclusion, StartsWhiteAndAppliesBlurModesAtTheNextFrame) {
    SSAORenderer renderer(0, 0, SSAORenderer::kDepthAwareBlur);
    EXPECT_EQ(renderer.getTexture(), nullptr);
    renderer.resize(kSize, kSize);
    const auto occlusion = renderer.getTexture();
    ASSERT_NE(occlusion, nullptr);
    EXPECT_TRUE(
        test::pixelNear(pixel(test::readTexture(*occlusion), 5, 5), {255, 255, 255, 255}, 0));

    renderer.render(scene.camera, scene.queue);
    ASSERT_NE(renderer.blur(), nullptr);
    EXPECT_TRUE(renderer.blur()->isDepthAware());
    EXPECT_EQ(renderer.getTexture(), renderer.blur()->getTexture());

    renderer.setBlurMode(7);
    renderer.render(scene.camera, scene.queue);
    ASSERT_NE(renderer.blur(), nullptr);
    EXPECT_TRUE(renderer.blur()->isDepthAware());

    renderer.setBlurMode(SSAORenderer::kPlainBlur);
    EXPECT_TRUE(renderer.blur()->isDepthAware());  // not before the next frame
    renderer.render(scene.camera, scene.queue);
    EXPECT_FALSE(renderer.blur()->isDepthAware());

    renderer.setBlurMode(SSAORenderer::kNoBlur);
    renderer.render(scene.camera, scene.queue);
    EXPECT_EQ(renderer.blur(), nullptr);
    EXPECT_EQ(renderer.getTexture(), occlusion);

    // The same size again makes nothing new.
    renderer.resize(kSize, kSize);
    EXPECT_EQ(renderer.getTexture(), occlusion);
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0) << "the frame's clear colour";
}

TEST_F(AmbientOcclusion, DumpsItsTargetsOnceWhenAsked) {
    scene.add({test::meshOf({test::square(-1, -1, 1, 1, 0, grey)})});
    const std::filesystem::path folder =
        std::filesystem::path(test::outputPath("ssao-dump")).parent_path();
    const std::string names[] = {"ssao-dump_normal.png", "ssao-dump_depth.png", "ssao-dump.png"};
    for (const auto& name : names) std::filesystem::remove(folder / name);

    SSAORenderer renderer(0, 0, SSAORenderer::kDepthAwareBlur);
    renderer.resize(kSize, kSize);
    renderer.setDebugDump(folder.string(), "ssao-dump");
    renderer.render(scene.camera, scene.queue);
    for (const auto& name : names) {
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
        std::filesystem::remove(folder / name);
    }
    renderer.render(scene.camera, scene.queue);
    for (const auto& name : names) EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
}

class AmbientOcclusionBelowEs3 : public test::GlTest {};

TEST_F(AmbientOcclusionBelowEs3, StaysInert) {
    if (isEs3()) GTEST_SKIP() << "for OpenGL ES 2.0 contexts";
    test::RenderScene scene;
    SSAORenderer renderer(0, 0, SSAORenderer::kDepthAwareBlur);
    renderer.resize(kSize, kSize);
    renderer.render(scene.camera, scene.queue);
    EXPECT_EQ(renderer.getTexture(), nullptr);
    EXPECT_EQ(renderer.width(), 0);
}

}  // namespace
}  // namespace kv::viewer::rendering
