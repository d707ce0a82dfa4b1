/*
 * Waits in a routine and then fires an event list. Without a label the wait is a single timed one;
 * with a label it steps once a frame and writes the remaining time. Both ways end by hiding the
 * label, if it still exists, and invoking the list.
 */
#include "game/scripting/DelayTriggerEvent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/ui/Text.h"

namespace game {

void DelayTriggerEvent::TriggerEvent(float time) { StartRoutine(Delay(time)); }

engine::Routine DelayTriggerEvent::Delay(float time) {
    if (!TimerText) {
        co_await engine::WaitSeconds(time);
    } else {
        float remaining = time;
        while (!engine::Mathf::Approximately(remaining, 0.0f)) {
            // Looked up anew each frame: if the label is destroyed during the countdown, the time
            // still runs down and the events still fire.
            engine::Text* label = TimerText.Get();
            // Re-shown every frame: a parallel delay that finished may have hidden the shared label.
            if (label) label->GetGameObject().SetActive(true);
            // MoveTowards stops at zero instead of passing it, which the loop test relies on: 1.0
            // with frames of 0.4 s gives 0.6, 0.2, 0.
            remaining = engine::Mathf::MoveTowards(remaining, 0.0f, GetWorld().GetClock().DeltaTime());
            if (label) {
                char buffer[engine::Mathf::kFormatF0MaxLength + 1];
                engine::Mathf::FormatF0(remaining, buffer, sizeof buffer);
                label->SetText(buffer);
            }
            co_await engine::NextFrame{};
        }
    }
    if (engine::Text* label = TimerText.Get()) label->GetGameObject().SetActive(false);
    Events.Invoke();
}

PURRVALE_REGISTER(DelayTriggerEvent) {
    type.Field("Events", &DelayTriggerEvent::Events);
    type.Field("TimerText", &DelayTriggerEvent::TimerText);
    type.Operation("TriggerEvent", &DelayTriggerEvent::TriggerEvent);
}

} // namespace game
