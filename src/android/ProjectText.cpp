/*
 * Chooses a project parser by the first character that is not white space and hands it the whole
 * text, leading white space included.
 */
#include "android/ProjectText.h"

#include <cctype>
#include <optional>

#include "documents/JsonProjectReader.h"
#include "documents/KvmlReader.h"
#include "foundation/LogMessage.h"

namespace kv::jni {

int firstNonSpaceChar(const std::string& text) {
    for (const char c : text) {
        // isspace is undefined for negative values other than EOF, so the byte goes in unsigned;
        // it comes back sign-extended, so byte 0xEF gives -17 on every platform.
        if (!std::isspace(static_cast<unsigned char>(c))) return static_cast<signed char>(c);
    }
    return 0;
}

std::unique_ptr<engine::Kvml> readProjectText(const std::string& text) {
    switch (firstNonSpaceChar(text)) {
    case '{': {
        std::optional<util::ParseError> error;
        auto project = engine::projectFromJson(text, &error);
        if (!error) return project;
        util::LogMessage(util::LogLevel::Error)
            << "The project text is no JSON: " << error->message << " at byte " << error->offset;
        return nullptr;
    }
    case '<': return engine::projectFromXml(text);
    default: return nullptr;
    }
}

}  // namespace kv::jni
