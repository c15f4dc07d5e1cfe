#pragma once

#include <memory>

#include "render/gl/FullScreenQuad.h"
#include "render/gl/OffscreenTarget.h"

namespace kv::viewer::scenegraph {
class Camera;
}

namespace kv::viewer::rendering {

/// A separable seven-tap binomial blur of the ambient-occlusion picture: weights
/// (1, 6, 15, 20, 15, 6, 1) / 64, first along x into one target, then along y into a second,
/// which holds the result. The depth-aware blur leaves out every tap whose linear depth differs
/// from the centre's by 0.02 or more, so that the occlusion of one surface does not bleed onto
/// another in front of or behind it, and weighs the remaining taps up.
///
/// Made, sized and drawn on the GL thread with a current context.
class BlurFilter {
public:
    BlurFilter(int width, int height, bool depthAware);
    ~BlurFilter();

    /// Makes both targets again at this size, also when it is the size held.
    void resize(int width, int height);
    /// Blurs `input` into the result. The camera gives the near and far distances that the
    /// packed depth is read with. Leaves the result's framebuffer bound, the viewport at its size.
    void draw(const std::shared_ptr<scenegraph::Camera>& camera,
              const std::shared_ptr<gles20::Texture>& input,
              const std::shared_ptr<gles20::Texture>& packedDepth);

    const std::shared_ptr<gles20::Texture>& getTexture() const { return vertical_->colour(); }
    bool isDepthAware() const { return depthAware_; }

private:
    void pass(const gles20::OffscreenTarget& target, const gles20::Texture& source, float offsetX,
              float offsetY);

    /// The program with the locations of its inputs.
    struct BlurProgram;

    std::unique_ptr<const BlurProgram> program_;
    std::unique_ptr<gles20::OffscreenTarget> horizontal_;
    std::unique_ptr<gles20::OffscreenTarget> vertical_;
    bool depthAware_;
    gles20::FullScreenQuad quad_;
};

}  // namespace kv::viewer::rendering
