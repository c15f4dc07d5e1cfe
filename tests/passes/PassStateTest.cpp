// Every pass gives back the GL state that later drawing relies on.

#include <gtest/gtest.h>

#include <functional>

#include "PassPictures.h"
#include "assets/Item.h"
#include "passes/BackplateRenderer.h"
#include "passes/BlurFilter.h"
#include "passes/GradientBackground.h"
#include "passes/ItemEditHandle.h"
#include "passes/OutlineRenderer.h"
#include "passes/SSAORenderer.h"
#include "passes/ScreenCopyPass.h"
#include "support/GlTest.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

using util::Vec4;

// The passes that take a size get the full side of the test's frame.
constexpr int kSize = test::GlTest::kSize;

// Holds the conventions that a pass has to leave behind: depth test and depth writes on, texture
// unit 0 active, no 2D texture on units 0 and 1, no vertex array enabled and a zero clear colour.
class PassState : public test::GlTest {
protected:
    /// Fails for each convention that the state breaks.
    void expectFrameState(const char* pass) {
        GLboolean depthWrites = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
        EXPECT_TRUE(depthWrites) << pass;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << pass;
        GLint value = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
        EXPECT_EQ(value, GL_TEXTURE0) << pass;
        // Unit 0 comes last on purpose: looking at a unit makes it active, and the check must
        // itself leave unit 0 active for the next pass.
        for (const GLenum unit : {GL_TEXTURE1, GL_TEXTURE0}) {
            glActiveTexture(unit);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
            EXPECT_EQ(value, 0) << pass << ", unit " << unit - GL_TEXTURE0;
        }
        GLint attributes = 0;
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &attributes);
        // Goes through every attribute the context has, because an array left enabled without
        // valid data can break a later draw that never uses it.
        for (GLint i = 0; i < attributes; ++i) {
            glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
            EXPECT_EQ(value, GL_FALSE) << pass << ", array " << i;
        }
        GLfloat clear[4] = {1, 1, 1, 1};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
        EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 0) << pass;
    }

    test::RenderScene scene;
};

// Builds all passes first, then draws them in turn and checks the state after each one.
TEST_F(PassState, EveryPassGivesBackTheFramesState) {
    auto grey = test::commonMaterial({0.5f, 0.5f, 0.5f, 1});
    // The one node serves both as the content of the scene's queue for the ambient occlusion and
    // as the outline's target.
    auto node = scene.add({test::meshOf({test::square(-1, -1, 1, 1, 0, grey)})});
    const auto picture = std::make_shared<util::Image>(2, 2, Vec4(1, 0, 0, 1));
    const auto texture = test::nearestTexture(util::Image(kSize, kSize, Vec4(0, 1, 0, 1)));

    GradientBackground gradient;
    gradient.setColors({{1, 0, 0, 1}, {0, 0, 1, 1}}, true);
    SSAORenderer ambientOcclusion(0, 0, SSAORenderer::kDepthAwareBlur);
    ambientOcclusion.resize(kSize, kSize);
    BlurFilter blur(kSize, kSize, true);
    BackplateRenderer flat;
    flat.initGL();
    flat.setImage(picture, BackplateType::Flat);
    flat.setVisible(true);
    BackplateRenderer panorama;
    panorama.initGL();
    panorama.setImage(picture, BackplateType::Panorama);
    panorama.setVisible(true);
    ScreenCopyPass copy(texture);
    OutlineRenderer outline;
    outline.initGL();
    outline.setTarget(node);
    ItemEditHandle handle;
    handle.initGL();
    // The edit handle needs a target to have something to draw, and an item made from an empty
    // object and asset is enough for that.
    handle.setTarget(std::make_shared<data::Item>(engine::model::Object(), engine::Asset()));

    // The entries capture the passes above by reference, so the list must not outlive them.
    const std::pair<const char*, std::function<void()>> passes[] = {
        {"gradient", [&] { gradient.draw(); }},
        {"ambient occlusion", [&] { ambientOcclusion.render(scene.camera, scene.queue); }},
        {"blur", [&] { blur.draw(scene.camera, texture, texture); }},
        {"flat backplate", [&] { flat.draw(scene.camera); }},
        {"panorama", [&] { panorama.draw(scene.camera); }},
        {"copy", [&] { copy.draw(); }},
        {"outline", [&] { outline.render(scene.camera, 0, 0, kSize, kSize); }},
        {"edit handle", [&] { handle.render(scene.camera); }},
    };
    for (const auto& [name, draw] : passes) {
        // Only the framebuffer, viewport and depth state are set afresh for each pass. Texture
        // bindings, enabled arrays and the clear colour carry over, so one leak can fail the
        // following passes too; the first name reported is the one to look at.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, kSize, kSize);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw();
        expectFrameState(name);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace
}  // namespace kv::viewer::rendering
