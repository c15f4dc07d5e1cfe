#pragma once

#include <memory>

#include "render/RenderEntry.h"
#include "render/gl/Program.h"

namespace kv::viewer::scenegraph {
class Camera;
}

namespace kv::viewer::rendering {

/// A GL program that draws queue entries: the render queue calls `use`, `setCamera`, then
/// `bindPrimitive` before each draw call, then `end`. Its setters act on the current GL program.
/// GL thread.
class ShaderProgram : public gles20::Program {
public:
    using Program::Program;

    /// Sends the camera's matrices and starts a pass.
    virtual void setCamera(const std::shared_ptr<scenegraph::Camera>& camera) = 0;
    /// Makes the GL state of one entry, whose primitive has a material with a common record: the
    /// model matrix, vertex attributes, material uniforms and textures. False, and nothing to
    /// draw, when the primitive has no positions.
    virtual bool bindPrimitive(RenderEntry& entry, SharedTextureCache& textures,
                               SharedBufferCache& buffers) = 0;
    /// Disables the program's vertex attribute arrays.
    virtual void end() {}
};

}  // namespace kv::viewer::rendering
