#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "HeadlessGl.h"
#include "Ratio.h"
#include "passes/OutlineRenderer.h"
#include "passes/SSAORenderer.h"
#include "passes/ScreenCopyPass.h"
#include "render/gl/GlContext.h"
#include "support/RenderScene.h"

namespace kv::viewer::rendering {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

/// The process's one context. llvmpipe draws on the calling thread, so that processor time counts
/// the pixels.
host::HeadlessGl& context() {
    static const std::unique_ptr<host::HeadlessGl> gl = [] {
        setenv("LP_NUM_THREADS", "0", 1);
        auto made = host::HeadlessGl::create(3, kWidth, kHeight);
        gles20::GlContext::contextCreated();
        glViewport(0, 0, kWidth, kHeight);
        return made;
    }();
    return *gl;
}

/// A room's corner with a chair-sized box in it, and the passes of a frame.
struct Frame {
    Frame() {
        scene.camera->setPerspective(60, static_cast<float>(kWidth) / kHeight, 0.2f, 40);
        auto grey = test::commonMaterial({0.6f, 0.6f, 0.6f, 1});
        scene.add({test::meshOf(
            {test::floorSquare(-4, -4, 4, 4, -1, grey), test::square(-4, -1, 4, 3, -3, grey)})});
        item = scene.add({test::meshOf({test::floorSquare(-0.4f, -0.4f, 0.4f, 0.4f, -0.2f, grey),
                                        test::square(-0.4f, -1, 0.4f, -0.2f, 0.4f, grey)})});
        scene.look({0, 1, 3}, {0, -0.5f, 0});
        ambientOcclusion.resize(kWidth, kHeight);
        copy = std::make_unique<ScreenCopyPass>(ambientOcclusion.getTexture());
        outline.initGL();
        outline.setTarget(item);
    }

    host::HeadlessGl& gl = context();  // first: the passes below need the context
    test::RenderScene scene;
    std::shared_ptr<scenegraph::Node> item;
    SSAORenderer ambientOcclusion{0, 0, SSAORenderer::kDepthAwareBlur};
    std::unique_ptr<ScreenCopyPass> copy;
    OutlineRenderer outline;
};

Frame& frame() {
    static Frame made;
    return made;
}

void copyPass(benchmark::State& state) {
    Frame& f = frame();
    for (auto _ : state) {
        f.copy->draw();
        glFinish();
    }
}

void outline(benchmark::State& state) {
    Frame& f = frame();
    for (auto _ : state) {
        f.outline.render(f.scene.camera, 0, 0, kWidth, kHeight);
        glFinish();
    }
}

void ambientOcclusion(benchmark::State& state) {
    Frame& f = frame();
    for (auto _ : state) {
        f.ambientOcclusion.render(f.scene.camera, f.scene.queue);
        glFinish();
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
}

BENCHMARK(copyPass);
BENCHMARK(outline);
BENCHMARK(ambientOcclusion);

// Against one texel read per pixel. The outline reads five texels per pixel in each of its five
// dilations, then one to composite: about 26 (measured 32 with the mask and the state queries).
const bench::Ratio kOutline("outline / one full-screen copy", "outline", "copyPass", 45);
// The scene once, a centre and twelve taps with the spin's sine per pixel, and two seven-tap
// depth-aware blur passes reading twice per tap: measured 140.
const bench::Ratio kAmbientOcclusion("ambient occlusion / one full-screen copy", "ambientOcclusion",
                                     "copyPass", 200);

}  // namespace
}  // namespace kv::viewer::rendering
