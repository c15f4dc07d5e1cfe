/*
 * Measures how long it takes to read a furniture model from GLB and from MessagePack, each beside
 * a baseline that does little more than move the same bytes. The GLB is assembled by hand as JSON
 * text plus a binary body, and the MessagePack model takes its geometry size from that body, so
 * the two are of like weight. Both models are built once, on first use, and shared by the runs. A
 * reader that returns no model marks its benchmark as failed.
 */
#include <cstring>
#include <string>
#include <vector>

#include "Ratio.h"
#include "foundation/Json.h"
#include "models/gltf/GlTFParser.h"
#include "models/msgpack/MessagePackModel.h"
#include "support/GlbBuilder.h"
#include "support/MessagePackWriter.h"

namespace {

using namespace kv;

constexpr int kMeshes = 6;
constexpr int kSide = 60;  // Vertices of a mesh: 3,600, with 6,962 triangles: about 160 kB.
constexpr int kVertices = kSide * kSide;
constexpr int kImages = 3;
constexpr size_t kImageBytes = 1'000'000;

template <class T>
void append(std::vector<uint8_t>& body, const std::vector<T>& values) {
    // Copies the values as they lie in memory, then fills up with zeros to a multiple of four,
    // because glTF wants float data to start on such a boundary. A body of 10 bytes would grow to
    // 12, while one of 12 stays as it is.
    const auto* bytes = reinterpret_cast<const uint8_t*>(values.data());
    body.insert(body.end(), bytes, bytes + values.size() * sizeof(T));
    body.resize((body.size() + 3) / 4 * 4, 0);
}

// Describes one stretch of buffer 0. The length is that of the data alone, without the padding
// that may follow it.
std::string view(size_t offset, size_t length) {
    return R"({"buffer": 0, "byteOffset": )" + std::to_string(offset) + R"(, "byteLength": )" +
           std::to_string(length) + "}";
}

/// Something like a chair from a catalogue, as heavy in geometry as the heaviest that we have seen:
/// 1 MB of meshes in 6 parts, each with positions, normals, texture coordinates and 16-bit
/// indices, and three pictures of 1 MB. Pictures are three quarters of such files, or more.
struct Furniture {
    // The file as a whole; the two members below are the parts it is packed from, kept for the
    // baseline that handles them separately.
    std::vector<uint8_t> glb;
    std::string json;
    std::vector<uint8_t> body;
};

Furniture makeFurniture() {
    Furniture model;
    std::string views, accessors, meshes, nodes, images;
    std::vector<float> positions, normals, uvs;
    for (int row = 0; row < kSide; ++row) {
        for (int column = 0; column < kSide; ++column) {
            // The grid reaches 0.59 in x and z and 0.04 in y. The same limits, and the count of
            // 3,600, are written out as text in the accessors below and must follow any change of
            // the grid.
            const float x = static_cast<float>(column) * 0.01f;
            const float z = static_cast<float>(row) * 0.01f;
            positions.insert(positions.end(),
                             {x, 0.01f * static_cast<float>((row * column) % 5), z});
            normals.insert(normals.end(), {0, 1, 0});
            uvs.insert(uvs.end(), {x, z});
        }
    }
    std::vector<uint16_t> indices;
    for (int row = 0; row + 1 < kSide; ++row) {
        for (int column = 0; column + 1 < kSide; ++column) {
            // The largest index is 3,599, so 16 bits are enough. The cast is needed because the
            // arithmetic yields int, which does not convert to a narrower type inside braces.
            const auto corner = static_cast<uint16_t>(row * kSide + column);
            indices.insert(
                indices.end(),
                {corner, static_cast<uint16_t>(corner + kSide), static_cast<uint16_t>(corner + 1),
                 static_cast<uint16_t>(corner + 1), static_cast<uint16_t>(corner + kSide),
                 static_cast<uint16_t>(corner + kSide + 1)});
        }
    }
    int viewCount = 0;
    // Appends one array to the body and its description to the list, and returns the index of the
    // new view. The offset has to be read before the append, which moves the end of the body.
    const auto addView = [&](const auto& values) {
        const size_t offset = model.body.size();
        append(model.body, values);
        views += (viewCount ? "," : "") + view(offset, values.size() * sizeof(values[0]));
        return viewCount++;
    };
    for (int mesh = 0; mesh < kMeshes; ++mesh) {
        // Every mesh adds exactly four views, and the accessors are numbered the same way, so one
        // number serves for both: mesh 2 owns 8 to 11. This holds only while the meshes come
        // before the pictures and the order of the four calls stays as it is.
        const int first = 4 * mesh;
        addView(positions);
        addView(normals);
        addView(uvs);
        addView(indices);
        const std::string v = std::to_string(first);
        // Just the positions declare min and max, as glTF demands of them. The indices are the one
        // accessor of 16-bit integers (5123); the others hold floats (5126).
        accessors += std::string(mesh ? "," : "") + R"({"bufferView": )" + v +
                     R"(, "componentType": 5126, "count": 3600, "type": "VEC3",)" +
                     R"( "min": [0, 0, 0], "max": [0.59, 0.04, 0.59]},)" + R"({"bufferView": )" +
                     std::to_string(first + 1) +
                     R"(, "componentType": 5126, "count": 3600, "type": "VEC3"},)" +
                     R"({"bufferView": )" + std::to_string(first + 2) +
                     R"(, "componentType": 5126, "count": 3600, "type": "VEC2"},)" +
                     R"({"bufferView": )" + std::to_string(first + 3) +
                     R"(, "componentType": 5123, "count": )" + std::to_string(indices.size()) +
                     R"(, "type": "SCALAR"})";
        // Three materials go round the six parts, so part 4 shares material 1 with part 1. The
        // name uses the first accessor number, not the mesh number: the parts are called part0,
        // part4, part8 and so on.
        meshes += std::string(mesh ? "," : "") + R"({"name": "part)" + v +
                  R"(", "primitives": [{"attributes": {"POSITION": )" + v + R"(, "NORMAL": )" +
                  std::to_string(first + 1) + R"(, "TEXCOORD_0": )" + std::to_string(first + 2) +
                  R"(}, "indices": )" + std::to_string(first + 3) + R"(, "material": )" +
                  std::to_string(mesh % kImages) + "}]}";
        // The leading comma is unconditional because the root node comes first in the list. That
        // makes mesh 0 belong to node 1, and the children of the root count from 1 as well. The
        // quaternion turns the part by 45 degrees about y.
        nodes += R"(,{"mesh": )" + std::to_string(mesh) + R"(, "translation": [)" +
                 std::to_string(mesh) + R"(, 0, 0], "rotation": [0, 0.3826834, 0, 0.9238795]})";
    }
    std::string materials, textures;
    for (int image = 0; image < kImages; ++image) {
        // A picture is a million equal bytes; its size matters here, not its content. The pictures
        // take views 24 to 26, after the 6 * 4 of the meshes.
        const int index = addView(std::vector<uint8_t>(kImageBytes, static_cast<uint8_t>(image)));
        const std::string i = std::to_string(image);
        images += std::string(image ? "," : "") + R"({"bufferView": )" + std::to_string(index) +
                  R"(, "mimeType": "image/jpeg"})";
        textures += std::string(image ? "," : "") + R"({"sampler": 0, "source": )" + i + "}";
        materials += std::string(image ? "," : "") + R"({"name": "fabric)" + i +
                     R"(", "pbrMetallicRoughness": {"baseColorTexture": {"index": )" + i +
                     R"(}, "metallicFactor": 0, "roughnessFactor": 0.8}})";
    }
    std::string children;
    for (int mesh = 0; mesh < kMeshes; ++mesh)
        children += (mesh ? "," : "") + std::to_string(mesh + 1);
    // Put together last, since the buffer length is known only once the pictures are in the body.
    model.json = R"({"asset": {"version": "2.0", "generator": "bench"},)" +
                 std::string(R"("buffers": [{"byteLength": )") + std::to_string(model.body.size()) +
                 "}], \"bufferViews\": [" + views + "], \"accessors\": [" + accessors +
                 "], \"images\": [" + images + R"(], "samplers": [{}], "textures": [)" + textures +
                 "], \"materials\": [" + materials + "], \"meshes\": [" + meshes +
                 R"(], "nodes": [{"name": "sofa", "children": [)" + children + "]}" + nodes +
                 R"(], "scenes": [{"nodes": [0]}], "scene": 0})";
    model.glb = test::makeGlb(model.json, model.body);
    return model;
}

const Furniture& furniture() {
    static const Furniture model = makeFurniture();
    return model;
}

/// The same amount of geometry and pictures in the MessagePack format.
const std::vector<uint8_t>& messagePackModel() {
    static const std::vector<uint8_t> bytes = [] {
        test::MessagePackWriter out;
        // MessagePack states the size of a map ahead of its entries, so the 4 must equal the
        // number of top-level keys written below: textures, materials, geometries and bounds.
        out.map(4).string("textures").map(kImages);
        for (int image = 0; image < kImages; ++image) {
            out.string("t" + std::to_string(image)).map(1).string("data");
            out.binary(std::vector<uint8_t>(kImageBytes, static_cast<uint8_t>(image)));
        }
        out.string("materials").map(kImages);
        for (int image = 0; image < kImages; ++image) {
            out.string("m" + std::to_string(image)).map(2).string("color").uint(0xffcc8844);
            // Links go by name in this format: the material names its texture here, and a geometry
            // names its material further down.
            out.string("texture").string("t" + std::to_string(image));
        }
        const size_t geometryBytes = furniture().body.size() - kImages * kImageBytes;
        // Without the pictures the body has 941,832 bytes, or 156,972 per mesh. Dividing and
        // multiplying by 32 rounds this down to a whole multiple, 156,960.
        std::vector<uint8_t> vertices(geometryBytes / kMeshes / 32 * 32);
        // The values stay between 0 and 0.976, inside the bounds of 0 to 1 declared at the end;
        // offset 1,000 gives 23 * 0.001 = 0.023. Copying with memcpy writes a float into the byte
        // array without an aliasing problem.
        for (size_t i = 0; i + 4 <= vertices.size(); i += 4) {
            const float value = static_cast<float>(i % 977) * 0.001f;
            std::memcpy(vertices.data() + i, &value, sizeof value);
        }
        out.string("geometries").map(kMeshes);
        for (int mesh = 0; mesh < kMeshes; ++mesh) {
            out.string("g" + std::to_string(mesh)).map(2).string("material");
            out.string("m" + std::to_string(mesh % kImages)).string("data").binary(vertices);
        }
        out.string("bounds").map(2).string("min").array(3).float64(0).float64(0).float64(0);
        out.string("max").array(3).float64(1).float64(1).float64(1);
        return out.bytes();
    }();
    return bytes;
}

void readGlb(benchmark::State& state) {
    for (auto _ : state) {
        util::BoundingBox box;
        // The parser is new in each iteration, and the model is released at the end of the body,
        // so its destruction is part of the measured time.
        auto model = gltf::GlTFParser().parseBinary(furniture().glb, &box);
        if (!model) state.SkipWithError("the model did not load");
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * furniture().glb.size()));
}

// The baseline for the GLB reader: the same JSON text and the same body of nearly 4 MB, without
// building a model from them.
void parseJsonAndCopyBody(benchmark::State& state) {
    for (auto _ : state) {
        const util::JsonDocument json = util::parseJson(furniture().json);
        std::vector<uint8_t> body = furniture().body;
        benchmark::DoNotOptimize(json.IsObject());
        benchmark::DoNotOptimize(body.data());
    }
}

void readMessagePack(benchmark::State& state) {
    for (auto _ : state) {
        util::BoundingBox box;
        auto model = gltf::readMessagePackModel(messagePackModel(), &box);
        if (!model) state.SkipWithError("the model did not load");
        benchmark::DoNotOptimize(model);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * messagePackModel().size()));
}

void copyMessagePack(benchmark::State& state) {
    for (auto _ : state) {
        // The copy is made from a reference to the shared bytes, so each iteration pays for one
        // allocation and one pass over them.
        std::vector<uint8_t> copy = messagePackModel();
        benchmark::DoNotOptimize(copy.data());
    }
}

BENCHMARK(readGlb)->Unit(benchmark::kMillisecond);
BENCHMARK(parseJsonAndCopyBody)->Unit(benchmark::kMillisecond);
BENCHMARK(readMessagePack)->Unit(benchmark::kMillisecond);
BENCHMARK(copyMessagePack)->Unit(benchmark::kMillisecond);

// The names must equal those of the functions registered above, which have no argument suffix.
// Reader and baseline handle the same data, so the quotient shows what building the model adds.
const bench::Ratio kGlb("4 MB GLB read and checked / its JSON parsed and body copied", "readGlb",
                        "parseJsonAndCopyBody", 2);
const bench::Ratio kMessagePack("4 MB MessagePack model read / its bytes copied", "readMessagePack",
                                "copyMessagePack", 4);

}  // namespace
