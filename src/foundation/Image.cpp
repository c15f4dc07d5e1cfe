/*
 * Decodes, creates, resizes and encodes 8-bit pictures through the stb libraries. File and memory
 * constructors go through `decode`, which reads the header and checks the size before it lets the
 * pixels be decoded. Failures come back as a default, invalid `Image`, or as empty bytes from
 * `encodePng`. `fittedSize` holds the size rules that `fits` and `fittedTo` share, so the answer
 * of one matches the result of the other.
 */
#include "foundation/Image.h"

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "foundation/File.h"

namespace kv::util {
namespace {

// The product is taken in 64 bits, as two large ints would overflow. 8192 by 8192 is exactly the
// limit and passes; a side of 0 passes too.
bool isAllowedSize(int width, int height) {
    return width >= 0 && height >= 0 && int64_t{width} * height <= Image::kMaxPixels;
}

size_t byteCount(int width, int height, int channels) {
    return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels);
}

Image decode(const void* data, size_t length) {
    // The decoder takes its length as an int, so longer input is refused before the cast.
    if (!data || length == 0 || length > INT_MAX) return {};
    const auto* bytes = static_cast<const stbi_uc*>(data);
    const int size = static_cast<int>(length);

    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_memory(bytes, size, &width, &height, &channels)) return {};
    // A BMP that is stored from the top down declares a negative height.
    if (height == INT_MIN || !isAllowedSize(width, std::abs(height))) return {};

    // The last argument 0 keeps the file's own channel count. The pointer frees the decoder's
    // buffer on each return below.
    const std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
        stbi_load_from_memory(bytes, size, &width, &height, &channels, 0), stbi_image_free);
    if (!decoded || width < 1 || height < 1) return {};

    Image image;
    image.valid = true;
    image.width = width;
    image.height = height;
    image.channels = channels;
    image.pixels.assign(decoded.get(), decoded.get() + byteCount(width, height, channels));
    return image;
}

/// Truncates, and keeps the lowest 8 bits of a channel outside 0..1.
uint8_t toByte(float channel) {
    // 0.5 gives 127.5 and so 127; 2 gives 510 and wraps to 254. `fmod` comes before the cast
    // because converting a float beyond the range of int is undefined.
    const float scaled = channel * 255;
    return std::isfinite(scaled) ? static_cast<uint8_t>(static_cast<int>(std::fmod(scaled, 256.0f)))
                                 : 0;
}

int nextPowerOfTwo(int side) {
    // Copies the highest set bit into all lower ones, then adds 1: 5 becomes 4, then 7, then 8.
    // Subtracting first keeps 4 at 4. A side of 0 wraps round and gives 0 again.
    auto bits = static_cast<uint32_t>(side) - 1;
    for (int shift = 1; shift <= 16; shift *= 2) bits |= bits >> shift;
    return static_cast<int>(bits + 1);
}

int nearbyPowerOfTwo(int side) {
    // A side goes up to the next power of two when that stretches it by at most this factor, and
    // otherwise down to the power below.
    constexpr float kMaxStretch = 1.5f;
    const int power = nextPowerOfTwo(side);
    // 6 goes up to 8, a stretch of 1.33; 5 would need 1.6 and goes down to 4.
    return static_cast<float>(power) / static_cast<float>(side) > kMaxStretch ? power / 2 : power;
}

}  // namespace

// `output` must point to a `std::vector<uint8_t>`, since the cast cannot check it.
void appendPngBytes(void* output, void* data, int size) {
    auto& out = *static_cast<std::vector<uint8_t>*>(output);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

Image::Image(const std::string& path) {
    if (const auto bytes = readFile(path)) *this = decode(bytes->data(), bytes->size());
}

Image::Image(const std::vector<uint8_t>& bytes) : Image(decode(bytes.data(), bytes.size())) {}

Image::Image(const uint8_t* data, int length)
    : Image(decode(data, static_cast<size_t>(std::max(length, 0)))) {}

Image::Image(int columns, int rows, const Vec4& colour) : Image(columns, rows, 4) {
    const std::array pixel{toByte(colour.x), toByte(colour.y), toByte(colour.z), toByte(colour.w)};
    // If the size was refused, `pixels` is empty and nothing is filled.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = pixel[i % pixel.size()];
}

Image::Image(int columns, int rows, int channelCount) {
    // Returning here leaves the defaults, an invalid image. A side of 0 gives a valid one without
    // pixels, which is why `resized` and `encodePng` also test for empty pixels.
    if (!isAllowedSize(columns, rows) || channelCount < 1 || channelCount > 4) return;
    valid = true;
    width = columns;
    height = rows;
    channels = channelCount;
    pixels.resize(byteCount(width, height, channels));
}

Image Image::resized(int columns, int rows) const {
    if (!valid || pixels.empty() || columns < 1 || rows < 1) return {};
    Image result(columns, rows, channels);
    // The validity test comes first, so resampling never writes into a refused, empty buffer. The
    // zeros mean rows without padding.
    if (!result.valid || !stbir_resize_uint8(pixels.data(), width, height, 0, result.pixels.data(),
                                             columns, rows, 0, channels)) {
        return {};
    }
    return result;
}

bool Image::isPowerOfTwo() const {
    return width == nextPowerOfTwo(width) && height == nextPowerOfTwo(height);
}

Image Image::toPowerOfTwo() const {
    return isPowerOfTwo() ? *this : resized(nearbyPowerOfTwo(width), nearbyPowerOfTwo(height));
}

void Image::fittedSize(int& columns, int& rows, int maxSide, bool powerOfTwo) {
    const int largest = std::max(columns, rows);
    // A `maxSide` of 0 or less sets no limit. For 3000 by 1000 and a limit of 1024, the sides
    // become 1024 and 341; as powers of two, 341 then goes to 256, since 512 would stretch it by
    // just over 1.5.
    if (maxSide > 0 && largest > maxSide) {
        const double scale = static_cast<double>(maxSide) / largest;
        // The lower bound keeps a thin side from rounding to 0: 4000 by 1 at a limit of 1024 stays
        // one pixel high.
        columns = std::clamp(static_cast<int>(std::lround(columns * scale)), 1, maxSide);
        rows = std::clamp(static_cast<int>(std::lround(rows * scale)), 1, maxSide);
    }
    if (!powerOfTwo) return;
    columns = nearbyPowerOfTwo(columns);
    rows = nearbyPowerOfTwo(rows);
    // A side rounded up past the limit goes down instead; the limit itself is a power of two.
    while (maxSide > 0 && columns > maxSide) columns /= 2;
    while (maxSide > 0 && rows > maxSide) rows /= 2;
}

bool Image::fits(int maxSide, bool powerOfTwo) const {
    int columns = width;
    int rows = height;
    fittedSize(columns, rows, maxSide, powerOfTwo);
    return columns == width && rows == height;
}

Image Image::fittedTo(int maxSide, bool powerOfTwo) const {
    int columns = width;
    int rows = height;
    fittedSize(columns, rows, maxSide, powerOfTwo);
    // Matching sides skip resampling, so the pixels come back unchanged.
    return columns == width && rows == height ? *this : resized(columns, rows);
}

bool Image::readHeader(const uint8_t* data, size_t length, int& columns, int& rows,
                       int& channelCount) {
    if (!data || length == 0 || length > INT_MAX) return false;
    if (!stbi_info_from_memory(data, static_cast<int>(length), &columns, &rows, &channelCount)) {
        return false;
    }
    // A BMP that is stored from the top down declares a negative height.
    if (rows == INT_MIN) return false;
    // `INT_MIN` has to be ruled out first, because its absolute value does not fit in an int.
    // `kMaxPixels` is not applied here, so a true result does not mean that `decode` accepts the
    // picture.
    rows = std::abs(rows);
    return columns > 0 && rows > 0;
}

std::vector<uint8_t> Image::encodePng() const {
    std::vector<uint8_t> png;
    if (!valid || pixels.empty()) return png;
    if (!stbi_write_png_to_func(appendPngBytes, &png, width, height, channels, pixels.data(), 0))
        return {};
    return png;
}

}  // namespace kv::util
