#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kv::engine {

/// Which content server and folder the model of a catalogue record comes from.
enum class CdnMode : int {
    Default = 0,      ///< glTF server for "xxxx" models and records with materials, else media.
    LowQuality = 1,   ///< Low-quality glTF server, flat. The viewer's mode.
    HighQuality = 2,  ///< High-quality glTF server, flat.
    Glb10 = 3,        ///< glTF server, folder "/glb/10/".
    Glb100 = 4,       ///< Media server for "xxxx" models, else glTF server, folder "/glb/100/".
    GlbFb100 = 5,     ///< Media server for "xxxx" models, else glTF server, flat "/glb/fb/100/".
};

/// Keys of `Asset::urls`.
inline constexpr int kModelUrlKey = 0;
inline constexpr int kFallbackUrlKey = 1;

/// The folder of a model name on the content servers: its first two characters.
std::string_view modelFolder(std::string_view model);

/// Makes a value from the project text (an id or code) safe as one piece of a URL path or query:
/// `/ \ ? # % & ,` and control characters are percent-encoded, everything else stays, so ordinary
/// ids are unchanged. Nothing for a value made only of dots, which would name another folder.
std::optional<std::string> encodeProjectValue(std::string_view value);

/// The model URL of a search record of `model` under `cdnMode`; nothing for a mode outside 0..5.
/// `hasMaterials` says whether the record lists at least one material.
std::optional<std::string> searchModelUrl(int cdnMode, std::string_view model, bool hasMaterials);

/// The fallback model of a search record, from the id that the service gave it.
std::string searchFallbackUrl(std::string_view id);

/// The model of an opening's catalogue code; nothing when the code cannot be put into a URL.
std::optional<std::string> sliceUrl(std::string_view code, bool useBlenderGltf);

/// The model of a legacy record, from its "url3" path: the first "original" becomes "webgl-3",
/// then the first ".kmz" becomes ".webglz".
std::string legacyModelUrl(std::string_view url3);

std::string productSearchUrl();
std::string materialSearchUrl();

/// The legacy asset query for ids already encoded and joined by ",".
std::string legacyAssetListUrl(std::string_view joinedIds);

/// The GLB of a catalogue material that replaces a part of a model, on the server of `cdnMode`;
/// without a server for a mode outside 0..5. Nothing when the id cannot be put into a URL.
std::optional<std::string> swapMaterialUrl(int cdnMode, std::string_view materialId);

/// The GLB of a catalogue material on the material server (for pictures of one material).
std::optional<std::string> materialModelUrl(std::string_view materialId);

/// A texture of the material service, in full size when `materialQuality` is non-zero.
std::string materialTextureUrl(std::string_view file, int materialQuality);

}  // namespace kv::engine
