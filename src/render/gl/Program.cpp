/*
 * Turns a pair of shader sources into a linked GL program. Each source is compiled into a
 * temporary shader, both are attached and linked, and the program's name is kept only once linking
 * succeeds. On a failure the temporaries delete their GL objects on return, so `name_` stays empty
 * and the location queries answer -1.
 */
#include "render/gl/Program.h"

#include <vector>

#include "foundation/LogMessage.h"

namespace kv::viewer::rendering::gles20 {
namespace {

std::string infoLog(GLuint object, bool isProgram) {
    GLint length = 0;
    if (isProgram) {
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    } else {
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    }
    // The extra zeroed byte keeps the text terminated even when GL reports no log: length 0 gives
    // a one-byte buffer and an empty string.
    std::vector<char> text(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    if (isProgram) {
        glGetProgramInfoLog(object, length, nullptr, text.data());
    } else {
        glGetShaderInfoLog(object, length, nullptr, text.data());
    }
    return text.data();
}

/// A compiled shader, deleted when it goes out of scope; empty with its log after a failure.
struct Shader {
    GlName name;
    std::string log;

    Shader(GLenum type, const std::string& source) {
        name = GlName(GlKind::Shader, glCreateShader(type));
        const char* text = source.c_str();
        glShaderSource(name.get(), 1, &text, nullptr);
        glCompileShader(name.get());
        // Starts as false so that a failed `glCreateShader`, whose name 0 makes the query below
        // write nothing, also counts as a failure.
        GLint compiled = GL_FALSE;
        glGetShaderiv(name.get(), GL_COMPILE_STATUS, &compiled);
        if (compiled != GL_TRUE) {
            // The log must be read before the reset, which deletes the shader that holds it.
            log = infoLog(name.get(), false);
            name.reset();
        }
    }
};

}  // namespace

Program::Program(std::string vertexSource, std::string fragmentSource)
    : vertexSource_(std::move(vertexSource)), fragmentSource_(std::move(fragmentSource)) {
    compile();
}

bool Program::compile() {
    // Only a linked program is ever stored in `name_`, so a failed build can be tried again while
    // a successful one is left alone.
    if (name_) {
        util::LogMessage(util::LogLevel::Warning)
            << "Called compile on already compiled shader program. Ignored";
        return true;
    }
    const Shader vertex(GL_VERTEX_SHADER, vertexSource_);
    if (!vertex.name) {
        util::LogMessage(util::LogLevel::Error)
            << "Failed to compile vertex shader: " << vertexSource_;
        util::LogMessage(util::LogLevel::Error) << "Error message: " << vertex.log;
        return false;
    }
    const Shader fragment(GL_FRAGMENT_SHADER, fragmentSource_);
    if (!fragment.name) {
        util::LogMessage(util::LogLevel::Error)
            << "Failed to compile fragment shader: " << fragmentSource_;
        util::LogMessage(util::LogLevel::Error) << "Error message: " << fragment.log;
        return false;
    }
    GlName program(GlKind::Program, glCreateProgram());
    util::LogMessage(util::LogLevel::Debug) << "glCreateProgram result = " << program.get();
    glAttachShader(program.get(), vertex.name.get());
    glAttachShader(program.get(), fragment.name.get());
    glLinkProgram(program.get());
    GLint linked = GL_FALSE;
    glGetProgramiv(program.get(), GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        linkLog_ = infoLog(program.get(), true);
        util::LogMessage(util::LogLevel::Error) << "Failed to link program: " << linkLog_;
        return false;
    }
    // GL keeps a deleted shader alive while it is attached to a program; detaching lets both go
    // when `vertex` and `fragment` leave scope.
    glDetachShader(program.get(), vertex.name.get());
    glDetachShader(program.get(), fragment.name.get());
    name_ = std::move(program);
    return true;
}

bool Program::setSources(std::string vertexSource, std::string fragmentSource) {
    // Without this, `compile` would see the old program and return true without building the new
    // sources. If the new build fails, the old program is already gone.
    name_.reset();
    vertexSource_ = std::move(vertexSource);
    fragmentSource_ = std::move(fragmentSource);
    return compile();
}

GLint Program::uniformLocation(const char* uniform) const {
    // Querying name 0 would raise a GL error, so an unlinked program gives the -1 that GL returns
    // for an unknown name.
    return name_ ? glGetUniformLocation(name_.get(), uniform) : -1;
}

GLint Program::attributeLocation(const char* attribute) const {
    return name_ ? glGetAttribLocation(name_.get(), attribute) : -1;
}

}  // namespace kv::viewer::rendering::gles20
