/*
 * Draws a texture over a full-screen quad and survives a change of GL context. The constructor
 * already builds the program and quad, so a context must be current by then. `draw` compares
 * context generations and rebuilds them when needed, but it cannot remake the texture, which the
 * owner must replace through `setTexture`.
 */
#include "passes/ScreenCopyPass.h"

#include "passes/PassState.h"
#include "passes/shaders/Shaders.h"

namespace kv::viewer::rendering {

using gles20::GlContext;

/// The texture "uTexture" over the quad, whose positions "uCorrection" maps.
struct ScreenCopyPass::CopyProgram : gles20::QuadProgram {
    CopyProgram() : QuadProgram(passShaders::kScreenCopyVert, passShaders::kTextureFrag) {}

    const GLint correction = uniformLocation("uCorrection");
    const GLint texture = uniformLocation("uTexture");
};

ScreenCopyPass::ScreenCopyPass(const std::shared_ptr<gles20::Texture>& texture)
    : texture_(texture) {
    build();
}

ScreenCopyPass::~ScreenCopyPass() = default;

void ScreenCopyPass::build() {
    program_ = std::make_unique<const CopyProgram>();
    quad_ = std::make_unique<gles20::FullScreenQuad>();
    generation_ = GlContext::generation();
}

void ScreenCopyPass::draw() {
    if (!GlContext::isCurrent(generation_)) build();
    // A texture name from an earlier context could denote nothing, or another texture, in this
    // one.
    if (!texture_ || !GlContext::isCurrent(texture_->generation())) return;
    const CopyProgram& program = *program_;
    program.use();
    glUniformMatrix4fv(program.correction, 1, GL_FALSE, correction_.data());
    glActiveTexture(GL_TEXTURE0);
    texture_->bind();
    glUniform1i(program.texture, 0);
    glDepthMask(GL_FALSE);
    program.draw(*quad_);
    // Later depth writes and depth clears rely on the mask being on.
    glDepthMask(GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace kv::viewer::rendering
