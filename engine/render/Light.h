// A directional light (the sun): colour, intensity and shadows; it shines along its node's forward axis.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Component.h"
#include <array>
#include <string_view>

namespace engine {

enum class LightType : uint8_t { Directional };

class RenderSystem;

/// Designer fields: "type" ("Directional"), "color", "intensity", "shadows" (casts shadows),
/// "shadowStrength" (0 none .. 1 black), "shadowBias" (slope-scaled depth offset of casters),
/// "shadowNormalBias" (how far, in shadow-map texels beyond the filter's reach, lookups move off
/// the surface; more hides stripes of self-shadowing, too much lifts shadows off their casters). The renderer lights the scene
/// with the brightest enabled directional light; ambient light is the renderer's (SetAmbientColor).
class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.0f, 0.957f, 0.839f, 1.0f};
    float intensity = 1.0f;
    bool shadows = true;
    float shadowStrength = 1.0f;
    float shadowBias = 1.0f;
    float shadowNormalBias = 0.4f;
    /// How far from the camera its shadows reach, in metres; 0 leaves it to the renderer's setting.
    /// Indoors a room's size is enough, and a short reach keeps both the casters and the texels few.
    float shadowDistance = 0.0f;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    int m_RenderSlot = -1;
};

template <class E>
struct EnumNames;
template <>
struct EnumNames<LightType> {
    static constexpr std::array<std::string_view, 1> names{"Directional"};
};

} // namespace engine
