/*
 * Joins file names to folders fixed at compile time.
 */
#include "support/Paths.h"

#include <filesystem>

namespace kv::test {

std::string sourcePath(const std::string& relative) {
    return KV_SOURCE_DIR "/" + relative;
}

std::string outputPath(const std::string& fileName) {
    const std::filesystem::path folder = KV_BINARY_DIR "/test-output";
    // An existing folder is fine; failure to create one throws.
    std::filesystem::create_directories(folder);
    return folder / fileName;
}

}  // namespace kv::test
