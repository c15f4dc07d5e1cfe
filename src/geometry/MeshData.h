#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Vec.h"

// The output of every geometry builder: named parts with a material, their vertices and their
// triangles. Plain values, free of any thread rule.

namespace kv::engine {

/// Which part of a wall a face belongs to, carried as a float in every vertex. Values of 6 and
/// above are thresholds: 6 + n is threshold n of its wall.
enum class WallPartSlot : int {
    Other = 0,
    Left = 1,
    Right = 2,
    Top = 3,
    LeftArt = 4,
    RightArt = 5,
    FirstThreshold = 6,
};

constexpr float slotValue(WallPartSlot slot) {
    return static_cast<float>(static_cast<int>(slot));
}

/// One corner. Mesh space has y up: x is plan x, y the elevation and z plan y, in metres.
struct MeshVertex {
    util::Vec3 position;
    util::Vec3 normal;
    float u = 0;
    float v = 0;
    /// A `WallPartSlot` value; builders that sort nothing into parts write 0.
    float slot = 0;
};

/// One named part. Every index of every face names one of `vertices`; builders emit triangles.
struct MeshData {
    std::string name;
    std::string material;
    std::vector<MeshVertex> vertices;
    std::vector<std::vector<int32_t>> faces;

    /// Appends the face {a, b, c} unchecked.
    void addTriangle(int32_t a, int32_t b, int32_t c) { faces.push_back({a, b, c}); }
};

/// Whether every vertex of the face has a finite position and normal.
bool isSoundFace(const MeshData& mesh, const std::vector<int32_t>& face);

/// A copy without the faces that touch a vertex whose position or normal is not finite. The vertex
/// list is copied whole.
MeshData dropInvalidFaces(const MeshData& mesh);

/// A copy with only the vertices that faces use, in the order of their first use, and the faces
/// renumbered. Vertices are told apart by index alone.
MeshData compactVertices(const MeshData& mesh);

/// Makes parts of one vertex list as `compactVertices` does, at a cost that follows each part's
/// faces rather than the whole list. One thread at a time.
class VertexCompactor {
public:
    /// The part of `vertices` that `faces` use, the faces renumbered.
    MeshData part(std::string name, std::string material, const std::vector<MeshVertex>& vertices,
                  std::vector<std::vector<int32_t>> faces);

private:
    std::vector<int32_t> renumbered_;  ///< By source index: the part's index, or -1.
    std::vector<int32_t> used_;
};

}  // namespace kv::engine
