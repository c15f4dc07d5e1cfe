#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "export/BinaryChunk.h"

namespace kv::gltf {

/// A GLB 2.0 container: the 12-byte header, the JSON chunk padded with spaces to a multiple of 4,
/// and the binary chunk, whose header is written even when it is empty. The result is allocated
/// once, at its final size, and the blocks of `binary` are copied straight into it.
///
/// A container can declare at most 4 GiB - 1 bytes; a larger one cannot be written, and gives an
/// empty vector and a log line.
std::vector<uint8_t> packGlb(std::string_view json, const BinaryChunk& binary);

}  // namespace kv::gltf
