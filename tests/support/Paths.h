#pragma once

#include <string>

namespace kv::test {

/// A file of the repository, such as "samples/flat.json".
std::string sourcePath(const std::string& relative);

/// Where a test may write `fileName` and leave it to be looked at: build/PRESET/test-output/.
std::string outputPath(const std::string& fileName);

}  // namespace kv::test
