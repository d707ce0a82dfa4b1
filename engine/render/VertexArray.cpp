/*
 * Creates and deletes a vertex array together with its vertex and index buffers. The buffers get
 * no storage here; the caller fills them.
 */
#include "engine/render/VertexArray.h"
#include <epoxy/gl.h>

namespace engine {

void CreateVertexArray(size_t stride, std::initializer_list<VertexAttribute> attributes, unsigned& vao, unsigned& vbo,
                       unsigned& ibo) {
    glGenVertexArrays(1, &vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    // The vertex array must be bound first, as it records the index buffer and the attributes set
    // below.
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    for (const VertexAttribute& a : attributes) {
        const bool bytes = a.type == VertexAttribute::Type::NormalizedBytes;
        glEnableVertexAttribArray(a.slot);
        // Also records the buffer now bound to GL_ARRAY_BUFFER, so vbo must be bound by this
        // point.
        glVertexAttribPointer(a.slot, a.components, bytes ? GL_UNSIGNED_BYTE : GL_FLOAT, bytes ? GL_TRUE : GL_FALSE,
                              static_cast<GLsizei>(stride), reinterpret_cast<void*>(a.offset));
    }
    // Unbound so that later index buffer bindings do not change this vertex array.
    glBindVertexArray(0);
}

void DestroyVertexArray(unsigned& vao, unsigned& vbo, unsigned& ibo) {
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
    // Zeroed names make a second call do nothing.
    vao = vbo = ibo = 0;
}

} // namespace engine
