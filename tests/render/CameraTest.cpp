/*
 * Checks how a camera turns world points into screen pixels and back, how layers limit its drawing
 * distance, and how a world finds its main camera. Screen points count pixels from the lower left
 * corner and carry the distance ahead in z, so a result of WorldToScreenPoint can go straight back
 * into ScreenToWorldPoint or ScreenPointToRay. The rig supplies a posed camera for the geometry
 * and culling tests; the main camera test builds its own worlds, since there the tag, the enabled
 * state and the active state decide.
 */
#include "engine/core/Mathf.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include <glm/gtx/string_cast.hpp>
#include <gtest/gtest.h>

using engine::Camera;
using engine::GameObject;
using engine::World;

namespace {

// Windowless: the conversions use the default 1920 x 1080 screen.
struct CameraRig {
    // The order of these three members matters: the object is created in the world and the camera
    // on the object, and members are initialized in declaration order.
    World world;
    GameObject& object;
    Camera& camera;
    explicit CameraRig(const glm::vec3& position = glm::vec3(0.0f), const glm::vec3& euler = glm::vec3(0.0f))
        : object(world.BaseScene().CreateObject("Camera")), camera(object.AddComponent<Camera>()) {
        object.GetNode().SetPosition(position);
        object.GetNode().SetEulerAngles(euler);
    }
};

} // namespace

TEST(Camera, WorldToScreenFollowsTheLeftHandedAxes) {
    CameraRig rig;
    struct Case {
        const char* what;
        glm::vec3 world;
        int sideX, sideY; // -1 left/below the centre, 0 on it, 1 right/above
    };
    const Case cases[] = {
        {"ahead", {0, 0, 10}, 0, 0},   {"right", {3, 0, 10}, 1, 0},      {"left", {-3, 0, 10}, -1, 0},
        {"above", {0, 3, 10}, 0, 1},   {"below", {0, -3, 10}, 0, -1},    {"up and right", {2, 2, 5}, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glm::vec3 s = rig.camera.WorldToScreenPoint(c.world);
        // Reduces a pixel position to -1, 0 or 1, counting anything within half a pixel of the
        // centre as on it. For {3, 0, 10} the scale is 540 / tan(30°), about 935 pixels, and 935 *
        // 3 / 10 puts x some 281 pixels right of 960, so the side is 1.
        auto side = [](float v, float centre) { return std::abs(v - centre) < 0.5f ? 0 : (v > centre ? 1 : -1); };
        EXPECT_EQ(side(s.x, 960.0f), c.sideX) << glm::to_string(s);
        EXPECT_EQ(side(s.y, 540.0f), c.sideY) << glm::to_string(s);
        // The depth along the view axis, not the length of the line to the point: {3, 0, 10} gives
        // 10, not 10.44. It equals the world z only because this rig sits unturned at the origin.
        EXPECT_FLOAT_EQ(s.z, c.world.z) << "z is the distance ahead";
    }
    // 60 degrees of vertical view: a point at the top edge of the view lands on the top row.
    const float top = std::tan(glm::radians(30.0f)) * 10.0f;
    EXPECT_NEAR(rig.camera.WorldToScreenPoint({0, top, 10}).y, 1080.0f, 0.01f);
    EXPECT_LT(rig.camera.WorldToScreenPoint({0, 0, -10}).z, 0.0f) << "behind the camera";
}

TEST(Camera, TurnedCameraSeesAlongItsForward) {
    CameraRig rig({1, 2, 3}, {0, 90, 0}); // yawed right: looks along +X
    // The camera's position plus 10 along +X, so it must land on the centre of the screen at depth
    // 10.
    const glm::vec3 s = rig.camera.WorldToScreenPoint({11, 2, 3});
    EXPECT_NEAR(s.x, 960.0f, 0.01f);
    EXPECT_NEAR(s.y, 540.0f, 0.01f);
    EXPECT_NEAR(s.z, 10.0f, 1e-4f);
    // Its right is the world's -Z.
    EXPECT_GT(rig.camera.WorldToScreenPoint({11, 2, 0}).x, 960.0f);
}

TEST(Camera, ScreenPointsAndRaysGoBackToTheWorldPointsTheyCameFrom) {
    // Turned about all three axes and moved off the origin, so a wrong sign or rotation order
    // cannot go unnoticed as it might in a straight view.
    CameraRig rig({-2, 3, -6}, {15, 20, 5});
    const glm::vec3 points[] = {{0, 0, 0}, {1, 2, 3}, {-4, 1, 8}, {3, -1, 20}};
    for (const glm::vec3& p : points) {
        SCOPED_TRACE(glm::to_string(p));
        const glm::vec3 s = rig.camera.WorldToScreenPoint(p);
        // The points must lie ahead of the camera for the ray check to make sense, since the ray
        // only runs forward. A changed pose that puts one behind stops the test here.
        ASSERT_GT(s.z, 0.0f);
        const glm::vec3 back = rig.camera.ScreenToWorldPoint(s);
        EXPECT_LT(glm::length(back - p), 1e-3f) << glm::to_string(back);
        const engine::Ray ray = rig.camera.ScreenPointToRay(s);
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        const glm::vec3 toPoint = glm::normalize(p - ray.origin);
        // Both vectors have length 1, so the dot product is the cosine of the angle between them;
        // this bound allows about 0.08 degrees.
        EXPECT_GT(glm::dot(toPoint, ray.direction), 0.999999f) << "the ray passes through the point";
        // It starts on the near plane.
        EXPECT_NEAR(glm::dot(ray.origin - rig.object.GetNode().Position(), rig.object.GetNode().Forward()),
                    rig.camera.nearClipPlane, 1e-4f);
    }
}

TEST(Camera, LayerCullDistancesDefaultToTheFarPlane) {
    CameraRig rig;
    rig.camera.farClipPlane = 500.0f;
    EXPECT_FLOAT_EQ(rig.camera.CullDistance(11), 500.0f);
    // One entry per layer, 32 in all, zeroed so that a layer not set here keeps the far plane. A
    // set distance can only shorten the view: 35 stays 35, while 900 is held to 500. Layer 40 lies
    // past the array and must be answered without reading it.
    float distances[32] = {};
    distances[11] = 35.0f;
    distances[12] = 900.0f;
    rig.camera.SetLayerCullDistances(distances);
    EXPECT_FLOAT_EQ(rig.camera.CullDistance(11), 35.0f);
    EXPECT_FLOAT_EQ(rig.camera.CullDistance(0), 500.0f) << "0 means the far plane";
    EXPECT_FLOAT_EQ(rig.camera.CullDistance(12), 500.0f) << "nothing beyond the far plane is drawn anyway";
    EXPECT_FLOAT_EQ(rig.camera.CullDistance(40), 500.0f) << "no such layer";
}

TEST(Camera, MainIsTheEnabledCameraTaggedMainCamera) {
    World world;
    EXPECT_EQ(Camera::Main(world), nullptr);
    GameObject& plain = world.BaseScene().CreateObject("Plain");
    plain.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), nullptr);
    GameObject& main = world.BaseScene().CreateObject("Main");
    main.SetTag("MainCamera");
    Camera& camera = main.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), &camera);
    // A world with no camera of its own, asked while the first one has a valid main camera: the
    // search must not go beyond the world it is given.
    World other;
    EXPECT_EQ(Camera::Main(other), nullptr) << "another world's camera is not this one's";
    camera.SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), nullptr);
    camera.SetEnabled(true);
    main.SetActive(false);
    EXPECT_EQ(Camera::Main(world), nullptr);
    main.SetActive(true);
    EXPECT_EQ(Camera::Main(world), &camera);
    // Unlike Main, this does not ask for the tag, so the plain camera is counted as well. Both
    // cameras are enabled and active again at this point.
    std::vector<Camera*> all;
    Camera::AllCameras(world, all);
    EXPECT_EQ(all.size(), 2u);
}
