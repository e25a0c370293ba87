#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/physics/physics_support.hpp"

using physics_test::Frame;
using physics_test::Scene;
using platform::ProjectileEffect;
using platform::Vec3;
using Calls = std::vector<std::string>;

namespace {

// A shot template "LightningBall" with the given effect fields, an impact template "Spark",
// and the objects given.
std::string shots_scene(const std::string& effect_fields, const std::string& objects) {
    std::string text = R"({"templates":[
      {"name":"LightningBall","components":[
        {"type":"Collider","shape":"sphere","radius":0.1,"layer":"player_shot"},
        {"type":"ProjectileEffect","impact":"Spark")";
    if (!effect_fields.empty()) text.append(",").append(effect_fields);
    text.append(R"(}]},
      {"name":"Spark","components":[{"type":"LifecycleProbe","tag":"spark"}]}],
      "objects":[)");
    return text.append(objects).append("]}");
}

platform::Object& fire(Scene& s, Vec3 from, Vec3 direction) {
    platform::Object& shot = s.engine().spawn(*s.engine().find_template("LightningBall"), from);
    shot.get_component<ProjectileEffect>()->set_move_vector(direction);
    return shot;
}

TEST(ProjectileEffect, FliesAlongItsVectorAndEndsWithItsLifetime) {
    Scene s(shots_scene(R"("speed":4,"lifetime":1)", ""), 0.25f);
    fire(s, Vec3(0, 1, 0), Vec3(1, 0, 0));
    for (int frame = 1; frame <= 3; ++frame) {
        s.step();
        ASSERT_TRUE(s.has("LightningBall(Clone)")) << "frame " << frame;
        EXPECT_EQ(s.object("LightningBall(Clone)").world_position(), Vec3(frame * 1.0f, 1, 0));
    }
    EXPECT_FALSE(s.has("Spark(Clone)"));
    // Its age reaches 1 s in the fourth update: it ends where it stands, with its impact.
    s.step();
    EXPECT_FALSE(s.has("LightningBall(Clone)"));
    ASSERT_TRUE(s.has("Spark(Clone)"));
    EXPECT_EQ(s.object("Spark(Clone)").world_position(), Vec3(3, 1, 0));
}

TEST(ProjectileEffect, StopsOnATargetAfterTheTargetHeardOfItInTheSameFrame) {
    Scene s(shots_scene(R"("speed":36,"stopped_by":["enemy"])",
                        R"({"name":"Enemy","position":[3,1,0],"components":[
                             {"type":"Collider","shape":"capsule","radius":0.4,"height":1.8,"layer":"enemy"},
                             {"type":"LifecycleProbe","tag":"enemy"}]},
                           {"name":"Behind","position":[3.6,1,0],"components":[
                             {"type":"Collider","shape":"box","size":[0.2,2,2],"layer":"enemy"},
                             {"type":"LifecycleProbe","tag":"behind"}]})"));
    fire(s, Vec3(0, 1, 0), Vec3(1, 0, 0));
    int frame = 0;
    Frame f;
    while (f.calls.empty() && frame < 30) {
        ++frame;
        ASSERT_TRUE(s.has("LightningBall(Clone)")) << "gone before it hit, frame " << frame;
        f = s.step();
    }
    // 0.6 units a frame: the shot's front reaches the enemy's side (x = 2.6) in frame 5, in
    // which the frame carries the shot on to x = 3.
    EXPECT_EQ(frame, 5);
    EXPECT_EQ(f.calls, Calls{"enemy:collision:LightningBall(Clone)"});
    EXPECT_FALSE(s.has("LightningBall(Clone)"));
    // The impact appears where the shot first touched, not where the frame left it.
    ASSERT_TRUE(s.has("Spark(Clone)"));
    EXPECT_NEAR(s.object("Spark(Clone)").world_position().x, 3.0f - 0.4f - 0.1f, 1e-3f);
    // The box behind never hears of it.
    EXPECT_EQ(s.run(10), Calls{});
}

// An enemy in the line of fire at x = 2, then a wall of `wall_layer` at x = 5.
std::string enemy_then_wall(const std::string& wall_layer) {
    return R"({"name":"Enemy","position":[2,1,0],"components":[
                {"type":"Collider","shape":"sphere","radius":0.4,"layer":"enemy"},
                {"type":"LifecycleProbe","tag":"enemy"}]},
              {"name":"Wall","position":[5,1,0],"components":[
                {"type":"Collider","shape":"box","size":[0.5,4,4],"layer":")" +
           wall_layer + R"("},
                {"type":"LifecycleProbe","tag":"wall"}]})";
}

TEST(ProjectileEffect, FliesOnThroughLayersThatDoNotStopIt) {
    Scene s(shots_scene(R"("speed":30,"stopped_by":["ground"])", enemy_then_wall("ground")));
    fire(s, Vec3(0, 1, 0), Vec3(1, 0, 0));
    const Calls calls = s.run(20);
    EXPECT_EQ(calls, (Calls{"enemy:collision:LightningBall(Clone)",
                            "wall:collision:LightningBall(Clone)"}));
    EXPECT_FALSE(s.has("LightningBall(Clone)"));
}

// 60 units per second at 60 frames per second: one unit per frame against 0.3 units of
// target, wherever the target stands between two of the shot's frame positions.
TEST(ProjectileEffect, AFastShotDoesNotPassThroughAThinTarget) {
    for (float offset : {0.2f, 0.35f, 0.5f, 0.65f, 0.8f}) {
        SCOPED_TRACE("target centre at 4 + " + std::to_string(offset));
        const std::string x = std::to_string(4.0f + offset);
        Scene s(shots_scene(R"("speed":60,"stopped_by":["enemy"])",
                            R"({"name":"Target","position":[)" + x + R"(,1,0],"components":[
                                 {"type":"Collider","shape":"box","size":[0.3,2,2],"layer":"enemy"},
                                 {"type":"LifecycleProbe","tag":"target"}]})"));
        fire(s, Vec3(0, 1, 0), Vec3(1, 0, 0));
        EXPECT_EQ(s.run(10), Calls{"target:collision:LightningBall(Clone)"});
        EXPECT_FALSE(s.has("LightningBall(Clone)"));
    }
}

TEST(ProjectileEffect, EveryShotOfATemplateIsStoppedByTheTemplatesLayers) {
    const struct {
        const char* stopped_by;
        std::vector<std::string> layers;  // in the layer table's order
        Calls calls;                      // of the first of them
        bool through;                     // it reaches the far wall
    } cases[] = {
        {R"(["barrier","enemy"])",
         {"enemy", "barrier"},
         {"enemy:collision:LightningBall(Clone)"},
         false},
        {R"(["barrier"])",
         {"barrier"},
         {"enemy:collision:LightningBall(Clone)", "wall:collision:LightningBall(Clone)"},
         false},
        {R"([])",
         {},
         {"enemy:collision:LightningBall(Clone)", "wall:collision:LightningBall(Clone)"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stopped_by);
        Scene s(
            shots_scene(std::string(R"("speed":30,"lifetime":0.5,"stopped_by":)") + c.stopped_by,
                        enemy_then_wall("barrier")));
        // Shots spawned one after another, the first ones gone before the last ones fly.
        for (int shot = 0; shot < 3; ++shot) {
            SCOPED_TRACE("shot " + std::to_string(shot));
            platform::Object& o = fire(s, Vec3(0, 1, 0), Vec3(1, 0, 0));
            EXPECT_EQ(o.get_component<ProjectileEffect>()->stopped_by(), c.layers);
            const Calls calls = s.run(40);
            EXPECT_EQ(calls, c.calls);
            EXPECT_FALSE(s.has("LightningBall(Clone)"));
            // The spark of one that flew on past the wall appears where its lifetime ended.
            ASSERT_TRUE(s.has("Spark(Clone)"));
            EXPECT_EQ(s.object("Spark(Clone)").world_position().x > 5.0f, c.through);
            s.engine().remove(s.object("Spark(Clone)"));
        }
    }
}

TEST(ProjectileEffect, AShotUnderAMovedTurnedAndScaledParentFliesAlongItsVectorInTheWorld) {
    Scene s(R"({"objects":[{"name":"Launcher","position":[10,2,0],"rotation":[0,90,0],
                 "scale":[2,2,2],"components":[],"children":[{"name":"Tracer","position":[0,1,0],
                 "components":[{"type":"ProjectileEffect","speed":4,"lifetime":10}]}]}]})",
            0.25f);
    platform::Object& shot = s.object("Tracer");
    shot.get_component<ProjectileEffect>()->set_move_vector(Vec3(1, 0, 0));
    const Vec3 start = shot.world_position();
    for (int frame = 1; frame <= 3; ++frame) {
        s.step();
        const Vec3 at = shot.world_position();
        EXPECT_NEAR(at.x, start.x + static_cast<float>(frame), 1e-4f) << "frame " << frame;
        EXPECT_NEAR(at.y, start.y, 1e-4f) << "frame " << frame;
        EXPECT_NEAR(at.z, start.z, 1e-4f) << "frame " << frame;
    }
    // It stays the parent's child: what it keeps is its place in the parent's space.
    EXPECT_NE(shot.local_position(), shot.world_position());
}

TEST(ProjectileEffect, AShotWithoutAColliderOnlyFlies) {
    Scene s(R"({"templates":[{"name":"Tracer","components":[
                 {"type":"ProjectileEffect","speed":60,"lifetime":0.5,"stopped_by":["enemy"]}]}],
               "objects":[{"name":"Target","position":[2,0,0],"components":[
                 {"type":"Collider","shape":"box","size":[1,2,2],"layer":"enemy"},
                 {"type":"LifecycleProbe","tag":"target"}]}]})");
    platform::Object& shot = s.engine().spawn(*s.engine().find_template("Tracer"), Vec3(0.0f));
    shot.get_component<ProjectileEffect>()->set_move_vector(Vec3(1, 0, 0));
    EXPECT_EQ(s.run(40), Calls{});
    EXPECT_FALSE(s.has("Tracer(Clone)"));
}

}  // namespace
