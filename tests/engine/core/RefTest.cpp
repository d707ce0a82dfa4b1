#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include <gtest/gtest.h>
#include <functional>
#include <memory>

using engine::GameObject;
using engine::Ref;
using engine::World;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// An object outside any scene: the handle table is all a reference sees, so its slot can be freed and
// handed to the next object at a moment the test picks.
struct Loose : engine::Object {};

} // namespace

// A reference keeps the pointer it resolved until some object is destroyed; whatever is destroyed, and
// in whatever order its reads fall, it must answer as the handle table does.
TEST(RefCache, AnswersAsTheTableDoesAroundEveryKindOfDestruction) {
    struct Case {
        const char* name;
        bool targetDies;
        // Runs between the reference being read once and read again; `target` may be freed by it.
        std::function<void(std::unique_ptr<Loose>& target, std::vector<std::unique_ptr<Loose>>& others)> change;
    };
    const Case cases[] = {
        {"nothing destroyed", false, [](auto&, auto&) {}},
        {"another object destroyed", false, [](auto&, auto& others) { others.pop_back(); }},
        {"the target destroyed", true, [](auto& target, auto&) { target.reset(); }},
        {"the target destroyed and its slot reused", true,
         [](auto& target, auto& others) {
             target.reset();
             others.push_back(std::make_unique<Loose>());  // takes the freed slot, with a new generation
         }},
        {"the target destroyed, then others made and destroyed", true,
         [](auto& target, auto& others) {
             target.reset();
             for (int i = 0; i < 4; ++i) others.push_back(std::make_unique<Loose>());
             others.erase(others.begin());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Loose>> others;
        for (int i = 0; i < 3; ++i) others.push_back(std::make_unique<Loose>());
        auto target = std::make_unique<Loose>();
        Loose* raw = target.get();
        const Ref<Loose> readBefore(raw);
        ASSERT_EQ(readBefore.Get(), raw);
        const Ref<Loose> copiedBefore = readBefore;  // carries the resolved pointer with it
        const Ref<Loose> neverRead(raw);
        c.change(target, others);
        for (const Ref<Loose>* ref : {&readBefore, &copiedBefore, &neverRead}) {
            if (c.targetDies) {
                EXPECT_EQ(ref->Get(), nullptr);
                EXPECT_FALSE(*ref);
                EXPECT_TRUE(ref->IsSet());
            } else {
                EXPECT_EQ(ref->Get(), raw);
            }
        }
        for (auto& o : others) EXPECT_EQ(Ref<Loose>(o.get()).Get(), o.get());
    }
}

// A reference read every frame sees its target until it is destroyed and never after, also when
// objects made later take the freed slots.
TEST(RefCache, AReferenceReadEveryFrameLetsGoOfADestroyedObject) {
    World world;
    GameObject& doomed = world.BaseScene().CreateObject("Doomed");
    GameObject& kept = world.BaseScene().CreateObject("Kept");
    const Ref<GameObject> toDoomed(&doomed), toKept(&kept);
    const Ref<engine::Node> toDoomedNode(&doomed.GetNode());
    for (int i = 0; i < 3; ++i) {
        world.Frame(kFrame);
        ASSERT_EQ(toDoomed.Get(), &doomed);
    }
    world.Destroy(&doomed);
    world.Frame(kFrame);
    EXPECT_EQ(toDoomed.Get(), nullptr);
    EXPECT_EQ(toDoomedNode.Get(), nullptr);
    for (int i = 0; i < 8; ++i) world.BaseScene().CreateObject("Later" + std::to_string(i));
    world.Frame(kFrame);
    EXPECT_EQ(toDoomed.Get(), nullptr);
    EXPECT_EQ(toDoomedNode.Get(), nullptr);
    EXPECT_EQ(toKept.Get(), &kept);
}
