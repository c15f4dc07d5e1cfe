#pragma once

#include <memory>
#include <vector>

#include "render/gl/GlContext.h"

namespace kv::viewer::rendering::gles20 {

class Texture;

/// A GL framebuffer with texture attachments, which it keeps alive. Made and used on the GL thread;
/// it may die on any thread (`GlName`). The attach calls act on the bound framebuffer.
class Framebuffer {
public:
    /// Generates a name; attaches nothing and binds nothing.
    Framebuffer();
    /// Stands for a framebuffer that something else owns, and never deletes it.
    explicit Framebuffer(GLuint name);

    /// The window's framebuffer, name 0 unless `setDefaultName` says otherwise.
    static std::shared_ptr<Framebuffer> getDefault();
    static void setDefaultName(GLuint name);

    void bind() const { glBindFramebuffer(GL_FRAMEBUFFER, name()); }

    void attachColorTexture(const std::shared_ptr<Texture>& texture, unsigned index = 0);
    void attachDepthTexture(const std::shared_ptr<Texture>& texture);
    void attachStencilTexture(const std::shared_ptr<Texture>& texture);
    /// OpenGL ES 2.0 has no depth-stencil attachment point; there the texture is attached as
    /// depth and as stencil.
    void attachDepthStencilTexture(const std::shared_ptr<Texture>& texture);

    /// Whether the bound framebuffer is complete; an error line says why not.
    static bool checkStatus();

    GLuint name() const { return owned_ ? owned_.get() : borrowed_; }
    int generation() const { return owned_.generation(); }
    const std::vector<std::shared_ptr<Texture>>& colorTextures() const { return colors_; }
    const std::shared_ptr<Texture>& depthTexture() const { return depth_; }
    const std::shared_ptr<Texture>& stencilTexture() const { return stencil_; }
    const std::shared_ptr<Texture>& depthStencilTexture() const { return depthStencil_; }

private:
    GlName owned_;
    GLuint borrowed_ = 0;
    std::vector<std::shared_ptr<Texture>> colors_;
    std::shared_ptr<Texture> depth_;
    std::shared_ptr<Texture> stencil_;
    std::shared_ptr<Texture> depthStencil_;
};

}  // namespace kv::viewer::rendering::gles20
