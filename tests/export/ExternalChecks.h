#pragma once

#include <optional>
#include <string>

#include "foundation/BoundingBox.h"

namespace kv::test {

/// What the Khronos validator says of a file: its issues, one a line, and the number of errors.
/// Empty when the validator is not installed (scripts/setup installs it).
struct ValidatorReport {
    std::string text;
    int errors = 0;
};
std::optional<ValidatorReport> validateGltf(const std::string& path);

/// What assimp reads from a file: its triangles and the box of the scene. Empty when assimp is not
/// installed; `read` is false when it is installed but cannot read the file.
struct AssimpReport {
    bool read = false;
    std::string text;
    int triangles = 0;
    util::BoundingBox box;
};
std::optional<AssimpReport> readWithAssimp(const std::string& path);

}  // namespace kv::test
