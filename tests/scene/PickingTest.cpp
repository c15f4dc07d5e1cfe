/*
 * Tests picking from single triangles up to whole node trees. The first half calls the ray
 * functions on hand-built geometry, including index types, strides and component types laid out
 * byte by byte. The second half uses a fixture with a scene and one vertical segment, and asks
 * nodes through intersect and pick. Distances are fractions of the segment, 0 at its start and 1
 * at its end, so the expected values follow from the heights of the floors.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

#include "models/gltf/ViewBuilding.h"
#include "models/rendering/Mesh.h"
#include "scene/RayTests.h"
#include "scene/Scenegraph.h"
#include "support/GltfBuilder.h"

namespace kv::viewer::scenegraph {
namespace {

using test::meshOf;
using test::trianglePrimitive;
using util::Vec2;
using util::Vec3;
using util::Vec4;

/// An accessor over a buffer of its own holding exactly `bytes`.
std::shared_ptr<gltf::Accessor> rawAccessor(const std::vector<uint8_t>& bytes, int componentType,
                                            gltf::AccessorType type, int count, int stride = 0) {
    // A stride of 0 means tightly packed values. The count comes from the caller and is
    // independent of the number of bytes.
    auto view = gltf::viewOfValues(bytes);
    view->byteStride = stride;
    return gltf::makeAccessor(view, {componentType, type, count, 0, stride});
}

// Copies the values' memory as it stands, so T must be trivially copyable and the bytes keep the
// machine's own order. Three floats give 12 bytes.
template <class T>
std::vector<uint8_t> bytesOf(const std::vector<T>& values) {
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.data(), bytes.size());
    return bytes;
}

gltf::Primitive withMode(gltf::Primitive primitive, int mode) {
    primitive.mode = mode;
    return primitive;
}

/// Two triangles covering the square from (-1, -1) to (1, 1) in x and z at height y, facing up.
gltf::Primitive floorSquare(float y) {
    // The shared diagonal runs through the centre of the square, which is exactly where the
    // fixture's segment falls. Those tests therefore rely on a hit on a triangle's edge being
    // counted.
    return trianglePrimitive({{-1, y, -1}, {-1, y, 1}, {1, y, 1}, {1, y, -1}}, {0, 1, 2, 0, 2, 3});
}

// Triangles lie in the plane y = 0 unless a case says otherwise; segments come down from y = 1.
const Vec3 kTriangle[] = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};

/// A segment falling straight down through (x, z), from y = top to y = top - length.
std::pair<Vec3, Vec3> down(float x, float z, float top = 1, float length = 2) {
    // The fraction at which y = 0 is reached is top / length, so the defaults give 1 / 2 = 0.5.
    return {{x, top, z}, {x, top - length, z}};
}

TEST(RayTests, TriangleIsARayAndTheOthersAreSegments) {
    const auto [p0, p1] = down(0.2f, 0.2f, 3, 2);  // reaches y = 0 at t = 1.5
    float t = 0;
    // The segment ends at y = 1, above the plane. The triangle test accepts the hit beyond the end
    // at 3 / 2 = 1.5, while the primitive, mesh and box tests below stop at 1.
    EXPECT_TRUE(intersectRayTriangle(p0, p1, kTriangle[0], kTriangle[1], kTriangle[2], &t));
    EXPECT_FLOAT_EQ(t, 1.5f);

    const auto mesh = test::triangleMesh({kTriangle[0], kTriangle[1], kTriangle[2]});
    EXPECT_FALSE(intersectRayPrimitive(p0, p1, mesh->primitives[0], &t));
    // A miss overwrites the earlier 1.5 with FLT_MAX, whereas the bare triangle test leaves the
    // output alone when it misses.
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_FALSE(intersectRayMesh(p0, p1, mesh, &t));
    EXPECT_FALSE(
        intersectRayBox(p0, p1, util::BoundingBox().extend({0, -1, 0}).extend({1, 0, 1}), &t));
    EXPECT_EQ(t, FLT_MAX);
    EXPECT_FALSE(intersectRayMesh(p0, p1, nullptr, nullptr));
}

TEST(RayTests, TriangleMissesAtTheStartAndEdgeOn) {
    float t = 7;
    // Starts on the plane itself, so t would be 0, which does not count as a hit. The second ray
    // runs within the plane and has no single crossing point.
    const auto [p0, p1] = down(0.2f, 0.2f, 0, 2);
    EXPECT_FALSE(intersectRayTriangle(p0, p1, kTriangle[0], kTriangle[1], kTriangle[2], &t));
    EXPECT_FALSE(intersectRayTriangle({-1, 0, 0.2f}, {2, 0, 0.2f}, kTriangle[0], kTriangle[1],
                                      kTriangle[2], &t));
    EXPECT_EQ(t, 7);
}

TEST(RayTests, PrimitiveModesGiveTheirTriangles) {
    // A strip of five vertices along x; its third triangle covers (1.7, 0.2), the first (0.2, 0.2).
    const std::vector<Vec3> strip = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 1}, {2, 0, 0}};
    struct Case {
        int mode;
        bool firstHit, thirdHit;
    };
    // In glTF mode 5 is a triangle strip, 4 is separate triangles and 1 is lines. Read as separate
    // triangles, five vertices give one triangle and the last two are left over, so the third
    // triangle exists only in the strip.
    const Case cases[] = {{5, true, true}, {4, true, false}, {1, false, false}};
    for (const Case& c : cases) {
        const auto primitive = withMode(trianglePrimitive(strip), c.mode);
        const auto [a0, a1] = down(0.2f, 0.2f);
        const auto [b0, b1] = down(1.7f, 0.2f);
        EXPECT_EQ(intersectRayPrimitive(a0, a1, primitive, nullptr), c.firstHit) << c.mode;
        EXPECT_EQ(intersectRayPrimitive(b0, b1, primitive, nullptr), c.thirdHit) << c.mode;
    }
}

TEST(RayTests, IndicesOfEveryUnsignedTypeGiveTheSameHits) {
    // The first position is never indexed. Reading the positions in order instead of through the
    // indices would bring it into the triangle and not give t = 0.5.
    const std::vector<Vec3> positions = {{5, 5, 5}, {0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const auto [p0, p1] = down(0.2f, 0.2f);
    const std::shared_ptr<gltf::Accessor> indices[] = {
        rawAccessor({1, 2, 3}, gltf::kUnsignedByte, gltf::AccessorType::SCALAR, 3),
        test::indexAccessor({1, 2, 3}), test::indexAccessor({1, 2, 3}, true)};
    for (const auto& accessor : indices) {
        const int type = accessor->componentType;
        auto primitive = trianglePrimitive(positions);
        primitive.indices = accessor;
        float t = 0;
        EXPECT_TRUE(intersectRayPrimitive(p0, p1, primitive, &t)) << type;
        EXPECT_FLOAT_EQ(t, 0.5f) << type;
    }
    // Indices of a type that is not allowed yield no hit at all; the positions are not used in
    // plain order instead.
    auto floats = trianglePrimitive(positions);
    floats.indices =
        rawAccessor(bytesOf<float>({1, 2, 3}), gltf::kFloat, gltf::AccessorType::SCALAR, 3);
    EXPECT_FALSE(intersectRayPrimitive(p0, p1, floats, nullptr));
}

TEST(RayTests, HostileGeometryGivesNoTriangle) {
    const auto [p0, p1] = down(0.2f, 0.2f);
    auto pastPositions = trianglePrimitive({kTriangle[0], kTriangle[1], kTriangle[2]});
    pastPositions.indices = test::indexAccessor({0, 1, 60000});
    auto pastBuffer = trianglePrimitive({kTriangle[0], kTriangle[1], kTriangle[2]});
    // The buffer still holds just three positions. Those three would be hit, so the expected miss
    // shows that the whole accessor is refused, not only the part past the end. The accessor is
    // held by pointer, which is why every primitive here is built by its own call.
    pastBuffer.attributes["POSITION"]->count = 1000;
    auto noPositions = trianglePrimitive({kTriangle[0], kTriangle[1], kTriangle[2]});
    noPositions.attributes.clear();
    auto emptyPositions = trianglePrimitive({kTriangle[0], kTriangle[1], kTriangle[2]});
    emptyPositions.attributes["POSITION"] = nullptr;
    for (const auto* primitive : {&pastPositions, &pastBuffer, &noPositions, &emptyPositions}) {
        EXPECT_FALSE(intersectRayPrimitive(p0, p1, *primitive, nullptr));
    }
}

TEST(RayTests, PositionsAreReadByStrideAndComponentType) {
    const auto [p0, p1] = down(0.2f, 0.2f);
    // Interleaved: a position, then five floats of something else.
    std::vector<float> interleaved;
    for (const Vec3& v : kTriangle)
        interleaved.insert(interleaved.end(), {v.x, v.y, v.z, 9, 9, 9, 9, 9});
    gltf::Primitive strided;
    // Eight floats of 4 bytes each make the stride of 32.
    strided.attributes["POSITION"] =
        rawAccessor(bytesOf(interleaved), gltf::kFloat, gltf::AccessorType::VEC3, 3, 32);
    EXPECT_TRUE(intersectRayPrimitive(p0, p1, strided, nullptr));

    // Quantised positions, in units of a tenth of the triangle.
    const std::vector<uint16_t> shorts = {0, 0, 0, 0, 0, 10, 10, 0, 0};
    gltf::Primitive quantised;
    quantised.attributes["POSITION"] =
        rawAccessor(bytesOf(shorts), gltf::kUnsignedShort, gltf::AccessorType::VEC3, 3);
    // The integers are used at face value, not normalised to 0..1: the triangle's legs are 10
    // long, so (2, 2) matches the (0.2, 0.2) used elsewhere.
    const auto [q0, q1] = down(2, 2);
    EXPECT_TRUE(intersectRayPrimitive(q0, q1, quantised, nullptr));
}

TEST(RayTests, BoxGivesItsEntryOrFromInsideItsExit) {
    const auto box = util::BoundingBox().extend({0, 0, 0}).extend({1, 1, 1});
    float t = 0;
    // The segment is 4 long and meets the top of the box after 2, giving 0.5. The next one starts
    // inside and gets its way out, from y = 0.5 to 1, over a length of 1.
    EXPECT_TRUE(intersectRayBox({0.5f, 3, 0.5f}, {0.5f, -1, 0.5f}, box, &t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_TRUE(intersectRayBox({0.5f, 0.5f, 0.5f}, {0.5f, 1.5f, 0.5f}, box, &t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    // A box reduced to a single point is not hit, even though the segment runs straight through
    // it.
    EXPECT_FALSE(intersectRayBox({0, 1, 0}, {0, -1, 0}, util::BoundingBox().extend({0, 0, 0}), &t));
    // A flat box, as a floor gives, is still hit.
    const auto floor = util::BoundingBox().extend({0, 0, 0}).extend({4, 0, 4});
    EXPECT_TRUE(intersectRayBox({1, 1, 1}, {1, -1, 1}, floor, &t));
    EXPECT_FLOAT_EQ(t, 0.5f);
}

TEST(RayTests, RenderMeshAndLines) {
    // Each vertex is a position followed by one unrelated 7, so the reader has to step four floats
    // at a time.
    const float vertices[] = {0, 0, 0, 7, 0, 0, 1, 7, 1, 0, 0, 7};
    const auto mesh = std::make_shared<rendering::Mesh>(vertices, 3, 4, 0, -1, -1, 4);
    const auto [p0, p1] = down(0.2f, 0.2f);
    float t = 0;
    EXPECT_TRUE(intersectRayRenderMesh(p0, p1, mesh, &t));
    EXPECT_FLOAT_EQ(t, 0.5f);
    const auto lines = std::make_shared<rendering::Mesh>(vertices, 3, 4, 0, -1, -1, 1);
    EXPECT_FALSE(intersectRayRenderMesh(p0, p1, lines, &t));

    Vec2 point;
    EXPECT_TRUE(intersectLines2D({0, 0}, {1, 1}, {0, 1}, {1, 0}, &point));
    EXPECT_FLOAT_EQ(point.x, 0.5f);
    EXPECT_FLOAT_EQ(point.y, 0.5f);
    point = {9, 9};
    // The lines are parallel, so there is no crossing and the output keeps its old value.
    EXPECT_FALSE(intersectLines2D({0, 0}, {1, 1}, {0, 1}, {1, 2}, &point));
    EXPECT_EQ(point.x, 9);
}

/// A node showing floor squares at the given heights, each its own primitive of one mesh.
std::shared_ptr<Node> floors(const std::string& name, std::vector<float> heights) {
    std::vector<gltf::Primitive> primitives;
    // The order of the heights becomes the order of the primitives, which the pick test relies on
    // when it expects index 1.
    for (float y : heights) primitives.push_back(floorSquare(y));
    auto node = std::make_shared<Node>(name);
    node->setGltfNode(test::meshNode({meshOf(std::move(primitives))}, name));
    return node;
}

class PickingTest : public testing::Test {
protected:
    // Asks the whole scene with the precise triangle test. A miss is reported as -1, which no hit
    // can produce since fractions are not negative.
    float nearestHit(const Vec4& from, const Vec4& to) {
        float nearest = FLT_MAX;
        return scene.root->intersect(from, to, &nearest, true) ? nearest : -1;
    }

    Scenegraph scene;
    // From y = 3 to 0.5 the segment is 2.5 long, so a floor at height h is hit at (3 - h) / 2.5;
    // for example, 1.5 gives 0.6.
    const Vec4 high{0, 3, 0, 1};
    const Vec4 low{0, 0.5f, 0, 1};
};

TEST_F(PickingTest, CutHeightHidesWhatLiesAbove) {
    auto node = floors("floors", {2.8f, 1.5f});
    scene.addNode(node);
    EXPECT_FLOAT_EQ(nearestHit(high, low), 0.08f);

    node->setCutHeight(2.5f);
    // The floor at 2.8 is gone. The fraction still refers to the full segment: measured from the
    // cut at 2.5 it would be 0.5, not 0.6.
    EXPECT_FLOAT_EQ(nearestHit(high, low), 0.6f);
    EXPECT_FLOAT_EQ(node->pick(high, low).distance, 0.6f);
    // From below the cut upwards, the end moves onto the cut plane.
    EXPECT_FLOAT_EQ(nearestHit(low, high), 0.4f);

    // A segment wholly above the cut misses the node's whole subtree.
    node->setCutHeight(0.2f);
    auto child = floors("child", {1});
    scene.addNode(child, node);
    // Written directly to the child, so the parent keeps its cut at 0.2. The child alone is hit,
    // but from the root the parent turns the segment away before the child is asked.
    child->cutHeight = 5;
    EXPECT_TRUE(child->intersect(high, low, nullptr, true));
    EXPECT_EQ(nearestHit(high, low), -1);
}

TEST_F(PickingTest, NodesAreTestedInTheirOwnSpace) {
    auto node = floors("floors", {0});
    node->translate({5, 1, 0});
    node->rotate(90, {1, 0, 0});  // the floor now stands upright, facing -z
    scene.addNode(node);
    // The square now spans x from 4 to 6 and y from 0 to 2 in the plane z = 0, halfway along this
    // segment. The second segment passes at x = 0, outside it.
    EXPECT_FLOAT_EQ(nearestHit({5, 1, 2, 1}, {5, 1, -2, 1}), 0.5f);
    EXPECT_EQ(nearestHit({0, 1, 2, 1}, {0, 1, -2, 1}), -1);
}

TEST_F(PickingTest, CutSectionNodesAreNeverHit) {
    for (CutSectionRole role : {CutSectionRole::Solid, CutSectionRole::Cap}) {
        auto node = floors("solid", {2});
        node->cutSectionRole = role;
        scene.addNode(node);
        // An ordinary floor that would be hit at 0.8, so the miss shows that the role shuts out
        // the subtree too.
        scene.addNode(floors("below", {1}), node);
        EXPECT_EQ(nearestHit(high, low), -1);
        EXPECT_FALSE(node->pick(high, low).hit);
        // Both roles share one scene; the first node has to go before the second is tried.
        scene.removeNode(node);
    }
}

TEST_F(PickingTest, NearestIsLoweredOnlyByNearerHits) {
    scene.addNode(floors("floors", {2}));
    // The value passed in is a limit as well as an output. The floor lies at (3 - 2) / 2.5 = 0.4,
    // so a limit of 0.3 gives no hit and stays unchanged, while 0.5 is lowered to 0.4.
    float nearest = 0.3f;
    EXPECT_FALSE(scene.root->intersect(high, low, &nearest, true));
    EXPECT_EQ(nearest, 0.3f);
    nearest = 0.5f;
    EXPECT_TRUE(scene.root->intersect(high, low, &nearest, true));
    EXPECT_FLOAT_EQ(nearest, 0.4f);
    EXPECT_TRUE(scene.root->intersect(high, low, nullptr, true));

    // Without precision the box answers, also for a node without content of its own.
    auto group = std::make_shared<Node>("group");
    scene.addNode(group);
    scene.addNode(floors("far", {1}), group);
    nearest = FLT_MAX;
    EXPECT_TRUE(group->intersect({0, 3, 0.5f, 1}, {0, 0.5f, 0.5f, 1}, &nearest, false));
    EXPECT_FLOAT_EQ(nearest, 0.8f);
}

TEST_F(PickingTest, PickFindsTheNearestVisiblePrimitive) {
    auto node = floors("floors", {1, 2});
    scene.addNode(node);
    const auto result = scene.root->pick(high, low);
    ASSERT_TRUE(result.hit);
    EXPECT_FLOAT_EQ(result.distance, 0.4f);
    EXPECT_EQ(result.mesh, node->getGltfNode()->meshes[0]);
    // The result points into the mesh's own list of primitives, so the pointer is usable only
    // while that mesh and its list stay as they are.
    EXPECT_EQ(result.primitive, &result.mesh->primitives[1]);

    auto nearer = floors("nearer", {2.5f});
    scene.addNode(nearer, node);
    EXPECT_FLOAT_EQ(scene.root->pick(high, low).distance, 0.2f);
    nearer->ownVisible = false;
    nearer->markDirty();
    // The hidden state reaches pick through this update.
    scene.update(0);
    EXPECT_FLOAT_EQ(scene.root->pick(high, low).distance, 0.4f);
    EXPECT_FLOAT_EQ(nearestHit(high, low), 0.2f);  // hidden nodes are the caller's low filter
}

}  // namespace
}  // namespace kv::viewer::scenegraph
