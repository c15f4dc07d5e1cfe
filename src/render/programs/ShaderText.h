#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace kv::viewer::rendering {

/// A per-light shader snippet with every "@" replaced by the light's index: "uLightColor_@"
/// becomes "uLightColor_0".
std::string indexed(std::string_view snippet, int index);

/// A shader with each marker line "// @name" replaced by the text given for that name; markers
/// without text are left as comments.
std::string fill(std::string_view shader,
                 std::initializer_list<std::pair<std::string_view, std::string_view>> parts);

}  // namespace kv::viewer::rendering
