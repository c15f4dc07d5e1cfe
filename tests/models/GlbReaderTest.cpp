/*
 * Drives GlTFParser::parseBinary with whole binary containers built in memory, and judges it by
 * the model it returns, the box it fills and the error lines it logs. Sound input has to load
 * without an error line, while a damaged model is either refused or loses just the part that
 * cannot be read. Many models start from QuadModel, whose JSON is edited by path before glb()
 * packs it; others are written as text and packed by makeGlb. A LogCapture has to exist before the
 * parse whose lines it collects, and errorsOf reduces it to the errors that are counted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "models/gltf/AccessorData.h"
#include "models/gltf/GlTFParser.h"
#include "support/GlbBuilder.h"
#include "support/LogCapture.h"
#include "support/SmallStack.h"

namespace kv::gltf {
namespace {

using test::LogCapture;
using test::makeGlb;
using test::QuadModel;
using ::testing::HasSubstr;

// Lines of other priorities are passed over, so a test that expects no errors still tolerates
// warnings. The tag goes in front of the text, which lets a test match both in one string.
std::vector<std::string> errorsOf(const LogCapture& log) {
    std::vector<std::string> texts;
    for (const auto& line : log.lines()) {
        if (line.priority == 6) texts.push_back(line.tag + ": " + line.text);
    }
    return texts;
}

TEST(GlbReader, ReadsASoundModelWithItsBodyAndBox) {
    LogCapture log;
    GlTFParser parser;
    util::BoundingBox box;
    const auto model = parser.parseBinary(QuadModel().glb(), &box);
    ASSERT_TRUE(model);
    EXPECT_TRUE(errorsOf(log).empty());
    // glTF 2.0 lists its objects in arrays, and the model keys them by their index written as
    // text, hence "0". Names from a version 1 file are used as keys unchanged.
    EXPECT_EQ(model->buffers.at("0")->data.size(), 144u);
    const Mesh& mesh = *model->meshes.at("0");
    ASSERT_EQ(mesh.primitives.size(), 2u);
    EXPECT_EQ(mesh.primitives[0].indices->bufferView->target, kElementArrayBuffer);
    EXPECT_EQ(mesh.primitives[0].attributes.at("NORMAL")->bufferView->target, kArrayBuffer);
    EXPECT_EQ(box.min, util::Vec3(5, 0, 0));
    EXPECT_EQ(box.max, util::Vec3(6, 2, 0));
    EXPECT_TRUE(model->images.at("0")->bufferView);
    // Set here, before the model is shared: whoever reads the mesh later writes nothing.
    EXPECT_FALSE(mesh.bounds.empty);
}

TEST(GlbReader, ScansPositionsWithoutDeclaredCorners) {
    QuadModel quad;
    // A corner needs three components. The pair [1, 2] does not count as a declared maximum, so
    // the elements are scanned and the accessor ends up with (1, 2, 0).
    quad.set("/accessors/0/min", "").set("/accessors/4/max", "[1, 2]");
    util::BoundingBox box;
    const auto model = GlTFParser().parseBinary(quad.glb(), &box);
    ASSERT_TRUE(model);
    EXPECT_EQ(box.min, util::Vec3(5, 0, 0));
    EXPECT_EQ(box.max, util::Vec3(6, 2, 0));
    // Found once, at the door, for every later reader of the box.
    EXPECT_THAT(model->accessors.at("0")->min, ::testing::ElementsAre(0, 0, 0));
    EXPECT_THAT(model->accessors.at("4")->max, ::testing::ElementsAre(1, 2, 0));
}

TEST(GlbReader, TheBoxOfNormalizedPositionsIsTheOneDrawn) {
    // Shorts that stand for -1..1: the declared corner 32767 is a metre, not 32767 of them.
    QuadModel quad;
    // Component type 5122 is a signed short, so the normalized corner 32767 becomes 32767 / 32767
    // = 1. The box therefore reaches z = 1, where the unchanged model stays at 0.
    quad.set("/accessors/0/componentType", "5122")
        .set("/accessors/0/normalized", "true")
        .set("/accessors/0/max", "[32767, 0, 32767]");
    util::BoundingBox box;
    ASSERT_TRUE(GlTFParser().parseBinary(quad.glb(), &box));
    EXPECT_EQ(box.min, util::Vec3(5, 0, 0));
    EXPECT_EQ(box.max, util::Vec3(6, 2, 1));
}

// No clock is read here: the number of primitives that are kept stands for the work done.
TEST(GlbReader, ChecksCostTimeInProportionToTheBytes) {
    // A thousand primitives, each with indices of its own that claim the whole body.
    constexpr int kPrimitives = 1000;
    // 32768 indices of two bytes fill the 65536-byte view exactly. The body is all zeros and there
    // is one vertex, so each index is 0 and in range, and each primitive is sound by itself. Only
    // the sum is too much: a thousand scans of the same 64 KiB come to about 65 MB.
    constexpr int kIndices = 32768;
    std::string accessors =
        R"({"bufferView": 0, "componentType": 5126, "count": 1, "type": "VEC3"})";
    std::string primitives;
    // Accessor 0 holds the position, so counting from 1 makes i the number of the index accessor
    // that the primitive refers to.
    for (int i = 1; i <= kPrimitives; ++i) {
        accessors += R"(,{"bufferView": 1, "componentType": 5123, "type": "SCALAR", "count": )" +
                     std::to_string(kIndices) + "}";
        primitives += std::string(i > 1 ? "," : "") +
                      R"({"attributes": {"POSITION": 0}, "indices": )" + std::to_string(i) + "}";
    }
    const std::string json = R"({"buffers": [{}], "bufferViews": [)"
                             R"({"buffer": 0, "byteLength": 12},)"
                             R"({"buffer": 0, "byteOffset": 12, "byteLength": 65536}],)"
                             R"("accessors": [)" +
                             accessors + R"(], "meshes": [{"primitives": [)" + primitives + "]}]}";
    LogCapture log;
    const auto model =
        GlTFParser().parseBinary(makeGlb(json, std::vector<uint8_t>(12 + 65536)), nullptr);
    ASSERT_TRUE(model);
    const size_t kept = model->meshes.at("0")->primitives.size();
    // Some primitives have to survive, so the limit may not refuse the whole model, and those left
    // out share a single error line.
    EXPECT_GT(kept, 0u);
    EXPECT_LT(kept, 20u);
    EXPECT_EQ(errorsOf(log).size(), 1u);
}

TEST(GlbReader, RefusesBrokenContainersWithOneLine) {
    const std::vector<uint8_t> sound = QuadModel().glb();
    // Overwrites one little-endian 32-bit word in a copy of the sound container. Offset 8 holds
    // the total length and offset 12 the length of the JSON chunk, whose text begins at byte 20.
    const auto withWord = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> bytes = sound;
        for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
        return bytes;
    };
    // Reads the low two bytes of the length, which is enough as long as the quad's JSON stays
    // below 65536 bytes.
    const uint32_t jsonLength = sound[12] | sound[13] << 8;
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;  ///< Null: no line at all.
    };
    // The length 0xfffffff0 plus 20 wraps to 4 in 32 bits and would then look short enough. The
    // total 20 + jsonLength + 4 ends halfway through the 8-byte head of the binary chunk, and a
    // total of 12 leaves no room for the head of the first chunk.
    const Case cases[] = {
        {"not a container", {'g', 'l', 'T', 'x', 0, 0, 0, 0}, nullptr},
        {"shorter than its header", {'g', 'l', 'T', 'F', 2, 0, 0, 0, 30}, "incomplete data."},
        {"total beyond the bytes", withWord(8, static_cast<uint32_t>(sound.size() + 1)),
         "bytes expected but only"},
        {"JSON beyond the total", withWord(12, 0xfffffff0), "contradict"},
        {"binary chunk head cut by the total", withWord(8, 20 + jsonLength + 4), "contradict"},
        {"total below the header", withWord(8, 12), "contradict"},
        {"JSON that is no object", makeGlb("[]", {}), "glb contains invalid json data"},
        {"broken JSON", makeGlb("{\"asset\":", {}), "glb contains invalid json data"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        GlTFParser parser;
        EXPECT_FALSE(parser.parseBinary(c.bytes, nullptr)) << c.what;
        // A refusal must not leave a partly read document behind in the parser.
        EXPECT_FALSE(parser.document) << c.what;
        const auto errors = errorsOf(log);
        // Bytes that do not start with the container's magic are turned down in silence, while a
        // damaged container is reported once.
        if (!c.error) {
            EXPECT_TRUE(errors.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_THAT(errors[0], HasSubstr("glTF parser: ")) << c.what;
        EXPECT_THAT(errors[0], HasSubstr(c.error)) << c.what;
    }
}

TEST(GlbReader, IncompleteDataSaysHowMuch) {
    std::vector<uint8_t> bytes = makeGlb(std::string(880, ' ') + "{}", {});
    // 900 is 3 * 256 + 132, so the two low bytes of the total length become 132 and 3. The JSON
    // alone is longer than 600 bytes, so the resize below really cuts the container.
    bytes[8] = 900 & 0xff;
    bytes[9] = 900 >> 8;
    bytes.resize(600);
    LogCapture log;
    EXPECT_FALSE(GlTFParser().parseBinary(bytes, nullptr));
    EXPECT_THAT(errorsOf(log), ::testing::ElementsAre("glTF parser: incomplete data. 900 bytes "
                                                      "expected but only 600 bytes received"));
}

TEST(GlbReader, BodyEndsAtTheTotalLengthAndSkipsAByteOrderMark) {
    std::vector<uint8_t> bytes =
        makeGlb("\xEF\xBB\xBF{\"buffers\": [{}, {}]}", {1, 2, 3, 4, 5, 6, 7, 8});
    const size_t total = bytes.size();
    bytes.insert(bytes.end(), {9, 9, 9});  // After the container: ignored.
    const auto model = GlTFParser().parseBinary(bytes, nullptr);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->buffers.at("0")->data.size(), 8u);
    // The body belongs to the first buffer. The second one has no data of its own and stays empty,
    // yet the model loads.
    EXPECT_TRUE(model->buffers.at("1")->data.empty());

    // The JSON is also read after these incomplete marks, so the skipping may not depend on
    // finding the three bytes together.
    for (const char* mark : {"\xBB\xBF", "\xEF\xBF", "\xBF"}) {
        EXPECT_TRUE(GlTFParser().parseBinary(makeGlb(std::string(mark) + "{}", {}), nullptr))
            << "a mark without some of its bytes";
    }

    bytes.resize(total - 8);  // The chunk now starts right at the total length.
    // Rewriting the lowest length byte is enough because this container is far smaller than 256
    // bytes. The resize has removed the three trailing bytes and the 8 bytes of the body.
    bytes[8] = static_cast<uint8_t>(bytes.size());
    const auto empty = GlTFParser().parseBinary(bytes, nullptr);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->buffers.at("0")->data.empty());
}

TEST(GlbReader, RefusesJsonThatWouldTakeTooMuchMemory) {
    // Three bytes of JSON become a material of more than a kilobyte.
    std::string materials;
    // 100,000 materials take about 300 KB of text but more than 100 MB once read, so a limit on
    // the input size alone would not stop them.
    for (int i = 0; i < 100'000; ++i) materials += i ? ",{}" : "{}";
    LogCapture log;
    EXPECT_FALSE(
        GlTFParser().parseBinary(makeGlb(R"({"materials": [)" + materials + "]}", {}), nullptr));
    EXPECT_THAT(errorsOf(log), ::testing::ElementsAre(HasSubstr("glTF model refused")));
    // The same kind of document with two materials loads, so it is the amount that is refused and
    // not the empty material.
    EXPECT_TRUE(GlTFParser().parseBinary(makeGlb(R"({"materials": [{}, {}]})", {}), nullptr));
}

TEST(GlbReader, DeeplyNestedJsonFitsASmallStack) {
    // The parser and the returned model are temporaries destroyed inside the lambda, so taking
    // them down has to fit the small stack as well as reading them.
    test::runOnSmallStack([] {
        const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
        QuadModel quad;
        const std::string json = quad.json();
        // Drops the closing brace of the quad's JSON, adds the nested arrays as one more member
        // and closes the object again. This relies on json() ending in that brace, with nothing
        // after it.
        const std::string nested = json.substr(0, json.size() - 1) + ", \"extras\": " + deep + "}";
        EXPECT_TRUE(GlTFParser().parseBinary(makeGlb(nested, quad.body), nullptr));
    });
}

TEST(GlbReader, ReadsADocumentWithoutABufferForItsBody) {
    // A body that no buffer claims is no error, in either container version.
    for (uint32_t version : {1u, 2u}) {
        LogCapture log;
        EXPECT_TRUE(GlTFParser().parseBinary(makeGlb("{}", {1, 2, 3, 4}, version), nullptr));
        EXPECT_TRUE(errorsOf(log).empty());
    }
}

/// A glTF 1.0 model in a version 1 container: interleaved positions and normals whose stride the
/// accessors keep, and a first root that the box leaves out.
constexpr const char* kVersionOneJson = R"({
  "asset": {"version": "1.0"},
  "buffers": {"binary_glTF": {"byteLength": 72}},
  "bufferViews": {"vertices": {"buffer": "binary_glTF", "byteOffset": 0, "byteLength": 72}},
  "accessors": {
    "position": {"bufferView": "vertices", "byteOffset": 0, "byteStride": 24,
                 "componentType": 5126, "count": 3, "type": "VEC3"},
    "normal": {"bufferView": "vertices", "byteOffset": 12, "byteStride": 24,
               "componentType": 5126, "count": 3, "type": "VEC3"}
  },
  "meshes": {"m": {"primitives": [{"attributes": {"POSITION": "position", "NORMAL": "normal"}}]}},
  "nodes": {"root": {"children": ["child"], "matrix": [2,0,0,0, 0,2,0,0, 0,0,2,0, 9,9,9,1]},
            "child": {"meshes": ["m"]}},
  "scenes": {"main": {"nodes": ["root"]}},
  "scene": "main"
})";

TEST(GlbReader, ReadsAVersionOneContainerWithStridesOnTheAccessors) {
    std::vector<uint8_t> body;
    // Six floats per vertex, position then normal, give the stride of 24 and 72 bytes for three
    // vertices. The positions are (0, 0, 0), (3, 0, 0) and (0, 4, 0).
    const float vertices[] = {0, 0, 0, 0, 0, 1, 3, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0, 1};
    const auto* bytes = reinterpret_cast<const uint8_t*>(vertices);
    body.assign(bytes, bytes + sizeof vertices);
    util::BoundingBox box;
    const auto model = GlTFParser().parseBinary(makeGlb(kVersionOneJson, body, 1), &box);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->buffers.at("binary_glTF")->data.size(), 72u);
    EXPECT_EQ(model->accessors.at("normal")->byteStride, 24);
    ASSERT_EQ(model->meshes.at("m")->primitives.size(), 1u);
    // With the root's matrix, which scales by 2 and moves by 9, the box would run from (9, 9, 9)
    // to (15, 17, 9). The values expected here are those of the bare positions.
    EXPECT_EQ(box.min, util::Vec3(0, 0, 0));
    EXPECT_EQ(box.max, util::Vec3(3, 4, 0));

    // The first root's own frame stays out of the box; further roots count whole.
    std::string twoRoots = kVersionOneJson;
    // The text to replace must match the JSON above character for character, spaces included. If
    // it is not found, std::string::replace throws, so a stale pattern fails the test at once.
    const auto replace = [&twoRoots](const std::string& from, const std::string& to) {
        twoRoots.replace(twoRoots.find(from), from.size(), to);
    };
    // The second root draws the same mesh moved by 10 in x, so it covers x from 10 to 13. Joined
    // with the first root's 0 to 3, the box ends at 13.
    replace(R"("child": {"meshes": ["m"]}})",
            R"("child": {"meshes": ["m"]}, "other": {"meshes": ["m"],)"
            R"( "matrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1]}})");
    replace(R"("nodes": ["root"])", R"("nodes": ["root", "other"])");
    util::BoundingBox both;
    ASSERT_TRUE(GlTFParser().parseBinary(makeGlb(twoRoots, body, 1), &both));
    EXPECT_EQ(both.min, util::Vec3(0, 0, 0));
    EXPECT_EQ(both.max, util::Vec3(13, 4, 0));
}

TEST(GlbReader, NamesTheExtensionsItDoesNotRead) {
    // Captures from warning level up, unlike the tests that look at errors alone, because a model
    // that still loads reports its extensions in a warning. The capture lives for one call, so
    // lines of an earlier model cannot satisfy a later check.
    const auto linesOf = [](QuadModel& quad, bool* read) {
        LogCapture log(util::LogLevel::Warning);
        *read = GlTFParser().parseBinary(quad.glb(), nullptr) != nullptr;
        std::vector<std::string> texts;
        for (const auto& line : log.lines()) texts.push_back(line.text);
        return texts;
    };
    bool read = false;
    // Textures in a format of their own: the model loads, and says what it is drawn without.
    QuadModel basis;
    basis.set("/extensionsUsed", R"(["KHR_texture_transform", "KHR_texture_basisu"])")
        .set("/extensionsRequired", R"(["KHR_texture_basisu"])");
    EXPECT_THAT(linesOf(basis, &read),
                ::testing::Contains(HasSubstr("not read, drawn without them: KHR_texture_basisu")));
    EXPECT_TRUE(read);

    // Compressed geometry leaves no primitive with data: the refusal names the extension.
    QuadModel compressed;
    // View 0 is made to claim 400 bytes of a 144-byte body. Both primitives depend on that view,
    // so none is left and the model is refused.
    compressed.set("/extensionsRequired", R"(["KHR_draco_mesh_compression"])")
        .set("/bufferViews/0/byteLength", "400");
    EXPECT_THAT(linesOf(compressed, &read),
                ::testing::Contains(HasSubstr("primitives left out; the model needs extensions "
                                              "that are not read: KHR_draco_mesh_compression")));
    EXPECT_FALSE(read);

    QuadModel plain;
    // Extensions that are used but not listed as unread must not cause a false notice.
    plain.set("/extensionsUsed", R"(["KHR_materials_common", "KHR_lights_punctual"])");
    EXPECT_THAT(linesOf(plain, &read), ::testing::Not(::testing::Contains(HasSubstr("not read"))));
}

// What a damaged model comes to. Apart from Loads, each outcome goes with exactly one error line.
// DropsPrimitive leaves one of the quad's two primitives, while DropsAttribute and DropsImage keep
// both.
enum class Outcome { Loads, DropsPrimitive, DropsAttribute, DropsImage, Fails };

// One damaged variant of the quad: the changes are pairs of a JSON path and the new JSON text,
// applied in order to a fresh model.
struct HostileCase {
    const char* what;
    std::vector<std::pair<const char*, const char*>> changes;
    Outcome outcome;
};

TEST(GlbReader, ChecksEveryViewAccessorAndIndexAtTheDoor) {
    // Damage to view 0 reaches both primitives and so fails the model, while damage to one
    // primitive's accessor costs that primitive only. Extra changes in a case often keep the bytes
    // in range, so that a single reason for refusal remains. Three indices 4 bytes apart fit their
    // 12-byte view, for example, and are refused for the stride alone; one position in a 48-byte
    // view fits too, leaving the stride of 256.
    const HostileCase cases[] = {
        {"view past its buffer", {{"/bufferViews/0/byteLength", "400"}}, Outcome::Fails},
        {"view with a negative offset",
         {{"/bufferViews/1/byteOffset", "-48"}},
         Outcome::DropsPrimitive},
        {"view offset that wraps", {{"/bufferViews/0/byteOffset", "2147483647"}}, Outcome::Fails},
        {"accessor past its view", {{"/accessors/1/count", "5"}}, Outcome::DropsPrimitive},
        {"accessor with a negative count", {{"/accessors/4/count", "-1"}}, Outcome::DropsPrimitive},
        {"accessor with a negative offset",
         {{"/accessors/4/byteOffset", "-12"}},
         Outcome::DropsPrimitive},
        {"stride that leaves the view", {{"/bufferViews/0/byteStride", "40"}}, Outcome::Fails},
        {"negative stride", {{"/bufferViews/0/byteStride", "-12"}}, Outcome::Fails},
        {"count times stride that wraps",
         {{"/accessors/4/count", "2147483647"}, {"/bufferViews/0/byteStride", "1024"}},
         Outcome::Fails},
        {"positions of 32-bit integers, which GL does not draw",
         {{"/accessors/4/componentType", "5125"}},
         Outcome::DropsPrimitive},
        {"positions with a stride above what GL draws",
         {{"/bufferViews/5", R"({"buffer": 0, "byteLength": 48, "byteStride": 256})"},
          {"/accessors/4/bufferView", "5"},
          {"/accessors/4/count", "1"},
          {"/meshes/0/primitives/1/indices", ""}},
         Outcome::DropsPrimitive},
        {"unknown component type",
         {{"/accessors/4/componentType", "5124"}},
         Outcome::DropsPrimitive},
        {"no POSITION",
         {{"/meshes/0/primitives/1/attributes/POSITION", ""}},
         Outcome::DropsPrimitive},
        {"POSITION of two components",
         {{"/accessors/4/type", "\"VEC2\""}},
         Outcome::DropsPrimitive},
        {"POSITION naming no accessor",
         {{"/meshes/0/primitives/1/attributes/POSITION", "77"}},
         Outcome::DropsPrimitive},
        {"normals shorter than positions", {{"/accessors/1/count", "3"}}, Outcome::DropsPrimitive},
        {"texture coordinates too narrow",
         {{"/accessors/2/type", "\"SCALAR\""}},
         Outcome::DropsPrimitive},
        {"indices of a signed type",
         {{"/accessors/5/componentType", "5122"}},
         Outcome::DropsPrimitive},
        {"indices of floats",
         {{"/accessors/5/componentType", "5126"}, {"/accessors/5/count", "3"}},
         Outcome::DropsPrimitive},
        {"index at the vertex count", {{"/accessors/4/count", "3"}}, Outcome::DropsPrimitive},
        {"indices past their view", {{"/accessors/5/count", "7"}}, Outcome::DropsPrimitive},
        {"indices with a stride, which drawing ignores",
         {{"/bufferViews/5",
           R"({"buffer": 0, "byteOffset": 128, "byteLength": 12, "byteStride": 4})"},
          {"/accessors/5/bufferView", "5"},
          {"/accessors/5/count", "3"}},
         Outcome::DropsPrimitive},
        {"colours shorter than positions",
         {{"/meshes/0/primitives/1/attributes/COLOR_0", "6"},
          {"/accessors/6",
           R"({"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"})"}},
         Outcome::DropsPrimitive},
        {"colours of 32-bit integers, which GL does not draw",
         {{"/meshes/0/primitives/1/attributes/COLOR_0", "6"},
          {"/accessors/6",
           R"({"bufferView": 1, "componentType": 5125, "count": 4, "type": "VEC3"})"}},
         Outcome::DropsPrimitive},
        {"colours of two components",
         {{"/meshes/0/primitives/1/attributes/COLOR_0", "2"}},
         Outcome::DropsPrimitive},
        {"undrawn attribute past its view",
         {{"/meshes/0/primitives/1/attributes/TEXCOORD_1", "6"},
          {"/accessors/6",
           R"({"bufferView": 2, "componentType": 5126, "count": 9, "type": "VEC2"})"}},
         Outcome::DropsAttribute},
        {"image view past its buffer", {{"/bufferViews/4/byteLength", "5"}}, Outcome::DropsImage},
        {"interleaved normals, sound", {{"/bufferViews/1/byteStride", "12"}}, Outcome::Loads},
        {"primitives of a model that had them all fail",
         {{"/accessors/0/count", "9"}, {"/accessors/4/count", "9"}},
         Outcome::Fails},
    };
    for (const HostileCase& c : cases) {
        QuadModel quad;
        for (const auto& [pointer, value] : c.changes) quad.set(pointer, value);
        LogCapture log;
        GlTFParser parser;
        util::BoundingBox box;
        const auto model = parser.parseBinary(quad.glb(), &box);
        const auto errors = errorsOf(log);
        if (c.outcome == Outcome::Fails) {
            EXPECT_FALSE(model) << c.what;
            // Even when both primitives fail, the reasons are gathered into one line.
            EXPECT_EQ(errors.size(), 1u) << c.what;
            continue;
        }
        ASSERT_TRUE(model) << c.what;
        EXPECT_EQ(errors.size(), c.outcome == Outcome::Loads ? 0u : 1u) << c.what;
        const Mesh& mesh = *model->meshes.at("0");
        const size_t primitives = c.outcome == Outcome::DropsPrimitive ? 1 : 2;
        EXPECT_EQ(mesh.primitives.size(), primitives) << c.what;
        // An image that loses its view stays in the model with a null bufferView, so readers of
        // images have to check for null.
        EXPECT_EQ(static_cast<bool>(model->images.at("0")->bufferView),
                  c.outcome != Outcome::DropsImage)
            << c.what;
        // What passed can be read whole.
        for (const Primitive& primitive : mesh.primitives) {
            for (const auto& [name, accessor] : primitive.attributes) {
                EXPECT_TRUE(AccessorData(*accessor).valid()) << c.what << " " << name;
            }
        }
        // An attribute that is not drawn is removed by itself, and its primitive stays. Damaged
        // normals, colours or texture coordinates in the cases above cost the whole primitive
        // instead.
        if (c.outcome == Outcome::DropsAttribute) {
            EXPECT_EQ(mesh.primitives[1].attributes.count("TEXCOORD_1"), 0u) << c.what;
        }
    }
}

/// Loads, or is refused with at most one line; and what loads can be read whole.
void expectCleanRead(const std::vector<uint8_t>& bytes, const std::string& what) {
    LogCapture log;
    util::BoundingBox box;
    const auto model = GlTFParser().parseBinary(bytes, &box);
    EXPECT_LE(errorsOf(log).size(), 1u) << what;
    if (!model) return;
    for (const auto& [id, mesh] : model->meshes) {
        for (const Primitive& primitive : mesh->primitives) {
            for (const auto& [name, accessor] : primitive.attributes) {
                const AccessorData data(*accessor);
                EXPECT_TRUE(data.valid()) << what;
                // Reading each element matters more than the box: it touches the bytes that
                // valid() vouches for, so a wrong bound can show up as a bad memory access.
                for (int i = 0; i < data.count(); ++i) box.extend(data.vec3(i));
            }
        }
    }
}

TEST(GlbReader, EveryTruncationIsRefusedOrReadWhole) {
    const QuadModel quad;
    const std::vector<uint8_t> sound = quad.glb();
    for (size_t length = 0; length < sound.size(); ++length) {
        std::vector<uint8_t> cut(sound.begin(), sound.begin() + static_cast<ptrdiff_t>(length));
        // A shortened container always holds fewer bytes than its header announces, or not even a
        // full header, so it can never load. Length 0 is included.
        EXPECT_FALSE(GlTFParser().parseBinary(cut, nullptr)) << length;
        expectCleanRead(cut, "container cut to " + std::to_string(length));
    }
    // Containers whose lengths agree, around a JSON text or a body that is cut short.
    const std::string json = quad.json();
    for (size_t length = 0; length < json.size(); ++length) {
        // makeGlb writes lengths that match the shortened text, so the cut gets past the container
        // checks and reaches the JSON reader.
        expectCleanRead(makeGlb(json.substr(0, length), quad.body),
                        "JSON cut to " + std::to_string(length));
    }
    for (size_t length = 0; length < quad.body.size(); ++length) {
        // The JSON still describes the full body, so here the checks of views against their buffer
        // have to notice what is missing. A model may still load if what remains is enough.
        const std::vector<uint8_t> body(quad.body.begin(),
                                        quad.body.begin() + static_cast<ptrdiff_t>(length));
        expectCleanRead(makeGlb(json, body), "body cut to " + std::to_string(length));
    }
}

/// A glTF 2.0 document whose node i has the children that `children(i)` lists; the last node
/// draws a mesh of `primitives` one-point primitives, when that is not 0.
template <class Children>
std::vector<uint8_t> nodeGraph(int nodes, Children children, int primitives = 0) {
    std::string json = R"({"asset": {"version": "2.0"}, "scenes": [{"nodes": [0]}], "nodes": [)";
    for (int i = 0; i < nodes; ++i) {
        json += i ? ",{" : "{";
        const std::vector<int> list = children(i);
        json += "\"children\": [";
        for (size_t k = 0; k < list.size(); ++k) json += (k ? "," : "") + std::to_string(list[k]);
        json += primitives > 0 && i == nodes - 1 ? "], \"mesh\": 0}" : "]}";
    }
    json += "]";
    // Without primitives there is nothing to draw, so the document needs no buffer and the
    // container gets an empty body.
    if (primitives == 0) return makeGlb(json + "}", {});
    json += R"(, "buffers": [{}], "bufferViews": [{"buffer": 0, "byteLength": 12}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 1, "type": "VEC3"}],
        "meshes": [{"primitives": [)";
    // The primitives share one accessor with a single point, which keeps the file small while the
    // number of draws grows with the nodes that reach the mesh.
    for (int i = 0; i < primitives; ++i) {
        json += std::string(i ? "," : "") + R"({"attributes": {"POSITION": 0}, "mode": 0})";
    }
    return makeGlb(json + "]}]}", std::vector<uint8_t>(12));
}

TEST(GlbReader, CutsCyclesAndRefusesHierarchiesTooDeepOrTooLarge) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    using List = std::vector<int>;
    // Listing the next node twice doubles the paths at each level: 16 nodes give 2^15 = 32768 ways
    // to reach the last one.
    const auto doubling15 = [](int i) { return i < 15 ? List{i + 1, i + 1} : List{}; };
    // Cycles are cut and the rest loads without an error. For depth the limit lies between 256 and
    // 257 levels. In the leaf-up case the children come before their parents and the scene's root
    // is the leaf itself, so neither the depth of recursion while reading nor a walk from the
    // scene would find the 257 levels. For size, two primitives on 32768 paths make 65536 draws
    // and load, while four make 131072 and are refused.
    const Case cases[] = {
        {"a node its own child", nodeGraph(1, [](int) { return List{0}; }), true},
        {"a cycle of three", nodeGraph(3, [](int i) { return List{(i + 1) % 3}; }), true},
        {"256 levels", nodeGraph(256, [](int i) { return i < 255 ? List{i + 1} : List{}; }), true},
        {"257 levels read on first reference",
         nodeGraph(257, [](int i) { return i < 256 ? List{i + 1} : List{}; }), false},
        {"257 levels listed from the leaf up",
         nodeGraph(257, [](int i) { return i > 0 ? List{i - 1} : List{}; }), false},
        {"shared children doubling 20 times",
         nodeGraph(21,
                   [](int i) {
                       // 21 nodes, but 2^20 = 1,048,576 paths to the last one, so counting the
                       // nodes in the file would not reveal the size.
                       return i < 20 ? List{i + 1, i + 1} : List{};
                   }),
         false},
        {"shared children doubling 15 times",
         nodeGraph(16,
                   [](int i) {
                       // 2^15 = 32768 paths to the last node stay within the limit, so sharing
                       // children is allowed in itself.
                       return i < 15 ? List{i + 1, i + 1} : List{};
                   }),
         true},
        {"a mesh of two primitives shared by 32768 nodes", nodeGraph(16, doubling15, 2), true},
        {"a mesh of four primitives shared by 32768 nodes", nodeGraph(16, doubling15, 4), false},
    };
    for (const Case& c : cases) {
        LogCapture log;
        GlTFParser parser;
        util::BoundingBox box;
        const auto model = parser.parseBinary(c.bytes, &box);
        EXPECT_EQ(static_cast<bool>(model), c.loads) << c.what;
        // A cycle that was cut leaves no error line, and a refused hierarchy leaves exactly one.
        EXPECT_EQ(errorsOf(log).size(), c.loads ? 0u : 1u) << c.what;
    }
}

TEST(GlbReader, ASharedChildIsOneNode) {
    const auto model = GlTFParser().parseBinary(nodeGraph(3,
                                                          [](int i) {
                                                              // Node 2 is a child of node 0 and also of node 1.
                                                              // Copied out as a tree this would make four nodes;
                                                              // the model must keep three.
                                                              return i == 0 ? std::vector<int>{1, 2}
                                                                     : i == 1 ? std::vector<int>{2}
                                                                              : std::vector<int>{};
                                                          }),
                                                nullptr);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->nodes.size(), 3u);
    // Compares the two child entries themselves, so an equal copy of node 2 under one of the
    // parents would not pass.
    EXPECT_EQ(model->nodes.at("0")->children[1], model->nodes.at("1")->children[0]);
}

}  // namespace
}  // namespace kv::gltf
