#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "render/gl/GlContext.h"

namespace kv::gltf {
struct BufferView;
}

namespace kv::viewer::rendering::gles20 {

/// A GL buffer object: vertex or index data. Made and used on the GL thread; it may die on any
/// thread (`GlName`).
///
/// A buffer is bound for the use that is made of it. A glTF view's `target` is not trusted: files
/// get it wrong, and one view may hold both vertices and indices. OpenGL ES lets one buffer serve
/// both bindings.
class Buffer {
public:
    /// Uploads the view's bytes. A view that does not lie inside its buffer's data gives an empty
    /// buffer and an error line.
    Buffer(const gltf::BufferView& view, GLenum usage);
    /// Uploads `data` and leaves the buffer bound to `target`, which `bind()` uses again.
    Buffer(GLenum target, const std::vector<float>& data, GLenum usage);
    Buffer(GLenum target, const void* data, size_t byteCount, GLenum usage);

    /// Binds to the target given at construction (GL_ARRAY_BUFFER for views).
    void bind() const { bind(target_); }
    void bind(GLenum target) const { glBindBuffer(target, name_.get()); }

    GLuint name() const { return name_.get(); }
    GLenum target() const { return target_; }
    size_t byteCount() const { return byteCount_; }
    int generation() const { return name_.generation(); }

private:
    void upload(const void* data, size_t byteCount, GLenum usage);

    GlName name_;
    GLenum target_;
    size_t byteCount_ = 0;
};

}  // namespace kv::viewer::rendering::gles20
