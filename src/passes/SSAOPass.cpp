#include "passes/SSAOPass.h"

#include "foundation/Mat4.h"
#include "passes/PassState.h"
#include "passes/shaders/Shaders.h"
#include "scene/Camera.h"

namespace kv::viewer::rendering {

SSAOPass::SSAOPass() : program_(passShaders::kScreenQuadVert, passShaders::kAmbientOcclusionFrag) {
    radius_ = program_.uniformLocation("uRadius");
    bias_ = program_.uniformLocation("uBias");
    intensity_ = program_.uniformLocation("uIntensity");
    contrast_ = program_.uniformLocation("uContrast");
    inverseProjection_ = program_.uniformLocation("uInverseProjection");
    fov_ = program_.uniformLocation("uFov");
    near_ = program_.uniformLocation("uNear");
    far_ = program_.uniformLocation("uFar");
    width_ = program_.uniformLocation("uWidth");
    height_ = program_.uniformLocation("uHeight");
    normalTexture_ = program_.uniformLocation("uNormalTexture");
    depthTexture_ = program_.uniformLocation("uDepthTexture");
    position_ = program_.attributeLocation("aPosition");
    texCoord_ = program_.attributeLocation("aTexCoord");
}

void SSAOPass::setInputs(const std::shared_ptr<gles20::Texture>& normal,
                         const std::shared_ptr<gles20::Texture>& depth) {
    normal_ = normal;
    depth_ = depth;
}

void SSAOPass::draw(const std::shared_ptr<scenegraph::Camera>& camera, float width, float height) {
    if (!normal_ || !depth_) return;
    program_.use();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glUniform1f(radius_, kRadius);
    glUniform1f(bias_, kBias);
    glUniform1f(intensity_, kIntensity);
    glUniform1f(contrast_, kContrast);
    const util::Mat4 inverse = util::Mat4::inverse(camera->projection);
    glUniformMatrix4fv(inverseProjection_, 1, GL_FALSE, inverse.data());
    glUniform1f(fov_, static_cast<float>(camera->fov * util::kPi / 180));
    glUniform1f(near_, camera->near);
    glUniform1f(far_, camera->far);
    glUniform1f(width_, width);
    glUniform1f(height_, height);
    glActiveTexture(GL_TEXTURE0);
    normal_->bind();
    glUniform1i(normalTexture_, 0);
    glActiveTexture(GL_TEXTURE1);
    depth_->bind();
    glUniform1i(depthTexture_, 1);
    glDepthMask(GL_FALSE);
    quad_.draw(position_, texCoord_);
    glDepthMask(GL_TRUE);
    unbindTextures();
}

}  // namespace kv::viewer::rendering
