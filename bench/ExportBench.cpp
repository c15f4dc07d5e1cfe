/*
 * Measures the glTF export of a large scene against a plain copy of the same geometry bytes. The
 * scene is built once and shared: its nodes feed the exporter, and a flat block of their buffer
 * contents feeds the copy. Both benchmarks fetch it before their loops, so building it is not
 * timed, and both report throughput over the size of that block.
 */
#include <memory>
#include <vector>

#include "Ratio.h"
#include "export/GLTFExport.h"
#include "models/gltf/GlTF.h"
#include "models/gltf/ViewBuilding.h"
#include "scene/Node.h"

namespace {

using namespace kv;

constexpr int kMeshes = 90;
constexpr int kGridSide = 100;  // vertices of a mesh: 10,000; triangles: 19,602
constexpr int kVertices = kGridSide * kGridSide;

/// An accessor over a buffer of its own that holds `values`.
template <class T>
std::shared_ptr<gltf::Accessor> accessorOver(const std::vector<T>& values,
                                             const gltf::AccessorLayout& layout) {
    // Each accessor gets a buffer to itself. The scene's flat copy depends on this, as it takes
    // whole buffers and would count a shared one more than once.
    return gltf::makeAccessor(gltf::viewOfValues(values), layout);
}

/// A wavy grid with normals, texture coordinates and 32-bit indices: about 560 kB.
std::shared_ptr<gltf::Mesh> gridMesh(int seed) {
    std::vector<float> positions, normals, uvs;
    for (int row = 0; row < kGridSide; ++row) {
        for (int column = 0; column < kGridSide; ++column) {
            // The seed shifts the grid along x, so the positions differ from mesh to mesh.
            const float x = static_cast<float>(column) * 0.01f + static_cast<float>(seed);
            const float z = static_cast<float>(row) * 0.01f;
            positions.insert(positions.end(),
                             {x, 0.1f * static_cast<float>((row + column) % 7), z});
            normals.insert(normals.end(), {0, 1, 0});
            uvs.insert(uvs.end(), {x, z});
        }
    }
    std::vector<uint32_t> indices;
    // The last row and column start no cell, which leaves 99 * 99 cells of two triangles, 19,602
    // in all.
    for (int row = 0; row + 1 < kGridSide; ++row) {
        for (int column = 0; column + 1 < kGridSide; ++column) {
            // Row 1, column 2 gives corner 102 and the triangles 102, 202, 103 and 103, 202, 203.
            // Both turn counter-clockwise when seen from above, in agreement with the normals
            // along +y.
            const auto corner = static_cast<uint32_t>(row * kGridSide + column);
            indices.insert(indices.end(), {corner, corner + kGridSide, corner + 1, corner + 1,
                                           corner + kGridSide, corner + kGridSide + 1});
        }
    }
    gltf::Primitive primitive;
    primitive.attributes["POSITION"] =
        accessorOver(positions, {gltf::kFloat, gltf::AccessorType::VEC3, kVertices});
    primitive.attributes["NORMAL"] =
        accessorOver(normals, {gltf::kFloat, gltf::AccessorType::VEC3, kVertices});
    primitive.attributes["TEXCOORD_0"] =
        accessorOver(uvs, {gltf::kFloat, gltf::AccessorType::VEC2, kVertices});
    primitive.indices = accessorOver(indices, {gltf::kUnsignedInt, gltf::AccessorType::SCALAR,
                                               static_cast<int>(indices.size())});
    primitive.material = std::make_shared<gltf::Material>();
    primitive.material->pbrMetallicRoughness.emplace();
    auto mesh = std::make_shared<gltf::Mesh>();
    mesh->primitives.push_back(primitive);
    return mesh;
}

/// About 50 MB of geometry under one layer node, and the same bytes in one block.
struct Scene {
    Scene() {
        for (int i = 0; i < kMeshes; ++i) {
            auto content = std::make_shared<gltf::Node>();
            content->meshes = {gridMesh(i)};
            auto node = std::make_shared<viewer::scenegraph::Node>("part");
            node->setGltfNode(content);
            node->translate({0, 0, static_cast<float>(i)});
            settings.roots.push_back(node);
            // The order of the attributes does not matter, since the block is used for its bytes
            // and its size alone. Indices are kept outside the attributes and need their own call.
            for (const auto& [name, accessor] : content->meshes[0]->primitives[0].attributes) {
                append(*accessor);
            }
            append(*content->meshes[0]->primitives[0].indices);
        }
    }

    void append(const gltf::Accessor& accessor) {
        const auto& data = accessor.bufferView->buffer->data;
        // Per mesh this adds 10,000 * 32 bytes of vertices and 58,806 * 4 bytes of indices,
        // 555,224 together; 90 meshes come to just under 50 MB.
        geometry.insert(geometry.end(), data.begin(), data.end());
    }

    gltf::GLTFExportSettings settings;
    std::vector<uint8_t> geometry;
};

const Scene& scene() {
    static const Scene instance;
    return instance;
}

void copyGeometry(benchmark::State& state) {
    const auto& bytes = scene().geometry;
    for (auto _ : state) {
        std::vector<uint8_t> copy(bytes.begin(), bytes.end());
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void exportGeometry(benchmark::State& state) {
    const auto& settings = scene().settings;
    for (auto _ : state) {
        auto container = gltf::GLTFExport(settings);
        benchmark::DoNotOptimize(container.data());
        // Output smaller than the raw geometry cannot hold all of it as it stands. This is a lower
        // bound and does not compare contents.
        if (container.size() < scene().geometry.size())
            state.SkipWithError("geometry went missing");
    }
    // Counts geometry bytes, not container bytes, so that the rate can be set beside that of the
    // copy.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * scene().geometry.size()));
}

BENCHMARK(copyGeometry)->Unit(benchmark::kMillisecond);
BENCHMARK(exportGeometry)->Unit(benchmark::kMillisecond);
// Neither benchmark takes an argument, so the names carry no suffix.
const kv::bench::Ratio kExport("export / one copy of 50 MB of geometry", "exportGeometry",
                               "copyGeometry", 4);

}  // namespace
