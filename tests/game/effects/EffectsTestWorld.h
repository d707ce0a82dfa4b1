// A world for the missile tests: physics, input, cameras and the shipped prefabs (missile, marker,
// explosion), with a test scene given as scene-file text.
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vcam/VirtualCameraSystem.h"
#include "tests/support/FrameSteps.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace effects_test {

// Builds one running scene from scene-file text and gives tests short ways to step it and look
// inside it. The constructor publishes the input service, parses the text, has the scene loader
// fill a scene named Test, then activates it. Physics, cameras and scene manager all hold on to
// the same world, so the world is declared first and destroyed last. Tests then alternate stepping
// frames with queries on objects, components and the log.
struct EffectsWorld {
    engine::World world;
    engine::Input input;
    engine::PhysicsWorld physics{world};
    engine::VirtualCameraSystem cameras{world};
    engine::SceneManager scenes;
    engine::Scene* scene = nullptr;
    double frame = 1.0 / 60.0;

    /// `content`: where the prefabs come from (the shipped content by default).
    explicit EffectsWorld(const std::string& sceneText, const char* content = PURRVALE_SOURCE_CONTENT)
        : scenes(world, engine::ContentPaths(content)) {
        world.SetService<engine::Input>(&input);
        // The log history is static and outlives a world, so lines from an earlier test would
        // otherwise add to LogCount here.
        engine::Log::ClearHistory();
        nlohmann::json doc;
        std::string error;
        EXPECT_TRUE(engine::ParseJsonText(sceneText, "scenes/Test.json", doc, error)) << error;
        scene = &world.CreateScene("Test");
        std::vector<std::string> errors;
        EXPECT_TRUE(scenes.Loader().Build(doc, "scenes/Test.json", *scene, nullptr, errors))
            << (errors.empty() ? "" : errors.front());
        world.Activate(*scene);
        world.SetActiveScene(*scene);
    }
    ~EffectsWorld() {
        // Runs while input, physics and cameras are still alive, because members are destroyed
        // only after this body ends.
        world.DestroyAllScenes();
        world.SetService<engine::Input>(nullptr);
    }

    engine::GameObject* Find(const std::string& path) const { return world.Find(path); }
    template <class T>
    T& Get(const std::string& path) const {
        engine::GameObject* o = world.Find(path);
        EXPECT_NE(o, nullptr) << path;
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    void Step(int frames = 1) { testing_support::PlayFrames(world, input, frames, frame); }
    // Adding 0.5 rounds to the nearest frame, so a quotient a hair under a whole number loses
    // none: 1.1 s gives 66 frames.
    void Seconds(double seconds) { Step(static_cast<int>(seconds / frame + 0.5)); }
    /// Objects of the test scene with this name, however deep.
    int CountNamed(const std::string& name) const {
        int n = 0;
        for (auto& o : scene->Objects())
            if (o->Name() == name && !o->IsDestroyPending()) ++n;
        return n;
    }
    static int LogCount(const std::string& text) {
        int n = 0;
        for (const engine::LogEntry& e : engine::Log::History())
            if (e.message.find(text) != std::string::npos) ++n;
        return n;
    }
};

} // namespace effects_test
