#pragma once
// Small OpenGL helpers for the renderers: programs from source, and a growing
// streaming buffer. Only files under platform/render and platform/window include this.
#include <epoxy/gl.h>

#include <stdexcept>
#include <string>

namespace eng::render {

class RenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Compiles and links a program; a compile or link error throws RenderError with the
// driver's log and `name`.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource);

// A GL buffer that is refilled every frame; it grows (never shrinks) to fit.
class StreamBuffer {
public:
    explicit StreamBuffer(GLenum target) : target_(target) { glGenBuffers(1, &id_); }
    ~StreamBuffer() { glDeleteBuffers(1, &id_); }
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;
    GLuint id() const { return id_; }
    // Binds the buffer and replaces its content (orphaning the old storage).
    void Upload(const void* data, size_t bytes);

private:
    GLenum target_;
    GLuint id_ = 0;
    size_t capacity_ = 0;
};

}  // namespace eng::render
