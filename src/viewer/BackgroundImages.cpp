// The pictures behind the floor-plan renderer's scene: the backplate and the environment map,
// fetched by URL. Replies arrive on any thread; whether a reply is still wanted is decided under
// the scene lock together with the write it leads to.

#include "viewer/BackgroundImages.h"

#include <cstdio>
#include <utility>

#include "foundation/Http.h"
#include "foundation/Image.h"
#include "foundation/LogMessage.h"
#include "models/gltf/PictureDecoding.h"
#include "render/gl/GlContext.h"
#include "render/gl/Texture.h"
#include "scene/Scenegraph.h"
#include "viewer/FloorplanRenderer.h"

namespace kv::viewer {

namespace {

/// Decodes a reply and fits it to the textures of the context, off the GL thread; an empty
/// pointer, with a log line, when the bytes are no picture.
std::shared_ptr<util::Image> decodePicture(const std::vector<uint8_t>& bytes,
                                           const std::string& url) {
    auto image = gltf::preparePicture(bytes.data(), bytes.size(), url);
    if (!image)
        util::LogMessage(util::LogLevel::Error) << "Could not decode the picture of " << url;
    return image;
}

}  // namespace

BackgroundImages::BackplateStep BackgroundImages::askBackplate(const std::string& url) {
    if (url.empty()) return backplateUrl_.empty() ? BackplateStep::Nothing : BackplateStep::Hide;
    if (url == backplateUrl_ && !backplateFailed_) return BackplateStep::Show;
    backplateUrl_ = url;
    backplateFailed_ = false;
    return BackplateStep::Download;
}

void BackgroundImages::backplateFailed(const std::string& url) {
    if (backplateUrl_ == url) backplateFailed_ = true;
}

bool BackgroundImages::askEnvironment(const std::string& url) {
    if (url == environmentUrl_ && !environmentFailed_) return false;
    environmentUrl_ = url;
    environmentFailed_ = false;
    if (url.empty()) {
        environmentImage_.reset();
        environmentMap_.reset();
        environmentTexture_ = 0;
    }
    return true;
}

bool BackgroundImages::keepEnvironment(const std::string& url, std::shared_ptr<util::Image> image) {
    if (environmentUrl_ != url) return false;
    environmentImage_ = std::move(image);
    return true;
}

void BackgroundImages::environmentFailed(const std::string& url) {
    if (environmentUrl_ == url) environmentFailed_ = true;
}

bool BackgroundImages::uploadEnvironment() {
    if (!environmentImage_) return false;
    // Decoded with powers of two on OpenGL ES 2.0, where other sizes cannot be mipmapped.
    auto map = std::make_shared<rendering::gles20::Texture>(environmentImage_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    environmentMap_ = std::move(map);
    environmentTexture_ = environmentMap_->name();
    return true;
}

void FloorplanRenderer::setBackplateImage(const std::string& url, rendering::BackplateType type) {
    using Step = BackgroundImages::BackplateStep;
    util::LogMessage(util::LogLevel::Debug) << "setBackplateImage: " << url;
    {
        const auto lock = scenegraph_->lockScene();
        const Step step = backgroundImages_.askBackplate(url);
        if (step == Step::Nothing) return;
        if (step != Step::Download) {
            // The same picture again shows it; an empty URL hides it and keeps it for later.
            passes_.setBackplateVisible(step == Step::Show);
            dirty_ = true;
            return;
        }
    }
    std::weak_ptr<FloorplanRenderer> weakSelf = weak_from_this();
    httpClient_->get(
        url,
        [weakSelf, url, type](const std::vector<uint8_t>& bytes) {
            const auto self = weakSelf.lock();
            if (!self) return;
            const auto image = decodePicture(bytes, url);
            if (!image) return self->backplateFailed(url);
            const auto lock = self->scenegraph_->lockScene();
            if (!self->backgroundImages_.wantsBackplate(url)) return;
            self->passes_.setBackplateImage(image, type);
            self->dirty_ = true;
        },
        [weakSelf, url] {
            if (const auto self = weakSelf.lock()) self->backplateFailed(url);
        });
    passes_.setBackplateVisible(true);
    dirty_ = true;
}

void FloorplanRenderer::loadEnvironment(const std::string& url) {
    {
        const auto lock = scenegraph_->lockScene();
        if (!backgroundImages_.askEnvironment(url)) return;
        if (url.empty()) {
            dirty_ = true;
            return;
        }
    }
    std::weak_ptr<FloorplanRenderer> weakSelf = weak_from_this();
    httpClient_->get(
        url,
        [weakSelf, url](const std::vector<uint8_t>& bytes) {
            const auto self = weakSelf.lock();
            if (!self) return;
            auto image = decodePicture(bytes, url);
            if (!image) return self->environmentFailed(url);
            {
                const auto lock = self->scenegraph_->lockScene();
                if (!self->backgroundImages_.keepEnvironment(url, std::move(image))) return;
            }
            // The upload needs the GL thread; it waits for the start of the next frame.
            self->postGlTask([weakSelf] {
                if (const auto renderer = weakSelf.lock()) renderer->uploadEnvironment();
            });
        },
        [weakSelf, url] {
            std::fputs("Failed to load environment texture: \n", stdout);
            std::fflush(stdout);
            if (const auto self = weakSelf.lock()) self->environmentFailed(url);
        });
}

void FloorplanRenderer::backplateFailed(const std::string& url) {
    const auto lock = scenegraph_->lockScene();
    backgroundImages_.backplateFailed(url);
}

void FloorplanRenderer::environmentFailed(const std::string& url) {
    const auto lock = scenegraph_->lockScene();
    backgroundImages_.environmentFailed(url);
}

void FloorplanRenderer::uploadEnvironment() {
    const auto lock = scenegraph_->lockScene();
    if (backgroundImages_.uploadEnvironment()) dirty_ = true;
}

}  // namespace kv::viewer
