/*
 * Checks the bytes that packGlb writes and the offsets that BinaryChunk hands out. Blocks are
 * placed in a chunk first, and packGlb then joins the JSON and that chunk into one file whose
 * words are read back at fixed offsets.
 */
#include "export/GlbContainer.h"

#include <gmock/gmock.h>

#include <cstring>

#include "ExportedFile.h"

namespace kv::gltf {
namespace {

using test::word;
using ::testing::ElementsAre;

std::shared_ptr<std::vector<uint8_t>> block(std::vector<uint8_t> bytes) {
    return std::make_shared<std::vector<uint8_t>>(std::move(bytes));
}

TEST(GlbContainer, PadsTheJsonWithSpacesToAMultipleOfFour) {
    // Each count fills the text up to a multiple of 4: {"a"} has 5 bytes, so 3 spaces make it 8.
    const std::pair<const char*, size_t> cases[] = {
        {"{}", 2}, {"{\"\"}", 0}, {"{\"a\"}", 3}, {"{\"ab\"}", 2}, {"{\"abc\"}", 1}};
    for (const auto& [json, spaces] : cases) {
        const auto glb = packGlb(json, BinaryChunk());
        const size_t length = std::strlen(json);
        // 28 is the file header of 12 bytes and two chunk headers of 8.
        ASSERT_EQ(glb.size(), 28 + length + spaces) << json;
        EXPECT_EQ(word(glb, 0), 0x46546C67u);
        EXPECT_EQ(word(glb, 4), 2u);
        EXPECT_EQ(word(glb, 8), glb.size());
        EXPECT_EQ(word(glb, 12), length + spaces);
        EXPECT_EQ(std::memcmp(&glb[16], "JSON", 4), 0);
        EXPECT_EQ(std::string(glb.begin() + 20, glb.begin() + 20 + length + spaces),
                  json + std::string(spaces, ' '));
        // An empty chunk still gets its header, with length 0.
        EXPECT_EQ(word(glb, 20 + length + spaces), 0u);
        EXPECT_EQ(std::memcmp(&glb[24 + length + spaces], "BIN\0", 4), 0);
    }
}

TEST(GlbContainer, PlacesEachBlockOnceAtAMultipleOfFourWithZerosBetween) {
    BinaryChunk chunk;
    const auto five = block({1, 2, 3, 4, 5});
    const auto eight = block({6, 7, 8, 9, 10, 11, 12, 13});
    EXPECT_EQ(chunk.place(five, five->data(), five->size()), 0u);
    EXPECT_EQ(chunk.place(eight, eight->data(), eight->size()), 8u);
    // The owner is the key: `five` is already placed, so its old offset comes back and the length
    // stays 16.
    EXPECT_EQ(chunk.place(five, eight->data(), 1), 0u);
    EXPECT_EQ(chunk.offsetOf(eight.get()), 8);
    EXPECT_EQ(chunk.offsetOf(&chunk), -1);
    EXPECT_EQ(chunk.length(), 16u);

    const auto glb = packGlb("{\"a\"}", chunk);
    ASSERT_EQ(glb.size(), 28u + 8 + 16);
    EXPECT_EQ(word(glb, 28), 16u);
    // The data starts at 36, after 28 bytes of headers and 8 of JSON.
    EXPECT_THAT(std::vector<uint8_t>(glb.begin() + 36, glb.end()),
                ElementsAre(1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 9, 10, 11, 12, 13));
}

}  // namespace
}  // namespace kv::gltf
