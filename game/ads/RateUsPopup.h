// The rate-us dialog: offered 2 s after it starts once pop-ups are allowed; its rate button opens the store page.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

namespace game {

/// Designer fields: "Dialog" (the dialog object, hidden until offered), "Title" and "Message"
/// (its texts). The dialog's rate button calls Rate, its other button Later. Showing the dialog
/// reports the screen "RUR". A run with PURRVALE_NO_ADS set never offers it (see Adds).
class RateUsPopup : public engine::Component {
public:
    static constexpr const char* kTitle = "Like this game?";
    static constexpr const char* kMessage = "Please take a moment to rate it. Thanks for your support!";
    static constexpr float kDelay = 2.0f;

    engine::Ref<engine::GameObject> Dialog;
    engine::Ref<engine::Text> Title;
    engine::Ref<engine::Text> Message;

    void Rate();
    void Later();
    bool IsOffered() const;

    void Start() override;

private:
    engine::Routine Offer();
};

} // namespace game
