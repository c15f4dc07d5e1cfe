/*
 * Builds the addresses of models, slices, materials, textures and query services by joining a
 * server's base address with fixed folders and a name. The results depend only on the arguments
 * and those base addresses. Slice codes and swap material ids go through `encodeProjectValue`
 * first, and when it refuses one, no address is made. `legacyAssetListUrl` leaves that encoding to
 * its caller, because its argument is already a joined list.
 */
#include "assets/UrlRules.h"

#include "assets/Endpoints.h"

namespace kv::engine {
namespace {

/// Folders of the content servers, between the base URL and a model's own folder.
constexpr std::string_view kModelsFolder = "/cdb/models/new/";
// The slashes at both ends are needed, as `join` puts nothing between its parts.
constexpr std::string_view kGlb10Folder = "/glb/10/";

bool isXxxxModel(std::string_view model) {
    return model.substr(0, 4) == "xxxx";
}

// Covers control bytes and the characters that would split a path, a query or a list of ids. "%"
// is among them, so encoded text is encoded again: "%2F" becomes "%252F". The parameter is
// unsigned so that bytes from 0x80 up, as in UTF-8, do not compare as negative and pass unchanged.
bool needsEncoding(unsigned char c) {
    return c < 0x20 || c == 0x7f ||
           std::string_view("/\\?#%&,").find(static_cast<char>(c)) != std::string_view::npos;
}

std::string join(std::initializer_list<std::string_view> parts) {
    std::string result;
    for (std::string_view part : parts) result += part;
    return result;
}

// The model "ab12" in "/glb/10/" gives the base followed by "/glb/10/ab/ab12.glb".
std::string folderedModel(const std::string& base, std::string_view folder,
                          std::string_view model) {
    return join({base, folder, modelFolder(model), "/", model, ".glb"});
}

void replaceFirst(std::string& text, std::string_view from, std::string_view to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
}

}  // namespace

// A name shorter than two characters is its own folder.
std::string_view modelFolder(std::string_view model) {
    return model.substr(0, 2);
}

std::optional<std::string> encodeProjectValue(std::string_view value) {
    // Refuses ".", ".." and longer runs of dots: a URL path reads the first two as steps, and the
    // encoding below leaves dots alone. An empty value is let through as an empty text.
    if (!value.empty() && value.find_first_not_of('.') == std::string_view::npos) return {};
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (needsEncoding(byte)) {
            result += '%';
            // The high four bits give the first digit and the low four the second: "/" is 0x2F and
            // becomes "%2F".
            result += kHex[byte >> 4];
            result += kHex[byte & 15];
        } else {
            result += c;
        }
    }
    return result;
}

std::optional<std::string> searchModelUrl(int cdnMode, std::string_view model, bool hasMaterials) {
    // There is no default case: a number that is none of these modes falls through to the empty
    // result.
    switch (static_cast<CdnMode>(cdnMode)) {
    case CdnMode::Default:
        return isXxxxModel(model) || hasMaterials
                   ? folderedModel(gltfBaseUrl, kGlb10Folder, model)
                   : folderedModel(mediaBaseUrl, kModelsFolder, model);
    case CdnMode::LowQuality: return join({gltfLowQualityBaseUrl, "/", model, ".glb"});
    case CdnMode::HighQuality: return join({gltfHighQualityBaseUrl, "/", model, ".glb"});
    case CdnMode::Glb10: return folderedModel(gltfBaseUrl, kGlb10Folder, model);
    // Here the "xxxx" models take the media server and the others the glTF one, the reverse of the
    // default mode's choice for them.
    case CdnMode::Glb100:
        return isXxxxModel(model) ? folderedModel(mediaBaseUrl, kModelsFolder, model)
                                  : folderedModel(gltfBaseUrl, "/glb/100/", model);
    case CdnMode::GlbFb100:
        return isXxxxModel(model) ? folderedModel(mediaBaseUrl, kModelsFolder, model)
                                  : join({gltfBaseUrl, "/glb/fb/100/", model, ".glb"});
    }
    return {};
}

std::string searchFallbackUrl(std::string_view id) {
    return join({mediaBaseUrl, "/cdb/webgl/", id, ".webglz"});
}

std::optional<std::string> sliceUrl(std::string_view code, bool useBlenderGltf) {
    const std::optional<std::string> safe = encodeProjectValue(code);
    if (!safe) return {};
    const std::string_view folder = useBlenderGltf ? "/gltf-blender/" : "/gltf/";
    // The code names both the folder and the file: "12" gives "/assets/slices/12/gltf/12.glb"
    // after the base.
    return join({legacyAssetBaseUrl, "/assets/slices/", *safe, folder, *safe, ".glb"});
}

std::string legacyModelUrl(std::string_view url3) {
    std::string path(url3);
    // Only the first match of each text is replaced, and a path without it stays as it is:
    // "a/original/b.kmz" becomes "a/webgl-3/b.webglz".
    replaceFirst(path, "original", "webgl-3");
    replaceFirst(path, ".kmz", ".webglz");
    return join({legacyAssetBaseUrl, "/assets/", path});
}

std::string productSearchUrl() {
    return searchServiceUrl + "/products/ids";
}

std::string materialSearchUrl() {
    return searchServiceUrl + "/materials/ids";
}

// The ids must be encoded one by one before they are joined; encoding the joined text would turn
// the separating commas into "%2C".
std::string legacyAssetListUrl(std::string_view joinedIds) {
    return join({assetServiceUrl, "/assets/multiple_ids?ids=", joinedIds});
}

std::optional<std::string> swapMaterialUrl(int cdnMode, std::string_view materialId) {
    const std::optional<std::string> safe = encodeProjectValue(materialId);
    if (!safe) return {};
    std::string_view prefix;
    std::string_view server;
    switch (cdnMode) {
    case 0:
    case 1:
    case 3: server = materialBaseUrl, prefix = "/gltf/2.0/"; break;
    case 2:
    case 4:
    case 5: server = mediaBaseUrl, prefix = "/cdb/materials/swappables/"; break;
    default: break;
    }
    return join({server, prefix, *safe, ".glb"});
}

// Uses the default mode whatever mode the caller's manager is set to.
std::optional<std::string> materialModelUrl(std::string_view materialId) {
    return swapMaterialUrl(static_cast<int>(CdnMode::Default), materialId);
}

std::string materialTextureUrl(std::string_view file, int materialQuality) {
    // Any value but 0, negative ones included, selects the full-size folder.
    const std::string_view folder = materialQuality != 0 ? "original" : "thumbnails";
    return join({thumbnailBaseUrl, "/cdb/textures/floor_and_wall/", folder, "/", file});
}

}  // namespace kv::engine
