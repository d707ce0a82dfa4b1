// A scene's background track: asks the world's MusicPlayer to cross-fade to it when the scene starts.
#pragma once
#include "engine/core/Component.h"
#include <string>

namespace engine {

/// Designer field: "clip" (a name in content/sounds). Each time it is enabled it hands the clip to the
/// MusicPlayer (a scene loaded again does not restart a track that plays already). A scene without one
/// keeps whatever plays. Without a MusicPlayer in the world it warns and plays nothing.
class SceneMusic : public Component {
public:
    std::string clip;

    void OnEnable() override;
};

} // namespace engine
