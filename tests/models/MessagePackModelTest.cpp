/*
 * Builds MessagePack models byte by byte with MessagePackWriter and reads them back in two ways:
 * as a glTF document through readMessagePackModel and as renderables through
 * readMessagePackRenderables. The two paths treat the same bytes differently, for example in the
 * direction of v, and the tests pin both. The rest covers damaged input: unusable parts are
 * skipped, while a referenced texture that is absent, a model without geometry or one that needs
 * too much memory gives a null document. LogCapture objects are created before the read they
 * observe, because the number of log lines is part of what is checked.
 */
#include "models/msgpack/MessagePackModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/Image.h"
#include "models/gltf/AccessorData.h"
#include "models/gltf/DocumentCheck.h"
#include "support/LogCapture.h"
#include "support/MessagePackWriter.h"

namespace kv::gltf {
namespace {

using test::LogCapture;
using test::MessagePackWriter;
using test::vertexBytes;

// A real image, for the tests in which the texture has to be decoded; the others pass a few
// arbitrary bytes.
std::vector<uint8_t> pngBytes() {
    return util::Image(2, 2, util::Vec4(1, 0, 0, 0.5f)).encodePng();
}

// Each vertex is eight floats, 32 bytes: position, then u and v, then the normal. The three
// vertices take 96 bytes. The v values 0, 0.25 and 1 let a test see whether v was flipped.
const std::vector<uint8_t> kTriangle =
    vertexBytes({{0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 1, 0.25f, 0, 0, 1}, {0, 2, 3, 0, 1, 0, 0, 1}});

/// A model with one texture of `textureBytes`, one material "m" and one geometry "g".
std::vector<uint8_t> model(const std::vector<uint8_t>& textureBytes,
                           const std::vector<uint8_t>& geometry = kTriangle) {
    MessagePackWriter out;
    // MessagePack writes the number of entries ahead of them, so adding an entry to a map here
    // also means raising its count.
    out.map(4);
    out.string("textures").map(1).string("t").map(1).string("data").binary(textureBytes);
    out.string("materials").map(1).string("m").map(3);
    // The colour is packed as ARGB: 0xff is alpha 1, and 0x33, 0x66 and 0x99 are 51, 102 and 153
    // of 255, that is 0.2, 0.4 and 0.6.
    out.string("color").uint(0xff336699).string("texture").string("t");
    out.string("color_user").boolean(true);
    out.string("geometries").map(1).string("g").map(2);
    out.string("material").string("m").string("data").binary(geometry);
    // The minimum differs from the triangle's own, which is 0, 0, 0, so a test can tell that the
    // box was taken from this entry and not computed from the vertices.
    out.string("bounds").map(2).string("min").array(3).float64(-1).float64(-2).float64(-3);
    out.string("max").array(3).float64(1).float64(2).float64(3);
    return out.bytes();
}

// The offset is in bytes, and four bytes must follow it within the buffer. Copying avoids reading
// a float through a pointer into a byte array.
float floatAt(const Buffer& buffer, size_t offset) {
    float value;
    std::memcpy(&value, buffer.data.data() + offset, sizeof value);
    return value;
}

TEST(MessagePackModel, DecodesTexturesMaterialsGeometryAndBounds) {
    util::BoundingBox box;
    // Five texture bytes are chosen because they are no multiple of four, so the geometry after
    // them needs padding.
    const auto document = readMessagePackModel(model({1, 2, 3, 4, 5}), &box);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->scene, document->scenes.at("defaultScene"));
    const Node& root = *document->nodes.at("root");
    ASSERT_EQ(root.meshes.size(), 1u);
    ASSERT_EQ(root.meshes[0]->primitives.size(), 1u);
    const Primitive& primitive = root.meshes[0]->primitives[0];

    const Buffer& buffer = *document->buffers.at("buffer");
    // The view keeps the true length of 5; the three bytes of padding belong to no view.
    EXPECT_EQ(document->bufferViews.at("t")->byteLength, 5);
    EXPECT_EQ(document->bufferViews.at("g")->byteOffset, 8);  // Padded to a float.
    EXPECT_EQ(buffer.byteLength, 8 + 96);
    // Byte 16 of a vertex is its fifth float, v. The first 8 skips the padded texture, and 32 more
    // moves on to the second vertex.
    EXPECT_EQ(floatAt(buffer, 8 + 16), 1.0f);        // v = 1 - 0
    EXPECT_EQ(floatAt(buffer, 8 + 32 + 16), 0.75f);  // v = 1 - 0.25

    const KHRMaterialsCommon& common = *primitive.material->khrMaterialsCommon;
    EXPECT_EQ(common.diffuse, util::Vec4(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(common.transparency, 1);
    EXPECT_FALSE(common.transparent);
    EXPECT_EQ(common.diffuseTexture.texture, document->textures.at("t"));
    EXPECT_FALSE(primitive.material->pbrMetallicRoughness);

    const AccessorData positions(*primitive.attributes.at("POSITION"));
    ASSERT_EQ(positions.count(), 3);
    EXPECT_EQ(positions.vec3(2), util::Vec3(0, 2, 3));
    EXPECT_EQ(AccessorData(*primitive.attributes.at("NORMAL")).vec3(0), util::Vec3(0, 0, 1));
    EXPECT_EQ(box.min, util::Vec3(-1, -2, -3));
    EXPECT_EQ(box.max, util::Vec3(1, 2, 3));
    // The decoder's output passes the checks of the door unchanged.
    EXPECT_FALSE(checkAgainstBytes(*document).anyDropped());
}

TEST(MessagePackModel, GeometriesAfterOddPayloadsStartOnAFloat) {
    MessagePackWriter out;
    out.map(2).string("materials").map(1).string("m").map(0);
    out.string("geometries").map(2);
    // Three bytes are cut off the triangle, which leaves 93. That is two whole vertices and 29
    // bytes over, so the accessor counts 2 and the next geometry starts at 96.
    out.string("a")
        .map(2)
        .string("material")
        .string("m")
        .string("data")
        .binary(std::vector<uint8_t>(kTriangle.begin(), kTriangle.end() - 3));
    out.string("b").map(2).string("material").string("m").string("data").binary(kTriangle);
    const auto document = readMessagePackModel(out.bytes(), nullptr);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->bufferViews.at("a")->byteLength, 93);
    EXPECT_EQ(document->bufferViews.at("b")->byteOffset, 96);
    const auto& primitives = document->nodes.at("root")->meshes[0]->primitives;
    ASSERT_EQ(primitives.size(), 2u);
    EXPECT_EQ(primitives[0].attributes.at("POSITION")->count, 2);
}

TEST(MessagePackModel, MaterialColoursAndOpacity) {
    struct Case {
        const char* what;
        // Writes the complete value of material "m", its map header included, because the key has
        // already been written when it is called.
        std::function<void(MessagePackWriter&)> entry;
        util::Vec4 diffuse;
        bool transparent;
    };
    // Without an opacity the top byte of the colour is the alpha, so 0x336699 has alpha 0 and is
    // fully transparent. An opacity counts only when it is stored as a floating-point number; the
    // integer 0 leaves the material opaque.
    const Case cases[] = {
        {"no colour", [](MessagePackWriter& m) { m.map(0); }, {1, 1, 1, 1}, false},
        {"alpha 0, no opacity",
         [](MessagePackWriter& m) { m.map(1).string("color").uint(0x336699); },
         {0.2f, 0.4f, 0.6f, 0},
         true},
        {"opacity as a double",
         [](MessagePackWriter& m) { m.map(1).string("opacity").float64(0.5); },
         {1, 1, 1, 0.5f},
         true},
        {"opacity as an integer is ignored",
         [](MessagePackWriter& m) { m.map(1).string("opacity").uint(0); },
         {1, 1, 1, 1},
         false},
    };
    for (const Case& c : cases) {
        MessagePackWriter out;
        out.map(2).string("materials").map(1).string("m");
        c.entry(out);
        out.string("geometries").map(1).string("g").map(2).string("material").string("m");
        out.string("data").binary(kTriangle);
        const auto document = readMessagePackModel(out.bytes(), nullptr);
        ASSERT_TRUE(document) << c.what;
        const KHRMaterialsCommon& common = *document->materials.at("m")->khrMaterialsCommon;
        EXPECT_EQ(common.diffuse, c.diffuse) << c.what;
        // Here the factor equals the alpha of diffuse, unlike in the JSON reader's
        // metallic-roughness materials, where it stays at 1.
        EXPECT_EQ(common.transparency, c.diffuse.w) << c.what;
        EXPECT_EQ(common.transparent, c.transparent) << c.what;
    }
}

TEST(MessagePackModel, SkipsWhatIsMissingAndFailsOnAMissingTexture) {
    MessagePackWriter out;
    // Texture data of the wrong type drops the texture alone. No material refers to it, so the
    // model can still be read.
    out.map(3).string("textures").map(1).string("t").map(1).string("data").string("not binary");
    out.string("materials").map(1).string("m").map(0);
    // Geometry "g" names a material that does not exist and is skipped; "h" after it must still be
    // read, which gives the single view and primitive below.
    out.string("geometries").map(2).string("g").map(2).string("material").string("other");
    out.string("data").binary(kTriangle);
    out.string("h").map(2).string("material").string("m").string("data").binary(kTriangle);
    const auto document = readMessagePackModel(out.bytes(), nullptr);
    ASSERT_TRUE(document);
    EXPECT_TRUE(document->textures.empty());
    EXPECT_EQ(document->bufferViews.size(), 1u);
    EXPECT_EQ(document->materials.size(), 1u);
    EXPECT_EQ(document->nodes.at("root")->meshes[0]->primitives.size(), 1u);

    LogCapture log;
    util::BoundingBox box;
    MessagePackWriter missing;
    missing.map(2).string("materials").map(1).string("m").map(1).string("texture").string("t");
    missing.string("bounds").map(1).string("max").array(3).float64(1).float64(1).float64(1);
    // A material that names an absent texture fails the whole model, in contrast to the skipped
    // geometry above. The box stays empty although the bytes contain bounds.
    EXPECT_FALSE(readMessagePackModel(missing.bytes(), &box));
    EXPECT_TRUE(box.empty);
    EXPECT_THAT(log.texts(), ::testing::ElementsAre("diffuseTexture missing!"));
}

TEST(MessagePackModel, BytesThatHoldNoGeometryAreNoModel) {
    MessagePackWriter skipped;
    skipped.map(3).string("materials").map(1).string("m").map(0);
    skipped.string("geometries").map(1).string("g").map(2).string("material").string("other");
    skipped.string("data").binary(kTriangle);
    // Bounds are present on purpose: without a geometry they must not reach the caller's box.
    skipped.string("bounds").map(1).string("max").array(3).float64(1).float64(1).float64(1);
    const std::vector<uint8_t> whole = model({1, 2, 3});
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"every geometry skipped", skipped.bytes()},
        {"no bytes", {}},
        {"text", {'<', 'h', 't', 'm', 'l', '>'}},
        {"a map of something else", MessagePackWriter().map(1).string("a").uint(1).bytes()},
        {"cut short", {whole.begin(), whole.begin() + 100}},
    };
    for (const auto& [what, bytes] : cases) {
        LogCapture log;
        util::BoundingBox box;
        EXPECT_FALSE(readMessagePackModel(bytes, &box)) << what;
        EXPECT_TRUE(box.empty) << what;
        const auto texts = log.texts();
        EXPECT_EQ(std::count(texts.begin(), texts.end(), "No geometry in the model"), 1) << what;
    }
}

TEST(MessagePackModel, RefusesAModelThatWouldTakeTooMuchMemory) {
    // Five bytes of MessagePack become a material of more than a kilobyte.
    constexpr uint32_t kMaterials = 100'000;
    MessagePackWriter out;
    out.map(1).string("materials").map(kMaterials);
    for (uint32_t i = 0; i < kMaterials; ++i) {
        out.string({static_cast<char>('a' + i % 50), static_cast<char>('a' + i / 50 % 50),
                    static_cast<char>('a' + i / 2500)})
            .map(0);
    }
    LogCapture log;
    EXPECT_FALSE(readMessagePackModel(out.bytes(), nullptr));
    EXPECT_THAT(log.texts(), ::testing::ElementsAre(::testing::HasSubstr("model refused")));
}

TEST(MessagePackModel, EveryTruncationIsClean) {
    const std::vector<uint8_t> whole = model(pngBytes());
    for (size_t length = 0; length < whole.size(); ++length) {
        LogCapture log;
        const std::vector<uint8_t> cut(whole.begin(),
                                       whole.begin() + static_cast<ptrdiff_t>(length));
        util::BoundingBox box;
        const auto document = readMessagePackModel(cut, &box);
        if (document) {
            EXPECT_FALSE(checkAgainstBytes(*document).anyDropped()) << length;
        }
        readMessagePackRenderables(cut, &box);
        // One line of the reader for each of the two reads, and one of the decoder.
        EXPECT_LE(log.lines().size(), 3u) << length;
    }
}

TEST(MessagePackRenderables, OnePerGeometryWithItsMaterial) {
    util::BoundingBox box;
    const auto renderables = readMessagePackRenderables(model(pngBytes()), &box);
    ASSERT_EQ(renderables.size(), 1u);
    const auto& material = *renderables[0]->material();
    EXPECT_EQ(material.name, "m");
    EXPECT_TRUE(material.userColor);
    EXPECT_EQ(material.color, util::Vec4(0.2f, 0.4f, 0.6f, 1.0f));
    ASSERT_TRUE(material.texture);
    EXPECT_EQ(material.texture->width, 2);
    auto& mesh = *renderables[0]->mesh();
    EXPECT_EQ(mesh.vertexCount(), 3);
    EXPECT_EQ(mesh.vertices()[8 + 4], 0.25f);  // v as stored, not flipped.
    EXPECT_EQ(mesh.getBoundingBox().max, util::Vec3(1, 2, 3));
    EXPECT_EQ(box.max, util::Vec3(1, 2, 3));

    const auto undecodable = readMessagePackRenderables(model({1, 2, 3}), nullptr);
    ASSERT_EQ(undecodable.size(), 1u);
    EXPECT_FALSE(undecodable[0]->material()->texture);

    const auto noVertex = readMessagePackRenderables(model(pngBytes(), {1, 2, 3}), nullptr);
    ASSERT_EQ(noVertex.size(), 1u);
    EXPECT_EQ(noVertex[0]->mesh()->vertexCount(), 0);
}

}  // namespace
}  // namespace kv::gltf
