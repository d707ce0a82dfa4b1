// Props that travel: the looping mover that snaps back to its start, and the waypoint glider, run
// by real frames.
#include "game/props/Move.h"
#include "game/props/PropMovementScript.h"
#include "engine/core/Log.h"
#include "engine/core/Mathf.h"
#include "tests/game/props/PropsTestWorld.h"
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using props_test::PropsWorld;
namespace Mathf = engine::Mathf;

TEST(PropMovementScript, TravelsToItsTargetAndJumpsBackToItsStartOnArrivalOverAndOver) {
    PropsWorld w;
    engine::GameObject& curtain = w.Object("Curtain", {1, 0, 0});
    auto& mover = curtain.AddComponent<game::PropMovementScript>();
    mover.isMoving = true;
    mover.targetPosition = {1, 0, 3};
    mover.speed = 1.0f;
    w.Step();
    EXPECT_FLOAT_EQ(mover.TrahsHold, 0.15f) << "a tolerance of 0 is raised";

    // 3 m at 1 m/s: within 0.15 m of the target after about 2.85 s, then back at the start.
    std::vector<double> jumps;
    float lastZ = curtain.GetNode().Position().z;
    while (w.Now() < 9.0) {
        w.Step();
        const glm::vec3 p = curtain.GetNode().Position();
        EXPECT_LT(p.z, 3.0f - 0.15f + 1e-4f) << "it never stands inside the tolerance";
        if (p.z < lastZ) {
            jumps.push_back(w.Now());
            EXPECT_EQ(p, glm::vec3(1, 0, 0)) << "jumps back exactly to where it started";
        }
        lastZ = p.z;
    }
    ASSERT_EQ(jumps.size(), 3u);
    EXPECT_NEAR(jumps[0], 2.85, 0.05);
    EXPECT_NEAR(jumps[1] - jumps[0], 2.85, 0.05);
    EXPECT_NEAR(jumps[2] - jumps[1], 2.85, 0.05);
}

TEST(PropMovementScript, TurningLoopsBackToAStartHeadingClampedTo66) {
    PropsWorld w;
    engine::GameObject& door = w.Object("Door");
    door.GetNode().SetEulerAngles({0, 90, 0});
    auto& mover = door.AddComponent<game::PropMovementScript>();
    mover.isRotating = true;
    mover.targetRotation = {0, 150, 0};
    mover.speedRotation = 1.0f;
    w.Step();
    EXPECT_NEAR(mover.startRotation.y, 66.0f, 1e-3f) << "a start heading of 90 is stored as 66";

    // The Euler vector (0, 90, 0) and the target (0, 150, 0) point the same way: only the length
    // changes, by at most 1 per frame, so the heading grows by a degree a frame until it is within
    // the tolerance and then snaps to 66 (not to the 90 it began at).
    float heading = door.GetNode().EulerAngles().y;
    EXPECT_NEAR(heading, 91.0f, 0.01f);
    bool snapped = false;
    for (int i = 0; i < 80 && !snapped; ++i) {
        w.Step();
        const float now = door.GetNode().EulerAngles().y;
        if (now < heading) {
            snapped = true;
            EXPECT_NEAR(now, 66.0f, 0.01f);
        } else {
            EXPECT_NEAR(now - heading, 1.0f, 0.01f);
        }
        heading = now;
    }
    EXPECT_TRUE(snapped);
    w.Step();
    EXPECT_NEAR(door.GetNode().EulerAngles().y, 67.0f, 0.01f) << "and turns on from there";
}

namespace {

struct Glider {
    PropsWorld w;
    engine::GameObject& vacuum = w.Object("Vacuum");
    game::Move& move = vacuum.AddComponent<game::Move>();

    Glider() {
        vacuum.GetNode().SetPosition({-1, 0, 0}); // short of the first waypoint
        move.points = {{0, 0, 0}, {2, 0, 0}, {2, 0, 3}};
        move.orients = {{0, 0, 0}, {0, 90, 0}, {0, 0, 0}};
        move.accuracy = 0.0025f; // within 5 cm
    }
    float DistanceTo(const glm::vec3& p) const { return glm::distance(vacuum.GetNode().Position(), p); }
};

} // namespace

TEST(Move, GlidesToEachWaypointWithItsOrientationThenBackToTheFirstAndStaysThere) {
    Glider g;
    struct Arrival {
        int index;
        double at;
    };
    std::vector<Arrival> arrivals;
    int last = -1;
    for (int frame = 0; frame < 4000; ++frame) {
        g.w.Step();
        if (g.move.indexp != last) {
            last = g.move.indexp;
            arrivals.push_back({last, g.w.Now()});
            // Switching to a new waypoint means the one before was reached, turned as its entry says
            // (the frame of the switch has already taken 1 % of the next leg).
            if (last > 0) {
                const size_t reached = size_t(last - 1);
                const float nextLeg = glm::distance(g.move.points[reached], g.move.points[size_t(last)]);
                EXPECT_LT(g.DistanceTo(g.move.points[reached]), 0.05f + 0.01f * nextLeg + 1e-3f);
                EXPECT_LT(Mathf::Angle(g.vacuum.GetNode().Rotation(), Mathf::Euler(g.move.orients[reached])), 6.0f)
                    << "turning runs at the same 1 % a frame, so it is nearly done when the position is";
            }
        }
    }
    ASSERT_EQ(arrivals.size(), 3u) << "indices 0, 1, 2 and no more";
    EXPECT_EQ(arrivals[1].index, 1);
    EXPECT_EQ(arrivals[2].index, 2);
    // After the last waypoint it heads for waypoint 0 and, the index staying at 2, keeps it.
    EXPECT_EQ(g.move.indexp, 2);
    EXPECT_EQ(g.move.targetPos, g.move.points[0]);
    EXPECT_LT(g.DistanceTo({0, 0, 0}), 0.01f);
    EXPECT_LT(Mathf::Angle(g.vacuum.GetNode().Rotation(), Mathf::Euler(g.move.orients[0])), 0.5f);
}

TEST(Move, StepsAreOnePercentPerFrameWhateverTheFrameTime) {
    for (const double frame : {1.0 / 60.0, 1.0 / 20.0}) {
        Glider g;
        g.w.frame = frame;
        g.move.points = {{10, 0, 0}};
        g.move.orients = {{0, 0, 0}};
        g.w.Step(10);
        // From x = -1, 11 m short of the waypoint, 1 % of what is left each frame.
        EXPECT_NEAR(g.vacuum.GetNode().Position().x, 10.0f - 11.0f * std::pow(0.99f, 10.0f), 1e-3f) << frame;
    }
}

TEST(Move, AWaypointListItCannotWalkIsReportedAndTheObjectStaysPut) {
    Glider g;
    g.move.orients = {{0, 0, 0}}; // three points, one orientation
    engine::Log::ClearHistory();
    g.w.Step(30);
    EXPECT_EQ(g.vacuum.GetNode().Position(), glm::vec3(-1, 0, 0));
    bool reported = false;
    for (const engine::LogEntry& e : engine::Log::History())
        if (e.level == engine::LogLevel::Error && e.message.find("Move.orients") != std::string::npos &&
            e.context.find("Vacuum") != std::string::npos)
            reported = true;
    EXPECT_TRUE(reported);
}
