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
    quad_ = std::make_unique<gles20::FullScreenQuad>();
    generation_ = GlContext::generation();
}

void ScreenCopyPass::draw() {
    if (!GlContext::isCurrent(generation_)) build();
    if (!texture_ || !GlContext::isCurrent(texture_->generation())) return;
    program_->use();
    glUniformMatrix4fv(correctionLocation_, 1, GL_FALSE, correction_.data());
    glActiveTexture(GL_TEXTURE0);
    texture_->bind();
    glUniform1i(textureLocation_, 0);
    glDepthMask(GL_FALSE);
    quad_->draw(position_, texCoord_);
    glDepthMask(GL_TRUE);
    glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace kv::viewer::rendering
