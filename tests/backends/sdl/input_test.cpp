// SDL events as the player makes them, pushed through SDL's own queue, and what the touch
// controls make of them.
#include "backends/sdl/input.hpp"

#include <gtest/gtest.h>

#include "game/player/girasoldier.hpp"
#include "platform/touch/touch_controls.hpp"
#include "tests/backends/sdl/key_events.hpp"
#include "tests/support/fixture.hpp"

namespace sdl {
namespace {

using platform::Thumbstick;
using platform::TouchButton;

// The level fixture's controls on a 1280 x 720 screen:
//   LeftThumbStick (50, 470, 200, 200), centre (150, 570), travel 100
//   ButtonA (920, 600, 100, 100), centre (970, 650); ButtonB (920, 480, 100, 100), centre (970,
//   530)
class DesktopInputTest : public ::testing::Test {
  protected:
    // SDL is started once for the whole suite, without its video part, so these tests need no
    // window. The hint is set before SDL_Init and keeps SDL from making mouse events of its own
    // out of touches.
    static void SetUpTestSuite() {
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    static void TearDownTestSuite() { SDL_Quit(); }

    void SetUp() override {
        // SDL's queue is shared by all the tests in the process; events left by an earlier test
        // would otherwise be handled in this one's first step.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        engine.engine->open_scene(1);
        input = std::make_unique<DesktopInput>();
        auto* hud = engine->find_object("HUD")->get_component<platform::TouchControls>();
        // These three point into the HUD of scene 1. Tests that open another scene do not use them
        // afterwards, and new tests should keep to that.
        stick = hud->find_thumbstick("LeftThumbStick");
        a = hud->find_button("ButtonA");
        b = hud->find_button("ButtonB");
        step();
    }

    // One rendered frame with one logic frame, as the desktop loop runs them.
    void step() {
        // The order matters: first the whole queue is drained into the input, then the input
        // drives the touch controls, then the engine runs its frame. A test can therefore push any
        // number of events and see their joint effect after a single step().
        SDL_Event e;
        // Built anew in each step, so last_requests tells what the latest frame asked for and
        // nothing older.
        WindowRequests requests;
        while (SDL_PollEvent(&e)) input->handle(e, *engine, screen, requests);
        last_requests = requests;
        input->drive_controls(*engine);
        engine->step_frame();
    }

    static void key(SDL_Keycode k, bool down) { desktop_testing::push_key(k, down); }
    // Takes pixels, as the layout above gives them, and turns them into the fractions of the
    // window that SDL uses for fingers: (970, 530) on 1280 x 720 becomes about (0.758, 0.736). The
    // id tells one finger from another across down, motion and up.
    void finger(Uint32 type, SDL_FingerID id, float px, float py) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = px / screen.pixel_width;
        e.tfinger.y = py / screen.pixel_height;
        SDL_PushEvent(&e);
    }
    // Unlike fingers, the mouse is given in window points. The default 0 for which stands for an
    // ordinary mouse; SDL_TOUCH_MOUSEID marks one that SDL made from a touch.
    static void mouse_button(bool down, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.which = which;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void mouse_motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        // Marks the left button as held during the motion, as in a drag.
        e.motion.state = SDL_BUTTON_LMASK;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }

    // Declared before input, so it is destroyed after it.
    testing_support::TestEngine engine =
        testing_support::make_engine(testing_support::fixtures_dir() / "render");
    // Window size in points, then in pixels. They are equal here, so a mouse position is also a
    // pixel position unless a test replaces this.
    ScreenMetrics screen{1280, 720, 1280, 720};
    std::unique_ptr<DesktopInput> input;
    WindowRequests last_requests;
    Thumbstick* stick = nullptr;
    TouchButton* a = nullptr;
    TouchButton* b = nullptr;
};

// Each case presses its keys together, steps once, compares, then releases them and checks that
// the controls are back at rest. That second half also keeps one case from leaking into the next.
// On the stick y grows upwards, so a down key gives -1.
TEST_F(DesktopInputTest, KeysPushTheStickToFullTravelAndHoldTheButtons) {
    struct Case {
        std::vector<SDL_Keycode> keys;
        platform::Vec2 direction;
        bool a, b;
    };
    // Two keys at right angles give a direction of length 1: each part is the root of a half,
    // about 0.707.
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{SDLK_RIGHT}, {1, 0}, false, false},
        {{SDLK_d}, {1, 0}, false, false},
        {{SDLK_LEFT}, {-1, 0}, false, false},
        {{SDLK_a}, {-1, 0}, false, false},
        {{SDLK_s}, {0, -1}, false, false},
        {{SDLK_DOWN}, {0, -1}, false, false},
        {{SDLK_k}, {0, -1}, false, false},
        {{SDLK_i}, {0, 1}, false, false},
        {{SDLK_RIGHT, SDLK_DOWN}, {d, -d}, false, false},
        {{SDLK_LEFT, SDLK_i}, {-d, d}, false, false},
        // The jump keys only jump: the stick stays where the run keys put it.
        {{SDLK_w}, {0, 0}, true, false},
        {{SDLK_UP}, {0, 0}, true, false},
        {{SDLK_UP, SDLK_LEFT}, {-1, 0}, true, false},
        {{SDLK_RIGHT, SDLK_w}, {1, 0}, true, false},
        {{SDLK_SPACE}, {0, 0}, true, false},
        {{SDLK_j}, {0, 0}, false, true},
        {{SDLK_LCTRL}, {0, 0}, false, true},
        {{SDLK_RETURN}, {0, 0}, false, true},
        {{SDLK_d, SDLK_SPACE, SDLK_j}, {1, 0}, true, true},  // run, jump and fire at once
    };
    for (const Case& c : cases) {
        for (SDL_Keycode k : c.keys) key(k, true);
        step();
        EXPECT_NEAR(stick->direction().x, c.direction.x, 1e-3f) << c.keys[0];
        EXPECT_NEAR(stick->direction().y, c.direction.y, 1e-3f) << c.keys[0];
        // Diagonals count as 1 too, not 1.41, so running and aiming down at once is no stronger a
        // push than running alone. Cases without a stick key expect 0.
        EXPECT_NEAR(stick->magnitude(), c.direction == platform::Vec2(0) ? 0.0f : 1.0f, 1e-3f)
            << c.keys[0];
        EXPECT_EQ(a->held(), c.a) << c.keys[0];
        EXPECT_EQ(b->held(), c.b) << c.keys[0];
        for (SDL_Keycode k : c.keys) key(k, false);
        step();
        EXPECT_EQ(stick->magnitude(), 0.0f) << "released: " << c.keys[0];
        EXPECT_FALSE(stick->touched());
        EXPECT_FALSE(a->held());
        EXPECT_FALSE(b->held());
    }
}

// The level's keys go by where they sit: on a French keyboard the key that types Z stands where
// W does and jumps, and the one typing W (where Z is on a US keyboard) does nothing.
TEST_F(DesktopInputTest, TheLevelsKeysGoByWhereTheySitOnTheKeyboard) {
    struct Case {
        SDL_Keycode types;
        SDL_Scancode where;
        bool jumps;
    };
    // The letter and the place are crossed on purpose. The key typing A sits at Q and must do
    // nothing, while the one typing Q sits at A and must run, which is why the stick check below
    // looks at the place only.
    for (const Case c :
         {Case{SDLK_z, SDL_SCANCODE_W, true}, Case{SDLK_w, SDL_SCANCODE_Z, false},
          Case{SDLK_a, SDL_SCANCODE_Q, false}, Case{SDLK_q, SDL_SCANCODE_A, false}}) {
        SCOPED_TRACE(SDL_GetScancodeName(c.where));
        desktop_testing::push_key(c.types, true, c.where);
        step();
        EXPECT_EQ(a->held(), c.jumps);
        EXPECT_EQ(stick->magnitude(), c.where == SDL_SCANCODE_A ? 1.0f : 0.0f);
        desktop_testing::push_key(c.types, false, c.where);
        step();
    }
    // The key map's numbers are SDL's own scancodes.
    const std::pair<SDL_Scancode, headless::Key> named[] = {
        {SDL_SCANCODE_LEFT, headless::Key::arrow_left},
        {SDL_SCANCODE_RIGHT, headless::Key::arrow_right},
        {SDL_SCANCODE_UP, headless::Key::arrow_up},
        {SDL_SCANCODE_DOWN, headless::Key::arrow_down},
        {SDL_SCANCODE_A, headless::Key::a},
        {SDL_SCANCODE_D, headless::Key::d},
        {SDL_SCANCODE_W, headless::Key::w},
        {SDL_SCANCODE_S, headless::Key::s},
        {SDL_SCANCODE_I, headless::Key::i},
        {SDL_SCANCODE_K, headless::Key::k},
        {SDL_SCANCODE_J, headless::Key::j},
        {SDL_SCANCODE_SPACE, headless::Key::space},
        {SDL_SCANCODE_LCTRL, headless::Key::control_left},
        {SDL_SCANCODE_RETURN, headless::Key::enter},
        {SDL_SCANCODE_KP_ENTER, headless::Key::numpad_enter},
        {SDL_SCANCODE_TAB, headless::Key::tab},
        {SDL_SCANCODE_ESCAPE, headless::Key::escape},
        {SDL_SCANCODE_P, headless::Key::p},
    };
    // Ties this table to the size of the key map: a key added there without a row here fails the
    // test.
    EXPECT_EQ(std::size(named), headless::kKeyCount);
    for (const auto& [scancode, key] : named)
        EXPECT_EQ(headless::key_from_usage(scancode), key) << SDL_GetScancodeName(scancode);
}

// Running and jumping at once from the keyboard, in the first level as shipped: the soldier
// keeps running through the air instead of hanging where he jumped.
TEST_F(DesktopInputTest, ARunningJumpFromTheKeyboardKeepsRunning) {
    struct Keys {
        SDL_Keycode run, jump;
    };
    for (const Keys keys :
         {Keys{SDLK_RIGHT, SDLK_UP}, Keys{SDLK_d, SDLK_w}, Keys{SDLK_d, SDLK_SPACE}}) {
        SCOPED_TRACE(SDL_GetKeyName(keys.run) + std::string(" + ") + SDL_GetKeyName(keys.jump));
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Uses the shipped assets instead of the fixture's scene, with an engine and input of its
        // own for each pair of keys, so no held key or position carries over.
        auto level = testing_support::make_engine(testing_support::assets_dir());
        level->open_scene(2);
        DesktopInput keyboard;
        // Does for this level what step() does for the fixture, in the same order.
        auto frame = [&] {
            SDL_Event e;
            WindowRequests requests;
            while (SDL_PollEvent(&e)) keyboard.handle(e, *level, screen, requests);
            keyboard.drive_controls(*level);
            level->step_frame();
        };
        // Half a second without input before the starting position is taken.
        for (int i = 0; i < 30; ++i) frame();  // on the ground
        platform::Object* soldier = nullptr;
        for (platform::Object* o : level->objects())
            if (o->get_component<game::girasoldier>()) soldier = o;
        ASSERT_NE(soldier, nullptr);
        const platform::Vec3 from = soldier->world_position();
        key(keys.run, true);
        key(keys.jump, true);
        float highest = from.y;
        constexpr int kFrames = 30;
        for (int i = 0; i < kFrames; ++i) {
            const float x = soldier->world_position().x;
            frame();
            // The first frame after the keys go down is left out; from the second on, the soldier
            // has to gain ground in each frame, the ones in the air included.
            if (i > 0) {
                EXPECT_GT(soldier->world_position().x, x) << "frame " << i;
            }
            highest = std::max(highest, soldier->world_position().y);
        }
        key(keys.run, false);
        key(keys.jump, false);
        frame();
        EXPECT_GT(highest, from.y + 0.5f) << "he jumped";
        // Full speed the whole way, in the air too.
        EXPECT_NEAR(soldier->world_position().x - from.x, (kFrames + 1) * 5.0f / 60.0f, 0.1f);
    }
}

TEST_F(DesktopInputTest, AHiddenButtonStaysOutOfReachOfTheKeyboard) {
    // The key goes down while the button is hidden and stays down while it is shown again, so the
    // second check separates holding a key from pressing it.
    b->set_hidden(true);
    key(SDLK_j, true);
    step();
    EXPECT_FALSE(b->held());
    // Shown again while the key is still down: like a finger resting there, the key has to
    // be pressed anew.
    b->set_hidden(false);
    step();
    EXPECT_FALSE(b->held());
    key(SDLK_j, false);
    // The release gets a step of its own before the next press, so that the button goes through a
    // frame with the key up.
    step();
    key(SDLK_j, true);
    step();
    EXPECT_TRUE(b->held());
}

TEST_F(DesktopInputTest, FingersSteerAndFireAtOnce) {
    // Finger 7 lands on the stick's centre and finger 9 on the centre of ButtonB. Their ids have
    // to be kept apart: each control follows its own finger, and lifting 9 must leave the stick
    // touched.
    finger(SDL_FINGERDOWN, 7, 150, 570);
    finger(SDL_FINGERDOWN, 9, 970, 530);
    step();
    EXPECT_TRUE(stick->touched());
    EXPECT_TRUE(b->held());
    // From x 150 to 250 is 100 pixels, exactly the stick's travel, so the magnitude reaches 1.
    finger(SDL_FINGERMOTION, 7, 250, 570);
    step();
    EXPECT_NEAR(stick->direction().x, 1.0f, 1e-4f);
    EXPECT_NEAR(stick->magnitude(), 1.0f, 1e-4f);
    EXPECT_NEAR(stick->knob().x, 1.0f, 1e-4f) << "the knob follows the finger";
    finger(SDL_FINGERUP, 9, 970, 530);
    step();
    EXPECT_FALSE(b->held());
    EXPECT_TRUE(stick->touched());
    finger(SDL_FINGERUP, 7, 250, 570);
    step();
    EXPECT_EQ(stick->magnitude(), 0.0f);
    // A finger that lands on no control touches nothing.
    finger(SDL_FINGERDOWN, 11, 640, 200);
    step();
    EXPECT_FALSE(stick->touched());
    EXPECT_FALSE(a->held());
}

TEST_F(DesktopInputTest, TheMouseIsOneFingerAndTouchMadeMiceAreIgnored) {
    mouse_button(true, 970, 650);
    step();
    EXPECT_TRUE(a->held());
    mouse_button(false, 970, 650);
    step();
    EXPECT_FALSE(a->held());

    mouse_button(true, 150, 570);
    // Screen y grows downwards and stick y upwards: going from 570 to 490 is a drag of 80 pixels
    // up and gives +1. The direction has length 1 even though 80 is short of the full travel of
    // 100.
    mouse_motion(150, 490);
    step();
    EXPECT_NEAR(stick->direction().y, 1.0f, 1e-4f) << "dragged up";
    mouse_button(false, 150, 490);
    step();
    EXPECT_FALSE(stick->touched());

    // The same spot that held ButtonA at the start of this test; only the mouse id differs. Were
    // it accepted, one touch would count twice, as a finger and as a mouse.
    mouse_button(true, 970, 650, SDL_TOUCH_MOUSEID);
    step();
    EXPECT_FALSE(a->held());
}

TEST_F(DesktopInputTest, OnAHighDensityScreenPointsBecomePixels) {
    // A 640 x 360 point window drawn at 1280 x 720 pixels.
    screen = {640, 360, 1280, 720};
    // Each point is two pixels wide here, so the mouse position has to be doubled before it is
    // matched against the layout. Used as it stands, (485, 325) would miss the button.
    mouse_button(true, 485, 325);
    step();
    EXPECT_TRUE(a->held()) << "point (485, 325) is pixel (970, 650)";
    mouse_button(false, 485, 325);
    finger(SDL_FINGERDOWN, 3, 970, 530);  // fingers come as fractions of the window
    step();
    EXPECT_FALSE(a->held());
    EXPECT_TRUE(b->held());
}

TEST_F(DesktopInputTest, LosingFocusLetsGoOfEverything) {
    key(SDLK_RIGHT, true);
    finger(SDL_FINGERDOWN, 5, 970, 530);
    step();
    ASSERT_TRUE(stick->touched());
    ASSERT_TRUE(b->held());
    // No key-up or finger-up is pushed: the focus event alone has to release both controls within
    // one step.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    step();
    EXPECT_FALSE(stick->touched());
    EXPECT_FALSE(b->held());
    // The key's release went to the other window; pressing it again works.
    key(SDLK_RIGHT, true);
    step();
    EXPECT_TRUE(stick->touched());
}

TEST_F(DesktopInputTest, EscapeIsKey27AndQuitsFromTheMenuF11AsksForFullScreen) {
    engine->open_scene(0);
    step();
    key(SDLK_F11, true);
    step();
    // Read right after the step that handled F11, since the next step overwrites it. The quit flag
    // is checked here as well, before Escape is pressed, so the final check can only be answered
    // by Escape.
    EXPECT_TRUE(last_requests.toggle_fullscreen);
    EXPECT_FALSE(engine->quit_requested());
    key(SDLK_ESCAPE, true);
    step();
    EXPECT_TRUE(engine->quit_requested());
}

TEST_F(DesktopInputTest, AGamepadPluggedInWhilePlayingDrivesTheSameControls) {
    // A gamepad that exists only inside SDL, with the full set of axes and buttons and no hats. It
    // is attached after the input was created, so the input has to learn of it from the event
    // queue.
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) GTEST_SKIP() << "this SDL offers no virtual gamepad: " << SDL_GetError();
    step();  // the hot-plug event
    ASSERT_EQ(input->open_controllers(), 1);
    // The test's own handle, needed to set the pad's values; the input opened the pad by itself
    // before.
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr);
    // The values set here and below reach the input through the next step(), when SDL_PollEvent
    // makes SDL update its joysticks.
    auto set_axis = [&](SDL_GameControllerAxis axis, Sint16 v) {
        SDL_JoystickSetVirtualAxis(pad, axis, v);
    };
    auto set_button = [&](SDL_GameControllerButton button, bool on) {
        SDL_JoystickSetVirtualButton(pad, button, on ? 1 : 0);
    };

    set_axis(SDL_CONTROLLER_AXIS_LEFTX, -32768);
    step();
    EXPECT_NEAR(stick->direction().x, -1.0f, 1e-3f);
    EXPECT_NEAR(stick->magnitude(), 1.0f, 1e-3f);
    // 16384 of 32767 is one half. The direction is still a full 1; the knob shows how far the axis
    // is pushed. It is a share of the whole axis: rescaling the part beyond the dead zone would
    // give 0.45 or less.
    set_axis(SDL_CONTROLLER_AXIS_LEFTX, 16384);
    step();
    EXPECT_NEAR(stick->direction().x, 1.0f, 1e-3f);
    EXPECT_NEAR(stick->knob().x, 0.5f, 0.01f) << "half way over, half the travel";
    // About 0.09 of the axis. Inside the dead zone the stick is let go entirely, not pushed a
    // little.
    set_axis(SDL_CONTROLLER_AXIS_LEFTX, 3000);  // inside the pad's dead zone
    step();
    EXPECT_FALSE(stick->touched());
    // Centred before the D-pad is tried, so the stick's movement there comes from the D-pad alone.
    set_axis(SDL_CONTROLLER_AXIS_LEFTX, 0);

    set_button(SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    step();
    EXPECT_NEAR(stick->direction().y, 1.0f, 1e-3f);
    set_button(SDL_CONTROLLER_BUTTON_DPAD_UP, false);

    set_button(SDL_CONTROLLER_BUTTON_A, true);
    // ButtonB has two sources on the pad, the right trigger and X. They are tried one after the
    // other with a release between them, so each is seen to work alone.
    set_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    step();
    EXPECT_FALSE(stick->touched());
    EXPECT_TRUE(a->held());
    EXPECT_TRUE(b->held());
    set_button(SDL_CONTROLLER_BUTTON_A, false);
    set_axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0);
    step();
    EXPECT_FALSE(a->held());
    EXPECT_FALSE(b->held());
    set_button(SDL_CONTROLLER_BUTTON_X, true);
    step();
    EXPECT_TRUE(b->held());
    set_button(SDL_CONTROLLER_BUTTON_X, false);

    // Back is tried in scene 0, where Escape also quits.
    engine->open_scene(0);
    step();
    set_button(SDL_CONTROLLER_BUTTON_BACK, true);
    step();
    EXPECT_TRUE(engine->quit_requested()) << "Back is Escape";

    // The test's handle is closed before the pad is detached; the step after that handles the
    // removal, and the input must have dropped its own controller by then.
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(device);
    step();
    EXPECT_EQ(input->open_controllers(), 0);
}

}  // namespace
}  // namespace sdl
