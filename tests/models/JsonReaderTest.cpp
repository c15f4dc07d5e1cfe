/*
 * Feeds small JSON texts through GlTFParser and checks the document that comes out, for both the
 * array layout of glTF 2.0 and the keyed-object layout of glTF 1.0. Cases go through read(), which
 * turns a null result into a test failure plus an empty document, or through material(), which
 * wraps one material in a document and returns a copy of what was parsed. Much of what is pinned
 * here is how odd input ends: wrong JSON types, dangling references and absent members lead to
 * defaults or null pointers, not to a failed parse. Objects refer to each other by shared pointer,
 * so many checks compare pointers to show that two paths reach the same object.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "models/gltf/GlTFParser.h"
#include "support/LogCapture.h"

namespace kv::gltf {
namespace {

using ::testing::ElementsAre;

// The failed expectation does not stop the test, so an empty document stands in for null and the
// caller can go on dereferencing. A later at() on one of its maps then throws, which gtest reports
// as a further failure.
std::shared_ptr<GlTF> read(const std::string& json) {
    auto document = GlTFParser().parse(json);
    EXPECT_TRUE(document) << json;
    return document ? document : std::make_shared<GlTF>();
}

// Returns the keys in the map's own iteration order, so a caller can check the order as well as
// the set. The mapped pointers are not touched and may be null.
std::vector<std::string> ids(const IdMap<Buffer>& map) {
    std::vector<std::string> result;
    for (const auto& [id, object] : map) result.push_back(id);
    return result;
}

TEST(JsonReader, ChoosesTheVersionFromTheAsset) {
    struct Case {
        const char* asset;
        int major;
    };
    // Only the version "1.0" selects the old layout here. The bare "1" and an absent asset are
    // both read as version 2.
    const Case cases[] = {{R"("asset": {"version": "2.0"},)", 2},
                          {R"("asset": {"version": "1.0"},)", 1},
                          {R"("asset": {"version": "1"},)", 2},
                          {"", 2}};
    for (const Case& c : cases) {
        GlTFParser parser;
        // Buffers are given as a keyed object and images as an array, so one document carries both
        // layouts. The chosen version decides which of the two is read; the container of the other
        // shape is skipped without failing the parse.
        const std::string json =
            std::string("{") + c.asset + R"("buffers": {"body": {}}, "images": [{}]})";
        // The parser has to be a named object here because majorVersion is read from it after
        // parse() has run.
        const auto document = parser.parse(json);
        EXPECT_EQ(parser.majorVersion, c.major) << c.asset;
        EXPECT_EQ(document->buffers.count("body"), c.major == 1 ? 1u : 0u) << c.asset;
        EXPECT_EQ(document->images.count("0"), c.major == 1 ? 0u : 1u) << c.asset;
    }
    // Text that is not JSON still gives a document, an empty one, so the result can be
    // dereferenced.
    EXPECT_TRUE(GlTFParser().parse("not json")->buffers.empty());
}

TEST(JsonReader, AssetMembers) {
    // Places the value into the asset as raw JSON text, so a string needs its own quotes. Just the
    // JSON literal true sets the flag; the string "true" does not.
    const auto premultiplied = [](const char* value) {
        return read(std::string(R"({"asset": {"premultipliedAlpha": )") + value + "}}")
            ->premultipliedAlpha;
    };
    EXPECT_TRUE(premultiplied("true"));
    EXPECT_FALSE(premultiplied("false"));
    EXPECT_FALSE(premultiplied("0"));
    EXPECT_FALSE(premultiplied("\"true\""));
    // The number 3 among the extension names is dropped and its neighbours keep their order.
    const auto document = read(
        R"({"asset": {"version": "2.0", "generator": "g", "copyright": "c"},
            "extensionsUsed": ["A", 3, "B"]})");
    EXPECT_EQ(document->generator, "g");
    EXPECT_EQ(document->copyright, "c");
    EXPECT_THAT(document->extensionsUsed, ElementsAre("A", "B"));
}

TEST(JsonReader, IdsAndReferences) {
    // Eleven buffers are needed so that index 10 exists: it shows that ids are the decimal text of
    // the index and that the map sorts them as text, with "10" between "1" and "2". References are
    // given as a number, as a string, not at all, past the end and as an object.
    const auto document = read(R"({
        "buffers": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {"name": "eleventh"}],
        "bufferViews": [{"buffer": 3}, {}, {"buffer": "10"}, {"buffer": 77}, {"buffer": {}}],
        "accessors": [{"bufferView": 2}, {}]
    })");
    // "77" was never declared. Looking up a dangling reference leaves an entry with a null pointer
    // under its id, so code that walks these maps has to expect null values.
    EXPECT_THAT(ids(document->buffers),
                ElementsAre("0", "1", "10", "2", "3", "4", "5", "6", "7", "77", "8", "9"));
    const auto& views = document->bufferViews;
    EXPECT_EQ(views.at("0")->buffer, document->buffers.at("3"));
    // A view that names no buffer gets buffer "0", the same as an explicit reference to 0.
    EXPECT_EQ(views.at("1")->buffer, document->buffers.at("0"));
    EXPECT_EQ(views.at("2")->buffer->name, "eleventh");
    EXPECT_FALSE(views.at("3")->buffer);
    EXPECT_FALSE(document->buffers.at("77"));
    EXPECT_EQ(views.at("4")->buffer, document->buffers.at("0"));  // A reference of no type.
    // Accessors follow the same rule as views: a given index is looked up, and an absent one means
    // "0".
    EXPECT_EQ(document->accessors.at("0")->bufferView, views.at("2"));
    EXPECT_EQ(document->accessors.at("1")->bufferView, views.at("0"));
}

TEST(JsonReader, AccessorsTakeTheStrideOfTheirView) {
    // In glTF 2.0 the stride belongs to the buffer view, so both 8s on the accessors must be
    // ignored. The first accessor gets 32 from its view, and the second gets 0 because its view
    // has none.
    const auto two = read(R"({"asset": {"version": "2.0"},
        "bufferViews": [{"byteStride": 32}, {}],
        "accessors": [{"bufferView": 0, "byteStride": 8, "type": "VEC3", "max": [1, 2.5, -3]},
                      {"bufferView": 1, "byteStride": 8, "type": "SCALAR", "min": [1, "x"]},
                      {"bufferView": 5, "type": "vec3", "count": "4"}]})");
    const Accessor& first = *two->accessors.at("0");
    EXPECT_EQ(first.byteStride, 32);
    EXPECT_EQ(first.type, AccessorType::VEC3);
    EXPECT_THAT(first.max, ElementsAre(1.0f, 2.5f, -3.0f));
    EXPECT_EQ(two->accessors.at("1")->byteStride, 0);
    // One element that is not a number discards the whole array; the leading 1 is not kept.
    EXPECT_TRUE(two->accessors.at("1")->min.empty());
    // This accessor is wrong in each member: view 5 does not exist, the type is in lower case and
    // the count is a string. Each falls back on its own, to stride 0, SCALAR and count 0, and the
    // accessor itself stays in the document.
    const Accessor& third = *two->accessors.at("2");
    EXPECT_EQ(third.type, AccessorType::SCALAR);
    EXPECT_EQ(third.count, 0);
    EXPECT_EQ(third.byteStride, 0);

    // glTF 1.0 keeps the stride on the accessor; the view's, when it has one, still counts.
    const auto one = read(R"({"asset": {"version": "1.0"},
        "bufferViews": {"plain": {}, "strided": {"byteStride": 16}},
        "accessors": {"a": {"bufferView": "plain", "byteStride": 24},
                      "b": {"bufferView": "strided", "byteStride": 24}}})");
    // The view "plain" has no stride, so the accessor's 24 stands. For "b" the view's 16 replaces
    // it.
    EXPECT_EQ(one->accessors.at("a")->byteStride, 24);
    EXPECT_EQ(one->accessors.at("b")->byteStride, 16);
}

TEST(JsonReader, ImagesSamplersAndTextures) {
    // The image "binary" has neither uri nor bufferView of its own; both its view and its MIME
    // type sit inside the extension object and have to be lifted onto the image.
    const auto document = read(R"({"asset": {"version": "1.0"},
        "bufferViews": {"pixels": {}},
        "images": {"file": {"uri": "data:image/png;base64,AAAA"},
                   "binary": {"extensions": {"KHR_binary_glTF":
                              {"bufferView": "pixels", "mimeType": "image/jpeg"}}}},
        "samplers": {"s": {"magFilter": 9728}},
        "textures": {"t": {"sampler": "s", "source": "binary", "format": 6407}}})");
    const Image& file = *document->images.at("file");
    EXPECT_EQ(file.uri, "data:image/png;base64,AAAA");
    // Parsing keeps a data URI as text and does not decode it, so the bytes are still empty at
    // this point.
    EXPECT_TRUE(file.data.empty());
    EXPECT_FALSE(file.bufferView);
    EXPECT_EQ(document->images.at("binary")->bufferView, document->bufferViews.at("pixels"));
    EXPECT_EQ(document->images.at("binary")->mimeType, "image/jpeg");
    const Texture& texture = *document->textures.at("t");
    EXPECT_EQ(texture.sampler->magFilter, 9728);
    // The sampler sets magFilter alone, so this is the default for the member left out.
    EXPECT_EQ(texture.sampler->minFilter, 9986);
    EXPECT_EQ(texture.source, document->images.at("binary"));
    EXPECT_EQ(texture.format, 6407);
    // The internal format keeps its own default and does not follow the 6407 given for format.
    EXPECT_EQ(texture.internalFormat, 6408);
}

TEST(JsonReader, DefaultScene) {
    struct Case {
        const char* members;
        const char* scene;  ///< Name of the default scene; null for none.
        // Counts map entries, including a null one left by a reference to a scene that does not
        // exist.
        size_t scenes;
    };
    // With no usable "scene" member the first scene is taken. Index 4 of a one-scene file does
    // this too, and the failed lookup leaves a null entry, which makes the count 2. With no scenes
    // at all, "scene": 0 gives one null entry and no default scene.
    const Case cases[] = {
        {R"("scenes": [{"name": "a"}, {"name": "b"}], "scene": 1)", "b", 2},
        {R"("scenes": [{"name": "a"}, {"name": "b"}], "scene": "1")", "b", 2},
        {R"("scenes": [{"name": "a"}, {"name": "b"}])", "a", 2},
        {R"("scenes": [{"name": "a"}], "scene": 4)", "a", 2},
        {R"("scene": 0)", nullptr, 1},
        {"", nullptr, 0},
    };
    for (const Case& c : cases) {
        const auto document = read(std::string("{") + c.members + "}");
        EXPECT_EQ(document->scenes.size(), c.scenes) << c.members;
        if (c.scene) {
            // This must be an assertion and not an expectation, since the next line dereferences
            // the scene.
            ASSERT_TRUE(document->scene) << c.members;
            EXPECT_EQ(document->scene->name, c.scene) << c.members;
        } else {
            EXPECT_FALSE(document->scene) << c.members;
        }
    }
}

TEST(JsonReader, MeshesSetTheTargetsOfTheirViewsOnFirstUse) {
    // Each view has one accessor of the same number, which makes the targets easy to trace. View 2
    // is first used for indices and then for POSITION, view 0 the other way round, and view 3
    // declares its target in the file but is used for indices.
    const auto document = read(R"({
        "bufferViews": [{}, {}, {}, {"target": 34962}],
        "accessors": [{"bufferView": 0}, {"bufferView": 1}, {"bufferView": 2}, {"bufferView": 3}],
        "materials": [{}],
        "meshes": [{"name": "m", "primitives": [
            {"attributes": {"POSITION": 0, "NORMAL": 1, "COLOR_0": 9}, "indices": 2},
            {"attributes": {"POSITION": 2}, "indices": 0, "material": 0, "mode": 1},
            {"attributes": {"POSITION": 0}, "indices": 3, "material": 5}]}]})");
    const Mesh& mesh = *document->meshes.at("0");
    EXPECT_EQ(mesh.name, "m");
    ASSERT_EQ(mesh.primitives.size(), 3u);
    EXPECT_EQ(mesh.primitives[0].mode, 4);
    // An attribute whose accessor does not exist is left out of the map, so readers find no null
    // accessor under its name.
    EXPECT_EQ(mesh.primitives[0].attributes.count("COLOR_0"), 0u);
    // An absent material stays null even though material "0" exists. This differs from buffers and
    // buffer views, where an absent reference means "0".
    EXPECT_FALSE(mesh.primitives[0].material);
    EXPECT_EQ(mesh.primitives[1].material, document->materials.at("0"));
    EXPECT_EQ(mesh.primitives[1].mode, 1);
    EXPECT_FALSE(mesh.primitives[2].material);
    EXPECT_EQ(document->bufferViews.at("0")->target, kArrayBuffer);
    EXPECT_EQ(document->bufferViews.at("1")->target, kArrayBuffer);
    // The first primitive uses this view for indices, and the later use as POSITION does not
    // change it.
    EXPECT_EQ(document->bufferViews.at("2")->target, kElementArrayBuffer);
    // A target given in the file wins over the use: view 3 holds indices here and still keeps the
    // array target.
    EXPECT_EQ(document->bufferViews.at("3")->target, kArrayBuffer);
    // The POSITION accessors declare no min and max, so there is nothing to build a box from.
    EXPECT_TRUE(mesh.bounds.empty);
}

// Set where the mesh is read, before the document can be shared: its readers write nothing.
TEST(JsonReader, MeshesHaveTheBoxOfTheirDeclaredCorners) {
    // The document has no buffer with vertex data, so the box can come only from the accessor's
    // min and max.
    const auto document = read(R"({
        "accessors": [{"type": "VEC3", "count": 2, "min": [-1, 0, 2], "max": [3, 4, 5]}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}]})");
    const util::BoundingBox& box = document->meshes.at("0")->bounds;
    ASSERT_FALSE(box.empty);
    EXPECT_EQ(box.min, util::Vec3(-1, 0, 2));
    EXPECT_EQ(box.max, util::Vec3(3, 4, 5));
}

TEST(JsonReader, NodeTransforms) {
    struct Case {
        const char* node;
        // Expected columns of the node's matrix. Column 2 is not compared.
        util::Vec4 column0, column1, column3;
    };
    // A full matrix wins over a translation beside it, while one of three numbers is ignored and
    // the translation counts. The short translation [4, 5] is filled up with 0. Scale applies
    // before rotation: x is doubled and then turned by 90 degrees onto y, giving (0, 2, 0). The
    // quaternion [0, 0, 1, 1] is used without normalising: 1 - 2*1*1 = -1 and 2*1*1 = 2 form
    // column 0.
    const Case cases[] = {
        {R"({"translation": [1, 2, 3]})", {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 2, 3, 1}},
        {R"({"matrix": [2,0,0,0, 0,2,0,0, 0,0,2,0, 7,8,9,1], "translation": [1, 2, 3]})",
         {2, 0, 0, 0},
         {0, 2, 0, 0},
         {7, 8, 9, 1}},
        {R"({"rotation": [0, 0, 0.70710678, 0.70710678], "scale": [2, 1, 1]})",
         {0, 2, 0, 0},
         {-1, 0, 0, 0},
         {0, 0, 0, 1}},
        {R"({"rotation": [0, 0, 1, 1]})", {-1, 2, 0, 0}, {-2, -1, 0, 0}, {0, 0, 0, 1}},
        {R"({"matrix": [1, 2, 3], "translation": [4, 5]})",
         {1, 0, 0, 0},
         {0, 1, 0, 0},
         {4, 5, 0, 1}},
    };
    for (const Case& c : cases) {
        const auto document = read(std::string(R"({"nodes": [)") + c.node + "]}");
        const util::Mat4& m = document->nodes.at("0")->matrix;
        for (int r = 0; r < 4; ++r) {
            // The tolerance covers the rounding of 0.70710678 and of the float products.
            EXPECT_NEAR(m.column(0)[r], c.column0[r], 1e-5) << c.node;
            EXPECT_NEAR(m.column(1)[r], c.column1[r], 1e-5) << c.node;
            EXPECT_NEAR(m.column(3)[r], c.column3[r], 1e-5) << c.node;
        }
    }
}

TEST(JsonReader, ChildrenAreReadOnFirstReference) {
    // Node 1 is a child of two parents and also an entry of the array itself. Children 7 and -1
    // name no node.
    const auto two = read(R"({"meshes": [{}], "nodes": [
        {"children": [1, 7, -1], "mesh": 0}, {"name": "b"}, {"children": [1]}]})");
    const auto& nodes = two->nodes;
    // Both bad indices are dropped from the list, so children holds no null pointers.
    ASSERT_EQ(nodes.at("0")->children.size(), 1u);
    EXPECT_EQ(nodes.at("0")->children[0], nodes.at("1"));
    // Both parents share one node object; a second reference finds the one already read.
    EXPECT_EQ(nodes.at("2")->children[0], nodes.at("1"));
    EXPECT_EQ(nodes.at("1")->name, "b");
    EXPECT_EQ(nodes.at("0")->meshes.at(0), two->meshes.at("0"));

    // Installed after the first document was read, so that the list below holds the lines of the
    // second alone. Debug level is needed to capture the line written for each node.
    test::LogCapture log(util::LogLevel::Debug);
    const auto one = read(R"({"asset": {"version": "1.0"}, "meshes": {"m1": {}, "m2": {}},
        "nodes": {"a": {"children": ["b", "x"]}, "b": {"meshes": ["m2", "m1", "m9"]}}})");
    ASSERT_EQ(one->nodes.at("a")->children.size(), 1u);
    EXPECT_EQ(one->nodes.at("a")->children[0], one->nodes.at("b"));
    // The unknown "m9" is dropped and the others keep the order of the list, m2 before m1, not the
    // order of their keys.
    ASSERT_EQ(one->nodes.at("b")->meshes.size(), 2u);
    EXPECT_EQ(one->nodes.at("b")->meshes[0], one->meshes.at("m2"));
    // "b" is logged once: it is read as a child of "a" and is not read again when its own entry is
    // reached. The unknown child "x" adds no line.
    EXPECT_THAT(log.texts(), ElementsAre("    a", "    b", "Finished parsing glTF JSON"));
}

TEST(JsonReader, Lights) {
    const auto document = read(R"({
        "extensions": {"KHR_lights_punctual": {"lights": [
            {"type": "spot", "spot": {"outerConeAngle": 0.5}},
            {"type": "Point", "color": [1, 0.5, 0], "intensity": 3, "range": 4, "name": "l"}]}},
        "nodes": [{"extensions": {"KHR_lights_punctual": {"light": 1}}},
                  {"extensions": {"KHR_lights_punctual": {"light": 2}}}]})");
    ASSERT_EQ(document->lights.size(), 2u);
    const KHRLightPunctual& spot = *document->lights[0];
    EXPECT_EQ(spot.type, LightType::Spot);
    // The spot gives just its outer angle, so the values from here to the colour are defaults. A
    // range of 0 is what a light without a range gets.
    EXPECT_EQ(spot.innerConeAngle, 0);
    EXPECT_EQ(spot.outerConeAngle, 0.5f);
    EXPECT_EQ(spot.range, 0);
    EXPECT_EQ(spot.intensity, 1);
    EXPECT_EQ(spot.color, util::Vec3(1, 1, 1));
    const KHRLightPunctual& point = *document->lights[1];
    EXPECT_EQ(point.type, LightType::Directional);  // Names are case-sensitive.
    EXPECT_EQ(point.color, util::Vec3(1, 0.5f, 0));
    EXPECT_EQ(point.name, "l");
    EXPECT_EQ(document->nodes.at("0")->light, document->lights[1]);
    // Two lights have the indices 0 and 1, so index 2 leaves the node without a light.
    EXPECT_FALSE(document->nodes.at("1")->light);
}

/// The material of a glTF 2.0 (or 1.0) document that holds three textures.
Material material(const std::string& json, bool versionOne = false) {
    // The 2.0 form names no asset, which is read as version 2, and its textures get the ids "0" to
    // "2". The 1.0 form has one texture "t" and files the material under "key".
    const std::string prefix = versionOne
                                   ? R"({"asset": {"version": "1.0"}, "textures": {"t": {}},)"
                                     R"( "materials": {"key": )"
                                   : R"({"textures": [{}, {}, {}], "materials": [)";
    const auto document = read(prefix + json + (versionOne ? "}}" : "]}"));
    const auto& materials = document->materials;
    // The document holds one material, so the first entry is the right one. It is returned by
    // value because the document is released on return; the copy's shared pointers keep its
    // textures alive.
    return *materials.begin()->second;
}

TEST(MaterialReader, DerivesTheCommonRecordFromTheMetallicRoughnessBlock) {
    struct Case {
        const char* json;
        util::Vec4 diffuse;
        bool transparent;
    };
    // Transmission lowers the alpha to 1 minus the factor, but not below 0.25: 0.2 gives 0.8,
    // while 0.9 would give 0.1 and is raised to 0.25. A factor of 0 leaves the material opaque. A
    // base colour alpha of 0.5 marks it transparent even without an alphaMode. BLEND does so at
    // alpha 1, but MASK and the lower-case "blend" do not.
    const Case cases[] = {
        {"{}", {1, 1, 1, 1}, false},
        {R"({"pbrMetallicRoughness": {"baseColorFactor": [1, 0, 0, 0.5]}})", {1, 0, 0, 0.5f}, true},
        {R"({"alphaMode": "BLEND"})", {1, 1, 1, 1}, true},
        {R"({"alphaMode": "MASK"})", {1, 1, 1, 1}, false},
        {R"({"alphaMode": "blend"})", {1, 1, 1, 1}, false},
        {R"({"extensions": {"KHR_materials_transmission": {"transmissionFactor": 0.2}}})",
         {1, 1, 1, 0.8f},
         true},
        {R"({"extensions": {"KHR_materials_transmission": {"transmissionFactor": 0.9}}})",
         {1, 1, 1, 0.25f},
         true},
        {R"({"extensions": {"KHR_materials_transmission": {"transmissionFactor": 0}}})",
         {1, 1, 1, 1},
         false},
    };
    for (const Case& c : cases) {
        const Material m = material(c.json);
        ASSERT_TRUE(m.khrMaterialsCommon) << c.json;
        ASSERT_TRUE(m.pbrMetallicRoughness) << c.json;
        const KHRMaterialsCommon& common = *m.khrMaterialsCommon;
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(common.diffuse[i], c.diffuse[i], 1e-6) << c.json;
        EXPECT_EQ(common.transparent, c.transparent) << c.json;
        // The opacity is carried by the alpha of diffuse, so this separate factor stays at 1 in
        // every case.
        EXPECT_EQ(common.transparency, 1) << c.json;
        EXPECT_EQ(common.technique, Technique::BLINN) << c.json;
        EXPECT_FALSE(common.diffuseTexture.texture) << c.json;
    }
    const Material plain = material("{}");
    EXPECT_EQ(plain.name, "");
    EXPECT_EQ(plain.alphaMode, AlphaMode::OPAQUE);
    EXPECT_EQ(plain.alphaCutoff, 0.5f);

    const Material one = material("{}", true);
    // In 1.0 the key serves as the name when the material gives none, whereas the 2.0 material
    // above keeps an empty name. A given name goes before the key.
    EXPECT_EQ(one.name, "key");
    EXPECT_FALSE(one.pbrMetallicRoughness);
    EXPECT_EQ(material(R"({"name": "n"})", true).name, "n");
}

TEST(MaterialReader, GltfOneTechniqueValuesFillTheCommonRecord) {
    // A material drawn by a technique of the file's own: the values that the common record knows
    // are read as the extension's would be.
    const Material coloured = material(R"({"technique": "technique0", "values": {
        "diffuse": [0.8, 0, 0, 1], "specular": [0.2, 0.2, 0.2, 1], "emission": [0, 0.1, 0, 1],
        "shininess": 256, "transparency": 0.5}})",
                                       true);
    const KHRMaterialsCommon& common = *coloured.khrMaterialsCommon;
    EXPECT_EQ(common.diffuse, util::Vec4(0.8f, 0, 0, 1));
    EXPECT_EQ(common.specular, util::Vec4(0.2f, 0.2f, 0.2f, 1));
    EXPECT_EQ(common.emission, util::Vec4(0, 0.1f, 0, 1));
    EXPECT_EQ(common.shininess, 256);
    EXPECT_EQ(common.transparency, 0.5f);
    EXPECT_FALSE(coloured.pbrMetallicRoughness);

    // A string in place of a colour is a texture id. The colour then becomes white and not the
    // light grey used when no diffuse is given.
    const Material textured = material(R"({"values": {"diffuse": "t"}})", true);
    EXPECT_TRUE(textured.khrMaterialsCommon->diffuseTexture.texture);
    EXPECT_EQ(textured.khrMaterialsCommon->diffuse, util::Vec4(1, 1, 1, 1));

    // Nothing a surface could be coloured by: light grey rather than black.
    for (const char* json : {"{}", R"({"values": {}})", R"({"values": {"ambient": [1, 0, 0, 1]}})",
                             R"({"technique": "t", "values": {"uLightColor": [1, 1, 1]}})"}) {
        EXPECT_EQ(material(json, true).khrMaterialsCommon->diffuse, util::Vec4(0.8f, 0.8f, 0.8f, 1))
            << json;
    }
    // With the extension the extension alone counts, also when it gives no colour.
    EXPECT_EQ(material(R"({"values": {"diffuse": [1, 0, 0, 1]}, "extensions":
                           {"KHR_materials_common": {"technique": "BLINN"}}})",
                       true)
                  .khrMaterialsCommon->diffuse,
              util::Vec4(0, 0, 0, 1));
}

TEST(MaterialReader, ReadsTheCommonMaterialsExtension) {
    struct Case {
        const char* values;
        float transparency;
        bool transparent;
    };
    // Transparency 0 beside an alpha of 1 becomes 0.45, and 0.95 is kept; neither sets the flag.
    // Where the diffuse alpha repeats the transparency, as with 0.5 and 0.5, the factor comes back
    // as 1 and the flag is set, so the same opacity is not held twice.
    const Case cases[] = {
        {R"({"transparency": 0, "diffuse": [1, 1, 1, 1]})", 0.45f, false},
        {R"({"transparency": 0.5, "diffuse": [1, 1, 1, 0.5]})", 1, true},
        {R"({"transparency": 0.95})", 0.95f, false},
        {R"({"transparency": 0.45, "diffuse": [1, 1, 1, 0.45]})", 1, true},
    };
    for (const Case& c : cases) {
        const Material m = material(std::string(R"({"extensions": {"KHR_materials_common": )"
                                                R"({"technique": "PHONG", "values": )") +
                                        c.values + "}}}",
                                    true);
        EXPECT_NEAR(m.khrMaterialsCommon->transparency, c.transparency, 1e-6) << c.values;
        EXPECT_EQ(m.khrMaterialsCommon->transparent, c.transparent) << c.values;
        EXPECT_EQ(m.khrMaterialsCommon->technique, Technique::PHONG) << c.values;
    }
    const Material textured = material(
        R"({"extensions": {"KHR_materials_common": {"technique": "CONSTANT", "doubleSided": true,
            "values": {"diffuse": "t", "ambient": "t", "specular": [0.5, 0.5, 0.5, 1]}}}})",
        true);
    const KHRMaterialsCommon& common = *textured.khrMaterialsCommon;
    EXPECT_EQ(common.technique, Technique::CONSTANT);
    // The extension's doubleSided is carried over to the material itself.
    EXPECT_TRUE(textured.doubleSided);
    EXPECT_EQ(common.diffuse, util::Vec4(1, 1, 1, 1));
    EXPECT_TRUE(common.diffuseTexture.texture);
    EXPECT_TRUE(common.ambientTexture.texture);
    // An ambient texture leaves the ambient colour at black, unlike diffuse, which turns white
    // when it has a texture.
    EXPECT_EQ(common.ambient, util::Vec4(0, 0, 0, 1));
    EXPECT_EQ(common.specular, util::Vec4(0.5f, 0.5f, 0.5f, 1));
    // False in the extension does not clear a true on the material.
    EXPECT_TRUE(material(R"({"doubleSided": true, "extensions": {"KHR_materials_common":
                              {"doubleSided": false}}})")
                    .doubleSided);
}

TEST(MaterialReader, TextureLinksAndExtensionRecords) {
    // The helper's document has textures 0 to 2, so index 2 resolves and 7 does not.
    const Material m = material(R"({
        "pbrMetallicRoughness": {"baseColorTexture": {"index": 2, "texCoord": 1, "extensions":
            {"KHR_texture_transform": {"offset": [0.5, 0], "rotation": 1.5, "scale": [2, 2]}}}},
        "normalTexture": {"index": 0, "scale": 0.5},
        "occlusionTexture": {"strength": 0.3},
        "emissiveTexture": {"index": 7},
        "extensions": {"KHR_materials_ior": {}, "KHR_materials_volume": {},
                       "KHR_materials_sheen": {"sheenColorFactor": [1, 0]}}})");
    const TextureLink& base = m.pbrMetallicRoughness->baseColorTexture;
    EXPECT_TRUE(base.texture);
    EXPECT_EQ(base.texCoord, 1);
    EXPECT_EQ(base.offset, util::Vec2(0.5f, 0));
    EXPECT_EQ(base.scale, util::Vec2(2, 2));
    EXPECT_EQ(base.rotation, 1.5f);
    // The common record takes over the whole link from the base colour, the texture transform
    // included.
    EXPECT_EQ(m.khrMaterialsCommon->diffuseTexture.texture, base.texture);
    EXPECT_EQ(m.khrMaterialsCommon->diffuseTexture.scale, util::Vec2(2, 2));
    // On a normal texture "scale" is the strength of the normals. It must not end up in the scale
    // of the texture coordinates, which stays at 1.
    EXPECT_EQ(m.normalTexture.normalScale, 0.5f);
    EXPECT_EQ(m.normalTexture.scale, util::Vec2(1, 1));
    EXPECT_TRUE(m.occlusionTexture.texture);  // No index: texture "0".
    EXPECT_FALSE(m.emissiveTexture.texture);
    // An empty extension object is enough to create its record, filled with defaults. An extension
    // that is not named leaves its pointer null, as for clearcoat below.
    EXPECT_EQ(m.khrMaterialsIor->ior, 1.4f);
    EXPECT_TRUE(std::isinf(m.khrMaterialsVolume->attenuationDistance));
    EXPECT_EQ(m.khrMaterialsVolume->attenuationColor, util::Vec3(1, 1, 1));
    // The missing third component is filled with 0.
    EXPECT_EQ(m.khrMaterialsSheen->sheenColorFactor, util::Vec3(1, 0, 0));
    EXPECT_FALSE(m.khrMaterialsClearcoat);

    // A copy owns copies of the records and shares the textures.
    Material copy = m;
    copy.khrMaterialsCommon->diffuse.x = 0;
    EXPECT_EQ(m.khrMaterialsCommon->diffuse.x, 1);
    EXPECT_EQ(copy.pbrMetallicRoughness->baseColorTexture.texture, base.texture);
}

TEST(MaterialReader, StringRules) {
    // Results are compared with bare numbers, so renumbering an enumerator fails here even where
    // the names still match. An empty alpha mode and the capitalised "Text" both give 0, so that
    // value has to stay the fallback for these two.
    EXPECT_EQ(alphaModeFromString("MASK"), 2);
    EXPECT_EQ(alphaModeFromString(""), 0);
    EXPECT_EQ(techniqueFromString("LAMBERT"), 2);
    EXPECT_EQ(techniqueFromString("phong"), 3);
    EXPECT_EQ(lightTypeFromString("spot"), 2);
    EXPECT_EQ(accessorTypeFromString("MAT4"), 6);
    EXPECT_EQ(accessorTypeFromString("SCALAR"), 0);
    EXPECT_EQ(bufferTypeFromString("text"), 1);
    EXPECT_EQ(bufferTypeFromString("Text"), 0);
}

}  // namespace
}  // namespace kv::gltf
