#include "render/gl/Texture.h"

#include <mutex>

#include "foundation/Image.h"
#include "foundation/LogMessage.h"
#include "foundation/TextureLimits.h"
#include "models/gltf/GlTF.h"
#include "models/gltf/PictureDecoding.h"

namespace kv::viewer::rendering::gles20 {
namespace {

/// The tag of this file's log lines.
constexpr char kTag[] = "Texture";

GLenum formatOfChannels(int channels) {
    switch (channels) {
    case 1: return GL_LUMINANCE;
    case 2: return GL_LUMINANCE_ALPHA;
    case 3: return GL_RGB;
    default: return GL_RGBA;
    }
}

bool isMipmapFilter(int filter) {
    return filter >= GL_NEAREST_MIPMAP_NEAREST && filter <= GL_LINEAR_MIPMAP_LINEAR;
}

}  // namespace

Texture::Texture(int width, int height, GLenum internalFormat, GLenum format, GLenum type,
                 GLenum filter)
    : width_(width), height_(height), format_(format) {
    generate();
    const auto filterValue = static_cast<GLint>(filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filterValue);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filterValue);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internalFormat), width, height, 0, format,
                 type, nullptr);
}

Texture::Texture(const std::shared_ptr<util::Image>& image) {
    if (!image || !image->valid) {
        util::LogMessage(util::LogLevel::Error, kTag)
            << "Tried to create a texture with an invalid image!!!";
        return;
    }
    generate();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    uploadImage(*image);
}

Texture::Texture(const std::shared_ptr<gltf::Texture>& texture) {
    if (!texture) {
        util::LogMessage(util::LogLevel::Error, kTag) << "passed texture is null";
        return;
    }
    // Decoding belongs to the thread that read the model: an image left undecoded there, for
    // whatever reason, has no picture here.
    const util::Image* image = texture->source ? texture->source->decoded.get() : nullptr;
    if (!image || !image->valid) {
        size_t length = 0;
        const bool hasFile = texture->source && gltf::encodedPicture(*texture->source, length);
        util::LogMessage(util::LogLevel::Error, kTag)
            << (hasFile ? "Tried to create a texture with an invalid image!!!"
                        : "texture does not contain bufferview");
        return;
    }
    const gltf::Sampler sampler = texture->sampler ? *texture->sampler : gltf::Sampler();
    // Every texture the readers make is 2D; the engine binds nothing else to these units.
    generate();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, sampler.minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, sampler.magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, sampler.wrapS);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampler.wrapT);
    uploadImage(*image);
    if (isMipmapFilter(sampler.minFilter)) glGenerateMipmap(GL_TEXTURE_2D);
}

std::shared_ptr<Texture> Texture::getDefault() {
    // A name of an earlier context would stand for some other texture, or none, in this one.
    static std::mutex mutex;
    static std::shared_ptr<Texture> white;
    const std::lock_guard lock(mutex);
    if (!white || white->generation() != GlContext::generation()) {
        white = std::make_shared<Texture>(1, 1, GL_RGB, GL_RGB, GL_UNSIGNED_BYTE, GL_NEAREST);
        const uint8_t pixel[3] = {255, 255, 255};
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, pixel);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    }
    return white;
}

void Texture::generate() {
    GLuint name = 0;
    glGenTextures(1, &name);
    name_ = GlName(GlKind::Texture, name);
    glBindTexture(GL_TEXTURE_2D, name);
}

void Texture::uploadImage(const util::Image& source) {
    // Pictures are fitted where they are decoded; one fitted for other limits (it was decoded
    // before this context existed) is fitted again here, once per upload.
    const util::TextureLimits limits = util::TextureLimits::current();
    const bool fits = source.fits(limits.maxSide, limits.powerOfTwo);
    if (!fits) {
        util::LogMessage(util::LogLevel::Warning, kTag)
            << "picture of " << source.width << "x" << source.height
            << " resized on the GL thread for this context";
    }
    const util::Image resized =
        fits ? util::Image() : source.fittedTo(limits.maxSide, limits.powerOfTwo);
    const util::Image& image = fits ? source : resized;
    width_ = image.width;
    height_ = image.height;
    format_ = formatOfChannels(image.channels);
    hasAlpha_ = image.channels == 4;
    // Rows are packed tightly, whatever their length.
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format_), width_, height_, 0, format_,
                 GL_UNSIGNED_BYTE, image.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
}

}  // namespace kv::viewer::rendering::gles20
