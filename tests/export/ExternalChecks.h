#pragma once

#include <cstdlib>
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
/// installed; `read` is false when it is installed but cannot read the file. Node transforms are
/// applied to the vertices first, so a mesh counts once for each node that shows it.
struct AssimpReport {
    bool read = false;
    std::string text;
    int triangles = 0;
    util::BoundingBox box;
};
std::optional<AssimpReport> readWithAssimp(const std::string& path);

}  // namespace kv::test

/// Ends the test when a check that `report` stands for could not run: a skip on a machine without
/// the tool, a failure in CI, where scripts/setup installs it.
#define KV_SKIP_UNLESS_INSTALLED(report, tool)                                           \
    if (!(report)) {                                                                     \
        if (std::getenv("CI")) FAIL() << tool << " is not installed: run scripts/setup"; \
        GTEST_SKIP() << tool << " is not installed";                                     \
    }
