// Models written by other programs, from Debian's assimp-testmodels when it is installed. The
// expected counts and boxes were worked out from each file's JSON, apart from this reader.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "models/gltf/AccessorData.h"
#include "models/gltf/GlTFParser.h"
#include "support/GlbBuilder.h"
#include "support/LogCapture.h"
#include "support/Paths.h"

namespace kv::gltf {
namespace {

namespace fs = std::filesystem;

const fs::path kModels = "/usr/share/assimp/models";

// A file that cannot be opened gives an empty vector, so the failure shows only when the bytes are
// parsed. Binary mode keeps the bytes free of newline translation.
std::vector<uint8_t> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// A .gltf file and its one .bin file, packed into a container.
std::vector<uint8_t> packed(const fs::path& gltf, const fs::path& bin) {
    const std::vector<uint8_t> json = readFile(gltf);
    return test::makeGlb(std::string(json.begin(), json.end()), readFile(bin));
}

// Counts each mesh once, however many nodes show it, and passes over primitives of other modes
// such as lines.
int triangles(const GlTF& model) {
    int count = 0;
    for (const auto& [id, mesh] : model.meshes) {
        for (const Primitive& primitive : mesh->primitives) {
            if (primitive.mode != kTriangles) continue;
            // An indexed primitive draws as many corners as it has indices, one without indices as
            // many as it has positions. The at() throws if a primitive without indices has no
            // positions either.
            const Accessor& drawn =
                primitive.indices ? *primitive.indices : *primitive.attributes.at("POSITION");
            // The division drops an incomplete last triangle: 10 corners count as 3.
            count += AccessorData(drawn).count() / 3;
        }
    }
    return count;
}

// Takes in every mode, unlike triangles(), so a model of lines can have primitives and no
// triangles.
int primitives(const GlTF& model) {
    int count = 0;
    for (const auto& [id, mesh] : model.meshes) count += static_cast<int>(mesh->primitives.size());
    return count;
}

// What a model should give once loaded; errors is the exact number of log lines, not an upper
// limit.
struct Expected {
    int triangles;
    int primitives;
    util::Vec3 min, max;
    size_t errors;
};

// Parses the bytes and compares the outcome with the expected figures. A failed ASSERT leaves only
// this function, so the calling test goes on to its next model.
void expectModel(const std::vector<uint8_t>& bytes, const Expected& expected, const char* what) {
    test::LogCapture log;
    util::BoundingBox box;
    const auto model = GlTFParser().parseBinary(bytes, &box);
    ASSERT_TRUE(model) << what;
    EXPECT_EQ(triangles(*model), expected.triangles) << what;
    EXPECT_EQ(primitives(*model), expected.primitives) << what;
    constexpr float kTolerance = 1e-3f;
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(box.min[axis], expected.min[axis], kTolerance) << what << " axis " << axis;
        EXPECT_NEAR(box.max[axis], expected.max[axis], kTolerance) << what << " axis " << axis;
    }
    // Checked last, so that lines logged while the accessors were read for counting are included
    // as well.
    EXPECT_EQ(log.lines().size(), expected.errors) << what;
}

class RealModels : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the tests can count on the folder
        // being there.
        if (!fs::exists(kModels)) GTEST_SKIP() << "assimp-testmodels is not installed";
    }
};

TEST_F(RealModels, SoundContainersLoadWithTheirTrianglesAndBoxes) {
    // A cube of side 1 around the origin: six faces of two triangles each make the 12 expected
    // below.
    const util::Vec3 half(0.5f, 0.5f, 0.5f);
    expectModel(readFile(kModels / "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb"),
                {12, 1, -half, half, 0}, "textured box");
    expectModel(readFile(kModels / "glTF2/BoxBadNormals-glTF-Binary/BoxBadNormals.glb"),
                {12, 1, -half, half, 0}, "box with bad normals");
    expectModel(
        readFile(kModels / "glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb"),
        {75730, 34, {-373.2935f, -188.2828f, -140.0f}, {371.6922f, 115.2585f, 135.2584f}, 0},
        "engine");
}

TEST_F(RealModels, MalformedModelsAreRefusedWithOneLineOddOnesLoad) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const fs::path range = kModels / "glTF2/IndexOutOfRange";
    const Case refused[] = {
        {"version 1 container cut short",
         readFile(kModels / "glTF/BoxTextured-glTF-Binary/BoxTextured.glb")},
        {"positions that are infinite",
         readFile(kModels / "glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb")},
        {"an index out of range",
         packed(range / "IndexOutOfRange.gltf", range / "IndexOutOfRange.bin")},
        {"all indices out of range",
         packed(range / "AllIndicesOutOfRange.gltf", range / "AllIndicesOutOfRange.bin")},
    };
    for (const Case& c : refused) {
        // A new capture for each case keeps one model's log line out of the next one's count.
        test::LogCapture log;
        EXPECT_FALSE(GlTFParser().parseBinary(c.bytes, nullptr)) << c.what;
        EXPECT_EQ(log.lines().size(), 1u) << c.what;
    }

    // Three views run past the end of the buffer, but no primitive uses them; four primitives are
    // lines, and two triangle lists have counts that are no multiple of 3.
    const fs::path cube = kModels / "glTF2/IncorrectVertexArrays";
    // The 8 primitives include the four of lines, which add nothing to the 46 triangles. The final
    // 0 asks that none of these oddities is logged.
    expectModel(packed(cube / "Cube.gltf", cube / "Cube.bin"),
                {46, 8, {-3.5f, -1, -3.5f}, {3.5f, 1, 3.500001f}, 0}, "cube with odd arrays");
}

TEST_F(RealModels, ACycleOfNodesIsCut) {
    const fs::path recursive = kModels / "glTF2/RecursiveNodes/RecursiveNodes.gltf";
    const std::vector<uint8_t> json = readFile(recursive);
    const auto model =
        GlTFParser().parseBinary(test::makeGlb({json.begin(), json.end()}, {}), nullptr);
    ASSERT_TRUE(model);
    // The link from node 0 to node 1 survives and is the same object as in the model's map; only
    // what would lead on from node 1 is dropped. With the cycle kept, a walk down the children
    // would never end.
    EXPECT_EQ(model->nodes.at("0")->children.at(0), model->nodes.at("1"));
    EXPECT_TRUE(model->nodes.at("1")->children.empty());
}

TEST_F(RealModels, AVersionOneContainerWrittenByTheConverterLoads) {
    const fs::path out = test::outputPath("box-version-1.glb");
    // The quotes keep paths with spaces whole, and the converter's own output is discarded.
    const std::string command = "assimp export '" + (kModels / "OBJ/box.obj").string() + "' '" +
                                out.string() + "' -fglb > /dev/null 2>&1";
    // Any non-zero status skips the test, so a conversion that fails does so too.
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "the converter is not installed";
    const std::vector<uint8_t> bytes = readFile(out);
    // Guards the access below: the version follows the 4-byte magic as a little-endian number, so
    // its low byte is at index 4.
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes[4], 1);  // Container version 1.
    // The box's first root only names the file; the geometry hangs below it.
    expectModel(bytes, {12, 1, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, 0}, "converted box");
}

}  // namespace
}  // namespace kv::gltf
