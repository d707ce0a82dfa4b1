// A launcher aimed by touch or click: the object under the pointer becomes the target a tracking missile chases.
#pragma once
#include "game/effects/ShootObject.h"

namespace game {

/// As ShootObject, but the object hit becomes TargetObject, which the Tracer follows wherever it goes.
class ShootTracer : public ShootObject {
public:
    engine::Ref<engine::GameObject> TargetObject;

    void Update() override;
};

} // namespace game
