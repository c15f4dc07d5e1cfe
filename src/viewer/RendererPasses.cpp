#include "viewer/RendererPasses.h"

#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {

std::shared_ptr<rendering::BackplateRenderer> makeBackplateRenderer() {
    return {};
}
std::shared_ptr<rendering::OutlineRenderer> makeOutlineRenderer() {
    return {};
}
std::shared_ptr<rendering::ItemEditHandle> makeItemEditHandle() {
    return {};
}

void createPasses(FloorplanRenderer&) {}
void createBackground(FloorplanRenderer&) {}
void resizePassTargets(FloorplanRenderer&) {}
void attachCopyPass(FloorplanRenderer&) {}
void releasePasses(FloorplanRenderer&) {}
void updateBackground(FloorplanRenderer&) {}
void drawBackground(FloorplanRenderer&) {}
void renderAmbientOcclusion(FloorplanRenderer&) {}
void drawAmbientOcclusion(FloorplanRenderer&) {}
void drawSelection(FloorplanRenderer&, int, int, int, int) {}

std::shared_ptr<rendering::gles20::Texture> ambientOcclusionTexture(const FloorplanRenderer&) {
    return {};
}

void FloorplanRenderer::setThemeColor(const util::Vec3&) {
    dirty = true;
}

}  // namespace kv::viewer
