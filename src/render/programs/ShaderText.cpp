/*
 * Builds shader source by plain text substitution. Both functions return a new string and leave
 * the snippets passed in untouched, so one snippet can serve several lights or programs.
 */
#include "render/programs/ShaderText.h"

namespace kv::viewer::rendering {

std::string indexed(std::string_view snippet, int index) {
    const std::string number = std::to_string(index);
    std::string result;
    result.reserve(snippet.size() + 8);
    for (const char c : snippet) {
        if (c == '@') {
            result += number;
        } else {
            result += c;
        }
    }
    return result;
}

std::string fill(std::string_view shader,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> parts) {
    std::string result(shader);
    // Parts are applied in the order given, each to its first match only, so text inserted by an
    // earlier part may carry the marker of a later one.
    for (const auto& [name, text] : parts) {
        const std::string marker = "// @" + std::string(name);
        const size_t at = result.find(marker);
        if (at == std::string::npos || text.empty()) continue;
        result.replace(at, marker.size(), text);
    }
    return result;
}

}  // namespace kv::viewer::rendering
