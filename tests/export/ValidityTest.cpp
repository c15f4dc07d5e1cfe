/*
 * Writes exported files to disk and has outside programs judge them: a glTF validator for
 * conformity and Assimp for the geometry. The inputs range from an empty export through hand-made
 * vertex formats and a furnished room to sample models installed on the system. The pattern is to
 * build or load content, export it, save() it, pass the path to the validator and, for the room
 * and the models, compare Assimp's triangle count and bounding box with an expected result. Where
 * an outside tool or the models are not installed, the checks that need them are skipped.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <fstream>

#include "ExportedFile.h"
#include "ExternalChecks.h"
#include "foundation/File.h"
#include "models/gltf/GlTFParser.h"
#include "scene/Node.h"
#include "scene/Scenegraph.h"
#include "support/GltfBuilder.h"
#include "support/Matchers.h"
#include "support/Paths.h"

namespace kv::gltf {
namespace {

using test::boxMesh;
using test::floatAccessor;
using test::meshNode;
using test::pictureTexture;
using test::pngFile;
using SceneNode = viewer::scenegraph::Node;
using viewer::scenegraph::Scenegraph;

// Writes `bytes` to the test output folder and returns the path for the outside programs. The
// stream is a temporary, so it is flushed and closed at the end of the statement, before another
// program opens the file. Binary mode keeps line-end bytes unchanged on platforms that would
// translate them.
std::string save(const std::vector<uint8_t>& bytes, const std::string& name) {
    const std::string path = test::outputPath(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

/// Gives every primitive of `mesh` texture coordinates, so that its textures can be mapped.
void addTexcoords(Mesh& mesh) {
    // Each primitive must already have a POSITION attribute, since its count decides how many
    // coordinates are made; both attributes must have the same number of elements.
    for (Primitive& primitive : mesh.primitives) {
        std::vector<float> uv;
        for (int i = 0; i < primitive.attributes["POSITION"]->count; ++i) {
            // The two low bits of the index become u and v: vertices 0 to 3 get (0, 0), (1, 0),
            // (0, 1) and (1, 1), and vertex 4 starts again at (0, 0).
            uv.insert(uv.end(), {static_cast<float>(i & 1), static_cast<float>(i >> 1 & 1)});
        }
        primitive.attributes["TEXCOORD_0"] = floatAccessor(uv, 2);
    }
}

// Wraps the numbers as an Extra of type Array whose elements are Extras of type Float, keeping
// their order.
Extra floats(std::initializer_list<float> values) {
    Extra extra;
    extra.type = ExtraType::Array;
    for (float value : values) {
        Extra each;
        each.type = ExtraType::Float;
        each.floatValue = value;
        extra.arrayValue.push_back(each);
    }
    return extra;
}

/// A room with walls, shared and millimetre furniture, a lamp with lights, and materials of every
/// kind, some of whose numbers and names JSON cannot hold as they are.
struct FurnishedRoom {
    // Builds the whole scene once; the test then exports it with different settings. The furniture
    // is placed inside the walls, so the room's bounding box is the same with and without it, and
    // a wrongly placed or scaled piece shows up as a larger box.
    FurnishedRoom() {
        scene.addNode(floorplan);
        // A node without content directly below the scene root. The test exports the children of
        // that root, so this one is among the export's roots.
        scene.addNode(std::make_shared<SceneNode>("camera"));

        auto plaster = std::make_shared<Material>();
        plaster->name = "plaster";
        plaster->khrMaterialsCommon.emplace();
        plaster->khrMaterialsCommon->diffuse = {0.9f, 0.9f, 0.85f, 1};
        auto glass = std::make_shared<Material>();
        glass->name = "KV_GLASS";
        glass->khrMaterialsCommon.emplace();
        glass->khrMaterialsCommon->transparency = 0.3f;
        auto walls = std::make_shared<Mesh>();
        // Two walls along x and two along z, each 0.1 thick, enclose x from -3 to 3 and z from -2
        // to 2 at a height of 2.5. The first entry has to spell out the pair type, because the
        // type of the list is deduced from it and the other entries are bare braces.
        for (const auto& [low, high] :
             {std::pair<util::Vec3, util::Vec3>{{-3, 0, -2}, {3, 2.5f, -1.9f}},
              {{-3, 0, 1.9f}, {3, 2.5f, 2}},
              {{-3, 0, -2}, {-2.9f, 2.5f, 2}},
              {{2.9f, 0, -2}, {3, 2.5f, 2}}}) {
            // Takes the single primitive of each box, so walls, window and floor end up as six
            // primitives of one mesh.
            walls->primitives.push_back(boxMesh(low, high, plaster)->primitives[0]);
        }
        walls->primitives.push_back(boxMesh({-1, 1, -2}, {1, 2, -1.95f}, glass)->primitives[0]);
        // The floor as the viewer builds its geometry: interleaved, x and z turned.
        auto floor = std::make_shared<Material>();
        floor->name = "oak";
        floor->khrMaterialsCommon.emplace();
        floor->khrMaterialsCommon->diffuseTexture.texture = pictureTexture(pngFile(8, 8));
        // Eight floats per vertex: position, texture coordinates, normal. The second vertex is at
        // (-3, 0, 2) with coordinates (6, 0) and a normal pointing up. The coordinates grow by one
        // per unit of length, counted from the corner (3, 0, 2), so they run to 6 and 4. The six
        // indices make two triangles.
        walls->primitives.push_back(
            test::interleavedPrimitive({3,  0, 2,  0, 0, 0, 1, 0, -3, 0, 2,  6, 0, 0, 1, 0,
                                        -3, 0, -2, 6, 4, 0, 1, 0, 3,  0, -2, 0, 4, 0, 1, 0},
                                       {0, 2, 1, 0, 3, 2}, floor));
        walls->updateBoundingBox();  // as whoever makes a mesh does before sharing it
        auto wallNode = std::make_shared<SceneNode>("walls");
        wallNode->setGltfNode(meshNode({walls}, "walls"));
        wallNode->extras["kv_wall_normal"] = floats({0, 0, 1});
        scene.addNode(wallNode, floorplan);

        scene.addNode(furniture, floorplan);
        auto wood = std::make_shared<Material>();
        wood->name = "wood";
        wood->pbrMetallicRoughness.emplace();
        wood->pbrMetallicRoughness->baseColorTexture.texture = pictureTexture(pngFile(16, 16));
        wood->pbrMetallicRoughness->baseColorTexture.scale = {2, 2};
        // JSON has no way to write NaN, so the exporter cannot copy this factor as it is; the
        // validator must still accept the file.
        wood->pbrMetallicRoughness->roughnessFactor = std::nanf("");
        auto tableTop = boxMesh({-0.6f, 0.7f, -0.4f}, {0.6f, 0.75f, 0.4f}, wood);
        addTexcoords(*tableTop);
        const auto table = meshNode({tableTop}, "table");
        // The three items show the same content node, at x = -1.5, 0 and 1.5.
        for (int i = 0; i < 3; ++i) {
            auto item = std::make_shared<SceneNode>("table");
            item->setGltfNode(table);
            item->translate({-1.5f + 1.5f * static_cast<float>(i), 0, 0});
            item->extras["kv_level"].type = ExtraType::Int;
            // The byte E4 followed by a space is not valid UTF-8, whereas C3 A4 is. A string with
            // both cannot go into JSON unchanged.
            item->extras["kv_name"].stringValue = "Tisch \xE4 \xC3\xA4";  // Latin-1, then UTF-8
            scene.addNode(item, furniture);
        }

        // A chair modelled in millimetres, scaled to metres by its node.
        auto chairModel = meshNode({boxMesh({2000, 0, 1000}, {2450, 900, 1450})}, "chair");
        // Brings the box to (2, 0, 1) up to (2.45, 0.9, 1.45), inside the room. The matrix is on a
        // child of the content's root, so it has to be applied further down the tree; if it were
        // lost, the exported box would reach 2450 in x.
        chairModel->matrix = util::Mat4::scaling({0.001f, 0.001f, 0.001f});
        auto chairRoot = std::make_shared<Node>();
        chairRoot->children = {chairModel};
        auto chair = std::make_shared<SceneNode>("chair");
        chair->setGltfNode(chairRoot);
        scene.addNode(chair, furniture);

        auto shade = std::make_shared<Material>();
        shade->pbrMetallicRoughness.emplace();
        shade->emissiveFactor = {1, 0.9f, 0.7f};
        shade->emissiveTexture.texture = pictureTexture(pngFile(4, 4), true);
        // Several extensions here are created and left at their defaults, so the file also has to
        // be valid when an extension has nothing set.
        shade->khrMaterialsIor.emplace();
        shade->khrMaterialsTransmission.emplace();
        shade->khrMaterialsTransmission->transmissionFactor = 0.5f;
        shade->khrMaterialsSpecular.emplace();
        shade->khrMaterialsVolume.emplace();
        shade->khrMaterialsVolume->thicknessFactor = 0.01f;
        shade->khrMaterialsClearcoat.emplace();
        shade->khrMaterialsClearcoat->clearcoatFactor = 0.5f;
        shade->khrMaterialsSheen.emplace();
        shade->khrMaterialsSheen->sheenColorFactor = {0.2f, 0.2f, 0.2f};
        shade->extras["kv_id"].stringValue = "rs-42";
        auto bulb = boxMesh({-0.1f, 2, -0.1f}, {0.1f, 2.2f, 0.1f}, shade);
        addTexcoords(*bulb);
        auto lamp = meshNode({bulb}, "lamp");
        auto light = std::make_shared<Node>();
        light->light = std::make_shared<KHRLightPunctual>();
        light->light->type = LightType::Spot;
        light->light->range = 5;
        // Infinity, like NaN, has no JSON form.
        light->light->intensity = std::numeric_limits<float>::infinity();
        light->matrix = util::Mat4::translation({0, 2, 0});
        lamp->children = {light};
        auto lampItem = std::make_shared<SceneNode>("lamp");
        lampItem->setGltfNode(lamp);
        scene.addNode(lampItem, furniture);
        scene.update(0);
    }

    Scenegraph scene;
    std::shared_ptr<SceneNode> floorplan = std::make_shared<SceneNode>("floorplan");
    std::shared_ptr<SceneNode> furniture = std::make_shared<SceneNode>("furniture");
};

TEST(Validity, AnEmptyExportPassesTheValidator) {
    // No roots at all: the result must still be a complete, valid file.
    const auto path = save(GLTFExport({}), "empty.glb");
    const auto report = test::validateGltf(path);
    // `report` may be empty when the tool is missing, so this guard has to come before it is
    // dereferenced.
    KV_SKIP_UNLESS_INSTALLED(report, "The glTF validator");
    EXPECT_EQ(report->errors, 0) << report->text;
}

/// An accessor of `count` elements of `type` over `bytes`, of `componentType`.
std::shared_ptr<Accessor> rawAccessor(std::vector<uint8_t> bytes, int componentType,
                                      AccessorType type, int count, bool normalized) {
    // Starts from a float accessor to get a linked accessor, buffer view and buffer, then replaces
    // what describes the data. The length is taken from the buffer because `bytes` has been moved
    // from by then. The byte stride is left alone; callers with padded elements set it themselves.
    auto accessor = floatAccessor({0}, 1);
    accessor->bufferView->buffer->data = std::move(bytes);
    accessor->bufferView->byteLength = static_cast<int>(accessor->bufferView->buffer->data.size());
    accessor->componentType = componentType;
    accessor->type = type;
    accessor->count = count;
    accessor->normalized = normalized;
    return accessor;
}

TEST(Validity, AttributesAreWrittenOnlyInFormatsThatGltfTwoAllows) {
    // A box of eight corners with what real files bring along: glTF 1.0 skin attributes, colours
    // as normalized bytes, as bytes that do not say so and as tightly packed RGB bytes, which
    // vertex data cannot take, and an application's own attribute.
    auto box = boxMesh({0, 0, 0}, {1, 1, 1});
    Primitive& primitive = box->primitives[0];
    // Eight vertices of four bytes. The RGB attribute below reads the same bytes with three per
    // vertex, so its elements do not start at multiples of four, as glTF 2.0 demands of vertex
    // data.
    const std::vector<uint8_t> bytes(8 * 4, 255);
    primitive.attributes["JOINT"] = rawAccessor(bytes, kUnsignedByte, AccessorType::VEC4, 8, false);
    primitive.attributes["WEIGHT"] = floatAccessor(std::vector<float>(8 * 4, 0.25f), 4);
    primitive.attributes["COLOR_0"] =
        rawAccessor(bytes, kUnsignedByte, AccessorType::VEC4, 8, true);
    primitive.attributes["COLOR_1"] =
        rawAccessor(bytes, kUnsignedByte, AccessorType::VEC4, 8, false);
    primitive.attributes["COLOR_2"] =
        rawAccessor(bytes, kUnsignedByte, AccessorType::VEC3, 8, true);
    // glTF 2.0 requires names of application-specific attributes to start with an underscore; this
    // one must be kept.
    primitive.attributes["_ID"] = floatAccessor(std::vector<float>(8, 1), 1);

    // Quantized: positions as unsigned shorts, normals as normalized bytes, texture coordinates as
    // unsigned shorts, all of which need KHR_mesh_quantization.
    auto quantized = boxMesh({0, 0, 0}, {1, 1, 1});
    Primitive& small = quantized->primitives[0];
    std::vector<uint8_t> positions;
    std::vector<uint8_t> normals;
    std::vector<uint8_t> uv;
    for (int corner = 0; corner < 8; ++corner) {
        for (int axis = 0; axis < 3; ++axis) {
            // A little-endian unsigned short with the corner's bit in its high byte, so each
            // coordinate is 0 or 256. Corner 5, binary 101, is at (256, 0, 256).
            positions.insert(positions.end(), {0, static_cast<uint8_t>(corner >> axis & 1)});
            // A normalized signed byte of 127 stands for 1, so each corner has the unit normal (0,
            // 1, 0).
            normals.push_back(axis == 1 ? 127 : 0);
        }
        normals.push_back(0);  // each element of a byte VEC3 is padded to four bytes
        // Three shorts take six bytes; two more bring the element to the stride of 8 set below.
        positions.insert(positions.end(), {0, 0});
        // Two shorts: u is the corner's lowest bit and v is 0. Four bytes are aligned already, so
        // this attribute needs no stride.
        uv.insert(uv.end(), {static_cast<uint8_t>(corner & 1), 0, 0, 0});
    }
    small.attributes["POSITION"] =
        rawAccessor(positions, kUnsignedShort, AccessorType::VEC3, 8, false);
    small.attributes["POSITION"]->byteStride = 8;
    small.attributes["NORMAL"] = rawAccessor(normals, kByte, AccessorType::VEC3, 8, true);
    small.attributes["NORMAL"]->byteStride = 4;
    small.attributes["TEXCOORD_0"] = rawAccessor(uv, kUnsignedShort, AccessorType::VEC2, 8, false);

    // The first pass shows that the plain box does not make the file require the extension, the
    // second that the quantized mesh does.
    for (const bool withQuantized : {false, true}) {
        std::vector<std::shared_ptr<Mesh>> meshes{box};
        if (withQuantized) meshes.push_back(quantized);
        GLTFExportSettings settings;
        settings.useDefaultMaterial = true;
        const test::ExportedFile file = test::exportMeshes(meshes, settings);
        const auto path = save(file.bytes, withQuantized ? "quantized.glb" : "attributes.glb");
        SCOPED_TRACE(path);
        // The box is the first mesh in both passes, so the same names are expected each time.
        const rapidjson::Value& attributes = file["meshes"][0]["primitives"][0]["attributes"];
        std::vector<std::string> names;
        for (const auto& member : attributes.GetObject())
            names.emplace_back(member.name.GetString());
        // ElementsAre checks the order too: the names come in byte order, where the underscore
        // sorts after capital letters.
        EXPECT_THAT(names, ::testing::ElementsAre("COLOR_0", "POSITION", "_ID"))
            << "JOINT, WEIGHT and a colour of plain bytes are left out";
        EXPECT_NE(
            file.text("accessors", attributes["COLOR_0"].GetInt()).find(R"("normalized":true)"),
            std::string::npos);
        // Without quantized data the list of required extensions must be absent, which reads as
        // null here.
        const std::string required = withQuantized ? R"(["KHR_mesh_quantization"])" : "null";
        EXPECT_EQ(test::jsonText(file["extensionsRequired"]), required);

        const auto report = test::validateGltf(path);
        KV_SKIP_UNLESS_INSTALLED(report, "The glTF validator");
        EXPECT_EQ(report->errors, 0) << report->text;
    }
}

TEST(Validity, AFurnishedRoomPassesTheValidatorAndAssimpReadsTheSameGeometry) {
    FurnishedRoom room;
    for (const bool withFurniture : {true, false}) {
        for (const bool downscale : {false, true}) {
            GLTFExportSettings settings;
            settings.writeNames = true;
            settings.downscaleImages = downscale;
            settings.useDefaultMaterial = true;
            settings.writeSpecular = true;
            settings.roots = room.scene.root->getChildren();
            // The furniture is not one of the roots but lies below `floorplan`, so the exclusion
            // has to work on nested nodes.
            if (!withFurniture) settings.excludedNodes = {room.furniture};
            // Gives each combination its own file, from "room.glb" to "room-empty-small.glb", so
            // that a later pass does not overwrite an earlier one.
            const std::string name = std::string("room") + (withFurniture ? "" : "-empty") +
                                     (downscale ? "-small" : "") + ".glb";
            const auto path = save(GLTFExport(settings), name);
            SCOPED_TRACE(path);

            const auto validated = test::validateGltf(path);
            KV_SKIP_UNLESS_INSTALLED(validated, "The glTF validator");
            EXPECT_EQ(validated->errors, 0) << validated->text;
            {
                const auto report = test::readWithAssimp(path);
                KV_SKIP_UNLESS_INSTALLED(report, "assimp");
                ASSERT_TRUE(report->read) << report->text;
                // Walls and floor, then three tables, the chair and the lamp, each a box.
                EXPECT_EQ(report->triangles, 5 * 12 + 2 + (withFurniture ? 5 * 12 : 0));
                // The expected box comes from the scenegraph. By the numbers above, it runs from
                // (-3, 0, -2) to (3, 2.5, 2) in both cases.
                const auto expected =
                    withFurniture ? room.scene.getBoundingBox(room.floorplan)
                                  : room.floorplan->findChild("walls")->getBoundingBox(true);
                EXPECT_THAT(report->box.min, test::IsNear(expected.min, 1e-5f));
                EXPECT_THAT(report->box.max, test::IsNear(expected.max, 1e-5f));
            }
        }
    }
}

TEST(Validity, RealModelsReadByOurReaderExportAsTheSameGeometry) {
    const std::string folder = "/usr/share/assimp/models/glTF2/";
    for (const std::string name : {"BoxTextured-glTF-Binary/BoxTextured.glb",
                                   "2CylinderEngine-glTF-Binary/2CylinderEngine.glb"}) {
        SCOPED_TRACE(name);
        const auto file = util::readFile(folder + name);
        if (!file) GTEST_SKIP() << "assimp-testmodels is not installed";
        GlTFParser parser;
        const auto document =
            parser.parseBinary(std::vector<uint8_t>(file->begin(), file->end()), nullptr);
        ASSERT_TRUE(document && document->scene);

        GLTFExportSettings settings;
        // Each root of the document becomes the content of its own scene node, and these nodes are
        // the roots of the export.
        for (const auto& root : document->scene->nodes) {
            auto node = std::make_shared<SceneNode>(root->name);
            node->setGltfNode(root);
            settings.roots.push_back(node);
        }
        // Keeps the part after the last slash, so the first model is saved as
        // "real-BoxTextured.glb".
        const auto path =
            save(GLTFExport(settings), std::string("real-") + name.substr(name.rfind('/') + 1));
        const auto report = test::validateGltf(path);
        KV_SKIP_UNLESS_INSTALLED(report, "The glTF validator");
        EXPECT_EQ(report->errors, 0) << report->text;
        // Assimp reads the installed model directly as well as the exported copy, so geometry that
        // our own parser lost or changed would show up as a difference.
        const auto original = test::readWithAssimp(folder + name);
        const auto exported = test::readWithAssimp(path);
        KV_SKIP_UNLESS_INSTALLED(original, "assimp");
        ASSERT_TRUE(original->read && exported->read) << exported->text;
        EXPECT_EQ(exported->triangles, original->triangles);
        EXPECT_THAT(exported->box.min, test::IsNear(original->box.min, 1e-3f));
        EXPECT_THAT(exported->box.max, test::IsNear(original->box.max, 1e-3f));
    }
}

}  // namespace
}  // namespace kv::gltf
