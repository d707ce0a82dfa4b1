// Timeline files: the format's checks, each naming the file and the place, and the checks of --validate on what a
// timeline plays (animation clips and sounds that must exist).
#include "engine/timeline/TimelineAsset.h"
#include "engine/timeline/TimelineLibrary.h"
#include "tests/engine/timeline/TimelineTestWorld.h"
#include <nlohmann/json.hpp>

// Feeds timeline JSON to the parser and the file validator and compares the outcome with what each
// refusal or derived value should be. The first two tests work on JSON already parsed in memory,
// so they exercise TimelineAsset::Parse alone. The last one writes files into the shared temporary
// folder from timeline_test and lets TimelineLibrary::Validate read them, because missing clips,
// missing sounds and broken JSON syntax only show at that level. Error texts are matched by
// substring, so the place and the reason are fixed while the surrounding wording may change.
TEST(TimelineFile, BadDataIsRefusedWithItsPlace) {
    struct Case {
        const char* text;
        // Searched for inside the error, not compared whole. Rows that begin with "T: " also check
        // that the name handed to Parse appears before the place; shorter rows check only the
        // tail.
        const char* message;
    };
    // Each row breaks one rule. For instance, the two eases of 0.8 add up to 1.6 in a clip 1 long,
    // and the three overlapping clips all cover the stretch from 2 to 3, so the third one,
    // clips[2], gets the blame.
    const Case cases[] = {
        {R"({"tracks": 3})", "T: tracks: expected an array"},
        {R"({"tracks": [], "length": 3})", "T: unknown key \"length\""},
        {R"({"tracks": [{"target": "A", "clips": []}]})", "T: tracks[0]: \"type\" is missing"},
        {R"({"tracks": [{"type": "Wobble", "target": "A"}]})", "T: tracks[0]: type: expected one of Activation"},
        {R"({"tracks": [{"type": "Activation", "clips": []}]})", "T: tracks[0]: \"target\" is missing"},
        {R"({"tracks": [{"type": "Activation", "name": "Door", "target": "A", "clips": [{"start": 2, "end": 1}]}]})",
         "T: tracks[0] (\"Door\"): clips[0]: end: must be after start"},
        {R"({"tracks": [{"type": "Activation", "target": "A", "clips": [{"start": -1, "end": 1}]}]})", "clips[0]: start: must not be negative"},
        {R"({"tracks": [{"type": "Activation", "target": "A", "postPlayback": "Gone", "clips": []}]})", "postPlayback: expected one of LeaveAsIs"},
        {R"({"tracks": [{"type": "Animation", "target": "A", "clips": [{"start": 0, "end": 1}]}]})", "clips[0]: \"clip\" is missing"},
        {R"({"tracks": [{"type": "Animation", "target": "A", "clips": [{"start": 0, "end": 1, "clip": "X", "easeIn": 0.8, "easeOut": 0.8}]}]})",
         "easeIn + easeOut: longer than the clip"},
        {R"({"tracks": [{"type": "Animation", "target": "A", "clips": [{"start": 0, "end": 3, "clip": "X"}, {"start": 1, "end": 3, "clip": "X"},
            {"start": 2, "end": 3, "clip": "X"}]}]})", "clips[2]: more than two clips overlap"},
        {R"({"tracks": [{"type": "Transform", "target": "A", "keys": [{"time": 1, "position": [0, 0, 0]}, {"time": 1, "position": [1, 0, 0]}]}]})",
         "keys[1]: time: keys must come in increasing time"},
        {R"({"tracks": [{"type": "Transform", "target": "A", "keys": [{"time": 0}]}]})", "keys[0]: a key needs a position, a rotation or both"},
        {R"({"tracks": [{"type": "Transform", "target": "A", "keys": [{"time": 0, "position": [1, 2]}]}]})", "keys[0]: position: expected [x, y, z]"},
        {R"({"tracks": [{"type": "Camera", "clips": [{"start": 0, "end": 1, "camera": "C", "priority": 1.5}]}]})", "priority: expected an integer"},
        {R"({"tracks": [{"type": "Camera", "target": "C", "clips": []}]})", "unknown key \"target\""},
        {R"({"tracks": [{"type": "Audio", "target": "A", "clips": [{"start": 0, "end": 1, "clip": "chime", "volume": 2}]}]})", "volume: expected 0 to 1"},
        {R"({"tracks": [{"type": "Signal", "target": "A", "markers": [{"time": 1}]}]})", "markers[0]: \"signal\" is missing"},
        {R"({"tracks": [], "duration": 0})", "T: duration: must be more than 0"},
    };
    for (const Case& c : cases) {
        // The text has to be valid JSON, since parse throws on a syntax error and that would end
        // the test before the remaining rows run.
        nlohmann::json doc = nlohmann::json::parse(c.text);
        // Declared inside the loop so that a message from an earlier row cannot satisfy a later
        // one.
        std::string error;
        EXPECT_EQ(engine::TimelineAsset::Parse(doc, "T", "T", error), nullptr) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n  gave: " << error;
    }
}

// Without a "duration" key the length is the latest time found across tracks of different kinds:
// clip ends, marker times and key times all count. Here these are 2.5, 4 and 3, so the marker
// decides and the result is 4. The latest item sits in the middle track, so taking the last
// track's time would give 3 and fail.
TEST(TimelineFile, DurationIsTheLastThingUnlessGiven) {
    nlohmann::json doc = nlohmann::json::parse(R"({"tracks": [
        {"type": "Activation", "target": "A", "clips": [{"start": 0, "end": 2.5}]},
        {"type": "Signal", "target": "A", "markers": [{"time": 4, "signal": "S"}]},
        {"type": "Transform", "target": "A", "keys": [{"time": 3, "position": [0, 0, 0]}]}]})");
    std::string error;
    auto asset = engine::TimelineAsset::Parse(doc, "T", "T", error);
    ASSERT_NE(asset, nullptr) << error;
    EXPECT_DOUBLE_EQ(asset->Duration(), 4.0);
    // Same document with an explicit length, which replaces the derived 4 rather than being
    // combined with it.
    doc["duration"] = 6;
    asset = engine::TimelineAsset::Parse(doc, "T", "T", error);
    ASSERT_NE(asset, nullptr) << error;
    EXPECT_DOUBLE_EQ(asset->Duration(), 6.0);
}

// Each track pairs a clip that exists with one that doesn't, so the test shows both that missing
// names are reported and that present ones are not. "Lift" comes from the files Folder() writes on
// its first call.
TEST(TimelineFile, ValidationChecksTheClipsAndSoundsItPlays) {
    const auto folder = timeline_test::Folder();
    // Folder() makes only the timelines and animation directories, and an ofstream does not create
    // missing ones, so without this line ding.wav would never be written.
    std::filesystem::create_directories(folder / "sounds");
    // Four bytes are enough for "ding" to pass here, so validation accepts a sound file that holds
    // no audio data. The temporary stream closes at the end of the statement, which puts the bytes
    // on disk before Validate runs.
    std::ofstream(folder / "sounds" / "ding.wav") << "RIFF";
    timeline_test::WriteTimeline("Checked", R"({"tracks": [
        {"type": "Animation", "target": "A", "clips": [{"start": 0, "end": 1, "clip": "Lift"}, {"start": 1, "end": 2, "clip": "Wave"}]},
        {"type": "Audio", "target": "A", "clips": [{"start": 0, "end": 1, "clip": "ding"}, {"start": 1, "end": 2, "clip": "gong"}]}]})");
    std::vector<std::string> errors;
    EXPECT_FALSE(engine::TimelineLibrary::Validate(folder / "timelines" / "Checked.timeline.json", folder / "animation", folder / "sounds", errors));
    // An ASSERT, because the lines below index into the list. The errors are expected in track
    // order, the animation clip before the sound.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("timelines/Checked.timeline.json: tracks[0]: clips[1]: clip: no usable animation clip \"Wave\""), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("tracks[1]: clips[1]: clip: no sound \"gong\""), std::string::npos) << errors[1];

    // The array is never closed, so this fails as JSON before any track can be looked at. The
    // error then gives a line in the file instead of a track and clip.
    timeline_test::WriteTimeline("Broken", R"({"tracks": [)");
    // Makes the count below belong to the second call alone, whether or not Validate empties the
    // list itself.
    errors.clear();
    EXPECT_FALSE(engine::TimelineLibrary::Validate(folder / "timelines" / "Broken.timeline.json", folder / "animation", folder / "sounds", errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("timelines/Broken.timeline.json: line"), std::string::npos) << errors[0];
}
