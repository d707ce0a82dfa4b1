// A 2D GPU texture: images loaded with stb_image (PNG, JPEG, TGA, BMP) or pixels made in code.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

enum class TextureFormat : uint8_t { Rgba8, R8 };

/// Texture coordinates follow GL: (0, 0) is the bottom-left corner of the image as seen (loading
/// flips the file's rows). Owns its GL name; needs a current context to make and to destroy.
class Texture {
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    /// Reads an image file into an RGBA texture with mipmaps and repeat wrapping.
    bool LoadFile(const std::filesystem::path& file, std::string& error);
    /// Pixels in rows; `topRowFirst` when the first row is the image's top (as files and font
    /// bitmaps are). Linear filtering; mipmaps when asked.
    bool Create(int width, int height, TextureFormat format, const uint8_t* pixels, bool topRowFirst, bool mipmaps,
                bool repeat);
    void Destroy();

    unsigned Id() const { return m_Id; }
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    TextureFormat Format() const { return m_Format; }
    /// True when some pixel is neither fully opaque nor fully clear (images drawn blended).
    bool HasTranslucency() const { return m_Translucent; }
    /// A small number unique among live textures, used to sort draws.
    uint16_t SortIndex() const { return m_SortIndex; }
    void SetSortIndex(uint16_t index) { m_SortIndex = index; }

private:
    unsigned m_Id = 0;
    int m_Width = 0;
    int m_Height = 0;
    TextureFormat m_Format = TextureFormat::Rgba8;
    bool m_Translucent = false;
    uint16_t m_SortIndex = 0;
};

} // namespace engine
