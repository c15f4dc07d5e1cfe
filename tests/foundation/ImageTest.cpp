/*
 * Checks pictures made by filling, decoding, resizing and rounding to power-of-two sides, along
 * with the PNG encoder. Failure is reported through the valid flag, so the tests feed in broken
 * bytes and impossible sizes and look at that flag and the pixel count. Most inputs come from one
 * patterned picture, encoded in memory and then cut short or damaged.
 */
#include "foundation/Image.h"

#include <stb_image_write.h>

#include <cstring>

#include "support/Matchers.h"

namespace kv::util {
namespace {

// Byte i holds 7i modulo 256, so byte 37 is 259 - 256 = 3. As 7 is odd, 256 bytes in a row all
// differ, and a shifted row or swapped channel shows up in a comparison.
Image gradient(int width, int height, int channels) {
    Image image(width, height, channels);
    for (size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<uint8_t>(i * 7);
    return image;
}

/// A PNG whose header declares `width` x `height`, with no pixel data after the header.
std::vector<uint8_t> pngHeader(uint32_t width, uint32_t height) {
    // A real encoding supplies a well-formed signature and header chunk. The width starts at byte
    // 16, after the 8-byte signature and the chunk's 4-byte length and 4-byte name; the height
    // follows at byte 20.
    std::vector<uint8_t> png = gradient(1, 1, 4).encodePng();
    // PNG stores numbers with the high byte first: a width of 1 << 14 is written as 0, 0, 0x40, 0.
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    return png;
}

TEST(Image, FillsWithAColourByTruncatingEachChannel) {
    const Image image(3, 2, Vec4(1, 0.5f, 0, 1));
    ASSERT_TRUE(image.valid);
    EXPECT_EQ(image.channels, 4);
    ASSERT_EQ(image.pixels.size(), 3u * 2 * 4);
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        // 0.5 x 255 = 127.5 is cut to 127; rounding would give 128.
        EXPECT_THAT(std::vector<uint8_t>(image.pixels.begin() + i, image.pixels.begin() + i + 4),
                    testing::ElementsAre(255, 127, 0, 255));
    }
    const Image zeroed(2, 2, 3);
    EXPECT_TRUE(zeroed.valid);
    EXPECT_EQ(zeroed.pixels, std::vector<uint8_t>(12, 0));
}

TEST(Image, PngBytesDecodeBackToTheSamePixels) {
    for (int channels = 1; channels <= 4; ++channels) {
        const Image original = gradient(5, 3, channels);
        const std::vector<uint8_t> png = original.encodePng();
        // Stops the test here if the output is too short, since the comparison below reads eight
        // bytes.
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
        const Image decoded(png);
        ASSERT_TRUE(decoded.valid) << channels;
        EXPECT_EQ(decoded.width, 5);
        EXPECT_EQ(decoded.height, 3);
        EXPECT_EQ(decoded.channels, channels);
        EXPECT_EQ(decoded.pixels, original.pixels);
    }
    EXPECT_TRUE(Image().encodePng().empty());
}

TEST(Image, WhatIsNoPictureGivesAnInvalidImage) {
    const std::vector<uint8_t> png = gradient(4, 4, 3).encodePng();
    // The 40-byte cut keeps the signature and the whole header chunk (8 + 25 = 33 bytes) and ends
    // inside the next chunk, so the size is known but no pixels are.
    const std::vector<std::vector<uint8_t>> cases = {
        {},
        {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
        std::vector<uint8_t>(png.begin(), png.begin() + 40),
        pngHeader(1 << 14, 1 << 13),  // 2^27 pixels is refused before it is allocated
        pngHeader(0, 10),
    };
    for (const auto& bytes : cases) {
        const Image image(bytes);
        EXPECT_FALSE(image.valid) << bytes.size();
        EXPECT_TRUE(image.pixels.empty());
    }
    EXPECT_FALSE(Image(nullptr, 10).valid);
    EXPECT_FALSE(Image(png.data(), -1).valid);
    EXPECT_FALSE(Image("/nonexistent/picture.png").valid);
}

TEST(Image, EveryCutShortOrDamagedPngIsRefusedCleanly) {
    const std::vector<uint8_t> png = gradient(16, 16, 4).encodePng();
    // Of all these lengths, just the last four decode, those that lose part or all of the final
    // 4-byte checksum.
    for (size_t length = 0; length < png.size(); ++length) {
        const Image image(png.data(), static_cast<int>(length));
        // The decoder stops at the closing chunk's name, before its checksum.
        EXPECT_EQ(image.valid, length >= png.size() - 4) << length;
        if (image.valid) {
            EXPECT_EQ(image.pixels, gradient(16, 16, 4).pixels);
        }
    }
    for (size_t i = 0; i < png.size(); ++i) {
        std::vector<uint8_t> damaged = png;
        // XOR with a nonzero value is sure to change the byte, and working on a fresh copy keeps
        // the damage to one byte at a time.
        damaged[i] ^= 0x5a;
        const Image image(damaged);
        if (image.valid) {
            EXPECT_EQ(image.pixels.size(), 16u * 16 * image.channels);
        }
    }
}

TEST(Image, EveryCutShortOrDamagedJpegDecodesCleanly) {
    const Image original = gradient(24, 16, 3);
    std::vector<uint8_t> jpeg;
    // The writer hands over its output in pieces, so each call appends. The vector travels through
    // the context pointer because a lambda with captures could not be passed as a plain function
    // pointer.
    const auto append = [](void* context, void* data, int size) {
        auto& out = *static_cast<std::vector<uint8_t>*>(context);
        out.insert(out.end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    };
    ASSERT_TRUE(stbi_write_jpg_to_func(append, &jpeg, original.width, original.height, 3,
                                       original.pixels.data(), 90));
    // JPEG loses detail, so the pixels are not compared with the original, just the shape.
    const Image decoded(jpeg);
    ASSERT_TRUE(decoded.valid);
    EXPECT_EQ(decoded.channels, 3);
    // The sanitizers watch these; a picture that still decodes has all its pixels.
    for (size_t length = 0; length < jpeg.size(); length += 3) {
        const Image image(jpeg.data(), static_cast<int>(length));
        if (image.valid) {
            EXPECT_EQ(image.pixels.size(), 24u * 16 * 3);
        }
    }
    for (size_t i = 0; i < jpeg.size(); ++i) {
        std::vector<uint8_t> damaged = jpeg;
        damaged[i] ^= 0xa5;
        const Image image(damaged);
        if (image.valid) {
            // The sides are read from the decoded picture, since the damaged byte may be one that
            // declares them.
            EXPECT_EQ(image.pixels.size(),
                      static_cast<size_t>(image.width) * image.height * image.channels);
        }
    }
}

TEST(Image, ResizedIsInvalidWhenItCannotBeMade) {
    const Image image = gradient(8, 4, 2);
    const Image half = image.resized(4, 2);
    ASSERT_TRUE(half.valid);
    EXPECT_EQ(half.pixels.size(), 4u * 2 * 2);
    EXPECT_FALSE(Image().resized(4, 4).valid);
    EXPECT_FALSE(image.resized(0, 4).valid);
    EXPECT_FALSE(image.resized(4, -1).valid);
    // The limit that holds for decoding applies here too: 2^27 pixels are refused.
    EXPECT_FALSE(image.resized(1 << 14, 1 << 13).valid);
    // One colour stays that colour.
    const Image plain(3, 3, Vec4(0.2f, 0.4f, 0.6f, 1));
    // The bytes have to match exactly, so blending equal pixels may not lose even one step to
    // rounding.
    EXPECT_EQ(plain.resized(7, 5).pixels, Image(7, 5, Vec4(0.2f, 0.4f, 0.6f, 1)).pixels);
}

TEST(Image, PowerOfTwoSidesGoUpUnlessThatStretchesByHalf) {
    EXPECT_TRUE(Image(256, 128, 1).isPowerOfTwo());
    EXPECT_TRUE(Image(1, 1, 1).isPowerOfTwo());
    EXPECT_TRUE(Image(0, 0, 1).isPowerOfTwo());
    EXPECT_FALSE(Image(3, 4, 1).isPowerOfTwo());
    // Each side is rounded on its own, so proportions can change. 300 would grow to 512, a factor
    // of 1.7, and drops to 256 instead; 200 grows to 256, a factor of 1.28. A factor of exactly
    // 1.5 cannot occur with whole sides.
    const std::tuple<int, int, int, int> cases[] = {
        {256, 256, 256, 256}, {300, 200, 256, 256}, {100, 65, 128, 64},
        {5, 6, 4, 8},         {11, 12, 16, 16},     {64, 100, 64, 128},
    };
    for (const auto& [width, height, powerWidth, powerHeight] : cases) {
        const Image image = gradient(width, height, 3).toPowerOfTwo();
        ASSERT_TRUE(image.valid);
        EXPECT_EQ(image.width, powerWidth) << width << "x" << height;
        EXPECT_EQ(image.height, powerHeight) << width << "x" << height;
    }
    const Image square = gradient(4, 4, 1);
    EXPECT_EQ(square.toPowerOfTwo().pixels, square.pixels);
}

}  // namespace
}  // namespace kv::util
