// The renderer: draws the world's meshes, shadows and particles through the active camera, then the 2D list.
#pragma once
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleRenderer.h"
#include "engine/render/RenderAssetCache.h"
#include "engine/render/RenderScalePicker.h"
#include "engine/render/SceneTarget.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/ShadowMap.h"
#include "engine/render/Texture.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/UiRenderer.h"
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;
class Window;
struct GameView;
class World;

struct RenderSettings {
    /// Where meshes/ and textures/ are; empty: the world's SceneManager's content, else the source tree's.
    std::filesystem::path contentRoot;
    int shadowMapSize = 2048;
    /// How far from the camera shadows are drawn, unless the light sets its own distance.
    float shadowDistance = 40.0f;
    /// Objects whose bounding sphere is smaller than this (metres) cast no shadow: a cup's or an
    /// eye's would cover a few texels, under the shadow of what they sit on or in.
    float minShadowCasterRadius = 0.03f;
    /// A curved built-in shape whose bounds' radius covers fewer scene pixels than this shows its
    /// coarse level (a quarter of the triangles); 0 always draws the full one.
    float coarseBelowPixels = 24.0f;
    /// The 3D scene's resolution as a part of the window's (see SetRenderScale).
    float renderScale = 1.0f;
    /// Whether the scale follows the frame times (see SetAutoRenderScale).
    bool autoRenderScale = false;
};

/// What the last frame cost.
struct RenderStats {
    int drawCalls = 0;          // every pass together
    int sceneDrawCalls = 0;     // meshes seen by the camera
    int shadowDrawCalls = 0;
    int particleDrawCalls = 0;
    int uiDrawCalls = 0;
    int objectsDrawn = 0;
    int objectsCulled = 0;      // outside the view, past their layer's distance, or masked out
    int objectsCoarse = 0;      // of those drawn, shown at their coarse level
    int shadowCasters = 0;       // drawn into either shadow map this frame
    int staticShadowCasters = 0; // of those, drawn into the cached static map (0 when it was reused)
    int shadowTexelsCopied = 0;  // texels of the cached map copied under the moving casters
    float renderScale = 1.0f;    // the 3D scene's resolution as a part of the window's
    int particles = 0;
    int triangles = 0;
};

/// Made by the program after the window: `RenderSystem render(world, window);`. It adds itself to
/// the world's systems and services (and takes itself out when destroyed, which must happen before
/// the world and the window go). Mesh renderers, lights and particle systems register with it when
/// enabled; cameras are found through Camera::AllCameras.
///
/// Each frame, in the world's drawing step: the shadow map, the meshes (opaque grouped by material,
/// then by mesh and drawn instanced, roughly nearest first; then transparent far to near), the
/// particles, then the overlay painters and the 2D list. The 3D scene may be drawn at a lower
/// resolution and stretched over the window (SetRenderScale); the 2D list is always drawn at the
/// window's. Steady frames allocate nothing and look no names up.
///
/// Shadows: casters that have not moved are drawn once into a cached map, again only when the
/// light or the shadowed region changes or one of them moves, is removed or stops casting; those
/// that move are drawn each frame over a copy of it, at their mesh's coarse level where it has one.
/// A caster counts as still until it first moves, and again once it has stood still for
/// kSettleFrames and the cached map is next redrawn.
class RenderSystem : public System {
public:
    RenderSystem(World& world, Window& window, RenderSettings settings = {});
    ~RenderSystem() override;
    RenderSystem(const RenderSystem&) = delete;
    RenderSystem& operator=(const RenderSystem&) = delete;

    /// False when the GL resources could not be made (Error says why); frames then draw nothing.
    bool IsReady() const { return m_Ready; }
    const std::string& Error() const { return m_Error; }

    void Render(World& world) override;

    /// Draws through this camera while it is enabled, whatever the depths (null: back to depths).
    void SetCamera(Camera* camera);
    /// The camera of the last frame, or null.
    Camera* ActiveCamera() const;
    /// The camera the next frame will use: the one set, else the enabled one with the highest depth.
    Camera* ChooseCamera();

    void SetAmbientColor(const Color& color) { m_Ambient = color; }
    const Color& AmbientColor() const { return m_Ambient; }
    /// Linear fog between `start` and `end` metres from the camera.
    void SetFog(bool enabled, const Color& color, float start, float end);
    void SetShadowDistance(float metres) { m_Settings.shadowDistance = metres; }

    /// The 3D scene's resolution as a part of the window's, clamped to 0.5..1; pointer and touch
    /// positions stay in window pixels whatever it is. Turns the automatic choice off.
    void SetRenderScale(float scale);
    /// On: the scale follows the frame times given to NoteFrameTime so as to hold the world clock's
    /// target frame rate (60 when it has none), between 0.5 and 1; off: it stays where it is.
    void SetAutoRenderScale(bool on);
    bool IsRenderScaleAuto() const { return m_Settings.autoRenderScale; }
    float RenderScale() const { return m_Settings.renderScale; }
    /// How long the last frame took to make, in seconds, leaving out any time the loop slept to
    /// pace itself. Ignored unless the scale is automatic.
    void NoteFrameTime(double seconds);
    /// Pixels the 3D scene is drawn at: the game view's times the render scale.
    glm::ivec2 SceneSize() const;

    /// Frames a caster must stand still before it is drawn into the cached shadow map again.
    static constexpr uint32_t kSettleFrames = 180;

    /// The list drawn over the scene this frame and then cleared; fill it before the drawing step, or
    /// from an overlay painter.
    UiDrawList& Ui() { return m_Ui; }
    /// Painters fill the 2D list during the drawing step, lowest order first. Returns an id for RemoveOverlay.
    int AddOverlay(std::function<void(UiDrawList&)> paint, int order = 0);
    void RemoveOverlay(int id);

    /// A built-in shape or content/meshes/NAME.mesh.json, loaded once; null (logged once) if unknown.
    const Mesh* FindMesh(std::string_view name, const Object* context = nullptr);
    /// content/textures/NAME (".png", ".jpg", ".tga" tried when NAME has none), loaded once; null
    /// (logged once) if missing.
    const Texture* FindTexture(std::string_view name, const Object* context = nullptr);
    const Texture& FontAtlas() const { return m_UiRenderer.Atlas(); }

    /// Pixels being drawn: the window's game view (its whole drawable unless it is letterboxed).
    glm::ivec2 TargetSize() const;
    const RenderStats& Stats() const { return m_Stats; }
    const std::filesystem::path& ContentRoot() const { return m_Settings.contentRoot; }

    // Called by the components as they are enabled and disabled.
    void Add(MeshRenderer& renderer);
    void Remove(MeshRenderer& renderer);
    /// Looks the renderer's mesh and texture up by their names.
    void Resolve(MeshRenderer& renderer);
    void Add(Light& light);
    void Remove(Light& light);
    void Add(ParticleSystem& system);
    void Remove(ParticleSystem& system);

private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 color;
    };
    struct DrawItem {
        uint64_t key;
        float depth;
        uint32_t renderer;
        bool beyondCullDistance = false; // a caster past its layer's distance: not drawn as a moving one
        const Mesh* mesh = nullptr;      // the level of detail drawn (the renderer's mesh or its coarse one)
    };
    struct Batch {
        const Mesh* mesh;
        const Texture* texture;
        uint32_t firstInstance, instanceCount;
        float depth; // the nearest instance's, along the view
        bool unlit, receiveShadows, transparent;
        bool closed; // the mesh encloses a volume: its back faces need not be drawn into the shadow map
    };
    struct MeshProgram {
        ShaderProgram program;
        int viewProjection, lightViewProjection, lightDirection, shadowNormalOffset, lightColor, ambient,
            cameraPosition, shadowStrength, unlit, fogColor, fogRange;
    };
    struct Overlay {
        int id, order;
        std::function<void(UiDrawList&)> paint;
    };

    template <class T>
    static void AddToList(std::vector<T*>& list, T& item);
    template <class T>
    static void RemoveFromList(std::vector<T*>& list, T& item);
    bool InitGl();
    bool BuildMeshProgram(MeshProgram& mesh, bool textured);
    void AdoptExisting();
    Light* ChooseLight() const;
    // The steps of Render, in order.
    /// Binds the scene's target (the window's game view, or the lower-resolution one) and clears
    /// it; true when it is the lower-resolution one, to be stretched over the view after.
    bool BeginTarget(const Camera* camera, const GameView& view);
    /// Notes whether a renderer moved since last frame; a move of one in the cached shadow map
    /// makes that map stale.
    void TrackMovement(MeshRenderer& renderer, const glm::mat4& model);
    /// Culling: what the camera sees (opaque and transparent) and what may cast a shadow.
    void CollectItems(const Camera& camera, const glm::mat4& viewProjection, float sceneHeightPixels);
    void BuildBatches(std::vector<DrawItem>& items, bool transparent);
    /// Shadow batching: fits the shadow map to the view and batches the casters inside it by mesh.
    /// False when the frame has no shadows.
    bool BatchShadowCasters(const Camera& camera, float aspect, const glm::mat4& viewProjection, const Light* light);
    void UploadInstances();
    void DrawShadowPass(const Light& light);
    void DrawCasterBatches(size_t first, size_t end);
    /// The mesh program's per-frame uniforms: view, light, shadow, ambient, fog.
    void SetFrameUniforms(const Camera& camera, const glm::mat4& viewProjection, const Light* light);
    /// Opaque batches, then transparent ones far to near.
    void DrawScene();
    void DrawBatches(size_t first, size_t count);
    void BindInstances(uint32_t firstInstance) const;

    World& m_World;
    Window& m_Window;
    RenderSettings m_Settings;
    bool m_Ready = false;
    std::string m_Error;

    // Untextured, textured: most of the house has no texture, and a software rasteriser pays for a
    // lookup of the white texel and its coordinates at every pixel.
    MeshProgram m_MeshPrograms[2]{};
    ShaderProgram m_ShadowProgram;
    int m_ShadowViewProjection = -1;
    ShadowMap m_ShadowMap;
    // The cached static shadow map: what it was drawn for, and the texels moving casters covered.
    bool m_StaticShadowValid = false;
    bool m_RedrawStatic = false; // this frame
    const Light* m_StaticLight = nullptr;
    float m_StaticBias = 0.0f;
    size_t m_MovingCasterBatchStart = 0;
    ShadowMap::TexelRect m_OverlayRect, m_LastOverlayRect;
    SceneTarget m_SceneTarget;
    bool m_SceneTargetFailed = false;
    RenderScalePicker m_ScalePicker;
    ParticleRenderer m_Particles;
    UiRenderer m_UiRenderer;
    UiDrawList m_Ui;
    unsigned m_InstanceBuffer = 0;
    size_t m_InstanceCapacity = 0;

    std::unique_ptr<RenderAssetCache> m_Assets;

    std::vector<MeshRenderer*> m_Renderers;
    std::vector<Light*> m_Lights;
    std::vector<ParticleSystem*> m_ParticleSystems;
    std::vector<Overlay> m_Overlays;
    int m_NextOverlayId = 1;

    Ref<Camera> m_CameraOverride;
    Ref<Camera> m_LastCamera;
    std::vector<Camera*> m_CameraScratch;

    // Per frame, kept for their capacity.
    std::vector<DrawItem> m_Opaque, m_Faded, m_Transparent, m_Casters;
    std::vector<Instance> m_Instances;
    std::vector<Batch> m_Batches;
    size_t m_FadedBatchStart = 0;
    size_t m_TransparentBatchStart = 0;
    size_t m_CasterBatchStart = 0;
    float m_FrameShadowStrength = 0.0f;

    Color m_Ambient{0.38f, 0.40f, 0.46f, 1.0f};
    bool m_FogEnabled = false;
    Color m_FogColor{0.7f, 0.75f, 0.8f, 1.0f};
    float m_FogStart = 30.0f, m_FogEnd = 120.0f;
    RenderStats m_Stats;
};

} // namespace engine
