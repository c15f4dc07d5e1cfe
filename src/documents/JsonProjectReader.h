#pragma once

#include <memory>
#include <optional>
#include <string>

#include "documents/Kvml.h"
#include "foundation/Json.h"

/// Entry points of the JSON project format, whose lengths are centimetres.
///
/// Each gives a result for any text: one that does not parse reads as an empty object, so every
/// field takes its default. Whoever needs to know passes `error`, which is then set to why and
/// where parsing failed, or reset when it did not. Any thread; no state is kept between calls.
namespace kv::engine {

using JsonError = std::optional<kv::util::ParseError>;

/// A project with its floors and designs; every design of a floor shares the floor's cameras.
std::unique_ptr<Kvml> projectFromJson(const std::string& text, JsonError* error = nullptr);
std::unique_ptr<Kvml> projectFromJsonFile(const std::string& path, JsonError* error = nullptr);

/// A design document of its own.
std::unique_ptr<model::Design> designFromJson(const std::string& text, JsonError* error = nullptr);
std::unique_ptr<model::Design> designFromJsonFile(const std::string& path,
                                                  JsonError* error = nullptr);

/// One camera object.
std::shared_ptr<model::Camera> cameraFromJson(const std::string& text, JsonError* error = nullptr);

}  // namespace kv::engine
