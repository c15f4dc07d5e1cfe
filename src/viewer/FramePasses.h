#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/Vec.h"

namespace kv::util {
struct Image;
}

namespace kv::viewer {

namespace data {
class Item;
}

namespace scenegraph {
class Camera;
}

namespace rendering {
class BackplateRenderer;
class GradientBackground;
class ItemEditHandle;
class OutlineRenderer;
class RenderQueue;
class SSAORenderer;
class ScreenCopyPass;
enum class BackplateType : int32_t;
namespace gles20 {
class Texture;
}
}  // namespace rendering

/// The render passes and overlays of the floor-plan renderer's frame: the gradient background,
/// the backplate, the ambient occlusion with the copy pass that shows it, the selection outline
/// and the item edit handle. The backplate, outline and edit handle live as long as this object
/// and get their GL parts with each context; the occlusion, copy pass and gradient belong to one
/// context and are made again for the next.
///
/// GL thread, except the constructor, which makes no GL call, and the backplate's picture and
/// visibility, which a download may set from any thread while holding the scene lock.
class FramePasses {
public:
    FramePasses();
    ~FramePasses();
    FramePasses(const FramePasses&) = delete;
    FramePasses& operator=(const FramePasses&) = delete;

    /// A new ambient-occlusion renderer, and the GL parts of the backplate, outline and handle.
    void create();
    /// A new gradient background with these stops (see `setBackgroundColors`).
    void createBackground(const std::vector<util::Vec4>& colours, bool horizontal);
    /// Sizes the targets to a surface of `width` x `height` pixels.
    void resize(int width, int height);
    /// Points the copy pass at this surface's ambient-occlusion texture, making it if needed.
    void attachCopyPass();
    /// Drops what belongs to the context that is gone. Its generation is already retired.
    void release();

    /// Hands stops from the bottom (or left) edge to the top (or right) edge to the gradient,
    /// when there is one.
    void setBackgroundColors(const std::vector<util::Vec4>& colours, bool horizontal);
    /// The outline's colour, a little see-through, and the edit handle's, opaque.
    void setThemeColor(const util::Vec3& colour);
    void setBackplateVisible(bool visible);
    void setBackplateImage(const std::shared_ptr<util::Image>& image,
                           rendering::BackplateType type);

    /// The gradient, then the backplate.
    void drawBackground(const std::shared_ptr<scenegraph::Camera>& camera);
    /// The ambient-occlusion pass of a frame that needs it.
    void renderAmbientOcclusion(const std::shared_ptr<scenegraph::Camera>& camera,
                                const std::shared_ptr<rendering::RenderQueue>& queue);
    /// The ambient-occlusion result through the copy pass (the occlusion render style).
    void drawAmbientOcclusion();
    /// The outline of `item` in the viewport given in pixels and, unless it is an opening, its
    /// edit handle.
    void drawSelection(const std::shared_ptr<data::Item>& item,
                       const std::shared_ptr<scenegraph::Camera>& camera, int x, int y, int width,
                       int height);
    /// The ambient-occlusion texture for the shaded styles: empty when the pass gives none.
    std::shared_ptr<rendering::gles20::Texture> ambientOcclusionTexture() const;

private:
    // The passes are this object's alone; shared pointers only so that their types may stay
    // incomplete here.
    std::shared_ptr<rendering::BackplateRenderer> backplateRenderer_;
    std::shared_ptr<rendering::OutlineRenderer> outlineRenderer_;
    std::shared_ptr<rendering::ItemEditHandle> itemEditHandle_;
    std::shared_ptr<rendering::SSAORenderer> ssaoRenderer_;
    std::shared_ptr<rendering::ScreenCopyPass> screenCopyPass_;
    std::shared_ptr<rendering::GradientBackground> gradientBackground_;
};

}  // namespace kv::viewer
