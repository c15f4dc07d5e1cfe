/*
 * Creates, sizes, draws and releases the render passes, working directly on pointers held by the
 * renderer. Three of them, the backplate, outline and edit handle, come from the makers, are used
 * without a null check and survive `releasePasses`. The other three, occlusion, gradient and copy
 * pass, live only as long as a GL context and are checked before use. For a new context,
 * `createPasses` comes before `resizePassTargets` and `attachCopyPass`, which work with the
 * occlusion renderer it makes.
 */
#include "viewer/RendererPasses.h"

#include "assets/Item.h"
#include "passes/BackplateRenderer.h"
#include "passes/GradientBackground.h"
#include "passes/ItemEditHandle.h"
#include "passes/OutlineRenderer.h"
#include "passes/SSAORenderer.h"
#include "passes/ScreenCopyPass.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {

namespace {

/// Depth-aware blur of the occlusion.
constexpr int kBlurMode = 2;
/// The outline lets the frame show through a little; the handle is opaque.
constexpr float kOutlineAlpha = 0.8f;

}  // namespace

std::shared_ptr<rendering::BackplateRenderer> makeBackplateRenderer() {
    return std::make_shared<rendering::BackplateRenderer>();
}

std::shared_ptr<rendering::OutlineRenderer> makeOutlineRenderer() {
    return std::make_shared<rendering::OutlineRenderer>();
}

std::shared_ptr<rendering::ItemEditHandle> makeItemEditHandle() {
    return std::make_shared<rendering::ItemEditHandle>();
}

// The three objects from the makers must exist already; only their GL parts are set up here. The
// occlusion renderer starts at 0 x 0 and gets its size from `resizePassTargets`.
void createPasses(FloorplanRenderer& renderer) {
    renderer.ssaoRenderer = std::make_shared<rendering::SSAORenderer>(0, 0, kBlurMode);
    renderer.backplateRenderer->initGL();
    renderer.outlineRenderer->initGL();
    renderer.itemEditHandle->initGL();
}

void createBackground(FloorplanRenderer& renderer) {
    renderer.gradientBackground = std::make_shared<rendering::GradientBackground>();
    updateBackground(renderer);
}

// Does nothing without a gradient. Colours changed in the meantime are not lost, because
// `createBackground` calls this right after making one.
void updateBackground(FloorplanRenderer& renderer) {
    if (renderer.gradientBackground) {
        renderer.gradientBackground->setColors(renderer.backgroundColors,
                                               renderer.backgroundHorizontal);
    }
}

void resizePassTargets(FloorplanRenderer& renderer) {
    if (renderer.ssaoRenderer) renderer.ssaoRenderer->resize(renderer.width, renderer.height);
    renderer.backplateRenderer->setViewport(renderer.width, renderer.height);
}

void attachCopyPass(FloorplanRenderer& renderer) {
    const auto texture = renderer.ssaoRenderer ? renderer.ssaoRenderer->getTexture() : nullptr;
    if (renderer.screenCopyPass) {
        // Reuses the pass and swaps only its texture, which is null when there is no occlusion
        // renderer.
        renderer.screenCopyPass->setTexture(texture);
    } else {
        renderer.screenCopyPass = std::make_shared<rendering::ScreenCopyPass>(texture);
    }
}

void releasePasses(FloorplanRenderer& renderer) {
    // Every pass of the lost context goes; the next creation makes them again.
    renderer.screenCopyPass.reset();
    renderer.ssaoRenderer.reset();
    // The backplate, outline and edit handle objects stay; `createPasses` runs their `initGL`
    // again.
    renderer.gradientBackground.reset();
}

void drawBackground(FloorplanRenderer& renderer) {
    if (renderer.gradientBackground) renderer.gradientBackground->draw();
    renderer.backplateRenderer->draw(renderer.camera);
}

void renderAmbientOcclusion(FloorplanRenderer& renderer) {
    if (renderer.ssaoRenderer) renderer.ssaoRenderer->render(renderer.camera, renderer.renderQueue);
}

void drawAmbientOcclusion(FloorplanRenderer& renderer) {
    if (!renderer.screenCopyPass) return;
    // Fetched anew for each draw, so a texture replaced since `attachCopyPass` is picked up.
    renderer.screenCopyPass->setTexture(ambientOcclusionTexture(renderer));
    renderer.screenCopyPass->draw();
}

// Needs a selected item, as the pointer is dereferenced unchecked. Both targets are set on each
// call, so a changed selection needs no other notice.
void drawSelection(FloorplanRenderer& renderer, int x, int y, int width, int height) {
    const auto& item = renderer.selectedItem;
    renderer.outlineRenderer->setTarget(item->node);
    renderer.outlineRenderer->render(renderer.camera, x, y, width, height);
    if (item->isOpening) return;
    renderer.itemEditHandle->setTarget(item);
    renderer.itemEditHandle->render(renderer.camera);
}

std::shared_ptr<rendering::gles20::Texture> ambientOcclusionTexture(
    const FloorplanRenderer& renderer) {
    if (!renderer.ssaoRenderer) return {};
    return renderer.ssaoRenderer->getTexture();
}

// The alpha of the given colour is fixed here: 0.8 for the outline, 1 for the handle.
void FloorplanRenderer::setThemeColor(const util::Vec3& colour) {
    outlineRenderer->setThemeColor({colour.x, colour.y, colour.z, kOutlineAlpha});
    itemEditHandle->setColor({colour.x, colour.y, colour.z, 1});
    dirty = true;
}

}  // namespace kv::viewer
