// Every shipped screen laid out and drawn at the shapes of real tablets and phones: what a player must read
// or press stays apart, on screen, inside the safe area, and buttons stay thumb-sized.
#include "app/GameSession.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/DrawnSession.h"
#include <unistd.h>

using namespace render_test;

namespace {

namespace fs = std::filesystem;

struct Element {
    engine::GameObject* object;
    engine::Rect rect;
    bool pressable;
};

bool IsAncestor(const engine::GameObject& ancestor, const engine::GameObject& object) {
    for (const engine::GameObject* o = object.Parent(); o; o = o->Parent())
        if (o == &ancestor) return true;
    return false;
}

bool Contains(const engine::Rect& outer, const engine::Rect& inner) {
    return inner.Left() >= outer.Left() - 0.5f && inner.Right() <= outer.Right() + 0.5f &&
           inner.Bottom() >= outer.Bottom() - 0.5f && inner.Top() <= outer.Top() + 0.5f;
}

// An opaque picture drawn after `rects[index]` that covers it whole (a locked tile's overlay): what is
// under it is neither seen nor reached by a finger.
bool Hidden(const std::vector<engine::UiRect*>& rects, size_t index) {
    const engine::GameObject& object = rects[index]->GetGameObject();
    const engine::Rect r = rects[index]->ScreenRect();
    for (size_t k = index + 1; k < rects.size(); ++k) {
        const engine::GameObject& other = rects[k]->GetGameObject();
        const engine::Graphic* g = rects[k]->GetParts().graphic;
        if (!g || !g->Enabled() || dynamic_cast<const engine::Text*>(g) || IsAncestor(other, object)) continue;
        if (!rects[k]->RootCanvas() || g->color.a < 0.99f || engine::CanvasGroup::EffectiveAlpha(other) < 0.99f) continue;
        if (Contains(rects[k]->ScreenRect(), r)) return true;
    }
    return false;
}

// Texts with something to read and controls a player can press, as they are laid out now, in drawing
// order within each scene.
std::vector<Element> VisibleElements(engine::World& world) {
    std::vector<Element> out;
    std::vector<engine::UiRect*> rects;
    for (auto& scene : world.Scenes())
        for (engine::GameObject* root : scene->Roots()) root->GetComponentsInChildren(rects);
    for (size_t index = 0; index < rects.size(); ++index) {
        engine::UiRect* rect = rects[index];
        engine::GameObject& object = rect->GetGameObject();
        if (!rect->RootCanvas() || engine::CanvasGroup::EffectiveAlpha(object) < 0.01f) continue;
        const auto* selectable = object.GetComponent<engine::Selectable>();
        const bool pressable = selectable && selectable->Enabled() && selectable->IsInteractable();
        const auto* text = object.GetComponent<engine::Text>();
        const bool readable = text && text->Enabled() && !text->text.empty() && text->color.a > 0.01f;
        if (!pressable && !readable) continue;
        const engine::Rect r = rect->ScreenRect();
        if (r.width <= 0.5f || r.height <= 0.5f || Hidden(rects, index)) continue;
        out.push_back({&object, r, pressable});
    }
    return out;
}

float OverlapArea(const engine::Rect& a, const engine::Rect& b) {
    const float w = std::min(a.Right(), b.Right()) - std::max(a.Left(), b.Left());
    const float h = std::min(a.Top(), b.Top()) - std::max(a.Bottom(), b.Bottom());
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

} // namespace

TEST(ScreenLayout, EveryScreenKeepsItsTextsAndButtonsApartOnScreenAtEveryShape) {
    std::string why;
    engine::Window* window = SharedWindow(why);
    if (!window) GTEST_SKIP() << why;
    const char* screens[] = {"splash", "Menu", "LevelSelection", "PetShop", "BabyHouseScene"};
    struct Shape {
        glm::ivec2 size;
        glm::vec4 insets;  // left, top, right, bottom: a phone's notch and rounded corners
    };
    const Shape shapes[] = {{{1024, 768}, {}},   {{1280, 720}, {}},         {{2340, 1080}, {}},
                            {{2560, 1080}, {}},  {{2340, 1080}, {96, 0, 96, 40}}, {{2560, 1080}, {0, 0, 132, 48}}};
    for (const char* screen : screens) {
        const fs::path data = testing_support::FreshDataDir(std::string("layout-") + screen);
        const app::SessionSettings settings = testing_support::DrawnSessionSettings(data);
        {
            app::GameSession session(settings);
            engine::RenderSystem render(session.World(), *window);
            ASSERT_TRUE(render.IsReady()) << render.Error();
            ASSERT_TRUE(session.LoadBase());
            engine::Scene* scene = session.Scenes().LoadScene(screen);
            ASSERT_TRUE(scene) << screen;
            session.World().SetActiveScene(*scene);
            for (const Shape& s : shapes) {
                const glm::ivec2 shape = s.size;
                SCOPED_TRACE(testing::Message() << screen << " at " << shape.x << "x" << shape.y << " inset "
                                                << s.insets.x << "," << s.insets.y << "," << s.insets.z << "," << s.insets.w);
                session.Ui().SetScreenSize(shape.x, shape.y);
                session.Ui().SetSafeAreaInsets(s.insets);
                // Long enough for panels to fade in at first and to lay out again after; all shapes together
                // stay short of the splash's hand-over.
                const int frames = &s == &shapes[0] ? 90 : 20;
                for (int i = 0; i < frames; ++i) {
                    session.Input().BeginFrame();
                    window->PumpEvents();
                    session.Frame(kFrame);
                    window->Present();
                }
                const std::vector<Element> elements = VisibleElements(session.World());
                EXPECT_FALSE(elements.empty()) << "something to read or press";
                const engine::Rect safe = session.Ui().SafeRect();
                const float thumb = 120.0f * shape.y / 1080.0f;
                for (size_t i = 0; i < elements.size(); ++i) {
                    const Element& a = elements[i];
                    const std::string pathA = a.object->Path();
                    EXPECT_TRUE(Contains(safe, a.rect))
                        << pathA << " leaves the safe area: " << a.rect.x << "," << a.rect.y << " " << a.rect.width << "x"
                        << a.rect.height;
                    if (a.pressable) {
                        EXPECT_GE(std::min(a.rect.width, a.rect.height), thumb - 0.5f)
                            << pathA << " is smaller than a thumb: " << a.rect.width << "x" << a.rect.height;
                    }
                    for (size_t j = i + 1; j < elements.size(); ++j) {
                        const Element& b = elements[j];
                        if (IsAncestor(*a.object, *b.object) || IsAncestor(*b.object, *a.object)) continue;
                        // A pixel's touch along an edge is two boxes side by side, not one over the other.
                        EXPECT_LE(OverlapArea(a.rect, b.rect), 1.0f) << pathA << " overlaps " << b.object->Path();
                    }
                }
            }
            session.World().DestroyAllScenes();
        }
        fs::remove_all(data);
    }
}
