/*
 * Opens small scenes from inline JSON, runs a SceneCollector over the engine and inspects the
 * SceneDraw it fills: instances by primitive, camera, light, ground shadows and sprites. Nothing
 * is rendered, so the expected values are plain numbers taken from the JSON. Several tests change
 * the scene or step the engine and then collect again with the same two objects, because the
 * result must follow the scene while trails build up from one collection to the next.
 */
#include "render/scene_draw.hpp"

#include <gtest/gtest.h>

#include "platform/core/ui_text.hpp"
#include "tests/support/fixture.hpp"

namespace render {
namespace {

using testing_support::make_engine;
using testing_support::open_scene_text;

// The instances are kept in one list per primitive, indexed by the enum's value.
std::size_t count(const SceneDraw& d, Primitive p) {
    return d.instances[static_cast<int>(p)].size();
}

TEST(SceneDraw, EachShapeBecomesItsPrimitivesAndHiddenObjectsAreLeftOut) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"Crate","position":[1,2,3],"components":[{"type":"Visual","shape":"box","size":[2,1,1],"color":[1,0,0]}]},
      {"name":"Ball","components":[{"type":"Visual","shape":"sphere"}]},
      {"name":"Post","components":[{"type":"Visual","shape":"capsule","size":[0.5,2,0.5]}]},
      {"name":"Drum","components":[{"type":"Visual","shape":"cylinder"}]},
      {"name":"Floor","components":[{"type":"Visual","shape":"plane","size":[10,1,10]}]},
      {"name":"Hidden","active":false,"components":[{"type":"Visual","shape":"box"}]},
      {"name":"Parent","active":false,"children":[{"name":"Child","components":[{"type":"Visual","shape":"sphere"}]}]}
    ]})");
    SceneCollector collector;
    SceneDraw draw;
    collector.collect(*e, draw);
    EXPECT_EQ(count(draw, Primitive::box), 1u);
    // One from Ball and two from Post. Child is active itself but sits under an inactive parent,
    // so it adds nothing.
    EXPECT_EQ(count(draw, Primitive::sphere), 3u) << "the ball and the capsule's two ends";
    EXPECT_EQ(count(draw, Primitive::cylinder), 2u) << "the drum and the capsule's body";
    EXPECT_EQ(count(draw, Primitive::plane), 1u);

    const Instance& crate = draw.instances[static_cast<int>(Primitive::box)][0];
    // Matrices are stored by columns: column 3 holds the position, and for this unrotated crate
    // [0][0] is the x size.
    EXPECT_EQ(glm::vec3(crate.model[3]), glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(crate.model[0][0], 2.0f);
    // The fourth component is not opacity here: it is 0 for an ordinary object and 1 for one with
    // glow set, as the test of the shots shows.
    EXPECT_EQ(crate.color, glm::vec4(1, 0, 0, 0));

    // The capsule's body is its height less the two half-sphere ends.
    const Instance& body = draw.instances[static_cast<int>(Primitive::cylinder)][0];
    // Height 2 less one diameter of 0.5 leaves 1.5. Post comes before Drum in the scene, so its
    // body is entry 0.
    EXPECT_FLOAT_EQ(body.model[1][1], 1.5f);

    // Showing an object again brings it back.
    e->find_object("Parent")->set_active(true);
    // Collecting into a used SceneDraw replaces its contents. The four spheres are the earlier
    // three plus Child; appending would give seven.
    collector.collect(*e, draw);
    EXPECT_EQ(count(draw, Primitive::sphere), 4u);
}

TEST(SceneDraw, TriggerVolumesAreDrawnOnlyInTheDebugView) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"Switch","components":[{"type":"Collider","shape":"box","trigger":true},
                                      {"type":"Visual","shape":"box","color":[1,0.9,0.2]}]},
      {"name":"Wall","components":[{"type":"Collider","shape":"box"},{"type":"Visual","shape":"sphere"}]},
      {"name":"Camera","components":[{"type":"Collider","shape":"sphere","trigger":true},
                                      {"type":"CameraView","field_of_view":40}]}
    ]})");
    SceneCollector collector;
    SceneDraw draw;
    collector.collect(*e, draw);
    // Switch has a box Visual, yet the trigger Collider on the same object keeps it out of the
    // picture.
    EXPECT_EQ(count(draw, Primitive::box), 0u) << "the trigger's slab";
    EXPECT_EQ(count(draw, Primitive::sphere), 1u) << "a solid collider's visual";
    EXPECT_FLOAT_EQ(draw.camera.field_of_view, 40.0f) << "a camera is still a camera";

    collector.set_show_triggers(true);
    collector.collect(*e, draw);
    // Only Switch is added. Camera has a trigger too but no Visual, and the sphere count stays at
    // one, so its trigger volume gets no shape of its own.
    EXPECT_EQ(count(draw, Primitive::box), 1u);
    EXPECT_EQ(count(draw, Primitive::sphere), 1u);
}

TEST(SceneDraw, CameraLightAndAFigureStandingOnTheGroundWithItsShadow) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"Cam","position":[0,3,-10],"rotation":[0,90,0],"components":[{"type":"CameraView","field_of_view":40,"sky_top":[0,0,1]}]},
      {"name":"Sun","components":[{"type":"SceneLight","direction":[0,-2,0],"ambient":[0.1,0.2,0.3]}]},
      {"name":"Ground","position":[0,-0.5,0],"components":[{"type":"Visual","shape":"box","size":[40,1,6]}]},
      {"name":"Soldier","position":[2,0,0],"components":[{"type":"Visual","shape":"figure","size":[1,1.8,1],"offset":[0,0.9,0]}]},
      {"name":"Flyer","position":[-2,20,0],"components":[{"type":"Visual","shape":"sphere"}]}
    ]})");
    SceneCollector collector;
    SceneDraw draw;
    collector.collect(*e, draw);
    // Cam faces +z before its turn, so 90 degrees about y brings forward to +x. The tolerance
    // covers the rounding of the sine and cosine.
    EXPECT_FLOAT_EQ(draw.camera.field_of_view, 40.0f);
    EXPECT_EQ(draw.camera.position, glm::vec3(0, 3, -10));
    EXPECT_NEAR(draw.camera.forward.x, 1.0f, 1e-5f)
        << "turned 90 degrees about y, it looks along +x";
    EXPECT_EQ(draw.camera.sky_top, glm::vec3(0, 0, 1));
    // The scene gives (0,-2,0) and the collector must deliver it at unit length, (0,-1,0).
    EXPECT_EQ(draw.light.direction, glm::vec3(0, -1, 0));
    EXPECT_EQ(draw.light.ambient, glm::vec3(0.1f, 0.2f, 0.3f));

    // The figure's parts are picked out by place, as instances carry no object name. Being within
    // 1 of x = 2 leaves out the flyer at x = -2, and the height limit leaves out the ground, whose
    // centre is at y = -0.5.
    std::size_t parts = 0;
    float top = -1e9f;
    for (const auto& list : draw.instances)
        for (const auto& i : list)
            if (std::fabs(i.model[3].x - 2.0f) < 1.0f && i.model[3].y > -0.1f) {
                ++parts;
                top = std::max(top, i.model[3].y);
            }
    EXPECT_GT(parts, 15u) << "a figure is many parts";
    EXPECT_GT(top, 1.5f) << "a 1.8 tall figure's head";
    // The position is the centre of a part, so even the topmost one lies below the figure's full
    // height of 1.8.
    EXPECT_LT(top, 1.8f);

    // The soldier casts a shadow on the ground's top; the sphere 20 units up casts none.
    ASSERT_EQ(draw.shadows.size(), 1u);
    EXPECT_NEAR(draw.shadows[0].center.x, 2.0f, 1e-4f);
    // The ground box is 1 high with its centre at y = -0.5, so its top is at 0, exactly under the
    // soldier's feet.
    EXPECT_NEAR(draw.shadows[0].center.y, 0.0f, 1e-4f);
    EXPECT_GT(draw.shadows[0].strength, 0.9f);
}

TEST(SceneDraw, ShotsGlowAndLeaveATrailAsTheyMove) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"Shot","components":[{"type":"Visual","shape":"sphere","size":[0.3,0.3,0.3],"color":[0,1,1],"glow":true}]}
    ]})");
    SceneCollector collector;
    SceneDraw draw;
    collector.collect(*e, draw);
    ASSERT_EQ(count(draw, Primitive::sphere), 1u);
    EXPECT_EQ(draw.instances[static_cast<int>(Primitive::sphere)][0].color.a, 1.0f);
    EXPECT_EQ(draw.sprites.size(), 1u) << "a halo, no trail before it moves";

    platform::Object* shot = e->find_object("Shot");
    for (int i = 1; i <= 6; ++i) {
        // The shot moves 0.5 a round and is collected after each step, since the trail is made
        // from positions seen by earlier collections. After six rounds it stands at x = 3.
        shot->set_world_position({0.5f * i, 0, 0});
        e->step_frame();
        collector.collect(*e, draw);
    }
    ASSERT_GT(draw.sprites.size(), 3u);
    // The trail lies behind the shot and fades away from it.
    const Sprite& halo = draw.sprites[0];
    EXPECT_NEAR(halo.center.x, 3.0f, 1e-4f);
    // Starts above the greatest possible alpha of 1, so the first trail sprite passes and each
    // later one is held against the one before it.
    float previous_alpha = 2.0f;
    for (std::size_t i = 1; i < draw.sprites.size(); ++i) {
        EXPECT_LT(draw.sprites[i].center.x, 3.0f);
        EXPECT_LE(draw.sprites[i].color.a, previous_alpha);
        previous_alpha = draw.sprites[i].color.a;
    }
}

TEST(SceneDraw, AnExplosionBurstsIntoParticlesForItsLifetime) {
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"Boom","position":[5,1,0],"components":[{"type":"ParticleBurst","count":20,"lifetime":0.5,"speed":4}]}
    ]})");
    SceneCollector collector;
    SceneDraw draw;
    collector.collect(*e, draw);
    EXPECT_EQ(draw.sprites.size(), 21u) << "twenty particles and the flash";
    // Twelve frames fall within the burst's 0.5 second lifetime, so the count must still be 21.
    // The thirty that follow take it past the end.
    for (int i = 0; i < 12; ++i) e->step_frame();
    collector.collect(*e, draw);
    ASSERT_EQ(draw.sprites.size(), 21u);
    // The largest distance of a sprite from the burst's origin. The flash is measured too, but one
    // sprite far enough out is sufficient.
    float spread = 0.0f;
    for (const auto& s : draw.sprites)
        spread = std::max(spread, glm::length(s.center - glm::vec3(5, 1, 0)));
    EXPECT_GT(spread, 0.3f) << "the particles fly apart";
    for (int i = 0; i < 30; ++i) e->step_frame();
    collector.collect(*e, draw);
    EXPECT_TRUE(draw.sprites.empty()) << "gone after half a second";
}

TEST(SceneDraw, AnUnknownShapeNeverReachesThePicture) {
    // Refused when the scene loads, naming the object and the shape; the running scene stays.
    auto e = make_engine();
    open_scene_text(
        *e, R"({"objects":[{"name":"Ball","components":[{"type":"Visual","shape":"sphere"}]}]})");
    // Stands for a load that raised no error. It contains neither quoted name, so both searches
    // below would fail and show it.
    std::string message = "(loaded)";
    try {
        open_scene_text(
            *e,
            R"({"objects":[{"name":"Blob","components":[{"type":"Visual","shape":"torus"}]}]})");
    } catch (const platform::SceneError& error) {
        message = error.what();
    }
    EXPECT_NE(message.find("\"Blob\""), std::string::npos) << message;
    EXPECT_NE(message.find("\"torus\""), std::string::npos) << message;
    SceneCollector collector;
    SceneDraw draw;
    collector.collect(*e, draw);
    // The sphere can only come from the first scene, which shows that the failed load left it
    // running.
    EXPECT_EQ(draw.instances[static_cast<int>(Primitive::sphere)].size(), 1u);
    EXPECT_TRUE(collector.take_warnings().empty());
}

}  // namespace
}  // namespace render
