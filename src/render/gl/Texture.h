#pragma once

#include <memory>

#include "render/gl/GlContext.h"

namespace kv::util {
struct Image;
}
namespace kv::gltf {
struct Texture;
}

namespace kv::viewer::rendering::gles20 {

/// A GL 2D texture: a render target, a picture, or the texture of a glTF material. Made and used on
/// the GL thread; it may die on any thread (`GlName`). One that could not be made has name 0, and
/// binding it binds no texture.
class Texture {
public:
    /// A render target of level 0 without data, with `filter` both ways and clamped edges. Left
    /// bound on the active unit.
    Texture(int width, int height, GLenum internalFormat, GLenum format, GLenum type,
            GLenum filter);
    /// A picture with linear filters. Left bound on the active unit. The picture is expected to
    /// fit the context's limits already (`util::TextureLimits`); one that does not is resized here.
    explicit Texture(const std::shared_ptr<util::Image>& image);
    /// The decoded picture of a glTF texture's image, with the texture's sampler; name 0 when the
    /// image has none. Failures are logged with the tag "Texture". Left bound on the active unit.
    explicit Texture(const std::shared_ptr<gltf::Texture>& texture);

    /// A white 1x1 texture for units that must hold some texture, made once for each context.
    static std::shared_ptr<Texture> getDefault();

    void bind() const { glBindTexture(GL_TEXTURE_2D, name_.get()); }

    GLuint name() const { return name_.get(); }
    int generation() const { return name_.generation(); }
    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAlpha() const { return hasAlpha_; }
    GLenum format() const { return format_; }

private:
    /// Generates the name and binds it on the active unit.
    void generate();
    void uploadImage(const util::Image& image);

    GlName name_;
    int width_ = 0;
    int height_ = 0;
    bool hasAlpha_ = false;
    GLenum format_ = GL_RGBA;
};

}  // namespace kv::viewer::rendering::gles20
