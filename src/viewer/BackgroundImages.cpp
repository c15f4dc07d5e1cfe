// The pictures behind the floor-plan renderer's scene: the backplate and the environment map,
// fetched by URL. Replies arrive on any thread; a reply is used only while its URL is still the
// one asked for last, which is decided under the scene lock together with the write it leads to.
// A failed download is not repeated by itself, but the same URL asked for again starts a new one.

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

void FloorplanRenderer::setBackplateImage(const std::string& url, rendering::BackplateType type) {
    util::LogMessage(util::LogLevel::Debug) << "setBackplateImage: " << url;
    {
        const auto lock = scenegraph_->lockScene();
        if ((url == backplateUrl_ && !backplateFailed_) || url.empty()) {
            // The same picture again shows it; an empty URL hides it and keeps it for later.
            if (url.empty() && backplateUrl_.empty()) return;
            passes_.setBackplateVisible(!url.empty());
            dirty_ = true;
            return;
        }
        backplateUrl_ = url;
        backplateFailed_ = false;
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
            if (self->backplateUrl_ != url) return;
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
        if (url == environmentUrl_ && !environmentFailed_) return;
        environmentUrl_ = url;
        environmentFailed_ = false;
        if (url.empty()) {
            environmentImage_.reset();
            environmentMap_.reset();
            environmentTexture_ = 0;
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
                if (self->environmentUrl_ != url) return;
                self->environmentImage_ = std::move(image);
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
    if (backplateUrl_ == url) backplateFailed_ = true;
}

void FloorplanRenderer::environmentFailed(const std::string& url) {
    const auto lock = scenegraph_->lockScene();
    if (environmentUrl_ == url) environmentFailed_ = true;
}

void FloorplanRenderer::uploadEnvironment() {
    const auto lock = scenegraph_->lockScene();
    if (!environmentImage_) return;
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
    dirty_ = true;
}

}  // namespace kv::viewer
