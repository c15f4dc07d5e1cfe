/*
 * Keeps a shared pointer to each attached texture and passes the texture's name to GL. The members
 * belong to this object while the GL calls act on whatever framebuffer is bound, so `bind()` has
 * to come before an attach call or the two disagree. The window's framebuffer is one shared object
 * behind a mutex.
 */
#include "render/gl/Framebuffer.h"

#include <mutex>

#include "foundation/LogMessage.h"
#include "render/gl/Texture.h"

namespace kv::viewer::rendering::gles20 {
namespace {

void attach(GLenum point, const std::shared_ptr<Texture>& texture) {
    // A null texture becomes name 0, which detaches whatever was at this point. The last argument
    // is the mip level, the base one.
    glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, texture ? texture->name() : 0, 0);
}

const char* statusText(GLenum status) {
    switch (status) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "INCOMPLETE_DIMENSIONS";
    default: return "<unknown>";
    }
}

std::mutex defaultMutex;

std::shared_ptr<Framebuffer>& defaultFramebuffer() {
    static std::shared_ptr<Framebuffer> framebuffer = std::make_shared<Framebuffer>(0);
    return framebuffer;
}

}  // namespace

Framebuffer::Framebuffer() {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    owned_ = GlName(GlKind::Framebuffer, name);
}

Framebuffer::Framebuffer(GLuint name) : borrowed_(name) {}

std::shared_ptr<Framebuffer> Framebuffer::getDefault() {
    const std::lock_guard lock(defaultMutex);
    return defaultFramebuffer();
}

void Framebuffer::setDefaultName(GLuint name) {
    const std::lock_guard lock(defaultMutex);
    // The object is replaced, not changed: a pointer obtained from `getDefault` earlier keeps the
    // old name, so it has to be fetched again.
    defaultFramebuffer() = std::make_shared<Framebuffer>(name);
}

void Framebuffer::attachColorTexture(const std::shared_ptr<Texture>& texture, unsigned index) {
    // Attaching at index 2 first leaves null entries at 0 and 1, so readers of `colorTextures()`
    // must expect nulls.
    if (colors_.size() <= index) colors_.resize(index + 1);
    colors_[index] = texture;
    attach(GL_COLOR_ATTACHMENT0 + index, texture);
}

void Framebuffer::attachDepthTexture(const std::shared_ptr<Texture>& texture) {
    depth_ = texture;
    attach(GL_DEPTH_ATTACHMENT, texture);
}

void Framebuffer::attachStencilTexture(const std::shared_ptr<Texture>& texture) {
    stencil_ = texture;
    attach(GL_STENCIL_ATTACHMENT, texture);
}

void Framebuffer::attachDepthStencilTexture(const std::shared_ptr<Texture>& texture) {
    depthStencil_ = texture;
    if (GlContext::isVersionAtLeast(3, 0)) {
        attach(GL_DEPTH_STENCIL_ATTACHMENT, texture);
    } else {
        // One texture serves both points, so it needs a format that holds depth and stencil
        // together.
        attach(GL_DEPTH_ATTACHMENT, texture);
        attach(GL_STENCIL_ATTACHMENT, texture);
    }
}

bool Framebuffer::checkStatus() {
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    util::LogMessage(util::LogLevel::Error) << "Framebuffer status: " << statusText(status);
    return false;
}

}  // namespace kv::viewer::rendering::gles20
