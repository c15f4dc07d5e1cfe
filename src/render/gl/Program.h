#pragma once

#include <string>

#include "render/gl/GlContext.h"

namespace kv::viewer::rendering::gles20 {

/// A linked pair of vertex and fragment shaders. Made and used on the GL thread; it may die on any
/// thread (`GlName`). A program that failed to compile or link has name 0 and draws nothing; the
/// failure is logged with its source or log.
class Program {
public:
    /// Nothing compiled: for programs that make their sources later.
    Program() = default;
    /// Compiles and links at once.
    Program(std::string vertexSource, std::string fragmentSource);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    virtual ~Program() = default;

    /// Compiles and links the sources. A program that is already linked stays as it is.
    bool compile();
    /// Replaces the sources and builds the program again.
    bool setSources(std::string vertexSource, std::string fragmentSource);

    void use() const { glUseProgram(name_.get()); }

    GLuint name() const { return name_.get(); }
    int generation() const { return name_.generation(); }
    bool isLinked() const { return name_.get() != 0; }
    const std::string& vertexSource() const { return vertexSource_; }
    const std::string& fragmentSource() const { return fragmentSource_; }
    /// The info log of the last failed link.
    const std::string& linkLog() const { return linkLog_; }

    /// -1 when the linked program lacks the name.
    GLint uniformLocation(const char* uniform) const;
    GLint attributeLocation(const char* attribute) const;

private:
    GlName name_;
    std::string vertexSource_;
    std::string fragmentSource_;
    std::string linkLog_;
};

}  // namespace kv::viewer::rendering::gles20
