#pragma once

#include <memory>

#include "documents/Design.h"
#include "foundation/Json.h"

namespace kv::engine {

/// A design from its object in the JSON project format, with its openings and items numbered:
/// items by their place in "items", then the openings from there on, in the order of `objects`.
/// Never null; what is missing or malformed takes its default.
std::unique_ptr<model::Design> readDesign(const kv::util::JsonValue& design);

}  // namespace kv::engine
