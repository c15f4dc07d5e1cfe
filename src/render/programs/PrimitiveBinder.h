#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/Mat3.h"
#include "foundation/Mat4.h"
#include "foundation/Vec.h"
#include "render/RenderEntry.h"
#include "render/gl/Program.h"

namespace kv::gltf {
struct TextureLink;
}
namespace kv::viewer::scenegraph {
class Camera;
class Node;
}  // namespace kv::viewer::scenegraph

namespace kv::viewer::rendering {

/// A uniform that remembers the value last sent, so that sending it again costs nothing. Starts at
/// 0 after `reset`, which the program calls after each link. GL thread, with its program current.
template <class T>
class CachedUniform {
public:
    void reset(const gles20::Program& program, const char* name);
    /// Sends `value` unless it equals the last one; a NaN is always sent.
    void set(const T& value);
    GLint location() const { return location_; }

private:
    void send(const T& value) const;

    GLint location_ = -1;
    T last_{};
};

/// A vertex attribute array that is switched only when its state changes.
class VertexAttribute {
public:
    /// Takes the location from the linked program and disables the array.
    void reset(const gles20::Program& program, const char* name);
    void enable();
    void disable();
    GLint location() const { return location_; }

private:
    GLint location_ = -1;
    bool enabled_ = false;
};

/// The vertex inputs of a program; a program without one leaves its location at -1.
struct VertexInputs {
    VertexAttribute position;
    VertexAttribute normal;
    VertexAttribute texCoord;
    VertexAttribute colour;  ///< "aColor": COLOR_0, white for a primitive without it

    void reset(const gles20::Program& program);
    void disableAll();
};

/// Turns queue entries into GL state for every program: the GL buffers and textures of a primitive,
/// found in the entry's own cache, then in the queue's shared one, else made and put in both, and
/// its vertex attributes.
class PrimitiveBinder {
public:
    /// Binds the accessors "POSITION", "NORMAL", "TEXCOORD_0" and "COLOR_0" to the inputs that
    /// have a location; absent accessors leave their arrays disabled, a colour then white. False,
    /// with nothing bound, when the primitive has no position or the program no position input.
    static bool bindAttributes(RenderEntry& entry, const gltf::Primitive& primitive,
                               SharedBufferCache& shared, VertexInputs& inputs);

    /// The GL buffer of a view, made on first use.
    static gles20::Buffer& buffer(const std::shared_ptr<gltf::BufferView>& view, RenderEntry& entry,
                                  SharedBufferCache& shared);

    /// Draws a primitive whose attributes are bound: by its indices, or its positions in order
    /// when it has none. Indices outside a buffer view draw nothing.
    static void draw(const gltf::Primitive& primitive, RenderEntry& entry,
                     SharedBufferCache& shared);

    /// Whether the texture has a decoded picture to show; one without is drawn as if absent, in
    /// its material's plain colour.
    static bool hasPicture(const std::shared_ptr<gltf::Texture>& texture);

    /// The GL texture of a glTF texture, made on first use, bound on the active unit. When
    /// `markAlpha` is given and the texture is made here with an alpha channel, it is set, and
    /// `transparencyMarks` counts it.
    static gles20::Texture& bindTexture(const std::shared_ptr<gltf::Texture>& texture,
                                        RenderEntry& entry, SharedTextureCache& shared,
                                        bool* markAlpha = nullptr);

    /// Offset times scale times rotation of the link's texture transform, times `nodeMatrix`.
    static util::Mat3 textureMatrix(const gltf::TextureLink& link, const util::Mat3& nodeMatrix);

    /// How often drawing has marked a material transparent, so that a queue knows when to file
    /// entries again. Any thread.
    static uint64_t transparencyMarks() {
        return transparencyMarks_.load(std::memory_order_relaxed);
    }

private:
    static std::atomic<uint64_t> transparencyMarks_;
};

/// The cut height that a program compares world heights with: none for a cap.
float cutValue(const scenegraph::Node& node);

/// "uAlphaCutoff": the alpha below which a cut-out material (alpha mode mask) drops a fragment and
/// above which it draws it opaque; negative for every other material, which keeps its own alpha.
float alphaCutoff(const gltf::Material& material);

/// B x P x V of a light camera: maps the world into the shadow map's 0..1 cube.
util::Mat4 shadowMatrix(const scenegraph::Camera& lightCamera);

void sendMatrix(GLint location, const util::Mat4& matrix);
void sendMatrix(GLint location, const util::Mat3& matrix);

}  // namespace kv::viewer::rendering
