/*
 * Checks the way from JSON scene text to live objects, and the refusal of input that does not fit.
 * A registered Sample component carries many kinds of field, and BuildText parses a text, builds
 * it into a fresh world and activates the scene only on success. Tests then either look objects up
 * by path and read Sample's fields, or compare the first error with the expected wording. Others
 * go through SceneManager for prefab copies and background loading, through the validator, or
 * straight to the field codecs. Scenes and prefabs named but not written out here come from the
 * test content folder, so changes there can break these tests.
 */
#include "engine/core/World.h"
#include "engine/data/EventList.h"
#include "engine/data/PrefabRef.h"
#include "engine/core/reflect/Registry.h"
#include "engine/data/FieldCodecs.h"
#include "engine/data/SceneLoader.h"
#include "engine/data/SceneManager.h"
#include "engine/core/Mathf.h"
#include <filesystem>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using engine::GameObject;
using engine::Ref;
using engine::World;

namespace {

enum class Mood { Calm, Curious, Grumpy };

// Stands in for a game component. Its fields hold what the loader wrote, and its operations write
// to a log what an event list called and with which argument.
class Sample : public engine::Component {
public:
    // The values 1.5 and 3 are also what the override test expects on prefab copies whose fields
    // were not overridden, so changing them here may need a change there.
    float speed = 1.5f;
    int lives = 3;
    bool brave = false;
    std::string label = "cat";
    glm::vec3 offset{0, 1, 0};
    engine::Color tint;
    engine::AnimationCurve curve;
    engine::LayerMask mask;
    Mood mood = Mood::Calm;
    Ref<GameObject> friendObject;
    Ref<engine::Node> friendNode;
    Ref<Sample> friendSample;
    std::vector<Ref<GameObject>> flock;
    std::vector<float> weights;
    engine::EventList onPoke;
    engine::PrefabRef spawn;

    // Kept in call order and left unregistered, so scene files cannot set it and tests can compare
    // the whole sequence at once.
    std::vector<std::string> calls;
    void Purr() { calls.push_back("Purr"); }
    void Say(const std::string& s) { calls.push_back("Say " + s); }
    // The height is logged as whole tenths to keep the text exact: 0.5 becomes "5" and 3 becomes
    // "30". The word float or int shows which overload was chosen.
    void Jump(float h) { calls.push_back("Jump float " + std::to_string(static_cast<int>(h * 10))); }
    void Jump(int n) { calls.push_back("Jump int " + std::to_string(n)); }
    void Nap(bool deep) { calls.push_back(deep ? "Nap deep" : "Nap"); }
    // A null target is logged as "null" instead of being dereferenced.
    void Follow(GameObject* o) { calls.push_back("Follow " + (o ? o->Name() : std::string("null"))); }
};

} // namespace

// A specialization must be declared in a namespace that encloses the engine template, which is why
// the unnamed namespace is closed around it. It also has to come before the registration below,
// where the Mood field is first used.
template <>
struct engine::EnumNames<Mood> {
    // The order must match the enumerators, since a name's index stands for the enumerator's
    // value: "Grumpy" at index 2 is Mood::Grumpy. The error for an unknown mood lists the names in
    // this same order.
    static constexpr std::array<std::string_view, 3> names{"Calm", "Curious", "Grumpy"};
};

namespace {

// The strings are the keys used in scene files and in expected error messages, so renaming one
// here means changing the JSON texts and the content files that use it.
PURRVALE_REGISTER(Sample) {
    type.Field("speed", &Sample::speed);
    type.Field("lives", &Sample::lives);
    type.Field("brave", &Sample::brave);
    type.Field("label", &Sample::label);
    type.Field("offset", &Sample::offset);
    type.Field("tint", &Sample::tint);
    type.Field("curve", &Sample::curve);
    type.Field("mask", &Sample::mask);
    type.Field("mood", &Sample::mood);
    type.Field("friendObject", &Sample::friendObject);
    type.Field("friendNode", &Sample::friendNode);
    type.Field("friendSample", &Sample::friendSample);
    type.Field("flock", &Sample::flock);
    type.Field("weights", &Sample::weights);
    type.Field("onPoke", &Sample::onPoke);
    type.Field("spawn", &Sample::spawn);
    type.Operation("Purr", &Sample::Purr);
    type.Operation("Say", &Sample::Say);
    // Jump is overloaded, so a cast has to pick the member whose address is taken. Both go under
    // one name, and the kind of the argument in the file decides which is called: 2 takes the int
    // version, 0.5 the float one.
    type.Operation("Jump", static_cast<void (Sample::*)(float)>(&Sample::Jump));
    type.Operation("Jump", static_cast<void (Sample::*)(int)>(&Sample::Jump));
    type.Operation("Follow", &Sample::Follow);
    type.Operation("Nap", &Sample::Nap);
}

// The result of one build. The scene pointer refers into the world held beside it, so the two must
// live together; it stays null when the text did not parse.
struct Built {
    World world;
    engine::Scene* scene = nullptr;
    std::vector<std::string> errors;
    bool ok = false;
};

// Parses and builds in two steps that can both fail. A parse error returns before a scene exists,
// while a build error leaves an empty scene behind; in both cases ok stays false and errors says
// why.
std::unique_ptr<Built> BuildText(const std::string& text) {
    // Built lives on the heap so that its world keeps one address while the caller receives it.
    auto b = std::make_unique<Built>();
    nlohmann::json doc;
    std::string error;
    if (!engine::ParseJsonText(text, "scenes/Test.json", doc, error)) {
        b->errors.push_back(error);
        return b;
    }
    // The content folder is needed even for a scene given as text, because prefabs named in that
    // text are read from it. The macro must be a string literal for the two parts to join.
    engine::SceneLoader loader(engine::ContentPaths(PURRVALE_TEST_DATA "/content"));
    b->scene = &b->world.CreateScene("Test");
    b->ok = loader.Build(doc, "scenes/Test.json", *b->scene, nullptr, b->errors);
    // Activation comes last, after the whole scene has been built, so a failed build never goes
    // live.
    if (b->ok) b->world.Activate(*b->scene);
    return b;
}

} // namespace

// Cat is written before Dog but refers to it, so the references can be resolved only once later
// objects are known. The three friend fields name the same object and must yield an object, its
// node and its component, according to the field's type.
TEST(SceneFile, EveryKindOfDesignerValueLoads) {
    auto b = BuildText(R"({"objects": [
      {"name": "House", "tag": "Home", "layer": "Ground", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
       "children": [
         {"name": "Cat", "components": [{"type": "Sample", "fields": {
            "speed": 4, "lives": 9, "brave": true, "label": "Tom", "offset": [1, 0, -1], "tint": "#FF8000",
            "curve": [[0, 0], [1, 2]], "mask": ["Default", "Player"], "mood": "Grumpy",
            "friendObject": "@House/Dog", "friendNode": "@House/Dog", "friendSample": "@House/Dog:Sample",
            "flock": ["@House/Dog", "@House", null], "weights": [0.5, 1], "spawn": "Kitten",
            "onPoke": [{"target": "@House/Dog", "operation": "Purr"},
                       {"target": "@House/Dog:Sample", "operation": "Jump", "argument": 2},
                       {"target": "@House/Dog", "operation": "Jump", "argument": 0.5},
                       {"target": "@House/Dog", "operation": "Jump", "argument": 3, "argType": "float"},
                       {"target": "@House/Dog", "operation": "Say", "argument": "meow"},
                       {"target": "@House/Dog", "operation": "Follow", "argument": "@House/Cat"},
                       {"target": "@House/Dog", "operation": "SetActive", "argument": false}]}}]},
         {"name": "Dog", "active": true, "components": [{"type": "Sample", "enabled": false}]}
       ]}
    ]})");
    ASSERT_TRUE(b->ok) << (b->errors.empty() ? "" : b->errors[0]);
    GameObject* house = b->world.Find("House");
    GameObject* cat = b->world.Find("House/Cat");
    GameObject* dog = b->world.Find("House/Dog");
    // Pointers are checked before use, and the ASSERT leaves the test at once if a path was not
    // found.
    ASSERT_TRUE(house && cat && dog);
    EXPECT_EQ(house->Tag(), "Home");
    EXPECT_EQ(house->Layer(), 9);
    // Unrotated objects face +Z, so 90 degrees about Y turns the forward direction to +X.
    EXPECT_NEAR(house->GetNode().Forward().x, 1.0f, 1e-5f);
    auto* s = cat->GetComponent<Sample>();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->speed, 4.0f);
    EXPECT_EQ(s->lives, 9);
    EXPECT_TRUE(s->brave);
    EXPECT_EQ(s->label, "Tom");
    EXPECT_EQ(s->offset, glm::vec3(1, 0, -1));
    // The middle pair of "#FF8000" is hexadecimal 80, which is 128 of 255.
    EXPECT_NEAR(s->tint.g, 128 / 255.0f, 1e-6f);
    // The keys are (0, 0) and (1, 2), so halfway along the curve the value is 1.
    EXPECT_NEAR(s->curve.Evaluate(0.5f), 1.0f, 1e-5f);
    // Layer names become bits: Default is layer 0 and Player is layer 8.
    EXPECT_EQ(s->mask.value, (1u << 0) | (1u << 8));
    EXPECT_EQ(s->mood, Mood::Grumpy);
    EXPECT_EQ(s->friendObject.Get(), dog);
    EXPECT_EQ(s->friendNode.Get(), &dog->GetNode());
    EXPECT_EQ(s->friendSample.Get(), dog->GetComponent<Sample>());
    ASSERT_EQ(s->flock.size(), 3u);
    EXPECT_EQ(s->flock[1].Get(), house);
    // A null in the list keeps its place as an empty reference, which is why the size above is 3
    // and not 2.
    EXPECT_FALSE(s->flock[2]);
    EXPECT_EQ(s->spawn.name, "Kitten");
    EXPECT_FALSE(dog->GetComponent<Sample>()->Enabled());

    // The calls run in file order, and they reach Dog's Sample although it is disabled. A target
    // may name the object or one of its components: "@House/Dog" finds Purr on the Sample as well
    // as SetActive on the object itself.
    s->onPoke.Invoke();
    // The argument 3 would pick the int overload, but its "argType" of float forces the other one,
    // hence "Jump float 30". SetActive belongs to the object and leaves no entry here; its effect
    // is checked below.
    EXPECT_EQ(dog->GetComponent<Sample>()->calls,
              (std::vector<std::string>{"Purr", "Jump int 2", "Jump float 5", "Jump float 30", "Say meow", "Follow Cat"}));
    EXPECT_FALSE(dog->ActiveSelf());
}

// Pins the wording a designer sees. Only the first error is compared, and only in part, so a case
// may leave out the file name or the end of a message.
TEST(SceneFile, BadFilesAreRefusedWithFileObjectAndField) {
    struct Case {
        const char* what;
        const char* text;
        const char* message; // a part of the first error
    };
    const Case cases[] = {
        {"syntax", "{\"objects\": [\n  {\"name\": \"A\",, }\n]}", "scenes/Test.json: line 2, column 16: syntax error"},
        {"no objects", R"({"things": []})", "scenes/Test.json: (file): unknown key \"things\""},
        {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "scenes/Test.json: A: unknown component type \"Nope\""},
        {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"sped": 1}}]}]})",
         "scenes/Test.json: A: Sample: unknown field \"sped\""},
        {"wrong type", R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Sample", "fields": {"speed": "fast"}}]}]}]})",
         "scenes/Test.json: A/B: Sample.speed: expected a number, found the text \"fast\""},
        {"bad vector", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"offset": [1, 2]}}]}]})",
         "scenes/Test.json: A: Sample.offset: expected an array of 3 numbers"},
        {"bad enum", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"mood": "Sleepy"}}]}]})",
         "Sample.mood: unknown value \"Sleepy\" (one of: Calm, Curious, Grumpy)"},
        {"array element", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"weights": [1, true]}}]}]})",
         "Sample.weights: element 1: expected a number"},
        {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"friendObject": "@A/Ghost"}}]}]})",
         "scenes/Test.json: A: Sample.friendObject: reference \"@A/Ghost\" names no object in this file"},
        {"ambiguous reference",
         R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"friendObject": "@Twin"}}]}, {"name": "Twin"}, {"name": "Twin"}]})",
         "Sample.friendObject: reference \"@Twin\" is ambiguous: 2 objects have that path"},
        {"component missing on target", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"friendSample": "@B"}}]}, {"name": "B"}]})",
         "Sample.friendSample: object \"B\" has no component"},
        {"unknown operation", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"onPoke": [{"target": "@A", "operation": "Bark"}]}}]}]})",
         "Sample.onPoke: call 0: unknown operation \"Bark\" on \"A\""},
        {"operation argument", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"onPoke": [{"target": "@A", "operation": "Purr", "argument": true}]}}]}]})",
         "call 0: operation \"Purr\" on \"A\" takes no argument of kind bool"},
        {"missing name", R"({"objects": [{"components": []}]})", "scenes/Test.json: (root): an object needs a \"name\""},
        {"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})", "scenes/Test.json: A: \"layer\" must be a layer number"},
        {"missing prefab", R"({"objects": [{"name": "A", "children": [{"name": "B", "prefab": "NoSuchPrefab"}]}]})",
         "scenes/Test.json: A/B: prefabs/NoSuchPrefab.json: cannot be read"},
        // Numbers no field can hold: refused where they are read, never wrapped, rounded to infinity or thrown.
        {"number beyond a double", "{\"objects\": [\n  {\"name\": \"A\", \"position\": [0, 1e309, 0]}]}",
         "scenes/Test.json: line 2, column 33: number overflow parsing '1e309'"},
        {"number beyond a float", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"speed": 1e39}}]}]})",
         "scenes/Test.json: \"speed\": the number 1e+39 is beyond the range of a float"},
        {"layer beyond 32 bits", R"({"objects": [{"name": "A", "layer": 4294967296}]})",
         "scenes/Test.json: \"layer\": the number 4294967296 is beyond the 32-bit range"},
        {"negative beyond 32 bits", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"lives": -2147483649}}]}]})",
         "\"lives\": the number -2147483649 is beyond the 32-bit range"},
        {"forced argument kind", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"onPoke": [{"target": "@A", "operation": "Jump", "argType": "int", "argument": "abc"}]}}]}]})",
         "Sample.onPoke: call 0: the argument the text \"abc\" is not a value of kind int"},
        {"forced bool on a text", R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"onPoke": [{"target": "@A", "operation": "Nap", "argType": "bool", "argument": "abc"}]}}]}]})",
         "Sample.onPoke: call 0: the argument the text \"abc\" is not a value of kind bool"},
        {"override on a plain object", R"({"objects": [{"name": "A", "overrides": []}]})",
         "scenes/Test.json: A: \"overrides\" change a prefab copy; this object is not one"},
        {"override of a missing object", R"({"objects": [{"name": "K", "prefab": "Kitten", "overrides": [{"object": "Tail/Nose", "type": "Sample"}]}]})",
         "scenes/Test.json: K: overrides[0]: the copy has no object \"Tail/Nose\""},
        {"override of a missing component", R"({"objects": [{"name": "K", "prefab": "Kitten", "overrides": [{"object": "Tail", "type": "Sample", "fields": {}}]}]})",
         "scenes/Test.json: K/Tail: the copy's object has no Sample to override"},
        {"override of an unknown field", R"({"objects": [{"name": "K", "prefab": "Kitten", "overrides": [{"type": "Sample", "fields": {"sped": 1}}]}]})",
         "scenes/Test.json: K: Sample: unknown field \"sped\""},
        {"override of the wrong kind", R"({"objects": [{"name": "K", "prefab": "Kitten", "overrides": [{"object": "Tail/Tip", "type": "Sample", "fields": {"lives": "many"}}]}]})",
         "scenes/Test.json: K/Tail/Tip: Sample.lives: expected an integer, found the text \"many\""},
        {"override with a bad flag", R"({"objects": [{"name": "K", "prefab": "Kitten", "overrides": [{"type": "Sample", "enabled": "no"}]}]})",
         "scenes/Test.json: K: Sample: \"enabled\" must be true or false"},
        {"override naming a missing prefab", R"({"objects": [{"name": "K", "prefab": "Kitten", "overrides": [{"type": "Sample", "fields": {"spawn": "Nope"}}]}]})",
         "scenes/Test.json: K: Sample.spawn: prefabs/Nope.json: cannot be read"},
        {"override with a dangling reference", R"({"objects": [{"name": "K", "prefab": "Kitten", "overrides": [{"type": "Sample", "fields": {"friendObject": "@Bowl"}}]}]})",
         "scenes/Test.json: K: Sample.friendObject: reference \"@Bowl\" names no object in this file"},
    };
    for (const Case& c : cases) {
        auto b = BuildText(c.text);
        EXPECT_FALSE(b->ok) << c.what;
        // This must hold before errors[0] is read below. Being an ASSERT, it ends the whole test
        // and skips the remaining cases.
        ASSERT_FALSE(b->errors.empty()) << c.what;
        EXPECT_NE(b->errors[0].find(c.message), std::string::npos) << c.what << "\n  got: " << b->errors[0];
        // Nothing of a refused file stays loaded.
        if (b->scene) { EXPECT_TRUE(b->scene->Objects().empty()) << c.what; }
    }
}

TEST(SceneFile, APrefabHoldingCopiesOfItselfStopsAtTheObjectLimit) {
    // Ten copies of itself at each level: the nesting limit alone would let it grow to 10^8 objects.
    auto b = BuildText(R"({"objects": [{"name": "A", "prefab": "Litter"}]})");
    EXPECT_FALSE(b->ok);
    bool limited = false;
    // The whole list is searched because the limit message need not be the first error.
    for (const std::string& e : b->errors) limited = limited || e.find("the file expands to more than 100000 objects") != std::string::npos;
    EXPECT_TRUE(limited) << ::testing::PrintToString(b->errors);
    EXPECT_TRUE(b->scene->Objects().empty());
}

// A reference inside a prefab has to be resolved anew for each copy, whether the copy comes from a
// scene file or from Instantiate. Otherwise two kittens would share one Tail.
TEST(SceneFile, PrefabsKeepTheirOwnReferencesAndCanBeCopiedAtRunTime) {
    World world;
    // The manager works on the world it is given, so the world is declared first and is destroyed
    // last.
    engine::SceneManager scenes(world, engine::ContentPaths(PURRVALE_TEST_DATA "/content"));
    engine::Scene* scene = scenes.LoadScene("WithPrefabs");
    ASSERT_TRUE(scene);
    GameObject* first = world.Find("Pets/Kitty");
    GameObject* second = world.Find("Pets/Other");
    ASSERT_TRUE(first && second);
    auto* s1 = first->GetComponent<Sample>();
    auto* s2 = second->GetComponent<Sample>();
    EXPECT_EQ(s1->friendObject.Get(), world.Find("Pets/Kitty/Tail")) << "a prefab's reference points into its own copy";
    EXPECT_EQ(s2->friendObject.Get(), world.Find("Pets/Other/Tail"));
    EXPECT_NEAR(second->GetNode().Position().x, 5.0f, 1e-5f);
    EXPECT_EQ(world.Find("Pets/Watcher")->GetComponent<Sample>()->friendObject.Get(), world.Find("Pets/Other/Tail"))
        << "the scene refers into a prefab copy by its path in the scene";

    // Half a turn about Y makes the copy face -Z, which the forward check below relies on.
    GameObject* copy = scenes.Instantiate("Kitten", {0, 0, 7}, engine::Mathf::Euler(0, 180, 0), first);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Parent(), first);
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_NEAR(copy->GetNode().Position().z, 7.0f, 1e-5f);
    EXPECT_NEAR(copy->GetNode().Forward().z, -1.0f, 1e-5f);
    // Tail is looked up from the copy's own node, because its parent is a Kitten too and has a
    // Tail of its own.
    EXPECT_EQ(copy->GetComponent<Sample>()->friendObject.Get(), &copy->GetNode().Find("Tail")->GetGameObject());
    // The quaternion is written with w first, so {1, 0, 0, 0} is no rotation. A prefab that cannot
    // be read gives null.
    EXPECT_EQ(scenes.Instantiate("NoSuchPrefab", {}, {1, 0, 0, 0}), nullptr);
}

// Two kinds of path meet in an override. "object" is relative to the copy, and leaving it out
// means the copy's root, while references starting with "@" are full paths in the scene. That is
// why "Tail/Tip" and "@Pets/Kitty/Tail/Tip" name the same object here.
TEST(SceneFile, ASceneSetsFieldsOfItsOwnPrefabCopyOnly) {
    auto b = BuildText(R"({"objects": [
      {"name": "Pets", "children": [
        {"name": "Kitty", "prefab": "Kitten", "overrides": [
           {"type": "Sample", "fields": {"speed": 7, "friendObject": "@Pets/Bowl", "flock": ["@Pets/Other/Tail", "@Pets/Kitty/Tail/Tip"]}},
           {"object": "Tail/Tip", "type": "Sample", "enabled": false, "fields": {"label": "white tip"}}]},
        {"name": "Other", "prefab": "Kitten"},
        {"name": "Bowl"}
      ]}
    ]})");
    ASSERT_TRUE(b->ok) << (b->errors.empty() ? "" : b->errors[0]);
    auto* kitty = b->world.Find("Pets/Kitty")->GetComponent<Sample>();
    auto* other = b->world.Find("Pets/Other")->GetComponent<Sample>();
    EXPECT_EQ(kitty->speed, 7.0f);
    EXPECT_EQ(kitty->lives, 3) << "fields the override does not name keep the prefab's values";
    EXPECT_EQ(kitty->friendObject.Get(), b->world.Find("Pets/Bowl")) << "the override's reference wins over the prefab's own";
    ASSERT_EQ(kitty->flock.size(), 2u);
    EXPECT_EQ(kitty->flock[0].Get(), b->world.Find("Pets/Other/Tail")) << "references name objects of the scene";
    EXPECT_EQ(kitty->flock[1].Get(), b->world.Find("Pets/Kitty/Tail/Tip"));
    EXPECT_EQ(b->world.Find("Pets/Kitty/Tail/Tip")->GetComponent<Sample>()->label, "white tip");
    EXPECT_FALSE(b->world.Find("Pets/Kitty/Tail/Tip")->GetComponent<Sample>()->Enabled());

    // Other comes from the same prefab without overrides, so it would show an override that had
    // changed the shared prefab data instead of one copy.
    EXPECT_EQ(other->speed, 1.5f) << "another copy of the same prefab is untouched";
    EXPECT_EQ(other->friendObject.Get(), b->world.Find("Pets/Other/Tail"));
    EXPECT_EQ(b->world.Find("Pets/Other/Tail/Tip")->GetComponent<Sample>()->label, "tip");
    EXPECT_TRUE(b->world.Find("Pets/Other/Tail/Tip")->GetComponent<Sample>()->Enabled());
}

TEST(SceneFile, BackgroundLoadReportsProgressAndActivatesAtTheEnd) {
    World world;
    engine::SceneManager scenes(world, engine::ContentPaths(PURRVALE_TEST_DATA "/content"));
    std::vector<std::string> loaded;
    scenes.Loaded.Connect([&](const std::string& name) { loaded.push_back(name); });
    auto load = scenes.LoadSceneAsync("WithPrefabs");
    // A second load is requested while the first is still pending, and no scene file of that name
    // exists. Its failure must not disturb the first.
    auto second = scenes.LoadSceneAsync("Missing");
    std::vector<float> progress;
    // Loading advances as frames are run; the limit keeps a load that never finishes from hanging
    // the test.
    for (int i = 0; i < 100 && !load->IsDone(); ++i) {
        world.Frame(1.0 / 60);
        progress.push_back(load->Progress());
        if (!load->IsDone()) { EXPECT_EQ(world.Find("Pets"), nullptr) << "nothing is live before activation"; }
    }
    ASSERT_TRUE(load->IsDone());
    EXPECT_FALSE(load->Failed());
    EXPECT_EQ(progress.back(), 1.0f);
    // The comparison is exact, so Progress has to return this very value in at least one frame
    // before it reaches 1.
    EXPECT_TRUE(std::find(progress.begin(), progress.end(), 0.9f) != progress.end());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_NE(world.Find("Pets"), nullptr);
    EXPECT_EQ(world.ActiveScene().Name(), "WithPrefabs");
    // Loaded fires once, for the scene that succeeded; the failed load sends nothing.
    EXPECT_EQ(loaded, std::vector<std::string>{"WithPrefabs"});
    // No further frames are run for the second load, so it must be finished by the time the first
    // one is.
    EXPECT_TRUE(second->IsDone());
    EXPECT_TRUE(second->Failed());

    EXPECT_TRUE(scenes.UnloadScene("WithPrefabs"));
    EXPECT_EQ(world.Find("Pets"), nullptr);
    EXPECT_FALSE(scenes.UnloadScene("Base")) << "the base scene stays";
}

TEST(SceneFile, ValidatorRejectsABadFileAndAcceptsAGoodOne) {
    std::vector<std::string> errors;
    engine::ContentPaths paths(PURRVALE_TEST_DATA "/content");
    // Validation takes a path and needs no world, so it can check a file without creating objects
    // in a running game.
    EXPECT_TRUE(engine::SceneLoader::Validate(paths.Scene("WithPrefabs"), paths, errors));
    // The same list is used again for the bad file, so it must be empty here for the count of one
    // below to mean anything.
    EXPECT_TRUE(errors.empty());
    auto dir = std::filesystem::temp_directory_path() / "purrvale-validate";
    std::filesystem::create_directories(dir);
    // The stream is a temporary and closes at the end of this statement, so the text is on disk
    // before the validator opens it.
    std::ofstream(dir / "Bad.json") << R"({"objects": [{"name": "A", "components": [{"type": "Sample", "fields": {"lives": 1.5}}]}]})";
    EXPECT_FALSE(engine::SceneLoader::Validate(dir / "Bad.json", paths, errors));
    ASSERT_EQ(errors.size(), 1u);
    // Messages carry the file name without its folder, and 1.5 is refused for an integer field
    // instead of being cut to 1.
    EXPECT_EQ(errors[0], "Bad.json: A: Sample.lives: expected an integer, found the number 1.5");
}

TEST(SceneFile, FieldReadersRefuseNumbersTheirTypeCannotHold) {
    // Values made in code reach the readers without the file parser's range check in front of them.
    using Json = nlohmann::json;
    struct Case {
        const char* what;
        // Each reader has a different target type; wrapping it in a function that takes just the
        // context lets one loop run them all.
        std::function<bool(engine::ReadContext&)> read;
    };
    // The values are chosen so that a plain cast would go wrong quietly: 2 to the power 32 cut to
    // 32 bits is 0, which reads as an empty mask or as layer 0, and -1 would set all the bits.
    // 1e300 is a whole number, so a test for fractions alone would let it through.
    const Case cases[] = {
        {"float beyond the float range", [](auto& ctx) { float f; return engine::FieldCodec<float>::Read(Json(1e39), f, ctx); }},
        {"vector element beyond a float", [](auto& ctx) { float v[3]; return engine::codec::ReadFloats(Json::array({0, -1e39, 0}), v, 3, ctx); }},
        {"int from a huge whole double", [](auto& ctx) { int i; return engine::FieldCodec<int>::Read(Json(1e300), i, ctx); }},
        {"int beyond 32 bits", [](auto& ctx) { int i; return engine::FieldCodec<int>::Read(Json(int64_t(1) << 32), i, ctx); }},
        {"mask beyond 32 bits", [](auto& ctx) { engine::LayerMask m; return engine::FieldCodec<engine::LayerMask>::Read(Json(uint64_t(1) << 32), m, ctx); }},
        {"negative mask", [](auto& ctx) { engine::LayerMask m; return engine::FieldCodec<engine::LayerMask>::Read(Json(-1), m, ctx); }},
        {"mask layer that wraps to 0", [](auto& ctx) { engine::LayerMask m; return engine::FieldCodec<engine::LayerMask>::Read(Json::array({int64_t(1) << 32}), m, ctx); }},
    };
    for (const Case& c : cases) {
        // A fresh context per case keeps an earlier error from satisfying the check on the
        // message.
        engine::ReadContext ctx;
        EXPECT_FALSE(c.read(ctx)) << c.what;
        EXPECT_FALSE(ctx.Error().empty()) << c.what;
    }
    // The largest values that fit still read.
    engine::ReadContext ctx;
    // The largest float is about 3.403e38, so 3.4e38 just fits, where 1e39 above did not.
    float f = 0;
    EXPECT_TRUE(engine::FieldCodec<float>::Read(Json(3.4e38), f, ctx));
    // 4294967295 is 2 to the power 32 minus 1, a mask with all 32 layers set, and it must arrive
    // unchanged.
    engine::LayerMask m;
    EXPECT_TRUE(engine::FieldCodec<engine::LayerMask>::Read(Json(4294967295u), m, ctx));
    EXPECT_EQ(m.value, 4294967295u);
}
