// The heads-up display: the word of the win or the loss, the weapon carried and a boss's
// hit points, read after the frame from the class-wide state and the boss's field.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "game/player/girasoldier.hpp"
#include "platform/core/object.hpp"
#include "render/font.hpp"
#include "render/overlay.hpp"
#include "render/renderer.hpp"
#include "render/scene_draw.hpp"
#include "render/view.hpp"
#include "tests/support/fixture.hpp"

namespace render {
namespace {

// The look names its sources as text: "girasoldier.gano" is a class and its static field, while
// "vida" is a field looked up on the boss's own components. The boss is 2.4 tall and offset by
// 1.2, so its box runs from 0 to 2.4 above its position.
const char* kScene = R"({"objects":[
  {"name":"Cam","position":[0,3.6,-13],"components":[{"type":"CameraView","field_of_view":45},
    {"type":"SceneLook","won":"girasoldier.gano","lost":"girasoldier.perdio","weapon":"girasoldier.Arma",
     "health":"vida","kinds":"Jefe=boss"}]},
  {"name":"Jefe","position":[2,0,0],"components":[{"type":"ColisionEnemyM","sexplo":"Explosion"},
    {"type":"Visual","shape":"figure","size":[1.1,2.4,0.5],"offset":[0,1.2,0]}]}
]})";

// Built on the first call and kept for the whole run, so the pointer each UiBatch is given stays
// valid.
const Font& font() {
    static const Font f(kDefaultFontFile);
    return f;
}

// Glyph quads drawn in `color`.
int glyphs_in(const UiBatch& batch, glm::vec4 color) {
    int n = 0;
    // A quad is four vertices in a row and its first one speaks for it; the i + 3 bound also
    // covers an empty batch.
    for (std::size_t i = 0; i + 3 < batch.vertices().size(); i += 4) {
        const UiVertex& v = batch.vertices()[i];
        if (static_cast<int>(v.shape.x) == static_cast<int>(UiMode::glyph) &&
            glm::all(glm::epsilonEqual(v.color, color, 1e-4f)))
            ++n;
    }
    return n;
}

TEST(HeadsUp, TheWinAndTheLossAreToldOverTheLevelAndTheWeaponShows) {
    struct Case {
        bool won, lost;
        int victoria, caido;  // glyphs of each word drawn
    };
    // These must match the colours the overlay draws the two words in, within 1e-4 a channel, or
    // the counts come out as 0.
    const glm::vec4 gold{1.0f, 0.85f, 0.25f, 1.0f}, red{0.95f, 0.25f, 0.2f, 1.0f};
    for (const Case c :
         {Case{false, false, 0, 0}, Case{true, false, 10, 0}, Case{false, true, 0, 5}}) {
        auto e = testing_support::make_engine(testing_support::assets_dir());
        testing_support::open_scene_text(*e, kScene);
        e->step_frame();
        // The flags are set after the step, so no game frame runs between setting them and
        // collecting them.
        game::girasoldier::gano = c.won;
        game::girasoldier::perdio = c.lost;
        game::girasoldier::Arma = 2;
        SceneCollector collector;
        SceneDraw draw;
        collector.collect(*e, draw);
        EXPECT_EQ(draw.hud.won, c.won);
        EXPECT_EQ(draw.hud.lost, c.lost);
        EXPECT_EQ(draw.hud.weapon, 2);
        const View view = make_view(draw.camera, 1280, 720);
        UiBatch batch(&font());
        build_overlay(*e, 1280, 720, batch, &draw, &view);
        // Both colours are counted in each case, so a win must give 10 gold glyphs and also no red
        // ones.
        EXPECT_EQ(glyphs_in(batch, gold), c.victoria) << c.won;
        EXPECT_EQ(glyphs_in(batch, red), c.caido) << c.lost;
    }
    // These are static and outlive every engine made here, so they are put back for the tests that
    // run later in the same process.
    game::girasoldier::gano = game::girasoldier::perdio = false;
    game::girasoldier::Arma = 0;
}

TEST(HeadsUp, TheBossShowsItsHitPointsOverItsHeadAndFlashesWhenHit) {
    auto e = testing_support::make_engine(testing_support::assets_dir());
    testing_support::open_scene_text(*e, kScene);
    e->step_frame();
    SceneCollector collector;
    SceneDraw draw;
    collector.collect(*e, draw);
    ASSERT_EQ(draw.bars.size(), 1u);
    EXPECT_EQ(draw.bars[0].points, 20);
    EXPECT_GT(draw.bars[0].head.y, 2.4f) << "over its head";
    // The sprite count before any hit is the baseline that the flash is measured against.
    const std::size_t calm = draw.sprites.size();

    // A hit takes a point: the bar follows and the boss flashes for a moment.
    platform::Object* boss = e->find_object("Jefe");
    // The field is found by name through the type information, so the test need not know which
    // component holds it; components without it are passed over.
    for (const auto& c : boss->components())
        if (const auto* f = c->type().find_field("vida"))
            f->assign(*c, platform::FieldValue{std::int32_t{19}});
    e->step_frame();
    // The same collector saw 20 points a moment ago, so the drop to 19 falls between two of its
    // collects. The bar's full mark must stay at 20.
    collector.collect(*e, draw);
    ASSERT_EQ(draw.bars.size(), 1u);
    EXPECT_EQ(draw.bars[0].points, 19);
    EXPECT_EQ(draw.bars[0].most, 20);
    EXPECT_GT(draw.sprites.size(), calm) << "the flash";
    // Twenty frames are about a third of a second, by which time the extra sprites must be gone.
    for (int i = 0; i < 20; ++i) e->step_frame();
    collector.collect(*e, draw);
    EXPECT_EQ(draw.sprites.size(), calm) << "the flash is short";

    // The bar is drawn where the head is on screen, with the points as text.
    const View view = make_view(draw.camera, 1280, 720);
    glm::vec2 head;
    ASSERT_TRUE(project(view, draw.bars[0].head, head));
    UiBatch batch(&font());
    build_overlay(*e, 1280, 720, batch, &draw, &view);
    int near_head = 0;
    // Each vertex within 80 pixels of the head adds one. The two digits of 19 alone would make 8
    // vertices, so more than 8 asks for something besides them.
    for (const UiVertex& v : batch.vertices()) near_head += glm::distance(v.position, head) < 80.0f;
    EXPECT_GT(near_head, 8);
}

}  // namespace
}  // namespace render
