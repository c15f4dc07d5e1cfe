#pragma once

#include <cstdint>
#include <vector>

#include "export/GLTFExportSettings.h"

namespace kv::gltf {

/// The roots of `settings`, with the glTF content that they show, as one glTF 2.0 document in a
/// GLB container whose binary chunk holds every buffer. Whatever cannot be written validly is left
/// out, so the container is always complete.
///
/// Runs on the caller's thread and takes no lock: the caller holds the scene lock throughout, since
/// it reads nodes and their content, and stores the true bounds of every exported POSITION
/// accessor back into it.
// Named like its settings record, the name its callers know.
// NOLINTNEXTLINE(readability-identifier-naming)
std::vector<uint8_t> GLTFExport(GLTFExportSettings settings);

}  // namespace kv::gltf
