// The seven network adapters, each over a local test network of our own (LocalAdServer).
#pragma once
#include "game/ads/networks/AdNetworks.h"
#include "game/ads/networks/LocalAdServer.h"
#include <array>
#include <memory>

namespace game {

/// Owns the seven adapters and their local servers. Replacing one network's back end by a real
/// SDK means replacing its adapter class here; the glue only sees the interfaces.
class LocalNetworks {
public:
    using SurfaceSource = std::function<AdSurface*()>;

    LocalNetworks(const AdSettings& settings, AdCatalogue catalogue, SurfaceSource surface);
    ~LocalNetworks();

    NetworkA& A() { return *m_A; }
    NetworkB& B() { return *m_B; }
    NetworkC& C() { return *m_C; }
    NetworkD& D() { return *m_D; }
    NetworkE& E() { return *m_E; }
    NetworkF& F() { return *m_F; }
    NetworkG& G() { return *m_G; }

    /// Moves every network's pending answers on by `seconds` of real time.
    void Tick(float seconds);
    /// The server standing behind a letter (tests look at what is waiting).
    LocalAdServer& Server(char letter) { return *m_Servers[static_cast<size_t>(letter - 'A')]; }
    const AdCatalogue& Catalogue() const { return m_Catalogue; }

private:
    AdCatalogue m_Catalogue;
    std::array<std::shared_ptr<LocalAdServer>, 7> m_Servers;
    std::unique_ptr<NetworkA> m_A;
    std::unique_ptr<NetworkB> m_B;
    std::unique_ptr<NetworkC> m_C;
    std::unique_ptr<NetworkD> m_D;
    std::unique_ptr<NetworkE> m_E;
    std::unique_ptr<NetworkF> m_F;
    std::unique_ptr<NetworkG> m_G;
};

} // namespace game
