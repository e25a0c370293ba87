#include "platform/touch/touch_controls.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::PointerPhase;
using platform::Rect;
using platform::SceneError;
using platform::Thumbstick;
using platform::TouchButton;
using platform::TouchControls;

namespace {

// On the default 1280x720 screen at one pixel per unit (the sticks stand far enough in for
// their knobs to stay on screen at full travel):
//   LeftThumbStick  rect (50, 470, 200, 200), centre (150, 570), travel 100, no dead zone
//   RightThumbStick rect (1030, 470, 200, 200), centre (1130, 570), travel 100, dead zone 0.15
//   ButtonA         rect (920, 600, 100, 100), centre (970, 650)
//   ButtonB         rect (920, 480, 100, 100), centre (970, 530)
const char* kHud = R"({"objects":[{"name":"HUD","components":[{"type":"TouchControls","controls":[
  {"kind":"thumbstick","name":"LeftThumbStick","anchor":"bottom_left","offset":[50,50],"size":[200,200]},
  {"kind":"thumbstick","name":"RightThumbStick","anchor":"bottom_right","offset":[50,50],"size":[200,200],"dead_zone":0.15},
  {"kind":"button","name":"ButtonA","anchor":"bottom_right","offset":[260,20],"size":[100,100]},
  {"kind":"button","name":"ButtonB","anchor":"bottom_right","offset":[260,140],"size":[100,100]}
]}]}]})";

constexpr float kLeftX = 150.0f, kLeftY = 570.0f;
constexpr float kRightX = 1130.0f;
constexpr float kAX = 970.0f, kAY = 650.0f;
constexpr float kBX = 970.0f, kBY = 530.0f;

struct Hud {
    TestEngine e;
    TouchControls* controls;
    Thumbstick* left;
    Thumbstick* right;
    TouchButton* a;
    TouchButton* b;

    explicit Hud(const char* scene = kHud) : e(make_engine()) {
        open_scene_text(*e, scene);
        controls = e->find_object("HUD")->get_component<TouchControls>();
        left = controls->find_thumbstick("LeftThumbStick");
        right = controls->find_thumbstick("RightThumbStick");
        a = controls->find_button("ButtonA");
        b = controls->find_button("ButtonB");
    }
    void finger(int id, PointerPhase phase, float x, float y) {
        e->input().queue_pointer({id, phase, x, y});
    }
    void frame() { e->step_frame(); }
};

// Records stick events as "<tag>:<down|up>:<control>".
struct Recorder {
    std::vector<std::string> calls;
    void watch(Thumbstick& stick, const void* target, const std::string& tag) {
        stick.add_stick_down(target, [this, tag](const platform::StickEvent& e) {
            calls.push_back(tag + ":down:" + e.control);
        });
        stick.add_stick_up(target, [this, tag](const platform::StickEvent& e) {
            calls.push_back(tag + ":up:" + e.control);
        });
    }
};

// Looks its stick up on creation and listens to it while enabled, as the soldier does.
class TouchLookupProbe : public platform::Component {
  public:
    static void describe(platform::FieldList<TouchLookupProbe>& f) {
        f.add("hud", &TouchLookupProbe::hud);
    }
    void on_create() override {
        stick = hud ? hud->find_thumbstick("LeftThumbStick") : nullptr;
        found_on_create = stick != nullptr;
    }
    void on_enable() override {
        if (!stick) return;
        stick->add_stick_down(this, [this](const platform::StickEvent&) { running = true; });
        stick->add_stick_up(this, [this](const platform::StickEvent&) { running = false; });
    }
    void on_disable() override {
        if (hud) hud->remove_handlers(this);
    }
    TouchControls* hud = nullptr;
    Thumbstick* stick = nullptr;
    bool found_on_create = false;
    bool running = false;
};

void register_lookup_probe() {
    static const bool done = [] {
        registry().add<TouchLookupProbe>("TouchLookupProbe");
        return true;
    }();
    (void)done;
}

}  // namespace

TEST(TouchControls, LooksUpControlsByExactNameAndKind) {
    Hud h;
    ASSERT_NE(h.left, nullptr);
    ASSERT_NE(h.right, nullptr);
    ASSERT_NE(h.a, nullptr);
    ASSERT_NE(h.b, nullptr);
    EXPECT_EQ(h.left->name(), "LeftThumbStick");
    EXPECT_EQ(h.controls->find_button("LeftThumbStick"), nullptr);
    EXPECT_EQ(h.controls->find_thumbstick("ButtonA"), nullptr);
    EXPECT_EQ(h.controls->find_button("buttona"), nullptr);
    EXPECT_EQ(h.controls->find_thumbstick("LeftThumbStick "), nullptr);
    // A dead zone is the scene's choice; a stick without one has none.
    EXPECT_FLOAT_EQ(h.left->dead_zone(), 0.0f);
    EXPECT_FLOAT_EQ(h.right->dead_zone(), 0.15f);
}

TEST(TouchControls, ThumbstickReadsTheUnitDirectionAndDistanceOverTravel) {
    // The left stick has no dead zone, the right one opts in to 0.15 of its travel: inside it
    // the stick reads zero, outside it reads exactly as the other (nothing is rescaled).
    struct Case {
        const char* what;
        float dx, dy;  // finger offset from the stick's centre, screen pixels (y down)
        float dir_x, dir_y, magnitude;
        float knob_x, knob_y;
        bool zero_in_dead_zone;  // what the right stick reads instead
    };
    const Case cases[] = {
        {"centre", 0, 0, 0, 0, 0, 0, 0, true},
        {"one pixel right", 1, 0, 1, 0, 0.01f, 0.01f, 0, true},
        {"a tenth to the left", -10, 0, -1, 0, 0.1f, -0.1f, 0, true},
        {"on the dead zone's edge", 0, 15, 0, -1, 0.15f, 0, -0.15f, true},
        {"just past the dead zone", 0, -16, 0, 1, 0.16f, 0, 0.16f, false},
        {"half way right", 50, 0, 1, 0, 0.5f, 0.5f, 0, false},
        {"full travel up", 0, -100, 0, 1, 1, 0, 1, false},
        {"half way down-left", -30, 40, -0.6f, -0.8f, 0.5f, -0.3f, -0.4f, false},
        {"past full travel, clamped", 180, -240, 0.6f, 0.8f, 1, 0.6f, 0.8f, false},
        {"far outside the stick left", -700, 0, -1, 0, 1, -1, 0, false},
    };
    for (bool right_stick : {false, true}) {
        for (bool lands_there : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.what) +
                             (right_stick ? ", right stick" : ", left stick") +
                             (lands_there ? ", finger lands there" : ", finger moves there"));
                Hud h;
                Thumbstick* stick = right_stick ? h.right : h.left;
                const float cx = right_stick ? kRightX : kLeftX, cy = kLeftY;
                // Far outside the stick only a finger that already holds it counts.
                if (lands_there && std::fabs(c.dx) > 100) continue;
                if (lands_there) {
                    h.finger(1, PointerPhase::down, cx + c.dx, cy + c.dy);
                } else {
                    h.finger(1, PointerPhase::down, cx, cy);
                    h.finger(1, PointerPhase::move, cx + c.dx, cy + c.dy);
                }
                h.frame();
                ASSERT_TRUE(stick->touched());
                const bool zero = c.magnitude == 0 || (right_stick && c.zero_in_dead_zone);
                EXPECT_NEAR(stick->direction().x, zero ? 0 : c.dir_x, 1e-6f);
                EXPECT_NEAR(stick->direction().y, zero ? 0 : c.dir_y, 1e-6f);
                EXPECT_NEAR(stick->magnitude(), zero ? 0 : c.magnitude, 1e-6f);
                // The knob follows the finger, dead zone or not.
                EXPECT_NEAR(stick->knob().x, c.knob_x, 1e-6f);
                EXPECT_NEAR(stick->knob().y, c.knob_y, 1e-6f);
                if (zero) {
                    // Exactly zero, not merely small.
                    EXPECT_EQ(stick->direction(), platform::Vec2(0.0f));
                    EXPECT_EQ(stick->magnitude(), 0.0f);
                } else {
                    EXPECT_NEAR(glm::length(stick->direction()), 1.0f, 1e-6f);
                }
                EXPECT_LE(std::fabs(stick->direction().x), 1.0f);
                EXPECT_LE(std::fabs(stick->direction().y), 1.0f);
                EXPECT_LE(stick->magnitude(), 1.0f);
            }
        }
    }
}

TEST(TouchControls, TwoFingersSteerAndFireAtOnceEachFollowingItsOwnControl) {
    Hud h;
    h.finger(1, PointerPhase::down, kLeftX, kLeftY);
    h.finger(2, PointerPhase::down, kBX, kBY);
    h.finger(1, PointerPhase::move, kLeftX - 100, kLeftY);
    h.frame();
    EXPECT_EQ(h.left->direction(), platform::Vec2(-1.0f, 0.0f));
    EXPECT_TRUE(h.b->held());
    EXPECT_FALSE(h.a->held());
    EXPECT_EQ(h.left->pointer(), 1);
    EXPECT_EQ(h.b->pointer(), 2);

    // The button's finger slides over the stick: the stick keeps following finger 1 only.
    h.finger(2, PointerPhase::move, kLeftX, kLeftY - 100);
    // A third finger landing on the held stick takes nothing.
    h.finger(3, PointerPhase::down, kLeftX + 50, kLeftY);
    h.frame();
    EXPECT_EQ(h.left->direction(), platform::Vec2(-1.0f, 0.0f));
    EXPECT_TRUE(h.b->held());
    EXPECT_EQ(h.left->pointer(), 1);

    // Lifting the button's finger leaves the stick held, and the other way round.
    h.finger(2, PointerPhase::up, kLeftX, kLeftY - 100);
    h.finger(3, PointerPhase::up, kLeftX + 50, kLeftY);
    h.frame();
    EXPECT_FALSE(h.b->held());
    EXPECT_TRUE(h.left->touched());
    EXPECT_EQ(h.left->direction(), platform::Vec2(-1.0f, 0.0f));
    h.finger(4, PointerPhase::down, kAX, kAY);
    h.finger(1, PointerPhase::up, kLeftX - 100, kLeftY);
    h.frame();
    EXPECT_FALSE(h.left->touched());
    EXPECT_EQ(h.left->magnitude(), 0.0f);
    EXPECT_TRUE(h.a->held());
}

TEST(TouchControls, AFingerLiftedAnywhereReleasesItsControlAndTheStickRecentresAtOnce) {
    Recorder rec;  // outlives the engine, whose teardown releases held sticks
    Hud h;
    int soldier = 0;
    rec.watch(*h.left, &soldier, "s");
    h.finger(1, PointerPhase::down, kLeftX, kLeftY);
    h.finger(2, PointerPhase::down, kAX, kAY);
    h.frame();
    // Both fingers leave their controls' rectangles: the controls stay with them.
    h.finger(1, PointerPhase::move, 640.0f, 100.0f);
    h.finger(2, PointerPhase::move, 10.0f, 10.0f);
    h.frame();
    EXPECT_TRUE(h.a->held());
    EXPECT_FLOAT_EQ(h.left->magnitude(), 1.0f);
    EXPECT_GT(h.left->direction().x, 0.0f);
    EXPECT_GT(h.left->direction().y, 0.0f);

    h.finger(1, PointerPhase::up, 640.0f, 100.0f);
    h.finger(2, PointerPhase::up, 10.0f, 10.0f);
    h.frame();
    EXPECT_FALSE(h.a->held());
    EXPECT_FALSE(h.left->touched());
    EXPECT_EQ(h.left->direction(), platform::Vec2(0.0f));
    EXPECT_EQ(h.left->magnitude(), 0.0f);
    EXPECT_EQ(h.left->knob(), platform::Vec2(0.0f));
    EXPECT_EQ(h.left->pointer(), -1);
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"s:down:LeftThumbStick", "s:up:LeftThumbStick"}));

    // A finger that never landed on a control changes nothing when it moves or lifts.
    h.finger(5, PointerPhase::down, 640.0f, 100.0f);
    h.finger(5, PointerPhase::move, kLeftX, kLeftY);
    h.finger(5, PointerPhase::up, kAX, kAY);
    h.frame();
    EXPECT_FALSE(h.left->touched());
    EXPECT_FALSE(h.a->held());
    EXPECT_EQ(rec.calls.size(), 2u);
}

TEST(TouchControls, CancelFocusLossAndResizeReturnEveryControlToRest) {
    enum class How { cancel_event, cancel_all, resize };
    for (How how : {How::cancel_event, How::cancel_all, How::resize}) {
        SCOPED_TRACE(static_cast<int>(how));
        Recorder rec;
        Hud h;
        int soldier = 0;
        rec.watch(*h.left, &soldier, "s");
        h.finger(1, PointerPhase::down, kLeftX, kLeftY);
        h.finger(1, PointerPhase::move, kLeftX + 100, kLeftY);
        h.finger(2, PointerPhase::down, kAX, kAY);
        h.frame();
        ASSERT_FLOAT_EQ(h.left->magnitude(), 1.0f);
        ASSERT_TRUE(h.a->held());
        switch (how) {
            case How::cancel_event:
                h.finger(1, PointerPhase::cancel, kLeftX + 100, kLeftY);
                h.finger(2, PointerPhase::cancel, kAX, kAY);
                break;
            case How::cancel_all:
                h.e->input().queue_cancel_all();
                break;
            case How::resize:
                h.e->set_screen(1920, 1080, 1.5f);
                break;
        }
        h.frame();
        EXPECT_FALSE(h.left->touched());
        EXPECT_EQ(h.left->direction(), platform::Vec2(0.0f));
        EXPECT_EQ(h.left->magnitude(), 0.0f);
        EXPECT_FALSE(h.a->held());
        EXPECT_EQ(rec.calls,
                  (std::vector<std::string>{"s:down:LeftThumbStick", "s:up:LeftThumbStick"}));
        // The cancelled fingers' later events are ignored.
        h.finger(1, PointerPhase::move, kLeftX + 50, kLeftY);
        h.finger(2, PointerPhase::up, kAX, kAY);
        h.frame();
        EXPECT_FALSE(h.left->touched());
        EXPECT_EQ(rec.calls.size(), 2u);
    }
}

TEST(TouchControls, HiddenOrNonInteractiveControlTakesNoNewTouchButAHeldOneGoesOn) {
    for (bool use_hidden : {true, false}) {
        SCOPED_TRACE(use_hidden ? "hidden" : "user interaction off");
        Hud h;
        auto block = [&](platform::TouchControl& c, bool on) {
            if (use_hidden)
                c.set_hidden(on);
            else
                c.set_user_interaction(!on);
        };
        block(*h.a, true);
        block(*h.left, true);
        h.finger(1, PointerPhase::down, kAX, kAY);
        h.finger(2, PointerPhase::down, kLeftX + 50, kLeftY);
        h.frame();
        EXPECT_FALSE(h.a->held());
        EXPECT_FALSE(h.left->touched());
        EXPECT_EQ(h.left->magnitude(), 0.0f);
        h.finger(1, PointerPhase::up, kAX, kAY);
        h.finger(2, PointerPhase::up, kLeftX + 50, kLeftY);
        h.frame();

        // Shown again, they take touches; blocked while held, they keep counting.
        block(*h.a, false);
        block(*h.left, false);
        h.finger(3, PointerPhase::down, kAX, kAY);
        h.finger(4, PointerPhase::down, kLeftX, kLeftY);
        h.frame();
        ASSERT_TRUE(h.a->held());
        block(*h.a, true);
        block(*h.left, true);
        h.finger(4, PointerPhase::move, kLeftX, kLeftY + 100);
        h.frame();
        EXPECT_TRUE(h.a->held());
        EXPECT_EQ(h.left->direction(), platform::Vec2(0.0f, -1.0f));
        EXPECT_FLOAT_EQ(h.left->magnitude(), 1.0f);
        h.finger(3, PointerPhase::up, kAX, kAY);
        h.finger(4, PointerPhase::up, kLeftX, kLeftY + 100);
        h.frame();
        EXPECT_FALSE(h.a->held());
        EXPECT_FALSE(h.left->touched());
        // And once that touch has ended, the next one is refused again.
        h.finger(5, PointerPhase::down, kAX, kAY);
        h.frame();
        EXPECT_FALSE(h.a->held());
    }
}

TEST(TouchControls, FlagsAndLooksComeFromTheSceneFile) {
    Hud h(R"({"objects":[{"name":"HUD","components":[{"type":"TouchControls","controls":[
      {"kind":"button","name":"ButtonA","hidden":true,"color":[1,0,0]},
      {"kind":"button","name":"ButtonB","user_interaction":false,"offset":[300,0],"color":[0,0,1,0.25]}
    ]}]}]})");
    EXPECT_TRUE(h.a->hidden());
    EXPECT_TRUE(h.a->user_interaction());
    EXPECT_FALSE(h.b->hidden());
    EXPECT_FALSE(h.b->user_interaction());
    EXPECT_EQ(h.a->color(), (platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(h.b->color(), (platform::Color{0, 0, 1, 0.25f}));
    // Defaults: bottom-left corner, no offset, 100 units square.
    EXPECT_EQ(h.a->screen_rect(1280, 720, 1.0f), (Rect{0, 620, 100, 100}));
    h.finger(1, PointerPhase::down, 50, 670);
    h.finger(2, PointerPhase::down, 350, 670);
    h.frame();
    EXPECT_FALSE(h.a->held());
    EXPECT_FALSE(h.b->held());
}

TEST(TouchControls, StickDownAndUpEventsFollowTheTouch) {
    Recorder rec;
    Hud h;
    int soldier = 0;
    rec.watch(*h.left, &soldier, "s");
    // A touch that lands outside the stick and slides onto it is no touch of the stick.
    h.finger(1, PointerPhase::down, 640, 100);
    h.finger(1, PointerPhase::move, kLeftX, kLeftY);
    h.frame();
    EXPECT_TRUE(rec.calls.empty());
    h.finger(2, PointerPhase::down, kLeftX + 10, kLeftY);
    h.frame();
    h.finger(2, PointerPhase::move, kLeftX + 60, kLeftY);
    h.frame();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"s:down:LeftThumbStick"}));
    h.finger(2, PointerPhase::up, kLeftX + 60, kLeftY);
    h.frame();
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"s:down:LeftThumbStick", "s:up:LeftThumbStick"}));
    // Down and up within one frame still raise both, in order.
    h.finger(3, PointerPhase::down, kLeftX, kLeftY);
    h.finger(3, PointerPhase::up, kLeftX, kLeftY);
    h.frame();
    EXPECT_EQ(rec.calls.size(), 4u);
    // A second down for a finger that holds the stick (its lift was lost) ends that touch.
    h.finger(4, PointerPhase::down, kLeftX, kLeftY);
    h.finger(4, PointerPhase::down, kLeftX + 20, kLeftY);
    h.frame();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"s:down:LeftThumbStick", "s:up:LeftThumbStick",
                                                   "s:down:LeftThumbStick", "s:up:LeftThumbStick",
                                                   "s:down:LeftThumbStick", "s:up:LeftThumbStick",
                                                   "s:down:LeftThumbStick"}));
    EXPECT_TRUE(h.left->touched());
}

TEST(TouchControls, RemovingHandlersByTargetClearsThemFromEveryControl) {
    Recorder rec;
    Hud h;
    int soldier = 0, turret = 0;
    rec.watch(*h.left, &soldier, "soldier");
    rec.watch(*h.right, &soldier, "soldier");
    rec.watch(*h.left, &turret, "turret");
    h.controls->remove_handlers(&soldier);
    h.finger(1, PointerPhase::down, kLeftX, kLeftY);
    h.finger(2, PointerPhase::down, kRightX, kLeftY);
    h.frame();
    h.finger(1, PointerPhase::up, kLeftX, kLeftY);
    h.finger(2, PointerPhase::up, kRightX, kLeftY);
    h.frame();
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"turret:down:LeftThumbStick", "turret:up:LeftThumbStick"}));
}

TEST(TouchControls, HandlersMayRemoveHandlersWhileAnEventIsRaised) {
    std::vector<std::string> calls;
    int first = 0, second = 0, third = 0;
    Hud h;
    // The first handler removes its own and the second's handlers; the third adds one.
    h.left->add_stick_down(&first, [&](const platform::StickEvent&) {
        calls.push_back("first");
        h.controls->remove_handlers(&first);
        h.controls->remove_handlers(&second);
    });
    h.left->add_stick_down(&second,
                           [&](const platform::StickEvent&) { calls.push_back("second"); });
    h.left->add_stick_down(&third, [&](const platform::StickEvent&) {
        calls.push_back("third");
        h.left->add_stick_down(&third,
                               [&](const platform::StickEvent&) { calls.push_back("late"); });
    });
    h.left->add_stick_up(&second,
                         [&](const platform::StickEvent&) { calls.push_back("second up"); });
    h.finger(1, PointerPhase::down, kLeftX, kLeftY);
    h.frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    h.finger(1, PointerPhase::up, kLeftX, kLeftY);
    h.finger(2, PointerPhase::down, kLeftX, kLeftY);
    h.frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "third", "late"}));
}

TEST(TouchControls, LayoutFollowsAnchorOffsetSizeAndDensity) {
    struct Screen {
        int w, h;
        float ppu;
    };
    struct Case {
        const char* anchor;
        Rect on_desktop;  // 1280x720 at 1 pixel per unit
        Rect on_phone;    // 2400x1080 at 3 pixels per unit
    };
    const Screen desktop{1280, 720, 1.0f}, phone{2400, 1080, 3.0f};
    // Each control: offset [10, 20], size [100, 50].
    const Case cases[] = {
        {"top_left", {10, 20, 100, 50}, {30, 60, 300, 150}},
        {"top_right", {1170, 20, 100, 50}, {2070, 60, 300, 150}},
        {"bottom_left", {10, 650, 100, 50}, {30, 870, 300, 150}},
        {"bottom_right", {1170, 650, 100, 50}, {2070, 870, 300, 150}},
        {"center", {600, 355, 100, 50}, {1080, 525, 300, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.anchor);
        const std::string scene = std::string(R"({"objects":[{"name":"HUD","components":[
            {"type":"TouchControls","controls":[{"kind":"button","name":"ButtonA","anchor":")") +
                                  c.anchor + R"(","offset":[10,20],"size":[100,50]}]}]}]})";
        Hud h(scene.c_str());
        EXPECT_EQ(h.a->screen_rect(desktop.w, desktop.h, desktop.ppu), c.on_desktop);
        EXPECT_EQ(h.a->screen_rect(phone.w, phone.h, phone.ppu), c.on_phone);

        // The engine's own screen decides where touches land.
        h.e->set_screen(phone.w, phone.h, phone.ppu);
        h.finger(1, PointerPhase::down, c.on_desktop.center_x(), c.on_desktop.center_y());
        h.frame();
        EXPECT_FALSE(h.a->held());
        h.finger(2, PointerPhase::down, c.on_phone.center_x(), c.on_phone.center_y());
        h.frame();
        EXPECT_TRUE(h.a->held());
    }
}

TEST(TouchControls, AControlIsMovedInUntilAllOfItAsDrawnIsOnScreen) {
    // A stick's knob reaches its own radius (0.42 of the stick's) past the stick at full
    // travel; a button reaches no further than its rectangle.
    struct Case {
        const char* control;
        Rect on_screen;  // on 1280x720 at 1 pixel per unit
    };
    const Case cases[] = {
        // Laid out against the bottom-left corner: moved in by the knob's 42 pixels.
        {R"({"kind":"thumbstick","name":"S","anchor":"bottom_left","offset":[0,0],"size":[200,200]})",
         {42, 478, 200, 200}},
        {R"({"kind":"thumbstick","name":"S","anchor":"top_right","offset":[10,10],"size":[200,200]})",
         {1038, 42, 200, 200}},
        // Far enough in already: left where the layout puts it.
        {R"({"kind":"thumbstick","name":"S","anchor":"bottom_left","offset":[50,50],"size":[200,200]})",
         {50, 470, 200, 200}},
        // A wide stick: the knob travels half the width up and down, past the short side.
        {R"({"kind":"thumbstick","name":"S","anchor":"bottom_left","offset":[50,0],"size":[200,100]})",
         {50, 549, 200, 100}},
        // A button pushed past the edge comes back to it.
        {R"({"kind":"button","name":"S","anchor":"bottom_right","offset":[-30,-5],"size":[100,100]})",
         {1180, 620, 100, 100}},
        // Larger than the screen's height: centred on that axis.
        {R"({"kind":"button","name":"S","anchor":"top_left","offset":[0,0],"size":[100,800]})",
         {0, -40, 100, 800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const std::string scene =
            std::string(
                R"({"objects":[{"name":"HUD","components":[{"type":"TouchControls","controls":[)") +
            c.control + "]}]}]}";
        Hud h(scene.c_str());
        const platform::TouchControl& control = *h.controls->controls().front();
        EXPECT_EQ(control.screen_rect(1280, 720, 1.0f), c.on_screen);
        // Touches land where it is drawn.
        h.finger(1, PointerPhase::down, c.on_screen.center_x(), c.on_screen.center_y());
        h.frame();
        EXPECT_TRUE(control.touched());
    }
}

TEST(TouchControls, DisabledLayerTakesNoTouchesAndReleasesWhatItHeld) {
    Recorder rec;
    Hud h;
    int soldier = 0;
    rec.watch(*h.left, &soldier, "s");
    h.finger(1, PointerPhase::down, kLeftX, kLeftY + 50);
    h.frame();
    ASSERT_TRUE(h.left->touched());
    h.e->find_object("HUD")->set_active(false);
    EXPECT_FALSE(h.left->touched());
    EXPECT_EQ(h.left->magnitude(), 0.0f);
    EXPECT_EQ(rec.calls,
              (std::vector<std::string>{"s:down:LeftThumbStick", "s:up:LeftThumbStick"}));
    h.finger(2, PointerPhase::down, kAX, kAY);
    h.frame();
    EXPECT_FALSE(h.a->held());
    h.e->find_object("HUD")->set_active(true);
    h.finger(2, PointerPhase::up, kAX, kAY);
    h.finger(3, PointerPhase::down, kAX, kAY);
    h.frame();
    EXPECT_TRUE(h.a->held());
}

TEST(TouchControls, TheControlsExistBeforeAnyComponentOfTheSceneIsCreated) {
    // A probe created before the HUD (it comes first in the file) looks the stick up from
    // its own creation, the way the soldier does.
    register_lookup_probe();
    auto e = make_engine();
    open_scene_text(*e, R"({"objects":[
      {"name":"Soldier","components":[{"type":"TouchLookupProbe","hud":"HUD"}]},
      {"name":"HUD","components":[{"type":"TouchControls","controls":[
        {"kind":"thumbstick","name":"LeftThumbStick","size":[200,200]}]}]}]})");
    auto* probe =
        dynamic_cast<TouchLookupProbe*>(e->find_object("Soldier")->components().front().get());
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->found_on_create);
    Thumbstick* stick = probe->stick;
    e->input().queue_pointer({1, PointerPhase::down, 100, 620});
    e->step_frame();
    EXPECT_TRUE(probe->running);

    // Once removed, the probe has taken its handlers with it: later touches never reach it
    // (its memory is gone after the frame).
    e->remove(*e->find_object("Soldier"));
    e->step_frame();
    e->input().queue_pointer({1, PointerPhase::up, 100, 620});
    e->input().queue_pointer({2, PointerPhase::down, 100, 620});
    e->step_frame();
    EXPECT_TRUE(stick->touched());
}

TEST(TouchControls, BadControlsListsAreSceneErrorsNamingObjectFieldAndControl) {
    struct Case {
        const char* controls;
        const char* expected;
    };
    const Case cases[] = {
        {R"({"kind":"thumbstick"})", "control 0: missing \"name\""},
        {R"("ButtonA")", "control 0: a control must be a JSON object"},
        {R"({"name":"X"})", "control 0 (\"X\"): missing \"kind\""},
        {R"({"kind":"slider","name":"X"})", "control 0 (\"X\"): unknown kind \"slider\""},
        {R"({"kind":"button","name":""})", "\"name\" must be a non-empty text"},
        {R"({"kind":"button","name":"A"},{"kind":"button","name":"A"})",
         "control 1 (\"A\"): there is already a button named \"A\""},
        {R"({"kind":"button","name":"A","anchor":"bottom"})", "unknown anchor \"bottom\""},
        {R"({"kind":"button","name":"A","anchor":3})", "unknown anchor 3"},
        {R"({"kind":"button","name":"A","size":[-10,50]})",
         "\"size\" must be positive, got [-10,50]"},
        {R"({"kind":"button","name":"A","size":[100,0]})", "\"size\" must be positive"},
        {R"({"kind":"button","name":"A","size":[100]})", "\"size\" must be a pair of numbers"},
        {R"({"kind":"button","name":"A","offset":"left"})", "\"offset\" must be a pair of numbers"},
        {R"({"kind":"thumbstick","name":"S","dead_zone":1})",
         "\"dead_zone\" must be a number from 0"},
        {R"({"kind":"thumbstick","name":"S","dead_zone":-0.1})",
         "\"dead_zone\" must be a number from 0"},
        {R"({"kind":"button","name":"A","dead_zone":0.1})",
         "\"dead_zone\" is only for thumbsticks"},
        {R"({"kind":"button","name":"A","hidden":"yes"})", "\"hidden\" must be true or false"},
        {R"({"kind":"button","name":"A","colour":[1,1,1]})", "unknown key \"colour\""},
        {R"({"kind":"button","name":"A","color":[2,0,0]})", "\"color\" must be [r, g, b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controls);
        auto e = make_engine();
        const std::string scene =
            std::string(
                R"({"objects":[{"name":"HUD","components":[{"type":"TouchControls","controls":[)") +
            c.controls + "]}]}]}";
        try {
            open_scene_text(*e, scene);
            ADD_FAILURE() << "the scene loaded";
        } catch (const SceneError& err) {
            const std::string what = err.what();
            EXPECT_NE(what.find("HUD"), std::string::npos) << what;
            EXPECT_NE(what.find("field \"controls\""), std::string::npos) << what;
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
        }
    }
    // Not a list at all; and a stick and a button may share a name.
    auto e = make_engine();
    EXPECT_THROW(open_scene_text(*e, R"({"objects":[{"name":"HUD","components":[
        {"type":"TouchControls","controls":{"kind":"button"}}]}]})"),
                 SceneError);
    EXPECT_NO_THROW(open_scene_text(*e, R"({"objects":[{"name":"HUD","components":[
        {"type":"TouchControls","controls":[{"kind":"button","name":"A"},{"kind":"thumbstick","name":"A"}]}]}]})"));
}
