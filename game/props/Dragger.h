// The grooming mini-game: a tool dragged over the cat fills a bar, first with soap, then with the shower.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <glm/vec2.hpp>

namespace engine {
class Button;
class Camera;
class GameObject;
class Image;
class UiRect;
} // namespace engine

namespace game {

/// Goes on the tool's on-screen button; the button's press and release call `ButtonInUse`. While
/// held, the tool follows the finger, and while the finger is over the object named "cat" the bar
/// grows by a quarter per second, the bubbles (or, once the shower button is up, the water) show and
/// the cat plays its pleased reaction. The first full bar hides the tool and brings up the shower
/// button with an empty bar; the second completes the activity. Showing the tool again for the
/// shower is the scene's wiring. Without a `cam` the touch is cast through the main camera.
class Dragger : public engine::Component {
public:
    static constexpr float kFillPerSecond = 0.25f;

    engine::Ref<engine::Button> toolButton;
    glm::vec2 OriginalPosition{0.0f};
    bool inUse = false;
    bool Shower = false;
    engine::Ref<engine::Image> SoapBar;
    engine::Ref<engine::GameObject> Bubblesparticals;
    engine::Ref<engine::GameObject> ShowerParticals;
    engine::Ref<engine::GameObject> ShowerBtn;
    engine::Ref<engine::GameObject> TaskCompParticals;
    engine::Ref<engine::Camera> cam;

    void ButtonInUse(bool state);

    void Start() override;
    void Update() override;

private:
    void CrossFadeOnce(int stateHash, float transition);
    engine::UiRect* OwnRect();

    engine::Ref<engine::UiRect> m_Rect;
};

} // namespace game
