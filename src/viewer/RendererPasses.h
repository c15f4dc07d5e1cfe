#pragma once

#include <memory>

namespace kv::viewer {

class FloorplanRenderer;

namespace rendering {
class BackplateRenderer;
class ItemEditHandle;
class OutlineRenderer;
namespace gles20 {
class Texture;
}
}  // namespace rendering

// Where the render passes and overlays join the renderer's surface calls and frames. GL thread,
// except the three makers, which make no GL call.

std::shared_ptr<rendering::BackplateRenderer> makeBackplateRenderer();
std::shared_ptr<rendering::OutlineRenderer> makeOutlineRenderer();
std::shared_ptr<rendering::ItemEditHandle> makeItemEditHandle();

/// A new ambient-occlusion renderer, and the GL parts of the backplate, outline and edit handle.
void createPasses(FloorplanRenderer& renderer);
/// A new gradient background with the renderer's colours.
void createBackground(FloorplanRenderer& renderer);
/// Sizes the targets to the surface.
void resizePassTargets(FloorplanRenderer& renderer);
/// Points the copy pass at this surface's ambient-occlusion texture, making it if needed.
void attachCopyPass(FloorplanRenderer& renderer);
/// Drops what belongs to the context that is gone. Its generation is already retired.
void releasePasses(FloorplanRenderer& renderer);
/// Hands the renderer's colours to the gradient, when there is one.
void updateBackground(FloorplanRenderer& renderer);

/// The gradient, then the backplate.
void drawBackground(FloorplanRenderer& renderer);
/// The ambient-occlusion pass of a frame that needs it.
void renderAmbientOcclusion(FloorplanRenderer& renderer);
/// The ambient-occlusion result through the copy pass (render style 3).
void drawAmbientOcclusion(FloorplanRenderer& renderer);
/// The outline of the selected item and, unless it is an opening, its edit handle.
void drawSelection(FloorplanRenderer& renderer, int x, int y, int width, int height);
/// The ambient-occlusion texture for the shaded styles: empty when the pass is off or gives none.
std::shared_ptr<rendering::gles20::Texture> ambientOcclusionTexture(
    const FloorplanRenderer& renderer);

}  // namespace kv::viewer
