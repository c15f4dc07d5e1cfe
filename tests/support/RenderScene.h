#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/Mat4.h"
#include "foundation/Vec.h"
#include "models/gltf/GlTF.h"
#include "render/RenderQueue.h"
#include "scene/Camera.h"
#include "scene/Scenegraph.h"
#include "support/GltfBuilder.h"

namespace kv::test {

/// A scene graph whose render queue listens to it, with a perspective camera (60 degrees, square,
/// near 0.2, far 40) at the root. GL-free until drawn.
struct RenderScene {
    RenderScene();
    ~RenderScene();
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    /// A node showing `meshes`, placed by `local`, attached below `parent` or the root.
    std::shared_ptr<viewer::scenegraph::Node> add(
        std::vector<std::shared_ptr<gltf::Mesh>> meshes, const util::Mat4& local = {},
        const std::shared_ptr<viewer::scenegraph::Node>& parent = {});
    /// Puts the camera at `eye`, looking at `target`, with the world's y up (or -z when it looks
    /// straight down), and updates the scene.
    void look(const util::Vec3& eye, const util::Vec3& target);
    void update() { graph.update(0); }

    viewer::scenegraph::Scenegraph graph;
    std::shared_ptr<viewer::rendering::RenderQueue> queue;
    std::shared_ptr<viewer::scenegraph::Camera> camera;
};

/// A material with only the common record, of that diffuse colour; transparent below alpha 1.
std::shared_ptr<gltf::Material> commonMaterial(const util::Vec4& diffuse);

/// The square from (x0, y0) to (x1, y1) in the plane z, facing +z (or -z when `back`), with
/// normals and texture coordinates 0..1 from its lower left corner.
gltf::Primitive square(float x0, float y0, float x1, float y1, float z,
                       const std::shared_ptr<gltf::Material>& material, bool back = false);
/// The square from (x0, z0) to (x1, z1) in the plane y, facing +y, with normals and texture
/// coordinates.
gltf::Primitive floorSquare(float x0, float z0, float x1, float z1, float y,
                            const std::shared_ptr<gltf::Material>& material);

}  // namespace kv::test
