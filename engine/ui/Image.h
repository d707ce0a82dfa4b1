// A UI picture: a texture or a plain rectangle in a colour, whole or partly filled (bars, timers).
#pragma once
#include "engine/core/reflect/FieldCodec.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Graphic.h"
#include <array>
#include <string>
#include <string_view>

namespace engine {

class Texture;
template <class T>
class TypeBuilder;

enum class ImageType : uint8_t { Simple, Filled };

template <>
struct EnumNames<ImageType> {
    static constexpr std::array<std::string_view, 2> names{"Simple", "Filled"};
};

/// Designer fields: "color", "raycastTarget" (default true), "sprite" (a texture name in
/// content/textures; empty: a plain rectangle), "type" ("Simple" or "Filled"), "fillMethod"
/// ("Horizontal", "Vertical", "Radial90", "Radial180", "Radial360"), "fillOrigin" (see ImageFill),
/// "fillClockwise", "fillAmount" (0..1; only a filled image shows it) and "preserveAspect" (draw
/// the texture at its own aspect ratio inside the rectangle; hits still use the whole rectangle).
///
/// The fill amount is clamped to 0..1 when set and again when read, so a scene file's value out of
/// range reads clamped too.
class Image : public Graphic {
public:
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    bool preserveAspect = false;
    /// Rounds the corners of a plain (sprite-less, unfilled) image, in reference pixels.
    float cornerRadius = 0.0f;

    float FillAmount() const;
    void SetFillAmount(float amount);

    const std::string& Sprite() const { return m_Sprite; }
    /// Empty for a plain rectangle; the texture is looked up again at the next drawing.
    void SetSprite(std::string name);

    void Paint(UiDrawList& list, const Rect& pixels, glm::vec2 pixelScale, const Color& drawColor,
               RenderSystem* render) override;

    static void Describe(TypeBuilder<Image>& type);

private:
    const Texture* ResolveTexture(RenderSystem* render);

    float m_FillAmount = 1.0f;
    std::string m_Sprite;
    const Texture* m_Texture = nullptr;
    const RenderSystem* m_TextureHost = nullptr;  // the renderer m_Texture came from
    bool m_TextureResolved = false;
};

} // namespace engine
