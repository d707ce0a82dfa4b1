/*
 * Parses a timed command text into a sorted list and plays it into an Input. Parse checks every
 * line through ParseLine and yields a script only if all are good; the checks there let playback
 * use the fields without testing them again. Update then moves forward through the list: Start
 * performs a command as it falls due and Advance ends or continues what lasts beyond that frame.
 * The cursor m_Next, the running actions in m_Active and the finger bits in m_Fingers carry the
 * state between frames. The cursor never goes back, so a script plays once.
 */
#include "engine/input/InputScript.h"

#include "engine/core/Log.h"
#include "engine/data/ContentFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace engine {
namespace {

// Frame times are sums of float-ish deltas; a command due at 1.0 must not slip a frame at 0.99999.
constexpr double TimeEpsilon = 1e-6;

// Carriage return counts as blank, so files with Windows line ends parse the same; newline is
// absent because Parse splits on it first.
constexpr std::string_view Whitespace = " \t\r";

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(Whitespace);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(Whitespace);
    return text.substr(first, last - first + 1);
}

// The tokens are views into `line`, not copies; Span depends on that to find their offsets.
std::vector<std::string_view> Tokens(std::string_view line) {
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    while (true) {
        pos = line.find_first_not_of(Whitespace, pos);
        if (pos == std::string_view::npos) break;
        size_t end = line.find_first_of(Whitespace, pos);
        if (end == std::string_view::npos) end = line.size();
        tokens.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return tokens;
}

// The text from the start of `first` to the end of `last`, both tokens of `line`.
std::string_view Span(std::string_view line, std::string_view first, std::string_view last) {
    // Pointer distances give the offsets, so inner spacing survives as written. In "1 axis Mouse X
    // 0.5", the tokens "Mouse" and "X" give begin 7 and end 14, hence "Mouse X".
    const size_t begin = static_cast<size_t>(first.data() - line.data());
    const size_t end = static_cast<size_t>(last.data() + last.size() - line.data());
    return line.substr(begin, end - begin);
}

bool ParseNumber(std::string_view token, double& out) {
    // from_chars takes no leading plus, so it is dropped here; a lone "+" is kept and fails below.
    if (token.size() > 1 && token[0] == '+') token.remove_prefix(1);
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, out);
    // The whole token must be used, which refuses "1.5s". from_chars also reads "inf" and "nan"; a
    // NaN time would break the ordering that the sort needs.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// Accepts whole numbers only: "1.0" stops at the dot and fails. The range is left to the caller.
bool ParseFinger(std::string_view token, int& out) {
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, out);
    return ec == std::errc() && ptr == end;
}

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

} // namespace

// ---------------------------------------------------------------------------------------------------
// Parsing

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string_view fileName, std::string& error) {
    InputScript script;
    script.m_FileName = std::string(fileName);
    error.clear();

    int lineNumber = 0;
    size_t pos = 0;
    // The last line has no newline, so pos ends at size + 1 and stops the loop. Empty text makes
    // one pass over an empty line and gives a script with no commands.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        // Counted before blank lines and comments are skipped, so messages carry the line number
        // an editor shows.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;

        Command command;
        std::string message;
        if (ParseLine(line, lineNumber, command, message)) {
            script.m_Commands.push_back(std::move(command));
        } else {
            // Parsing goes on after a bad line, so one run reports them all.
            if (!error.empty()) error += '\n';
            error += std::string(fileName) + ":" + std::to_string(lineNumber) + ": " + message;
        }
    }
    if (!error.empty()) return std::nullopt;

    // Update stops at the first command not yet due, so the list must ascend by time. Stability
    // keeps a touch ahead of a move written below it with the same time.
    std::stable_sort(script.m_Commands.begin(), script.m_Commands.end(),
                     [](const Command& a, const Command& b) { return a.time < b.time; });
    return std::optional<InputScript>(std::move(script));
}

std::optional<InputScript> InputScript::Load(const std::string& path, std::string& error) {
    std::string text, why;
    if (!ReadContentFile(path, text, why)) {
        error = "cannot read input script '" + path + "' (" + why + ")";
        return std::nullopt;
    }
    // The path doubles as the file name in later messages.
    return Parse(text, path, error);
}

bool InputScript::ParseLine(std::string_view line, int lineNumber, Command& out, std::string& error) {
    struct CommandName {
        std::string_view name;
        Kind kind;
    };
    // A new command needs a row here, its word in the unknown-command message below, and a case in
    // the switches of ParseLine and Start; one that lasts beyond its frame needs a case in Advance
    // too.
    static constexpr CommandName Commands[] = {
        {"tap", Kind::Tap},   {"axis", Kind::Axis},   {"press", Kind::Press},     {"hold", Kind::Hold},
        {"key", Kind::Key},   {"touch", Kind::Touch}, {"move", Kind::Move},       {"release", Kind::Release},
        {"drag", Kind::Drag}, {"quit", Kind::Quit},
    };

    // The caller passes a trimmed line that is not empty, so there is at least one token.
    const std::vector<std::string_view> tokens = Tokens(line);
    out.line = lineNumber;
    if (!ParseNumber(tokens[0], out.time)) {
        error = "bad time " + Quoted(tokens[0]) + " (expected seconds, then a command)";
        return false;
    }
    if (out.time < 0.0) {
        error = "time " + Quoted(tokens[0]) + " must not be negative";
        return false;
    }
    if (tokens.size() < 2) {
        error = "missing command after the time";
        return false;
    }
    const std::string_view name = tokens[1];
    const CommandName* found = nullptr;
    for (const CommandName& c : Commands)
        if (c.name == name) found = &c;
    if (!found) {
        error = "unknown command " + Quoted(name) +
                " (expected tap, axis, press, hold, key, touch, move, release, drag or quit)";
        return false;
    }
    out.kind = found->kind;
    const std::vector<std::string_view> args(tokens.begin() + 2, tokens.end());
    const std::string prefix = std::string(name) + ": ";

    auto number = [&](std::string_view token, std::string_view what, double& value) {
        if (ParseNumber(token, value)) return true;
        error = prefix + "bad " + std::string(what) + " " + Quoted(token) + " (expected a number)";
        return false;
    };
    // Reads args[first] and args[first + 1] without a size check, so arity has to succeed before
    // this is called.
    auto point = [&](size_t first, glm::vec2& p, std::string_view xName, std::string_view yName) {
        double x = 0.0, y = 0.0;
        if (!number(args[first], xName, x) || !number(args[first + 1], yName, y)) return false;
        p = glm::vec2(static_cast<float>(x), static_cast<float>(y));
        return true;
    };
    auto seconds = [&](std::string_view token) {
        if (!number(token, "SECONDS", out.seconds)) return false;
        if (out.seconds >= 0.0) return true;
        error = prefix + "SECONDS " + Quoted(token) + " must not be negative";
        return false;
    };
    // Positional arguments `count`, then an optional finger; `usage` names them for messages.
    auto arity = [&](size_t count, std::string_view usage) {
        if (args.size() < count) {
            error = prefix + "missing arguments (expected " + std::string(name) + " " + std::string(usage) + ")";
            return false;
        }
        if (args.size() > count + 1) {
            error = prefix + "unexpected " + Quoted(args[count + 1]) + " (expected " + std::string(name) + " " +
                    std::string(usage) + ")";
            return false;
        }
        // Without the extra argument out.finger stays -1, and Start picks the finger.
        if (args.size() == count + 1) {
            if (!ParseFinger(args[count], out.finger)) {
                error = prefix + "bad FINGER " + Quoted(args[count]) + " (expected a whole number 0.." +
                        std::to_string(Input::MaxTouches - 1) + ")";
                return false;
            }
            if (out.finger < 0 || out.finger >= Input::MaxTouches) {
                error = prefix + "FINGER " + Quoted(args[count]) + " is out of range 0.." +
                        std::to_string(Input::MaxTouches - 1);
                return false;
            }
        }
        return true;
    };

    switch (out.kind) {
    case Kind::Tap:
    case Kind::Press:
        if (args.empty()) {
            error = prefix + (out.kind == Kind::Tap ? "missing PATH" : "missing NAME");
            return false;
        }
        // Everything after the command belongs to the name, spaces included, so these two kinds
        // have no surplus arguments to refuse.
        out.name = std::string(Span(line, args.front(), args.back()));
        return true;
    case Kind::Axis:
    case Kind::Hold: {
        const bool isAxis = out.kind == Kind::Axis;
        if (args.size() < 2) {
            error = prefix + (isAxis ? "expected NAME VALUE" : "expected NAME SECONDS");
            return false;
        }
        // The last token is the number and all before it is the name: "hold Fire 1 0.5" holds
        // "Fire 1" for half a second, while "hold Fire 1" holds "Fire" for one second.
        out.name = std::string(Span(line, args.front(), args[args.size() - 2]));
        if (!isAxis) return seconds(args.back());
        double value = 0.0;
        if (!number(args.back(), "VALUE", value)) return false;
        // Checked as a double, before narrowing to float could round a value just outside onto the
        // limit.
        if (value < -1.0 || value > 1.0) {
            error = prefix + "VALUE " + Quoted(args.back()) + " is out of range -1..1";
            return false;
        }
        out.value = static_cast<float>(value);
        return true;
    }
    case Kind::Key: {
        if (args.empty()) {
            error = prefix + "missing NAME";
            return false;
        }
        if (args.size() > 1) {
            error = prefix + "unexpected " + Quoted(args[1]) + " after the key name";
            return false;
        }
        const std::optional<KeyCode> key = KeyFromName(args[0]);
        if (!key) {
            error = prefix + "unknown key " + Quoted(args[0]) + " (key names are like Escape, F1, Space, A, 0, Up, LeftShift)";
            return false;
        }
        out.key = *key;
        return true;
    }
    case Kind::Touch:
    case Kind::Move:
        // The && order matters: arity proves that the arguments exist before point indexes them.
        // Move keeps its destination in `from` as well.
        return arity(2, "X Y [FINGER]") && point(0, out.from, "X", "Y");
    case Kind::Release:
        return arity(0, "[FINGER]");
    case Kind::Drag:
        return arity(5, "X0 Y0 X1 Y1 SECONDS [FINGER]") && point(0, out.from, "X0", "Y0") &&
               point(2, out.to, "X1", "Y1") && seconds(args[4]);
    case Kind::Quit:
        if (!args.empty()) {
            error = prefix + "unexpected " + Quoted(args[0]) + " (quit takes no arguments)";
            return false;
        }
        return true;
    }
    // Not reached for the kinds in the table, as each case above returns.
    return false;
}

// ---------------------------------------------------------------------------------------------------
// Playing

void InputScript::Bind(Input& input) {
    // Looks names up once, so that playing a command uses only its id. Keys need no lookup here,
    // since ParseLine has already turned them into codes.
    for (Command& command : m_Commands) {
        if (command.kind == Kind::Axis) command.id = input.Axis(command.name).index;
        if (command.kind == Kind::Press || command.kind == Kind::Hold) command.id = input.Button(command.name).index;
    }
    // At most every command is going on at once; reserving here keeps later frames free of allocations.
    m_Active.reserve(m_Commands.size());
    m_BoundInput = &input;
}

void InputScript::Update(double timeSinceStart, Input& input) {
    // Only the address is compared, so the lookup is skipped while the same Input keeps coming.
    if (m_BoundInput != &input) Bind(input);

    // Compacts the list in place and in order: `kept` never passes `i`, so no unread entry is
    // overwritten. If B of A, B, C is over, A and C remain.
    size_t kept = 0;
    for (size_t i = 0; i < m_Active.size(); ++i)
        if (!Advance(m_Active[i], timeSinceStart, input)) m_Active[kept++] = m_Active[i];
    m_Active.resize(kept);

    // Runs after the loop above, so a press started now is not ended until the next Update, and a
    // finger lifted now can be taken again at once. After a long frame, all overdue commands start
    // together, in time order.
    while (m_Next < m_Commands.size() && m_Commands[m_Next].time <= timeSinceStart + TimeEpsilon)
        Start(m_Commands[m_Next++], input);
}

void InputScript::Start(const Command& command, Input& input) {
    // Works only for a reference to an element of m_Commands, not to a copy. The list does not
    // change after Parse, so the index stays valid.
    const uint32_t index = static_cast<uint32_t>(&command - m_Commands.data());
    switch (command.kind) {
    case Kind::Tap: {
        if (!m_ResolveUiPoint) {
            Report(command, "tap: nothing can find UI objects yet, so " + Quoted(command.name) + " was not tapped");
            return;
        }
        const std::optional<glm::vec2> point = m_ResolveUiPoint(command.name);
        if (!point) {
            Report(command, "tap: no UI object at " + Quoted(command.name));
            return;
        }
        const int finger = LowestFreeFinger();
        if (finger < 0) {
            Report(command, "tap: every finger is already down");
            return;
        }
        // A miss only warns; the touch below is made either way.
        if (m_CheckTap) {
            const std::string miss = m_CheckTap(command.name);
            if (!miss.empty()) Warn(command, "tap: " + Quoted(command.name) + " is not what the finger hits: it lands on " + miss);
        }
        input.TouchDown(finger, *point);
        // Marked at once, so a second tap due in the same frame takes the next finger: two taps at
        // 1.0 use fingers 0 and 1 when none is held.
        SetFingerHeld(finger, true);
        m_Active.push_back({Kind::Tap, index, finger, false});
        return;
    }
    case Kind::Axis:
        // Nothing to end later, so no Active entry is made.
        input.SetAxis(AxisId{command.id}, InputSource::Script, command.value);
        return;
    case Kind::Press:
    case Kind::Hold:
        input.SetButton(ButtonId{command.id}, InputSource::Script, true);
        // These actions use no finger, hence the -1.
        m_Active.push_back({command.kind, index, -1, false});
        return;
    case Kind::Key:
        input.SetKey(command.key, true);
        m_Active.push_back({Kind::Key, index, -1, false});
        return;
    case Kind::Touch: {
        // Finger 0 rather than the lowest free one, so that touch, move and release without a
        // number all mean the same finger.
        const int finger = command.finger >= 0 ? command.finger : 0;
        if (FingerHeld(finger)) {
            Report(command, "touch: finger " + std::to_string(finger) + " is already down");
            return;
        }
        // No Active entry either: the finger stays down until a release, and Finished can be true
        // while it is still held.
        input.TouchDown(finger, command.from);
        SetFingerHeld(finger, true);
        return;
    }
    case Kind::Move:
    case Kind::Release: {
        const int finger = command.finger >= 0 ? command.finger : 0;
        const char* what = command.kind == Kind::Move ? "move" : "release";
        if (!FingerHeld(finger)) {
            Report(command, std::string(what) + ": finger " + std::to_string(finger) +
                                " is not down (a touch must come first)");
            return;
        }
        if (command.kind == Kind::Move) {
            input.TouchMove(finger, command.from);
        } else {
            input.TouchUp(finger);
            SetFingerHeld(finger, false);
        }
        return;
    }
    case Kind::Drag: {
        const int finger = command.finger >= 0 ? command.finger : LowestFreeFinger();
        // The negative case is tested first because FingerHeld shifts by the finger number.
        if (finger < 0 || FingerHeld(finger)) {
            Report(command, finger < 0 ? std::string("drag: every finger is already down")
                                       : "drag: finger " + std::to_string(finger) + " is already down");
            return;
        }
        // Only the press at the start point happens now; the first step along the line comes in
        // the next Update.
        input.TouchDown(finger, command.from);
        SetFingerHeld(finger, true);
        m_Active.push_back({Kind::Drag, index, finger, false});
        return;
    }
    case Kind::Quit:
        // Only raises a flag for the caller to read; other commands due in this Update still
        // start.
        m_QuitRequested = true;
        return;
    }
}

bool InputScript::Advance(Active& active, double now, Input& input) {
    const Command& command = m_Commands[active.command];
    switch (active.kind) {
    case Kind::Tap:
        // Reached one Update after Start, with no move in between.
        input.TouchUp(active.finger);
        SetFingerHeld(active.finger, false);
        return true;
    case Kind::Hold:
        // The end counts from the scripted time, not from the frame that started the hold. A hold
        // at 1.0 for 0.5 that starts in a frame at 1.02 still ends in the first Update from 1.5
        // on. Zero seconds behaves like a press.
        if (now + TimeEpsilon < command.time + command.seconds) return false;
        [[fallthrough]];
    case Kind::Press:
        input.SetButton(ButtonId{command.id}, InputSource::Script, false);
        return true;
    case Kind::Key:
        input.SetKey(command.key, false);
        return true;
    case Kind::Drag: {
        // The lift waits one Update after the end point, so that the finger's final position lasts
        // for a frame of its own.
        if (active.reachedEnd) {
            input.TouchUp(active.finger);
            SetFingerHeld(active.finger, false);
            return true;
        }
        const double end = command.time + command.seconds;
        double t = 1.0;
        // Within the epsilon of the end, t stays exactly 1.0. A drag at 2.0 for 0.5 seconds has t
        // = 0.2 at 2.1, so x from 100 to 200 reads 120. The clamp covers a start slightly before
        // the scripted time, and the test on seconds keeps zero out of the division.
        if (now + TimeEpsilon < end && command.seconds > 0.0)
            t = std::clamp((now - command.time) / command.seconds, 0.0, 1.0);
        input.TouchMove(active.finger, command.from + (command.to - command.from) * static_cast<float>(t));
        active.reachedEnd = t >= 1.0;
        return false;
    }
    // Axis, Touch, Move, Release and Quit finish inside Start and are never put in m_Active.
    default:
        return true;
    }
}

// Knows only the fingers this script holds, and gives -1 when all of them are down.
int InputScript::LowestFreeFinger() const {
    for (int finger = 0; finger < Input::MaxTouches; ++finger)
        if (!FingerHeld(finger)) return finger;
    return -1;
}

// One bit for each finger, so the number must be from 0 to 31; ParseLine's range check and
// LowestFreeFinger keep it below Input::MaxTouches.
void InputScript::SetFingerHeld(int finger, bool held) {
    if (held)
        m_Fingers |= 1u << finger;
    else
        m_Fingers &= ~(1u << finger);
}

// Uses the same "FILE:LINE: " form as parse errors. A handler replaces the log rather than adding
// to it.
void InputScript::Report(const Command& command, std::string_view message) {
    const std::string text = m_FileName + ":" + std::to_string(command.line) + ": " + std::string(message);
    if (m_OnError)
        m_OnError(text);
    else
        Log::Error(text);
}

// For commands that are still carried out, whereas Start returns right after each Report.
void InputScript::Warn(const Command& command, std::string_view message) {
    const std::string text = m_FileName + ":" + std::to_string(command.line) + ": " + std::string(message);
    if (m_OnWarning)
        m_OnWarning(text);
    else
        Log::Warning(text);
}

} // namespace engine
