// The pet store's touch reader: a tap makes the cat on show react; swipes are written to the log.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include <glm/vec3.hpp>

namespace engine {
class Camera;
class Node;
} // namespace engine

namespace game {

/// Only frames with exactly one finger down are read; a touch that ends while another finger is
/// down is not classified. A travel beyond `dragDistance` pixels along either axis is a swipe, in
/// the direction of the longer travel (vertical when both are equal); anything shorter is a tap.
class Swip : public engine::Component {
public:
    engine::LayerMask Mask = engine::LayerMask::DefaultRaycast();
    glm::vec3 fp{0.0f};
    glm::vec3 lp{0.0f};
    float dragDistance = 0.0f;
    engine::Ref<engine::Camera> camera;
    glm::vec3 TouchPosition{0.0f};
    glm::vec3 DirectionFromCamera{0.0f};
    engine::Ref<engine::Node> t;

    void Start() override;
    void Update() override;

    /// The gesture a touch from `from` to `to` makes, as written to the log: "Tap", "Right Swipe",
    /// "Left Swipe", "Up Swipe" or "Down Swipe".
    static const char* Classify(const glm::vec3& from, const glm::vec3& to, float dragDistance);

private:
    void Tap();
};

} // namespace game
