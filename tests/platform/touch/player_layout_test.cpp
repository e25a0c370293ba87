// The player's layout of the on-screen controls: at their new places the controls report what
// they report at the scene's places; a floating stick starts where the thumb lands; a thumb
// between two buttons presses the nearer; a stored layout out of shape is refused.
#include "platform/touch/player_layout.hpp"

#include <gtest/gtest.h>

#include "platform/touch/touch_controls.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::PlayerLayout;
using platform::PointerPhase;
using platform::Vec2;

namespace {

// On 1280 x 720: LeftThumbStick (42, 478, 200, 200) (its place kept on screen with the knob's
// reach), travel 100; ButtonA (920, 600, 100, 100); ButtonB (920, 480, 100, 100).
const char* kHud = R"({"objects":[{"name":"HUD","components":[{"type":"TouchControls","controls":[
  {"kind":"thumbstick","name":"LeftThumbStick","anchor":"bottom_left","offset":[20,20],"size":[200,200]},
  {"kind":"button","name":"ButtonA","anchor":"bottom_right","offset":[260,20],"size":[100,100]},
  {"kind":"button","name":"ButtonB","anchor":"bottom_right","offset":[260,140],"size":[100,100]}
]}]}]})";

struct Hud {
    TestEngine e = make_engine();
    platform::TouchControls* controls = nullptr;
    explicit Hud(const PlayerLayout& layout) {
        open_scene_text(*e, kHud);
        controls = e->find_object("HUD")->get_component<platform::TouchControls>();
        e->input().queue_control_layout(layout.to_json().dump());
        e->step_frame();
    }
    platform::Rect rect(const char* name) const {
        for (const auto& c : controls->controls())
            if (c->name() == name)
                return c->screen_rect(e.engine->screen_width(), e.engine->screen_height(), 1.0f);
        return {};
    }
    void finger(int id, PointerPhase phase, float x, float y) {
        e->input().queue_pointer({id, phase, x, y});
    }
    void frame() { e->step_frame(); }
    platform::Thumbstick& stick() const { return *controls->find_thumbstick("LeftThumbStick"); }
    bool held(const char* button) const { return controls->find_button(button)->held(); }
};

// What the controls report for a thumb pushed 60% of the travel up-right from the stick's
// centre and a finger on each button's centre, wherever they stand.
struct Report {
    Vec2 direction;
    float magnitude;
    bool a, b;
};
Report press_everything(Hud& hud) {
    const auto s = hud.rect("LeftThumbStick"), a = hud.rect("ButtonA"), b = hud.rect("ButtonB");
    const float push = 0.6f * s.width * 0.5f / std::sqrt(2.0f);
    hud.finger(1, PointerPhase::down, s.center_x(), s.center_y());
    hud.finger(2, PointerPhase::down, a.center_x(), a.center_y());
    hud.finger(3, PointerPhase::down, b.center_x(), b.center_y());
    hud.frame();
    hud.finger(1, PointerPhase::move, s.center_x() + push, s.center_y() - push);
    hud.frame();
    return {hud.stick().direction(), hud.stick().magnitude(), hud.held("ButtonA"),
            hud.held("ButtonB")};
}

}  // namespace

TEST(PlayerLayout, MovedResizedAndLeftHandedControlsReportTheSameAtTheirNewPlaces) {
    Hud plain{PlayerLayout{}};
    const Report expected = press_everything(plain);
    ASSERT_GT(expected.magnitude, 0.3f);
    ASSERT_TRUE(expected.a && expected.b);

    PlayerLayout moved;
    moved.controls["LeftThumbStick"].center = Vec2(0.3f, 0.5f);
    moved.controls["ButtonA"].center = Vec2(0.6f, 0.3f);
    PlayerLayout resized;
    resized.controls["LeftThumbStick"].scale = 1.5f;
    resized.controls["ButtonB"].scale = 0.6f;
    PlayerLayout left_handed;
    left_handed.left_handed = true;
    struct Case {
        const char* name;
        PlayerLayout layout;
        platform::Rect stick, a;  // where the stick and ButtonA must stand now
    };
    const Case cases[] = {
        {"moved", moved, {284, 260, 200, 200}, {718, 166, 100, 100}},
        // A stick stays wholly on screen, its knob's reach at full travel included (22 px for a
        // stick of 200, 63 for one of 300), wherever the scene or the player puts it.
        {"resized", resized, {63, 357, 300, 300}, {920, 600, 100, 100}},
        {"left-handed", left_handed, {1038, 478, 200, 200}, {260, 600, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Hud hud{c.layout};
        for (const auto& [got, want] : {std::pair{hud.rect("LeftThumbStick"), c.stick},
                                        std::pair{hud.rect("ButtonA"), c.a}}) {
            EXPECT_NEAR(got.left, want.left, 1e-3f);
            EXPECT_NEAR(got.top, want.top, 1e-3f);
            EXPECT_NEAR(got.width, want.width, 1e-3f);
            EXPECT_NEAR(got.height, want.height, 1e-3f);
        }
        const Report got = press_everything(hud);
        EXPECT_NEAR(got.direction.x, expected.direction.x, 1e-5f);
        EXPECT_NEAR(got.direction.y, expected.direction.y, 1e-5f);
        EXPECT_NEAR(got.magnitude, expected.magnitude, 1e-5f);
        EXPECT_TRUE(got.a);
        EXPECT_TRUE(got.b);
        // The scene's old places reach nothing any more (a finger there holds no control).
        Hud again{c.layout};
        again.finger(5, PointerPhase::down, 120, 600);
        again.frame();
        EXPECT_EQ(again.stick().touched(), again.rect("LeftThumbStick").contains(120, 600));
    }
}

TEST(PlayerLayout, AFloatingStickStartsWhereTheThumbLandsAndFollowsItPastItsTravel) {
    PlayerLayout layout;
    layout.floating_stick = true;
    Hud hud{layout};
    hud.finger(1, PointerPhase::down, 400, 300);  // far from the stick's own place, left half
    hud.frame();
    ASSERT_TRUE(hud.stick().touched());
    EXPECT_EQ(hud.stick().magnitude(), 0.0f) << "the base is under the thumb";
    EXPECT_FLOAT_EQ(hud.rect("LeftThumbStick").center_x(), 400.0f);
    hud.finger(1, PointerPhase::move, 650, 300);  // 250 right: past the travel of 100
    hud.frame();
    EXPECT_FLOAT_EQ(hud.stick().magnitude(), 1.0f);
    EXPECT_FLOAT_EQ(hud.stick().direction().x, 1.0f);
    EXPECT_FLOAT_EQ(hud.rect("LeftThumbStick").center_x(), 550.0f) << "the base followed the thumb";
    hud.finger(1, PointerPhase::move, 500, 300);  // back toward the base: left of it now
    hud.frame();
    EXPECT_FLOAT_EQ(hud.stick().direction().x, -1.0f);
    hud.finger(1, PointerPhase::up, 500, 300);
    hud.frame();
    EXPECT_FALSE(hud.stick().touched());
    EXPECT_FLOAT_EQ(hud.rect("LeftThumbStick").center_x(), 142.0f)
        << "back at its place when let go";

    // The right half is not the stick's: a finger there floats nothing.
    hud.finger(2, PointerPhase::down, 700, 200);
    hud.frame();
    EXPECT_FALSE(hud.stick().touched());
}

TEST(PlayerLayout, AThumbBetweenTwoButtonsPressesTheNearerOne) {
    // ButtonA's centre (970, 650), ButtonB's (970, 530), each of radius 50: between them,
    // outside both circles, and nearer one or the other.
    struct Case {
        float y;
        bool a, b;
    };
    const Case cases[] = {{598, true, false}, {582, false, true}};
    for (const Case& c : cases) {
        for (float slop : {0.0f, PlayerLayout::kPlayerHitSlop}) {
            SCOPED_TRACE(std::to_string(c.y) + " with slop " + std::to_string(slop));
            PlayerLayout layout;
            layout.hit_slop = slop;
            Hud hud{layout};
            hud.finger(1, PointerPhase::down, 1000, c.y);  // outside both squares
            hud.frame();
            EXPECT_EQ(hud.held("ButtonA"), slop > 0.0f && c.a);
            EXPECT_EQ(hud.held("ButtonB"), slop > 0.0f && c.b);
        }
    }
}

TEST(PlayerLayout, ReadsBackWhatItWritesAndRefusesWhatIsOutOfShape) {
    PlayerLayout l = PlayerLayout::device_default();
    l.left_handed = true;
    l.controls["ButtonA"] = {Vec2(0.25f, 0.75f), 1.25f, 0.5f};
    std::string problem;
    const auto back = PlayerLayout::from_json(nlohmann::json::parse(l.to_json().dump()), problem);
    ASSERT_TRUE(back) << problem;
    EXPECT_EQ(*back, l);

    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {"[]", "must be an object"},
        {R"({"left_handed":1})", "\"left_handed\" must be true or false"},
        {R"({"hit_slop":5})", "\"hit_slop\" must be a number from 0 to 1"},
        {R"({"controls":{"ButtonA":{"scale":9}}})",
         "control \"ButtonA\": \"scale\" must be a number from 0.5 to 2"},
        {R"({"controls":{"ButtonA":{"center":[2,0]}}})", "\"center\" must be [x, y]"},
        {R"({"controls":{"ButtonA":{"opacity":0}}})",
         "\"opacity\" must be a number from 0.15 to 1"},
        {R"({"mirror":true})", "unknown field \"mirror\""},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(PlayerLayout::from_json(nlohmann::json::parse(c.text), why)) << c.text;
        EXPECT_NE(why.find(c.problem), std::string::npos) << c.text << ": " << why;
    }
}
