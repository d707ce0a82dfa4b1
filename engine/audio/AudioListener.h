// Where the world's sounds are heard from: spatial audio sources fade with their distance to this object.
#pragma once
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

/// One per world is meant (normally on the rendering camera); when several are enabled the one enabled
/// last hears, and disabling it hands over to none until another is enabled again. Without an enabled
/// listener spatial sources are heard at their full volume.
class AudioListener : public Component {
public:
    ~AudioListener() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    AudioSystem* m_System = nullptr;  // set while it is the system's listener
};

} // namespace engine
