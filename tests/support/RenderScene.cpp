/*
 * Assembles a small scene for render tests and the flat quads to show in it. Adding a node or
 * moving the camera updates the graph at once, so the scene is ready after either call. Code that
 * changes a node directly has to call update itself.
 */
#include "support/RenderScene.h"

#include "support/GltfBuilder.h"

namespace kv::test {

using util::Vec3;

RenderScene::RenderScene()
    : queue(std::make_shared<viewer::rendering::RenderQueue>()),
      camera(std::make_shared<viewer::scenegraph::Camera>("camera")) {
    // The queue is registered first, so it is already listening when the camera joins the graph.
    graph.addListener(queue.get());
    camera->setPerspective(60, 1, 0.2f, 40);
    graph.addNode(camera);
    look({0, 0, 3}, {0, 0, 0});
}

RenderScene::~RenderScene() {
    // The graph was given a bare pointer. This body runs before the members are destroyed, while
    // graph and queue both still exist.
    graph.removeListener(queue.get());
}

std::shared_ptr<viewer::scenegraph::Node> RenderScene::add(
    std::vector<std::shared_ptr<gltf::Mesh>> meshes, const util::Mat4& local,
    const std::shared_ptr<viewer::scenegraph::Node>& parent) {
    auto node = std::make_shared<viewer::scenegraph::Node>("node");
    node->localMatrix = local;
    // A negative determinant means that the matrix mirrors, which reverses the winding; a scale of
    // (-1, 1, 1) has determinant -1.
    node->ownMirrored = util::determinant(local.linear()) < 0;
    node->setGltfNode(meshNode(std::move(meshes)));
    graph.addNode(node, parent);
    update();
    return node;
}

void RenderScene::look(const Vec3& eye, const Vec3& target) {
    // A camera looks along its own -z, so its z axis points from target to eye, and the two must
    // differ. Eye (0, 0, 3) and target (0, 0, 0) give back (0, 0, 1), side (1, 0, 0) and up (0, 1,
    // 0).
    const Vec3 back = util::normalize(eye - target);
    // Within about 2.6 degrees of vertical, the cross product with y would be nearly zero, so -z
    // stands in as up.
    const Vec3 up = std::abs(back.y) > 0.999f ? Vec3(0, 0, -1) : Vec3(0, 1, 0);
    const Vec3 side = util::normalize(util::cross(up, back));
    const Vec3 trueUp = util::cross(back, side);
    camera->localMatrix = util::Mat4({side, 0}, {trueUp, 0}, {back, 0}, {eye, 1});
    // The matrix was written directly, so the change is marked before the update.
    camera->markDirty();
    update();
}

std::shared_ptr<gltf::Material> commonMaterial(const util::Vec4& diffuse) {
    auto material = std::make_shared<gltf::Material>();
    material->khrMaterialsCommon.emplace();
    material->khrMaterialsCommon->diffuse = diffuse;
    material->khrMaterialsCommon->transparent = diffuse.w < 1;
    return material;
}

namespace {

gltf::Primitive quad(const std::vector<Vec3>& corners, const Vec3& normal,
                     const std::shared_ptr<gltf::Material>& material) {
    gltf::Primitive primitive =
        trianglePrimitive(corners, {0, 1, 2, 0, 2, 3}, material, {normal, normal, normal, normal});
    // One pair per corner in the order given, so callers start at the lower left as seen from the
    // front.
    primitive.attributes["TEXCOORD_0"] = floatAccessor({0, 0, 1, 0, 1, 1, 0, 1}, 2);
    return primitive;
}

}  // namespace

gltf::Primitive square(float x0, float y0, float x1, float y1, float z,
                       const std::shared_ptr<gltf::Material>& material, bool back) {
    // Starting from x1 reverses the winding to match the -z normal.
    if (back)
        return quad({{x1, y0, z}, {x0, y0, z}, {x0, y1, z}, {x1, y1, z}}, {0, 0, -1}, material);
    return quad({{x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}}, {0, 0, 1}, material);
}

gltf::Primitive floorSquare(float x0, float z0, float x1, float z1, float y,
                            const std::shared_ptr<gltf::Material>& material) {
    // Starts at z1 so that, with x0 < x1 and z0 < z1, the winding agrees with the +y normal.
    return quad({{x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}}, {0, 1, 0}, material);
}

}  // namespace kv::test
