/*
 * Turns one stream of pseudo-random numbers into touches, axis values and button changes on an
 * Input. Each Update runs three independent parts in a fixed order: the finger's state machine,
 * the stick's timer and the held button. They share m_State through Next, so an added, removed or
 * reordered draw changes every choice after it. Finger and button durations count Update calls,
 * while the stick follows the time passed in.
 */
#include "engine/input/InputMonkey.h"
#include <glm/common.hpp>

namespace engine {

namespace {

constexpr int kFinger = 0;
// The buttons a player reaches: the on-screen ones and the back key (Cancel).
constexpr ButtonId kButtons[] = {Input::JumpButton, Input::RunButton,    Input::Fire1Button, Input::Fire2Button,
                                 Input::Fire3Button, Input::SubmitButton, Input::CancelButton};

} // namespace

InputMonkey::InputMonkey(uint64_t seed, glm::vec2 screenSize) : m_State(seed ^ 0x9e3779b97f4a7c15ull), m_Screen(screenSize) {
    m_Points.reserve(64);
}

uint64_t InputMonkey::Next() {
    // splitmix64: the same numbers on every platform and standard library.
    uint64_t z = (m_State += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53 and
// never 1.
double InputMonkey::Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

// With n of 1 or less nothing is drawn, so a lone target leaves the stream where it was.
int InputMonkey::Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }

glm::vec2 InputMonkey::AnyPoint() {
    // Braces fix the evaluation order: x takes the first draw and y the second.
    return {static_cast<float>(Unit()) * m_Screen.x, static_cast<float>(Unit()) * m_Screen.y};
}

void InputMonkey::Update(double time, Input& input) {
    // The finger: a tap lasts a few frames, a drag slides from one point to another.
    switch (m_Finger) {
    case Finger::Tapping:
        // Counts down before testing, so a tap given 1 frame lifts in the very next Update.
        if (--m_FingerFrames <= 0) {
            input.TouchUp(kFinger);
            m_Finger = Finger::Up;
        }
        break;
    case Finger::Dragging: {
        ++m_FingerFrames;
        // With a length of 5, t runs 0.2, 0.4 and so on to 1.0; the last move and the lift share
        // one Update.
        const float t = glm::min(1.0f, static_cast<float>(m_FingerFrames) / static_cast<float>(m_DragLength));
        input.TouchMove(kFinger, m_From + (m_To - m_From) * t);
        if (m_FingerFrames >= m_DragLength) {
            input.TouchUp(kFinger);
            m_Finger = Finger::Up;
        }
        break;
    }
    case Finger::Up:
        if (Unit() < 0.08) {
            const double kind = Unit();
            if (kind < 0.7) {
                m_Points.clear();
                if (m_Targets) m_Targets(m_Points);
                // Of the gestures, 60% tap a target, 10% tap anywhere and 30% drag; with no
                // targets, the first 60% go anywhere too.
                const glm::vec2 at = !m_Points.empty() && kind < 0.6 ? m_Points[static_cast<size_t>(Below(static_cast<int>(m_Points.size())))]
                                                                     : AnyPoint();
                // A refused touch leaves the finger Up and uncounted, so no TouchUp follows it.
                if (input.TouchDown(kFinger, at)) {
                    m_Finger = Finger::Tapping;
                    m_FingerFrames = 1 + Below(4);
                    ++m_Taps;
                }
            } else {
                m_From = AnyPoint();
                m_To = AnyPoint();
                if (input.TouchDown(kFinger, m_From)) {
                    m_Finger = Finger::Dragging;
                    m_FingerFrames = 0;
                    m_DragLength = 5 + Below(40);
                    ++m_Drags;
                }
            }
        }
        break;
    }

    // The stick: a new position every so often, centred half the time.
    if (time >= m_NextStick) {
        const bool centre = Unit() < 0.5;
        input.SetAxis(Input::HorizontalAxis, InputSource::Script, centre ? 0.0f : static_cast<float>(Unit() * 2.0 - 1.0));
        input.SetAxis(Input::VerticalAxis, InputSource::Script, centre ? 0.0f : static_cast<float>(Unit() * 2.0 - 1.0));
        // The next change comes 0.2 to 1.7 seconds from now.
        m_NextStick = time + 0.2 + Unit() * 1.5;
    }

    // One button at a time, held for a moment.
    if (m_HeldButton >= 0) {
        if (--m_ButtonFrames <= 0) {
            input.SetButton(kButtons[m_HeldButton], InputSource::Script, false);
            m_HeldButton = -1;
        }
    } else if (Unit() < 0.02) {
        // An index into kButtons, not a button id; -1 means none is held.
        m_HeldButton = Below(static_cast<int>(std::size(kButtons)));
        m_ButtonFrames = 1 + Below(30);
        input.SetButton(kButtons[m_HeldButton], InputSource::Script, true);
        ++m_Presses;
    }
}

} // namespace engine
