#include "passes/BlurFilter.h"

#include "passes/PassState.h"
#include "passes/shaders/Shaders.h"
#include "render/programs/ShaderText.h"
#include "scene/Camera.h"

namespace kv::viewer::rendering {
namespace {

/// The centre tap and the taps at 1, 2 and 3 texels: 20, 15, 6 and 1 of 64.
constexpr float kWeights[4] = {0.3125f, 0.234375f, 0.09375f, 0.015625f};

std::string fragmentSource(bool depthAware) {
    return fill(passShaders::kBlurFrag, {{"defines", depthAware ? "#define DEPTH_AWARE" : ""}});
}

std::unique_ptr<gles20::OffscreenTarget> target(int width, int height) {
    return std::make_unique<gles20::OffscreenTarget>(
        width, height, gles20::OffscreenTarget::Format{GL_RGBA, GL_NEAREST, false});
}

}  // namespace

BlurFilter::BlurFilter(int width, int height, bool depthAware)
    : program_(passShaders::kScreenQuadVert, fragmentSource(depthAware)), depthAware_(depthAware) {
    if (depthAware_) {
        near_ = program_.uniformLocation("uNear");
        far_ = program_.uniformLocation("uFar");
    }
    pixelOffset_ = program_.uniformLocation("uPixelOffset");
    weights_ = program_.uniformLocation("uWeights");
    texture_ = program_.uniformLocation("uTexture");
    depthTexture_ = program_.uniformLocation("uDepthTexture");
    position_ = program_.attributeLocation("aPosition");
    texCoord_ = program_.attributeLocation("aTexCoord");
    resize(width, height);
}

void BlurFilter::resize(int width, int height) {
    horizontal_.reset();
    horizontal_ = target(width, height);
    vertical_.reset();
    vertical_ = target(width, height);
}

void BlurFilter::draw(const std::shared_ptr<scenegraph::Camera>& camera,
                      const std::shared_ptr<gles20::Texture>& input,
                      const std::shared_ptr<gles20::Texture>& packedDepth) {
    program_.use();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glActiveTexture(GL_TEXTURE1);
    packedDepth->bind();
    glUniform1i(depthTexture_, 1);
    if (depthAware_) {
        glUniform1f(near_, camera->near);
        glUniform1f(far_, camera->far);
    }
    glUniform4fv(weights_, 1, kWeights);
    glUniform1i(texture_, 0);
    glDepthMask(GL_FALSE);
    pass(*horizontal_, *input, 1.0f / static_cast<float>(vertical_->width()), 0);
    pass(*vertical_, *horizontal_->colour(), 0, 1.0f / static_cast<float>(vertical_->height()));
    glDepthMask(GL_TRUE);
    unbindTextures();
    restoreClearColor();
}

void BlurFilter::pass(const gles20::OffscreenTarget& target, const gles20::Texture& source,
                      float offsetX, float offsetY) {
    target.bind();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    source.bind();
    glUniform2f(pixelOffset_, offsetX, offsetY);
    quad_.draw(position_, texCoord_);
}

}  // namespace kv::viewer::rendering
