/*
 * Checks that UI controls can be set up completely from scene JSON. The first test parses a scene,
 * builds it with SceneLoader, activates it and compares the loaded components with the text, then
 * changes two controls to see their stored events act on other objects. The second sets axis and
 * button names in code and follows two fingers until the input answers to those names. In the
 * first test the order matters, since the events overwrite values that are checked before them.
 */
#include "engine/data/SceneLoader.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiInputButton.h"
#include "tests/engine/ui/UiTestWorld.h"
#include <nlohmann/json.hpp>

using namespace ui_test;

TEST(UiSceneFile, EveryControlLoadsFromTheDesignerFieldNames) {
    // The world comes first because the scene is created in it, and everything found by path below
    // belongs to it.
    UiWorld w;
    nlohmann::json doc;
    std::string error;
    // The text gives nearly every field explicitly, so a field that fails to load tends to show up
    // as a wrong value further down. References start with @ and a path, and a colon and a type
    // name after the path pick one component of the object.
    ASSERT_TRUE(engine::ParseJsonText(R"({"objects": [
      {"name": "Hud", "components": [{"type": "UiRect"},
          {"type": "Canvas", "fields": {"sortingOrder": 5, "referenceResolution": [1280, 720], "matchWidthOrHeight": 1}},
          {"type": "CanvasGroup", "fields": {"alpha": 0.5, "interactable": false, "blocksRaycasts": false, "ignoreParentGroups": true}}],
       "children": [
        {"name": "Timer", "components": [
          {"type": "UiRect", "fields": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "anchoredPosition": [0, -10], "sizeDelta": [-40, 80]}},
          {"type": "Image", "fields": {"color": "#FF000080", "sprite": "clock", "raycastTarget": false, "type": "Filled",
                                        "fillMethod": "Vertical", "fillOrigin": 1, "fillClockwise": false, "fillAmount": 0.3, "preserveAspect": true}}]},
        {"name": "Goal", "components": [{"type": "UiRect"},
          {"type": "Text", "fields": {"text": "Find the ball", "fontSize": 48, "color": "#FFFFFF", "alignment": "MiddleCenter",
                                       "bold": true, "wrap": false, "lineSpacing": 1.5, "effect": "Outline",
                                       "effectColor": "#000000", "effectDistance": 3}}]},
        {"name": "Next", "components": [{"type": "UiRect"}, {"type": "Image"},
          {"type": "Button", "fields": {"interactable": false, "targetGraphic": "@Hud/Next", "transition": "None",
                                         "normalColor": "#EEEEEE", "pressedColor": "#888888",
                                         "onClick": [{"target": "@Hud/Next", "operation": "SetActive", "argument": false}]}}]},
        {"name": "Music", "components": [{"type": "UiRect"}, {"type": "Image"},
          {"type": "Toggle", "fields": {"isOn": false, "graphic": "@Hud/Music",
                                         "onValueChanged": [{"target": "@Hud/Goal:Text", "operation": "SetText", "argument": "toggled"}]}}]},
        {"name": "Volume", "components": [{"type": "UiRect"}, {"type": "Image"},
          {"type": "Slider", "fields": {"minValue": 1, "maxValue": 3, "value": 2, "wholeNumbers": true, "direction": "TopToBottom",
                                         "onValueChanged": [{"target": "@Hud/Timer:Image", "operation": "SetFillAmount", "argument": 1}]}}]},
        {"name": "Stick", "components": [{"type": "UiRect"}, {"type": "Image"},
          {"type": "Joystick", "fields": {"handle": "@Hud/Stick/Knob", "movementRange": 120, "deadZone": 0.25, "axisX": "MoveX", "axisY": "MoveY"}}],
         "children": [{"name": "Knob", "components": [{"type": "UiRect"}, {"type": "Image"}]}]},
        {"name": "Jump", "components": [{"type": "UiRect"}, {"type": "Image"}, {"type": "UiInputButton", "fields": {"buttonName": "Leap"}}]}
      ]}
    ]})", "scenes/Hud.json", doc, error)) << error;
    engine::SceneLoader loader{engine::ContentPaths{}};
    engine::Scene& scene = w.world.CreateScene("Hud");
    std::vector<std::string> errors;
    ASSERT_TRUE(loader.Build(doc, "scenes/Hud.json", scene, nullptr, errors)) << errors[0];
    // Objects are looked up by path only after the scene is active.
    w.world.Activate(scene);

    auto& canvas = *w.world.Find("Hud")->GetComponent<engine::Canvas>();
    EXPECT_EQ(canvas.sortingOrder, 5);
    EXPECT_EQ(canvas.referenceResolution, glm::vec2(1280, 720));
    EXPECT_EQ(canvas.matchWidthOrHeight, 1.0f);
    auto& group = *w.world.Find("Hud")->GetComponent<engine::CanvasGroup>();
    EXPECT_EQ(group.alpha, 0.5f);
    EXPECT_FALSE(group.interactable);
    EXPECT_FALSE(group.blocksRaycasts);
    EXPECT_TRUE(group.ignoreParentGroups);

    // On the 1280 by 720 layout the timer is 1280 - 40 = 1240 wide and starts at x 20, with its
    // top 10 below the edge. Times 1.5 that is 1860 wide from x 30, 120 high and 15 below the top.
    auto& timerRect = *engine::UiRect::Of(*w.world.Find("Hud/Timer"));
    EXPECT_EQ(timerRect.AnchorMin(), glm::vec2(0, 1));
    EXPECT_EQ(timerRect.AnchorMax(), glm::vec2(1, 1));
    EXPECT_EQ(timerRect.Pivot(), glm::vec2(0.5f, 1));
    EXPECT_EQ(timerRect.AnchoredPosition(), glm::vec2(0, -10));
    EXPECT_EQ(timerRect.SizeDelta(), glm::vec2(-40, 80));
    // Matching the height of a 720-high layout on a 1080-high screen: 1.5 pixels per unit.
    ExpectRect(timerRect.ScreenRect(), {30, 1080 - 15 - 120, 1860, 120});
    auto& timer = *w.world.Find("Hud/Timer")->GetComponent<engine::Image>();
    // The last two hex digits of the colour are alpha: 0x80 is 128.
    EXPECT_NEAR(timer.color.a, 128 / 255.0f, 1e-6f);
    EXPECT_EQ(timer.Sprite(), "clock");
    EXPECT_FALSE(timer.raycastTarget);
    EXPECT_EQ(timer.type, engine::ImageType::Filled);
    EXPECT_EQ(timer.fillMethod, engine::FillMethod::Vertical);
    EXPECT_EQ(timer.fillOrigin, 1);
    EXPECT_FALSE(timer.fillClockwise);
    // Must be read before the volume slider moves below, because its event sets this amount to 1.
    EXPECT_FLOAT_EQ(timer.FillAmount(), 0.3f);
    EXPECT_TRUE(timer.preserveAspect);

    auto& goal = *w.world.Find("Hud/Goal")->GetComponent<engine::Text>();
    // Must be read before the music toggle is switched, because its event replaces this text.
    EXPECT_EQ(goal.text, "Find the ball");
    EXPECT_EQ(goal.fontSize, 48.0f);
    EXPECT_EQ(goal.alignment, engine::TextAlign::MiddleCenter);
    EXPECT_TRUE(goal.bold);
    EXPECT_FALSE(goal.wrap);
    EXPECT_EQ(goal.lineSpacing, 1.5f);
    EXPECT_EQ(goal.effect, engine::TextEffect::Outline);
    EXPECT_EQ(goal.effectDistance, 3.0f);

    auto& next = *w.world.Find("Hud/Next")->GetComponent<engine::Button>();
    EXPECT_FALSE(next.interactable);
    // The reference names only the object; the field takes the Image on it.
    EXPECT_EQ(next.targetGraphic.Get(), w.world.Find("Hud/Next")->GetComponent<engine::Image>());
    EXPECT_EQ(next.transition, engine::SelectableTransition::None);
    EXPECT_NEAR(next.pressedColor.r, 0x88 / 255.0f, 1e-6f);
    // Only the stored call is counted here. The button is never clicked, so Next stays active.
    EXPECT_EQ(next.onClick.PersistentCount(), 1u);

    auto& music = *w.world.Find("Hud/Music")->GetComponent<engine::Toggle>();
    EXPECT_FALSE(music.IsOn());
    // The file loads it switched off, so this is a real change and runs the stored event. The
    // group on Hud is not interactable, but a set from code goes through all the same.
    music.SetIsOn(true);
    EXPECT_EQ(goal.text, "toggled");

    auto& volume = *w.world.Find("Hud/Volume")->GetComponent<engine::Slider>();
    EXPECT_EQ(volume.MinValue(), 1.0f);
    EXPECT_EQ(volume.MaxValue(), 3.0f);
    EXPECT_EQ(volume.Value(), 2.0f);
    EXPECT_TRUE(volume.WholeNumbers());
    EXPECT_EQ(volume.direction, engine::SliderDirection::TopToBottom);
    // It must differ from the loaded 2, as setting the same value notifies nobody and the timer
    // would keep 0.3.
    volume.SetValue(3.0f);
    EXPECT_EQ(timer.FillAmount(), 1.0f);

    auto& stick = *w.world.Find("Hud/Stick")->GetComponent<engine::Joystick>();
    // Again the reference names an object and the field takes the component it needs, here the
    // knob's UiRect. The knob is a child of the stick, so it stands later in the file than the
    // reference to it.
    EXPECT_EQ(stick.handle.Get(), engine::UiRect::Of(*w.world.Find("Hud/Stick/Knob")));
    EXPECT_EQ(stick.movementRange, 120.0f);
    EXPECT_EQ(stick.deadZone, 0.25f);
    EXPECT_EQ(stick.axisX, "MoveX");
    EXPECT_EQ(stick.axisY, "MoveY");
    EXPECT_EQ(w.world.Find("Hud/Jump")->GetComponent<engine::UiInputButton>()->buttonName, "Leap");
}

TEST(UiSceneFile, CustomAxisAndButtonNamesAreFedByTheirNames) {
    UiWorld w;
    engine::GameObject& canvas = w.AddCanvas("Canvas");
    engine::GameObject& pad = w.AddPanel(canvas, "Pad", At({0, 0}, {200, 200}));
    auto& stick = pad.AddComponent<engine::Joystick>();
    // The names are set before the first frame runs, so the fingers never feed the controls under
    // other names.
    stick.axisX = "Steer";
    stick.axisY = "Throttle";
    // Without a dead zone no part of the deflection is cut off near the centre.
    stick.deadZone = 0.0f;
    engine::GameObject& kick = w.AddPanel(canvas, "Kick", At({1000, 0}, {200, 200}));
    kick.AddComponent<engine::UiInputButton>().buttonName = "Kick";

    w.Step([&] {
        // Both fingers land on the middle of their control: the pad spans 0 to 200 and the kick
        // panel 1000 to 1200 in x.
        w.input.TouchDown(0, {100, 100});
        w.input.TouchDown(1, {1100, 100});
    });
    // 100 pixels straight up from the pad's centre, so the whole deflection belongs to the
    // vertical axis and the horizontal one stays at 0.
    w.Step([&] { w.input.TouchMove(0, {100, 200}); });
    EXPECT_FLOAT_EQ(w.input.GetAxis("Throttle"), 1.0f);
    EXPECT_FLOAT_EQ(w.input.GetAxis("Steer"), 0.0f);
    // The custom name replaces the usual axis instead of being fed in addition to it.
    EXPECT_EQ(w.input.GetAxis(engine::Input::VerticalAxis), 0.0f);
    EXPECT_TRUE(w.input.GetButton("Kick"));
    // The same holds for the button: a UiInputButton with no name set feeds JumpButton, and this
    // one must not.
    EXPECT_FALSE(w.input.GetButton(engine::Input::JumpButton));
}
