// A vertex array with one vertex and one index buffer, for geometry refilled every frame.
#pragma once
#include <cstddef>
#include <initializer_list>

namespace engine {

/// Where one vertex attribute lies in a vertex.
struct VertexAttribute {
    enum class Type { Float, NormalizedBytes };
    unsigned slot;
    int components;
    Type type;
    size_t offset;
};

/// Creates the vertex array and its vertex and index buffers, bound to it, with `attributes` enabled
/// at their slots over vertices `stride` bytes apart; the buffers are filled later.
void CreateVertexArray(size_t stride, std::initializer_list<VertexAttribute> attributes, unsigned& vao, unsigned& vbo,
                       unsigned& ibo);
/// Deletes what CreateVertexArray made (zero names are skipped) and zeroes the names.
void DestroyVertexArray(unsigned& vao, unsigned& vbo, unsigned& ibo);

} // namespace engine
