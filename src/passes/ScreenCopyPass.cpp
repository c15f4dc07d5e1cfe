#include "passes/ScreenCopyPass.h"

#include "passes/PassState.h"
#include "passes/shaders/Shaders.h"

namespace kv::viewer::rendering {

using gles20::GlContext;

ScreenCopyPass::ScreenCopyPass(const std::shared_ptr<gles20::Texture>& texture)
    : texture_(texture) {
    build();
}

void ScreenCopyPass::build() {
    program_ =
        std::make_unique<gles20::Program>(passShaders::kScreenCopyVert, passShaders::kTextureFrag);
    correctionLocation_ = program_->uniformLocation("uCorrection");
    textureLocation_ = program_->uniformLocation("uTexture");
    position_ = program_->attributeLocation("aPosition");
    texCoord_ = program_->attributeLocation("aTexCoord");
    quad_ = std::make_unique<FullScreenQuad>();
}

void ScreenCopyPass::draw() {
    if (!GlContext::isCurrent(quad_->generation())) build();
    if (!texture_ || !GlContext::isCurrent(texture_->generation())) return;
    program_->use();
    glUniformMatrix4fv(correctionLocation_, 1, GL_FALSE, correction_.data());
    quad_->bind(position_, texCoord_);
    glActiveTexture(GL_TEXTURE0);
    texture_->bind();
    glUniform1i(textureLocation_, 0);
    glDepthMask(GL_FALSE);
    FullScreenQuad::drawStrip();
    glDepthMask(GL_TRUE);
    FullScreenQuad::unbind(position_, texCoord_);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace kv::viewer::rendering
