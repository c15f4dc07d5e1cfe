/*
 * Runs the glTF validator and assimp as shell commands on an exported file and reads what they
 * print into reports. Each check first probes for its tool and returns an empty optional when the
 * tool is absent, so a caller can tell a check that could not run from one that found errors. The
 * paths are quoted before they enter a command.
 */
#include "ExternalChecks.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>

#include "support/Paths.h"

namespace kv::test {
namespace {

struct Output {
    std::string text;
    int status = -1;
};

/// Runs a shell command and collects what it prints on both streams.
Output run(const std::string& command) {
    Output output;
    // The pointer closes the pipe if an append throws. On the normal path release() hands it to
    // pclose, so it is closed once and its exit status is kept.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"), pclose);
    if (!pipe) return output;
    std::array<char, 4096> chunk;
    while (const size_t read = fread(chunk.data(), 1, chunk.size(), pipe.get())) {
        output.text.append(chunk.data(), read);
    }
    const int status = pclose(pipe.release());
    // A command ended by a signal has no exit code and gets -1, the same as when popen fails.
    output.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

bool exists(const std::string& path) {
    return std::ifstream(path).good();
}

bool hasProgram(const std::string& name) {
    return run("command -v " + name).status == 0;
}

std::string quoted(const std::string& text) {
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    return "'" + std::regex_replace(text, std::regex("'"), "'\\''") + "'";
}

// The label becomes part of the regex, so it must hold no special characters.
util::Vec3 pointAfter(const std::string& text, const std::string& label) {
    std::smatch match;
    const std::regex pattern(label + R"(\s*\(([-0-9.e+]+) ([-0-9.e+]+) ([-0-9.e+]+)\))");
    if (!std::regex_search(text, match, pattern)) return {};
    return {std::stof(match[1]), std::stof(match[2]), std::stof(match[3])};
}

}  // namespace

std::optional<ValidatorReport> validateGltf(const std::string& path) {
    const std::string modules = sourcePath(".cache/npm/node_modules");
    if (!hasProgram("node") || !exists(modules + "/gltf-validator/package.json")) return {};
    const Output output = run("NODE_PATH=" + quoted(modules) + " node " +
                              quoted(sourcePath("tests/export/validate.js")) + " " + quoted(path));
    ValidatorReport report;
    report.text = output.text;
    std::smatch match;
    if (std::regex_search(output.text, match, std::regex(R"((\d+) errors, \d+ warnings)"))) {
        report.errors = std::stoi(match[1]);
    } else {
        report.errors = 1;  // the validator could not read the file at all
    }
    return report;
}

std::optional<AssimpReport> readWithAssimp(const std::string& path) {
    if (!hasProgram("assimp")) return {};
    const Output output = run("assimp info " + quoted(path) + " -ptv");
    AssimpReport report;
    report.text = output.text;
    std::smatch match;
    // A failed run or a missing face count leaves `read` false but keeps the printed text.
    if (output.status != 0 ||
        !std::regex_search(output.text, match, std::regex(R"(Faces:\s*(\d+))"))) {
        return report;
    }
    report.read = true;
    report.triangles = std::stoi(match[1]);
    report.box.extend(pointAfter(output.text, "Minimum point"));
    report.box.extend(pointAfter(output.text, "Maximum point"));
    return report;
}

}  // namespace kv::test
