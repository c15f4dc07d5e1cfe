/*
 * Reads and writes whole files in binary mode, with `FileCloser` closing an opened handle on each
 * way out.
 */
#include "foundation/File.h"

#include <array>
#include <cstdio>
#include <memory>

namespace kv::util {
namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<std::string> readFile(const std::string& path) {
    const File file(std::fopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;

    std::string bytes;
    std::array<char, 16384> chunk;
    while (const size_t count = std::fread(chunk.data(), 1, chunk.size(), file.get())) {
        bytes.append(chunk.data(), count);
    }
    // `fread` returns 0 at the end and on an error alike; without this check a partial read would
    // pass as the whole file.
    if (std::ferror(file.get())) return std::nullopt;
    return bytes;
}

bool writeFile(const std::string& path, std::string_view bytes) {
    const File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    // Writing nothing makes `fwrite` return 0, so empty input is settled first. The flush brings
    // out errors of buffered bytes.
    return bytes.empty() || (std::fwrite(bytes.data(), bytes.size(), 1, file.get()) == 1 &&
                             std::fflush(file.get()) == 0);
}

}  // namespace kv::util
