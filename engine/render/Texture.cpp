/*
 * Turns image files or raw pixels into a GL texture with its filtering, wrapping and mipmaps set.
 * LoadFile decodes and hands over to Create, which replaces the current texture, flips rows if
 * needed, looks for partial alpha and uploads. The caller's pixels are only read, and can be freed
 * once Create returns.
 */
#include "engine/render/Texture.h"
#include <epoxy/gl.h>
#include <stb/stb_image.h>
#include <vector>

namespace engine {

Texture::~Texture() { Destroy(); }

bool Texture::LoadFile(const std::filesystem::path& file, std::string& error) {
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which matches the Rgba8 format passed to
    // Create.
    stbi_uc* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = "\"" + file.string() + "\": " + (why ? why : "cannot read the image");
        return false;
    }
    const bool ok = Create(width, height, TextureFormat::Rgba8, pixels, true, true, true);
    stbi_image_free(pixels);
    if (!ok) error = "\"" + file.string() + "\": the GPU refused the image";
    return ok;
}

bool Texture::Create(int width, int height, TextureFormat format, const uint8_t* pixels, bool topRowFirst,
                     bool mipmaps, bool repeat) {
    // Done before the size check, so a bad size leaves the texture empty.
    Destroy();
    if (width <= 0 || height <= 0) return false;
    const size_t bpp = format == TextureFormat::Rgba8 ? 4 : 1;
    const size_t row = static_cast<size_t>(width) * bpp;
    std::vector<uint8_t> flipped;
    const uint8_t* data = pixels;
    // GL takes the bottom row first, so in a 3-row image row 0 goes to row 2. Null pixels skip
    // this and the alpha scan, and just reserve storage.
    if (pixels && topRowFirst) {
        flipped.resize(row * static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            std::copy(pixels + static_cast<size_t>(y) * row, pixels + static_cast<size_t>(y + 1) * row,
                      flipped.data() + static_cast<size_t>(height - 1 - y) * row);
        data = flipped.data();
    }
    m_Translucent = false;
    if (pixels && format == TextureFormat::Rgba8) {
        // Starts at the first alpha byte and steps by pixel. Images with only 0 and 255, such as
        // cut-outs, do not count as translucent.
        for (size_t i = 3; i < row * static_cast<size_t>(height); i += 4) {
            if (pixels[i] != 0 && pixels[i] != 255) {
                m_Translucent = true;
                break;
            }
        }
    }
    glGenTextures(1, &m_Id);
    glBindTexture(GL_TEXTURE_2D, m_Id);
    // Rows are tightly packed: a 5-pixel R8 row is 5 bytes, where GL's default alignment of 4
    // would read 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (format == TextureFormat::Rgba8)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, data);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    // GL's default minifying filter needs mipmaps, so without them plain linear must be set or the
    // texture is incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    return glGetError() == GL_NO_ERROR;
}

// The sort index is kept, so it survives a reload through Create.
void Texture::Destroy() {
    if (m_Id) glDeleteTextures(1, &m_Id);
    m_Id = 0;
    m_Width = m_Height = 0;
}

} // namespace engine
