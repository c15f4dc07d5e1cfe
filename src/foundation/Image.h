#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Vec.h"

namespace kv::util {

/// A decoded picture: 8 bits per channel, rows packed from the top down.
struct Image {
    /// A picture that declares more is refused before its pixels are allocated.
    static constexpr int64_t kMaxPixels = int64_t{1} << 26;

    bool valid = false;  ///< An invalid image has no pixels, and its sizes mean nothing.
    int width = 0;
    int height = 0;
    int channels = 0;  ///< 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA.
    std::vector<uint8_t> pixels;

    Image() = default;

    /// Decodes a picture file (PNG, JPEG, ...), keeping its number of channels.
    explicit Image(const std::string& path);
    explicit Image(const std::vector<uint8_t>& bytes);
    Image(const uint8_t* data, int length);

    /// RGBA, filled with one colour.
    Image(int columns, int rows, const Vec4& colour);
    /// All bytes 0.
    Image(int columns, int rows, int channelCount);

    /// Invalid if this image is, if a side is below 1, or if resampling fails.
    Image resized(int columns, int rows) const;

    bool isPowerOfTwo() const;
    /// Each side goes up to a power of two, or down where that would stretch it by more than half.
    Image toPowerOfTwo() const;

    /// The sides that a texture of this picture gets: no side above `maxSide` (both shrink by the
    /// same factor), then powers of two when `powerOfTwo`, as `toPowerOfTwo` chooses them.
    static void fittedSize(int& columns, int& rows, int maxSide, bool powerOfTwo);
    /// Whether the picture has the sides that `fittedSize` gives.
    bool fits(int maxSide, bool powerOfTwo) const;
    /// This picture at the sides that `fittedSize` gives: itself when it has them already.
    Image fittedTo(int maxSide, bool powerOfTwo) const;

    /// The sides and channels that a picture file declares, read from its header without decoding
    /// it. False when the bytes are no picture that the decoder knows.
    static bool readHeader(const uint8_t* data, size_t length, int& columns, int& rows,
                           int& channelCount);

    /// Empty on failure.
    std::vector<uint8_t> encodePng() const;
};

/// The PNG encoder's writer: appends `size` bytes at `data` to the byte vector at `output`.
void appendPngBytes(void* output, void* data, int size);

}  // namespace kv::util
