// After the context is lost, in either order of the surface calls, the passes draw the same
// picture in the new context, and the names of the old one are never deleted in it.

#include <gtest/gtest.h>

#include "PassPictures.h"
#include "assets/Item.h"
#include "passes/BackplateRenderer.h"
#include "passes/GradientBackground.h"
#include "passes/ItemEditHandle.h"
#include "passes/OutlineRenderer.h"
#include "passes/SSAORenderer.h"
#include "passes/ScreenCopyPass.h"
#include "render/gl/Buffer.h"
#include "support/GlTest.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using util::Vec4;

constexpr int kSize = test::GlTest::kSize;
constexpr int kHalf = kSize / 2;

/// The passes as the renderer holds them: the backplate, outline, edit handle and copy pass live on
/// across contexts; the gradient and the ambient occlusion are made for each.
struct Passes {
    std::unique_ptr<GradientBackground> gradient;
    std::unique_ptr<SSAORenderer> ambientOcclusion;
    BackplateRenderer backplate;
    OutlineRenderer outline;
    ItemEditHandle handle;
    std::unique_ptr<ScreenCopyPass> copy;

    /// What a surface creation and the surface change after it do.
    void surfaceCreated() {
        gradient = std::make_unique<GradientBackground>();
        gradient->setColors({{1, 0, 0, 1}, {0, 0, 1, 1}}, false);
        ambientOcclusion = std::make_unique<SSAORenderer>(0, 0, SSAORenderer::kDepthAwareBlur);
        backplate.initGL();
        outline.initGL();
        handle.initGL();
        ambientOcclusion->resize(kHalf, kHalf);
        // The copy pass shows a texture of this context; below OpenGL ES 3.0 one of the test's.
        std::shared_ptr<gles20::Texture> shown = ambientOcclusion->getTexture();
        if (!shown) shown = test::nearestTexture(util::Image(kHalf, kHalf, {0, 1, 0, 1}));
        if (copy) {
            copy->setTexture(shown);
        } else {
            copy = std::make_unique<ScreenCopyPass>(shown);
        }
    }

    /// A frame with each pass in a quarter of the view, and the outline over the whole of it.
    util::Image draw(test::RenderScene& scene) {
        ambientOcclusion->render(scene.camera, scene.queue);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(0, 0, kHalf, kHalf);
        gradient->draw();
        glViewport(kHalf, 0, kHalf, kHalf);
        backplate.draw(scene.camera);
        glViewport(0, kHalf, kHalf, kHalf);
        copy->draw();
        glViewport(0, 0, kSize, kSize);
        outline.render(scene.camera, 0, 0, kSize, kSize);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        handle.render(scene.camera);
        glDisable(GL_BLEND);
        return host::HeadlessGl::readPixels(0, 0, kSize, kSize);
    }
};

class LostContext : public test::GlTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LostContext, DrawsTheSamePictureInTheNewContext) {
    const bool retired = GetParam();
    test::RenderScene scene;
    auto grey = test::commonMaterial({0.5f, 0.5f, 0.5f, 1});
    auto item = scene.add({test::meshOf({test::square(-0.3f, -0.3f, 0.3f, 0.3f, 0, grey)})});
    scene.add({test::meshOf({test::square(-4, -4, 4, 4, -0.5f, grey)})});

    Passes passes;
    passes.backplate.setImage(std::make_shared<util::Image>(2, 2, Vec4(1, 1, 0, 1)),
                              BackplateType::Flat);
    passes.backplate.setVisible(true);
    passes.outline.setTarget(item);
    engine::model::Object object;
    object.size = {0.4f, 0.4f, 0.4f};
    passes.handle.setTarget(std::make_shared<data::Item>(object, engine::Asset()));
    passes.surfaceCreated();
    const util::Image before = passes.draw(scene);
    savePicture(before, "_before");

    loseContext(retired);
    if (retired) passes.copy.reset();  // a surface destruction drops the copy pass
    scene.queue->releaseBuffers();
    // Objects of the new context, which take the names that the old one used.
    const gles20::Buffer probeBuffer(GL_ARRAY_BUFFER, std::vector<float>(16, 1.0f), GL_STATIC_DRAW);
    const auto probeTexture = test::nearestTexture(util::Image(2, 2, Vec4(1, 1, 1, 1)));

    passes.surfaceCreated();
    const util::Image after = passes.draw(scene);
    savePicture(after, "_after");

    int different = 0;
    for (size_t i = 0; i < before.pixels.size(); ++i) {
        if (before.pixels[i] != after.pixels[i]) ++different;
    }
    EXPECT_EQ(different, 0);
    // The old context's objects are gone, and nothing deleted the new ones.
    EXPECT_TRUE(glIsBuffer(probeBuffer.name()));
    EXPECT_TRUE(glIsTexture(probeTexture->name()));
}

INSTANTIATE_TEST_SUITE_P(Sequences, LostContext, ::testing::Values(true, false),
                         [](const auto& param) {
                             return param.param ? "DestroyedThenCreated" : "CreatedAgain";
                         });

}  // namespace
}  // namespace kv::viewer::rendering
