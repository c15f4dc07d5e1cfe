#pragma once

#include <memory>
#include <string>

#include "passes/BlurFilter.h"
#include "passes/SSAOPass.h"
#include "render/gl/Framebuffer.h"
#include "render/gl/OffscreenTarget.h"

namespace kv::viewer::rendering {

class NormalDepthShaderProgram;
class RenderQueue;

/// Screen-space ambient occlusion: once per frame, a texture of the view's size in which white is
/// unoccluded and darker grey occluded. It draws the render queue with the normal-depth program
/// into a target of camera-space normals and one of packed depth, estimates the occlusion from
/// them (`SSAOPass`) and smooths it with a `BlurFilter`, depth-aware by default.
///
/// It needs OpenGL ES 3.0 (two colour targets at once, a depth-stencil texture): on an older
/// context it stays inert, and `getTexture` is empty. Made, sized and run on the GL thread; a new
/// context needs a new renderer.
class SSAORenderer {
public:
    /// Blur modes.
    static constexpr int kNoBlur = 0;
    static constexpr int kPlainBlur = 1;
    static constexpr int kDepthAwareBlur = 2;

    SSAORenderer(int width, int height, int blurMode);
    ~SSAORenderer();

    /// Makes the targets for a new view size, lowered to the largest texture the GPU takes. Does
    /// nothing when that size is the one held. Leaves the occlusion framebuffer bound, white, and
    /// the viewport at its size.
    void resize(int width, int height);
    /// The normal-depth pass, the occlusion and the blur of one frame. Leaves one of its
    /// framebuffers bound: the caller binds its own.
    void render(const std::shared_ptr<scenegraph::Camera>& camera,
                const std::shared_ptr<RenderQueue>& queue);

    /// Takes effect at the next `render`; other values than the three modes keep the blur.
    void setBlurMode(int mode);
    /// The next `render` writes its targets as PNG files: directory/name_normal.png,
    /// directory/name_depth.png and directory/name.png, each with the bottom row first.
    void setDebugDump(const std::string& directory, const std::string& name);

    /// The result of the last `render`: the blur's when there is a blur, else the occlusion.
    std::shared_ptr<gles20::Texture> getTexture() const;

    int width() const { return width_; }
    int height() const { return height_; }
    const BlurFilter* blur() const { return blur_.get(); }
    /// The targets of the normal-depth pass, empty until sized.
    std::shared_ptr<gles20::Texture> normalTexture() const;
    std::shared_ptr<gles20::Texture> depthTexture() const;

private:
    void makeNormalDepthTargets();
    void applyBlurMode();
    void dump(GLenum attachment, const std::string& suffix) const;

    bool active_ = false;
    int width_ = 0;
    int height_ = 0;
    int maxTextureSize_ = 0;
    std::shared_ptr<gles20::Texture> normal_;
    std::shared_ptr<gles20::Texture> depth_;
    /// Draws the normals and the packed depth at once, with depth and stencil for the queue.
    std::unique_ptr<gles20::Framebuffer> normalDepth_;
    std::unique_ptr<gles20::OffscreenTarget> occlusion_;
    std::unique_ptr<SSAOPass> pass_;
    std::shared_ptr<NormalDepthShaderProgram> normalDepthProgram_;
    int blurMode_;
    bool blurModeChanged_ = true;
    std::unique_ptr<BlurFilter> blur_;
    bool dumpRequested_ = false;
    std::string dumpDirectory_;
    std::string dumpName_;
};

}  // namespace kv::viewer::rendering
