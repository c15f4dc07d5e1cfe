#pragma once

#include <memory>
#include <string>
#include <vector>

#include "documents/Kvml.h"

/// Entry points of the Kvml markup, the XML form of a project, whose lengths are metres.
///
/// A document holds either a `project` with its floors or a single `design`, which becomes a
/// project of one floor. Missing or unreadable elements take their defaults. Any thread; no state
/// is kept between calls.
namespace kv::engine {

/// Null when the text, up to its first NUL character, does not parse or holds no project.
std::unique_ptr<Kvml> projectFromXml(const std::string& text);
/// Null when the file cannot be loaded or parsed, or holds no project.
std::unique_ptr<Kvml> projectFromXmlFile(const std::string& path);

/// The number lists of a `points` text: numbers apart by white space, and a new list after every
/// comma that directly follows a number. Reading ends at anything else. Exposed for its tests.
std::vector<std::vector<float>> readPointListXml(const std::string& text);

}  // namespace kv::engine
