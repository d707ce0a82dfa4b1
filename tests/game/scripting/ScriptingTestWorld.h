// A world with physics, input and the UI service, and builders for trigger volumes, tagged movers,
// buttons and labels, for the level-scripting tests.
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/core/reflect/Registry.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/session/EngineSystems.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace scripting_test {

inline constexpr double kStep = 0.02; // one physics step per frame

struct ScriptingWorld {
    engine::World world;
    engine::Input input;
    /// The engine systems this world needs, made in the order the game runs them.
    engine::EngineSystems systems{world, [] {
        engine::EngineSystemsSettings s;
        s.physics = s.ui = true;
        return s;
    }()};
    engine::PhysicsWorld& physics = *systems.Physics();
    engine::UiSystem& ui = *systems.Ui();
    engine::GameObject* canvas = nullptr;

    ScriptingWorld() { world.SetService<engine::Input>(&input); }
    ~ScriptingWorld() { world.SetService<engine::Input>(nullptr); }

    engine::GameObject& Object(const std::string& name, const glm::vec3& position = glm::vec3(0.0f),
                               engine::GameObject* parent = nullptr) {
        engine::GameObject& o = world.BaseScene().CreateObject(name, parent);
        o.GetNode().SetPosition(position);
        return o;
    }

    /// A static trigger box of 2 m at `position`.
    engine::GameObject& Volume(const std::string& name, const glm::vec3& position = glm::vec3(0.0f)) {
        engine::GameObject& o = Object(name, position);
        auto box = std::make_unique<engine::BoxCollider>();
        box->size = glm::vec3(2.0f);
        box->isTrigger = true;
        o.Attach(std::move(box));
        return o;
    }

    /// Gives `o` a kinematic body and a solid half-metre box.
    static void MakeMover(engine::GameObject& o) {
        auto body = std::make_unique<engine::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        o.Attach(std::move(body));
        auto box = std::make_unique<engine::BoxCollider>();
        box->size = glm::vec3(0.5f);
        o.Attach(std::move(box));
    }

    /// A tagged kinematic box standing well away from the volumes.
    engine::GameObject& Mover(const std::string& name, const std::string& tag,
                              const glm::vec3& position = {10, 0, 0}) {
        engine::GameObject& o = Object(name, position);
        o.SetTag(tag);
        MakeMover(o);
        return o;
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            input.BeginFrame();
            world.Frame(kStep);
        }
    }
    /// Puts `o` at `position` and lets the physics report what that changed.
    void MoveTo(engine::GameObject& o, const glm::vec3& position) {
        o.GetNode().SetPosition(position);
        Step(2);
    }

    engine::GameObject& Canvas() {
        if (!canvas) {
            canvas = &Object("Canvas");
            canvas->AddComponent<engine::UiRect>();
            canvas->AddComponent<engine::Canvas>();
        }
        return *canvas;
    }
    engine::GameObject& UiElement(const std::string& name, glm::vec2 corner, glm::vec2 size) {
        engine::GameObject& o = world.BaseScene().CreateObject(name, &Canvas());
        auto& rect = o.AddComponent<engine::UiRect>();
        rect.SetAnchors({0, 0}, {0, 0});
        rect.SetPivot({0, 0});
        rect.SetAnchoredPosition(corner);
        rect.SetSizeDelta(size);
        return o;
    }
    engine::Button& AddButton(const std::string& name, glm::vec2 corner = {100, 100}) {
        engine::GameObject& o = UiElement(name, corner, {200, 200});
        o.AddComponent<engine::Image>();
        return o.AddComponent<engine::Button>();
    }
    engine::Text& AddLabel(const std::string& name) {
        engine::GameObject& o = UiElement(name, {800, 800}, {200, 100});
        return o.AddComponent<engine::Text>();
    }

    /// A finger pressing at `at` in one frame and lifting in the next, as a player taps.
    void Tap(glm::vec2 at) {
        input.BeginFrame();
        input.TouchDown(0, at);
        world.Frame(kStep);
        input.BeginFrame();
        input.TouchUp(0);
        world.Frame(kStep);
    }
    /// Where a tap on the object at `path` lands; it must be shown to be found.
    glm::vec2 CentreOf(const std::string& path) {
        auto centre = ui.ScreenCentreOf(path);
        EXPECT_TRUE(centre.has_value()) << path;
        return centre.value_or(glm::vec2(-1000.0f));
    }
};

/// Adds a scene entry that calls `operation` (no argument) on `target`, as a scene file would.
inline void AddCall(engine::EventList& list, engine::Component& target, const std::string& operation) {
    const engine::TypeInfo* type = target.Type() ? target.Type() : nullptr;
    ASSERT_NE(type, nullptr) << "unregistered target for " << operation;
    const engine::OperationInfo* op = type->FindOperation(operation, engine::ArgKind::None);
    ASSERT_NE(op, nullptr) << operation;
    list.AddPersistent({engine::Ref<engine::Object>(&target), op, {}});
}

/// A listener that writes `note` into `log` each time the list fires.
inline void Record(engine::EventList& list, std::vector<std::string>& log, std::string note) {
    list.AddListener([&log, note] { log.push_back(note); });
}

} // namespace scripting_test
