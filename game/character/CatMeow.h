// The cat's meow: on "Meow" it plays one of its meows, opens its mouth and makes the people near it look round.
#pragma once
#include "game/character/CatAction.h"
#include <string>
#include <vector>

namespace game {

class NPC_LookAtHandler;

/// Listens to the "Meow" button (see CatAction for when it acts). A meow picks one of `Clips` at
/// random, never the one before it, plays it on the AudioSource of this object, sets the animator's
/// "Meow" trigger (the clip opens the jaw) and makes every person
/// (NPC_LookAtHandler) within `HearingRadius` on the same floor look at the cat for `LookSeconds`.
/// After a meow the next one waits `Cooldown` seconds of game time: a held or hammered button is a
/// meow now and then, not one a frame.
///
/// Designer fields: "Clips" (meow, meow2, meow3, meow4), "Volume" (1), "Cooldown" (1.2 s),
/// "HearingRadius" (4 m), "HearingHeight" (1.5 m: further up or down is another floor),
/// "LookSeconds" (2.5 s). Operation "Meow" for event lists.
class CatMeow : public CatAction {
public:
    CatMeow() : CatAction(engine::Input::MeowButton, "Meow") {}

    std::vector<std::string> Clips{"meow", "meow2", "meow3", "meow4"};
    float Volume = 1.0f;
    float Cooldown = 1.2f;
    float HearingRadius = 4.0f;
    float HearingHeight = 1.5f;
    float LookSeconds = 2.5f;

    /// Meows unless the last meow is less than `Cooldown` ago; true when it did.
    bool TryMeow();
    void Meow() { TryMeow(); }
    /// Index into `Clips` of the last meow, -1 before the first.
    int LastClip() const { return m_Last; }
    int Meows() const { return m_Count; }

    void Start() override;
    void Update() override;

private:
    void TellPeople();

    int m_Last = -1;
    int m_Count = 0;
    std::vector<NPC_LookAtHandler*> m_People; // kept to reuse its storage
};

} // namespace game
