#include "models/rendering/BoundingBoxRenderable.h"

#include <array>

#include "models/gltf/GlTF.h"

namespace kv::viewer::rendering {
namespace {

constexpr int kFloatsPerVertex = 3;

/// The corner pairs of the twelve edges; bits 0, 1 and 2 of a corner choose max for x, y and z.
/// The rectangle at the lower z walked around, the one at the upper z walked the same way, then the
/// four edges between them at the corners in that order.
constexpr std::array<std::array<int, 2>, 12> kEdges = {{
    {0, 1},
    {1, 3},
    {3, 2},
    {2, 0},  // at the lower z
    {4, 5},
    {5, 7},
    {7, 6},
    {6, 4},  // at the upper z
    {0, 4},
    {1, 5},
    {3, 7},
    {2, 6},  // from the lower to the upper z
}};

std::shared_ptr<Mesh> edgeMesh(const util::BoundingBox& box) {
    const std::array<util::Vec3, 8> corners = box.corners();
    std::vector<float> vertices;
    vertices.reserve(kEdges.size() * 2 * kFloatsPerVertex);
    for (const auto& edge : kEdges) {
        for (int corner : edge) {
            vertices.insert(vertices.end(),
                            {corners[corner].x, corners[corner].y, corners[corner].z});
        }
    }
    // Positions only: the normal and texture-coordinate offsets are 0, like the position's.
    return std::make_shared<Mesh>(vertices.data(), static_cast<int>(kEdges.size() * 2),
                                  kFloatsPerVertex, 0, 0, 0, gltf::kLines);
}

std::shared_ptr<Material> colourMaterial(const util::Vec4& colour) {
    auto material = std::make_shared<Material>("");
    material->color = colour;
    material->transparent = colour.w < 1;
    return material;
}

}  // namespace

BoundingBoxRenderable::BoundingBoxRenderable(const util::BoundingBox& box, const util::Vec4& colour)
    : Renderable(edgeMesh(box), colourMaterial(colour)) {}

void BoundingBoxRenderable::setColor(const util::Vec4& colour) {
    material()->color = colour;
    if (colour.w < 1) material()->transparent = true;
}

}  // namespace kv::viewer::rendering
