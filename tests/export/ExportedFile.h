#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "export/GLTFExport.h"
#include "models/gltf/GlTF.h"

namespace kv::test {

/// An exported container taken apart: the JSON document and the binary chunk. A container that
/// breaks the layout fails the test that reads it.
struct ExportedFile {
    explicit ExportedFile(std::vector<uint8_t> container);

    /// The top-level member `name`, or a null value.
    const rapidjson::Value& operator[](const char* name) const;
    /// Element `index` of the top-level array `name`, as compact JSON text; "" when missing.
    std::string text(const char* name, int index) const;
    /// The number of elements of the top-level array `name`; 0 when it is absent.
    int count(const char* name) const;

    std::vector<uint8_t> bytes;
    std::string chunkText;  ///< The JSON chunk without its padding.
    rapidjson::Document json;
    std::vector<uint8_t> binary;
};

/// The little-endian 32-bit word at `offset`; 0 past the end.
uint32_t word(const std::vector<uint8_t>& bytes, size_t offset);

/// Exports `settings` and takes the container apart.
ExportedFile exportFile(gltf::GLTFExportSettings settings);

/// Exports `settings` with one root, a scene node that shows `meshes`, in place of its roots.
ExportedFile exportMeshes(std::vector<std::shared_ptr<gltf::Mesh>> meshes,
                          gltf::GLTFExportSettings settings = {});

/// Compact JSON text of a value.
std::string jsonText(const rapidjson::Value& value);

}  // namespace kv::test
