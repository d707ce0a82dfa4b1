// The scene-wide game manager: tick broadcast, one-time initialisation, the player roster and small services.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "game/core/HandlerList.h"
#include <string>
#include <vector>

namespace engine {
class Animator;
class Node;
class GameObject;
} // namespace engine

namespace game {

class ControllerInputManager;

class GameManager : public engine::Component {
public:
    using m_InitAll = HandlerList;
    using TickUpdate = HandlerList;
    using FixedTickUpdate = HandlerList;

    /// The live game manager; searches the loaded scenes when none is stored or it was destroyed.
    static GameManager* Instance();
    static engine::Ref<GameManager> _Instance;

    /// Queues `component`'s `Init` on the live game manager's one-time initialisation; without a game
    /// manager it warns that nothing will `purpose` ("initialise the heads-up display").
    template <auto Init, class T>
    static void QueueInit(T& component, const char* purpose) {
        if (GameManager* manager = Instance()) manager->m_InitAllBehavior.Add(HandlerList::Bind<Init>(&component));
        else WarnNoManager(purpose, component);
    }

    m_InitAll m_InitAllBehavior;
    TickUpdate m_TickUpdate;
    FixedTickUpdate m_FixedTickUpdate;
    /// Touch controls: set at start on a touch platform, and by the first touch of the session.
    bool Mobile = false;
    engine::Ref<engine::Animator> CurrentPlayer;
    std::vector<engine::Ref<engine::Animator>> AllPlayers;
    engine::Ref<engine::GameObject> Obj;
    engine::Ref<ControllerInputManager> Controller;

    void SetControlls(bool value);
    void ChangeCharacter(int charater);
    void SetPlayerPosition(engine::Node* t);
    void AddForece(float f);
    void TimeScale(float time);
    void ReportAnalytic(const std::string& str);

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;

    /// Whether this build runs on a touch platform (set by the program at start-up).
    static void SetMobilePlatform(bool mobile);

private:
    void InitAllBehavior();
    static void WarnNoManager(const char* purpose, const engine::Component& component);
};

} // namespace game
