#include "render/gl/OffscreenTarget.h"

namespace kv::viewer::rendering::gles20 {
namespace {

/// OpenGL ES 2.0 has depth-stencil textures only through the packed OES formats.
std::shared_ptr<Texture> depthStencilTexture(int width, int height) {
    if (GlContext::isVersionAtLeast(3, 0)) {
        return std::make_shared<Texture>(width, height, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL,
                                         GL_UNSIGNED_INT_24_8, GL_NEAREST);
    }
    return std::make_shared<Texture>(width, height, GL_DEPTH_STENCIL_OES, GL_DEPTH_STENCIL_OES,
                                     GL_UNSIGNED_INT_24_8_OES, GL_NEAREST);
}

}  // namespace

OffscreenTarget::OffscreenTarget(int width, int height, const std::vector<TargetFormat>& colours,
                                 bool depthStencil, GLenum filter)
    : width_(width), height_(height) {
    std::vector<std::shared_ptr<Texture>> textures;
    textures.reserve(colours.size());
    for (const TargetFormat& format : colours) {
        textures.push_back(std::make_shared<Texture>(width, height, format.internalFormat,
                                                     format.format, format.type, filter));
    }
    auto depth = depthStencil ? depthStencilTexture(width, height) : nullptr;
    framebuffer_.bind();
    for (size_t i = 0; i < textures.size(); ++i) {
        framebuffer_.attachColorTexture(textures[i], static_cast<unsigned>(i));
    }
    if (depth) framebuffer_.attachDepthStencilTexture(depth);
    if (textures.size() > 1 && glDrawBuffers) {
        std::vector<GLenum> buffers;
        for (size_t i = 0; i < textures.size(); ++i) {
            buffers.push_back(GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i));
        }
        glDrawBuffers(static_cast<GLsizei>(buffers.size()), buffers.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    complete_ = Framebuffer::checkStatus();
}

void OffscreenTarget::bind() const {
    framebuffer_.bind();
    glViewport(0, 0, width_, height_);
}

}  // namespace kv::viewer::rendering::gles20
