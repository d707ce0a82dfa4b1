/*
 * Draws the world once per call to Render: registered renderers become draw items, items are
 * sorted and merged into instanced batches, and the batches are drawn as a shadow pass, then
 * opaque, faded and see-through ranges, followed by particles and overlays. The passes share one
 * instance array and one batch array, split by start indices, so both must be complete and
 * uploaded before the first draw. Shadows of things that stand still are cached between frames,
 * and whatever could change that picture clears m_StaticShadowValid. Components are held by bare
 * pointer, with their place in the list kept in m_RenderSlot.
 */
#include "engine/render/RenderSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/data/SceneManager.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ShaderSources.h"
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <epoxy/gl.h>

namespace engine {

namespace {

// Used both to fit the shadow map and to sweep moving casters, so the two agree on how far a
// shadow may travel.
constexpr float kShadowCasterReach = 60.0f; // metres towards the light that casters are still looked for

// Packs what forces a new batch into one sortable number: mesh index in the low 16 bits, texture
// index from bit 16, shadows refused at bit 47, unlit at bit 48. Mesh 5 with texture 3, lit and
// shadowed, gives 3 * 65536 + 5 = 196613. Shifting right by 16 leaves the material without the
// mesh.
uint64_t MaterialKey(const Mesh& mesh, const Texture* texture, bool unlit, bool receiveShadows) {
    return (static_cast<uint64_t>(unlit) << 48) | (static_cast<uint64_t>(!receiveShadows) << 47) |
           (static_cast<uint64_t>(texture ? texture->SortIndex() : 0) << 16) | mesh.SortIndex();
}

// The longest of the three axis columns, so rotation does not affect it. A scale of (1, 3, 2)
// gives 3, and a bounding radius of 0.5 then becomes 1.5.
float MaxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                               glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

// Planes of GL clip space (-w <= x, y, z <= w) pulled back into the world, pointing inwards.
void FrustumPlanes(const glm::mat4& m, glm::vec4 (&planes)[6]) {
    // glm stores columns, so a row is gathered across the first index.
    const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
    const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
    const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
    const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
    // Each limit becomes a dot product that is zero or more inside: -w <= x is the same as (row3 +
    // row0) . p >= 0, and x <= w the same as (row3 - row0) . p >= 0. The order is left, right,
    // bottom, top, near, far; BatchShadowCasters relies on index 5 being the far plane.
    planes[0] = row3 + row0;
    planes[1] = row3 - row0;
    planes[2] = row3 + row1;
    planes[3] = row3 - row1;
    planes[4] = row3 + row2;
    planes[5] = row3 - row2;
    // With unit normals the plane equation yields a distance in world units, which is what the
    // tests below compare with a radius.
    for (glm::vec4& p : planes) p /= glm::length(glm::vec3(p));
}

// A sphere is dropped once it lies wholly behind a single plane. With radius 3, a centre 2 behind
// a plane stays and one 4 behind goes.
bool SphereInFrustum(const glm::vec4 (&planes)[6], const glm::vec3& centre, float radius) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

// Whether a sphere's shadow can fall into the frustum: the sphere swept `reach` metres along the light
// (a capsule) is tested against each plane. A plane it lies wholly outside of, at both ends of the
// sweep, rules it out; like the sphere test this may keep a few that cast nowhere in view.
bool ShadowMayReachFrustum(const glm::vec4 (&planes)[6], const glm::vec3& centre, float radius,
                           const glm::vec3& lightDirection, float reach) {
    for (const glm::vec4& p : planes) {
        const float start = glm::dot(glm::vec3(p), centre) + p.w;
        // Distance changes linearly along the sweep, so its extremes are at the two ends. A sphere
        // of radius 1 starting 5 behind a plane, with light gaining 0.5 per metre over 60 metres,
        // ends 25 in front and is kept.
        const float end = start + glm::dot(glm::vec3(p), lightDirection) * reach;
        if (std::max(start, end) < -radius) return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- set-up

RenderSystem::RenderSystem(World& world, Window& window, RenderSettings settings)
    : m_World(world), m_Window(window), m_Settings(std::move(settings)) {
    // A root given in the settings wins, then the scene manager's, then the one compiled in.
    if (m_Settings.contentRoot.empty()) {
        if (SceneManager* scenes = world.Service<SceneManager>()) m_Settings.contentRoot = scenes->Loader().Paths().Root();
    }
    if (m_Settings.contentRoot.empty()) m_Settings.contentRoot = PURRVALE_SOURCE_CONTENT;
    // Must come before the asset cache, which loads nothing unless GL is ready. On failure the
    // system still registers itself, and Render returns early each frame.
    m_Ready = InitGl();
    if (!m_Ready) Log::Error("renderer: " + m_Error);
    m_Assets = std::make_unique<RenderAssetCache>(m_Settings.contentRoot, m_Ready);
    m_Settings.renderScale = std::clamp(m_Settings.renderScale, RenderScalePicker::kFloor, RenderScalePicker::kCeiling);
    m_ScalePicker.Reset(m_Settings.renderScale);
    m_Opaque.reserve(1024);
    m_Faded.reserve(128);
    m_Transparent.reserve(128);
    m_Casters.reserve(1024);
    m_Instances.reserve(2048);
    m_Batches.reserve(256);
    m_Renderers.reserve(1024);
    m_CameraScratch.reserve(8);
    world.AddSystem(*this);
    world.SetService<RenderSystem>(this);
    // Comes last because adding a renderer looks up its mesh and texture through m_Assets.
    AdoptExisting();
}

// The components may outlive the renderer, so their slots and their pointers into the asset cache
// are cleared. The service entry is cleared only if it still names this renderer.
RenderSystem::~RenderSystem() {
    for (MeshRenderer* r : m_Renderers) {
        r->m_RenderSlot = -1;
        r->m_Mesh = nullptr;
        r->m_Texture = nullptr;
        r->m_InStaticShadow = r->m_Tracked = r->m_EverMoved = false;
    }
    for (Light* l : m_Lights) l->m_RenderSlot = -1;
    for (ParticleSystem* p : m_ParticleSystems) {
        p->m_RenderSlot = -1;
        p->m_Texture = nullptr;
    }
    if (m_World.Service<RenderSystem>() == this) m_World.SetService<RenderSystem>(nullptr);
    m_World.RemoveSystem(*this);
    if (m_InstanceBuffer) glDeleteBuffers(1, &m_InstanceBuffer);
}

// Stops at the first failure and leaves the reason in m_Error for the constructor to log. A
// missing font is just a warning: the UI renderer is then set up with a null font.
bool RenderSystem::InitGl() {
    if (!m_Window.IsOpen()) {
        m_Error = "the window is not open";
        return false;
    }
    const char* version = m_Window.GlslVersionLine();
    if (!BuildMeshProgram(m_MeshPrograms[0], false) || !BuildMeshProgram(m_MeshPrograms[1], true)) return false;
    if (!m_ShadowProgram.Build("shadow", version, ShaderSources::ShadowVertex, ShaderSources::ShadowFragment, m_Error))
        return false;
    m_ShadowViewProjection = m_ShadowProgram.Uniform("uLightViewProjection");
    if (!m_ShadowMap.Create(std::max(m_Settings.shadowMapSize, 64))) {
        m_Error = "cannot make the shadow map";
        return false;
    }
    if (!m_Particles.Init(version, m_Error)) return false;
    std::string fontError;
    const Font* font = Font::Default(&fontError);
    if (!font) Log::Warning("renderer: no text: " + fontError);
    if (!m_UiRenderer.Init(version, font, m_Error)) return false;
    m_Ui = UiDrawList(font);
    glGenBuffers(1, &m_InstanceBuffer);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR) {
        m_Error = "GL error " + std::to_string(error) + " while setting up";
        return false;
    }
    return true;
}

bool RenderSystem::BuildMeshProgram(MeshProgram& mesh, bool textured) {
    std::string header = m_Window.GlslVersionLine();
    // Both programs come from the same sources, and this define selects the textured variant.
    // DrawBatches picks index 1 for a batch with a texture and 0 otherwise.
    if (textured) header += "\n#define TEXTURED";
    if (!mesh.program.Build(textured ? "textured mesh" : "mesh", header, ShaderSources::MeshVertex,
                            ShaderSources::MeshFragment, m_Error))
        return false;
    const ShaderProgram& p = mesh.program;
    mesh.viewProjection = p.Uniform("uViewProjection");
    mesh.lightViewProjection = p.Uniform("uLightViewProjection");
    mesh.lightDirection = p.Uniform("uLightDirection");
    mesh.shadowNormalOffset = p.Uniform("uShadowNormalOffset");
    mesh.lightColor = p.Uniform("uLightColor");
    mesh.ambient = p.Uniform("uAmbient");
    mesh.cameraPosition = p.Uniform("uCameraPosition");
    mesh.shadowStrength = p.Uniform("uShadowStrength");
    mesh.unlit = p.Uniform("uUnlit");
    mesh.fogColor = p.Uniform("uFogColor");
    mesh.fogRange = p.Uniform("uFogRange");
    // Sampler units are fixed once here: DrawBatches binds the surface texture to unit 0 and
    // SetFrameUniforms the shadow map to unit 1.
    if (textured) p.SetSampler("uTexture", 0);
    p.SetSampler("uShadowMap", 1);
    return true;
}

// Picks up components that were already active before this system existed. One that is listed
// already is not listed twice, since AddToList checks its slot.
void RenderSystem::AdoptExisting() {
    for (const auto& scene : m_World.Scenes()) {
        if (!scene->IsLive()) continue;
        for (const auto& object : scene->Objects()) {
            for (const auto& component : object->Components()) {
                if (!component->IsActiveAndEnabled()) continue;
                if (auto* r = dynamic_cast<MeshRenderer*>(component.get())) Add(*r);
                else if (auto* l = dynamic_cast<Light*>(component.get())) Add(*l);
                else if (auto* p = dynamic_cast<ParticleSystem*>(component.get())) Add(*p);
            }
        }
    }
}

// ---------------------------------------------------------------- registration

template <class T>
void RenderSystem::AddToList(std::vector<T*>& list, T& item) {
    // A slot of 0 or more means the item is listed, so adding it again changes nothing.
    if (item.m_RenderSlot >= 0) return;
    item.m_RenderSlot = static_cast<int>(list.size());
    list.push_back(&item);
}

template <class T>
void RenderSystem::RemoveFromList(std::vector<T*>& list, T& item) {
    const int slot = item.m_RenderSlot;
    // Tolerates an item that was never added or is already gone: the slot must be in range and
    // really hold this item.
    if (slot < 0 || static_cast<size_t>(slot) >= list.size() || list[static_cast<size_t>(slot)] != &item) return;
    // The last item fills the gap, so removal takes constant time but changes the order: removing
    // A from [A, B, C] leaves [C, B], with C at slot 0. When the item is itself the last, it first
    // gets its own slot back, so the -1 has to be written at the end.
    T* last = list.back();
    list[static_cast<size_t>(slot)] = last;
    last->m_RenderSlot = slot;
    list.pop_back();
    item.m_RenderSlot = -1;
}

void RenderSystem::Add(MeshRenderer& renderer) {
    AddToList(m_Renderers, renderer);
    Resolve(renderer);
}

void RenderSystem::Remove(MeshRenderer& renderer) {
    RemoveFromList(m_Renderers, renderer);
    // Its shadow is in the cached map: that map goes stale. Enabled again, it starts afresh.
    if (renderer.m_InStaticShadow) m_StaticShadowValid = false;
    renderer.m_InStaticShadow = false;
    renderer.m_Tracked = false;
    renderer.m_EverMoved = false;
}

void RenderSystem::Resolve(MeshRenderer& renderer) {
    // The cached map was drawn with the old mesh, so it has to be redrawn before the new one is
    // right.
    if (renderer.m_InStaticShadow) m_StaticShadowValid = false;
    renderer.m_Mesh = FindMesh(renderer.mesh, &renderer);
    renderer.m_Texture = renderer.texture.empty() ? nullptr : FindTexture(renderer.texture, &renderer);
}

void RenderSystem::Add(Light& light) { AddToList(m_Lights, light); }
void RenderSystem::Remove(Light& light) {
    RemoveFromList(m_Lights, light);
    // The cached map is matched to its light by address. Forgetting the pointer keeps a later
    // light at the same address from being taken for this one.
    if (&light == m_StaticLight) {
        m_StaticLight = nullptr;
        m_StaticShadowValid = false;
    }
}

void RenderSystem::Add(ParticleSystem& system) {
    AddToList(m_ParticleSystems, system);
    system.m_Texture = system.texture.empty() ? nullptr : FindTexture(system.texture, &system);
    // Room is reserved for the sum over the listed systems, each limited to 0 to 100000: limits of
    // -5 and 200 reserve 200. Removing a system does not shrink it.
    uint32_t capacity = 0;
    for (const ParticleSystem* p : m_ParticleSystems) capacity += static_cast<uint32_t>(std::clamp(p->maxParticles, 0, 100000));
    m_Particles.Reserve(capacity);
}

void RenderSystem::Remove(ParticleSystem& system) { RemoveFromList(m_ParticleSystems, system); }

// ---------------------------------------------------------------- resources

const Mesh* RenderSystem::FindMesh(std::string_view name, const Object* context) { return m_Assets->FindMesh(name, context); }

const Texture* RenderSystem::FindTexture(std::string_view name, const Object* context) {
    return m_Assets->FindTexture(name, context);
}

glm::ivec2 RenderSystem::TargetSize() const { return m_Window.View().size; }

glm::ivec2 RenderSystem::SceneSize() const {
    // A 1920 x 1080 view at scale 0.75 gives 1440 x 810. The floor of one pixel keeps a tiny view
    // from producing an empty target.
    const glm::vec2 size = glm::vec2(TargetSize()) * m_Settings.renderScale;
    return glm::max(glm::ivec2(glm::round(size)), glm::ivec2(1));
}

// A scale set by hand switches the automatic choice off, or the next full window of frame times
// could override it. NaN and infinity become full resolution, as clamping cannot bring NaN into
// range.
void RenderSystem::SetRenderScale(float scale) {
    m_Settings.autoRenderScale = false;
    m_Settings.renderScale = std::isfinite(scale) ? std::clamp(scale, RenderScalePicker::kFloor, RenderScalePicker::kCeiling)
                                                  : RenderScalePicker::kCeiling;
    m_ScalePicker.Reset(m_Settings.renderScale);
}

void RenderSystem::SetAutoRenderScale(bool on) {
    m_Settings.autoRenderScale = on;
    // Continues from the current scale but drops the frame times gathered so far, so the first
    // decision rests on a fresh window.
    m_ScalePicker.Reset(m_Settings.renderScale);
}

void RenderSystem::NoteFrameTime(double seconds) {
    if (!m_Settings.autoRenderScale) return;
    // Read again for each frame time, so a changed target counts from the next median on.
    m_ScalePicker.SetTargetFrameRate(m_World.GetClock().TargetFrameRate());
    if (m_ScalePicker.AddFrame(seconds)) m_Settings.renderScale = m_ScalePicker.Scale();
}

void RenderSystem::SetFog(bool enabled, const Color& color, float start, float end) {
    m_FogEnabled = enabled;
    m_FogColor = color;
    m_FogStart = start;
    m_FogEnd = end;
}

int RenderSystem::AddOverlay(std::function<void(UiDrawList&)> paint, int order) {
    const int id = m_NextOverlayId++;
    // Kept sorted by order, with equal orders in the sequence they were added: a new 10 among 0,
    // 10, 20 goes between 10 and 20. Later entries paint after earlier ones.
    auto at = std::upper_bound(m_Overlays.begin(), m_Overlays.end(), order,
                               [](int o, const Overlay& overlay) { return o < overlay.order; });
    m_Overlays.insert(at, Overlay{id, order, std::move(paint)});
    return id;
}

void RenderSystem::RemoveOverlay(int id) {
    std::erase_if(m_Overlays, [id](const Overlay& o) { return o.id == id; });
}

// ---------------------------------------------------------------- choosing

void RenderSystem::SetCamera(Camera* camera) { m_CameraOverride = camera; }

// The choice made by the latest Render that got as far as choosing, which can differ from the
// camera just passed to SetCamera.
Camera* RenderSystem::ActiveCamera() const { return m_LastCamera.Get(); }

// The override counts only while it is active and not about to be destroyed; otherwise the
// greatest depth wins. On a tie the camera listed first stays, because the comparison is strict.
Camera* RenderSystem::ChooseCamera() {
    if (Camera* chosen = m_CameraOverride.Get(); chosen && chosen->IsActiveAndEnabled() && !chosen->IsDestroyPending())
        return chosen;
    m_CameraScratch.clear();
    Camera::AllCameras(m_World, m_CameraScratch);
    Camera* best = nullptr;
    for (Camera* c : m_CameraScratch)
        if (!best || c->depth > best->depth) best = c;
    return best;
}

Light* RenderSystem::ChooseLight() const {
    Light* best = nullptr;
    float bestPower = -1.0f;
    for (Light* l : m_Lights) {
        if (l->type != LightType::Directional || l->IsDestroyPending()) continue;
        // Weighs the colour by how bright it looks: white at intensity 1 scores 1.0, pure blue at
        // intensity 2 scores 0.1444, so the white light wins. Starting from -1 lets a light of
        // intensity 0 still be chosen when there is no better one.
        const float power = l->intensity * (0.2126f * l->color.r + 0.7152f * l->color.g + 0.0722f * l->color.b);
        if (power > bestPower) {
            best = l;
            bestPower = power;
        }
    }
    return best;
}

// ---------------------------------------------------------------- the frame

void RenderSystem::TrackMovement(MeshRenderer& r, const glm::mat4& model) {
    // The first sighting only records the matrix. It does not count as movement, so scenery that
    // never moves can enter the cached shadow map right away.
    if (!r.m_Tracked) {
        r.m_LastModel = model;
        r.m_Tracked = true;
        r.m_StillFrames = 0;
    } else if (model != r.m_LastModel) {
        // Matrices are compared exactly, so the slightest change counts as movement. If the shadow
        // is in the cached map, that picture now shows the old place and must be redrawn.
        r.m_LastModel = model;
        r.m_EverMoved = true;
        r.m_StillFrames = 0;
        if (r.m_InStaticShadow) m_StaticShadowValid = false;
    } else if (r.m_StillFrames < kSettleFrames) {
        // Stops counting at kSettleFrames. Having settled does not force a redraw; it makes the
        // object eligible for the cached map the next time that is redrawn for another reason.
        ++r.m_StillFrames;
    }
}

// Sorts the renderers into the opaque, faded, see-through and caster lists. A renderer can be both
// a caster and a visible item. Movement is tracked here too, so this must run before
// BatchShadowCasters decides whether the cached map still holds.
void RenderSystem::CollectItems(const Camera& camera, const glm::mat4& viewProjection, float sceneHeightPixels) {
    m_Opaque.clear();
    m_Faded.clear();
    m_Transparent.clear();
    m_Casters.clear();
    glm::vec4 planes[6];
    FrustumPlanes(viewProjection, planes);
    const glm::vec3 eye = camera.GetNode().Position();
    const glm::vec3 forward = camera.GetNode().Forward();
    const float smallest = std::max(m_Settings.minShadowCasterRadius, 0.0f);
    // Pixels a unit spans at unit depth. Below the settings' size on screen an object shows its
    // coarse level, whose facets are then a pixel or two wide: the same picture for a quarter of the
    // vertex work, which is what a software rasteriser spends most on.
    const float pixelsPerUnit =
        sceneHeightPixels / (2.0f * std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f));
    for (uint32_t i = 0; i < m_Renderers.size(); ++i) {
        MeshRenderer& r = *m_Renderers[i];
        const Mesh* mesh = r.m_Mesh;
        if (!mesh || r.IsDestroyPending()) {
            // The shadow in the cached map has lost its object, so the map must be redrawn without
            // it.
            if (r.m_InStaticShadow) m_StaticShadowValid = false;
            continue;
        }
        const glm::mat4& model = r.GetNode().LocalToWorld();
        TrackMovement(r, model);
        const glm::vec3 centre = glm::vec3(model * glm::vec4(mesh->BoundsCentre(), 1.0f));
        const float radius = mesh->BoundsRadius() * MaxScale(model);
        const int layer = r.GetGameObject().Layer();
        // Measured along the view direction, not as a straight distance, so it is negative behind
        // the camera.
        const float depth = glm::dot(centre - eye, forward);
        const bool beyond = depth > camera.CullDistance(layer);
        const bool transparent = r.transparent || r.color.a < 1.0f;
        // See-through things throw no shadow, as glass and smoke should not; nor do specks. A thing
        // faded out of the camera's way is drawn blended but keeps its shadow: it is still there.
        const bool faded = !transparent && r.m_Fade < 1.0f;
        // Recorded before the visibility tests, because something out of view can still throw a
        // shadow into it. The culling mask is not consulted here either, so an object on a masked
        // layer still casts. BatchShadowCasters later replaces the key.
        if (r.castShadows && !transparent && radius >= smallest) m_Casters.push_back({mesh->SortIndex(), depth, i, beyond});
        else if (r.m_InStaticShadow) m_StaticShadowValid = false;
        // Past its layer's distance an object does not show (nor cast a moving shadow).
        if (beyond) {
            ++m_Stats.objectsCulled;
            continue;
        }
        if (!camera.cullingMask.Contains(layer) || !SphereInFrustum(planes, centre, radius)) {
            ++m_Stats.objectsCulled;
            continue;
        }
        const Mesh* shown = mesh;
        // Compares the radius in pixels with the limit, multiplied through by depth to avoid a
        // division. At 1080 pixels high and a 60 degree field of view a unit spans about 935
        // pixels at depth 1, so a radius of 0.5 at depth 50 covers about 9.4. The lower bound on
        // depth keeps objects at or behind the eye at full detail.
        if (mesh->Coarse() && radius * pixelsPerUnit < m_Settings.coarseBelowPixels * std::max(depth, 1e-3f)) {
            shown = mesh->Coarse();
            ++m_Stats.objectsCoarse;
        }
        // The key is built from the mesh actually shown, so coarse and full copies of a shape land
        // in separate batches. The index i refers to m_Renderers, which must not change until the
        // frame's batches are built.
        const DrawItem item{MaterialKey(*shown, r.m_Texture, r.unlit, r.receiveShadows), depth, i, false, shown};
        (transparent ? m_Transparent : faded ? m_Faded : m_Opaque).push_back(item);
    }
}

// Appends the sorted items to m_Instances and groups neighbours with equal keys into batches.
// Blended items must stay far to near, so just adjacent ones merge: A at 9, B at 7 and A at 5 give
// three batches, while an opaque list gives two.
void RenderSystem::BuildBatches(std::vector<DrawItem>& items, bool transparent) {
    if (transparent)
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    else
        std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
            return a.key != b.key ? a.key < b.key : a.depth < b.depth;
        });
    const size_t batchStart = m_Batches.size();
    // A value no real key reaches, so each list opens a batch of its own and never extends the
    // last batch of the list before it.
    uint64_t previousKey = ~0ull;
    for (const DrawItem& item : items) {
        const MeshRenderer& r = *m_Renderers[item.renderer];
        // The fade multiplies alpha alone, so a faded object keeps its colour.
        m_Instances.push_back({r.GetNode().LocalToWorld(), r.color.ToVec4() * glm::vec4(1.0f, 1.0f, 1.0f, r.m_Fade)});
        if (item.key != previousKey || m_Batches.empty()) {
            // firstInstance points at the instance just pushed, and the count starts at 0 because
            // the increment below covers this item too. For an opaque batch the stored depth is
            // that of its nearest instance.
            m_Batches.push_back({item.mesh, r.m_Texture, static_cast<uint32_t>(m_Instances.size() - 1), 0, item.depth,
                                 r.unlit, r.receiveShadows, transparent, item.mesh->IsClosed()});
            previousKey = item.key;
        }
        ++m_Batches.back().instanceCount;
    }
    if (transparent) return;
    // Within a material, the meshes' batches nearest first (by their nearest instance, as the
    // instances within a batch already are), so nearer surfaces fill the depth buffer before what
    // they hide is shaded. The material (shading, texture) changes no more often than before.
    const auto first = m_Batches.end() - static_cast<std::ptrdiff_t>(m_Batches.size() - batchStart);
    // Dropping the low 16 bits removes the mesh index, so batches with equal texture and shading
    // compare as one material.
    auto material = [](const Batch& b) { return MaterialKey(*b.mesh, b.texture, b.unlit, b.receiveShadows) >> 16; };
    // Reorders just the batch records added by this call. The instances stay where they are, since
    // each batch carries its own firstInstance.
    std::sort(first, m_Batches.end(), [&](const Batch& a, const Batch& b) {
        const uint64_t am = material(a), bm = material(b);
        return am != bm ? am < bm : a.depth < b.depth;
    });
}

// Starts the per-instance attributes at a chosen instance by shifting their pointers:
// firstInstance 3 begins three strides into the buffer. The pointers are stored in the bound
// vertex array, so the mesh's array must be bound before this is called. A matrix takes four
// attribute slots, one per column.
void RenderSystem::BindInstances(uint32_t firstInstance) const {
    glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
    const GLsizei stride = sizeof(Instance);
    const uintptr_t base = static_cast<uintptr_t>(firstInstance) * sizeof(Instance);
    for (unsigned column = 0; column < 4; ++column)
        glVertexAttribPointer(VertexSlot::InstanceModel + column, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + column * sizeof(glm::vec4)));
    glVertexAttribPointer(VertexSlot::InstanceColor, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(base + offsetof(Instance, color)));
}

void RenderSystem::DrawCasterBatches(size_t first, size_t end) {
    // Closed meshes (sorted first in each group) show the light only their fronts, so their backs
    // are skipped: half the triangles rasterised. Planes and open models cast with both sides.
    bool culling = false;
    glDisable(GL_CULL_FACE);
    for (size_t b = first; b < end; ++b) {
        const Batch& batch = m_Batches[b];
        // Culling is switched only where closed and open batches meet, which the sort order keeps
        // rare.
        if (batch.closed != culling) {
            culling = batch.closed;
            if (culling) glEnable(GL_CULL_FACE);
            else glDisable(GL_CULL_FACE);
        }
        glBindVertexArray(batch.mesh->Vao());
        BindInstances(batch.firstInstance);
        glDrawElementsInstanced(GL_TRIANGLES, batch.mesh->IndexCount(), GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instanceCount));
        ++m_Stats.shadowDrawCalls;
    }
    glDisable(GL_CULL_FACE);
}

// Needs the ranges from BatchShadowCasters and the uploaded instances. Still casters go into a
// separate cached picture, which is copied into the working map before the moving ones are drawn
// over it.
void RenderSystem::DrawShadowPass(const Light& light) {
    m_ShadowProgram.Use();
    glUniformMatrix4fv(m_ShadowViewProjection, 1, GL_FALSE, &m_ShadowMap.LightViewProjection()[0][0]);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    // The offset keeps lit faces off their own shadow.
    glEnable(GL_POLYGON_OFFSET_FILL);
    // A negative bias counts as 0, which means no offset; a bias of 2 gives a slope factor of 3
    // and a constant of 4 units.
    glPolygonOffset(1.5f * std::max(light.shadowBias, 0.0f), 2.0f * std::max(light.shadowBias, 0.0f));
    if (m_RedrawStatic) {
        m_ShadowMap.BeginStaticPass();
        DrawCasterBatches(m_CasterBatchStart, m_MovingCasterBatchStart);
        // After a redraw the whole map is copied, since no part of the old picture can be kept.
        m_ShadowMap.CopyStatic(m_ShadowMap.Whole());
    } else {
        // Where moving casters were drawn last frame and will be now, back to the still picture.
        const ShadowMap::TexelRect restore = m_LastOverlayRect.Union(m_OverlayRect);
        m_ShadowMap.CopyStatic(restore);
        // A rectangle from (100, 200) to (164, 232) counts 64 * 32 = 2048 texels. Whole-map copies
        // are not counted.
        if (!restore.Empty()) m_Stats.shadowTexelsCopied = (restore.x1 - restore.x0) * (restore.y1 - restore.y0);
    }
    // Recorded after a full redraw as well, because moving shadows are drawn over that copy too
    // and must be wiped next frame.
    m_LastOverlayRect = m_OverlayRect;
    if (m_MovingCasterBatchStart < m_Batches.size()) {
        m_ShadowMap.BeginOverlayPass();
        DrawCasterBatches(m_MovingCasterBatchStart, m_Batches.size());
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Sets just what differs between batches; the rest must already be in place from SetFrameUniforms.
// Faded batches come through twice, so they count twice in the statistics.
void RenderSystem::DrawBatches(size_t first, size_t count) {
    const MeshProgram* program = nullptr;
    for (size_t b = first; b < first + count; ++b) {
        const Batch& batch = m_Batches[b];
        const MeshProgram& wanted = m_MeshPrograms[batch.texture ? 1 : 0];
        if (&wanted != program) {
            program = &wanted;
            program->program.Use();
        }
        glBindVertexArray(batch.mesh->Vao());
        BindInstances(batch.firstInstance);
        if (batch.texture) {
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, batch.texture->Id());
        }
        glUniform1f(program->unlit, batch.unlit ? 1.0f : 0.0f);
        glUniform1f(program->shadowStrength, batch.receiveShadows ? m_FrameShadowStrength : 0.0f);
        glDrawElementsInstanced(GL_TRIANGLES, batch.mesh->IndexCount(), GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch.instanceCount));
        ++m_Stats.sceneDrawCalls;
        m_Stats.objectsDrawn += static_cast<int>(batch.instanceCount);
        m_Stats.triangles += batch.mesh->TriangleCount() * static_cast<int>(batch.instanceCount);
    }
}

// Clears the target and returns true when the scene goes into the smaller off-screen picture,
// which the caller must then stretch to the window.
bool RenderSystem::BeginTarget(const Camera* camera, const GameView& view) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // glClear obeys the scissor box and the write masks, so leftovers from earlier drawing would
    // keep parts of the target from being cleared.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const glm::ivec2 drawable = m_Window.DrawableSize();
    const bool barred = view.origin != glm::ivec2(0) || view.size != drawable;
    if (barred) {
        // The bars around a letterboxed view stay black.
        glViewport(0, 0, drawable.x, drawable.y);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const glm::ivec2 sceneSize = SceneSize();
    bool scaled = camera && sceneSize != view.size && !m_SceneTargetFailed;
    if (scaled && !m_SceneTarget.Resize(sceneSize)) {
        Log::Warning("renderer: cannot make a target for the scene at a lower resolution; drawing it at the window's");
        // Remembered, so the allocation is not retried and the warning not repeated each frame.
        m_SceneTargetFailed = true;
        scaled = false;
    }
    const Color clear = camera ? camera->backgroundColor : Color::Black();
    glClearColor(clear.r, clear.g, clear.b, 1.0f);
    if (scaled) {
        m_SceneTarget.Bind();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return true;
    }
    // Back at full resolution the smaller picture's memory goes too.
    m_SceneTarget.Destroy();
    if (barred) {
        // The viewport does not limit glClear, so the scissor box keeps the background colour out
        // of the black bars.
        glEnable(GL_SCISSOR_TEST);
        glScissor(view.origin.x, view.origin.y, view.size.x, view.size.y);
    }
    glViewport(view.origin.x, view.origin.y, view.size.x, view.size.y);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    return false;
}

bool RenderSystem::BatchShadowCasters(const Camera& camera, float aspect, const glm::mat4& viewProjection,
                                      const Light* light) {
    // A positive distance on the light overrides the one in the settings.
    const float distance = light && light->shadowDistance > 0.0f ? light->shadowDistance : m_Settings.shadowDistance;
    const bool shadows = light && light->shadows && light->shadowStrength > 0.0f && distance > 0.0f;
    if (!shadows) {
        // The map is not maintained while shadows are off, so switching them on again starts with
        // a redraw.
        m_StaticShadowValid = false;
        return false;
    }
    const Node& eye = camera.GetNode();
    const float nearPlane = std::max(camera.nearClipPlane, 1e-3f);
    // With a near plane of 0.3, a shadow distance of 50 and a camera far plane of 1000 this is 50.
    // It stays at least 0.1 past the near plane, so the range is never empty.
    const float farPlane = std::max(nearPlane + 0.1f, std::min(distance, camera.farClipPlane));
    const glm::vec3 lightDirection = light->GetNode().Forward();
    // The map holds every point of the view up to the shadow distance whichever way the camera
    // turns: out to the far corners of the frustum cut off there.
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    // The length of the line from the eye to a far corner. At 60 degrees and 16:9, tanHalf squared
    // is 1/3 and the root comes to about 1.545, so a far plane of 50 needs a reach of about 77.
    const float reach = farPlane * std::sqrt(1.0f + tanHalf * tanHalf * (1.0f + aspect * aspect));
    if (m_ShadowMap.Fit(eye.Position(), reach, lightDirection, kShadowCasterReach)) m_StaticShadowValid = false;
    // The bias is baked into the cached depths through the polygon offset, so a new bias needs a
    // redraw just as a new light does.
    if (light != m_StaticLight || light->shadowBias != m_StaticBias) {
        m_StaticLight = light;
        m_StaticBias = light->shadowBias;
        m_StaticShadowValid = false;
    }
    // The decision is taken once and the flag set at once, as DrawShadowPass redraws the map later
    // this frame. A change reported after this point clears the flag again and counts for the next
    // frame.
    m_RedrawStatic = !m_StaticShadowValid;
    m_StaticShadowValid = true;
    if (m_RedrawStatic)
        for (MeshRenderer* r : m_Renderers) r->m_InStaticShadow = false;

    // The part of the view that shows shadows: the camera's frustum cut off at the shadow distance.
    // A moving caster counts only when its shadow, swept along the light, can reach into it.
    glm::vec4 planes[6];
    FrustumPlanes(viewProjection, planes);
    const glm::vec3 forward = eye.Forward();
    // Replaces the camera's far plane with one at the shadow distance. With farPlane at 50, a
    // point at depth 60 evaluates to -10 and is outside.
    planes[5] = glm::vec4(-forward, glm::dot(forward, eye.Position()) + farPlane);
    // Still casters first, then moving ones; in each, closed meshes first (they are drawn with back
    // faces culled), then by mesh: material does not matter to depth.
    constexpr uint64_t kMoving = 1ull << 33, kOpen = 1ull << 32;
    m_OverlayRect = {};
    size_t kept = 0, still = 0;
    for (const DrawItem& item : m_Casters) {
        MeshRenderer& r = *m_Renderers[item.renderer];
        const glm::mat4& model = r.GetNode().LocalToWorld();
        const glm::vec3 centre = glm::vec3(model * glm::vec4(r.m_Mesh->BoundsCentre(), 1.0f));
        const float radius = r.m_Mesh->BoundsRadius() * MaxScale(model);
        if (!m_ShadowMap.MayCast(centre, radius)) continue;
        uint64_t group = 0;
        const Mesh* mesh = r.m_Mesh;
        // A caster joins the cached map only while that map is being redrawn. One that appears in
        // between takes the moving path below, even if it stands still, until something else
        // causes a redraw.
        if (m_RedrawStatic && (!r.m_EverMoved || r.m_StillFrames >= kSettleFrames)) {
            r.m_InStaticShadow = true;
            ++still;
        } else if (r.m_InStaticShadow) {
            continue; // already in the cached map
        } else {
            if (item.beyondCullDistance || !ShadowMayReachFrustum(planes, centre, radius, lightDirection, kShadowCasterReach))
                continue;
            group = kMoving;
            m_OverlayRect = m_OverlayRect.Union(m_ShadowMap.Footprint(centre, radius));
            // Moving casters are drawn every frame, and the cat and the people are many small curved
            // parts: their coarse level throws the same soft-edged shadow for a quarter of the triangles.
            if (mesh->Coarse()) mesh = mesh->Coarse();
        }
        // The list is compacted in place; kept never runs ahead of the item being read, so no
        // unread item is overwritten.
        m_Casters[kept] = item;
        m_Casters[kept].mesh = mesh;
        // For mesh 7 the order is still and closed (7), still and open (2^32 + 7), moving and
        // closed (2^33 + 7), moving and open. One sort thus yields both ranges and both culling
        // groups.
        m_Casters[kept++].key = group | (mesh->IsClosed() ? 0 : kOpen) | mesh->SortIndex();
    }
    m_Casters.resize(kept);
    m_Stats.shadowCasters = static_cast<int>(kept);
    m_Stats.staticShadowCasters = static_cast<int>(still);
    std::sort(m_Casters.begin(), m_Casters.end(), [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
    m_MovingCasterBatchStart = ~size_t{0};
    uint64_t previousKey = ~0ull;
    for (const DrawItem& item : m_Casters) {
        const MeshRenderer& r = *m_Renderers[item.renderer];
        m_Instances.push_back({r.GetNode().LocalToWorld(), glm::vec4(1.0f)});
        if (item.key != previousKey) {
            if ((item.key & kMoving) && m_MovingCasterBatchStart == ~size_t{0}) m_MovingCasterBatchStart = m_Batches.size();
            m_Batches.push_back({item.mesh, nullptr, static_cast<uint32_t>(m_Instances.size() - 1), 0, 0.0f, false, false,
                                 false, item.mesh->IsClosed()});
            previousKey = item.key;
        }
        ++m_Batches.back().instanceCount;
    }
    // With no moving caster the moving range becomes empty and the still range runs to the end of
    // the batches.
    if (m_MovingCasterBatchStart == ~size_t{0}) m_MovingCasterBatchStart = m_Batches.size();
    return true;
}

void RenderSystem::UploadInstances() {
    if (m_Instances.empty()) return;
    const size_t bytes = m_Instances.size() * sizeof(Instance);
    glBindBuffer(GL_ARRAY_BUFFER, m_InstanceBuffer);
    // Grows to at least double, so a slowly rising count does not reallocate each frame: from 1000
    // bytes, a need of 1200 gives 2000 and a need of 3000 gives 3000.
    if (bytes > m_InstanceCapacity) m_InstanceCapacity = std::max(bytes, m_InstanceCapacity * 2);
    // Passing null gives the buffer fresh storage, so the upload need not wait for draws that
    // still read last frame's data.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_InstanceCapacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), m_Instances.data());
}

// Must follow BatchShadowCasters, whose fit determines the light matrix and texel size read here.
// Uniforms belong to a program, so both programs get the full set. Without a light the colour is
// zero, leaving the ambient term.
void RenderSystem::SetFrameUniforms(const Camera& camera, const glm::mat4& viewProjection, const Light* light) {
    const glm::vec3 lightDirection = light ? light->GetNode().Forward() : glm::vec3(0.0f, -1.0f, 0.0f);
    const glm::vec3 lightColor = light ? glm::vec3(light->color.r, light->color.g, light->color.b) * light->intensity : glm::vec3(0.0f);
    // The filter reaches up to a texel each way; the bias adds to that.
    const float texelWorld = m_ShadowMap.TexelWorldSize();
    // With texels 0.02 wide and a normal bias of 0.5 this is 0.02 * 3 = 0.06. A bias of 0 still
    // leaves one texel.
    const float normalOffset = light ? texelWorld * (1.0f + 4.0f * std::max(light->shadowNormalBias, 0.0f)) : 0.0f;
    const glm::vec3 eye = camera.GetNode().Position();
    for (const MeshProgram& u : m_MeshPrograms) {
        u.program.Use();
        glUniformMatrix4fv(u.viewProjection, 1, GL_FALSE, &viewProjection[0][0]);
        glUniformMatrix4fv(u.lightViewProjection, 1, GL_FALSE, &m_ShadowMap.LightViewProjection()[0][0]);
        glUniform3fv(u.lightDirection, 1, &lightDirection[0]);
        glUniform3fv(u.lightColor, 1, &lightColor[0]);
        glUniform1f(u.shadowNormalOffset, normalOffset);
        glUniform3f(u.ambient, m_Ambient.r, m_Ambient.g, m_Ambient.b);
        glUniform3fv(u.cameraPosition, 1, &eye[0]);
        glUniform4f(u.fogColor, m_FogColor.r, m_FogColor.g, m_FogColor.b, m_FogEnabled ? 1.0f : 0.0f);
        glUniform2f(u.fogRange, m_FogStart, m_FogEnd);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, m_ShadowMap.Texture());
}

void RenderSystem::DrawScene() {
    // Opaque: nearest surfaces win, back faces skipped (fronts wind clockwise in this world).
    glEnable(GL_DEPTH_TEST);
    // Equal depth has to pass: the second faded pass redraws the very surfaces whose depth the
    // first one wrote.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    DrawBatches(0, m_FadedBatchStart);
    // Faded out of the camera's way: depth first, then colour blended where that depth is, so only
    // the nearest surface of each shows (a faded cat is a see-through coat, not its insides).
    if (m_TransparentBatchStart > m_FadedBatchStart) {
        const size_t count = m_TransparentBatchStart - m_FadedBatchStart;
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        DrawBatches(m_FadedBatchStart, count);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_BLEND);
        // Alpha uses a source factor of one so that an opaque target stays opaque: 0.5 over 1
        // gives 0.5 + 0.5 = 1, where the colour factors would give 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawBatches(m_FadedBatchStart, count);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // Transparent: blended far to near, leaving depth as the opaque pass wrote it.
    if (m_CasterBatchStart > m_TransparentBatchStart) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawBatches(m_TransparentBatchStart, m_CasterBatchStart - m_TransparentBatchStart);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    // The shadow map is unbound because the next frame renders into it, and a texture must not be
    // sampled while it is being written. Unit 0 is left active.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

void RenderSystem::Render(World&) {
    m_Stats = {};
    m_Stats.renderScale = m_Settings.renderScale;
    const GameView view = m_Window.View();
    const glm::ivec2 size = view.size;
    if (!m_Ready || size.x <= 0 || size.y <= 0) {
        // Shapes queued for a frame that cannot be drawn are dropped, or they would pile up and
        // appear later.
        m_Ui.Clear();
        return;
    }
    Camera* camera = ChooseCamera();
    m_LastCamera = camera;

    if (camera) {
        // The window's shape, whatever the scene's resolution: the picture is stretched to it, and
        // pointer positions stay in window pixels.
        const float aspect = static_cast<float>(size.x) / static_cast<float>(size.y);
        const glm::mat4 viewProjection = camera->ProjectionMatrix(aspect) * camera->ViewMatrix();
        CollectItems(*camera, viewProjection, static_cast<float>(SceneSize().y));
        m_Instances.clear();
        m_Batches.clear();
        BuildBatches(m_Opaque, false);
        // The ranges must be appended in this order, because DrawScene takes the end of each from
        // the start of the next.
        m_FadedBatchStart = m_Batches.size();
        BuildBatches(m_Faded, true);
        m_TransparentBatchStart = m_Batches.size();
        BuildBatches(m_Transparent, true);
        m_CasterBatchStart = m_Batches.size();

        const Light* light = ChooseLight();
        const bool shadows = BatchShadowCasters(*camera, aspect, viewProjection, light);
        m_FrameShadowStrength = shadows ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f;
        // Both the visible and the caster instances are in the array by now, so a single upload
        // serves the shadow and scene passes.
        UploadInstances();
        if (shadows) DrawShadowPass(*light);
        // Comes after the shadow pass, which leaves its own framebuffer state behind.
        const bool scaled = BeginTarget(camera, view);
        SetFrameUniforms(*camera, viewProjection, light);
        DrawScene();

        m_Stats.particleDrawCalls = m_Particles.Draw(m_ParticleSystems, viewProjection, camera->GetNode().Right(),
                                                     camera->GetNode().Up(), m_Stats.particles);
        glBindVertexArray(0);
        // The stretch comes before the overlays, so the UI is drawn at the window's full
        // resolution whatever the scene's scale.
        if (scaled) m_SceneTarget.StretchToWindow(view.origin, size);
    } else {
        BeginTarget(nullptr, view);
    }

    // Overlays append to whatever was queued in m_Ui before this frame's Render, and are painted
    // even without a camera. A paint function must not add or remove overlays, as that would
    // change the list during this loop.
    for (Overlay& overlay : m_Overlays) overlay.paint(m_Ui);
    m_Stats.uiDrawCalls = m_UiRenderer.Draw(m_Ui, size, view.origin);
    m_Ui.Clear();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    m_Stats.drawCalls = m_Stats.sceneDrawCalls + m_Stats.shadowDrawCalls + m_Stats.particleDrawCalls + m_Stats.uiDrawCalls;
}

} // namespace engine
