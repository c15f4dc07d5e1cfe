#pragma once

#include <memory>

#include "render/gl/Framebuffer.h"
#include "render/gl/Texture.h"

namespace kv::viewer::rendering::gles20 {

/// A framebuffer of its own size with one colour texture and, unless asked otherwise, a
/// depth-stencil texture: what offscreen pictures, masks and their ping-pong partners draw into.
/// The depth-stencil texture is a 3.0 format on OpenGL ES 3.0 and the packed OES format before.
/// GL thread.
class OffscreenTarget {
public:
    struct Format {
        GLenum colour = GL_RGBA;  ///< GL_RGB or GL_RGBA, 8 bits a channel.
        GLenum filter = GL_NEAREST;
        bool depthStencil = true;
    };

    /// Leaves the target bound; `isComplete` says whether the device can draw into it.
    OffscreenTarget(int width, int height, const Format& format);
    OffscreenTarget(int width, int height) : OffscreenTarget(width, height, Format()) {}

    /// Binds the framebuffer and sets the viewport to the whole target.
    void bind() const;
    bool isComplete() const { return complete_; }

    int width() const { return width_; }
    int height() const { return height_; }
    const std::shared_ptr<Texture>& colour() const { return colour_; }
    /// Empty without depth and stencil.
    const std::shared_ptr<Texture>& depthStencil() const { return depthStencil_; }
    Framebuffer& framebuffer() { return framebuffer_; }

private:
    int width_;
    int height_;
    Framebuffer framebuffer_;
    std::shared_ptr<Texture> colour_;
    std::shared_ptr<Texture> depthStencil_;
    bool complete_ = false;
};

}  // namespace kv::viewer::rendering::gles20
