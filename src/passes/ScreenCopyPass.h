#pragma once

#include <memory>

#include "foundation/Mat4.h"
#include "render/gl/FullScreenQuad.h"
#include "render/gl/Texture.h"

namespace kv::viewer::rendering {

/// Draws one texture over the whole viewport, texel for texel when the viewport has the texture's
/// size, bottom row at the bottom: how the ambient-occlusion picture is shown. It sets neither the
/// framebuffer, the viewport, blending nor the depth test, and writes no depth.
///
/// GL thread. Its program and quad belong to the context they were made in; a `draw` in a later
/// context makes them again. Without a texture of the context in use it draws nothing, so that
/// what is under it (the background) shows.
class ScreenCopyPass {
public:
    /// `texture` may be empty.
    explicit ScreenCopyPass(const std::shared_ptr<gles20::Texture>& texture);
    ~ScreenCopyPass();

    void setTexture(const std::shared_ptr<gles20::Texture>& texture) { texture_ = texture; }
    void draw();

    const std::shared_ptr<gles20::Texture>& texture() const { return texture_; }

private:
    /// The program and the quad of the current context.
    void build();

    /// The program with the locations of its inputs.
    struct CopyProgram;

    std::shared_ptr<gles20::Texture> texture_;
    std::unique_ptr<const CopyProgram> program_;
    std::unique_ptr<gles20::FullScreenQuad> quad_;
    util::Mat4 correction_;
    int generation_ = 0;  ///< Of the context that the program and the quad belong to.
};

}  // namespace kv::viewer::rendering
