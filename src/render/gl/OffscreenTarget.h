#pragma once

#include <memory>
#include <vector>

#include "render/gl/Framebuffer.h"
#include "render/gl/Texture.h"

namespace kv::viewer::rendering::gles20 {

/// The format of one colour texture of an offscreen target.
struct TargetFormat {
    GLenum internalFormat = GL_RGBA;
    GLenum format = GL_RGBA;
    GLenum type = GL_UNSIGNED_BYTE;
};

/// A framebuffer that draws into textures of its own, all of one size: one or more colour textures
/// and, when asked, a packed depth-stencil texture. Made and used on the GL thread; it may die on
/// any thread (`GlName`). Its GL names belong to the context it was made in: `isCurrent` says
/// whether that context is still the one in use.
class OffscreenTarget {
public:
    /// Makes the textures and the framebuffer and leaves the framebuffer bound. With more than one
    /// colour texture (OpenGL ES 3.0) every one of them is selected for drawing. Its completeness
    /// is checked once, here; an incomplete one is logged.
    OffscreenTarget(int width, int height, const std::vector<TargetFormat>& colours,
                    bool depthStencil, GLenum filter = GL_NEAREST);

    /// Binds the framebuffer and sets the viewport to the whole target.
    void bind() const;

    int width() const { return width_; }
    int height() const { return height_; }
    /// The colour texture at `index`.
    const std::shared_ptr<Texture>& colour(size_t index = 0) const {
        return framebuffer_.colorTextures()[index];
    }
    Framebuffer& framebuffer() { return framebuffer_; }
    bool isComplete() const { return complete_; }
    bool isCurrent() const { return GlContext::isCurrent(framebuffer_.generation()); }

private:
    Framebuffer framebuffer_;
    int width_;
    int height_;
    bool complete_ = false;
};

}  // namespace kv::viewer::rendering::gles20
