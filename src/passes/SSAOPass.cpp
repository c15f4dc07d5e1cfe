/*
 * Estimates ambient occlusion in one full-screen draw from a normal texture and a packed-depth
 * texture. `setInputs` has to supply both before `draw` does anything. `draw` then uploads the tap
 * constants and the camera values, puts normals on unit 0 and depth on unit 1, and fills the bound
 * framebuffer. Binding and clearing that framebuffer is left to the caller.
 */
#include "passes/SSAOPass.h"

#include "foundation/Mat4.h"
#include "passes/PassState.h"
#include "passes/shaders/Shaders.h"
#include "scene/Camera.h"

namespace kv::viewer::rendering {

/// The occlusion over the quad: the tap disk and its response ("uRadius", "uBias", "uIntensity",
/// "uContrast"), the camera ("uInverseProjection", "uFov", "uNear", "uFar"), the target's size in
/// pixels ("uWidth", "uHeight") and the two inputs ("uNormalTexture", "uDepthTexture").
struct SSAOPass::OcclusionProgram : gles20::QuadProgram {
    OcclusionProgram()
        : QuadProgram(passShaders::kScreenQuadVert, passShaders::kAmbientOcclusionFrag) {}

    // The base class is constructed before these initialisers run, so the program exists when its
    // locations are looked up.
    const GLint radius = uniformLocation("uRadius");
    const GLint bias = uniformLocation("uBias");
    const GLint intensity = uniformLocation("uIntensity");
    const GLint contrast = uniformLocation("uContrast");
    const GLint inverseProjection = uniformLocation("uInverseProjection");
    const GLint fov = uniformLocation("uFov");
    const GLint near = uniformLocation("uNear");
    const GLint far = uniformLocation("uFar");
    const GLint width = uniformLocation("uWidth");
    const GLint height = uniformLocation("uHeight");
    const GLint normalTexture = uniformLocation("uNormalTexture");
    const GLint depthTexture = uniformLocation("uDepthTexture");
};

SSAOPass::SSAOPass() : program_(std::make_unique<const OcclusionProgram>()) {}

SSAOPass::~SSAOPass() = default;

void SSAOPass::setInputs(const std::shared_ptr<gles20::Texture>& normal,
                         const std::shared_ptr<gles20::Texture>& depth) {
    normal_ = normal;
    depth_ = depth;
}

void SSAOPass::draw(const std::shared_ptr<scenegraph::Camera>& camera, float width, float height) {
    // With an input missing, the target keeps what the caller cleared it to.
    if (!normal_ || !depth_) return;
    const OcclusionProgram& program = *program_;
    program.use();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glUniform1f(program.radius, kRadius);
    glUniform1f(program.bias, kBias);
    glUniform1f(program.intensity, kIntensity);
    // A GLSL compiler may drop a uniform that has no effect; its location is then -1, which
    // `glUniform1f` ignores.
    glUniform1f(program.contrast, kContrast);
    const util::Mat4 inverse = util::Mat4::inverse(camera->projection);
    glUniformMatrix4fv(program.inverseProjection, 1, GL_FALSE, inverse.data());
    // Degrees to radians: 45 becomes about 0.785.
    glUniform1f(program.fov, static_cast<float>(camera->fov * util::kPi / 180));
    glUniform1f(program.near, camera->near);
    glUniform1f(program.far, camera->far);
    glUniform1f(program.width, width);
    glUniform1f(program.height, height);
    glActiveTexture(GL_TEXTURE0);
    normal_->bind();
    glUniform1i(program.normalTexture, 0);
    glActiveTexture(GL_TEXTURE1);
    depth_->bind();
    glUniform1i(program.depthTexture, 1);
    glDepthMask(GL_FALSE);
    program.draw(quad_);
    // `glClear` obeys the depth mask, so leaving it off would turn the next frame's depth clear
    // into a no-op.
    glDepthMask(GL_TRUE);
    // Both inputs are render targets of the next normal-depth pass and should not stay bound for
    // sampling then.
    unbindTextures();
}

}  // namespace kv::viewer::rendering
