/*
 * Tests how a scene's SceneLook text becomes a Look and what the collector then draws from it.
 * Most tests put a look into one small scene, read it with read_look, and check the kinds, the
 * props or the warnings; some also run a SceneCollector over the same engine to see the effect on
 * the drawing. Warnings come by two routes, the vector handed to read_look and the collector's
 * take_warnings, and both are checked. The last test does the same over the shipped scenes.
 */
#include "render/look.hpp"

#include <gtest/gtest.h>

#include "platform/core/object.hpp"
#include "platform/core/render_hints.hpp"
#include "platform/core/state_hash.hpp"
#include "render/scene_draw.hpp"
#include "tests/support/fixture.hpp"

namespace render {
namespace {

using testing_support::make_engine;
using testing_support::open_scene_text;

// The %LOOK% mark sits inside the camera's component list, straight after the CameraView, so
// whatever replaces it must be empty or begin with a comma.
const char* kScene = R"({"objects":[
  {"name":"Cam","position":[0,3,-12],"components":[{"type":"CameraView"}%LOOK%]},
  {"name":"Ground","position":[0,-5,0],"components":[{"type":"Visual","shape":"box","size":[40,10,4]}]},
  {"name":"Trooper","position":[3,0,0],"components":[{"type":"Animator","parameters":["corre"]},
    {"type":"Visual","shape":"figure","size":[0.8,2,0.5],"offset":[0,1,0]}]},
  {"name":"Hill","position":[0,3,30],"components":[{"type":"Visual","shape":"box","size":[18,6,2]}]}
]})";

std::string scene(const std::string& look) {
    std::string s = kScene;
    // The 6 is the length of the mark. If the mark were gone from the scene, find would give npos
    // and replace would throw.
    s.replace(s.find("%LOOK%"), 6, look);
    return s;
}

// Gives null when the scene has no look. Otherwise the pointer is to a component in the engine's
// scene, so it is for use while that scene is open.
const platform::SceneLook* first_look(platform::Engine& e) {
    const auto looks = e.find_components<platform::SceneLook>();
    return looks.empty() ? nullptr : looks[0];
}

TEST(Look, KindsGoByObjectNameFirstThenByComponentType) {
    auto e = make_engine();
    open_scene_text(
        *e,
        scene(
            R"(,{"type":"SceneLook","kinds":"Animator=infantry Trooper=runner Ground=ground Hill=hidden"})"));
    std::vector<std::string> warnings;
    const Look look = read_look(first_look(*e), warnings);
    EXPECT_TRUE(warnings.empty());
    // Trooper fits two entries, its Animator as infantry and its name as runner. The component
    // entry comes first in the list, so order does not decide.
    EXPECT_EQ(look.kind_of(*e->find_object("Trooper")), Kind::runner) << "the name wins";
    EXPECT_EQ(look.kind_of(*e->find_object("Ground")), Kind::ground);
    // Neither the name Cam nor its component types are listed, which leaves it plain.
    EXPECT_EQ(look.kind_of(*e->find_object("Cam")), Kind::plain);

    // Drawn by what they are: the hidden backdrop box not at all, the ground dressed, and the
    // world gets its field and skyline.
    SceneCollector collector;
    SceneDraw with;
    collector.collect(*e, with);
    auto plain = make_engine();
    open_scene_text(*plain, scene(""));
    SceneCollector plain_collector;
    SceneDraw without;
    plain_collector.collect(*plain, without);
    std::size_t a = 0, b = 0;
    // Instances are kept in one list for each primitive, so the lists are summed. The look takes
    // the hill away and must still end more than 20 ahead.
    for (const auto& list : with.instances) a += list.size();
    for (const auto& list : without.instances) b += list.size();
    EXPECT_GT(a, b + 20) << "the look adds a world";
    // The hill is known by its place, in the matrix's last column, together with its width of 18
    // in the first.
    for (const auto& i : with.instances[static_cast<int>(Primitive::box)])
        EXPECT_FALSE(glm::vec3(i.model[3]) == glm::vec3(0, 3, 30) && i.model[0][0] == 18.0f)
            << "the hill is hidden";
    EXPECT_TRUE(collector.take_warnings().empty());
}

TEST(Look, UnknownValuesAreReportedNamingTheFieldAndTheValue) {
    struct Case {
        const char* fields;
        const char* field;
        const char* value;
    };
    // Each case holds one bad value, so one warning is expected. In "crates pianos" only pianos is
    // at fault, and a kinds entry with no equals sign is reported whole.
    const Case cases[] = {
        {R"("surface":"lava")", "surface", "lava"},
        {R"("edge":"cliff")", "edge", "cliff"},
        {R"("far":"moons")", "far", "moons"},
        {R"("props":"crates pianos")", "props", "pianos"},
        {R"("kinds":"Trooper=dragon")", "kinds", "dragon"},
        {R"("kinds":"Trooper")", "kinds", "Trooper"},
        {R"("icons":"ButtonA=dance")", "icons", "ButtonA=dance"},
    };
    for (const Case& c : cases) {
        auto e = make_engine();
        open_scene_text(*e, scene(std::string(R"(,{"type":"SceneLook",)") + c.fields + "}"));
        std::vector<std::string> warnings;
        const Look look = read_look(first_look(*e), warnings);
        // An assert, because the checks below read warnings[0].
        ASSERT_EQ(warnings.size(), 1u) << c.fields;
        // The field is looked for with its quotes, so a short name such as far cannot match inside
        // another word.
        EXPECT_NE(warnings[0].find(std::string("\"") + c.field + "\""), std::string::npos)
            << warnings[0];
        EXPECT_NE(warnings[0].find(c.value), std::string::npos) << warnings[0];
        // The collector passes each on once, and draws on with what it understood.
        SceneCollector collector;
        SceneDraw draw;
        collector.collect(*e, draw);
        collector.collect(*e, draw);
        EXPECT_EQ(collector.take_warnings().size(), 1u) << c.fields;
    }
    // The good props of a list are kept.
    auto e = make_engine();
    open_scene_text(*e, scene(R"(,{"type":"SceneLook","props":"crates pianos trees"})"));
    std::vector<std::string> warnings;
    EXPECT_EQ(read_look(first_look(*e), warnings).props,
              (std::vector<Prop>{Prop::crates, Prop::trees}));
}

TEST(Look, TheLookAndTheLightAreLeftOutOfTheStateHash) {
    auto a = make_engine(), b = make_engine();
    open_scene_text(*a, scene(""));
    open_scene_text(
        *b, scene(R"(,{"type":"SceneLook","surface":"snow","seed":9,"kinds":"Trooper=infantry"},
                               {"type":"SceneLight","ambient":[0.1,0.1,0.1]})"));
    // Both engines take the same number of steps, so only the look and the light set them apart
    // when the hashes are compared.
    for (int i = 0; i < 5; ++i) {
        a->step_frame();
        b->step_frame();
    }
    EXPECT_EQ(platform::state_hash(*a), platform::state_hash(*b));
    // The hash still sees a change to the game's own objects.
    b->find_object("Trooper")->set_world_position({4, 0, 0});
    // Moving the trooper from x 3 to 4 must change the hash; without this check, a hash that
    // ignored everything would pass.
    EXPECT_NE(platform::state_hash(*a), platform::state_hash(*b));
}

// Every shipped scene's look reads cleanly and draws without a warning; the levels name
// what each of their enemies is.
TEST(Look, EveryShippedLookIsCleanAndEveryEnemyHasAKind) {
    auto e = make_engine(testing_support::assets_dir());
    int levels = 0;
    // Scenes are numbered from 0, and the loop ends at the first index without a file.
    for (int i = 0; e->scene_file(i); ++i) {
        e->open_scene(i);
        const platform::SceneLook* source = first_look(*e);
        ASSERT_NE(source, nullptr) << "scene " << i << " has no look";
        std::vector<std::string> warnings;
        const Look look = read_look(source, warnings);
        EXPECT_TRUE(warnings.empty())
            << "scene " << i << ": " << (warnings.empty() ? "" : warnings[0]);
        SceneCollector collector;
        SceneDraw draw;
        // Collecting after every step also catches warnings that only arise once the scene is
        // under way.
        for (int f = 0; f < 30; ++f) {
            e->step_frame();
            collector.collect(*e, draw);
        }
        const auto drawn = collector.take_warnings();
        EXPECT_TRUE(drawn.empty()) << "scene " << i << ": " << (drawn.empty() ? "" : drawn[0]);
        // A look that names a weapon field marks a level here. Other scenes skip the enemy check
        // but have already had their warnings checked.
        if (look.weapon_field.empty()) continue;
        ++levels;
        for (const platform::Object* o : e->objects()) {
            bool hit_handler = false;
            // rfind with position 0 tests for a prefix, so any name beginning with colisionenemy
            // counts. The match is case-sensitive, which is why ColisionEnemyM is compared by
            // itself.
            for (const auto& c : o->components())
                hit_handler = hit_handler || c->type().name.rfind("colisionenemy", 0) == 0 ||
                              c->type().name == "ColisionEnemyM";
            if (hit_handler) {
                EXPECT_TRUE(is_enemy(look.kind_of(*o))) << "scene " << i << ": " << o->name();
            }
        }
    }
    // Keeps the enemy check from passing merely because the scenes were skipped.
    EXPECT_GE(levels, 5);
}

}  // namespace
}  // namespace render
