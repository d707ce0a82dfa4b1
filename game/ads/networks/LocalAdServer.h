// The local test network behind a network letter: answers ad requests after a delay, filled or not.
#pragma once
#include "game/ads/AdSettings.h"
#include "game/ads/networks/AdNetworks.h"
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

namespace game {

/// The house-made creatives shipped in content/ads/creatives.json.
class AdCatalogue {
public:
    /// Problems are logged with the file and entry; a bad entry is skipped.
    static AdCatalogue Read(const std::filesystem::path& contentRoot);
    void Add(Creative creative) { m_Creatives.push_back(std::move(creative)); }
    const std::vector<Creative>& Creatives() const { return m_Creatives; }

private:
    std::vector<Creative> m_Creatives;
};

/// Stands in for an ad network's servers. A request is answered after the network's load time (real
/// seconds, so a paused game still receives its ads): with a creative drawn from the catalogue when
/// the fill roll succeeds, with none otherwise. A request with an empty unit id never fills, as a
/// real network refuses an unknown id.
class LocalAdServer {
public:
    using Answer = std::function<void(const Creative*)>;

    LocalAdServer(char letter, NetworkFill fill, const AdCatalogue* catalogue, unsigned seed);

    char Letter() const { return m_Letter; }
    /// The answer comes during a later Tick; the id lets the caller cancel it.
    uint32_t Request(const std::string& unitId, Answer answer);
    void Cancel(uint32_t id);
    void Tick(float seconds);
    std::size_t Waiting() const { return m_Pending.size(); }

private:
    struct Pending {
        uint32_t id;
        float left;
        bool fills;
        Answer answer;
    };
    char m_Letter;
    NetworkFill m_Fill;
    const AdCatalogue* m_Catalogue;
    std::mt19937 m_Rng;
    std::vector<Pending> m_Pending;
    uint32_t m_NextId = 1;
    std::size_t m_NextCreative = 0;
};

} // namespace game
