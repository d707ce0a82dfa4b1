// Asks the platform's more-games page to refresh its list every six seconds for as long as its object lives.
#pragma once
#include "engine/core/Component.h"

namespace game {

/// This build's platform has no more-games page, so a refresh is only counted (and nothing is
/// fetched); the timing is kept so the page can be plugged in behind RefreshMoreGamesPage.
class DOYU1 : public engine::Component {
public:
    /// Seconds of game time between refreshes: the count runs 5, 4, ... 0, one second each.
    static constexpr int kCountFrom = 5;

    /// How many refreshes have been asked for since the object started.
    int RefreshCount() const { return m_Refreshes; }

    void Start() override;

private:
    engine::Routine Refresh();
    void RefreshMoreGamesPage();

    int m_Refreshes = 0;
};

} // namespace game
