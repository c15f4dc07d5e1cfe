/*
 * Checks that copying a glTF node tree gives new nodes and meshes while materials and lights stay
 * shared, that meshes are listed in a fixed order, and that the copy made for an item gets
 * materials of its own. Each test builds a fresh Tree and compares shared pointers: different
 * pointers with equal contents mean a copy, equal pointers mean one shared object.
 */
#include "assets/NodeTreeCopy.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "models/gltf/Material.h"
#include "support/GltfBuilder.h"

namespace kv::viewer {
namespace {

/// A tree "root" (a chair mesh) over "legs" (a leg mesh, shown twice: by "legs" and by "spare")
/// and "spare", with a light on "legs" and a turn on "root".
struct Tree {
    // Must stay above the meshes: members are initialised in declaration order, and both meshes
    // take this pointer.
    std::shared_ptr<gltf::Material> wood = std::make_shared<gltf::Material>();
    std::shared_ptr<gltf::Mesh> chair =
        test::triangleMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {}, wood);
    std::shared_ptr<gltf::Mesh> leg = test::boxMesh({0, 0, 0}, {0.1f, 0.5f, 0.1f}, wood);
    std::shared_ptr<gltf::Node> legs = test::meshNode({leg}, "legs");
    std::shared_ptr<gltf::Node> spare = test::meshNode({leg}, "spare");
    std::shared_ptr<gltf::Node> root = test::meshNode({chair}, "root");

    Tree() {
        wood->name = "wood";
        chair->name = "chair";
        chair->bounds = {};  // a box left empty, which a copy must keep as it is
        leg->name = "leg";
        legs->light = std::make_shared<gltf::KHRLightPunctual>();
        legs->children.push_back(spare);
        root->children.push_back(legs);
        root->matrix = util::Mat4::rotation(0.5f, {0, 1, 0});
    }
};

TEST(NodeTreeCopy, CopiesNodesMeshesAndPrimitivesAndSharesTheRest) {
    // The const covers only the pointers, not what they point to, so a copy that wrote through to
    // the source would still compile; the checks below have to catch it.
    const Tree tree;
    const auto copy = copyGltfNode(tree.root);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, tree.root);
    EXPECT_EQ(copy->name, "root");
    EXPECT_EQ(copy->matrix, tree.root->matrix);
    ASSERT_EQ(copy->children.size(), 1u);
    const auto& legs = copy->children[0];
    EXPECT_NE(legs, tree.legs);
    EXPECT_EQ(legs->name, "legs");
    EXPECT_EQ(legs->light, tree.legs->light);
    ASSERT_EQ(legs->children.size(), 1u);
    EXPECT_EQ(legs->children[0]->name, "spare");

    ASSERT_EQ(copy->meshes.size(), 1u);
    const auto& chair = copy->meshes[0];
    EXPECT_NE(chair, tree.chair);
    EXPECT_EQ(chair->name, "chair");
    ASSERT_EQ(chair->primitives.size(), 1u);
    const gltf::Primitive& primitive = chair->primitives[0];
    EXPECT_EQ(primitive.material, tree.wood) << "materials stay shared";
    EXPECT_EQ(primitive.attributes.at("POSITION"),
              tree.chair->primitives[0].attributes.at("POSITION"));
    EXPECT_EQ(primitive.mode, tree.chair->primitives[0].mode);

    const auto leg = legs->meshes.at(0);
    EXPECT_EQ(leg->bounds.min, tree.leg->bounds.min);
    EXPECT_EQ(leg->bounds.max, tree.leg->bounds.max);
    // The chair has three real points, so a copy that worked its box out again would not be empty
    // here.
    EXPECT_TRUE(chair->bounds.empty) << "the box is the source's, as it was";
    EXPECT_EQ(leg->primitives[0].indices, tree.leg->primitives[0].indices);

    // Another material on the copy leaves the source alone.
    chair->primitives[0].material = std::make_shared<gltf::Material>();
    // Holds only if the copy has its own primitives; with a shared mesh, the assignment above
    // would have changed the source too.
    EXPECT_EQ(tree.chair->primitives[0].material, tree.wood);
    EXPECT_EQ(copyGltfMesh(tree.leg)->primitives.size(), tree.leg->primitives.size());
    EXPECT_NE(copyGltfMesh(tree.leg), tree.leg);
    EXPECT_FALSE(copyGltfNode(nullptr));
    EXPECT_FALSE(copyGltfMesh(nullptr));
}

TEST(NodeTreeCopy, ListsMeshesDepthFirstEachNodesOwnFirst) {
    const Tree tree;
    // The chair comes from "root", the first leg from "legs" and the second from its child
    // "spare".
    const std::vector<std::shared_ptr<gltf::Mesh>> expected{tree.chair, tree.leg, tree.leg};
    EXPECT_EQ(listMeshes(tree.root), expected) << "a mesh that two nodes show is listed twice";
    std::vector<std::shared_ptr<gltf::Mesh>> meshes{tree.chair};
    collectMeshes(tree.legs, meshes);
    EXPECT_EQ(meshes, expected) << "appended to what the list held";
}

TEST(NodeTreeCopy, ItemCopiesHaveMaterialsOfTheirOwn) {
    const Tree tree;
    std::map<std::string, std::shared_ptr<gltf::Node>> nodesByName;
    std::map<std::string, util::BoundingBox> boundsByName;
    data::MaterialCopies materialCopies;
    util::BoundingBox box;
    // The two maps, the material copies and the box are passed in empty and filled by the call.
    const auto copy = data::copyNodeTree(tree.root, nodesByName, boundsByName, materialCopies, box);
    const auto& material = copy->meshes[0]->primitives[0].material;
    EXPECT_NE(material, tree.wood);
    EXPECT_EQ(material->name, "wood");
    // The chair on "root" and the leg on "legs" both used wood, so one copy must serve both nodes.
    EXPECT_EQ(copy->children[0]->meshes[0]->primitives[0].material, material)
        << "primitives that shared a material share its copy";
    EXPECT_EQ(nodesByName.size(), 3u);
    // The chair's stored box is empty, yet the box of the whole tree must not be.
    EXPECT_FALSE(box.empty);
}

}  // namespace
}  // namespace kv::viewer
