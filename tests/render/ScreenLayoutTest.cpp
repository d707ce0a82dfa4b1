// Every shipped screen, and every dialog and panel the game opens over one, laid out and drawn at the
// shapes of real tablets and phones (a portrait window letterboxed): what a player must read or press
// stays apart, on screen, inside the safe area and inside its own box, and buttons stay thumb-sized.
#include "app/GameSession.h"
#include "engine/platform/SdlInputDevice.h"
#include "engine/render/UiDrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/AdKeys.h"
#include "game/ads/AdSettings.h"
#include "game/progression/SavedProgress.h"
#include "game/progression/UIManager.h"
#include "tests/render/RenderFixture.h"
#include "tests/support/DrawingWindow.h"
#include "tests/support/DrawnSession.h"
#include "tests/support/FrameSteps.h"
#include <SDL.h>
#include <algorithm>
#include <fstream>
#include <functional>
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

// Whether something drawn after `rects[index]` covers it whole: an opaque picture (a locked tile's
// overlay) hides it from sight, and a picture that catches taps (a panel's backdrop) puts it out of a
// finger's reach behind the panel; either way it is not part of what the player now reads or presses.
bool Covered(const std::vector<engine::UiRect*>& rects, size_t index) {
    const engine::GameObject& object = rects[index]->GetGameObject();
    const engine::Rect r = rects[index]->ScreenRect();
    for (size_t k = index + 1; k < rects.size(); ++k) {
        const engine::GameObject& other = rects[k]->GetGameObject();
        const engine::Graphic* g = rects[k]->GetParts().graphic;
        // Its own pictures (a banner's image) and what holds it (a dialog's box) are part of it.
        if (!g || !g->IsActiveAndEnabled() || dynamic_cast<const engine::Text*>(g) || IsAncestor(other, object) ||
            IsAncestor(object, other))
            continue;
        const float alpha = g->color.a * engine::CanvasGroup::EffectiveAlpha(other);
        if (alpha < 0.01f) continue;
        const bool opaque = alpha >= 0.99f;
        if ((opaque || g->raycastTarget) && Contains(rects[k]->ScreenRect(), r)) return true;
    }
    return false;
}

// Every UI rectangle in drawing order: root canvases by sorting order, each in hierarchy order.
std::vector<engine::UiRect*> DrawingOrder(engine::World& world) {
    std::vector<engine::Canvas*> canvases;
    world.FindObjectsOfType(canvases);
    std::erase_if(canvases, [](const engine::Canvas* c) { return !c->IsActiveAndEnabled() || !c->IsRootCanvas(); });
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const engine::Canvas* a, const engine::Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    std::vector<engine::UiRect*> rects;
    for (engine::Canvas* canvas : canvases) canvas->GetGameObject().GetComponentsInChildren(rects);
    return rects;
}

// Texts with something to read and controls a player can press, as they are laid out now.
std::vector<Element> VisibleElements(engine::World& world) {
    std::vector<Element> out;
    const std::vector<engine::UiRect*> rects = DrawingOrder(world);
    for (size_t index = 0; index < rects.size(); ++index) {
        engine::UiRect* rect = rects[index];
        engine::GameObject& object = rect->GetGameObject();
        if (!object.ActiveInHierarchy() || !rect->RootCanvas() || engine::CanvasGroup::EffectiveAlpha(object) < 0.01f) continue;
        const auto* selectable = object.GetComponent<engine::Selectable>();
        const bool pressable = selectable && selectable->IsActiveAndEnabled() && selectable->IsInteractable();
        const auto* text = object.GetComponent<engine::Text>();
        const bool readable = text && text->IsActiveAndEnabled() && !text->text.empty() && text->color.a > 0.01f;
        if (!pressable && !readable) continue;
        const engine::Rect r = rect->ScreenRect();
        if (r.width <= 0.5f || r.height <= 0.5f || Covered(rects, index)) continue;
        out.push_back({&object, r, pressable});
    }
    return out;
}

float OverlapArea(const engine::Rect& a, const engine::Rect& b) {
    const float w = std::min(a.Right(), b.Right()) - std::max(a.Left(), b.Left());
    const float h = std::min(a.Top(), b.Top()) - std::max(a.Bottom(), b.Bottom());
    return w > 0.0f && h > 0.0f ? w * h : 0.0f;
}

std::string Describe(const engine::Rect& r) {
    return std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
           std::to_string(int(r.height));
}

// What is on screen now, checked: apart, inside the safe area, thumb-sized, texts inside their boxes.
void CheckLayout(app::GameSession& session, glm::ivec2 screen) {
    const std::vector<Element> elements = VisibleElements(session.World());
    EXPECT_FALSE(elements.empty()) << "something to read or press";
    const engine::Rect safe = session.Ui().SafeRect();
    const float thumb = 120.0f * float(screen.y) / 1080.0f;
    engine::UiDrawList measure;
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& a = elements[i];
        const std::string pathA = a.object->Path();
        EXPECT_TRUE(Contains(safe, a.rect)) << pathA << " leaves the safe area: " << Describe(a.rect);
        if (a.pressable) {
            EXPECT_GE(std::min(a.rect.width, a.rect.height), thumb - 0.5f)
                << pathA << " is smaller than a thumb: " << Describe(a.rect);
        }
        if (const auto* text = a.object->GetComponent<engine::Text>(); text && !text->text.empty()) {
            const engine::UiRect* rect = engine::UiRect::Of(*a.object);
            const engine::TextFit fit = measure.FitText(a.rect, text->text, text->StyleAt(rect->PixelScale(), text->color));
            EXPECT_FALSE(fit.truncated) << pathA << " is cut short: \"" << text->text << "\"";
            EXPECT_TRUE(fit.extent.x <= a.rect.width + 1.0f && fit.extent.y <= a.rect.height + 1.0f)
                << pathA << " spills out of its box " << Describe(a.rect) << ": " << fit.extent.x << "x" << fit.extent.y
                << " for \"" << text->text << "\"";
        }
        for (size_t j = i + 1; j < elements.size(); ++j) {
            const Element& b = elements[j];
            if (IsAncestor(*a.object, *b.object) || IsAncestor(*b.object, *a.object)) continue;
            // A pixel's touch along an edge is two boxes side by side, not one over the other.
            EXPECT_LE(OverlapArea(a.rect, b.rect), 1.0f) << pathA << " overlaps " << b.object->Path();
        }
    }
}

// Plays drawn frames of a session on the shared window and presses what a player would.
class Player {
public:
    Player(app::GameSession& session, engine::Window& window) : m_Session(session), m_Window(window) {}

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            m_Session.Input().BeginFrame();
            m_Window.PumpEvents();
            m_Session.Frame(kFrame);
            m_Window.Present();
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s / kFrame + 0.5)); }
    /// A finger down on the centre of the object at `path` (which must take it) and up a frame later.
    void Tap(const std::string& path) {
        ASSERT_EQ(m_Session.Ui().TapMissOf(path), "") << "a finger on " << path << " lands elsewhere";
        testing_support::TapShown(m_Session.World(), m_Session.Input(), m_Session.Ui(), path);
    }
    /// Plays frames until the object at `path` is shown, for at most `seconds`.
    void Until(const std::string& path, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            const engine::GameObject* o = m_Session.World().Find(path);
            if (o && o->ActiveInHierarchy()) return;
            Frames(1);
        }
        FAIL() << path << " never showed";
    }
    engine::World& World() { return m_Session.World(); }

private:
    app::GameSession& m_Session;
    engine::Window& m_Window;
};

// A screen as the player meets it: the scene, the saved progress it is reached with, and what the
// player or the game does to bring the dialog or panel up.
struct Screen {
    const char* name;
    const char* scene;
    int level = 0;          // 0: a first start; else the level reached, its guide seen
    bool popUps = false;    // the player has left the menu once before: pop-ups and native ads allowed
    std::vector<std::string> shown;  // what must be on screen (and so checked) once it is open
    std::function<void(Player&)> open;  // empty: what shows once the scene has come up
    const char* failing = "";  // letters of the ad networks that fill no request: their fallbacks show
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

// The level started: its mission card dismissed.
void StartLevel(Player& p) {
    p.Until("HUD/InfoPanel", 3.0);
    p.Seconds(0.5);
    p.Tap("HUD/InfoPanel/Box/Buttons/GoBtn");
    p.Seconds(1.0);
}

// The interstitial shown at the end of a mission, closed as soon as it lets the player.
void CloseInterstitial(Player& p) {
    p.Until("Ads/AdScreens/FullScreen/Close", 10.0);
    p.Seconds(0.2);
    p.Tap("Ads/AdScreens/FullScreen/Close");
    p.Seconds(1.0);
}

const Screen kScreens[] = {
    // Checked once its cover has faded out and before it hands over to the menu.
    {"Splash", "splash", 0, false, {}, [](Player& p) { p.Seconds(2.2); }},
    {"Menu", "Menu", 0, false, {"Canvas/Panel/Play"}, {}},
    {"RateUs", "Menu", 1, true, {"RateUsDialog/Dialog/Box/Buttons/RateBtn", "RateUsDialog/Dialog/Box/Message"},
     [](Player& p) { p.Seconds(2.5); }},
    {"MenuSettings", "Menu", 0, false, {"Canvas/SettingsPanel/Screen/Box/CloseBtn", "Canvas/SettingsPanel/Screen/Box/Rows/Music/Slider"},
     [](Player& p) {
         p.Seconds(1.5);
         p.Tap("Canvas/Panel/SettingsBtn");
         p.Seconds(1.0);
     }},
    {"LevelSelection", "LevelSelection", 0, false, {}, {}},
    {"PetShop", "PetShop", 0, false, {}, {}},
    {"RewardedVideo", "LevelSelection", 4, false, {"Ads/AdScreens/FullScreen/Countdown/Label"},
     [](Player& p) {
         p.Seconds(1.0);
         p.Tap("Canvas/WatchVideos/WatchVideo5");
         p.Until("Ads/AdScreens/FullScreen/Countdown", 10.0);
         p.Seconds(0.5);
     }},
    {"NativeAd", "NativeAdScene", 1, true, {"Canvas/Holder/NativeAdPanel/Layout/Action"}, [](Player& p) { p.Seconds(2.0); }},
    // No native ad: the panel rectangle banner stands in for it at the top left.
    {"NativeAdFailed", "NativeAdScene", 1, true, {"Ads/AdScreens/Banners/", "Canvas/Title", "Canvas/BackBtn"},
     [](Player& p) { p.Seconds(3.0); }, "C"},
    {"HouseGuide", "BabyHouseScene", 0, false, {"HUD/GuidePanel/Box/Buttons/OkBtn"}, [](Player& p) { p.Seconds(1.5); }},
    {"HouseMissionCard", "BabyHouseScene", 2, false, {"HUD/InfoPanel/Box/Buttons/GoBtn"},
     [](Player& p) { p.Until("HUD/InfoPanel", 3.0); }},
    {"HouseHud", "BabyHouseScene", 2, false, {"HUD/Indicators/PauseBtn", "HUD/Controls/JumpBtn", "HUD/Indicators/GoalPanel/GoalText"},
     StartLevel},
    // A level where the cat's own buttons show.
    {"HouseHudCatButtons", "BabyHouseScene", game::UIManager::kGoalsLevel, false,
     {"HUD/Controls/MeowBtn", "HUD/Controls/SwipeBtn", "HUD/Controls/JumpBtn"},
     [](Player& p) {
         StartLevel(p);
         p.Tap("HUD/GoalsPanel/Box/Buttons/OkBtn");
         p.Seconds(1.0);
     }},
    {"HouseCutscene", "BabyHouseScene", 1, false, {"StoryUI/SkipBtn"}, [](Player& p) { p.Until("StoryUI/SkipBtn", 3.0); }},
    {"HousePause", "BabyHouseScene", 2, false, {"HUD/PausePanel/Box/Buttons/ResumeBtn"},
     [](Player& p) {
         StartLevel(p);
         p.Tap("HUD/Indicators/PauseBtn");
         CloseInterstitial(p);
     }},
    {"HousePauseSettings", "BabyHouseScene", 2, false, {"HUD/SettingsPanel/Screen/Box/CloseBtn"},
     [](Player& p) {
         StartLevel(p);
         p.Tap("HUD/Indicators/PauseBtn");
         CloseInterstitial(p);
         p.Tap("HUD/PausePanel/Box/Buttons/SettingsBtn");
         p.Seconds(1.0);
     }},
    {"HouseGoals", "BabyHouseScene", game::UIManager::kGoalsLevel, false, {"HUD/GoalsPanel/Box/Buttons/OkBtn"}, StartLevel},
    {"HouseSkate", "BabyHouseScene", game::UIManager::kSkateLevel, false, {"HUD/GoPanel/Box/Buttons/GoBtn"}, StartLevel},
    // On the board: its controls beside the cat's and the indicators.
    {"HouseSkateRide", "BabyHouseScene", game::UIManager::kSkateLevel, false,
     {"HUD/Controls/SkateControls/ShootBtn", "HUD/Controls/SkateControls/Boost", "HUD/Controls/SkateControls/SteerLeft",
      "HUD/Indicators/PauseBtn"},
     [](Player& p) {
         StartLevel(p);
         p.Tap("HUD/GoPanel/Box/Buttons/GoBtn");
         p.Seconds(1.5);
     }},
    {"HouseWinInterstitial", "BabyHouseScene", 2, false, {"Ads/AdScreens/FullScreen/Card/Action", "Ads/AdScreens/FullScreen/Close"},
     [](Player& p) {
         StartLevel(p);
         game::UIManager::Instance()->MissionComplete(100);
         p.Until("Ads/AdScreens/FullScreen/Close", 10.0);
     }},
    {"HouseWin", "BabyHouseScene", 2, false, {"HUD/CompletePanel/Box/Buttons/NextBtn", "HUD/CompletePanel/Box/Reward/Label"},
     [](Player& p) {
         StartLevel(p);
         // A big reward: the coin label must hold its longest figures.
         game::UIManager::Instance()->MissionComplete(1234567);
         CloseInterstitial(p);
     }},
    {"HouseGameOver", "BabyHouseScene", 2, true, {"HUD/FailedPanel/Box/Buttons/RestartBtn"},
     [](Player& p) {
         StartLevel(p);
         game::UIManager::Instance()->MissionFailed();
         CloseInterstitial(p);
         p.Seconds(1.0);
     }},
    {"HouseGameOverNativeFailed", "BabyHouseScene", 2, true, {"HUD/FailedPanel/Box/Buttons/RestartBtn", "Ads/AdScreens/Banners/"},
     [](Player& p) {
         StartLevel(p);
         // The same network's interstitial and video fail too: another network's interstitial comes up.
         game::UIManager::Instance()->MissionFailed();
         CloseInterstitial(p);
         p.Seconds(1.0);
     },
     "C"},
    // The top banner's network fills nothing: another network's banner of another size takes the top.
    {"HousePauseBannerFailed", "BabyHouseScene", 2, false, {"HUD/PausePanel/Box/Buttons/ResumeBtn", "Ads/AdScreens/Banners/"},
     [](Player& p) {
         StartLevel(p);
         p.Tap("HUD/Indicators/PauseBtn");
         // Pop-ups are not allowed yet: no other network's interstitial stands in for the failed one.
         p.Seconds(3.0);
     },
     "C"},
    // Level 4 opens on a call from the bathroom: the dialogue box comes up by itself.
    {"HouseDialogue", "BabyHouseScene", 4, false, {"StoryUI/DialogueBox/Panel/NextBtn", "StoryUI/DialogueBox/Panel/Line"},
     [](Player& p) { p.Seconds(5.0); }},
};

class ScreenLayout : public testing::TestWithParam<Screen> {};

INSTANTIATE_TEST_SUITE_P(Screens, ScreenLayout, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

} // namespace

TEST_P(ScreenLayout, KeepsItsTextsAndButtonsApartOnScreenAtEveryShape) {
    const Screen& screen = GetParam();
    std::string why;
    engine::Window* window = SharedWindow(why);
    if (!window) GTEST_SKIP() << why;
    struct Shape {
        glm::ivec2 size;   // the window's drawable
        glm::vec4 insets;  // left, top, right, bottom: a phone's notch and rounded corners
    };
    const Shape shapes[] = {{{1024, 768}, {}},  {{1280, 720}, {}},  {{2340, 1080}, {}}, {{2560, 1080}, {}},
                            {{2340, 1080}, {96, 0, 96, 40}}, {{2560, 1080}, {0, 0, 132, 48}}, {{1080, 1920}, {}}};
    const fs::path data = testing_support::FreshDataDir(std::string("layout-") + screen.name);
    if (screen.level > 0) {
        using game::SavedProgress;
        // Saved progress as a player has it on reaching the level, and the key the menu sets once the
        // player has been past it.
        std::ofstream(data / "prefs.json") << "{\"" << SavedProgress::kActivity << "\": " << screen.level << ", \""
                                           << SavedProgress::kUnlockLevel << "\": " << screen.level << ", \""
                                           << SavedProgress::kGuideShown << "\": 1"
                                           << (screen.popUps ? ", \"" + std::string(game::AdKeys::kPop) + "\": 1" : "")
                                           << "}\n";
    }
    // Every ad request filled (each banner, card and native ad the game can put up is on screen), but for
    // the networks a screen has fail.
    game::AdSettings ads = game::AdSettings::Read(PURRVALE_SOURCE_CONTENT);
    for (game::NetworkFill& network : ads.networks) network.fillRate = 1.0f;
    for (const char* letter = screen.failing; *letter; ++letter) ads.networks[static_cast<size_t>(*letter - 'A')].fillRate = 0.0f;
    game::AdSettings::Use(ads);
    {
        app::GameSession session(testing_support::DrawnSessionSettings(data));
        engine::RenderSystem render(session.World(), *window);
        ASSERT_TRUE(render.IsReady()) << render.Error();
        ASSERT_TRUE(session.LoadBase());
        engine::Scene* scene = session.Scenes().LoadScene(screen.scene);
        ASSERT_TRUE(scene) << screen.scene;
        session.World().SetActiveScene(*scene);
        Player player(session, *window);
        session.Ui().SetScreenSize(shapes[0].size.x, shapes[0].size.y);
        // The screen as it comes up (panels faded in), or opened the way the game opens it.
        if (screen.open) screen.open(player);
        else player.Seconds(1.5);
        if (HasFatalFailure()) return;
        for (const Shape& s : shapes) {
            // A portrait window shows the game letterboxed: its UI lays out in the view.
            const glm::ivec2 view = engine::Window::GameViewFor(s.size).size;
            SCOPED_TRACE(testing::Message() << screen.name << " at " << s.size.x << "x" << s.size.y << " (view " << view.x
                                            << "x" << view.y << ") inset " << s.insets.x << "," << s.insets.y << ","
                                            << s.insets.z << "," << s.insets.w);
            session.Ui().SetScreenSize(view.x, view.y);
            session.Ui().SetSafeAreaInsets(s.insets);
            // Long enough for panels to fade in at first and to lay out again after; all shapes together
            // stay short of the splash's hand-over.
            player.Frames(&s == &shapes[0] ? 30 : 10);
            const std::vector<Element> elements = VisibleElements(session.World());
            for (const std::string& path : screen.shown) {
                EXPECT_TRUE(std::any_of(elements.begin(), elements.end(),
                                        [&](const Element& e) { return e.object->Path().rfind(path, 0) == 0; }))
                    << path << " is not on screen to be checked";
            }
            CheckLayout(session, view);
        }
        session.World().DestroyAllScenes();
    }
    game::AdSettings::Reset();
    fs::remove_all(data);
}

TEST(PortraitWindow, GameViewIsTheWidestLandscapeStripAcrossTheMiddle) {
    struct Case {
        glm::ivec2 drawable;
        engine::GameView view;
    };
    const Case cases[] = {
        {{1920, 1080}, {{0, 0}, {1920, 1080}}},   // landscape: all of it
        {{1024, 768}, {{0, 0}, {1024, 768}}},     // exactly the narrowest shape laid out for
        {{2560, 1080}, {{0, 0}, {2560, 1080}}},
        {{1080, 1920}, {{0, 555}, {1080, 810}}},  // a portrait phone-shaped window
        {{1000, 800}, {{0, 25}, {1000, 750}}},    // a little narrower than 4:3
        {{0, 0}, {{0, 0}, {0, 0}}},               // minimised
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.drawable.x << "x" << c.drawable.y);
        const engine::GameView view = engine::Window::GameViewFor(c.drawable);
        EXPECT_EQ(view.origin, c.view.origin);
        EXPECT_EQ(view.size, c.view.size);
    }
}

TEST(PortraitWindow, ShowsTheGameLetterboxedAndFingersLandWhereButtonsAreDrawn) {
    std::string why;
    if (!SharedWindow(why)) GTEST_SKIP() << why;
    // A window of its own: the shared one keeps the drawing tests' size.
    const glm::ivec2 portrait(1080, 1920);
    engine::Window own;
    ASSERT_TRUE(testing_support::OpenDrawingWindow(own, "portrait", portrait.x, portrait.y, why)) << why;
    engine::Window* window = &own;
    // Phones are asked to keep the game in landscape.
    const char* orientations = SDL_GetHint(SDL_HINT_ORIENTATIONS);
    ASSERT_NE(orientations, nullptr);
    EXPECT_EQ(std::string(orientations), "LandscapeLeft LandscapeRight");
    ASSERT_EQ(window->DrawableSize(), portrait);
    const engine::GameView view = window->View();
    ASSERT_EQ(view.size, glm::ivec2(1080, 810));

    const fs::path data = testing_support::FreshDataDir("layout-portrait");
    {
        app::GameSession session(testing_support::DrawnSessionSettings(data, view.size));
        engine::RenderSystem render(session.World(), *window);
        ASSERT_TRUE(render.IsReady()) << render.Error();
        engine::SdlInputDevice device(session.Input(), *window);
        ASSERT_TRUE(session.LoadBase());
        engine::Scene* scene = session.Scenes().LoadScene("Menu");
        ASSERT_TRUE(scene);
        session.World().SetActiveScene(*scene);
        // As the program's loop does: the UI lays out in the view, not the window.
        session.Ui().SetScreenSize(view.size.x, view.size.y);
        const auto frame = [&](const std::function<void()>& events = {}) {
            session.Input().BeginFrame();
            window->PumpEvents(device);
            if (events) events();
            session.Frame(kFrame);
        };
        for (int i = 0; i < 60; ++i) {
            frame();
            window->Present();
        }
        EXPECT_EQ(render.TargetSize(), view.size) << "cameras see the view's shape";
        session.Input().BeginFrame();
        session.Frame(kFrame);
        Image image;
        ASSERT_TRUE(Grab(*window, image));
        window->Present();
        ASSERT_EQ(image.width, portrait.x);
        ASSERT_EQ(image.height, portrait.y);
        const auto black = [](const glm::ivec4& c) { return c.r < 8 && c.g < 8 && c.b < 8; };
        const int barPixels = view.origin.y * portrait.x;
        EXPECT_EQ(image.Count(0, 0, portrait.x, view.origin.y, black), barPixels) << "the bar below is black";
        EXPECT_EQ(image.Count(0, view.origin.y + view.size.y, portrait.x, portrait.y, black), barPixels) << "the bar above is black";
        EXPECT_LT(image.Count(0, view.origin.y, portrait.x, view.origin.y + view.size.y, black), view.size.x * view.size.y / 2)
            << "the game fills the view";

        CheckLayout(session, view.size);
        // Each button: drawn where the UI puts it (inside the view, not over a bar), and a finger on that
        // spot of the window reaches it.
        const auto finger = [&](Uint32 type, glm::vec2 windowPixel) {
            SDL_Event e{};
            e.type = type;
            e.tfinger.touchId = 1;
            e.tfinger.fingerId = 7;
            e.tfinger.x = windowPixel.x / float(portrait.x);
            e.tfinger.y = 1.0f - windowPixel.y / float(portrait.y);
            device.OnEvent(e);
        };
        int buttons = 0;
        for (const Element& e : VisibleElements(session.World())) {
            if (!e.pressable) continue;
            ++buttons;
            SCOPED_TRACE(e.object->Path());
            const glm::vec2 drawn = e.rect.Centre() + glm::vec2(view.origin);
            EXPECT_FALSE(black(image.At(drawn))) << "drawn at " << drawn.x << "," << drawn.y;
            engine::GameObject* reached = nullptr;
            frame([&] { finger(SDL_FINGERDOWN, drawn); });
            ASSERT_EQ(session.Input().TouchCount(), 1);
            const glm::vec2 at = session.Input().GetTouch(0).position;
            EXPECT_NEAR(at.x, e.rect.Centre().x, 1.0f);
            EXPECT_NEAR(at.y, e.rect.Centre().y, 1.0f);
            if (const engine::Graphic* hit = session.Ui().Raycast(at)) reached = &hit->GetGameObject();
            EXPECT_TRUE(reached && (reached == e.object || IsAncestor(*e.object, *reached) || IsAncestor(*reached, *e.object)))
                << "the finger reaches " << (reached ? reached->Path() : std::string("nothing"));
            // Let go off every button, so nothing is clicked.
            frame([&] { finger(SDL_FINGERMOTION, glm::vec2(5.0f, 5.0f)); });
            frame([&] { finger(SDL_FINGERUP, glm::vec2(5.0f, 5.0f)); });
        }
        EXPECT_GE(buttons, 5) << "the menu's buttons were all tried";
        session.World().DestroyAllScenes();
    }
    fs::remove_all(data);
    own.Close();
    SharedWindow(why);  // its context current again for the tests after
}
