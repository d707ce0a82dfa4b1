/*
 * Plays cut-scenes by list index and switches the game between normal play and cut-scene mode. The
 * two are separate paths: PlayFromTimelines starts a timeline and binds the skip button, while
 * isTimeLine changes the player, the display flag and input control, and neither calls the other.
 * Awake claims the shared instance, and Init fills Player, which isTimeLine looks up again on each
 * switch.
 */
#include "game/cutscenes/TimelineManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/ui/Button.h"
#include "game/character/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/core/HandlerList.h"
#include "game/cutscenes/TimelineHandler.h"
#include "game/progression/UIManager.h"
#include <algorithm>

namespace game {

engine::Ref<TimelineManager> TimelineManager::_Instance;

namespace {
TimelineHandler* HandlerOfCurrentPlayer() {
    GameManager* manager = GameManager::Instance();
    engine::Animator* player = manager ? manager->CurrentPlayer.Get() : nullptr;
    return player ? player->GetGameObject().GetComponent<TimelineHandler>() : nullptr;
}
} // namespace

TimelineManager* TimelineManager::Instance() {
    // An instance waiting for destruction counts as none, so a new manager's Awake can take the
    // slot before the old one is gone.
    TimelineManager* stored = _Instance.Get();
    return stored && !stored->IsDestroyPending() ? stored : nullptr;
}

void TimelineManager::Awake() {
    if (!Instance()) _Instance = this;
    // Only one route runs Init: the game manager's queue when the flag is on, this component's own
    // Start when it is off.
    if (!InitFromGameManager) return;
    GameManager::QueueInit<&TimelineManager::Init>(*this, "initialise this TimelineManager");
}

void TimelineManager::Start() {
    if (!InitFromGameManager) Init();
}

void TimelineManager::Init() { Player = HandlerOfCurrentPlayer(); }

void TimelineManager::PlayFromTimelines(Cutscene CurrentCutscene) { PlayFromTimelines(static_cast<int>(CurrentCutscene)); }

void TimelineManager::PlayFromTimelines(int index) {
    const int count = static_cast<int>(Custscens.size());
    if (count == 0 || index < 0) {
        engine::Log::Warning("TimelineManager: no cut-scene " + std::to_string(index) + " to play (the list has " + std::to_string(count) +
                                 " entries)",
                             this);
        return;
    }
    // An index past the end is clamped: with 3 entries, index 7 gives min(7, 2) = 2. The check
    // above must come first, since an empty list would give -1 here.
    const std::string& entry = Custscens[static_cast<size_t>(std::min(index, count - 1))];
    engine::PlayableDirector* director = playableDirector.Get();
    if (!director) {
        engine::Log::Error("TimelineManager has no playableDirector: cut-scene \"" + entry + "\" does not play", this);
        return;
    }
    director->PlayTimeline(entry);
    if (engine::Button* button = SkipButton.Get()) {
        // Clearing first keeps repeated plays from stacking listeners on the button. The listener
        // holds a Ref instead of a bare this, so a click after the manager has gone does nothing.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([self = engine::Ref<TimelineManager>(this)] {
            if (TimelineManager* manager = self.Get()) manager->SkipCutscene();
        });
    }
}

void TimelineManager::SkipCutscene() {
    engine::PlayableDirector* director = playableDirector.Get();
    if (!director || !director->Asset()) return;
    // A 12 second timeline jumps to 11.9 seconds.
    director->SetTime(director->Duration() - kSkipMargin);
}

void TimelineManager::isTimeLine(bool status) {
    Player = HandlerOfCurrentPlayer();
    TimelineHandler* handler = Player.Get();
    if (handler) {
        // The handler runs before the active state changes, in both directions. Going in, the
        // character is still active, so the handler's search of active nodes can find the ground
        // follower; hiding it first would leave nothing to switch off.
        handler->IsTimeLine(status);
        handler->GetGameObject().SetActive(!status);
    } else {
        engine::Log::Warning("the current player has no TimelineHandler: it stays as it is for the cut-scene", this);
    }
    if (UIManager* hud = UIManager::Instance()) hud->isFocus = status;
    if (GameManager* manager = GameManager::Instance())
        if (ControllerInputManager* reader = manager->Controller.Get()) reader->CanControl = !status;
}

void TimelineManager::SkipButtonHandler(bool) {}

PURRVALE_REGISTER(TimelineManager) {
    type.Field("InitFromGameManager", &TimelineManager::InitFromGameManager);
    type.Field("SkipButton", &TimelineManager::SkipButton);
    type.Field("playableDirector", &TimelineManager::playableDirector);
    type.Field("Custscens", &TimelineManager::Custscens);
    type.Operation("Init", &TimelineManager::Init);
    type.Operation("PlayFromTimelines", static_cast<void (TimelineManager::*)(int)>(&TimelineManager::PlayFromTimelines));
    type.Operation("SkipCutscene", &TimelineManager::SkipCutscene);
    type.Operation("isTimeLine", &TimelineManager::isTimeLine);
    type.Operation("SkipButtonHandler", &TimelineManager::SkipButtonHandler);
}

} // namespace game
