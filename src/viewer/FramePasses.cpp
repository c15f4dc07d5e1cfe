/*
 * Passes each step of a frame on to the object that draws it. The backplate, outline and edit
 * handle exist from construction, so calls reach them unchecked, but they need create() before
 * they can draw. The occlusion renderer, copy pass and gradient may be null, before they are made
 * or after release(), and calls for them then do nothing. Occlusion travels in two steps: its
 * renderer fills a texture, and the copy pass later draws that texture.
 */
#include "viewer/FramePasses.h"

#include "assets/Item.h"
#include "passes/BackplateRenderer.h"
#include "passes/GradientBackground.h"
#include "passes/ItemEditHandle.h"
#include "passes/OutlineRenderer.h"
#include "passes/SSAORenderer.h"
#include "passes/ScreenCopyPass.h"

namespace kv::viewer {

namespace {

/// Depth-aware blur of the occlusion.
constexpr int kBlurMode = 2;
/// The outline lets the frame show through a little; the handle is opaque.
constexpr float kOutlineAlpha = 0.8f;

}  // namespace

FramePasses::FramePasses()
    : backplateRenderer_(std::make_shared<rendering::BackplateRenderer>()),
      outlineRenderer_(std::make_shared<rendering::OutlineRenderer>()),
      itemEditHandle_(std::make_shared<rendering::ItemEditHandle>()) {}

FramePasses::~FramePasses() = default;

void FramePasses::create() {
    // Starts at size 0 x 0, so a resize() has to follow before the occlusion has a real target.
    ssaoRenderer_ = std::make_shared<rendering::SSAORenderer>(0, 0, kBlurMode);
    backplateRenderer_->initGL();
    outlineRenderer_->initGL();
    itemEditHandle_->initGL();
}

void FramePasses::createBackground(const std::vector<util::Vec4>& colours, bool horizontal) {
    // The new object knows no colours yet, which is why the stops are handed over in the same
    // call.
    gradientBackground_ = std::make_shared<rendering::GradientBackground>();
    setBackgroundColors(colours, horizontal);
}

void FramePasses::setBackgroundColors(const std::vector<util::Vec4>& colours, bool horizontal) {
    if (gradientBackground_) gradientBackground_->setColors(colours, horizontal);
}

void FramePasses::resize(int width, int height) {
    if (ssaoRenderer_) ssaoRenderer_->resize(width, height);
    backplateRenderer_->setViewport(width, height);
}

void FramePasses::attachCopyPass() {
    // Empty while there is no occlusion renderer; the copy pass is then still made or updated,
    // with an empty texture.
    const auto texture = ambientOcclusionTexture();
    if (screenCopyPass_) {
        screenCopyPass_->setTexture(texture);
    } else {
        screenCopyPass_ = std::make_shared<rendering::ScreenCopyPass>(texture);
    }
}

void FramePasses::release() {
    // Every pass of the lost context goes; the next creation makes them again.
    screenCopyPass_.reset();
    ssaoRenderer_.reset();
    gradientBackground_.reset();
}

void FramePasses::setThemeColor(const util::Vec3& colour) {
    outlineRenderer_->setThemeColor({colour.x, colour.y, colour.z, kOutlineAlpha});
    itemEditHandle_->setColor({colour.x, colour.y, colour.z, 1});
}

void FramePasses::setBackplateVisible(bool visible) {
    backplateRenderer_->setVisible(visible);
}

void FramePasses::setBackplateImage(const std::shared_ptr<util::Image>& image,
                                    rendering::BackplateType type) {
    backplateRenderer_->setImage(image, type);
}

void FramePasses::drawBackground(const std::shared_ptr<scenegraph::Camera>& camera) {
    // The gradient goes first so that the backplate is drawn over it.
    if (gradientBackground_) gradientBackground_->draw();
    backplateRenderer_->draw(camera);
}

void FramePasses::renderAmbientOcclusion(const std::shared_ptr<scenegraph::Camera>& camera,
                                         const std::shared_ptr<rendering::RenderQueue>& queue) {
    if (ssaoRenderer_) ssaoRenderer_->render(camera, queue);
}

void FramePasses::drawAmbientOcclusion() {
    if (!screenCopyPass_) return;
    // Fetched again for each draw, so the copy pass follows the occlusion renderer if its texture
    // has changed since attachCopyPass().
    screenCopyPass_->setTexture(ambientOcclusionTexture());
    screenCopyPass_->draw();
}

void FramePasses::drawSelection(const std::shared_ptr<data::Item>& item,
                                const std::shared_ptr<scenegraph::Camera>& camera, int x, int y,
                                int width, int height) {
    // The item is dereferenced unchecked, so callers pass one only when something is selected. The
    // target is set on each call because the outline renderer is shared by successive selections.
    outlineRenderer_->setTarget(item->node);
    outlineRenderer_->render(camera, x, y, width, height);
    // An opening gets its outline only; the handle keeps its earlier target but is not drawn.
    if (item->isOpening) return;
    itemEditHandle_->setTarget(item);
    itemEditHandle_->render(camera);
}

std::shared_ptr<rendering::gles20::Texture> FramePasses::ambientOcclusionTexture() const {
    if (!ssaoRenderer_) return {};
    return ssaoRenderer_->getTexture();
}

}  // namespace kv::viewer
