/*
 * Blurs a picture in two passes of one program, along x into the first target and then along y
 * from there into the second. The passes share the weights and the depth input, which draw sets
 * once, and differ in target, source and tap offset. Both targets have the same size and are
 * replaced together by resize.
 */
#include "passes/BlurFilter.h"

#include "passes/PassState.h"
#include "passes/shaders/Shaders.h"
#include "render/programs/ShaderText.h"
#include "scene/Camera.h"

namespace kv::viewer::rendering {
namespace {

/// The centre tap and the taps at 1, 2 and 3 texels: 20, 15, 6 and 1 of 64.
constexpr float kWeights[4] = {0.3125f, 0.234375f, 0.09375f, 0.015625f};

std::string blurSource(bool depthAware) {
    return fill(passShaders::kBlurFrag, {{"defines", depthAware ? "#define DEPTH_AWARE" : ""}});
}

// Nearest filtering suits taps that are whole texels apart, as each reads one texel unblended.
std::unique_ptr<gles20::OffscreenTarget> target(int width, int height) {
    return std::make_unique<gles20::OffscreenTarget>(
        width, height, gles20::OffscreenTarget::Format{GL_RGBA, GL_NEAREST, false});
}

}  // namespace

/// One direction of the blur over the quad: the tap spacing "uPixelOffset", the weights "uWeights"
/// and the picture "uTexture"; only the depth-aware source declares the packed depth
/// "uDepthTexture" and the camera's "uNear" and "uFar".
struct BlurFilter::BlurProgram : gles20::QuadProgram {
    explicit BlurProgram(bool depthAware)
        : QuadProgram(passShaders::kScreenQuadVert, blurSource(depthAware)) {}

    // These initialisers run after the base constructor has built the program that they query.
    const GLint near = uniformLocation("uNear");
    const GLint far = uniformLocation("uFar");
    const GLint pixelOffset = uniformLocation("uPixelOffset");
    const GLint weights = uniformLocation("uWeights");
    const GLint texture = uniformLocation("uTexture");
    const GLint depthTexture = uniformLocation("uDepthTexture");
};

BlurFilter::BlurFilter(int width, int height, bool depthAware)
    : program_(std::make_unique<const BlurProgram>(depthAware)), depthAware_(depthAware) {
    resize(width, height);
}

BlurFilter::~BlurFilter() = default;

void BlurFilter::resize(int width, int height) {
    // Each old target is released before its successor is allocated, which keeps peak memory down.
    // A texture obtained earlier from getTexture belongs to the old target and has to be fetched
    // again.
    horizontal_.reset();
    horizontal_ = target(width, height);
    vertical_.reset();
    vertical_ = target(width, height);
}

void BlurFilter::draw(const std::shared_ptr<scenegraph::Camera>& camera,
                      const std::shared_ptr<gles20::Texture>& input,
                      const std::shared_ptr<gles20::Texture>& packedDepth) {
    const BlurProgram& program = *program_;
    program.use();
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glActiveTexture(GL_TEXTURE1);
    // Used in both kinds of blur, so packedDepth must not be null even when depthAware_ is false;
    // the camera is read just for the depth-aware kind.
    packedDepth->bind();
    glUniform1i(program.depthTexture, 1);
    if (depthAware_) {
        glUniform1f(program.near, camera->near);
        glUniform1f(program.far, camera->far);
    }
    glUniform4fv(program.weights, 1, kWeights);
    glUniform1i(program.texture, 0);
    glDepthMask(GL_FALSE);
    // The offset is one texel along the pass's axis: 1 / 512 for a width of 512. The second pass
    // reads what the first wrote, so the order is fixed.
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
    // draw left unit 1 active; without this switch the source would displace the packed depth.
    glActiveTexture(GL_TEXTURE0);
    source.bind();
    glUniform2f(program_->pixelOffset, offsetX, offsetY);
    program_->draw(quad_);
}

}  // namespace kv::viewer::rendering
