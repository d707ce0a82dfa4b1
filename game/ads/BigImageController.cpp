/*
 * Each enable draws 0, 1 or 2 and turns on the picture and its frame only when `mine` ends up as
 * 1.
 */
#include "game/ads/BigImageController.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "game/ads/AdHelpers.h"
#include <random>

namespace game {

void BigImageController::OnEnable() {
    engine::GameObject* panel = AdHelpers::FindNamed(GetWorld(), kPanel);
    inhouse = AdHelpers::Child(panel, 1);
    static std::mt19937 draw{std::random_device{}()};
    mine = std::uniform_int_distribution<int>(0, 2)(draw);
    engine::GameObject* picture = inhouse.Get();
    // A picture that is already active overrides the draw: a drawn 0 or 2 becomes 1.
    if (picture && picture->ActiveSelf()) mine = 1;
    if (mine != 1) return;
    if (engine::GameObject* frame = AdHelpers::Child(panel, 3)) frame->SetActive(true);
    if (picture) picture->SetActive(true);
}

PURRVALE_REGISTER(BigImageController) {
    type.Field("mine", &BigImageController::mine);
}

} // namespace game
