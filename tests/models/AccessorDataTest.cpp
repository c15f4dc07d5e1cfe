/*
 * Checks how AccessorData reads typed elements out of raw buffer bytes, and how
 * Mesh::updateBoundingBox turns POSITION accessors into a box. The tests build a small accessor
 * over a zero-filled buffer, write bytes or fields through the shared view and buffer, and only
 * then construct the reader or update the box. Whether the data fits depends on accessor, view and
 * buffer together, so a change to one of the three can make it invalid.
 */
#include "models/gltf/AccessorData.h"

#include <gtest/gtest.h>

#include <cstring>

#include "models/gltf/ViewBuilding.h"

namespace kv::gltf {
namespace {

/// An accessor of `count` elements over a buffer of `bytes` bytes.
std::shared_ptr<Accessor> accessorOver(size_t bytes, int count, int componentType,
                                       AccessorType type, int stride = 0) {
    return makeAccessor(viewOfValues(std::vector<uint8_t>(bytes)),
                        {componentType, type, count, 0, stride});
}

// Copies without a bounds check: offset plus four bytes per value must stay within the buffer, as
// with offset 32 plus 12 bytes out of 96.
void putFloats(Buffer& buffer, size_t offset, std::initializer_list<float> values) {
    std::memcpy(buffer.data.data() + offset, values.begin(), values.size() * sizeof(float));
}

TEST(AccessorData, RefusesWhatDoesNotFitItsBytes) {
    struct Case {
        const char* what;
        int count, componentType, stride, byteOffset, viewOffset, viewLength;
        bool valid;
    };
    // A VEC3 of floats takes 12 bytes, so two fill the 24 exactly. With stride 16 the second
    // starts at 16 and ends at 28, past the view. The view at offset 8 fails although its one
    // element would fit, because 8 + 24 is past the buffer. The wrapping case needs wide
    // arithmetic: 0x7fffffff times itself leaves just 1 in 32 bits.
    const Case cases[] = {
        {"exactly fits", 2, kFloat, 0, 0, 0, 24, true},
        {"one byte short", 2, kFloat, 0, 1, 0, 24, false},
        {"last element past the view", 3, kFloat, 0, 0, 0, 24, false},
        {"stride leaves the view", 2, kFloat, 16, 0, 0, 24, false},
        {"unknown component type", 1, 5124, 0, 0, 0, 24, false},
        {"negative count", -1, kFloat, 0, 0, 0, 24, false},
        {"negative stride", 1, kFloat, -4, 0, 0, 24, false},
        {"negative offset", 1, kFloat, 0, -4, 0, 24, false},
        {"view past its buffer", 1, kFloat, 0, 0, 8, 24, false},
        {"count that would wrap", 0x7fffffff, kFloat, 0x7fffffff, 0, 0, 24, false},
        {"no elements", 0, kFloat, 0, 0, 0, 24, true},
    };
    for (const Case& c : cases) {
        auto accessor = accessorOver(24, c.count, c.componentType, AccessorType::VEC3, c.stride);
        accessor->byteOffset = c.byteOffset;
        accessor->bufferView->byteOffset = c.viewOffset;
        accessor->bufferView->byteLength = c.viewLength;
        const AccessorData data(*accessor);
        EXPECT_EQ(data.valid(), c.valid) << c.what;
        // An invalid accessor reports no elements, so a loop up to count() reads nothing. Zero
        // alone does not mean invalid, as the last case shows.
        if (!c.valid) {
            EXPECT_EQ(data.count(), 0) << c.what;
        }
    }
}

TEST(AccessorData, ReadsEveryComponentTypeUnaligned) {
    auto shorts = accessorOver(9, 1, kShort, AccessorType::VEC3);
    shorts->byteOffset = 1;  // Odd: nothing may assume alignment.
    const int16_t values[] = {-2, 300, 7};
    std::memcpy(shorts->bufferView->buffer->data.data() + 1, values, sizeof values);
    const util::Vec3 v = AccessorData(*shorts).vec3(0);
    EXPECT_EQ(v, util::Vec3(-2, 300, 7));

    auto bytes = accessorOver(3, 3, kUnsignedByte, AccessorType::SCALAR);
    bytes->bufferView->buffer->data = {4, 250, 9};
    // 250 has to come back unsigned; read as a signed byte it would be -6.
    EXPECT_EQ(AccessorData(*bytes).maxIndex(), 250u);
}

TEST(MeshBounds, UsesDeclaredCornersOrScansByStride) {
    Mesh mesh;
    // With stride 32 the second element lies at byte 32; a packed read would look at byte 12 and
    // find zeros.
    auto positions = accessorOver(96, 2, kFloat, AccessorType::VEC3, 32);
    putFloats(*positions->bufferView->buffer, 0, {1, 2, 3});
    putFloats(*positions->bufferView->buffer, 32, {-1, 5, 0});
    mesh.primitives.resize(1);
    mesh.primitives[0].attributes["POSITION"] = positions;
    mesh.updateBoundingBox();
    EXPECT_EQ(mesh.bounds.min, util::Vec3(-1, 2, 0));
    EXPECT_EQ(mesh.bounds.max, util::Vec3(1, 5, 3));

    // These corners leave out the stored point (-1, 5, 0), so a box equal to them shows that they
    // replace the scan.
    positions->min = {0, 0, 0};
    positions->max = {1, 2, 3};
    mesh.bounds.reset();
    mesh.updateBoundingBox();
    EXPECT_EQ(mesh.bounds.min, util::Vec3(0, 0, 0));
    EXPECT_EQ(mesh.bounds.max, util::Vec3(1, 2, 3));
}

// GL draws normalized integers as 0..1 (unsigned) or -1..1 (signed): the box of quantized
// positions must be the one drawn, from the elements as from the corners, which stay as stored.
TEST(MeshBounds, NormalizedPositionsGiveTheBoxThatIsDrawn) {
    auto shorts = accessorOver(12, 2, kShort, AccessorType::VEC3);
    shorts->normalized = true;
    // -32768 / 32767 is slightly below -1 and has to be clamped. Both points then have y = -1,
    // which makes the box flat in y.
    const int16_t values[] = {32767, -32767, 0, 0, -32768, 32767};
    std::memcpy(shorts->bufferView->buffer->data.data(), values, sizeof values);
    const AccessorData data(*shorts);
    EXPECT_EQ(data.vec3(0), util::Vec3(32767, -32767, 0)) << "as stored";
    EXPECT_EQ(data.position(0), util::Vec3(1, -1, 0));
    EXPECT_EQ(data.position(1), util::Vec3(0, -1, 1)) << "-32768 is -1 too";

    Mesh mesh;
    mesh.primitives.resize(1);
    mesh.primitives[0].attributes["POSITION"] = shorts;
    mesh.updateBoundingBox();
    EXPECT_EQ(mesh.bounds.min, util::Vec3(0, -1, 0));
    EXPECT_EQ(mesh.bounds.max, util::Vec3(1, -1, 1));

    auto bytes = accessorOver(3, 1, kUnsignedByte, AccessorType::VEC3);
    bytes->normalized = true;
    // The stored bytes are zeros, so the box expected below can come only from the corners: 51 /
    // 255 = 0.2.
    bytes->min = {0, 51, 0};
    bytes->max = {255, 255, 255};
    mesh.primitives[0].attributes["POSITION"] = bytes;
    mesh.bounds.reset();
    mesh.updateBoundingBox();
    EXPECT_EQ(mesh.bounds.min, util::Vec3(0, 0.2f, 0));
    EXPECT_EQ(mesh.bounds.max, util::Vec3(1, 1, 1));
}

}  // namespace
}  // namespace kv::gltf
