/*
 * Copies an interleaved vertex array into the mesh and, on request, works out the box of its
 * positions and keeps it.
 */
#include "models/rendering/Mesh.h"

namespace kv::viewer::rendering {

Mesh::Mesh(const float* data, int vertexCount, int floatsPerVertex, int positionOffset,
           int normalOffset, int texCoordOffset, int mode)
    : vertexCount_(vertexCount),
      floatsPerVertex_(floatsPerVertex),
      positionOffset_(positionOffset),
      normalOffset_(normalOffset),
      texCoordOffset_(texCoordOffset),
      mode_(mode) {
    if (!data || vertexCount <= 0 || floatsPerVertex <= 0) {
        vertexCount_ = 0;  // So that vertices() always holds vertexCount() whole vertices.
        return;
    }
    // The product is taken in 64 bits, as two large ints could overflow before the pointer is
    // advanced.
    vertices_.assign(data, data + int64_t{vertexCount} * floatsPerVertex);
}

const util::BoundingBox& Mesh::getBoundingBox() {
    if (!bounds_.empty) return bounds_;
    // Besides rejecting an offset of -1, this guarantees at least three floats per vertex, so the
    // loop below steps forward.
    if (positionOffset_ < 0 || positionOffset_ + 3 > floatsPerVertex_) return bounds_;
    for (size_t start = positionOffset_; start + 3 <= vertices_.size(); start += floatsPerVertex_) {
        bounds_.extend(util::Vec3(vertices_[start], vertices_[start + 1], vertices_[start + 2]));
    }
    return bounds_;
}

}  // namespace kv::viewer::rendering
