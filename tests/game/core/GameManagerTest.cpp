/*
 * Checks how the game manager broadcasts ticks, runs initialisers, switches characters and is
 * found as the single instance. Each test builds a small world by hand, adds its components,
 * activates the scene and then steps frames of a fixed length. Two helper components register
 * themselves in the manager's handler lists and record what reaches them. They look the manager up
 * through its static instance, so one has to exist before they are enabled.
 */
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/camera/CameraManager.h"
#include "game/character/ControllerInputManager.h"
#include "game/core/GameManager.h"
#include "game/core/UpdateOptimizer.h"
#include "engine/core/Mathf.h"
#include <gtest/gtest.h>

using engine::GameObject;
using engine::World;
using game::GameManager;

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A tickable component following the registration contract, counting its ticks.
class Ticker : public engine::Component, public game::IUpdateOptimizer {
public:
    int ticks = 0;
    // Called after the count has gone up, so a hook that sees ticks == 1 is running in the first
    // tick.
    std::function<void(Ticker&)> onTick;
    void OnEnable() override { AddUpdate(); }
    void OnDisable() override { RemoveUpdate(); }
    // Bind builds a new handler on every call. Removal works because handlers for the same method
    // and object compare equal, so none has to be stored.
    void AddUpdate() override { GameManager::Instance()->m_TickUpdate.Add(game::HandlerList::Bind<&Ticker::TickUpdate>(this)); }
    void RemoveUpdate() override {
        // With no manager left there is no list to leave, so a null instance simply ends the call.
        if (GameManager* gm = GameManager::Instance()) gm->m_TickUpdate.Remove(game::HandlerList::Bind<&Ticker::TickUpdate>(this));
    }
    void TickUpdate() override {
        ++ticks;
        if (onTick) onTick(*this);
    }
};

// A manager following the initialisation contract, noting what it saw when initialised.
class InitProbe : public engine::Component {
public:
    // Awake reads this flag, so it must be changed before the scene is activated; later changes
    // come too late to avoid the registration.
    bool InitFromGameManager = true;
    int inits = 0;
    int frameRateSeen = 0;
    bool controllerSeen = false;
    void Awake() override {
        if (InitFromGameManager) GameManager::Instance()->m_InitAllBehavior.Add(game::HandlerList::Bind<&InitProbe::Init>(this));
    }
    void Start() override {
        // The component that did not register initialises itself here, so that exactly one of the
        // two routes leads to Init.
        if (!InitFromGameManager) Init();
    }
    void Init() {
        // The fields keep a snapshot of this moment. Had Init run before the frame rate or the
        // controller was set, they would show it even though both are in place later.
        ++inits;
        frameRateSeen = GetWorld().GetClock().TargetFrameRate();
        controllerSeen = GameManager::Instance()->Controller.Get() != nullptr;
    }
};

// Members are initialised in the order they are declared, so the world must stay first and each
// object must come before the component added to it. Destruction runs in reverse and takes the
// world down last.
struct House {
    World world;
    engine::Scene& scene = world.CreateScene("House");
    GameObject& managerObject = scene.CreateObject("GameManager");
    GameManager& manager = managerObject.AddComponent<GameManager>();
    GameObject& cameraObject = scene.CreateObject("Cameras");
    game::CameraManager& cameras = cameraObject.AddComponent<game::CameraManager>();
    std::vector<GameObject*> cats;

    explicit House(int characters = 3) {
        for (int i = 0; i < characters; ++i) {
            GameObject& cat = scene.CreateObject("Cat" + std::to_string(i));
            // The roster and the cats vector are filled together, so one index means the same cat
            // in both.
            manager.AllPlayers.emplace_back(&cat.AddComponent<engine::Animator>());
            cat.AddComponent<game::ControllerInputManager>();
            cats.push_back(&cat);
        }
        // With zero characters there is no first entry to take, and the current player stays
        // unset.
        if (!cats.empty()) manager.CurrentPlayer = manager.AllPlayers[0];
    }
    game::ControllerInputManager& Reader(int i) { return *cats[static_cast<size_t>(i)]->GetComponent<game::ControllerInputManager>(); }
};

} // namespace

TEST(GameManager, TickerEnabledDisabledAndEnabledAgainTicksOncePerFrame) {
    House house;
    Ticker& t = house.scene.CreateObject("T").AddComponent<Ticker>();
    house.world.Activate(house.scene);
    house.world.Frame(kFrame);
    EXPECT_EQ(t.ticks, 1);
    // Taken while the ticker is registered, so the comparison at the end would reveal a second
    // entry left by enabling it again.
    const size_t registered = house.manager.m_TickUpdate.Count();
    t.SetEnabled(false);
    house.world.Frame(kFrame);
    EXPECT_EQ(t.ticks, 1) << "a disabled ticker is not in the list";
    t.SetEnabled(true);
    house.world.Frame(kFrame);
    EXPECT_EQ(t.ticks, 2);
    EXPECT_EQ(house.manager.m_TickUpdate.Count(), registered) << "registered again exactly once";
}

TEST(GameManager, BroadcastWalksTheListAsItWasWhenItBegan) {
    House house;
    GameObject& holder = house.scene.CreateObject("Holder");
    Ticker& self = holder.AddComponent<Ticker>();
    Ticker& adder = holder.AddComponent<Ticker>();
    Ticker* added = nullptr;
    house.world.Activate(house.scene);
    // The entry is removed while the list is being walked, which must neither disturb the running
    // call nor make the adder behind it be skipped.
    self.onTick = [&](Ticker& t) { if (t.ticks == 1) t.RemoveUpdate(); };
    adder.onTick = [&](Ticker& t) {
        // The scene is already active, so the new ticker enables and registers itself in the
        // middle of the broadcast.
        if (t.ticks == 1) added = &house.scene.CreateObject("Late").AddComponent<Ticker>();
    };
    house.world.Frame(kFrame);
    EXPECT_EQ(self.ticks, 1) << "removing itself still finishes this call";
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->ticks, 0) << "an entry added during the broadcast waits for the next one";
    house.world.Frame(kFrame);
    // Now the removal shows: the count stays at 1, while the late ticker gets its first call.
    EXPECT_EQ(self.ticks, 1);
    EXPECT_EQ(added->ticks, 1);
}

TEST(GameManager, HandlerListAddsDuplicatesAndRemovesTheLastEqualEntry) {
    House house(0);
    house.world.Activate(house.scene);
    Ticker& a = house.scene.CreateObject("A").AddComponent<Ticker>();
    Ticker& b = house.scene.CreateObject("B").AddComponent<Ticker>();
    a.SetEnabled(false); // out of the manager's list: this test drives a list of its own
    b.SetEnabled(false);
    game::HandlerList list;
    const auto ha = game::HandlerList::Bind<&Ticker::TickUpdate>(&a);
    const auto hb = game::HandlerList::Bind<&Ticker::TickUpdate>(&b);
    list.Add(ha);
    list.Add(hb);
    list.Add(ha); // a second entry for the same pair
    EXPECT_EQ(list.Count(), 3u);
    std::vector<char> order;
    a.onTick = [&](Ticker&) { order.push_back('a'); };
    b.onTick = [&](Ticker&) { order.push_back('b'); };
    list.Invoke();
    EXPECT_EQ(order, (std::vector<char>{'a', 'b', 'a'})) << "first added, first called";
    // The list goes from a, b, a to a, b. Removing the first equal entry would leave b, a, which
    // the order check below tells apart.
    list.Remove(ha); // the last equal entry goes
    order.clear();
    list.Invoke();
    EXPECT_EQ(order, (std::vector<char>{'a', 'b'}));
    // Takes out the remaining a, so only b is left for the final count.
    list.Remove(ha);
    list.Remove(ha); // not present: nothing happens
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_TRUE(list.Contains(hb));
}

TEST(GameManager, InitialisationRunsOnceAfterFrameRateAndController) {
    House house;
    InitProbe& viaManager = house.scene.CreateObject("M1").AddComponent<InitProbe>();
    GameObject& own = house.scene.CreateObject("M2");
    InitProbe& byItself = own.AddComponent<InitProbe>();
    byItself.InitFromGameManager = false;
    house.world.Activate(house.scene);
    house.world.Frame(kFrame);
    // The second frame is there to show that neither route initialises again.
    house.world.Frame(kFrame);
    EXPECT_EQ(viaManager.inits, 1);
    EXPECT_EQ(viaManager.frameRateSeen, 60);
    EXPECT_TRUE(viaManager.controllerSeen);
    EXPECT_EQ(byItself.inits, 1);
    // Running the list does not empty it: the handler is still registered after it has been
    // called.
    EXPECT_TRUE(house.manager.m_InitAllBehavior.Contains(game::HandlerList::Bind<&InitProbe::Init>(&viaManager)));
    EXPECT_FALSE(house.manager.m_InitAllBehavior.Contains(game::HandlerList::Bind<&InitProbe::Init>(&byItself)))
        << "only the manager that asked for it";
}

// A valid index must move everything together: active objects, control flags, current player,
// reader and camera target. An index outside the roster matches no cat, so all are switched off,
// yet the current references stay on the last valid choice.
TEST(GameManager, ChangeCharacterActivatesOnlyTheChosenOne) {
    House house;
    house.world.Activate(house.scene);
    house.world.Frame(kFrame);
    house.manager.ChangeCharacter(1);
    EXPECT_FALSE(house.cats[0]->ActiveSelf());
    EXPECT_FALSE(house.Reader(0).CanControl);
    EXPECT_TRUE(house.cats[1]->ActiveSelf());
    EXPECT_TRUE(house.Reader(1).CanControl);
    EXPECT_EQ(house.manager.CurrentPlayer.Get(), house.cats[1]->GetComponent<engine::Animator>());
    EXPECT_EQ(house.manager.Controller.Get(), &house.Reader(1));
    EXPECT_EQ(house.cameras.TargetIndex(), 1);
    EXPECT_FALSE(house.cats[2]->ActiveSelf());
    EXPECT_FALSE(house.Reader(2).CanControl);

    house.manager.ChangeCharacter(7); // outside the roster
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(house.cats[static_cast<size_t>(i)]->ActiveSelf());
        EXPECT_FALSE(house.Reader(i).CanControl);
    }
    EXPECT_EQ(house.manager.Controller.Get(), &house.Reader(1)) << "current player and reader stay";
}

TEST(GameManager, ServicesForEventLists) {
    House house;
    house.world.Activate(house.scene);
    house.world.Frame(kFrame);
    house.manager.SetControlls(false);
    EXPECT_FALSE(house.Reader(0).CanControl);
    house.manager.SetControlls(true);
    EXPECT_TRUE(house.Reader(0).CanControl);

    GameObject& spot = house.scene.CreateObject("Spot");
    // A yaw of 90 degrees turns forward from +z to +x, so a forward x of 1 below shows that the
    // rotation was copied along with the position.
    spot.GetNode().SetPositionAndRotation({3, 0, 4}, engine::Mathf::Euler(0, 90, 0));
    house.manager.SetPlayerPosition(&spot.GetNode());
    EXPECT_NEAR(glm::distance(house.cats[0]->GetNode().Position(), glm::vec3(3, 0, 4)), 0.0f, 1e-5f);
    EXPECT_NEAR(house.cats[0]->GetNode().Forward().x, 1.0f, 1e-5f);

    house.manager.TimeScale(0.0f);
    EXPECT_EQ(house.world.GetClock().TimeScale(), 0.0f);
    // Emptying the history first ensures that the message found afterwards comes from this call.
    engine::Log::ClearHistory();
    house.manager.ReportAnalytic("Kitchen Activity Start");
    EXPECT_TRUE(engine::Log::Contains("Kitchen Activity Start"));
}

TEST(GameManager, FirstManagerStaysTheInstanceAndSearchFindsOneAfterDestruction) {
    House house;
    // Created after the house's own manager but before activation, so both are present when the
    // scene starts and the first must win.
    GameManager& second = house.scene.CreateObject("Second").AddComponent<GameManager>();
    house.world.Activate(house.scene);
    EXPECT_EQ(GameManager::Instance(), &house.manager);
    // From here on house.manager refers to a destroyed component and must not be used. A frame
    // passes before the lookup, so the test does not say whether the instance changes at once.
    house.world.Destroy(&house.managerObject);
    house.world.Frame(kFrame);
    EXPECT_EQ(GameManager::Instance(), &second);
}
