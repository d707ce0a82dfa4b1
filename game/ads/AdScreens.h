// The screens advertisements appear on: the full-screen ad with its close button, and the banner slots.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/ads/networks/AdNetworks.h"
#include <glm/vec2.hpp>
#include <string>
#include <vector>

namespace engine {
class GameObject;
class Image;
class Text;
} // namespace engine

namespace game {

/// Drawn by the game's own UI on a canvas above everything but the loading overlay, tapped like any
/// button. A full-screen ad covers the screen; its close button appears only after the build's
/// close delay (real seconds), and a rewarded video counts down its length first: closing it before
/// the end is a skip. Nothing here changes the time scale: the game runs on behind the ad.
///
/// Banners use slots (objects under "Banners"), placed when shown: at the top centre, the bottom
/// centre, or at a pixel offset from the top-left corner. Top banners are 56 units high, so they
/// stay clear of the heads-up display's buttons below the top edge.
///
/// Designer fields: "FullScreen" (the full-screen ad's root), "Picture" (its image), "Headline",
/// "Body", "ActionLabel", "Sponsor" (texts), "Countdown" (the rewarded video's counter object) and
/// "CountdownLabel", "Close" (the close button's object) and "CloseLabel", "Banners" (the slots;
/// each with an Image, and children "Picture" (Image) and "Headline" (Text)).
class AdScreens : public engine::Component, public AdSurface {
public:
    static engine::Ref<AdScreens> instance;
    /// The live screens, or null.
    static AdScreens* Live();

    /// Canvas-unit sizes of the banner kinds.
    static glm::vec2 BannerUnits(BannerSize size);

    engine::Ref<engine::GameObject> FullScreen;
    engine::Ref<engine::Image> Picture;
    engine::Ref<engine::Text> Headline;
    engine::Ref<engine::Text> Body;
    engine::Ref<engine::Text> ActionLabel;
    engine::Ref<engine::Text> Sponsor;
    engine::Ref<engine::GameObject> Countdown;
    engine::Ref<engine::Text> CountdownLabel;
    engine::Ref<engine::GameObject> Close;
    engine::Ref<engine::Text> CloseLabel;
    std::vector<engine::Ref<engine::GameObject>> Banners;

    // AdSurface
    bool ShowFullScreen(const Creative& creative, FullScreenKind kind, std::string_view network,
                        FullScreenEvents events) override;
    bool FullScreenShowing() const override { return m_Showing; }
    int ShowBanner(int slot, const Creative& creative, BannerSize size, BannerPlacement placement,
                   std::string_view network, std::function<void()> clicked) override;
    void HideBanner(int slot) override;

    /// The close (or skip) button.
    void CloseFullScreen();
    /// A tap on the ad itself.
    void ClickFullScreen();
    void ClickBanner(int slot);

    /// Seconds since the full-screen ad opened (real time).
    float FullScreenSeconds() const { return m_Elapsed; }
    bool CloseShown() const;
    /// The slot's current creative name, empty when the slot is hidden.
    std::string BannerShowing(int slot) const;
    /// The network whose banner is in the slot ("network F"), empty when hidden.
    std::string BannerNetwork(int slot) const;
    /// The network of the full-screen ad on screen, empty when none is up.
    const std::string& FullScreenNetwork() const { return m_Network; }

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetText(const engine::Ref<engine::Text>& text, std::string_view value);
    void RefreshCountdown();

    bool m_Showing = false;
    FullScreenKind m_Kind = FullScreenKind::Interstitial;
    float m_Elapsed = 0.0f;
    float m_CloseAfter = 3.0f;
    float m_Length = 0.0f;
    int m_ShownSeconds = -1;
    FullScreenEvents m_Events;
    std::string m_Network;
    struct Slot {
        std::function<void()> clicked;
        std::string creative;
        std::string network;
    };
    std::vector<Slot> m_Slots;
};

} // namespace game
