/*
 * Copies CPU geometry into static GL buffers and works out what drawing and culling ask for later.
 * Upload records the vertex layout in a vertex array, so a draw binds that one object and supplies
 * only the instance attributes. The GL calls, including the deletes made when an uploaded mesh is
 * destroyed, need the context to be current.
 */
#include "engine/render/Mesh.h"
#include <cstddef>
#include <epoxy/gl.h>
#include <algorithm>

namespace engine {

Mesh::~Mesh() { Destroy(); }

bool Mesh::Upload(const MeshData& data) {
    // The handles are overwritten below, so buffers from an earlier upload must go first or they
    // would leak.
    Destroy();
    glGenVertexArrays(1, &m_Vao);
    glGenBuffers(1, &m_Vbo);
    glGenBuffers(1, &m_Ibo);
    glBindVertexArray(m_Vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_Vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it has to be made while m_Vao is
    // bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_Ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(VertexSlot::Position);
    glVertexAttribPointer(VertexSlot::Position, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(VertexSlot::Normal);
    glVertexAttribPointer(VertexSlot::Normal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(VertexSlot::Uv);
    glVertexAttribPointer(VertexSlot::Uv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(VertexSlot::Color);
    glVertexAttribPointer(VertexSlot::Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    // Instance attributes: enabled here, pointed at the instance buffer by the renderer per batch.
    for (unsigned i = 0; i < 4; ++i) {
        glEnableVertexAttribArray(VertexSlot::InstanceModel + i);
        // Divisor 1 steps the attribute once per instance instead of per vertex. The model matrix
        // fills four slots, 4 to 7, one column each.
        glVertexAttribDivisor(VertexSlot::InstanceModel + i, 1);
    }
    glEnableVertexAttribArray(VertexSlot::InstanceColor);
    glVertexAttribDivisor(VertexSlot::InstanceColor, 1);
    glBindVertexArray(0);
    m_IndexCount = static_cast<int>(data.indices.size());

    glm::vec3 lo = data.boundsMin, hi = data.boundsMax;
    if (data.vertices.empty()) lo = hi = glm::vec3(0.0f);
    // The centre relies on the stored bounds, so they should be current. The radius is measured
    // from the vertices themselves, so an off-centre sphere grows but still holds every vertex.
    m_Centre = (lo + hi) * 0.5f;
    m_Closed = data.IsClosed();
    m_Radius = 0.0f;
    for (const Vertex& v : data.vertices) m_Radius = std::max(m_Radius, glm::length(v.position - m_Centre));
    return glGetError() == GL_NO_ERROR;
}

void Mesh::Destroy() {
    if (m_Ibo) glDeleteBuffers(1, &m_Ibo);
    if (m_Vbo) glDeleteBuffers(1, &m_Vbo);
    if (m_Vao) glDeleteVertexArrays(1, &m_Vao);
    m_Vao = m_Vbo = m_Ibo = 0;
    m_IndexCount = 0;
}

} // namespace engine
