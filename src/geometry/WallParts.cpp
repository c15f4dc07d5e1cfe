// The split of a finished wall into its named parts, by the slot of each face's first vertex.

#include <string>
#include <utility>

#include "geometry/WallBuild.h"

namespace kv::engine {
namespace {

// Returns a reference, so the fallback is a static string that outlives the call. An asset id wins
// over a colour.
const std::string& sideMaterial(const model::WallDecor& decor) {
    static const std::string kWall = "wall";
    if (!decor.assetId.empty()) return decor.assetId;
    if (!decor.color.empty()) return decor.color;
    return kWall;
}

}  // namespace

// Moves the face lists out of `build.mesh`, so a build can be split only once; the vertices stay,
// since every part is drawn from them.
void splitWallParts(WallBuild& build, int number, std::vector<MeshData>& result) {
    const size_t thresholds = build.thresholdMaterials.size();
    // The slots before the thresholds': the rest, both sides, the top and the art of each side.
    constexpr size_t kFixedParts = 6;
    std::vector<std::vector<std::vector<int32_t>>> faces(kFixedParts + thresholds);
    const auto other = static_cast<size_t>(WallPartSlot::Other);
    for (auto& face : build.mesh.faces) {
        if (face.empty()) continue;
        const float slot = build.mesh.vertices[face[0]].slot;
        size_t part = other;
        // The range test comes before the cast, so a negative, NaN or too large slot falls to the
        // rest. With two thresholds there are 8 lists: slot 7 is threshold 1, slot 8 goes to the
        // rest.
        if (slot >= 0 && slot < static_cast<float>(kFixedParts + thresholds)) {
            part = static_cast<size_t>(slot);
        }
        faces[part].push_back(std::move(face));
    }
    const std::string prefix = "wall_" + std::to_string(number);
    VertexCompactor compactor;
    const auto emit = [&](size_t part, const std::string& suffix, const std::string& material,
                          bool always) {
        // Parts with `always` are added even without faces, so each wall gives at least four, in
        // the same order.
        if (!always && faces[part].empty()) return;
        result.push_back(
            compactor.part(prefix + suffix, material, build.mesh.vertices, std::move(faces[part])));
    };
    const model::Wall& wall = build.wall;
    emit(static_cast<size_t>(WallPartSlot::Left), "_left", sideMaterial(wall.left), true);
    emit(static_cast<size_t>(WallPartSlot::Right), "_right", sideMaterial(wall.right), true);
    emit(other, "_other", "wall", true);
    emit(static_cast<size_t>(WallPartSlot::Top), "_top", "wallTop", true);
    emit(static_cast<size_t>(WallPartSlot::LeftArt), "_left_art", "url:" + wall.left.src, false);
    emit(static_cast<size_t>(WallPartSlot::RightArt), "_right_art", "url:" + wall.right.src, false);
    // Numbers follow `thresholdMaterials`, so if threshold 0 has no faces left, the next is still
    // `_threshold_1` with its own material.
    for (size_t n = 0; n < thresholds; ++n) {
        emit(kFixedParts + n, "_threshold_" + std::to_string(n), build.thresholdMaterials[n],
             false);
    }
}

}  // namespace kv::engine
