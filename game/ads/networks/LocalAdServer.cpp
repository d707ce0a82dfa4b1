/*
 * Loads the list of creatives from JSON and plays the server side of one ad network with a timer
 * queue. Request decides at once whether it will fill and queues the answer; Tick counts the
 * delays down and calls the answers that are due, with a creative or null. Time passes only
 * through Tick, so its caller sets the pace and the thread of the answers.
 */
#include "game/ads/networks/LocalAdServer.h"
#include "engine/core/Log.h"
#include "engine/data/SceneLoader.h"
#include <nlohmann/json.hpp>

namespace game {

AdCatalogue AdCatalogue::Read(const std::filesystem::path& contentRoot) {
    AdCatalogue catalogue;
    nlohmann::json doc;
    std::string error;
    if (!engine::ReadJsonFile(contentRoot / "ads" / "creatives.json", "ads/creatives.json", doc, error)) {
        engine::Log::Error(error);
        return catalogue;
    }
    if (!doc.is_object() || !doc.contains("creatives") || !doc["creatives"].is_array()) {
        engine::Log::Error("ads/creatives.json: expected an object with a \"creatives\" array");
        return catalogue;
    }
    int index = 0;
    for (const nlohmann::json& entry : doc["creatives"]) {
        const std::string where = "ads/creatives.json: creatives[" + std::to_string(index++) + "]";
        if (!entry.is_object()) {
            engine::Log::Error(where + ": expected an object");
            continue;
        }
        Creative c;
        bool ok = true;
        // Clears ok but lets the remaining fields be checked, so an entry lacking two texts logs
        // two errors in one run.
        auto text = [&](const char* key, std::string& out) {
            if (!entry.contains(key) || !entry[key].is_string()) {
                engine::Log::Error(where + "." + key + ": expected a text");
                ok = false;
                return;
            }
            out = entry[key].get<std::string>();
        };
        text("name", c.name);
        text("image", c.image);
        text("banner", c.banner);
        text("icon", c.icon);
        text("headline", c.headline);
        text("body", c.body);
        text("callToAction", c.callToAction);
        text("advertiser", c.advertiser);
        text("socialContext", c.socialContext);
        if (ok) catalogue.Add(std::move(c));
    }
    return catalogue;
}

// Seed 0 asks for random rolls. Any other seed is offset by the letter's code, so seed 1 gives 66
// for 'A' and 67 for 'B', and the networks roll differently yet repeatably. The starting creative
// is shifted too: 'C' begins at index 2.
LocalAdServer::LocalAdServer(char letter, NetworkFill fill, const AdCatalogue* catalogue, unsigned seed)
    : m_Letter(letter), m_Fill(fill), m_Catalogue(catalogue),
      m_Rng(seed ? seed + static_cast<unsigned>(letter) : std::random_device{}()) {
    m_Pending.reserve(8);
    m_NextCreative = static_cast<std::size_t>(letter - 'A');
}

uint32_t LocalAdServer::Request(const std::string& unitId, Answer answer) {
    std::uniform_real_distribution<float> roll(0.0f, 1.0f);
    const bool hasCreatives = m_Catalogue && !m_Catalogue->Creatives().empty();
    const bool fills = !unitId.empty() && hasCreatives && roll(m_Rng) < m_Fill.fillRate;
    const uint32_t id = m_NextId++;
    m_Pending.push_back({id, m_Fill.loadSeconds, fills, std::move(answer)});
    return id;
}

void LocalAdServer::Cancel(uint32_t id) {
    // Left in place (and dropped when due) so a cancel from inside an answer cannot shift the walk.
    for (Pending& p : m_Pending)
        if (p.id == id) p.answer = nullptr;
}

void LocalAdServer::Tick(float seconds) {
    if (m_Pending.empty()) return;
    for (Pending& p : m_Pending) p.left -= seconds;
    // Answers may request again (a reload after a failure); those new requests wait for a later
    // tick even with no load time, so a network that never fills cannot spin within one frame.
    std::size_t count = m_Pending.size();
    for (std::size_t i = 0; i < count;) {
        if (m_Pending[i].left > 0.0f) {
            ++i;
            continue;
        }
        // Taken out of the queue before the answer runs, because an answer that calls Request may
        // reallocate the vector. The next entry slides into index i, so i stays put and count
        // shrinks.
        Pending due = std::move(m_Pending[i]);
        m_Pending.erase(m_Pending.begin() + static_cast<std::ptrdiff_t>(i));
        --count;
        const Creative* creative = nullptr;
        if (due.fills) {
            const auto& all = m_Catalogue->Creatives();
            // A request fills only with a non-empty catalogue, so the divisor is not 0; with 3
            // creatives, index 4 wraps to 1.
            creative = &all[m_NextCreative++ % all.size()];
        }
        if (due.answer) due.answer(creative);
    }
}

} // namespace game
