// Network C's native ad laid out on a panel: its picture, icon, texts and call-to-action button.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include <memory>

namespace engine {
class Button;
class GameObject;
class Text;
} // namespace engine

namespace game {

class AdNative;

/// Its object's child 0 is the ad's layout, shown once the ad's media is there. A failed load hides
/// it and puts the panel rectangle banner up instead.
///
/// Designer fields: "advertiserName", "socialContext", "sponsored" (texts), "mediaView" and
/// "iconImage" (objects with an Image, tapped as part of the ad), "callToActionButton" (a button
/// whose first Text child gets the ad's call to action) and "adChoices" (the small "Ad" choices
/// mark, shown with a loaded ad).
class NativeAdTest : public engine::Component {
public:
    static engine::Ref<NativeAdTest> instance;
    static NativeAdTest* Live();

    std::shared_ptr<AdNative> nativeAd;
    engine::Ref<engine::Text> advertiserName;
    engine::Ref<engine::Text> socialContext;
    engine::Ref<engine::Text> sponsored;
    engine::Ref<engine::GameObject> mediaView;
    engine::Ref<engine::GameObject> iconImage;
    engine::Ref<engine::Button> callToActionButton;
    engine::Ref<engine::GameObject> adChoices;

    void LoadAd();
    /// By banner mode (standard edition): 2 hides every banner and puts network F's back, 1 hides
    /// every banner and shows network C's top banner, 0 only hides; then the native ad goes.
    void Teardown();

    void Awake() override;
    void OnDestroy() override;

private:
    void ShowLayout(bool shown);
    void Fill();
};

} // namespace game
