/*
 * Checks the text scripts that play input into the engine, first as parsed text and files, then as
 * playback against an Input. The parse tests call Parse or Load directly and compare the error
 * text, including file name and line number. The playback tests go through Player, which owns the
 * clock, the Input, the script and the list of reported errors. A test usually runs frames up to a
 * command's time, plays one more frame so that the command takes effect, and then reads the Input.
 * The order matters, because button edges and touch phases are checked frame by frame.
 */
#include "engine/input/InputScript.h"
#include "tests/support/NotAFile.h"
#include "tests/support/TempFolders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Plays a script at a fixed frame time the way the headless run does: BeginFrame, then the script.
struct Player {
    // A text that fails to parse marks the test as failed but does not stop it; playback then goes
    // on with the default-constructed script.
    explicit Player(std::string_view text, double frameTime = 0.02) : dt(frameTime) {
        std::string error;
        std::optional<InputScript> parsed = InputScript::Parse(text, "play.txt", error);
        EXPECT_TRUE(parsed) << error;
        if (parsed) script = std::move(*parsed);
        // The handlers go on after the parsed script has been moved in, so they belong to the
        // script that will play. This one captures the Player's address, so a Player must stay
        // where it was built.
        script.SetErrorHandler([this](std::string_view message) { errors.emplace_back(message); });
        // Stands in for a UI lookup: one path has a centre, and any other path is an object that
        // cannot be found.
        script.SetUiPointResolver([](std::string_view path) -> std::optional<glm::vec2> {
            if (path == "Canvas/Play Button") return glm::vec2(960.0f, 540.0f);
            return std::nullopt;
        });
    }
    // Runs one frame; the time of frame n is the sum of n frame times, as a real clock adds them up.
    void Frame() {
        // The state a test reads after this call is that of the frame just played, while time and
        // frame already point at the next one. The index of the played frame is therefore frame -
        // 1.
        input.BeginFrame();
        script.Update(time, input);
        time += dt;
        ++frame;
    }
    // Stops before the frame that falls on t, so the next Frame() is the one that plays commands
    // timed at t. With 0.02 s frames, FramesUntil(0.1) plays 0 to 0.08. The small tolerance keeps
    // a sum that lands just under t from adding a frame.
    void FramesUntil(double t) {
        while (time < t - 1e-9) Frame();
    }

    double dt;
    double time = 0.0;
    int frame = 0;
    Input input;
    InputScript script;
    // Messages in the order the script reported them during playback; parse errors do not come
    // here.
    std::vector<std::string> errors;
};

} // namespace

// Each case is one faulty line and a piece of the message it must give. The cases cover the time,
// the command word, missing, malformed and surplus arguments, and ranges.
TEST(InputScriptParse, BadLinesNameTheLineAndTheFault) {
    struct Case {
        const char* line;
        const char* fragment;
    };
    // Command words are case-sensitive, so "Tap" is unknown. A value that is no usable number,
    // such as "nan" or a finger of 1.5, is reported as bad, while a readable one outside its
    // limits gets a range message.
    const Case cases[] = {
        {"x tap Canvas", "bad time 'x'"},
        {"-1 quit", "time '-1' must not be negative"},
        {"1.5", "missing command"},
        {"1 jump", "unknown command 'jump'"},
        {"1 Tap Canvas", "unknown command 'Tap'"},
        {"1 tap", "tap: missing PATH"},
        {"1 axis Horizontal", "axis: expected NAME VALUE"},
        {"1 axis Horizontal fast", "axis: bad VALUE 'fast'"},
        {"1 axis Horizontal 1.5", "axis: VALUE '1.5' is out of range -1..1"},
        {"1 axis Vertical -1.01", "out of range -1..1"},
        {"1 press", "press: missing NAME"},
        {"1 hold Jump", "hold: expected NAME SECONDS"},
        {"1 hold Jump soon", "hold: bad SECONDS 'soon'"},
        {"1 hold Jump -2", "hold: SECONDS '-2' must not be negative"},
        {"1 key", "key: missing NAME"},
        {"1 key Foo", "key: unknown key 'Foo'"},
        {"1 key A B", "key: unexpected 'B'"},
        {"1 touch 10", "touch: missing arguments"},
        {"1 touch 10 y", "touch: bad Y 'y'"},
        {"1 touch 10 20 12", "touch: FINGER '12' is out of range 0..9"},
        {"1 touch 10 20 1.5", "touch: bad FINGER '1.5'"},
        {"1 touch 10 20 1 2", "touch: unexpected '2'"},
        {"1 move nan 3", "move: bad X 'nan'"},
        {"1 release x", "release: bad FINGER 'x'"},
        {"1 drag 0 0 10 10", "drag: missing arguments"},
        {"1 drag 0 0 10 ten 1", "drag: bad Y1 'ten'"},
        {"1 drag 0 0 10 10 -1", "drag: SECONDS '-1' must not be negative"},
        {"1 quit now", "quit: unexpected 'now'"},
    };
    for (const Case& c : cases) {
        // The bad line is line 4, after a good line, a comment and a blank line.
        const std::string text = "0 axis Horizontal 1\n# comment\n\n" + std::string(c.line) + "\n2 quit\n";
        std::string error;
        const std::optional<InputScript> script = InputScript::Parse(text, "level1.txt", error);
        EXPECT_FALSE(script) << c.line;
        // Searching backwards from position 0 can match only at the very start, so the message has
        // to begin with the file name and line.
        EXPECT_EQ(error.rfind("level1.txt:4: ", 0), 0u) << c.line << " -> " << error;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.line << " -> " << error;
        // A single report carries no line break, not even at its end, so one here would mean that
        // a good line was reported too.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "only the bad line is reported: " << error;
    }
}

TEST(InputScriptParse, EveryBadLineIsReported) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse("1 fly\n2 quit\n3 key Nope\n", "s.txt", error));
    EXPECT_NE(error.find("s.txt:1: unknown command 'fly'"), std::string::npos) << error;
    EXPECT_NE(error.find("s.txt:3: key: unknown key 'Nope'"), std::string::npos) << error;
    EXPECT_EQ(error.find("s.txt:2"), std::string::npos) << error;
}

TEST(InputScriptParse, AcceptsCommentsIndentationAndWindowsLineEnds) {
    std::string error;
    // Also covers a lower-case key name, a plus sign, a finger left out or given last, a drag of
    // zero seconds, a path with a space and a last line without a line end. Comments and blank
    // lines do not count, which leaves eight commands.
    const std::optional<InputScript> script = InputScript::Parse(
        "# warm up\r\n\r\n   # indented comment\r\n  0.5   press   Jump  \r\n\t1 key escape\r\n"
        "2 touch 1 2\n2 move +3 4.5 0\n3 release\n4 drag 0 0 1 1 0 9\n5 tap Canvas/Play Button\n6 quit",
        "ok.txt", error);
    ASSERT_TRUE(script) << error;
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(script->CommandCount(), 8u);
    EXPECT_EQ(script->FileName(), "ok.txt");
}

TEST(InputScriptParse, LoadReadsTheFileAndNamesItInErrors) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "purrvale-input-script-test";
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.txt").string();
    const std::string bad = (dir / "bad.txt").string();
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it. Opening it also empties a file left by an earlier run.
    std::ofstream(good) << "0 press Jump\n1 quit\n";
    std::ofstream(bad) << "0 press Jump\n1 qiut\n";

    std::string error;
    const std::optional<InputScript> script = InputScript::Load(good, error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->CommandCount(), 2u);

    EXPECT_FALSE(InputScript::Load(bad, error));
    // Load puts the path it was given in front of the line number, where Parse puts the name
    // passed to it.
    EXPECT_NE(error.find(bad + ":2: unknown command 'qiut'"), std::string::npos) << error;

    const std::string missing = (dir / "missing.txt").string();
    EXPECT_FALSE(InputScript::Load(missing, error));
    EXPECT_NE(error.find(missing), std::string::npos) << error;
    std::filesystem::remove_all(dir);
}

TEST(InputScriptParse, LoadRefusesWhatIsNotAFileByName) {
    // A folder once read as an empty script that did nothing; a pipe hung the run; a device never ended.
    const std::filesystem::path dir = testing_support::FreshFolder("input-script-not-a-file");
    for (testing_support::NotAFile kind : testing_support::kNotAFiles) {
        SCOPED_TRACE(testing_support::Describe(kind));
        // The number of the kind goes into the name, so each kind gets a path of its own in the
        // shared folder.
        const std::string path = (dir / (std::string("script-") + std::to_string(static_cast<int>(kind)))).string();
        ASSERT_TRUE(testing_support::PlaceNotAFile(path, kind));
        std::string error;
        EXPECT_FALSE(InputScript::Load(path, error));
        EXPECT_EQ(error, "cannot read input script '" + path + "' (not a regular file)");
    }
}

// The tap spans two frames: Began at 0.1 s and Ended in the next. The ended touch still counts in
// that frame and is gone one frame later.
TEST(InputScriptPlayback, TapPressesThenReleasesAtTheObjectsCentre) {
    Player p("0.1 tap Canvas/Play Button\n");
    p.FramesUntil(0.1);
    EXPECT_EQ(p.input.TouchCount(), 0);
    p.Frame();
    ASSERT_EQ(p.input.TouchCount(), 1);
    EXPECT_EQ(p.input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(p.input.GetTouch(0).position, glm::vec2(960.0f, 540.0f));
    p.Frame();
    ASSERT_EQ(p.input.TouchCount(), 1);
    EXPECT_EQ(p.input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(p.input.GetTouch(0).position, glm::vec2(960.0f, 540.0f));
    p.Frame();
    EXPECT_EQ(p.input.TouchCount(), 0);
    EXPECT_TRUE(p.script.Finished());
    EXPECT_TRUE(p.errors.empty());
}

TEST(InputScriptPlayback, UnresolvedTapIsReportedWithItsLine) {
    Player p("# menu\n0 tap Canvas/Missing\n0 tap Canvas/Play Button\n");
    p.Frame();
    ASSERT_EQ(p.errors.size(), 1u);
    EXPECT_NE(p.errors[0].find("play.txt:2:"), std::string::npos) << p.errors[0];
    EXPECT_NE(p.errors[0].find("'Canvas/Missing'"), std::string::npos) << p.errors[0];
    EXPECT_EQ(p.input.TouchCount(), 1) << "the script goes on with the next command";

    Player unresolvable("0 tap Canvas/Play Button\n");
    // With no resolver at all, a tap is reported in the same way and puts no finger down.
    unresolvable.script.SetUiPointResolver(nullptr);
    unresolvable.Frame();
    ASSERT_EQ(unresolvable.errors.size(), 1u);
    EXPECT_NE(unresolvable.errors[0].find("play.txt:1:"), std::string::npos) << unresolvable.errors[0];
    EXPECT_EQ(unresolvable.input.TouchCount(), 0);
}

TEST(InputScriptPlayback, PressLastsOneFrameAndHoldItsSeconds) {
    Player p("0.2 press Jump\n0.5 hold Run 0.3\n");
    int jumpDownFrame = -1, jumpHeldFrames = 0, jumpUpFrame = -1;
    int runHeldFrames = 0, runDowns = 0, runUps = 0, runFirst = -1;
    while (p.time < 1.2) {
        p.Frame();
        // Frame() has already counted on, so the frame just played is one less.
        const int f = p.frame - 1;
        if (p.input.GetButtonDown(Input::JumpButton)) jumpDownFrame = f;
        if (p.input.GetButton(Input::JumpButton)) ++jumpHeldFrames;
        if (p.input.GetButtonUp(Input::JumpButton)) jumpUpFrame = f;
        if (p.input.GetButton(Input::RunButton)) {
            ++runHeldFrames;
            if (runFirst < 0) runFirst = f;
        }
        runDowns += p.input.GetButtonDown(Input::RunButton);
        runUps += p.input.GetButtonUp(Input::RunButton);
    }
    EXPECT_EQ(jumpDownFrame, 10);  // 0.2 s at 0.02 s a frame
    EXPECT_EQ(jumpHeldFrames, 1);
    EXPECT_EQ(jumpUpFrame, 11);
    // 0.5 s at 0.02 s a frame is frame 25. The hold covers frames 25 to 39 and the button comes up
    // in frame 40, well before the loop ends at 1.2 s.
    EXPECT_EQ(runFirst, 25);
    EXPECT_EQ(runHeldFrames, 15);  // 0.3 s
    EXPECT_EQ(runDowns, 1);
    EXPECT_EQ(runUps, 1);
}

// A scripted key acts like a real one for a single frame: Escape also presses the Cancel button,
// and D pushes the horizontal axis to 1. The frames fall at 0, 0.02, 0.04 and 0.06 s, so each key
// is seen down and then up again.
TEST(InputScriptPlayback, KeyGoesThroughTheBindings) {
    Player p("0 key Escape\n0.04 key D\n");
    p.Frame();
    EXPECT_TRUE(p.input.GetKeyDown(KeyCode::Escape));
    EXPECT_TRUE(p.input.GetButtonDown(Input::CancelButton));
    p.Frame();
    EXPECT_TRUE(p.input.GetKeyUp(KeyCode::Escape));
    EXPECT_FALSE(p.input.GetKey(KeyCode::Escape));
    p.Frame();
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::HorizontalAxis), 1.0f);
    p.Frame();
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::HorizontalAxis), 0.0f);
}

TEST(InputScriptPlayback, AxisHoldsUntilSetAgainAndSortsStably) {
    // Out of order on purpose: the two commands at 1 s keep their order, so -0.5 wins.
    Player p("2 axis Horizontal 0\n1 axis Horizontal 0.5\n1 axis Horizontal -0.5\n0.5 axis Mouse X 0.25\n", 0.25);
    p.FramesUntil(0.5);
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::MouseXAxis), 0.0f);
    p.Frame();  // 0.5 s
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::MouseXAxis), 0.25f) << "names may hold spaces";
    p.Frame();  // 0.75 s
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::HorizontalAxis), 0.0f);
    p.Frame();  // 1 s
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::HorizontalAxis), -0.5f);
    p.FramesUntil(2.0);
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::HorizontalAxis), -0.5f);
    // Naming a source reads the script's own value instead of the combined one.
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::HorizontalAxis, InputSource::Script), -0.5f);
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::MouseXAxis), 0.25f);
    p.Frame();  // 2 s
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::HorizontalAxis), 0.0f);

    // The keyboard keeps its own value next to the script's.
    p.input.SetKey(KeyCode::D, true);
    // The script's last value is 0 here, and it does not hold back the 1 from the key. The key
    // counts at once, without a new frame.
    EXPECT_FLOAT_EQ(p.input.GetAxis(Input::HorizontalAxis), 1.0f);
}

// The drag takes seven frames in all: one to touch down at the start point, five to move and one
// to lift at the end point.
TEST(InputScriptPlayback, DragMovesEveryFrameThenLifts) {
    Player p("0.1 drag 100 300 200 100 0.1\n");
    p.FramesUntil(0.1);
    p.Frame();
    ASSERT_EQ(p.input.TouchCount(), 1);
    EXPECT_EQ(p.input.GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(p.input.GetTouch(0).position, glm::vec2(100.0f, 300.0f));
    // 0.1 s is five frames, so each step covers a fifth of the way: 20 in x and -40 in y. Step 3
    // stands at (160, 180).
    for (int step = 1; step <= 5; ++step) {
        p.Frame();
        ASSERT_EQ(p.input.TouchCount(), 1);
        const Touch& t = p.input.GetTouch(0);
        EXPECT_EQ(t.phase, TouchPhase::Moved) << step;
        EXPECT_NEAR(t.position.x, 100.0f + 20.0f * step, 1e-3f) << step;
        EXPECT_NEAR(t.position.y, 300.0f - 40.0f * step, 1e-3f) << step;
        EXPECT_NEAR(t.deltaPosition.x, 20.0f, 1e-3f) << step;
        EXPECT_NEAR(t.deltaPosition.y, -40.0f, 1e-3f) << step;
    }
    EXPECT_EQ(p.input.GetTouch(0).position, glm::vec2(200.0f, 100.0f)) << "lands exactly on the end";
    p.Frame();
    ASSERT_EQ(p.input.TouchCount(), 1);
    EXPECT_EQ(p.input.GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(p.input.GetTouch(0).position, glm::vec2(200.0f, 100.0f));
    p.Frame();
    EXPECT_EQ(p.input.TouchCount(), 0);
    EXPECT_TRUE(p.script.Finished());
}

// A finger left out means finger 0. Eight commands over four frames mix held fingers with a tap,
// and the last two commands address fingers that are not down.
TEST(InputScriptPlayback, FingersOfTouchMoveReleaseAndTap) {
    Player p("0 touch 10 10\n0 touch 50 50 2\n0.02 move 20 10\n0.02 tap Canvas/Play Button\n"
             "0.04 release 2\n0.04 release\n0.06 move 1 1\n0.06 release 5\n");
    p.Frame();
    EXPECT_EQ(p.input.TouchCount(), 2);
    p.Frame();
    ASSERT_EQ(p.input.TouchCount(), 3);
    EXPECT_EQ(p.input.GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(p.input.GetTouch(0).position, glm::vec2(20.0f, 10.0f));
    // Touches are listed in the order they went down, not by finger number: finger 0, finger 2,
    // then the tap's finger 1.
    EXPECT_EQ(p.input.GetTouch(1).phase, TouchPhase::Stationary);
    EXPECT_EQ(p.input.GetTouch(2).fingerId, 1) << "a tap takes the lowest finger the script is not holding";
    p.Frame();
    ASSERT_EQ(p.input.TouchCount(), 3);
    // Both releases and the tap's own lift fall in this frame, so three touches end together.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.input.GetTouch(i).phase, TouchPhase::Ended) << i;
    EXPECT_TRUE(p.errors.empty());
    p.Frame();
    EXPECT_EQ(p.input.TouchCount(), 0);
    ASSERT_EQ(p.errors.size(), 2u);
    EXPECT_NE(p.errors[0].find("play.txt:7: move: finger 0 is not down"), std::string::npos) << p.errors[0];
    EXPECT_NE(p.errors[1].find("play.txt:8: release: finger 5 is not down"), std::string::npos) << p.errors[1];
}

// The quit request and the end of the script are separate. The hold runs from 0.3 to 1.3 s, so the
// script is unfinished when quit is requested at 0.5 s, and it still releases the button
// afterwards.
TEST(InputScriptPlayback, QuitIsRequestedAtItsTime) {
    Player p("0.5 quit\n0.3 hold Jump 1\n");
    p.FramesUntil(0.5);
    EXPECT_FALSE(p.script.QuitRequested());
    p.Frame();
    EXPECT_TRUE(p.script.QuitRequested());
    EXPECT_FALSE(p.script.Finished()) << "the hold still runs";
    p.FramesUntil(1.4);
    EXPECT_TRUE(p.script.Finished());
    EXPECT_FALSE(p.input.GetButton(Input::JumpButton));
}

TEST(InputScriptPlayback, NamesAreRegisteredOnFirstUpdate) {
    Player p("5 press Dance\n5 axis Lean 0.5\n");
    EXPECT_FALSE(p.input.FindButton("Dance").IsValid());
    p.Frame();
    EXPECT_TRUE(p.input.FindButton("Dance").IsValid()) << "resolved up front, not when the command plays";
    EXPECT_TRUE(p.input.FindAxis("Lean").IsValid());

    // A script handed another Input resolves against that one.
    Input other;
    // Registered before the script's names, so that the ids in this Input need not match those in
    // the first. An id carried over could then press Spacer instead of Dance.
    other.Button("Spacer");
    // Neither command has played yet, since the Player ran just the frame at 0 s. This single call
    // both binds the names to the new Input and plays what is due at 5 s.
    p.script.Update(5.0, other);
    EXPECT_TRUE(other.GetButtonDown("Dance"));
    EXPECT_FLOAT_EQ(other.GetAxis("Lean"), 0.5f);
    EXPECT_FALSE(other.GetButton("Spacer"));
}
