/*
 * Runs a FloorBuilder over small designs and checks the nodes, wall records, materials and bounds
 * that come out. The Built fixture takes the flat() design through the builder's steps in one
 * fixed order, from grouping the objects to tagging the wall nodes, and the later tests call part
 * of that sequence in the same order on designs of their own. Nodes arrive in the three layers
 * handed to the builder, so the tests look them up there by name, while records are looked up by
 * wall name. Heights are read back from the mesh accessors, where y points up.
 */
#include "viewer/FloorBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "models/gltf/AccessorData.h"
#include "models/gltf/GlTF.h"
#include "scene/Node.h"
#include "scene/Scenegraph.h"
#include "support/DesignBuilder.h"
#include "support/LogCapture.h"

namespace kv::viewer {
namespace {

using scenegraph::Node;
using test::DesignBuilder;

/// A room of 5 m by 4 m with a partition (wall 6), a door in its first wall, a coloured wall side,
/// a tiled and a coloured floor area, a raised surface and a sofa.
std::shared_ptr<engine::model::Design> flat() {
    DesignBuilder b;
    // The corners at x = 2 split the two long sides where the partition meets them. The room
    // therefore has six outer walls, 0 to 5, and the partition added next becomes wall 6.
    b.room({{0, 0, 0}, {2, 0, 0}, {5, 0, 0}, {5, 4, 0}, {2, 4, 0}, {0, 4, 0}});
    b.wall({2, 0, 0}, {2, 4, 0}, 0.1f);
    b.opening(*b.design()->walls[0], 0.5f, "1102", 0.9f, 2.05f);
    b.design()->walls[1]->left.color = "#112233";
    b.area({{0, 0, 0}, {2, 0, 0}, {2, 4, 0}, {0, 4, 0}}).assetId = "rs-oak";
    b.area({{2, 0, 0}, {5, 0, 0}, {5, 4, 0}, {2, 4, 0}}).color = "#aabbcc";
    // The third area, so its index is 2, as in the expected node cutSection_area_3d_2. It shares
    // rs-oak with the first area, and the layer still holds a single geometry_rs-oak.
    auto& tray = b.area({{3, 3, 0}, {4, 3, 0}, {4, 3.8f, 0}, {3, 3.8f, 0}}, "custom_area");
    tray.thickness = 0.05f;
    tray.assetId = "rs-oak";
    auto sofa = std::make_shared<engine::model::Object>();
    sofa->type = "furniture";
    sofa->assetId = "1234567890abcdef";
    sofa->position = {3, 2, 0};
    b.design()->objects.push_back(sofa);
    return b.design();
}

struct Built {
    scenegraph::Scenegraph scene;
    FloorLayers layers{std::make_shared<Node>("walls"), std::make_shared<Node>("ceilings"),
                       std::make_shared<Node>("openings")};
    MaterialMap known;
    std::shared_ptr<gltf::Material> wallTop = makeWhiteMaterial("wallTop");
    std::shared_ptr<engine::model::Design> design = flat();
    // Members are initialised in the order of their declaration. The builder has to stay last,
    // because its initialiser reads the design, scene, layers, known materials and wall top above
    // it.
    FloorBuilder builder{*design, scene, layers, known, wallTop};

    // The known materials are set in the initialiser list because the builder is constructed with
    // them before the body runs; an assignment in the body would come after that.
    explicit Built(bool groupWallParts, MaterialMap knownMaterials = {})
        : known(std::move(knownMaterials)) {
        builder.groupObjects();
        builder.buildGeometry(true);
        builder.buildWallRecords();
        builder.makeOpeningWallNodes();
        builder.placeParts(groupWallParts);
        builder.makeCutSectionSolids();
        builder.tagWallNodes();
    }
};

// Lists the direct children only. Sorting makes the comparison independent of the order in which
// nodes were added, and duplicates are kept, so a node added twice still fails a test.
std::vector<std::string> childNames(const Node& node) {
    std::vector<std::string> names;
    for (const auto& child : node.getChildren()) names.push_back(child->name);
    std::sort(names.begin(), names.end());
    return names;
}

/// The height of every triangle corner of the meshes shown by `node` and its descendants.
std::vector<float> heightsBelow(const Node& node) {
    // Goes through the index buffer, so a vertex that no triangle uses does not count, while a
    // corner shared by several triangles appears several times. That does no harm to the minimum,
    // which is what the callers take. A primitive without indices or positions must not reach this
    // loop.
    std::vector<float> heights;
    if (const auto& content = node.getGltfNode()) {
        for (const auto& mesh : content->meshes) {
            for (const auto& primitive : mesh->primitives) {
                const gltf::AccessorData positions(*primitive.attributes.at("POSITION"));
                const gltf::AccessorData indices(*primitive.indices);
                for (int i = 0; i < indices.count(); ++i) {
                    heights.push_back(positions.vec3(static_cast<int>(indices.index(i))).y);
                }
            }
        }
    }
    for (const auto& child : node.getChildren()) {
        const auto more = heightsBelow(*child);
        heights.insert(heights.end(), more.begin(), more.end());
    }
    return heights;
}

// Without grouping, the pieces lie side by side in the walls layer: six geometry nodes by material
// and cut solid, seven wall solids and six upper walls, 19 names in all.
TEST(FloorBuilder, LayersHoldGeometryUpperWallsAndCutSolids) {
    Built built(false);
    const auto& walls = *built.layers.walls;
    std::vector<std::string> expected = {"cutSection_area_3d_2", "geometry_#112233",
                                         "geometry_#aabbcc",     "geometry_rs-oak",
                                         "geometry_wall",        "geometry_wallTop"};
    // The partition, wall 6, has a cut solid like the outer walls but no upper piece of its own,
    // hence the different ends of the two loops.
    for (int i = 0; i <= 6; ++i) expected.push_back("cutSection_wall_" + std::to_string(i));
    for (int i = 0; i < 6; ++i) expected.push_back("wall_" + std::to_string(i));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(childNames(walls), expected);
    EXPECT_EQ(childNames(*built.layers.ceilings), std::vector<std::string>{"geometry_ceiling"});
    EXPECT_EQ(childNames(*built.layers.openings), std::vector<std::string>{"openings_wall_0"});

    for (const auto& child : walls.getChildren()) {
        // Searching backwards from position 0 can only match at the very start, so this tests for
        // a prefix.
        const bool isSolid = child->name.rfind("cutSection_", 0) == 0;
        EXPECT_EQ(child->cutSectionRole,
                  isSolid ? scenegraph::CutSectionRole::Solid : scenegraph::CutSectionRole::None);
        // A node without content contributes no meshes. The conditional yields a temporary vector,
        // which the range-based for keeps alive until the loop ends.
        for (const auto& mesh :
             (child->getGltfNode() ? child->getGltfNode()->meshes
                                   : std::vector<std::shared_ptr<gltf::Mesh>>{})) {
            for (const auto& p : mesh->primitives) {
                // Indices are 16 bits wide, so a primitive may not hold more than 65535 vertices.
                EXPECT_LE(p.attributes.at("POSITION")->count, 65535);
                EXPECT_GT(p.indices->count, 0);
            }
        }
    }
    // The upper pieces start at the split; the strip stays in the layer's own geometry.
    for (int i = 0; i < 6; ++i) {
        const std::string name = "wall_" + std::to_string(i);
        const auto upper = walls.findChild(name);
        ASSERT_TRUE(upper);
        const auto heights = heightsBelow(*upper);
        ASSERT_FALSE(heights.empty());
        // The split lies 0.001 above the floor; the 1e-6 allows for rounding in float. Below, the
        // wall geometry must have a corner under that height, which shows that the strip was not
        // lost.
        EXPECT_GE(*std::min_element(heights.begin(), heights.end()), 0.001f - 1e-6f) << name;
    }
    const auto strip = heightsBelow(*walls.findChild("geometry_wall"));
    EXPECT_LT(*std::min_element(strip.begin(), strip.end()), 0.001f);
}

TEST(FloorBuilder, RecordsListTheirNodesWithWallExtras) {
    Built built(false);
    const auto& records = built.builder.wallRecords();
    // Only the six outer walls have records; the partition has a cut solid but is not listed here.
    ASSERT_EQ(records.size(), 6u);
    for (const auto& [name, record] : records) {
        ASSERT_TRUE(record.cutNode) << name;
        EXPECT_EQ(record.cutNode->name, "cutSection_" + name);
        std::vector<std::string> nodeNames;
        for (const auto& node : record.nodes) {
            nodeNames.push_back(node->name);
            const gltf::Extra& normal = node->extras.at("kv_wall_normal");
            // Type and size are asserted before the elements are read, as indexing a shorter array
            // would be undefined. Of the two plan components, x changes its sign on the way into
            // the extras and y keeps it, moving to index 2.
            ASSERT_EQ(normal.type, gltf::ExtraType::Array);
            ASSERT_EQ(normal.arrayValue.size(), 3u);
            EXPECT_EQ(normal.arrayValue[0].floatValue, -record.normal.x);
            EXPECT_EQ(normal.arrayValue[2].floatValue, record.normal.y);
            EXPECT_EQ(node->extras.at("kv_wall_pos").arrayValue[2].floatValue, record.center.y);
        }
        // The door is in wall 0, so that record has two nodes. The names are not sorted here, so
        // the opening's node must really come before the upper wall.
        const std::vector<std::string> expected =
            name == "wall_0" ? std::vector<std::string>{"openings_wall_0", "wall_0"}
                             : std::vector<std::string>{name};
        EXPECT_EQ(nodeNames, expected);
    }
}

TEST(FloorBuilder, AsksOnceForEachNewMaterialAndReusesKnownOnes) {
    const auto oak = makePendingMaterial("rs-oak");
    Built built(false, {{"rs-oak", oak}});
    const auto& ids = built.builder.materialIdsToLoad();
    // The set ignores the order of the ids, and the size check after it catches an id asked for
    // twice. The oak is absent because it was handed in as known, although two areas use it.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()),
              (std::set<std::string>{"#112233", "#aabbcc"}));
    EXPECT_EQ(ids.size(), 2u);
    const auto& materials = built.builder.materials();
    // This compares pointers: the builder must keep the very object it was given, so that whoever
    // holds it sees the same material as the meshes.
    EXPECT_EQ(materials.at("rs-oak"), oak);
    EXPECT_EQ(materials.at("wallTop"), built.wallTop);
    EXPECT_EQ(materials.at("wall")->khrMaterialsCommon->diffuse, util::Vec4(1, 1, 1, 1));
    // A material the builder had to ask for starts with alpha 0, unlike the plain wall, which is
    // opaque white from the beginning.
    EXPECT_EQ(materials.at("#aabbcc")->khrMaterialsCommon->diffuse.w, 0.0f);

    const auto cap = built.builder.makeCapPlane();
    EXPECT_EQ(cap->cutSectionRole, scenegraph::CutSectionRole::Cap);
    const auto& primitive = cap->getGltfNode()->meshes.at(0)->primitives.at(0);
    EXPECT_EQ(primitive.material, built.wallTop);
    const gltf::AccessorData corners(*primitive.attributes.at("POSITION"));
    ASSERT_EQ(corners.count(), 4);
    const util::BoundingBox& box = built.builder.bounds();
    // The bounds are kept in unturned coordinates, while mesh space is turned half about the
    // vertical. With box.max.z at 4.1 or more, this corner has a z of -4.1 or less.
    EXPECT_EQ(corners.vec3(2), util::Vec3(-box.max.x, 0, -box.max.z));
    EXPECT_LE(box.min.x, -0.1f);  // the outer faces of the room
    EXPECT_GE(box.max.z, 4.1f);
}

TEST(FloorBuilder, GroupedWallPartsHangUnderTheirWall) {
    Built built(true);
    const auto& walls = *built.layers.walls;
    const auto group = walls.findChild("wall_3");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->getParent().get(), &walls);
    // Group and upper piece have the same name. Searching from the group finds the piece below it
    // and not the group itself, as the last check of this test relies on.
    const auto upper = group->findChild("wall_3");
    ASSERT_TRUE(upper);
    // The record refers to the upper piece itself, not to the group around it.
    EXPECT_EQ(built.builder.wallRecords().at("wall_3").nodes.back(), upper);
    EXPECT_TRUE(walls.findChild("area_0"));
    EXPECT_TRUE(walls.findChild("wall_6"));  // the inner wall: grouped, never split
    EXPECT_FALSE(walls.findChild("wall_6")->findChild("wall_6"));
}

// Runs the steps on a design with no walls, once empty and once with two items, to show that
// missing walls leave empty results and still give a usable cap plane.
TEST(FloorBuilderWithoutWalls, CapPlaneSpansTheItemsOrTheOrigin) {
    for (const bool furnished : {false, true}) {
        engine::model::Design design;
        if (furnished) {
            // Both above the floor: the plane's level must still join the bounds.
            for (const util::Vec3& at : {util::Vec3(2, 3, 0.25f), util::Vec3(5, 1, 0.5f)}) {
                auto object = std::make_shared<engine::model::Object>();
                object->type = "structural";
                object->position = at;
                design.objects.push_back(object);
            }
        }
        scenegraph::Scenegraph scene;
        FloorLayers layers{std::make_shared<Node>("walls"), std::make_shared<Node>("ceilings"),
                           std::make_shared<Node>("openings")};
        const MaterialMap known;
        FloorBuilder builder(design, scene, layers, known, makeWhiteMaterial("wallTop"));
        builder.groupObjects();
        builder.buildGeometry(true);
        builder.buildWallRecords();
        builder.makeOpeningWallNodes();
        builder.placeParts(false);
        builder.makeCutSectionSolids();
        EXPECT_TRUE(builder.wallRecords().empty());
        EXPECT_TRUE(layers.walls->getChildren().empty());
        EXPECT_TRUE(builder.materialIdsToLoad().empty());
        const auto cap = builder.makeCapPlane();
        const gltf::AccessorData corners(
            *cap->getGltfNode()->meshes.at(0)->primitives.at(0).attributes.at("POSITION"));
        ASSERT_EQ(corners.count(), 4);
        // Mesh space turned half about the vertical: plan (x, y) at (-x, 0, -y).
        const util::Vec3 lo = furnished ? util::Vec3(-2, 0, -1) : util::Vec3();
        const util::Vec3 hi = furnished ? util::Vec3(-5, 0, -3) : util::Vec3();
        EXPECT_EQ(corners.vec3(0), lo);
        EXPECT_EQ(corners.vec3(2), hi);
        const util::BoundingBox& bounds = builder.bounds();
        EXPECT_FALSE(bounds.empty);
        // The lowest item is at 0.25, so a minimum of 0 can only come from the plane's level. The
        // next test reads the bounds straight after groupObjects and finds 0.25 instead.
        EXPECT_EQ(bounds.min.y, 0);
        EXPECT_EQ(bounds.max.y, furnished ? 0.5f : 0);
    }
}

TEST(FloorBuilderWithoutWalls, ItemsBeyondTheCoordinateLimitArePassedOver) {
    engine::model::Design design;
    // NaN compares false with every number, so a check for values that are too large would let it
    // through; only a check that a value is within range stops it.
    const float huge = 1e30f, nan = std::nanf("");
    const util::Vec3 places[] = {{2, 3, 0.25f}, {huge, 0, 0}, {0, nan, 0}, {0, 0, -huge}};
    for (const util::Vec3& at : places) {
        auto object = std::make_shared<engine::model::Object>();
        object->type = "furniture";
        object->assetId = "chair";
        object->position = at;
        design.objects.push_back(object);
    }
    // The position is brought back into range so that the size alone can cause the refusal.
    design.objects.back()->position = {1, 1, 0};
    design.objects.back()->size = {1, huge, 1};  // and one whose size is out of range
    scenegraph::Scenegraph scene;
    FloorLayers layers{std::make_shared<Node>("walls"), std::make_shared<Node>("ceilings"),
                       std::make_shared<Node>("openings")};
    const MaterialMap known;
    FloorBuilder builder(design, scene, layers, known, makeWhiteMaterial("wallTop"));
    // The capture has to exist before groupObjects, which writes the warnings.
    test::LogCapture log(util::LogLevel::Warning);
    builder.groupObjects();
    EXPECT_EQ(builder.itemGroups().at("chair").size(), 1u);
    // One warning for each refused item. The count matters for the next line too, because Each
    // also passes on an empty list.
    EXPECT_EQ(log.texts().size(), 3u);
    EXPECT_THAT(log.texts(), testing::Each(testing::HasSubstr("beyond 8388608 m")));
    const util::BoundingBox& bounds = builder.bounds();
    // Only the first chair counts. Its plan position (2, 3) at height 0.25 becomes (2, 0.25, 3)
    // here, with the height in y, and both corners of the box are that one point.
    EXPECT_EQ(bounds.min, util::Vec3(2, 0.25f, 3));
    EXPECT_EQ(bounds.max, util::Vec3(2, 0.25f, 3));
}

TEST(FloorBuilderOpenings, AnOpeningInTwoWallsHangsUnderTheLater) {
    DesignBuilder b;
    b.room({{0, 0, 0}, {5, 0, 0}, {5, 4, 0}, {0, 4, 0}});
    auto& door = b.opening(*b.design()->walls[0], 0.5f, "1102", 0.9f, 2.05f);
    // The same opening is listed in a second wall, so two walls now claim one object.
    b.design()->walls[2]->openings.push_back(b.design()->walls[0]->openings.back());
    scenegraph::Scenegraph scene;
    FloorLayers layers{std::make_shared<Node>("walls"), std::make_shared<Node>("ceilings"),
                       std::make_shared<Node>("openings")};
    const MaterialMap known;
    FloorBuilder builder(*b.design(), scene, layers, known, makeWhiteMaterial("wallTop"));
    builder.buildGeometry(false);
    builder.buildWallRecords();
    builder.makeOpeningWallNodes();
    EXPECT_EQ(childNames(*layers.openings),
              (std::vector<std::string>{"openings_wall_0", "openings_wall_2"}));
    // Each wall still gets an opening node, but the object maps to a single one. The entry for
    // wall 2 takes the place of that for wall 0.
    ASSERT_EQ(builder.openingWallNodes().size(), 1u);
    const auto& [object, node] = *builder.openingWallNodes().begin();
    EXPECT_EQ(object.get(), &door);
    EXPECT_EQ(node->name, "openings_wall_2");
    EXPECT_EQ(builder.wallRecords().at("wall_2").nodes.front(), node);
}

}  // namespace
}  // namespace kv::viewer
