/*
 * Reads one small home from its JSON and its KVML text and requires both readers to produce the
 * same records. The expectSame helpers take the JSON record first and work down from walls, areas,
 * objects, labels and cameras to their nested parts. One test compares the two results with each
 * other, a second holds both against fixed values, and a third repeats the reading through files.
 * The size checks come before the loops because the records are paired by index.
 */
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "documents/JsonProjectReader.h"
#include "documents/KvmlReader.h"
#include "foundation/File.h"
#include "support/Matchers.h"
#include "support/Paths.h"
#include "support/SmallHome.h"

namespace kv::engine {
namespace {

using test::IsNear;
using testing::ElementsAre;
using testing::Pair;

// Allowed difference for most coordinates and measures. Texts, flags, colours and ids are compared
// exactly.
constexpr float kTolerance = 1e-5f;

void expectSameDecor(const model::WallDecor& json, const model::WallDecor& kvml) {
    EXPECT_EQ(json.assetId, kvml.assetId);
    EXPECT_EQ(json.color, kvml.color);
    EXPECT_EQ(json.hasTexture, kvml.hasTexture);
    EXPECT_NEAR(json.tlx, kvml.tlx, kTolerance);
    EXPECT_NEAR(json.tly, kvml.tly, kTolerance);
    EXPECT_NEAR(json.brx, kvml.brx, kTolerance);
    EXPECT_NEAR(json.bry, kvml.bry, kTolerance);
    EXPECT_EQ(json.src, kvml.src);
    EXPECT_EQ(json.fit, kvml.fit);
}

/// Everything but the index, which only JSON designs number, and the plan point of an opening,
/// which the markup gives and JSON leaves to the wall geometry.
void expectSameObject(const model::Object& json, const model::Object& kvml) {
    EXPECT_EQ(json.type, kvml.type);
    // The height is checked for every object, openings included; the x and y of an opening are
    // left out below.
    EXPECT_NEAR(json.position.z, kvml.position.z, kTolerance);
    if (!dynamic_cast<const model::Opening*>(&json)) {
        EXPECT_THAT(json.position, IsNear(kvml.position, kTolerance));
    }
    EXPECT_THAT(json.size, IsNear(kvml.size, kTolerance));
    EXPECT_THAT(json.rotation, IsNear(kvml.rotation, kTolerance));
    EXPECT_THAT(json.mirror, IsNear(kvml.mirror, kTolerance));
    EXPECT_EQ(json.frameColor, kvml.frameColor);
    EXPECT_EQ(json.doorColor, kvml.doorColor);
    EXPECT_EQ(json.materials, kvml.materials);
    EXPECT_EQ(json.features, kvml.features);
    EXPECT_EQ(json.assetId, kvml.assetId);
    // The negations turn both lights into plain booleans, so the check demands that both are
    // present or both absent. It also makes the access to kvml.light below valid.
    ASSERT_EQ(!json.light, !kvml.light);
    if (json.light) {
        EXPECT_EQ(json.light->on, kvml.light->on);
        EXPECT_EQ(json.light->watt, kvml.light->watt);
        // Both colours must exist before toVec4 is called on them.
        ASSERT_TRUE(json.light->color && kvml.light->color);
        EXPECT_THAT(json.light->color->toVec4(), IsNear(kvml.light->color->toVec4()));
    }
    // The cast gives null for an object that is not an opening. Comparing the two results also
    // catches one reader making an opening where the other makes a plain object.
    const auto* jsonOpening = dynamic_cast<const model::Opening*>(&json);
    const auto* kvmlOpening = dynamic_cast<const model::Opening*>(&kvml);
    ASSERT_EQ(!jsonOpening, !kvmlOpening);
    if (jsonOpening) {
        EXPECT_NEAR(jsonOpening->t, kvmlOpening->t, kTolerance);
        EXPECT_EQ(jsonOpening->thresholdAssetId, kvmlOpening->thresholdAssetId);
        EXPECT_EQ(jsonOpening->thresholdColor, kvmlOpening->thresholdColor);
    }
}

void expectSameWall(const model::Wall& json, const model::Wall& kvml) {
    EXPECT_THAT(json.a, IsNear(kvml.a, kTolerance));
    EXPECT_THAT(json.b, IsNear(kvml.b, kTolerance));
    EXPECT_EQ(json.curved, kvml.curved);
    // Compared for straight walls as well, so both readers must leave the same value there when
    // curved is false.
    EXPECT_THAT(json.c, IsNear(kvml.c, kTolerance));
    EXPECT_NEAR(json.heightA, kvml.heightA, kTolerance);
    EXPECT_NEAR(json.heightB, kvml.heightB, kTolerance);
    EXPECT_NEAR(json.balance, kvml.balance, kTolerance);
    EXPECT_NEAR(json.thickness, kvml.thickness, kTolerance);
    expectSameDecor(json.left, kvml.left);
    expectSameDecor(json.right, kvml.right);
    // A failed ASSERT returns from this helper only, which keeps the loop within both lists, while
    // the calling test goes on to the next wall.
    ASSERT_EQ(json.openings.size(), kvml.openings.size());
    for (size_t i = 0; i < json.openings.size(); ++i) {
        // The openings are held by pointer, and expectSameObject finds out their real type itself.
        expectSameObject(*json.openings[i], *kvml.openings[i]);
    }
}

void expectSameArea(const model::Area& json, const model::Area& kvml) {
    EXPECT_EQ(json.name, kvml.name);
    EXPECT_EQ(json.type, kvml.type);
    EXPECT_EQ(json.color, kvml.color);
    EXPECT_EQ(json.assetId, kvml.assetId);
    EXPECT_EQ(json.ceilingColor, kvml.ceilingColor);
    EXPECT_EQ(json.ceilingAssetId, kvml.ceilingAssetId);
    EXPECT_EQ(json.ceilingEnabled, kvml.ceilingEnabled);
    EXPECT_EQ(json.rotation, kvml.rotation);
    EXPECT_EQ(json.layer, kvml.layer);
    EXPECT_EQ(json.isCutout, kvml.isCutout);
    EXPECT_EQ(json.hideIn3D, kvml.hideIn3D);
    EXPECT_NEAR(json.thickness, kvml.thickness, kTolerance);
    EXPECT_NEAR(json.nameX, kvml.nameX, kTolerance);
    EXPECT_NEAR(json.nameY, kvml.nameY, kTolerance);
    EXPECT_NEAR(json.sx, kvml.sx, kTolerance);
    EXPECT_NEAR(json.sy, kvml.sy, kTolerance);
    EXPECT_NEAR(json.tx, kvml.tx, kTolerance);
    EXPECT_NEAR(json.ty, kvml.ty, kTolerance);
    // The outlines must agree in length and in starting point, since a rotated but otherwise equal
    // outline would fail point by point.
    ASSERT_EQ(json.points.size(), kvml.points.size());
    for (size_t i = 0; i < json.points.size(); ++i) {
        EXPECT_THAT(json.points[i].point, IsNear(kvml.points[i].point, kTolerance)) << i;
        EXPECT_THAT(json.points[i].next, IsNear(kvml.points[i].next, kTolerance)) << i;
        // The control point is compared next whether or not the edge is curved.
        EXPECT_EQ(json.points[i].curved, kvml.points[i].curved) << i;
        EXPECT_THAT(json.points[i].control, IsNear(kvml.points[i].control, kTolerance)) << i;
    }
}

// Covers fromArea too, so a label derived from a room must be marked as such by both readers.
void expectSameLabel(const model::Label& json, const model::Label& kvml) {
    EXPECT_THAT(json.position, IsNear(kvml.position, kTolerance));
    EXPECT_EQ(json.text, kvml.text);
    EXPECT_EQ(json.fontFamily, kvml.fontFamily);
    EXPECT_EQ(json.fontSize, kvml.fontSize);
    EXPECT_EQ(json.fontColor, kvml.fontColor);
    EXPECT_EQ(json.align, kvml.align);
    EXPECT_EQ(json.rotation, kvml.rotation);
    EXPECT_EQ(json.bold, kvml.bold);
    EXPECT_EQ(json.italic, kvml.italic);
    EXPECT_EQ(json.fromArea, kvml.fromArea);
}

void expectSameCamera(const model::Camera& json, const model::Camera& kvml) {
    EXPECT_EQ(json.name, kvml.name);
    EXPECT_EQ(json.id, kvml.id);
    EXPECT_EQ(json.fov, kvml.fov);
    EXPECT_EQ(json.ortho, kvml.ortho);
    EXPECT_NEAR(json.orthoHeight, kvml.orthoHeight, kTolerance);
    EXPECT_THAT(json.position, IsNear(kvml.position, kTolerance));
    EXPECT_THAT(json.direction, IsNear(kvml.direction, kTolerance));
    EXPECT_THAT(json.up, IsNear(kvml.up, kTolerance));
    EXPECT_EQ(json.typeName, kvml.typeName);
    // Environment, backplate and sun are required on both sides, not merely equal in being absent.
    // Each check guards the accesses that follow it.
    ASSERT_TRUE(json.environment && kvml.environment);
    ASSERT_TRUE(json.environment->backplate && kvml.environment->backplate);
    EXPECT_EQ(json.environment->backplate->url, kvml.environment->backplate->url);
    EXPECT_EQ(json.environment->backplate->type, kvml.environment->backplate->type);
    ASSERT_TRUE(json.environment->sun && kvml.environment->sun);
    EXPECT_EQ(json.environment->sun->night, kvml.environment->sun->night);
    EXPECT_EQ(json.environment->sun->intensity, kvml.environment->sun->intensity);
    EXPECT_THAT(json.environment->sun->direction,
                IsNear(kvml.environment->sun->direction, kTolerance));
}

// Goes from the project through its single floor to its single design, checking the counts at
// every level before indexing.
TEST(BothFormats, OneHomeReadsIntoEqualRecords) {
    const auto json = projectFromJson(test::smallHomeJson());
    const auto kvml = projectFromXml(test::smallHomeKvml());
    ASSERT_TRUE(kvml);
    EXPECT_EQ(json->name, kvml->name);
    ASSERT_EQ(json->floors.size(), 1u);
    ASSERT_EQ(kvml->floors.size(), 1u);
    const Floor& jsonFloor = json->floors[0];
    const Floor& kvmlFloor = kvml->floors[0];
    EXPECT_EQ(jsonFloor.id, kvmlFloor.id);
    EXPECT_EQ(jsonFloor.name, kvmlFloor.name);
    EXPECT_NEAR(jsonFloor.height, kvmlFloor.height, kTolerance);
    ASSERT_EQ(jsonFloor.designs.size(), 1u);
    ASSERT_EQ(kvmlFloor.designs.size(), 1u);
    const model::Design& j = *jsonFloor.designs[0];
    const model::Design& k = *kvmlFloor.designs[0];
    EXPECT_EQ(j.id, k.id);
    EXPECT_EQ(j.name, k.name);
    EXPECT_EQ(j.showCeilings3D, k.showCeilings3D);

    // The expected count is a literal, so two readers that both drop the walls cannot pass by
    // agreeing on an empty list.
    ASSERT_EQ(j.walls.size(), 4u);
    ASSERT_EQ(k.walls.size(), 4u);
    for (size_t i = 0; i < j.walls.size(); ++i) {
        // Adds the index to failures reported inside the helper, whose own messages do not name
        // the wall.
        SCOPED_TRACE(i);
        expectSameWall(*j.walls[i], *k.walls[i]);
    }
    ASSERT_EQ(j.areas.size(), 2u);
    ASSERT_EQ(k.areas.size(), 2u);
    for (size_t i = 0; i < j.areas.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameArea(*j.areas[i], *k.areas[i]);
    }
    ASSERT_EQ(j.objects.size(), 4u);
    ASSERT_EQ(k.objects.size(), 4u);
    for (size_t i = 0; i < j.objects.size(); ++i) {
        SCOPED_TRACE(i);
        // The two openings pass through here a second time, since the design lists them among its
        // objects as well as under their walls.
        expectSameObject(*j.objects[i], *k.objects[i]);
    }
    ASSERT_EQ(j.labels.size(), 2u);
    ASSERT_EQ(k.labels.size(), 2u);
    for (size_t i = 0; i < j.labels.size(); ++i) {
        SCOPED_TRACE(i);
        expectSameLabel(*j.labels[i], *k.labels[i]);
    }
    ASSERT_EQ(j.cameras.size(), 1u);
    ASSERT_EQ(k.cameras.size(), 1u);
    // The camera is reached through the design here, unlike in the single design document of the
    // last test, which has none.
    expectSameCamera(*j.cameras[0], *k.cameras[0]);
}

TEST(BothFormats, TheHomeHoldsWhatItsTextSays) {
    // Hand-worked values, so that both readers agreeing on a wrong reading would still fail.
    for (const auto& project :
         {projectFromJson(test::smallHomeJson()), projectFromXml(test::smallHomeKvml())}) {
        // Both projects go through the same checks, so a failure here does not say by itself which
        // format it came from.
        ASSERT_TRUE(project);
        const model::Design& design = *project->firstDesign();
        EXPECT_NEAR(project->floors[0].height, 2.7f, kTolerance);
        const model::Wall& first = *design.walls[0];
        EXPECT_THAT(first.b, IsNear(kv::util::Vec3(4, 0, 0)));
        EXPECT_NEAR(first.heightA, 2.5f, kTolerance);
        EXPECT_NEAR(first.thickness, 0.2f, kTolerance);
        EXPECT_TRUE(design.walls[2]->curved);
        EXPECT_THAT(design.walls[2]->c, IsNear(kv::util::Vec3(2, 3.6f, 0)));
        EXPECT_EQ(first.right.fit, "tile-both");
        EXPECT_NEAR(first.right.brx, 1.5f, kTolerance);

        // Each opening is the very object that the design's objects hold.
        ASSERT_EQ(first.openings.size(), 1u);
        ASSERT_EQ(design.walls[1]->openings.size(), 1u);
        // Compares pointers, not contents: a copy with equal values would fail. The first two
        // objects are the openings of the first and second wall, in that order.
        EXPECT_EQ(design.objects[0], first.openings[0]);
        EXPECT_EQ(design.objects[1], design.walls[1]->openings[0]);
        EXPECT_NEAR(design.walls[1]->openings[0]->t, 0.25f, kTolerance);
        // Near 90 neighbouring floats lie about 0.0000076 apart, so the usual tolerance would
        // leave room for a single step of rounding.
        EXPECT_NEAR(design.walls[1]->openings[0]->rotation.z, 90, 1e-4f);

        EXPECT_EQ(design.objects[2]->assetId, "5678");
        EXPECT_EQ(design.objects[3]->assetId, "9012");
        // Requires this one feature and no other.
        EXPECT_THAT(design.objects[3]->features, ElementsAre(Pair("intiaro_id", "lamp-17")));
        EXPECT_NEAR(design.areas[0]->sx, 0.5f, kTolerance);
        EXPECT_NEAR(design.areas[1]->thickness, 0.45f, kTolerance);

        // The room's centroid is (2, 1.5); the label sits 0.1 right of it and 0.2 below.
        EXPECT_THAT(design.labels[0]->position, IsNear(kv::util::Vec3(2.1f, 1.3f, 0)));
        EXPECT_TRUE(design.labels[0]->fromArea);
        EXPECT_EQ(design.labels[1]->fontSize, 14);
        const model::Sun& sun = *design.cameras[0]->environment->sun;
        // A unit vector: 0.5625 + 0.1875 + 0.25 = 1. It rises 30 degrees above the plan, since the
        // sine of 30 degrees is 0.5, and is turned 30 degrees from the x axis towards negative y.
        EXPECT_THAT(sun.direction, IsNear(kv::util::Vec3(0.75f, -0.4330127f, 0.5f)));
    }
}

TEST(BothFormats, FilesReadAsTheirText) {
    const std::string json = test::outputPath("small-home.json");
    const std::string kvml = test::outputPath("small-home.kvml");
    // The files must be written before they are read, and a failed write ends the test here
    // instead of showing up as a reader error.
    ASSERT_TRUE(kv::util::writeFile(json, test::smallHomeJson()));
    ASSERT_TRUE(kv::util::writeFile(kvml, test::smallHomeKvml()));

    JsonError error;
    const auto fromJson = projectFromJsonFile(json, &error);
    // The error object converts to true when something went wrong, so false means a clean read.
    EXPECT_FALSE(error);
    const auto fromKvml = projectFromXmlFile(kvml);
    ASSERT_TRUE(fromKvml);
    // The raw pointers only borrow the projects, which fromJson and fromKvml keep alive beyond the
    // loop.
    for (const Kvml* project : {fromJson.get(), fromKvml.get()}) {
        // Looks the design up by its id, 7, and not by its position.
        const auto design = project->findDesign(7);
        ASSERT_TRUE(design);
        EXPECT_EQ(design->walls.size(), 4u);
        EXPECT_EQ(design->objects.size(), 4u);
    }
    // A design document of its own: the first design of the project's text.
    const auto project = kv::util::parseJson(test::smallHomeJson());
    // A reference into project, which must therefore stay alive until the text has been written
    // out.
    const auto& designText = project["floors"][0]["designs"][0];
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // Replays the design's values into the writer, which leaves the subtree in the buffer as a
    // complete JSON document without the floor and project around it.
    designText.Accept(writer);
    const std::string designPath = test::outputPath("small-home-design.json");
    ASSERT_TRUE(kv::util::writeFile(designPath, buffer.GetString()));
    // Reads a document whose root is the design itself, so nothing stored on the floor can reach
    // it.
    const auto design = designFromJsonFile(designPath);
    EXPECT_EQ(design->name, "Furnished");
    EXPECT_EQ(design->walls.size(), 4u);
    EXPECT_TRUE(design->cameras.empty());  // cameras belong to floors
}

}  // namespace
}  // namespace kv::engine
