#pragma once

#include <cstdint>
#include <string>

#include "foundation/Json.h"
#include "models/gltf/GlTF.h"

namespace kv::gltf {

/// What checkAgainstBytes left out of a document.
struct CheckReport {
    int primitives = 0;  ///< Before the check.
    int droppedPrimitives = 0;
    int droppedAttributes = 0;  ///< Of attributes that no program draws, from kept primitives.
    int droppedImages = 0;      ///< Views of images taken away.

    bool anyDropped() const { return droppedPrimitives + droppedAttributes + droppedImages > 0; }
    /// The model had geometry and none of it is left.
    bool nothingLeft() const { return primitives > 0 && droppedPrimitives == primitives; }
};

/// Checks every primitive and image view against the bytes in the buffers, once the bytes are in
/// place, and leaves out what fails:
/// - a primitive whose POSITION is missing, lies outside its bytes, has not three components or
///   holds values that are not finite;
///   whose NORMAL or TEXCOORD_0 is shorter than POSITION, narrower than a program reads (3 and 2
///   components) or outside its bytes; one of whose drawn attributes GL would refuse as a vertex
///   array (32-bit integers, a stride above 255 bytes); or whose indices are not of an unsigned
///   type, are not tightly packed, lie outside their bytes or reach past the last vertex;
/// - an attribute that no program draws and that lies outside its bytes;
/// - the view of an image that lies outside its buffer.
/// A primitive also fails when reading its positions and indices would take the checks beyond a
/// number of elements in proportion to the bytes of the buffers. POSITION accessors that lack
/// their corners get `min` and `max` from their elements.
CheckReport checkAgainstBytes(GlTF& document);

/// Whether the node hierarchy is at most `maxDepth` deep and its scenes, with shared children
/// counted each time that they appear, hold at most `maxNodes` nodes and draw at most
/// `maxPrimitives` primitives (a mesh that a node names counts as one at least). Fills `why` if
/// not.
bool hierarchyFits(const GlTF& document, int maxDepth, int64_t maxNodes, int64_t maxPrimitives,
                   std::string& why);

/// What a shared object costs beside itself: its control block and its entry in an id map.
constexpr int64_t kObjectOverhead = 96;

/// About how many bytes one object of a document takes.
template <class T>
constexpr int64_t documentCostOf() {
    return static_cast<int64_t>(sizeof(T)) + kObjectOverhead;
}

/// About how many bytes the objects that a glTF JSON text describes will take once read (buffer
/// data aside). An empty JSON object can become a kilobyte of material: a hostile text of a few
/// megabytes must not take the memory of the phone.
int64_t estimatedDocumentBytes(const util::JsonValue& root);

}  // namespace kv::gltf
