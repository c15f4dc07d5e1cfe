#include "passes/SSAORenderer.h"

#include <algorithm>

#include "foundation/File.h"
#include "foundation/Image.h"
#include "foundation/LogMessage.h"
#include "passes/PassState.h"
#include "render/RenderQueue.h"
#include "render/programs/InspectionShaderProgram.h"

namespace kv::viewer::rendering {
namespace {

using gles20::TargetFormat;

/// Writes the framebuffer's `attachment` as it reads back, bottom row first. A file that cannot be
/// written is skipped.
void writeAttachment(GLenum attachment, int width, int height, const std::string& path) {
    util::Image picture(width, height, 4);
    gles20::glReadBuffer(attachment);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels.data());
    gles20::glReadBuffer(GL_COLOR_ATTACHMENT0);
    const std::vector<uint8_t> png = picture.encodePng();
    if (png.empty()) return;
    util::writeFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace

SSAORenderer::SSAORenderer(int width, int height, int blurMode) : blurMode_(blurMode) {
    if (!gles20::GlContext::isVersionAtLeast(3, 0)) return;
    active_ = true;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    normalDepthProgram_ = std::make_shared<NormalDepthShaderProgram>();
    pass_ = std::make_unique<SSAOPass>();
    resize(width, height);
}

SSAORenderer::~SSAORenderer() = default;

void SSAORenderer::resize(int width, int height) {
    if (!active_) return;
    if (maxTextureSize_ > 0) {
        width = std::min(width, maxTextureSize_);
        height = std::min(height, maxTextureSize_);
    }
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    normalDepth_.reset();
    occlusion_.reset();
    if (width_ < 1 || height_ < 1) return;

    normalDepth_ = std::make_unique<gles20::OffscreenTarget>(
        width_, height_, std::vector<TargetFormat>{{}, {}}, true);
    occlusion_ = std::make_unique<gles20::OffscreenTarget>(width_, height_,
                                                           std::vector<TargetFormat>{{}}, false);
    occlusion_->bind();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    restoreClearColor();
    util::LogMessage(util::LogLevel::Debug) << "SSAO Buffer complete: " << occlusion_->isComplete();
    pass_->setInputs(normalDepth_->colour(0), normalDepth_->colour(1));
    if (blur_) blur_->resize(width_, height_);
}

void SSAORenderer::render(const std::shared_ptr<scenegraph::Camera>& camera,
                          const std::shared_ptr<RenderQueue>& queue) {
    if (!active_ || !normalDepth_) return;

    normalDepth_->bind();
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    queue->render(camera, normalDepthProgram_, true, false);
    if (dumpRequested_) {
        dump(GL_COLOR_ATTACHMENT0, "_normal");
        dump(GL_COLOR_ATTACHMENT1, "_depth");
    }

    occlusion_->bind();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    restoreClearColor();
    pass_->draw(camera, static_cast<float>(width_), static_cast<float>(height_));

    applyBlurMode();
    if (blur_) blur_->draw(camera, occlusion_->colour(), normalDepth_->colour(1));
    if (dumpRequested_) dump(GL_COLOR_ATTACHMENT0, "");
    dumpRequested_ = false;
}

void SSAORenderer::applyBlurMode() {
    if (!blurModeChanged_) return;
    blurModeChanged_ = false;
    switch (blurMode_) {
    case kDepthAwareBlur: blur_ = std::make_unique<BlurFilter>(width_, height_, true); break;
    case kPlainBlur: blur_ = std::make_unique<BlurFilter>(width_, height_, false); break;
    case kNoBlur: blur_.reset(); break;
    default: break;
    }
}

void SSAORenderer::setBlurMode(int mode) {
    blurMode_ = mode;
    blurModeChanged_ = true;
}

void SSAORenderer::setDebugDump(const std::string& directory, const std::string& name) {
    dumpDirectory_ = directory;
    dumpName_ = name;
    dumpRequested_ = true;
}

std::shared_ptr<gles20::Texture> SSAORenderer::getTexture() const {
    if (blur_) return blur_->getTexture();
    return occlusion_ ? occlusion_->colour() : nullptr;
}

std::shared_ptr<gles20::Texture> SSAORenderer::normalTexture() const {
    return normalDepth_ ? normalDepth_->colour(0) : nullptr;
}

std::shared_ptr<gles20::Texture> SSAORenderer::depthTexture() const {
    return normalDepth_ ? normalDepth_->colour(1) : nullptr;
}

void SSAORenderer::dump(GLenum attachment, const std::string& suffix) const {
    writeAttachment(attachment, width_, height_,
                    dumpDirectory_ + "/" + dumpName_ + suffix + ".png");
}

}  // namespace kv::viewer::rendering
