/*
 * Turns GLSL source into linked programs and refills streaming buffers. BuildProgram sends both
 * stages through Compile, links them and returns a program the caller must delete; on a failure
 * the GL objects made so far are deleted before RenderError is thrown. StreamBuffer::Upload works
 * independently of that. Both need a current GL context.
 */
#include "platform/render/gl_util.h"

#include <vector>

namespace eng::render {

namespace {

GLuint Compile(const char* name, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // The log length counts the terminator; at least one zeroed char keeps log.data() a valid
        // empty string.
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        glDeleteShader(s);
        throw RenderError(std::string("shader '") + name + "' (" + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                          ") does not compile: " + log.data());
    }
    return s;
}

}  // namespace

GLuint BuildProgram(const char* name, const char* vs, const char* fs) {
    GLuint v = Compile(name, GL_VERTEX_SHADER, vs);
    GLuint f = 0;
    try {
        f = Compile(name, GL_FRAGMENT_SHADER, fs);
    } catch (...) {
        glDeleteShader(v);
        throw;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Both shaders are still attached, so GL only marks them and frees them along with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        glDeleteProgram(p);
        throw RenderError(std::string("shader '") + name + "' does not link: " + log.data());
    }
    return p;
}

void StreamBuffer::Upload(const void* data, size_t bytes) {
    glBindBuffer(target_, id_);
    if (bytes > capacity_) {
        // Reserves half as much again: 1000 bytes allocate 1500, so slight growth later fits.
        capacity_ = bytes + bytes / 2;
        glBufferData(target_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
    } else {
        glBufferData(target_, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);  // orphan
    }
    if (bytes) glBufferSubData(target_, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace eng::render
