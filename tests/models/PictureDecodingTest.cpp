#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/Image.h"
#include "foundation/TextureLimits.h"
#include "models/gltf/PictureDecoding.h"
#include "support/LogCapture.h"

namespace kv::gltf {
namespace {

using test::LogCapture;
using ::testing::HasSubstr;

/// The start of a PNG file that declares `width` x `height` RGBA pixels and holds none: enough
/// for its header to be read, not for it to be decoded.
std::vector<uint8_t> pngHeaderOnly(uint32_t width, uint32_t height) {
    std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (const uint32_t side : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(side >> shift));
    }
    for (const uint8_t value : {8, 6, 0, 0, 0, 0, 0, 0, 0}) bytes.push_back(value);
    return bytes;
}

std::vector<uint8_t> png(int width, int height) {
    return util::Image(width, height, util::Vec4(0, 1, 0, 1)).encodePng();
}

/// Adds an image with `file` in its own bytes, shown by a texture unless `shown` is false.
std::shared_ptr<Image> addImage(GlTF& model, const std::string& id, std::vector<uint8_t> file,
                                bool shown = true) {
    auto image = std::make_shared<Image>();
    image->data = std::move(file);
    model.images[id] = image;
    if (shown) {
        auto texture = std::make_shared<Texture>();
        texture->source = image;
        model.textures[id] = texture;
    }
    return image;
}

/// Sets the texture limits for one test and puts the defaults back after it.
class LimitsScope {
public:
    LimitsScope(int maxSide, bool powerOfTwo) {
        util::TextureLimits limits;
        limits.maxSide = maxSide;
        limits.powerOfTwo = powerOfTwo;
        util::TextureLimits::setCurrent(limits);
    }
    ~LimitsScope() { util::TextureLimits::setCurrent({}); }
};

TEST(PictureDecoding, DecodesTheShownPicturesOfAModelWithinItsBudget) {
    const LogCapture log(util::LogLevel::Warning);
    GlTF model;
    const auto first = addImage(model, "0", png(2, 2));
    // Exactly the whole budget, which the first picture has already begun to use.
    const auto tooMany = addImage(model, "1", pngHeaderOnly(8192, 4096));
    const auto after = addImage(model, "2", png(4, 4));
    const auto unshown = addImage(model, "3", png(4, 4), false);
    const auto broken = addImage(model, "4", pngHeaderOnly(16, 16));
    decodePictures(model, "sofa.glb");

    ASSERT_TRUE(first->decoded);
    EXPECT_EQ(first->decoded->width, 2);
    EXPECT_FALSE(tooMany->decoded);
    ASSERT_TRUE(after->decoded);
    EXPECT_EQ(after->decoded->width, 4);
    EXPECT_FALSE(unshown->decoded);
    EXPECT_FALSE(broken->decoded);
    EXPECT_THAT(log.texts(),
                ::testing::ElementsAre("Could not decode the picture of sofa.glb, image 4",
                                       HasSubstr("sofa.glb: 1 pictures of 32 M pixels left in "
                                                 "their plain colour")));
}

TEST(PictureDecoding, PrefersTheImagesOwnBytesToItsBufferView) {
    GlTF model;
    const auto image = addImage(model, "0", png(2, 2));
    const std::vector<uint8_t> other = png(8, 8);
    auto buffer = std::make_shared<Buffer>();
    buffer->data = other;
    image->bufferView = std::make_shared<BufferView>();
    image->bufferView->buffer = buffer;
    image->bufferView->byteLength = static_cast<int>(other.size());
    decodePictures(model, "m");
    EXPECT_EQ(image->decoded->width, 2);
    image->data.clear();
    decodePictures(model, "m");
    EXPECT_EQ(image->decoded->width, 8);
}

TEST(PictureDecoding, FitsPicturesToTheTexturesOfTheContext) {
    struct Case {
        int maxSide;
        bool powerOfTwo;
        int width;
        int height;
    };
    // A picture of 300 x 200, as each context takes it.
    const Case cases[] = {
        {4096, false, 300, 200}, {4096, true, 256, 256},  // 256 / 200 stretches by less than half
        {64, false, 64, 43},     {64, true, 64, 64},
        {128, true, 128, 64},  // 200 shrinks to 85; 128 would stretch it by more than half
    };
    const std::vector<uint8_t> file = png(300, 200);
    for (const Case& c : cases) {
        const LimitsScope limits(c.maxSide, c.powerOfTwo);
        const LogCapture log(util::LogLevel::Warning);
        const auto picture = preparePicture(file.data(), file.size(), "p.png");
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->width, c.width) << c.maxSide << " " << c.powerOfTwo;
        EXPECT_EQ(picture->height, c.height) << c.maxSide << " " << c.powerOfTwo;
        EXPECT_EQ(log.texts().size(), c.maxSide < 300 ? 1u : 0u);
    }
    EXPECT_FALSE(preparePicture(nullptr, 0, "none"));
}

}  // namespace
}  // namespace kv::gltf
