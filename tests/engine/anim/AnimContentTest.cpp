/*
 * Checks what is logged when a controller or clip file is bad or missing, and that the good test
 * controllers load. The bad-file test writes a broken controller into a scratch folder beside
 * copies of working clips, points a rig at that folder and reads the result back from the log
 * history. That history is shared, so it has to be cleared before the rig is built. The last test
 * needs no world and asks an animation library directly.
 */
#include "engine/anim/AnimationLibrary.h"
#include "engine/core/Log.h"
#include "tests/engine/anim/AnimTestRig.h"
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using anim_test::Rig;

namespace {

/// A scratch content folder named "anim-bad", removed afterwards.
struct ScratchFolder {
    // The process id in the name keeps test programs running at the same time out of each other's
    // folders. Existing folders and files are accepted, so one left behind under the same id does
    // no harm.
    ScratchFolder() {
        root = std::filesystem::temp_directory_path() / ("purrvale-anim-" + std::to_string(::getpid()));
        // Error messages begin with this folder's name, so the expected texts depend on it.
        path = root / "anim-bad";
        std::filesystem::create_directories(path);
        // Working clips are copied in so that a case's only error is the one planted in it.
        for (const char* clip : {"Idle", "Walk", "Run", "Wave", "Hop", "Spin"})
            std::filesystem::copy_file(anim_test::DataFolder() / (std::string(clip) + ".clip.json"),
                                       path / (std::string(clip) + ".clip.json"),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    ~ScratchFolder() { std::filesystem::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // anything loads it.
    void Write(const std::string& file, const std::string& text) const { std::ofstream(path / file) << text; }
    // Cleaning up removes root, which takes the content folder inside it along.
    std::filesystem::path root, path;
};

// Counts error entries only; a warning with the same text is not included.
int ErrorsContaining(const std::string& text) {
    int n = 0;
    for (const engine::LogEntry& e : engine::Log::History())
        if (e.level == engine::LogLevel::Error && e.message.find(text) != std::string::npos) ++n;
    return n;
}

} // namespace

TEST(AnimContent, BadControllerIsReportedOnceWithFileAndPlace) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"{\n  \"layers\": [\n    { \"name\": \"Base\", \"states\": [ }\n  ]\n}", "anim-bad/Broken.controller.json: line 3, column"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}],
            "transitions": [{"from": "Idle", "to": "Nowhere", "hasExitTime": true}]}]})",
         "anim-bad/Broken.controller.json: layers[0].transitions[0].to: no state named \"Nowhere\""},
        {R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Ghost"}]}]})",
         "anim-bad/Broken.controller.json: layers[0].states[0].clip: clip \"Ghost\" could not be loaded (anim-bad/Ghost.clip.json"},
        {R"({"parameters": [{"name": "Speed", "type": "float"}], "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}],
            "transitions": [{"from": "Idle", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "If"}]}]}]})",
         "layers[0].transitions[0].conditions[0].mode: If does not apply to parameter \"Speed\""},
        {R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle", "behaviours": [{"type": "Nope"}]}]}]})",
         "layers[0].states[0].behaviours[0].type: no state behaviour type \"Nope\""},
        {R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle",
            "behaviours": [{"type": "AnimJournal", "fields": {"Lable": "x"}}]}]}]})",
         "layers[0].states[0].behaviours[0]: fields.Lable: \"AnimJournal\" has no such field"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}], "transitons": []}]})",
         "layers[0].transitons: unknown key"},
        {R"({"parameters": [{"name": "Speed", "type": "float"}], "layers": [{"name": "Base", "states": [{"name": "Idle",
            "blendTree": {"type": "1D", "parameter": "Speed", "children": [{"clip": "Idle", "position": [0, 1]}]}}]}]})",
         "layers[0].states[0].blendTree.children[0].position: 1D children have a threshold"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "Idle"}],
            "transitions": [{"from": "Idle", "to": "Idle"}]}]})",
         "layers[0].transitions[0]: a transition needs at least one condition or an exit time"},
        {R"({"layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "BadClip"}]}]})",
         "(anim-bad/BadClip.clip.json: tracks[0].localPosition[0]: expected [x, y, z]"},
    };
    for (const Case& c : cases) {
        // Made before the rig, so it is destroyed after it and the files stay in place as long as
        // the rig lives.
        ScratchFolder folder;
        folder.Write("Broken.controller.json", c.text);
        folder.Write("BadClip.clip.json", R"({"length": 1, "tracks": [{"path": "Body", "localPosition": [[0, [1, 2]]]}]})");
        // Must come before the rig, whose constructor already names the controller.
        engine::Log::ClearHistory();
        Rig rig("Broken", folder.path);
        // A second animator on the same file: still one report.
        auto& other = rig.world.BaseScene().CreateObject("Other").AddComponent<engine::Animator>();
        other.SetController("Broken");
        // A pose set by hand, compared again at the end to show that an animator without a
        // controller writes nothing.
        rig.body.GetNode().SetLocalPosition({0.0f, 7.0f, 0.0f});
        // Using the animator while its controller is broken must not log further errors: the count
        // below covers these calls and the frames after them.
        rig.animator.SetFloat("Speed", 1.0f);
        rig.animator.Play("Idle");
        rig.Frames(5, 0.1);
        // The total rules out follow-up errors, and the next check makes sure that the one entry
        // is the expected one.
        EXPECT_EQ(engine::Log::Count(engine::LogLevel::Error), 1) << c.message;
        EXPECT_EQ(ErrorsContaining(c.message), 1) << "wanted: " << c.message << "\ngot: "
                                                 << (engine::Log::History().empty() ? "" : engine::Log::History().back().message);
        EXPECT_FALSE(rig.animator.HasController());
        EXPECT_EQ(rig.body.GetNode().LocalPosition(), glm::vec3(0.0f, 7.0f, 0.0f)) << "nodes are left alone";
        // A hash of 0 stands for "no state".
        EXPECT_EQ(rig.animator.GetCurrentAnimatorStateInfo(0).fullPathHash, 0);
    }
}

TEST(AnimContent, MissingControllerFileSaysSo) {
    engine::Log::ClearHistory();
    // No folder is given, so the rig uses the shared test data, whose folder name "anim" starts
    // the expected message.
    Rig rig("DoesNotExist");
    rig.Frames(2, 0.1);
    EXPECT_EQ(ErrorsContaining("anim/DoesNotExist.controller.json: cannot be read"), 1);
}

TEST(AnimContent, ShippedTestControllersLoadCleanly) {
    engine::AnimationLibrary library(anim_test::DataFolder());
    for (const char* name : {"Cat", "Layered"}) {
        std::string error;
        EXPECT_TRUE(library.Check(name, error)) << error;
    }
    const engine::AnimatorController* cat = library.Controller("Cat");
    ASSERT_TRUE(cat);
    // Clips are shared: the two states playing Idle point at one clip.
    const auto& states = cat->Layers()[0].states;
    // FindState gives an index into the layer's states, and a state with a single clip has it in
    // leaves[0]. Pointers are compared, not contents: loading the clip twice would fail here.
    const engine::AnimationClip* airborne = states[static_cast<size_t>(cat->FindState(0, engine::AnimatorHash("Airborne")))].leaves[0].clip;
    const engine::AnimationClip* sleep = states[static_cast<size_t>(cat->FindState(0, engine::AnimatorHash("Sleep")))].leaves[0].clip;
    EXPECT_EQ(airborne, sleep);
    std::string error;
    // Asking by name must also return the clip already loaded for the controller.
    EXPECT_EQ(library.Clip("Idle", error), airborne);
}
