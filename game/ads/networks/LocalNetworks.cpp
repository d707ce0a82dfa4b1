/*
 * Simulates the seven ad networks inside the game. A network object creates ad objects; these ask
 * their letter's LocalAdServer for a creative, keep a copy, draw it on the AdSurface and report
 * progress through their AdEvents. Ads hold the server weakly, and the callbacks they hand out
 * hold the ad weakly, so an ad must be owned by a shared_ptr and falls silent once its last owner
 * lets go. LocalNetworks creates the servers and networks, and its Tick is what makes pending
 * requests get answered.
 */
#include "game/ads/networks/LocalNetworks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include <algorithm>
#include <map>

namespace game {

namespace {

using SurfaceSource = LocalNetworks::SurfaceSource;
using ServerRef = std::weak_ptr<LocalAdServer>;

// Handlers are optional, so an empty one is skipped. The handler runs in place through the
// reference, so whoever raises it must keep the ad that owns it alive; the callbacks below do so
// with their locked `self`.
template <class F, class... A>
void Raise(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
}

std::string Label(char letter) { return std::string("network ") + letter; }

// ------------------------------------------------------------------ full-screen ads

class LocalFullScreen final : public AdFullScreen, public std::enable_shared_from_this<LocalFullScreen> {
public:
    // Requests nothing yet: weak_from_this is still empty inside a constructor, so loading has to
    // be a separate call made once a shared_ptr owns the ad.
    LocalFullScreen(ServerRef server, SurfaceSource surface, std::string unitId, FullScreenKind kind)
        : m_Server(std::move(server)), m_Surface(std::move(surface)), m_UnitId(std::move(unitId)), m_Kind(kind) {}
    ~LocalFullScreen() override { CancelRequest(); }

    void Load() override {
        auto server = m_Server.lock();
        // A non-zero m_Request means an answer is still due, and a second Load is ignored. Server
        // ids start at 1, which leaves 0 free for "nothing pending".
        if (!server || m_Request) return;
        m_Letter = server->Letter();
        // A strong pointer here would let the server's queue keep an abandoned ad alive until its
        // answer came.
        m_Request = server->Request(m_UnitId, [weak = weak_from_this()](const Creative* creative) {
            if (auto self = weak.lock()) self->Answered(creative);
        });
    }
    bool IsLoaded() const override { return m_Loaded; }

    /// A creative that came some other way (a network that delivers ads already loaded).
    void Fill(const Creative& creative, char letter) {
        m_Creative = creative;
        m_Letter = letter;
        m_Loaded = true;
    }

    void Show() override {
        if (!m_Loaded) {
            engine::Log::Warning(Label(m_Letter) + ": show asked for an ad that is not loaded");
            return;
        }
        // The surface is looked up at each showing, as there may be none at the moment; the ad
        // then stays loaded.
        AdSurface* surface = m_Surface();
        if (!surface) return;
        AdSurface::FullScreenEvents shown;
        auto weak = weak_from_this();
        shown.clicked = [weak] {
            if (auto self = weak.lock()) Raise(self->events.click);
        };
        // The outcome is raised before closing, and LocalNetworkB relies on that order: it reports
        // the result first and replaces the ad on closing. A rewarded video closed early raises
        // skipped, then closing; an interstitial raises closing alone.
        shown.closed = [weak](bool finished) {
            auto self = weak.lock();
            if (!self) return;
            if (self->m_Kind == FullScreenKind::Rewarded) Raise(finished ? self->events.finished : self->events.skipped);
            Raise(self->events.closing);
        };
        // A refusal leaves m_Loaded true and raises no event. Networks B and F read IsLoaded after
        // Show to tell a refused ad from a shown one.
        if (!surface->ShowFullScreen(m_Creative, m_Kind, Label(m_Letter), std::move(shown))) return;
        m_Loaded = false;  // an ad is shown once
        Raise(events.opening);
        Raise(events.impression);
    }

private:
    void Answered(const Creative* creative) {
        // Cleared before any handler runs, so a handler that calls Load again, such as a retry
        // after "no fill", is not turned away as still pending.
        m_Request = 0;
        if (creative) {
            // The creative is stored first, so a loaded handler can call Show straight away.
            Fill(*creative, m_Letter);
            Raise(events.loaded);
        } else {
            Raise(events.failed, std::string("no fill"));
        }
    }
    void CancelRequest() {
        if (auto server = m_Server.lock(); server && m_Request) server->Cancel(m_Request);
        m_Request = 0;
    }

    ServerRef m_Server;
    SurfaceSource m_Surface;
    std::string m_UnitId;
    FullScreenKind m_Kind;
    char m_Letter = '?';
    uint32_t m_Request = 0;
    bool m_Loaded = false;
    Creative m_Creative;
};

// ------------------------------------------------------------------ banners

class LocalBanner final : public AdBannerView, public std::enable_shared_from_this<LocalBanner> {
public:
    LocalBanner(ServerRef server, SurfaceSource surface, std::string unitId, BannerSize size, BannerPlacement placement)
        : m_Server(std::move(server)), m_Surface(std::move(surface)), m_UnitId(std::move(unitId)), m_Size(size),
          m_Placement(placement) {
        if (auto s = m_Server.lock()) m_Letter = s->Letter();
    }
    ~LocalBanner() override { Dispose(); }

    void Load() override {
        auto server = m_Server.lock();
        if (!server || m_Disposed) return;
        // Unlike a full-screen ad, a banner restarts its request, so just the newest answer
        // counts. A banner already on screen stays up until the new creative arrives.
        if (m_Request) server->Cancel(m_Request);
        m_Request = server->Request(m_UnitId, [weak = weak_from_this()](const Creative* creative) {
            if (auto self = weak.lock()) self->Answered(creative);
        });
    }
    /// Shown now if loaded, otherwise as soon as it loads.
    void Show() override {
        if (m_Disposed) return;
        m_WantShown = true;
        Present();
    }
    // Withdraws the wish as well as the picture, so a load that ends later does not bring the
    // banner back. The creative is kept, and a later Show can present it without a new request.
    void Hide() override {
        m_WantShown = false;
        if (m_Slot >= 0)
            if (AdSurface* surface = m_Surface()) surface->HideBanner(m_Slot);
        m_Slot = -1;
    }
    // Final: Load and Show do nothing afterwards. Hide comes first so that the slot is given back
    // to the surface, and the flag makes the destructor's second call harmless.
    void Dispose() override {
        if (m_Disposed) return;
        Hide();
        if (auto server = m_Server.lock(); server && m_Request) server->Cancel(m_Request);
        m_Request = 0;
        m_Loaded = false;
        m_Disposed = true;
    }
    bool IsLoaded() const override { return m_Loaded; }
    bool IsShown() const override { return m_Slot >= 0; }
    BannerPlacement Placement() const override { return m_Placement; }
    BannerSize Size() const override { return m_Size; }

private:
    void Answered(const Creative* creative) {
        m_Request = 0;
        if (!creative) {
            Raise(events.failed, std::string("no fill"));
            return;
        }
        m_Creative = *creative;
        m_Loaded = true;
        // Impressions are counted per creative, so a reload earns a new one.
        m_Impressed = false;
        Raise(events.loaded);
        // The flags are read after the loaded handler, which may have called Show, Hide or
        // Dispose. If it called Show, the banner is presented twice, but in the same slot and with
        // one impression.
        if (m_WantShown && !m_Disposed) Present();
    }
    void Present() {
        if (!m_Loaded || m_Disposed) return;
        AdSurface* surface = m_Surface();
        if (!surface) return;
        auto weak = weak_from_this();
        // Passing the current slot updates the banner in place instead of taking a second slot.
        // The first time m_Slot is -1 and the surface picks one, say 2; after a reload 2 is passed
        // back.
        const int slot = surface->ShowBanner(m_Slot, m_Creative, m_Size, m_Placement, Label(m_Letter), [weak] {
            if (auto self = weak.lock()) Raise(self->events.click);
        });
        // With no slot free the wish to be shown remains, but nothing retries by itself: the next
        // Show or the next filled load does.
        if (slot < 0) return;
        m_Slot = slot;
        // Hiding and showing the same creative again raises no second impression.
        if (!m_Impressed) {
            m_Impressed = true;
            Raise(events.impression);
        }
    }

    ServerRef m_Server;
    SurfaceSource m_Surface;
    std::string m_UnitId;
    BannerSize m_Size;
    BannerPlacement m_Placement;
    char m_Letter = '?';
    uint32_t m_Request = 0;
    int m_Slot = -1;
    bool m_Loaded = false, m_WantShown = false, m_Disposed = false, m_Impressed = false;
    Creative m_Creative;
};

// ------------------------------------------------------------------ native ads

class LocalNative final : public AdNative, public std::enable_shared_from_this<LocalNative> {
public:
    LocalNative(ServerRef server, std::string unitId) : m_Server(std::move(server)), m_UnitId(std::move(unitId)) {}
    ~LocalNative() override { Dispose(); }

    void Load() override {
        auto server = m_Server.lock();
        // One request at a time; a disposed ad does not load again.
        if (!server || m_Request || m_Disposed) return;
        m_Request = server->Request(m_UnitId, [weak = weak_from_this()](const Creative* creative) {
            auto self = weak.lock();
            if (!self) return;
            // Reset before the events, so that a handler may start the next load.
            self->m_Request = 0;
            if (!creative) {
                Raise(self->events.failed, std::string("no fill"));
                return;
            }
            self->m_Creative = *creative;
            self->m_Loaded = true;
            Raise(self->events.loaded);
            // The pictures are local files: the media is there as soon as the ad is.
            if (self->m_Loaded) Raise(self->events.mediaDownloaded);
        });
    }
    bool IsLoaded() const override { return m_Loaded; }
    // Points into this ad, so it is valid only while the ad lives, and the next filled load
    // overwrites what it points to. After Dispose it is null again.
    const Creative* Content() const override { return m_Loaded ? &m_Creative : nullptr; }

    void RegisterForInteraction(engine::GameObject* mediaView, engine::GameObject* callToAction,
                                engine::GameObject* icon) override {
        // Earlier listeners go first; otherwise registering the same button twice would count one
        // tap as two clicks.
        Unregister();
        for (engine::GameObject* object : {mediaView, callToAction, icon}) {
            // Any of the three objects may be null or have no Button; it is then passed over.
            engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
            if (!button) continue;
            const int id = button->onClick.AddListener([weak = weak_from_this()] {
                auto self = weak.lock();
                // The listener can outlast the content, so a tap counts only while an ad is
                // loaded.
                if (self && self->m_Loaded) Raise(self->events.click);
            });
            // The button is kept as a Ref with its listener id, because it may be gone by the time
            // Unregister wants to remove the listener.
            m_Listeners.push_back({engine::Ref<engine::Button>(button), id});
        }
    }

    void Dispose() override {
        if (m_Disposed) return;
        // Listeners are removed here as well as in RegisterForInteraction, since the buttons
        // belong to the game and can outlive the ad.
        Unregister();
        if (auto server = m_Server.lock(); server && m_Request) server->Cancel(m_Request);
        m_Request = 0;
        m_Loaded = false;
        m_Disposed = true;
    }

private:
    void Unregister() {
        for (auto& [button, id] : m_Listeners)
            if (engine::Button* b = button.Get()) b->onClick.RemoveListener(id);
        m_Listeners.clear();
    }

    ServerRef m_Server;
    std::string m_UnitId;
    uint32_t m_Request = 0;
    bool m_Loaded = false, m_Disposed = false;
    Creative m_Creative;
    std::vector<std::pair<engine::Ref<engine::Button>, int>> m_Listeners;
};

// ------------------------------------------------------------------ the networks

class LocalNetworkA final : public NetworkA {
public:
    LocalNetworkA(ServerRef server, SurfaceSource surface) : m_Server(std::move(server)), m_Surface(std::move(surface)) {}
    // The banner comes back empty: the caller attaches its events, then calls Load and Show.
    std::shared_ptr<AdBannerView> CreateBannerView(const std::string& unitId, BannerSize size, BannerPlacement placement) override {
        return std::make_shared<LocalBanner>(m_Server, m_Surface, unitId, size, placement);
    }
    std::shared_ptr<AdFullScreen> CreateInterstitial(const std::string& unitId) override {
        return std::make_shared<LocalFullScreen>(m_Server, m_Surface, unitId, FullScreenKind::Interstitial);
    }

private:
    ServerRef m_Server;
    SurfaceSource m_Surface;
};

// Keeps one rewarded ad per zone. Initialize waits for one server answer, after which both zones
// start loading, so with a load time of 1.5 s a zone can be ready after about 3 s. A zone's ad is
// replaced when it closes.
class LocalNetworkB final : public NetworkB {
public:
    static constexpr const char* kDefaultZone = "video";

    LocalNetworkB(ServerRef server, SurfaceSource surface) : m_Server(std::move(server)), m_Surface(std::move(surface)) {}

    void Initialize(const std::string& gameId, bool testMode) override {
        // m_Initializing stays set after success, so repeated calls cannot start the zones twice.
        if (m_Initializing || m_Initialized || gameId.empty()) return;
        auto server = m_Server.lock();
        if (!server) return;
        m_Initializing = true;
        m_GameId = gameId;
        // Initialising takes the network's load time; the zones start loading once it is done.
        server->Request(gameId, [this](const Creative*) {
            // The creative in the answer is ignored: even an unfilled answer completes the
            // initialisation, because here the request serves as a timer.
            m_Initialized = true;
            for (const char* zone : {"video", "rewardedVideo"}) LoadZone(zone);
        });
    }
    bool IsInitialized() const override { return m_Initialized; }
    bool IsSupported() const override { return true; }
    bool IsReady(const std::string& zone) const override {
        // Uses find rather than operator[], so asking about an unknown zone does not create an
        // entry for it.
        auto it = m_Zones.find(zone.empty() ? kDefaultZone : zone);
        return m_Initialized && it != m_Zones.end() && it->second->IsLoaded();
    }
    void Show(const std::string& zone, std::function<void(ShowResult)> result) override {
        const std::string name = zone.empty() ? kDefaultZone : zone;
        auto it = m_Zones.find(name);
        if (!IsReady(name) || it == m_Zones.end()) {
            Raise(result, ShowResult::Failed);
            return;
        }
        // A copy of the pointer, because closing makes LoadZone overwrite the map entry while this
        // ad may still be in use.
        std::shared_ptr<AdFullScreen> ad = it->second;
        // The handlers are set anew for each showing, as they carry this call's `result`. They
        // need no pointer to the ad itself, which would make it own itself.
        ad->events.finished = [result] { Raise(result, ShowResult::Finished); };
        ad->events.skipped = [result] { Raise(result, ShowResult::Skipped); };
        ad->events.closing = [this, name] { LoadZone(name); };
        ad->Show();
        if (ad->IsLoaded()) Raise(result, ShowResult::Failed);  // the screen was taken by another ad
    }
    void HideBanner() override {
        // This network's banner is never put up by the game, so there is nothing on screen to hide.
    }

private:
    void LoadZone(const std::string& zone) {
        auto& ad = m_Zones[zone];
        // Assigning a new ad releases the zone's previous one. The unit id joins game and zone,
        // for instance "42/video" for game id "42".
        ad = std::make_shared<LocalFullScreen>(m_Server, m_Surface, m_GameId + "/" + zone, FullScreenKind::Rewarded);
        ad->Load();
    }

    ServerRef m_Server;
    SurfaceSource m_Surface;
    std::string m_GameId;
    bool m_Initializing = false, m_Initialized = false;
    std::map<std::string, std::shared_ptr<LocalFullScreen>> m_Zones;
};

class LocalNetworkC final : public NetworkC {
public:
    LocalNetworkC(ServerRef server, SurfaceSource surface) : m_Server(std::move(server)), m_Surface(std::move(surface)) {}
    std::shared_ptr<AdBannerView> CreateBanner(const std::string& placementId) override {
        // The default placement anchors the banner at the top; the caller has no say in size or
        // position.
        return std::make_shared<LocalBanner>(m_Server, m_Surface, placementId, BannerSize::Banner50, BannerPlacement{});
    }
    std::shared_ptr<AdFullScreen> CreateInterstitial(const std::string& placementId) override {
        return std::make_shared<LocalFullScreen>(m_Server, m_Surface, placementId, FullScreenKind::Interstitial);
    }
    std::shared_ptr<AdFullScreen> CreateRewardedVideo(const std::string& placementId) override {
        return std::make_shared<LocalFullScreen>(m_Server, m_Surface, placementId, FullScreenKind::Rewarded);
    }
    std::shared_ptr<AdNative> CreateNativeAd(const std::string& placementId) override {
        return std::make_shared<LocalNative>(m_Server, placementId);
    }

private:
    ServerRef m_Server;
    SurfaceSource m_Surface;
};

// Holds at most one interstitial in m_Cached, loading or loaded. Showing moves it to m_Shown,
// which frees the cache for the next CacheInterstitial; nothing is cached again without that call.
class LocalNetworkD final : public NetworkD {
public:
    LocalNetworkD(ServerRef server, SurfaceSource surface, std::string appId)
        : m_Server(std::move(server)), m_Surface(std::move(surface)), m_AppId(std::move(appId)) {}
    bool HasCachedInterstitial() const override { return m_Cached && m_Cached->IsLoaded(); }
    void ShowInterstitial() override {
        if (!HasCachedInterstitial()) return;
        // Moved rather than copied: an ad left in m_Cached would make CacheInterstitial return
        // early, even after it had been shown.
        std::shared_ptr<LocalFullScreen> ad = std::move(m_Cached);
        m_Shown = ad;  // kept until it closes, so its callbacks still reach it
        ad->Show();
    }
    void CacheInterstitial() override {
        if (m_Cached) return;  // cached or on its way
        m_Cached = std::make_shared<LocalFullScreen>(m_Server, m_Surface, m_AppId, FullScreenKind::Interstitial);
        // An unfilled ad must leave the cache, or later calls would take it for one on its way.
        // The ad survives dropping itself here because the server's answer holds it locked while
        // the handler runs.
        m_Cached->events.failed = [this](const std::string&) { m_Cached.reset(); };
        m_Cached->Load();
    }

private:
    ServerRef m_Server;
    SurfaceSource m_Surface;
    std::string m_AppId;
    std::shared_ptr<LocalFullScreen> m_Cached, m_Shown;
};

// Works by zone: Configure has to name the app and its zones before a request is accepted. An
// interstitial is created only once a creative has arrived, and is then handed to
// onInterstitialDelivered.
class LocalNetworkE final : public NetworkE {
public:
    LocalNetworkE(ServerRef server, SurfaceSource surface) : m_Server(std::move(server)), m_Surface(std::move(surface)) {}
    void Configure(const std::string& appId, bool, const std::vector<std::string>& zones) override {
        m_AppId = appId;
        m_Zones = zones;
    }
    void RequestInterstitial(const std::string& zone) override {
        auto server = m_Server.lock();
        if (!server) return;
        // The zone must match a configured one exactly, and an empty app id refuses them all.
        if (m_AppId.empty() || std::find(m_Zones.begin(), m_Zones.end(), zone) == m_Zones.end()) {
            engine::Log::Warning("network E: zone \"" + zone + "\" is not configured; no interstitial requested");
            return;
        }
        server->Request(zone, [this](const Creative* creative) {
            if (!creative) return;  // nothing is delivered
            auto ad = std::make_shared<LocalFullScreen>(m_Server, m_Surface, m_AppId, FullScreenKind::Interstitial);
            // Fill makes the ad loaded without a Load of its own; the letter is passed in because
            // it is otherwise taken from the server during Load.
            ad->Fill(*creative, 'E');
            // The network keeps no reference, so the receiver has to hold the ad, at least until
            // it closes if its events matter. With no receiver set, the ad is dropped at once.
            Raise(onInterstitialDelivered, std::shared_ptr<AdFullScreen>(ad));
        });
    }
    void ShowAd(const std::shared_ptr<AdFullScreen>& ad) override {
        if (ad) ad->Show();
    }
    void RequestBanner(const std::string& zone, BannerSize size, BannerAnchor anchor) override {
        if (m_AppId.empty() || std::find(m_Zones.begin(), m_Zones.end(), zone) == m_Zones.end()) {
            engine::Log::Warning("network E: zone \"" + zone + "\" is not configured; no banner requested");
            return;
        }
        // Gives the old banner's slot back before the new one asks for a slot.
        if (m_Banner) m_Banner->Dispose();
        BannerPlacement placement;
        placement.anchor = anchor;
        m_Banner = std::make_shared<LocalBanner>(m_Server, m_Surface, zone, size, placement);
        m_Banner->Load();
        // Nothing is loaded yet, so this only records the wish; the banner appears when its answer
        // arrives filled.
        m_Banner->Show();
    }

private:
    ServerRef m_Server;
    SurfaceSource m_Surface;
    std::string m_AppId;
    std::vector<std::string> m_Zones;
    std::shared_ptr<LocalBanner> m_Banner;
};

// Keeps a rewarded video and a banner, both requested with the key given to Init. The rewarded
// video is replaced as soon as it has been shown, so the next one loads while the player is still
// watching.
class LocalNetworkF final : public NetworkF {
public:
    LocalNetworkF(ServerRef server, SurfaceSource surface) : m_Server(std::move(server)), m_Surface(std::move(surface)) {}
    void Init(const std::string& appKey) override {
        m_AppKey = appKey;
        // Without a key no video is requested, and IsRewardedVideoAvailable stays false.
        if (appKey.empty()) return;
        LoadRewarded();
    }
    void PreloadInterstitial() override {
        m_Interstitial = std::make_shared<LocalFullScreen>(m_Server, m_Surface, m_AppKey, FullScreenKind::Interstitial);
        m_Interstitial->Load();
    }
    bool IsRewardedVideoAvailable() const override { return m_Rewarded && m_Rewarded->IsLoaded(); }
    void ShowRewardedVideo() override {
        if (!IsRewardedVideoAvailable()) {
            engine::Log::Warning("network F: no rewarded video available");
            return;
        }
        // m_Showing becomes the owner of the video on screen; LoadRewarded is about to overwrite
        // m_Rewarded, and without a second owner the closing events would be lost.
        m_Showing = m_Rewarded;
        m_Showing->Show();
        if (!m_Showing->IsLoaded()) LoadRewarded();  // shown: the next one starts loading
    }
    /// The banner shows as soon as it has loaded, unless HideBanner came in between.
    void LoadBanner(BannerSize size, BannerAnchor anchor) override {
        if (m_Banner) m_Banner->Dispose();
        BannerPlacement placement;
        placement.anchor = anchor;
        m_Banner = std::make_shared<LocalBanner>(m_Server, m_Surface, m_AppKey, size, placement);
        m_Banner->Load();
        m_Banner->Show();
    }
    void DisplayBanner() override {
        // Undoes HideBanner without a new request, since the banner keeps its creative while
        // hidden.
        if (m_Banner) m_Banner->Show();
    }
    void HideBanner() override {
        if (m_Banner) m_Banner->Hide();
    }

private:
    void LoadRewarded() {
        m_Rewarded = std::make_shared<LocalFullScreen>(m_Server, m_Surface, m_AppKey, FullScreenKind::Rewarded);
        m_Rewarded->Load();
    }
    ServerRef m_Server;
    SurfaceSource m_Surface;
    std::string m_AppKey;
    std::shared_ptr<LocalFullScreen> m_Interstitial, m_Rewarded, m_Showing;
    std::shared_ptr<LocalBanner> m_Banner;
};

// Needs its calls in order: SetKey, Initialize, then a load. Interstitials and rewarded
// interstitials share the Load and Show helpers, each kind with its own slot; showing does not
// load a successor, so the caller asks for the next one.
class LocalNetworkG final : public NetworkG {
public:
    LocalNetworkG(ServerRef server, SurfaceSource surface) : m_Server(std::move(server)), m_Surface(std::move(surface)) {}
    void SetKey(const std::string& key) override { m_Key = key; }
    // Judges the key as it is now; a key set afterwards takes effect as an initialisation only
    // through another call.
    void Initialize() override { m_Initialized = !m_Key.empty(); }
    void PreloadInterstitial() override { Load(m_Interstitial, FullScreenKind::Interstitial); }
    bool IsInterstitialPreloaded() const override { return m_Interstitial && m_Interstitial->IsLoaded(); }
    void ShowInterstitial() override { Show(m_Interstitial); }
    void LoadRewardedInterstitial() override { Load(m_Rewarded, FullScreenKind::Rewarded); }
    bool IsRewardedInterstitialReady() const override { return m_Rewarded && m_Rewarded->IsLoaded(); }
    void ShowRewardedInterstitial() override { Show(m_Rewarded); }
    void HideBanner() override {
        // The game never puts up this network's banner: nothing to hide.
    }

private:
    void Load(std::shared_ptr<LocalFullScreen>& slot, FullScreenKind kind) {
        if (!m_Initialized) {
            engine::Log::Warning("network G: not initialised (no key), nothing loaded");
            return;
        }
        // An ad that is ready is kept instead of being exchanged for a new request.
        if (slot && (slot->IsLoaded())) return;
        slot = std::make_shared<LocalFullScreen>(m_Server, m_Surface, m_Key, kind);
        slot->Load();
    }
    void Show(std::shared_ptr<LocalFullScreen>& slot) {
        if (!slot || !slot->IsLoaded()) return;
        // Holds the ad on screen, so a later Load can put a new one in the slot without cutting
        // off the shown one's events.
        m_Showing = slot;
        slot->Show();
    }
    ServerRef m_Server;
    SurfaceSource m_Surface;
    std::string m_Key;
    bool m_Initialized = false;
    std::shared_ptr<LocalFullScreen> m_Interstitial, m_Rewarded, m_Showing;
};

} // namespace

// The catalogue is moved into its member before the servers take its address, so this object must
// stay where it is for as long as they live. Arrays are indexed by letter, 'A' at 0 and 'G' at 6,
// and each network below has to receive the server of its own letter.
LocalNetworks::LocalNetworks(const AdSettings& settings, AdCatalogue catalogue, SurfaceSource surface)
    : m_Catalogue(std::move(catalogue)) {
    std::array<std::shared_ptr<LocalAdServer>, 7> servers;
    for (char letter = 'A'; letter <= 'G'; ++letter) {
        // All servers get the same seed; each adds its own letter to it.
        servers[letter - 'A'] = std::make_shared<LocalAdServer>(letter, settings.Network(letter), &m_Catalogue, settings.seed);
        m_Servers[letter - 'A'] = servers[letter - 'A'];
    }
    m_A = std::make_unique<LocalNetworkA>(servers[0], surface);
    m_B = std::make_unique<LocalNetworkB>(servers[1], surface);
    m_C = std::make_unique<LocalNetworkC>(servers[2], surface);
    m_D = std::make_unique<LocalNetworkD>(servers[3], surface, settings.networkDAppId);
    m_E = std::make_unique<LocalNetworkE>(servers[4], surface);
    m_F = std::make_unique<LocalNetworkF>(servers[5], surface);
    m_G = std::make_unique<LocalNetworkG>(servers[6], surface);
}

LocalNetworks::~LocalNetworks() = default;

void LocalNetworks::Tick(float seconds) {
    // Servers run in letter order and call the ads' handlers from here. If an answer from A makes
    // a handler request from C, that request is already counted down in this same Tick; one made
    // from C to A waits for the next.
    for (auto& server : m_Servers) server->Tick(seconds);
}

} // namespace game
