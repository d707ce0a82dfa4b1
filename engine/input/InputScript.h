// The input script of headless runs: parsed from text, played into the Input state frame by frame.
#pragma once
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include <cstdint>
#include <functional>
#include <glm/vec2.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// One command a line, `TIME COMMAND ARGS...`, TIME in seconds from the start of the run. Lines may
/// come in any order (commands with equal times keep their order); blank lines and lines starting
/// with `#` are skipped. Commands:
///
///   tap PATH                      a finger presses at the centre of the UI object at PATH and lifts
///                                 in the next frame at the same point
///   axis NAME VALUE               the axis reads VALUE (-1..1) until set again
///   press NAME                    the button is down for one frame
///   hold NAME SECONDS             the button is held for SECONDS
///   key NAME                      the key (see KeyFromName) is down for one frame
///   touch X Y [FINGER]            a finger goes down at (X, Y): pixels, origin at the bottom left
///   move X Y [FINGER]             the finger moves to (X, Y)
///   release [FINGER]              the finger lifts
///   drag X0 Y0 X1 Y1 SECONDS [FINGER]
///                                 a finger goes down at the start, moves along the line every frame
///                                 to reach the end SECONDS later, and lifts in the frame after that
///   quit                          asks for the end of the run (QuitRequested)
///
/// PATH and NAME run to the end of the line or up to the numbers that follow, so they may hold
/// spaces ("axis Mouse X 0.5"). FINGER is 0..9: 0 for touch, move and release without one; tap and
/// drag without one take the lowest finger the script is not holding. Everything the script feeds
/// goes in as InputSource::Script (keys through Input::SetKey, so their bindings apply). A press and a
/// hold of one button that overlap are one hold: the first of them to end lets go.
class InputScript {
public:
    /// Finds the screen point (pixels, origin at the bottom left) at the centre of the UI object at a
    /// scene path; empty when there is none. Set by the UI layer.
    using UiPointResolver = std::function<std::optional<glm::vec2>(std::string_view path)>;
    using ErrorHandler = std::function<void(std::string_view message)>;
    /// Empty when a finger at the centre of the UI object at a path reaches it, else what it lands on
    /// instead. Set by the UI layer.
    using UiTapCheck = std::function<std::string(std::string_view path)>;

    /// The script, or empty with `error` holding one line per bad line: "FILE:LINE: what is wrong".
    static std::optional<InputScript> Parse(std::string_view text, std::string_view fileName, std::string& error);
    static std::optional<InputScript> Load(const std::string& path, std::string& error);

    void SetUiPointResolver(UiPointResolver resolver) { m_ResolveUiPoint = std::move(resolver); }
    /// With a check, a `tap` whose finger lands on something else (a panel lying over the button) is
    /// still made, as a finger would, and reported as a warning naming what it hit.
    void SetUiTapCheck(UiTapCheck check) { m_CheckTap = std::move(check); }
    /// Receives warnings ("FILE:LINE: ..."); without a handler they go to the warning log.
    void SetWarningHandler(ErrorHandler handler) { m_OnWarning = std::move(handler); }
    /// Receives errors found while playing ("FILE:LINE: ..."): a tap whose path does not resolve, a
    /// move of a finger that is not down. The command is skipped and the script goes on. Without a
    /// handler they go to the error log.
    void SetErrorHandler(ErrorHandler handler) { m_OnError = std::move(handler); }

    /// Called once a frame after Input::BeginFrame: ends what earlier commands started (releases,
    /// drag steps), then starts every command whose time has come. Names are resolved to ids on the
    /// first call and again whenever a different Input is passed.
    void Update(double timeSinceStart, Input& input);

    bool QuitRequested() const { return m_QuitRequested; }
    /// Every command has been played and nothing it started is still going on.
    bool Finished() const { return m_Next == m_Commands.size() && m_Active.empty(); }
    size_t CommandCount() const { return m_Commands.size(); }
    const std::string& FileName() const { return m_FileName; }

private:
    enum class Kind : uint8_t { Tap, Axis, Press, Hold, Key, Touch, Move, Release, Drag, Quit };

    struct Command {
        double time = 0.0;
        int line = 0;
        Kind kind = Kind::Quit;
        std::string name;  // tap's path, the axis or button name
        KeyCode key = KeyCode::None;
        float value = 0.0f;
        double seconds = 0.0;
        glm::vec2 from{0.0f};
        glm::vec2 to{0.0f};
        int finger = -1;     // -1: not given
        uint16_t id = 0xffff;  // the axis or button, once bound
    };
    // Something a command started that goes on in later frames.
    struct Active {
        Kind kind;
        uint32_t command;  // index into m_Commands, so a copied script stays sound
        int finger;
        bool reachedEnd;
    };

    /// False with `error` saying what is wrong (without the file and line).
    static bool ParseLine(std::string_view line, int lineNumber, Command& out, std::string& error);

    void Bind(Input& input);
    void Start(const Command& command, Input& input);
    /// True when the action is over.
    bool Advance(Active& active, double now, Input& input);
    int LowestFreeFinger() const;
    bool FingerHeld(int finger) const { return (m_Fingers >> finger) & 1u; }
    void SetFingerHeld(int finger, bool held);
    void Report(const Command& command, std::string_view message);
    void Warn(const Command& command, std::string_view message);

    std::string m_FileName;
    std::vector<Command> m_Commands;
    size_t m_Next = 0;
    std::vector<Active> m_Active;
    uint32_t m_Fingers = 0;  // fingers the script holds down, one bit each
    const Input* m_BoundInput = nullptr;
    bool m_QuitRequested = false;
    UiPointResolver m_ResolveUiPoint;
    UiTapCheck m_CheckTap;
    ErrorHandler m_OnError;
    ErrorHandler m_OnWarning;
};

} // namespace engine
