/*
 * Every constructor ends in `upload`, which generates the GL name, hands it to `name_` and fills
 * the storage with a single glBufferData call. The new buffer is still bound to its target
 * afterwards.
 */
#include "render/gl/Buffer.h"

#include "foundation/LogMessage.h"
#include "models/gltf/AccessorData.h"
#include "models/gltf/GlTF.h"

namespace kv::viewer::rendering::gles20 {

Buffer::Buffer(const gltf::BufferView& view, GLenum usage) : target_(GL_ARRAY_BUFFER) {
    if (!gltf::isViewInside(view)) {
        util::LogMessage(util::LogLevel::Error)
            << "Buffer view \"" << view.name << "\" does not lie inside its buffer";
        // Zero bytes still produce a generated GL name, so `bind()` works on the result and
        // `byteCount()` is 0.
        upload(nullptr, 0, usage);
        return;
    }
    upload(view.buffer->data.data() + view.byteOffset, static_cast<size_t>(view.byteLength), usage);
}

Buffer::Buffer(GLenum target, const std::vector<float>& data, GLenum usage)
    : Buffer(target, data.data(), data.size() * sizeof(float), usage) {}

Buffer::Buffer(GLenum target, const void* data, size_t byteCount, GLenum usage) : target_(target) {
    upload(data, byteCount, usage);
}

void Buffer::upload(const void* data, size_t byteCount, GLenum usage) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    name_ = GlName(GlKind::Buffer, name);
    byteCount_ = byteCount;
    glBindBuffer(target_, name);
    // GL copies the bytes during this call, so the caller's data may be freed once the constructor
    // returns.
    glBufferData(target_, static_cast<GLsizeiptr>(byteCount), data, usage);
}

}  // namespace kv::viewer::rendering::gles20
