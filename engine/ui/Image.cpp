/*
 * Turns an image's fields into one draw-list call, either a rounded rectangle or an image with an
 * optional fill. Paint resolves the sprite name to a texture, shrinks the rectangle to the
 * texture's aspect if asked, then picks the call. The looked-up texture is kept together with the
 * renderer it came from, and SetSprite drops it when the name changes.
 */
#include "engine/ui/Image.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/UiEnumNames.h"
#include "engine/ui/UiRect.h"
#include <cmath>

namespace engine {

namespace {

float Clamp01OrZero(float v) {
    if (!(v > 0.0f)) return 0.0f;  // NaN too
    return v < 1.0f ? v : 1.0f;
}

} // namespace

float Image::FillAmount() const { return Clamp01OrZero(m_FillAmount); }

void Image::SetFillAmount(float amount) { m_FillAmount = Clamp01OrZero(amount); }

void Image::SetSprite(std::string name) {
    if (name == m_Sprite) return;
    m_Sprite = std::move(name);
    m_TextureResolved = false;
    m_Texture = nullptr;
}

const Texture* Image::ResolveTexture(RenderSystem* render) {
    // Returning before the cached fields are touched leaves the lookup to a later call that has a
    // renderer.
    if (m_Sprite.empty() || !render) return nullptr;
    // A failed lookup leaves m_Texture null, so the flag, not the pointer, tells whether the
    // lookup was done.
    if (!m_TextureResolved || m_TextureHost != render) {
        // Looked up once per name and renderer; a missing texture is logged once by the renderer.
        m_Texture = render->FindTexture(m_Sprite, this);
        m_TextureHost = render;
        m_TextureResolved = true;
    }
    return m_Texture;
}

void Image::Paint(UiDrawList& list, const Rect& pixels, glm::vec2, const Color& drawColor, RenderSystem* render) {
    const Texture* texture = ResolveTexture(render);
    Rect shown = pixels;
    if (preserveAspect && texture && texture->Width() > 0 && texture->Height() > 0 && !pixels.IsEmpty()) {
        const float aspect = float(texture->Width()) / float(texture->Height());
        // A square texture (aspect 1) in a 200 x 100 rectangle is limited by the height and drawn
        // 100 wide; in a 100 x 200 one it is limited by the width and drawn 100 high.
        if (pixels.width / pixels.height > aspect) {
            shown.width = pixels.height * aspect;
        } else {
            shown.height = pixels.width / aspect;
        }
        // Centred on the pivot's place in the rectangle, as the rectangle itself would be.
        const UiRect* rect = UiRect::Of(GetGameObject());
        const glm::vec2 pivot = rect ? rect->Pivot() : glm::vec2(0.5f);
        // The pivot splits the spare space: with 100 pixels to spare, pivot 0 leaves x alone, 0.5
        // adds 50 and 1 adds 100.
        shown.x = pixels.x + (pixels.width - shown.width) * pivot.x;
        shown.y = pixels.y + (pixels.height - shown.height) * pivot.y;
    }
    // A named sprite whose lookup gave null takes this path too.
    if (!texture && cornerRadius > 0.0f && type != ImageType::Filled) {
        const UiRect* rect = UiRect::Of(GetGameObject());
        list.DrawRect(shown, drawColor, cornerRadius * (rect ? rect->PixelScale().y : 1.0f));
        return;
    }
    // Stays at its defaults for a simple image, whatever the fill fields hold.
    ImageFill fill;
    if (type == ImageType::Filled) {
        fill.method = fillMethod;
        fill.amount = FillAmount();
        fill.origin = fillOrigin;
        fill.clockwise = fillClockwise;
    }
    list.DrawImage(shown, texture, drawColor, fill);
}

void Image::Describe(TypeBuilder<Image>& type) {
    type.Base<Graphic>();
    type.Field("sprite", &Image::m_Sprite);
    type.Field("type", &Image::type);
    type.Field("fillMethod", &Image::fillMethod);
    type.Field("fillOrigin", &Image::fillOrigin);
    type.Field("fillClockwise", &Image::fillClockwise);
    type.Field("fillAmount", &Image::m_FillAmount);
    type.Field("preserveAspect", &Image::preserveAspect);
    type.Field("cornerRadius", &Image::cornerRadius);
    type.Operation("SetFillAmount", &Image::SetFillAmount);
}

PURRVALE_REGISTER(Image) { Image::Describe(type); }

} // namespace engine
