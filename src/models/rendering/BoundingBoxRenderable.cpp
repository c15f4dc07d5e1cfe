#include "models/rendering/BoundingBoxRenderable.h"

#include <array>

namespace kv::viewer::rendering {
namespace {

constexpr int kLines = 1;
constexpr int kFloatsPerVertex = 3;

/// The corner pairs of the twelve edges; bits 0, 1 and 2 of a corner choose max for x, y and z.
constexpr std::array<std::array<int, 2>, 12> kEdges = {{
    {0, 1},
    {2, 3},
    {4, 5},
    {6, 7},  // along x
    {0, 2},
    {1, 3},
    {4, 6},
    {5, 7},  // along y
    {0, 4},
    {1, 5},
    {2, 6},
    {3, 7},  // along z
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
    return std::make_shared<Mesh>(vertices.data(), static_cast<int>(kEdges.size() * 2),
                                  kFloatsPerVertex, 0, -1, -1, kLines);
}

std::shared_ptr<Material> colourMaterial(const util::Vec4& colour) {
    auto material = std::make_shared<Material>("boundingBox");
    material->color = colour;
    material->transparent = colour.w < 1;
    return material;
}

}  // namespace

BoundingBoxRenderable::BoundingBoxRenderable(const util::BoundingBox& box, const util::Vec4& colour)
    : Renderable(edgeMesh(box), colourMaterial(colour)) {}

}  // namespace kv::viewer::rendering
