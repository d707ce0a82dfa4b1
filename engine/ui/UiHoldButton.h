// The press-and-hold part every on-screen input button shares: counts the pointers on it and feeds input.
#pragma once
#include "engine/ui/UiBehaviour.h"

namespace engine {

class Input;

/// Base of UiAxisButton and UiInputButton. The first pointer that goes down on it starts the hold and
/// lifting the last one ends it (sliding off does not); disabling it ends a hold too. Each start and end
/// is fed to the world's Input; the name the subclass feeds is resolved again only when that input
/// service changes.
class UiHoldButton : public UiBehaviour {
public:
    bool IsHeld() const { return m_Holding > 0; }

    void OnDisable() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;

protected:
    UiHoldButton() = default; // only the concrete buttons are placed

    /// Looks the subclass's name up in `input` (once per input service).
    virtual void Resolve(Input& input) = 0;
    /// The hold starting (`down`) or ending.
    virtual void Feed(Input& input, bool down) = 0;

private:
    void Hold(bool down);

    int m_Holding = 0;
    Input* m_Input = nullptr;
};

} // namespace engine
