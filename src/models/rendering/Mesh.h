#pragma once

#include <vector>

#include "foundation/BoundingBox.h"

namespace kv::viewer::rendering {

/// A self-contained vertex array of interleaved floats, for drawables that carry their own
/// geometry (the bounding-box wireframe, converted models). No GL; any thread until shared.
class Mesh {
public:
    /// Copies vertexCount x floatsPerVertex floats from `data`; none, and a vertex count of 0,
    /// when `data` is null or either number is not positive. Offsets are in floats within one
    /// vertex; -1 means the vertex has no such part.
    Mesh(const float* data, int vertexCount, int floatsPerVertex, int positionOffset,
         int normalOffset, int texCoordOffset, int mode);

    const std::vector<float>& vertices() const { return vertices_; }
    int vertexCount() const { return vertexCount_; }
    int floatsPerVertex() const { return floatsPerVertex_; }
    int positionOffset() const { return positionOffset_; }
    int normalOffset() const { return normalOffset_; }
    int texCoordOffset() const { return texCoordOffset_; }
    int mode() const { return mode_; }  ///< GL primitive mode.

    /// The box of the positions, computed on the first call. Not thread-safe on that call.
    const util::BoundingBox& getBoundingBox();

private:
    std::vector<float> vertices_;
    int vertexCount_;
    int floatsPerVertex_;
    int positionOffset_;
    int normalOffset_;
    int texCoordOffset_;
    int mode_;
    util::BoundingBox bounds_;
};

}  // namespace kv::viewer::rendering
