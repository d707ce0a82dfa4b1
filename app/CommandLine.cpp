/*
 * Turns the argument list into an Options value in one pass from left to right, stopping at the
 * first bad argument with a one-line message. Numbers go through strict helpers that refuse
 * trailing text, and each option then applies its own range. Rules that involve two options are
 * checked after the pass, so the order of the flags does not matter to them. The help text is a
 * separate literal kept in step by hand.
 */
#include "app/CommandLine.h"
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace app {
namespace {

// The copy gives strtod the terminating null that a string_view does not promise. The end check
// refuses "1.5x", and the finite check refuses "nan", "inf" and overflow such as "1e999". An empty
// text is turned away first because strtod would stop at its terminator and pass as 0. A refused
// text may still have changed out.
bool ParseDouble(std::string_view text, double& out) {
    if (text.empty()) return false;
    std::string s(text);
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// from_chars skips no spaces and takes no leading plus, so " 5" and "+5" fail, as does "12x",
// where it stops before the end. Overflow comes back as an error code. Negative numbers pass, so
// callers check the range themselves, and out is not written on a conversion error.
bool ParseLong(std::string_view text, long& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && p == text.data() + text.size();
}

} // namespace

// The limits and defaults quoted here are plain text: a change to Options or to a range check in
// ParseCommandLine has to be repeated by hand.
std::string HelpText() {
    return R"(Usage: purrvale [OPTIONS]
       purrvale --validate [FILE...]
       purrvale --generate-colliders FILE | --remove-colliders FILE

Runs Purrvale. Without options it opens the game window.

Options:
  --headless            run without a window at a fixed frame time; the console log goes to
                        standard output, one line per entry, level first ("[info] ...")
  --frames N            end the run after N frames
  --seconds S           end the run after S seconds of run time
  --dt SECONDS          frame time of a headless run (default 0.016667, 60 frames per second); given
                        to a windowed run, every frame advances the game by exactly that much, as
                        fast as it can draw (so a script and its screenshot land as in a headless run)
  --data-dir DIR        keep saved progress (prefs.json) in DIR instead of the player's data folder
  --content DIR         read scenes and prefabs from DIR instead of the shipped content
  --scene NAME          load scene NAME on top of the base scene at start
  --input FILE          play the input script FILE (one "TIME COMMAND ARGS..." per line)
  --screen WxH          screen size in pixels (default 1920x1080)
  --safe-area L,T,R,B   pixels at each edge that a notch or rounded corner takes; controls stay clear
  --screenshot FILE     write the last frame to FILE (PNG) when the run ends
  --fullscreen          start in full screen
  --render-scale X|auto draw the 3D scene at X (0.5 to 1) of the window's resolution, the controls and
                        text always at full; "auto" (the default) lowers it as far as 0.5 while frames
                        take longer than the game's target frame rate allows and raises it again when
                        they have time to spare; without the flag the player's setting applies
                        (auto unless changed; with --screenshot the default is 1)
  --debug-keys          tester keys: F9 completes and F10 fails the current mission, F1 opens the inspector
  --trace PATH[,PATH]   print the world position of these objects once per second
  --monkey SEED         soak a headless run with random play: taps on whatever UI is showing, drags,
                        stick and button presses, the same for the same SEED; at the end checks that
                        the saved progress is in range and memory did not grow (exit 1 if not)
  --validate [FILE...]  check the given scene, prefab and timeline files, or every shipped one; prints each
                        problem and exits 1 if any file is bad, 0 otherwise
  --generate-colliders FILE
                        give every active mesh of the scene or prefab FILE that has no collider a
                        mesh collider of its shape, write FILE back (as plain JSON: comments go)
                        and list what changed
  --remove-colliders FILE
                        take every collider out of FILE and write it back
  --help                show this text
)";
}

// The options are gathered in a local value, so a failure part way through never hands the caller
// a half-filled one. A repeated flag overwrites its earlier value.
std::optional<Options> ParseCommandLine(int argc, char** argv, std::string& error) {
    Options o;
    // Advances the caller's loop index, so the main loop does not read the value as an option. The
    // next argument is taken whatever it looks like, which lets "--frames -5" reach the range
    // check and get its own message. Null means error is already set.
    auto value = [&](int& i, std::string_view flag) -> const char* {
        if (i + 1 >= argc) {
            error = std::string(flag) + " needs a value (see --help)";
            return nullptr;
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Bare words are files only once --validate has been seen; before it they end up as
        // unknown options. Flags are still recognised between the files.
        if (o.validate && !a.starts_with("--")) {
            o.validateFiles.emplace_back(a);
            continue;
        }
        if (a == "--help" || a == "-h") o.help = true;
        else if (a == "--headless") o.headless = true;
        else if (a == "--validate") o.validate = true;
        else if (a == "--fullscreen") o.fullscreen = true;
        else if (a == "--debug-keys") o.debugKeys = true;
        else if (a == "--frames") {
            const char* v = value(i, a);
            long n;
            if (!v) return std::nullopt;
            // n has no initial value, so the parse must come first: the range is tested only when
            // it succeeded. Zero frames is accepted.
            if (!ParseLong(v, n) || n < 0) {
                error = "--frames: \"" + std::string(v) + "\" is not a whole number of frames";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            const char* v = value(i, a);
            double s;
            if (!v) return std::nullopt;
            if (!ParseDouble(v, s) || s < 0) {
                error = "--seconds: \"" + std::string(v) + "\" is not a number of seconds";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--render-scale") {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            double s;
            if (std::string_view(v) == "auto") {
                // Zero stands for auto and cannot clash with a typed scale, since those start at
                // 0.5; "--render-scale 0" is refused.
                o.renderScale = 0.0f;
            } else if (ParseDouble(v, s) && s >= 0.5 && s <= 1.0) {
                o.renderScale = static_cast<float>(s);
            } else {
                error = "--render-scale: \"" + std::string(v) + "\" is neither a scale from 0.5 to 1 nor auto";
                return std::nullopt;
            }
        } else if (a == "--dt") {
            const char* v = value(i, a);
            double s;
            if (!v) return std::nullopt;
            if (!ParseDouble(v, s) || s < 0 || s > 1.0) {
                error = "--dt: \"" + std::string(v) + "\" is not a frame time from 0 to 1 second";
                return std::nullopt;
            }
            o.dt = s;
            // Kept apart from dt, whose default of 1/60 could not show whether the flag was given.
            o.dtGiven = true;
        } else if (a == "--monkey") {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            uint64_t seed = 0;
            const std::string_view s = v;
            // Parsed directly as uint64_t because ParseLong stops at the range of long. A minus
            // sign is refused for an unsigned type.
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), seed);
            if (ec != std::errc() || p != s.data() + s.size() || s.empty()) {
                error = "--monkey: \"" + std::string(v) + "\" is not a seed (a whole number)";
                return std::nullopt;
            }
            o.monkey = seed;
        } else if (a == "--screen") {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            std::string_view s = v;
            size_t x = s.find('x');
            long w = 0, h = 0;
            // "1920x1080" has x at 4 and splits into "1920" and "1080". The npos test must come
            // first: npos + 1 wraps to 0, so a plain "1920" would otherwise read as 1920 by 1920.
            // The upper limit also keeps both casts within int.
            if (x == std::string_view::npos || !ParseLong(s.substr(0, x), w) || !ParseLong(s.substr(x + 1), h) || w < 16 ||
                h < 16 || w > 16384 || h > 16384) {
                error = "--screen: \"" + std::string(v) + "\" is not a size like 1920x1080";
                return std::nullopt;
            }
            o.screenWidth = static_cast<int>(w);
            o.screenHeight = static_cast<int>(h);
            o.screenGiven = true;
        } else if (a == "--safe-area") {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            std::string_view s = v;
            bool ok = true;
            for (int k = 0; k < 4 && ok; ++k) {
                // The first three numbers end at a comma and the fourth takes all that is left.
                // "90,0,90,40" shrinks to "0,90,40", "90,40" and "40"; a fifth number leaves
                // "40,5", which does not parse, and with only three the third step finds no comma.
                const size_t comma = k < 3 ? s.find(',') : s.size();
                long n = 0;
                ok = comma != std::string_view::npos && ParseLong(s.substr(0, comma), n) && n >= 0 && n <= 4096;
                if (ok) o.safeArea[k] = static_cast<int>(n);
                if (ok && k < 3) s.remove_prefix(comma + 1);
            }
            if (!ok) {
                error = "--safe-area: \"" + std::string(v) + "\" is not four pixel counts like 90,0,90,40 (left,top,right,bottom)";
                return std::nullopt;
            }
        } else if (a == "--generate-colliders" || a == "--remove-colliders") {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            if (*v == '\0') {
                error = std::string(a) + " needs a file";
                return std::nullopt;
            }
            // Both flags share this one file and one bool, so if both are given the later one
            // decides file and direction.
            o.collidersFile = v;
            o.removeColliders = a == "--remove-colliders";
        } else if (a == "--data-dir" || a == "--content" || a == "--scene" || a == "--input" || a == "--screenshot" ||
                   a == "--trace") {
            const char* v = value(i, a);
            if (!v) return std::nullopt;
            if (*v == '\0') {
                error = std::string(a) + " needs a non-empty value";
                return std::nullopt;
            }
            // The last branch catches whatever is left, so a flag added to the condition above
            // needs its own branch here or its value lands in trace.
            if (a == "--data-dir") o.dataDir = v;
            else if (a == "--content") o.contentDir = v;
            else if (a == "--scene") o.scene = v;
            else if (a == "--input") o.inputFile = v;
            else if (a == "--screenshot") o.screenshot = v;
            else o.trace = v;
        } else {
            error = "unknown option \"" + std::string(a) + "\" (see --help)";
            return std::nullopt;
        }
    }
    // An optional tests true when it holds a value, so seed 0 counts as given, just as "--frames
    // 0" does in the check further down.
    if (o.monkey && !o.headless) {
        error = "--monkey needs --headless";
        return std::nullopt;
    }
    if (o.monkey && !o.inputFile.empty()) {
        error = "--monkey and --input cannot be used together";
        return std::nullopt;
    }
    if (o.frames && o.seconds) {
        error = "--frames and --seconds cannot be used together";
        return std::nullopt;
    }
    return o;
}

} // namespace app
