/*
 * Puts ads on screen: one full-screen ad at a time, and banners in a fixed set of slots.
 * ShowFullScreen fills the shared widgets and stores the callbacks, Update runs the clock that
 * reveals the close button, and CloseFullScreen clears the state before reporting whether the ad
 * was finished. Banners live apart from this in m_Slots, which runs parallel to Banners; the slot
 * number returned by ShowBanner is the handle for hiding, clicking and querying it.
 */
#include "game/ads/AdScreens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "game/ads/AdSettings.h"
#include <algorithm>
#include <cmath>

namespace game {

engine::Ref<AdScreens> AdScreens::instance;

namespace {
void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.Get()) o->SetActive(shown);
}

template <class T>
T* ChildComponent(engine::GameObject& parent, std::string_view name) {
    for (engine::Node* child : parent.GetNode().Children())
        if (child->GetGameObject().Name() == name) return child->GetGameObject().GetComponent<T>();
    return nullptr;
}
} // namespace

AdScreens* AdScreens::Live() {
    AdScreens* screens = instance.Get();
    return screens && !screens->IsDestroyPending() ? screens : nullptr;
}

glm::vec2 AdScreens::BannerUnits(BannerSize size) {
    switch (size) {
    // A strip a finger can hit: the height of a phone's 50-point banner on a 1080-high screen.
    case BannerSize::Standard: return {960.0f, 160.0f};
    case BannerSize::Smart: return {1400.0f, 160.0f};
    case BannerSize::Banner50: return {900.0f, 160.0f};
    case BannerSize::MediumRectangle: return {360.0f, 300.0f};
    }
    return {960.0f, 160.0f};
}

void AdScreens::Awake() {
    if (!Live()) instance = this;
    // Gives each banner object a slot record at the same index; ShowBanner relies on the two lists
    // having equal length.
    m_Slots.resize(Banners.size());
    Show(FullScreen, false);
    for (auto& banner : Banners) Show(banner, false);
}

void AdScreens::OnDestroy() {
    if (instance.Get() == this) instance = nullptr;
}

void AdScreens::SetText(const engine::Ref<engine::Text>& text, std::string_view value) {
    if (engine::Text* t = text.Get()) t->SetText(value);
}

bool AdScreens::ShowFullScreen(const Creative& creative, FullScreenKind kind, std::string_view network,
                               FullScreenEvents events) {
    // A refused ad's events are dropped uncalled, so the caller must act on the false result
    // itself.
    if (m_Showing) {
        engine::Log::Info("Ads: a full-screen ad is already up; " + std::string(network) + "'s waits for another break");
        return false;
    }
    const AdSettings& settings = AdSettings::Current();
    m_Showing = true;
    m_Kind = kind;
    m_Elapsed = 0.0f;
    m_Length = kind == FullScreenKind::Rewarded ? settings.rewardedSeconds : 0.0f;
    // The close button comes no later than the video's end: with a 3 second video and a 5 second
    // delay it appears at 3.
    m_CloseAfter = kind == FullScreenKind::Rewarded ? std::min(settings.interstitialCloseSeconds, m_Length)
                                                    : settings.interstitialCloseSeconds;
    // No real count is -1, so the first RefreshCountdown always writes the labels, replacing those
    // of the previous ad.
    m_ShownSeconds = -1;
    m_Events = std::move(events);
    m_Network = network;
    if (engine::Image* picture = Picture.Get()) picture->SetSprite(creative.image);
    SetText(Headline, creative.headline);
    SetText(Body, creative.body);
    SetText(ActionLabel, creative.callToAction);
    SetText(Sponsor, "Ad \xC2\xB7 " + creative.advertiser);
    Show(Countdown, kind == FullScreenKind::Rewarded);
    Show(Close, m_CloseAfter <= 0.0f);
    RefreshCountdown();
    Show(FullScreen, true);
    engine::Log::Info("Ads: " + std::string(network) + (kind == FullScreenKind::Rewarded ? " rewarded video" : " interstitial") +
                      " \"" + creative.name + "\" on screen");
    return true;
}

// The Close object's own active flag is the only record of whether closing is allowed, so the
// scene must supply that object: without it CloseFullScreen does nothing.
bool AdScreens::CloseShown() const {
    const engine::GameObject* close = Close.Get();
    return close && close->ActiveSelf();
}

void AdScreens::RefreshCountdown() {
    const bool ended = m_Elapsed >= m_Length;
    if (m_Kind == FullScreenKind::Rewarded) {
        // Rounding up keeps the count above 0 until the video has really ended: with a length of 5
        // and 3.2 seconds elapsed, 1.8 are left and the label says 2.
        const int left = ended ? 0 : static_cast<int>(std::ceil(m_Length - m_Elapsed));
        if (left != m_ShownSeconds) {
            m_ShownSeconds = left;
            if (left > 0) SetText(CountdownLabel, "Video ends in " + std::to_string(left));
            else SetText(CountdownLabel, "Thanks for watching!");
            SetText(CloseLabel, ended ? "Close" : "Skip");
        }
    } else if (m_ShownSeconds != 0) {
        // An interstitial has no count, so 0 merely marks its label as written and later frames
        // skip it.
        m_ShownSeconds = 0;
        SetText(CloseLabel, "Close");
    }
}

void AdScreens::Update() {
    if (!m_Showing) return;
    // Unscaled time keeps the countdown running while the game is paused.
    m_Elapsed += GetWorld().GetClock().UnscaledDeltaTime();
    if (!CloseShown() && m_Elapsed >= m_CloseAfter) Show(Close, true);
    RefreshCountdown();
}

void AdScreens::CloseFullScreen() {
    // Ignores a press that comes before the button is shown, and a second press after the ad has
    // closed.
    if (!m_Showing || !CloseShown()) return;
    m_Showing = false;
    m_Network.clear();
    // An interstitial always counts as finished; a 15 second video closed after 9 seconds reports
    // false, and at 15 or later true.
    const bool finished = m_Kind != FullScreenKind::Rewarded || m_Elapsed >= m_Length;
    Show(FullScreen, false);
    Show(Close, false);
    engine::Log::Info(finished ? "Ads: full-screen ad closed" : "Ads: rewarded video skipped");
    // The callbacks may show the next ad at once: they get a copy, and the state is clear by now.
    FullScreenEvents events = std::move(m_Events);
    // Must come before the callback: clearing afterwards would wipe the events of an ad that the
    // callback has just shown.
    m_Events = {};
    if (events.closed) events.closed(finished);
}

void AdScreens::ClickFullScreen() {
    if (m_Showing && m_Events.clicked) m_Events.clicked();
}

int AdScreens::ShowBanner(int slot, const Creative& creative, BannerSize size, BannerPlacement placement,
                          std::string_view network, std::function<void()> clicked) {
    // An out-of-range slot such as -1 asks for the first free one; a valid slot is reused even
    // when occupied, replacing its banner.
    if (slot < 0 || slot >= static_cast<int>(Banners.size())) {
        slot = -1;
        for (int i = 0; i < static_cast<int>(Banners.size()); ++i)
            if (m_Slots[i].creative.empty()) {
                slot = i;
                break;
            }
        if (slot < 0) {
            engine::Log::Warning("Ads: every banner slot is in use; " + std::string(network) + "'s banner is not shown");
            return -1;
        }
    }
    engine::GameObject* object = Banners[slot].Get();
    // Leaves before the slot is recorded, so it still counts as free.
    if (!object) return -1;
    if (auto* rect = object->GetComponent<engine::UiRect>()) {
        const glm::vec2 units = BannerUnits(size);
        rect->SetSizeDelta(units);
        switch (placement.anchor) {
        case BannerAnchor::Top:
            rect->SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
            rect->SetPivot({0.5f, 1.0f});
            rect->SetAnchoredPosition({0.0f, 0.0f});
            break;
        case BannerAnchor::Bottom:
            rect->SetAnchors({0.5f, 0.0f}, {0.5f, 0.0f});
            rect->SetPivot({0.5f, 0.0f});
            rect->SetAnchoredPosition({0.0f, 0.0f});
            break;
        case BannerAnchor::PixelOffset: {
            // Screen pixels from the top-left corner, as the networks measure them.
            const engine::Canvas* canvas = rect->RootCanvas();
            // Without a canvas or a positive factor, pixels count as units, which also avoids
            // dividing by zero.
            const float scale = canvas && canvas->ScaleFactor() > 0.0f ? canvas->ScaleFactor() : 1.0f;
            rect->SetAnchors({0.0f, 1.0f}, {0.0f, 1.0f});
            rect->SetPivot({0.0f, 1.0f});
            // Pixels run downwards but units upwards, hence the minus: at scale 1.5 a placement of
            // (30, 60) becomes (20, -40).
            rect->SetAnchoredPosition({placement.x / scale, -placement.y / scale});
            break;
        }
        }
    }
    if (auto* picture = ChildComponent<engine::Image>(*object, "Picture"))
        picture->SetSprite(size == BannerSize::MediumRectangle ? creative.image : creative.banner);
    if (auto* headline = ChildComponent<engine::Text>(*object, "Headline")) headline->SetText(creative.headline);
    m_Slots[slot].clicked = std::move(clicked);
    m_Slots[slot].creative = creative.name;
    m_Slots[slot].network = network;
    object->SetActive(true);
    return slot;
}

void AdScreens::HideBanner(int slot) {
    if (slot < 0 || slot >= static_cast<int>(Banners.size())) return;
    // Resetting the record frees the slot for ShowBanner and drops the click callback.
    m_Slots[slot] = {};
    Show(Banners[slot], false);
}

void AdScreens::ClickBanner(int slot) {
    if (slot < 0 || slot >= static_cast<int>(m_Slots.size())) return;
    // Runs a copy, because the callback may hide or replace this banner and so destroy the stored
    // function during its own call.
    if (auto clicked = m_Slots[slot].clicked) clicked();
}

std::string AdScreens::BannerShowing(int slot) const {
    // Checks against m_Slots, which is empty until Awake, so an early query gets an empty string.
    if (slot < 0 || slot >= static_cast<int>(m_Slots.size())) return {};
    return m_Slots[slot].creative;
}

std::string AdScreens::BannerNetwork(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(m_Slots.size())) return {};
    return m_Slots[slot].network;
}

// The compiler checks the member pointers but not the strings, so renaming a member leaves its
// registered name unchanged.
PURRVALE_REGISTER(AdScreens) {
    type.Field("FullScreen", &AdScreens::FullScreen);
    type.Field("Picture", &AdScreens::Picture);
    type.Field("Headline", &AdScreens::Headline);
    type.Field("Body", &AdScreens::Body);
    type.Field("ActionLabel", &AdScreens::ActionLabel);
    type.Field("Sponsor", &AdScreens::Sponsor);
    type.Field("Countdown", &AdScreens::Countdown);
    type.Field("CountdownLabel", &AdScreens::CountdownLabel);
    type.Field("Close", &AdScreens::Close);
    type.Field("CloseLabel", &AdScreens::CloseLabel);
    type.Field("Banners", &AdScreens::Banners);
    type.Operation("CloseFullScreen", &AdScreens::CloseFullScreen);
    type.Operation("ClickFullScreen", &AdScreens::ClickFullScreen);
    type.Operation("ClickBanner", &AdScreens::ClickBanner);
}

} // namespace game
