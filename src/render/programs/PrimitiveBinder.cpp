/*
 * Turns glTF primitives into GL state: vertex inputs, buffers, textures, cached uniforms and the
 * draw call. Buffers and textures are made on first use and found through two levels, the entry's
 * own cache, which keeps them alive, and a shared one of weak references, through which entries
 * share them. `bindAttributes` has to succeed before `draw`, which relies on the arrays it set up.
 * The free functions at the end work out the cut, alpha and shadow values for the shaders.
 */
#include "render/programs/PrimitiveBinder.h"

#include <atomic>

#include <cmath>

#include "foundation/Mat4.h"
#include "models/gltf/Material.h"
#include "scene/Camera.h"

namespace kv::viewer::rendering {
namespace {

// Null also when the accessor has no buffer view, so callers may use the view unchecked. The
// result points into the primitive's own map and lasts only as long as that entry.
const std::shared_ptr<gltf::Accessor>* findAccessor(const gltf::Primitive& primitive,
                                                    const char* semantic) {
    const auto found = primitive.attributes.find(semantic);
    if (found == primitive.attributes.end() || !found->second || !found->second->bufferView) {
        return nullptr;
    }
    return &found->second;
}

// GL ties the pointer to the buffer bound to GL_ARRAY_BUFFER at this moment, so the accessor's
// buffer has to be bound first.
void pointAt(const VertexAttribute& input, const gltf::Accessor& accessor, int components) {
    glVertexAttribPointer(static_cast<GLuint>(input.location()), components,
                          static_cast<GLenum>(accessor.componentType),
                          accessor.normalized ? GL_TRUE : GL_FALSE, accessor.byteStride,
                          gles20::bufferOffset(accessor.byteOffset));
}

}  // namespace

template <class T>
void CachedUniform<T>::reset(const gles20::Program& program, const char* name) {
    location_ = program.uniformLocation(name);
    // Sends the zero value right away so that the cache and GL agree; otherwise a first `set` with
    // zero would be skipped on a false match. The program must be in use.
    last_ = T{};
    send(last_);
}

template <class T>
void CachedUniform<T>::set(const T& value) {
    if (value == last_) return;  // false for a NaN on either side
    last_ = value;
    send(value);
}

template <>
void CachedUniform<float>::send(const float& value) const {
    // A uniform that the shader lacks has location -1 and is skipped, so callers can set it
    // regardless.
    if (location_ >= 0) glUniform1f(location_, value);
}
template <>
void CachedUniform<int>::send(const int& value) const {
    if (location_ >= 0) glUniform1i(location_, value);
}
template <>
void CachedUniform<util::Vec4>::send(const util::Vec4& value) const {
    if (location_ >= 0) glUniform4f(location_, value.x, value.y, value.z, value.w);
}

// The template bodies are in this file only, so another value type needs its own `send` and a line
// here.
template class CachedUniform<float>;
template class CachedUniform<int>;
template class CachedUniform<util::Vec4>;

void VertexAttribute::reset(const gles20::Program& program, const char* name) {
    location_ = program.attributeLocation(name);
    enabled_ = false;
    // Enabled arrays belong to the context and not to the program, so one left on at this index by
    // another program is switched off to match `enabled_`.
    if (location_ >= 0) glDisableVertexAttribArray(static_cast<GLuint>(location_));
}

void VertexAttribute::enable() {
    if (enabled_ || location_ < 0) return;
    glEnableVertexAttribArray(static_cast<GLuint>(location_));
    enabled_ = true;
}

void VertexAttribute::disable() {
    if (!enabled_) return;
    glDisableVertexAttribArray(static_cast<GLuint>(location_));
    enabled_ = false;
}

void VertexInputs::reset(const gles20::Program& program) {
    position.reset(program, "aPosition");
    normal.reset(program, "aNormal");
    texCoord.reset(program, "aTexCoord");
    colour.reset(program, "aColor");
}

void VertexInputs::disableAll() {
    position.disable();
    normal.disable();
    texCoord.disable();
    colour.disable();
}

// Counts how often `bindTexture` has turned a material's flag to transparent. Relaxed order makes
// the count itself atomic but orders no other memory.
std::atomic<uint64_t> PrimitiveBinder::transparencyMarks_{0};

bool PrimitiveBinder::bindAttributes(RenderEntry& entry, const gltf::Primitive& primitive,
                                     SharedBufferCache& shared, VertexInputs& inputs) {
    // A program without positions (one that did not link) has nothing to draw them with.
    const auto* position = findAccessor(primitive, "POSITION");
    if (!position || inputs.position.location() < 0) return false;
    buffer((*position)->bufferView, entry, shared).bind(GL_ARRAY_BUFFER);
    const gltf::BufferView* bound = (*position)->bufferView.get();
    inputs.position.enable();
    pointAt(inputs.position, **position, 3);

    const auto bindOptional = [&](VertexAttribute& input, const char* semantic, int components) {
        if (input.location() < 0) return;
        const auto* accessor = findAccessor(primitive, semantic);
        if (!accessor) {
            input.disable();
            // A disabled array reads this one value: vertex colours multiply, so white.
            if (&input == &inputs.colour) {
                glVertexAttrib4f(static_cast<GLuint>(input.location()), 1, 1, 1, 1);
            }
            return;
        }
        // Colours come as RGB or RGBA; a missing alpha reads as 1.
        if (components == 0) components = (*accessor)->type == gltf::AccessorType::VEC3 ? 3 : 4;
        // Attributes interleaved in one view share its buffer, so it is bound again only when the
        // view changes.
        if ((*accessor)->bufferView.get() != bound) {
            buffer((*accessor)->bufferView, entry, shared).bind(GL_ARRAY_BUFFER);
            bound = (*accessor)->bufferView.get();
        }
        input.enable();
        pointAt(input, **accessor, components);
    };
    bindOptional(inputs.normal, "NORMAL", 3);
    bindOptional(inputs.texCoord, "TEXCOORD_0", 2);
    // Zero components means that the accessor's type decides: 3 for VEC3, else 4.
    bindOptional(inputs.colour, "COLOR_0", 0);
    return true;
}

// Looks in the entry, then in the shared cache, and makes the buffer if neither has it. The entry
// ends up holding a strong reference, so the result stays valid while its cache does.
gles20::Buffer& PrimitiveBinder::buffer(const std::shared_ptr<gltf::BufferView>& view,
                                        RenderEntry& entry, SharedBufferCache& shared) {
    auto own = entry.bufferCache.find(view);
    if (own != entry.bufferCache.end()) return *own->second;
    auto& weak = shared[view];
    // A new slot and an expired one both lock to null, so both lead to a new buffer.
    std::shared_ptr<gles20::Buffer> found = weak.lock();
    if (!found) {
        found = std::make_shared<gles20::Buffer>(*view, GL_STATIC_DRAW);
        weak = found;
    }
    return *entry.bufferCache.emplace(view, std::move(found)).first->second;
}

void PrimitiveBinder::draw(const gltf::Primitive& primitive, RenderEntry& entry,
                           SharedBufferCache& shared) {
    const gltf::Accessor* indices = primitive.indices.get();
    if (indices && indices->bufferView) {
        buffer(indices->bufferView, entry, shared).bind(GL_ELEMENT_ARRAY_BUFFER);
        glDrawElements(static_cast<GLenum>(primitive.mode), indices->count,
                       static_cast<GLenum>(indices->componentType),
                       gles20::bufferOffset(indices->byteOffset));
    } else if (!indices) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        // `at` throws without positions, so `bindAttributes` must have returned true for this
        // primitive.
        glDrawArrays(static_cast<GLenum>(primitive.mode), 0,
                     primitive.attributes.at("POSITION")->count);
    }
}

bool PrimitiveBinder::hasPicture(const std::shared_ptr<gltf::Texture>& texture) {
    return texture && texture->source && texture->source->decoded;
}

// Leaves the texture bound to the active unit on every path, so the caller chooses the unit first.
// Lookup and ownership follow `buffer`.
gles20::Texture& PrimitiveBinder::bindTexture(const std::shared_ptr<gltf::Texture>& texture,
                                              RenderEntry& entry, SharedTextureCache& shared,
                                              bool* markAlpha) {
    auto own = entry.textureCache.find(texture);
    if (own != entry.textureCache.end()) {
        own->second->bind();
        return *own->second;
    }
    auto& weak = shared[texture];
    std::shared_ptr<gles20::Texture> found = weak.lock();
    if (found) {
        found->bind();
    } else {
        found = std::make_shared<gles20::Texture>(texture);  // leaves it bound
        weak = found;
        // The flag is only ever raised, and the count moves only when it changes.
        if (markAlpha && found->hasAlpha() && !*markAlpha) {
            *markAlpha = true;
            transparencyMarks_.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return *entry.textureCache.emplace(texture, std::move(found)).first->second;
}

util::Mat3 PrimitiveBinder::textureMatrix(const gltf::TextureLink& link,
                                          const util::Mat3& nodeMatrix) {
    const float c = std::cos(link.rotation);
    const float s = std::sin(link.rotation);
    // The constructor takes columns, so the offset stands in the third one.
    const util::Mat3 offset({1, 0, 0}, {0, 1, 0}, {link.offset.x, link.offset.y, 1});
    const util::Mat3 scale({link.scale.x, 0, 0}, {0, link.scale.y, 0}, {0, 0, 1});
    const util::Mat3 rotation({c, -s, 0}, {s, c, 0}, {0, 0, 1});
    return offset * scale * rotation * nodeMatrix;
}

float cutValue(const scenegraph::Node& node) {
    // A cap closes the cut surface and is itself exempt from cutting, whatever its node's height.
    return node.cutSectionRole == scenegraph::CutSectionRole::Cap ? scenegraph::kNoCut
                                                                  : node.cutHeight;
}

float alphaCutoff(const gltf::Material& material) {
    // Alpha runs from 0 to 1 and is never below -1, so this cutoff excludes nothing.
    return material.alphaMode == gltf::AlphaMode::MASK ? material.alphaCutoff : -1.0f;
}

util::Mat4 shadowMatrix(const scenegraph::Camera& lightCamera) {
    // Maps clip space from -1..1 to the 0..1 of texture coordinates and depth: -1 gives -0.5 + 0.5
    // = 0, and 1 gives 1.
    const util::Mat4 bias({0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 0.5f, 0}, {0.5f, 0.5f, 0.5f, 1});
    return bias * lightCamera.projection * lightCamera.view;
}

void sendMatrix(GLint location, const util::Mat4& matrix) {
    if (location >= 0) glUniformMatrix4fv(location, 1, GL_FALSE, matrix.data());
}

void sendMatrix(GLint location, const util::Mat3& matrix) {
    if (location < 0) return;
    // GL reads nine floats in a row, so the matrix is copied into a tight array first.
    const std::array<float, 9> packed = matrix.packed();
    glUniformMatrix3fv(location, 1, GL_FALSE, packed.data());
}

}  // namespace kv::viewer::rendering
