/*
 * Creates the colour and optional depth-stencil textures, attaches them to the framebuffer and
 * stores its completeness once; later binds only rebind it and restore the viewport.
 */
#include "render/gl/OffscreenTarget.h"

namespace kv::viewer::rendering::gles20 {

OffscreenTarget::OffscreenTarget(int width, int height, const Format& format)
    : width_(width), height_(height) {
    colour_ = std::make_shared<Texture>(width, height, format.colour, format.colour,
                                        GL_UNSIGNED_BYTE, format.filter);
    if (format.depthStencil) {
        // The 3.0 and the OES packed formats share their codes; 3.0 wants a sized one.
        const GLenum internal =
            GlContext::isVersionAtLeast(3, 0) ? GL_DEPTH24_STENCIL8 : GL_DEPTH_STENCIL_OES;
        depthStencil_ = std::make_shared<Texture>(width, height, internal, GL_DEPTH_STENCIL_OES,
                                                  GL_UNSIGNED_INT_24_8_OES, GL_NEAREST);
    }
    // Making a texture leaves it bound on the active unit; unbinding it keeps a later draw into
    // this target from sampling its own attachment.
    glBindTexture(GL_TEXTURE_2D, 0);
    framebuffer_.bind();
    framebuffer_.attachColorTexture(colour_);
    if (depthStencil_) framebuffer_.attachDepthStencilTexture(depthStencil_);
    // Asked only after the attachments are in place, since they decide the answer.
    complete_ = Framebuffer::checkStatus();
    glViewport(0, 0, width, height);
}

void OffscreenTarget::bind() const {
    framebuffer_.bind();
    glViewport(0, 0, width_, height_);
}

}  // namespace kv::viewer::rendering::gles20
