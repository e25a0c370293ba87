// The framing of every shipped level, computed from its camera and its scene: the soldier
// reads as a man, the ground lies low, and every enemy near enough to shoot is on screen or
// marked at the edge on its side.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/object.hpp"
#include "platform/core/render_hints.hpp"
#include "platform/core/ui_text.hpp"
#include "platform/physics/physics.hpp"
#include "render/overlay.hpp"
#include "render/scene_draw.hpp"
#include "render/view.hpp"
#include "tests/support/fixture.hpp"

namespace render {
namespace {

struct Size {
    int width, height;
};
constexpr Size kLandscape[] = {{1280, 720}, {2400, 1080}};

// The world box a Visual fills.
Box3 visual_box(const platform::Object& o) {
    const auto* v = o.get_component<platform::Visual>();
    const glm::vec3 c = o.world_position() + v->offset;
    return {c - v->size * 0.5f, c + v->size * 0.5f};
}

struct Level {
    int index;
    testing_support::TestEngine engine;
    Look look;
    platform::Object* soldier = nullptr;
    platform::Object* camera = nullptr;
};

// Every shipped scene with a look and a soldier: the levels.
std::vector<int> level_indices() {
    std::vector<int> out;
    auto e = testing_support::make_engine(testing_support::assets_dir());
    for (int i = 0; e->scene_file(i); ++i) {
        e->open_scene(i);
        const auto looks = e->find_components<platform::SceneLook>();
        if (looks.empty()) continue;
        std::vector<std::string> warnings;
        const Look look = read_look(looks[0], warnings);
        for (const platform::Object* o : e->objects())
            if (look.kind_of(*o) == Kind::soldier && o->get_component<platform::CharacterMover>()) {
                out.push_back(i);
                break;
            }
    }
    return out;
}

Level open_level(int index) {
    Level l{index, testing_support::make_engine(testing_support::assets_dir()), {}};
    l.engine->open_scene(index);
    // The camera takes the soldier's x in the frames after the first.
    for (int i = 0; i < 5; ++i) l.engine->step_frame();
    std::vector<std::string> warnings;
    l.look = read_look(l.engine->find_components<platform::SceneLook>()[0], warnings);
    for (platform::Object* o : l.engine->objects()) {
        if (!l.soldier && l.look.kind_of(*o) == Kind::soldier) l.soldier = o;
        if (!l.camera && o->get_component<platform::CameraView>()) l.camera = o;
    }
    return l;
}

TEST(Framing, EveryLevelShowsTheSoldierLargeOverGroundInTheLowerThird) {
    const auto levels = level_indices();
    ASSERT_GE(levels.size(), 5u) << "five levels at the least";
    for (int index : levels) {
        Level l = open_level(index);
        ASSERT_TRUE(l.soldier && l.camera) << "scene " << index;
        SceneCollector collector;
        SceneDraw draw;
        collector.collect(*l.engine, draw);
        const Box3 body = visual_box(*l.soldier);
        // The ground under his feet, and the back edge of its top, the line the eye reads.
        const Box3* ground = nullptr;
        std::vector<Box3> grounds;
        for (const platform::Object* o : l.engine->objects())
            if (l.look.kind_of(*o) == Kind::ground && o->get_component<platform::Visual>())
                grounds.push_back(visual_box(*o));
        for (const Box3& g : grounds)
            if (g.min.x <= body.min.x && g.max.x >= body.max.x &&
                std::fabs(g.max.y - body.min.y) < 0.2f)
                ground = &g;
        ASSERT_NE(ground, nullptr) << "scene " << index << ": the soldier starts on the ground";
        for (const Size s : kLandscape) {
            const View view = make_view(draw.camera, s.width, s.height);
            glm::vec2 feet, head, edge;
            const glm::vec3 mid = (body.min + body.max) * 0.5f;
            ASSERT_TRUE(project(view, {mid.x, body.min.y, mid.z}, feet));
            ASSERT_TRUE(project(view, {mid.x, body.max.y, mid.z}, head));
            ASSERT_TRUE(project(view, {mid.x, ground->max.y, ground->max.z}, edge));
            const std::string where = "scene " + std::to_string(index) + " at " +
                                      std::to_string(s.width) + "x" + std::to_string(s.height);
            EXPECT_GE((feet.y - head.y) / s.height, 0.12f)
                << where << ": the soldier's height on screen";
            EXPECT_GE(edge.y / s.height, 2.0f / 3.0f) << where << ": the ground's top edge";
            EXPECT_LE(edge.y, static_cast<float>(s.height)) << where;
            EXPECT_NEAR(feet.x, s.width * 0.5f, s.width * 0.1f)
                << where << ": the soldier in the middle";
        }
    }
}

// With the soldier walked up to each enemy in turn, 20 to 35 units short of it (where it
// fires from), the enemy is on screen or marked at the edge on its side with its distance.
TEST(Framing, EveryEnemyInRangeIsOnScreenOrMarkedOnItsSide) {
    for (int index : level_indices()) {
        Level l = open_level(index);
        std::vector<platform::Object*> enemies;
        for (platform::Object* o : l.engine->objects())
            if (is_enemy(l.look.kind_of(*o))) enemies.push_back(o);
        ASSERT_FALSE(enemies.empty()) << "scene " << index;
        int marked = 0;
        for (platform::Object* enemy : enemies)
            for (float gap : {-34.0f, -20.0f, 20.0f, 34.0f}) {
                const float x = enemy->world_position().x - gap;
                const glm::vec3 s = l.soldier->world_position(), c = l.camera->world_position();
                l.soldier->set_world_position({x, s.y, s.z});
                l.camera->set_world_position({x, c.y, c.z});
                SceneCollector collector;
                SceneDraw draw;
                collector.collect(*l.engine, draw);
                const glm::vec3 at = enemy->world_position();
                for (const Size size : kLandscape) {
                    const View view = make_view(draw.camera, size.width, size.height);
                    glm::vec2 p;
                    const bool on_screen =
                        project(view, at + glm::vec3(0, 1, 0), p) && p.x >= 0 && p.x <= size.width;
                    if (on_screen) continue;
                    const int side = gap > 0 ? 1 : -1;
                    bool found = false;
                    for (const EdgeMarker& m : edge_markers(draw, view))
                        found =
                            found ||
                            (m.side == side && std::fabs(m.distance - std::fabs(gap)) < 1.5f &&
                             (side < 0 ? m.at.x < size.width * 0.1f : m.at.x > size.width * 0.9f));
                    EXPECT_TRUE(found) << "scene " << index << ": " << enemy->name() << " " << gap
                                       << " units away at " << size.width << "x" << size.height;
                    marked += found;
                }
            }
        EXPECT_GT(marked, 0) << "scene " << index
                             << ": enemies 34 units away are off a landscape screen";
    }
}

// A portrait or narrow screen widens its view instead of losing the enemies.
TEST(Framing, NarrowScreensKeepTheCamerasMinimumWidth) {
    for (int index : level_indices()) {
        Level l = open_level(index);
        SceneCollector collector;
        SceneDraw draw;
        collector.collect(*l.engine, draw);
        ASSERT_GT(draw.camera.min_half_width, 0.0f) << "scene " << index;
        for (const Size s : {Size{720, 1280}, Size{1080, 2400}, Size{800, 800}}) {
            const View view = make_view(draw.camera, s.width, s.height);
            const glm::vec3 c = l.soldier->world_position();
            glm::vec2 left, right;
            ASSERT_TRUE(project(view, {c.x - draw.camera.min_half_width * 0.98f, c.y, 0}, left));
            ASSERT_TRUE(project(view, {c.x + draw.camera.min_half_width * 0.98f, c.y, 0}, right));
            EXPECT_GE(left.x, 0.0f) << "scene " << index << " at " << s.width << "x" << s.height;
            EXPECT_LE(right.x, static_cast<float>(s.width));
        }
        // A wide screen is left as the scene frames it.
        EXPECT_FLOAT_EQ(make_view(draw.camera, 2400, 1080).field_of_view,
                        draw.camera.field_of_view);
    }
}

}  // namespace
}  // namespace render
