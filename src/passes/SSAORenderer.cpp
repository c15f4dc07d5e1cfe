/*
 * Runs the ambient-occlusion stages in order: the queue fills the normal and depth textures
 * together, `SSAOPass` turns them into occlusion, and an optional blur smooths that. `resize` owns
 * the making of the targets and hands the new textures to the pass, so it has to succeed with a
 * non-empty size before `render` does any work. Blur changes and dump requests are only recorded
 * by their setters and carried out inside the next `render`.
 */
#include "passes/SSAORenderer.h"

#include <algorithm>

#include "foundation/File.h"
#include "foundation/Image.h"
#include "foundation/LogMessage.h"
#include "passes/PassState.h"
#include "render/RenderQueue.h"
#include "render/programs/NormalDepthShaderProgram.h"

namespace kv::viewer::rendering {
namespace {

/// Writes the framebuffer's `attachment` as it reads back, bottom row first. A file that cannot be
/// written is skipped.
void writeAttachment(GLenum attachment, int width, int height, const std::string& path) {
    // Four bytes per pixel keep each row a multiple of four, so GL's default pack alignment adds
    // no padding: a width of 3 gives rows of 12 bytes.
    util::Image picture(width, height, 4);
    gles20::glReadBuffer(attachment);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, picture.pixels.data());
    // The read buffer is state of the bound framebuffer, so later reads from it would otherwise
    // take this attachment.
    gles20::glReadBuffer(GL_COLOR_ATTACHMENT0);
    const std::vector<uint8_t> png = picture.encodePng();
    if (png.empty()) return;
    util::writeFile(path, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
}

}  // namespace

SSAORenderer::SSAORenderer(int width, int height, int blurMode) : blurMode_(blurMode) {
    // The 3.0 entry points that it calls are fetched only from 3.0 on.
    if (!gles20::GlContext::isVersionAtLeast(3, 0) || !gles20::glDrawBuffers ||
        !gles20::glReadBuffer) {
        return;
    }
    // Set before `resize`, which returns at once while inactive. The size limit and the pass must
    // also be ready by then, since `resize` uses both.
    active_ = true;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    normalDepthProgram_ = std::make_shared<NormalDepthShaderProgram>();
    pass_ = std::make_unique<SSAOPass>();
    resize(width, height);
}

SSAORenderer::~SSAORenderer() = default;

void SSAORenderer::resize(int width, int height) {
    if (!active_) return;
    // Each side is limited separately, so the proportions can change: with a limit of 4096, 5000 x
    // 3000 becomes 4096 x 3000. A limit of 0 leaves the size alone.
    if (maxTextureSize_ > 0) {
        width = std::min(width, maxTextureSize_);
        height = std::min(height, maxTextureSize_);
    }
    // Compared after the limit is applied, so a view that grows further beyond it does not rebuild
    // the targets.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    normalDepth_.reset();
    occlusion_.reset();
    // The pass still shares the old normal and depth textures, which therefore live until
    // `setInputs` replaces them.
    normal_.reset();
    depth_.reset();
    // An empty size leaves `normalDepth_` null, and `render` takes that as nothing to draw.
    if (width_ < 1 || height_ < 1) return;

    makeNormalDepthTargets();
    occlusion_ = std::make_unique<gles20::OffscreenTarget>(
        width_, height_, gles20::OffscreenTarget::Format{GL_RGBA, GL_NEAREST, false});
    occlusion_->bind();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    restoreClearColor();
    util::LogMessage(util::LogLevel::Debug) << "SSAO Buffer complete: " << occlusion_->isComplete();
    pass_->setInputs(normal_, depth_);
    // During construction there is no blur yet; the first `render` makes it at the size held then.
    if (blur_) blur_->resize(width_, height_);
}

void SSAORenderer::render(const std::shared_ptr<scenegraph::Camera>& camera,
                          const std::shared_ptr<RenderQueue>& queue) {
    if (!active_ || !normalDepth_) return;

    normalDepth_->bind();
    glViewport(0, 0, width_, height_);
    glClearColor(0, 0, 0, 0);
    glClearStencil(0);
    // The queue's cut sections can leave the stencil mask at 1, and `glClear` touches only the
    // bits the mask allows.
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // No blending, because mixing would corrupt normals and packed depth bytes; see-through
    // entries overwrite instead. The last argument selects nodes by visibility rather than by
    // shadow casting.
    queue->render(camera, normalDepthProgram_, true, false);
    // Has to happen while the normal-depth framebuffer is still bound, since the dump reads the
    // bound one.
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
    if (blur_) blur_->draw(camera, occlusion_->colour(), depth_);
    if (dumpRequested_) dump(GL_COLOR_ATTACHMENT0, "");
    // A request serves one frame; if `render` returned early, it stays pending.
    dumpRequested_ = false;
}

void SSAORenderer::applyBlurMode() {
    // The flag starts out true, so the first `render` builds the blur for the mode given to the
    // constructor.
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
    // The filter is swapped in `render`, so the current result stays available until then.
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
    return normal_;
}

std::shared_ptr<gles20::Texture> SSAORenderer::depthTexture() const {
    return depth_;
}

void SSAORenderer::makeNormalDepthTargets() {
    normal_ = std::make_shared<gles20::Texture>(width_, height_, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE,
                                                GL_NEAREST);
    depth_ = std::make_shared<gles20::Texture>(width_, height_, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE,
                                               GL_NEAREST);
    // The stencil bits serve the queue's cut sections, which use the lowest two.
    auto depthStencil = std::make_shared<gles20::Texture>(
        width_, height_, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    normalDepth_ = std::make_unique<gles20::Framebuffer>();
    normalDepth_->bind();
    normalDepth_->attachColorTexture(normal_, 0);
    normalDepth_->attachColorTexture(depth_, 1);
    normalDepth_->attachDepthStencilTexture(depthStencil);
    // A framebuffer draws only to attachment 0 by default, which would leave the depth texture
    // unwritten. The setting belongs to the framebuffer, so once per target is enough.
    const GLenum buffers[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    gles20::glDrawBuffers(2, buffers);
}

void SSAORenderer::dump(GLenum attachment, const std::string& suffix) const {
    writeAttachment(attachment, width_, height_,
                    dumpDirectory_ + "/" + dumpName_ + suffix + ".png");
}

}  // namespace kv::viewer::rendering
