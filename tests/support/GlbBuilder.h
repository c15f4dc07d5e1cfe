#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Json.h"

namespace kv::test {

/// A binary glTF container around `json` and `body`: GLB 2.0 for version 2, with the JSON chunk
/// padded by spaces and the body by zeros; the binary glTF 1.0 layout for version 1.
std::vector<uint8_t> makeGlb(const std::string& json, const std::vector<uint8_t>& body,
                             uint32_t version = 2);

/// A small sound glTF 2.0 model, to be changed by tests before it is written out: two primitives
/// of one mesh, each a quad of 4 vertices (float POSITION with min and max, NORMAL, TEXCOORD_0) and
/// 6 unsigned short indices on views 0 to 3, and an image on view 4. The quad spans (0, 0, 0) to
/// (1, 2, 0); the only node translates it by (5, 0, 0).
struct QuadModel {
    QuadModel();

    /// Sets the value at a JSON pointer ("/accessors/0/count") to a JSON text ("7"), or removes
    /// it when `json` is empty.
    QuadModel& set(const std::string& pointer, const std::string& json);
    std::string json() const;
    std::vector<uint8_t> glb() const { return makeGlb(json(), body); }

    util::JsonDocument document;
    std::vector<uint8_t> body;
};

}  // namespace kv::test
