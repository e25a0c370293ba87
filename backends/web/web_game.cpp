/*
 * Runs the game in a browser page: callbacks pass through small free functions to one WebGame,
 * which keeps engine, input, sound, shell and renderer in step. The constructor needs a WebGL2
 * context and makes the first game; start() must follow, since it registers the callbacks and the
 * animation loop. Each animation frame turns elapsed time into logic frames, runs them, then draws
 * at most once. Events between frames change the input and pause state. An exception in a frame,
 * or while the renderer is rebuilt, ends the loop for good.
 */
#include "backends/web/web_game.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/screen_units.hpp"
#include "platform/core/state_hash.hpp"
#include "platform/shell/device_settings.hpp"
#include "platform/touch/touch_controls.hpp"

namespace web {
namespace {

using platform::PointerPhase;

// The pacer and the engine's config both take this value, so the time that buys one logic frame is
// the time the engine is told a frame lasts.
constexpr double kFrameSeconds = 1.0 / 60.0;

void open_in_new_tab(const std::string& url) {
    // The engine has already kept this to http and https. 'noopener': the privacy page gets
    // no handle back to the game's page.
    EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, url.c_str());
}

// Calls a function the page may have set on Module under the name `hook`; a missing one is
// skipped. Both strings are read as UTF-8 during the call, so their pointers need to live no
// longer than that.
void tell_page(const char* hook, const std::string& text) {
    // JavaScript inside: the C++ formatter would break it (=== into == =).
    // clang-format off
    EM_ASM(
        {
            var hook = Module[UTF8ToString($0)];
            if (typeof hook === 'function') hook(UTF8ToString($1));
            // clang-format on
        },
        hook, text.c_str());
}

// Shared by touch and mouse, so the input code sees one set of phases. Touch moves and mouse moves
// both arrive through the default case.
PointerPhase phase_of(int event_type) {
    switch (event_type) {
        case EMSCRIPTEN_EVENT_TOUCHSTART:
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            return PointerPhase::down;
        case EMSCRIPTEN_EVENT_TOUCHEND:
        case EMSCRIPTEN_EVENT_MOUSEUP:
            return PointerPhase::up;
        case EMSCRIPTEN_EVENT_TOUCHCANCEL:
            return PointerPhase::cancel;
        default:
            return PointerPhase::move;
    }
}

// Where the device can vibrate and the page may ask (after the player's first touch).
void vibrate(int ms) {
    // JavaScript inside: the C++ formatter would break it (=== into == =).
    // clang-format off
    EM_ASM(
        {
            if (navigator.vibrate) navigator.vibrate($0);
            // clang-format on
            window.trincheraVibrations = (window.trincheraVibrations || 0) + 1;
        },
        ms);
}

// The pointer is the `this` that start() registered, so the WebGame must stay alive at the same
// address while its callbacks can run.
WebGame& game_of(void* user_data) { return *static_cast<WebGame*>(user_data); }

// The list also holds fingers that are resting on the screen. Only the changed ones are passed on;
// otherwise lifting one finger would report an `up` for those still down.
EM_BOOL on_touch_event(int type, const EmscriptenTouchEvent* e, void* user_data) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (t.isChanged) game_of(user_data).on_touch(type, t.identifier, t.targetX, t.targetY);
    }
    return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

// Only the main button plays. A browser reports button 0 for plain moves too, so moves arrive here
// whether or not the button is held.
EM_BOOL on_mouse_event(int type, const EmscriptenMouseEvent* e, void* user_data) {
    if (e->button != 0) return EM_FALSE;
    game_of(user_data).on_mouse(type, e->targetX, e->targetY);
    return EM_TRUE;
}

// The result tells the browser whether to drop its own action for the key, so keys the input does
// not take keep their usual effect in the page.
EM_BOOL on_key_event(int type, const EmscriptenKeyboardEvent* e, void* user_data) {
    return game_of(user_data).on_key(e->code, e->key, type == EMSCRIPTEN_EVENT_KEYDOWN, e->repeat,
                                     e->shiftKey)
               ? EM_TRUE
               : EM_FALSE;
}

EM_BOOL on_resize_event(int, const EmscriptenUiEvent*, void* user_data) {
    game_of(user_data).on_resize();
    return EM_FALSE;
}

EM_BOOL on_visibility_event(int, const EmscriptenVisibilityChangeEvent* e, void* user_data) {
    game_of(user_data).on_visibility(e->hidden);
    return EM_FALSE;
}

EM_BOOL on_blur_event(int, const EmscriptenFocusEvent*, void* user_data) {
    game_of(user_data).on_blur();
    return EM_FALSE;
}

EM_BOOL on_context_lost_event(int, const void*, void* user_data) {
    game_of(user_data).on_context_lost();
    return EM_TRUE;  // tells the browser the page will rebuild, so it restores the context
}

EM_BOOL on_context_restored_event(int, const void*, void* user_data) {
    game_of(user_data).on_context_restored();
    return EM_TRUE;
}

// Returning false ends the animation loop: the browser is not asked for another frame, and nothing
// here requests the loop again.
EM_BOOL on_animation_frame(double now_ms, void* user_data) {
    return game_of(user_data).animation_frame(now_ms) ? EM_TRUE : EM_FALSE;
}

}  // namespace

// The engine's input step: the keyboard holds the controls for the frame being run.
class WebGame::Feeder : public platform::System {
  public:
    // Holds a reference only. new_game() gives each engine its own Feeder, while all of them drive
    // the controls from the same WebInput.
    explicit Feeder(WebInput& input) : input_(input) {}
    void feed_input(platform::Engine& engine) override { input_.drive_controls(engine); }

  private:
    WebInput& input_;
};

// The order matters: the context must be current before the renderer makes its GL objects, and the
// screen must be measured before new_game() copies its size into the engine's config. new_game()
// comes last and finds the renderer already built, so for the first game it only hands it the
// shell.
WebGame::WebGame(const platform::Game& game, WebOptions options)
    : game_(game),
      options_(std::move(options)),
      registry_(platform::component_types(game)),
      clock_(kFrameSeconds) {
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_FALSE;
    attributes.preserveDrawingBuffer = EM_FALSE;
    attributes.failIfMajorPerformanceCaveat = EM_FALSE;
    context_ = emscripten_webgl_create_context(options_.canvas.c_str(), &attributes);
    // A valid context handle is positive; zero or a negative number is an error code, which goes
    // into the message.
    if (context_ <= 0)
        throw std::runtime_error("this browser gives the page no WebGL2 context (error " +
                                 std::to_string(context_) + ")");
    emscripten_webgl_make_context_current(context_);
    // There is no engine yet, so this call only measures the page and sizes the canvas.
    sync_screen();
    renderer_ = std::make_unique<render::Renderer>(options_.font_file);
    renderer_->set_shell(&shell_);
    new_game();
}

// Called from animation_frame() once a picture has been drawn. The first new_game() ran without
// sound, so this attaches the engine itself; later games are attached by new_game(). When no audio
// device opens, the director runs without a speaker. The pause state is copied last because
// start() or a visibility event may have set it before the director existed.
void WebGame::start_sound() {
    // Made after the first picture, so the start screen never waits for the synthesis; nothing
    // is heard before the page's first touch or key anyway (the browser's rule: emscripten's
    // OpenAL resumes the page's audio then). The mute choice lives in local storage.
    sound_ = audio::AudioDirector::from_assets(options_.assets_dir);
    prefs_ = platform::DevicePrefs::load(platform::DevicePrefs::default_file(), std::cerr);
    sound_->use_prefs(&prefs_, &std::cerr);
    speaker_ = audio::OpenAlOutput::open(std::cerr);
    if (speaker_) sound_->add_sink(speaker_.get());
    sound_->attach(*engine_);
    sound_->set_paused(paused_);
}

// The renderer goes before the context, because its GL objects can be released only while the
// context exists.
WebGame::~WebGame() {
    renderer_.reset();
    engine_.reset();
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// Used for the first game and again whenever the game asks to quit. The screen, the context, the
// sound and the registry carry over; the engine, the held input, the haptic cues and the shell
// start afresh.
void WebGame::new_game() {
    platform::EngineConfig config;
    config.assets_dir = options_.assets_dir;
    config.frame_seconds = static_cast<float>(kFrameSeconds);
    config.screen_width = pixel_width_;
    config.screen_height = pixel_height_;
    config.pixels_per_unit = pixels_per_unit();
    // The old engine is destroyed before the input is cleared and the next engine is made, so two
    // engines never exist side by side.
    engine_.reset();
    input_.forget();
    haptics_ = game_.haptic_cues();
    // Assigning into the member keeps its address, so pointers to the shell given out earlier
    // still point at the new state.
    shell_ = platform::shell::Shell();
    input_.set_shell(&shell_);
    engine_ = platform::start_game(game_, registry_, config);
    engine_->log().set_sink(&std::cout);
    engine_->set_url_opener(open_in_new_tab);
    engine_->add_system(std::make_unique<Feeder>(input_));
    engine_->open_scene(0);
    if (sound_) sound_->attach(*engine_);
    platform::shell::use_device_settings(
        shell_, *engine_,
        std::make_shared<platform::DevicePrefs>(
            platform::DevicePrefs::load(platform::DevicePrefs::default_file(), std::cerr)),
        std::cerr);
    // No frame of this scene has run yet, so its first is the next one. With a frame count of 0
    // this stores 1, and state_json() reports 0 + 1 - 1 = 0 scene frames, then 1 after the first
    // frame.
    scene_generation_ = engine_->scene_generation();
    scene_first_frame_ = engine_->frame_count() + 1;
    ++games_;
    // The picture keeps trails and bursts by object id; a new game starts them afresh.
    if (games_ > 1 && renderer_) renderer_ = std::make_unique<render::Renderer>(options_.font_file);
    if (renderer_) renderer_->set_shell(&shell_);
}

// Call once, after construction. Touch and mouse listen on the canvas, whose corner is the origin
// of their coordinates; keys listen on the window, so the canvas needs no focus. The animation
// loop is requested last, when the handlers and the pause state are in place.
void WebGame::start() {
    const char* canvas = options_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, this, EM_TRUE, on_touch_event);
    emscripten_set_touchmove_callback(canvas, this, EM_TRUE, on_touch_event);
    emscripten_set_touchend_callback(canvas, this, EM_TRUE, on_touch_event);
    emscripten_set_touchcancel_callback(canvas, this, EM_TRUE, on_touch_event);
    emscripten_set_mousedown_callback(canvas, this, EM_TRUE, on_mouse_event);
    emscripten_set_mousemove_callback(canvas, this, EM_TRUE, on_mouse_event);
    emscripten_set_mouseup_callback(canvas, this, EM_TRUE, on_mouse_event);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key_event);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, on_key_event);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, on_resize_event);
    emscripten_set_visibilitychange_callback(this, EM_FALSE, on_visibility_event);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, on_blur_event);
    emscripten_set_webglcontextlost_callback(canvas, this, EM_FALSE, on_context_lost_event);
    emscripten_set_webglcontextrestored_callback(canvas, this, EM_FALSE, on_context_restored_event);
    // The event reports only changes, so a page opened in a background tab has to be asked for its
    // state here, or it would start unpaused.
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS)
        paused_ = visibility.hidden;
    if (sound_) sound_->set_paused(paused_);
    emscripten_request_animation_frame_loop(on_animation_frame, this);
}

float WebGame::pixels_per_unit() const {
    // The controls sized for a thumb on the phone the page is on (see screen_units.hpp).
    return platform::pixels_per_unit_for(pixel_width_, pixel_height_, pixel_ratio_);
}

// Taken from the rounded framebuffer width rather than from pixel_ratio_, so it matches the real
// canvas: 400 CSS pixels shown by 1000 framebuffer pixels give 2.5. The one factor serves both
// axes.
float WebGame::css_to_pixels() const {
    return css_width_ > 0.0 ? static_cast<float>(pixel_width_ / css_width_) : 1.0f;
}

// Measures the canvas and gives it a framebuffer to match. Sizes are kept at 1 or more, so later
// divisions hold even for a collapsed canvas. A ratio that is not finite becomes 1 before the
// clamp, since NaN would pass through it. A CSS width of 390.4 at ratio 2 gives 780.8, rounded to
// 781 pixels.
void WebGame::sync_screen() {
    double w = 0.0, h = 0.0;
    emscripten_get_element_css_size(options_.canvas.c_str(), &w, &h);
    css_width_ = std::max(w, 1.0);
    css_height_ = std::max(h, 1.0);
    const double ratio = emscripten_get_device_pixel_ratio();
    pixel_ratio_ = static_cast<float>(std::clamp(std::isfinite(ratio) ? ratio : 1.0, 0.25,
                                                 static_cast<double>(options_.max_pixel_ratio)));
    pixel_width_ = std::max(1, static_cast<int>(std::lround(css_width_ * pixel_ratio_)));
    pixel_height_ = std::max(1, static_cast<int>(std::lround(css_height_ * pixel_ratio_)));
    emscripten_set_canvas_element_size(options_.canvas.c_str(), pixel_width_, pixel_height_);
    if (engine_) engine_->set_screen(pixel_width_, pixel_height_, pixels_per_unit());
}

// Returns whether the loop should go on. A paused page keeps its loop but does no work, while a
// stopped one ends it.
bool WebGame::animation_frame(double now_ms) {
    if (stopped_) return false;
    if (paused_) {
        // Forgetting the last timestamp makes the first frame after the pause count as zero
        // elapsed time, so the hidden minutes are not played back as a burst of logic frames.
        last_ms_.reset();
        return true;
    }
    try {
        const double elapsed = last_ms_ ? (now_ms - *last_ms_) / 1000.0 : 0.0;
        last_ms_ = now_ms;
        // The first frame runs at once, so the start screen shows without waiting for the clock.
        int steps = first_frame_ ? 1 : clock_.advance(elapsed);
        // Paused: no logic frame, and no backlog of them for the resume.
        if (!shell_.may_step()) steps = 0, clock_ = FramePacer(kFrameSeconds);
        // One picture may cover several logic frames, or none. Sound and haptics are served inside
        // the loop, after each logic frame, so cues from the earlier frames of a burst are not
        // passed over.
        for (int i = 0; i < steps; ++i) {
            const bool playing = platform::run_logic_frame(*engine_);
            if (sound_) sound_->after_frame(*engine_);
            ++logic_frames_;
            // A game without haptic cues counts as 0 ms. The cue function is called even when the
            // player has vibration switched off; only the buzz is held back.
            if (const int ms = haptics_ ? haptics_() : 0; ms > 0 && shell_.vibration()) vibrate(ms);
            // A load takes effect at the start of a frame: this frame is the scene's first.
            if (engine_->scene_generation() != scene_generation_) {
                // This frame is already counted, so its own number is stored, without the + 1 that
                // new_game() needs before any frame has run.
                scene_generation_ = engine_->scene_generation();
                scene_first_frame_ = engine_->frame_count();
            }
            if (!playing) {
                engine_->log().flush();
                std::cout << "trinchera: the game asked to quit; starting again at the start screen"
                          << std::endl;
                // This replaces the engine, so the loop must end here: the steps left over were
                // counted for the game that just quit.
                new_game();
                break;
            }
        }
        engine_->log().flush();
        // While the context is lost there is no renderer to call. Logic frames still run and only
        // the picture is left out.
        if (renderer_ && !context_lost_) {
            renderer_->render(*engine_, pixel_width_, pixel_height_);
            for (const auto& w : renderer_->take_warnings())
                std::cerr << "trinchera: " << w << "\n";
            ++rendered_;
            // The hook is told once, after the first picture is drawn, with the number of logic
            // frames run until then. first_frame_ is cleared only afterwards, because this test
            // reads it.
            if (first_frame_) tell_page("onFirstFrame", std::to_string(logic_frames_));
            first_frame_ = false;
        }
        // Comes after the drawing code and waits for first_frame_ to clear. Once sound_ is set the
        // test fails, so the director is made a single time.
        if (!sound_ && !first_frame_) start_sound();
        return true;
    } catch (const std::exception& e) {
        // Reached from a logic frame, the drawing, the start of sound or a new game. The flag also
        // makes any later call return at once, and the page is given the reason to show.
        stopped_ = true;
        std::cerr << "trinchera: " << e.what() << std::endl;
        tell_page("onGameError", e.what());
        return false;
    }
}

// Positions arrive in CSS pixels from the canvas corner and the input works in framebuffer pixels:
// x = 100 at a scale of 2.5 becomes 250. The identifier lets the input follow each finger through
// its phases.
void WebGame::on_touch(int type, long identifier, double css_x, double css_y) {
    const float scale = css_to_pixels();
    input_.touch(identifier, phase_of(type), static_cast<float>(css_x) * scale,
                 static_cast<float>(css_y) * scale, *engine_);
}

void WebGame::on_mouse(int type, double css_x, double css_y) {
    const float scale = css_to_pixels();
    input_.mouse(phase_of(type), static_cast<float>(css_x) * scale,
                 static_cast<float>(css_y) * scale, *engine_);
}

bool WebGame::on_key(const std::string& code, const std::string& key, bool down, bool repeat,
                     bool shift) {
    return input_.key(code, key, down, repeat, shift, *engine_);
}

void WebGame::on_resize() {
    // sync_screen() overwrites the size, so the old one is kept for the comparison. A resize event
    // that leaves the framebuffer as it was does not release anything.
    const int w = pixel_width_, h = pixel_height_;
    sync_screen();
    // Fingers on a screen that changed are no longer where the controls are.
    if (w != pixel_width_ || h != pixel_height_) input_.release_all(*engine_);
}

// Two pauses meet here. paused_ stops all frames while the page is hidden and clears when it shows
// again; the shell's own pause is separate and is not lifted here. The test on paused_ makes a
// repeated `hidden` event release and log nothing.
void WebGame::on_visibility(bool hidden) {
    if (hidden && !paused_) {
        input_.release_all(*engine_);
        // Back on the page, a level waits under its pause overlay.
        shell_.focus_lost(*engine_);
        std::cout << "trinchera: paused while the page is hidden" << std::endl;
    }
    if (!hidden && paused_) std::cout << "trinchera: playing again" << std::endl;
    paused_ = hidden;
    if (sound_) sound_->set_paused(hidden);
}

// The page may still be visible, so the loop keeps running and only the shell is asked to pause.
// Held keys are released because their key-up events would go to the window that now has the
// focus.
void WebGame::on_blur() {
    input_.release_all(*engine_);
    if (shell_.focus_lost(*engine_))
        std::cout << "trinchera: paused: the page lost the focus" << std::endl;
}

// The flag makes a repeated event harmless and keeps animation_frame() from drawing until
// on_context_restored() clears it.
void WebGame::on_context_lost() {
    if (context_lost_) return;
    context_lost_ = true;
    // Every GL object went with the context; the renderer is built anew once it is back.
    renderer_.reset();
    std::cout << "trinchera: the WebGL context was lost; waiting for the browser to restore it"
              << std::endl;
}

// The same handle becomes valid again, so no new context is created. It is made current before the
// renderer is built, and the flag is cleared only after that succeeds; if building throws, the
// game stops as it does for an error in a frame.
void WebGame::on_context_restored() {
    if (!context_lost_) return;
    emscripten_webgl_make_context_current(context_);
    try {
        renderer_ = std::make_unique<render::Renderer>(options_.font_file);
        renderer_->set_shell(&shell_);
        context_lost_ = false;
        std::cout << "trinchera: the WebGL context is back; drawing again" << std::endl;
    } catch (const std::exception& e) {
        stopped_ = true;
        std::cerr << "trinchera: " << e.what() << std::endl;
        tell_page("onGameError", e.what());
    }
}

// Gathers a snapshot of the game as JSON text without advancing it. Rectangles are converted from
// framebuffer pixels to CSS pixels, the unit of the page's own events, so a caller can aim a click
// or touch at them.
std::string WebGame::state_json(const std::string& object_name) const {
    using nlohmann::json;
    platform::Engine& e = *engine_;
    const float to_css = 1.0f / css_to_pixels();
    auto css_rect = [&](const platform::Rect& r) {
        return json{{"x", r.left * to_css},
                    {"y", r.top * to_css},
                    {"width", r.width * to_css},
                    {"height", r.height * to_css}};
    };
    json out{{"games", games_},
             {"frames", logic_frames_},
             {"frame", e.frame_count()},
             {"scene_frames", e.frame_count() + 1 - scene_first_frame_},
             {"rendered", rendered_},
             // Animation frames by the logic frames they ran: none, one, two, three or more.
             {"frames_by_steps", clock_.frames_by_steps()},
             {"paused", paused_},
             {"stopped", stopped_},
             {"context_lost", context_lost_},
             {"scene", e.scene_index()},
             {"title", e.scene_title()},
             {"hash", platform::to_hex(platform::state_hash(e))},
             {"screen",
              {{"width", pixel_width_},
               {"height", pixel_height_},
               {"pixel_ratio", pixel_ratio_},
               {"pixels_per_unit", e.pixels_per_unit()},
               {"css_width", css_width_},
               {"css_height", css_height_}}}};
    json buttons = json::array();
    for (const auto& b : e.gui().draw_list())
        buttons.push_back({{"caption", b.caption}, {"rect", css_rect(b.rect)}});
    out["buttons"] = std::move(buttons);
    out["keys_held"] = e.input().held_keys();
    // Before start_sound() has run there is neither speaker nor director, and both flags read
    // false. The button's rectangle is computed from the screen alone, so it is present even then.
    out["sound"] = {{"device", speaker_ != nullptr},
                    {"muted", sound_ && sound_->muted()},
                    {"button", css_rect(audio::AudioDirector::mute_rect(
                                   e.screen_width(), e.screen_height(), e.pixels_per_unit()))}};
    json controls = json::array();
    for (platform::TouchControls* tc : e.find_components<platform::TouchControls>()) {
        for (const auto& c : tc->controls()) {
            json item{
                {"name", c->name()},
                {"kind", c->kind() == platform::ControlKind::thumbstick ? "thumbstick" : "button"},
                {"hidden", c->hidden()},
                {"touched", c->touched()},
                {"rect", css_rect(c->screen_rect(e.screen_width(), e.screen_height(),
                                                 e.pixels_per_unit()))}};
            // The cast gives null for controls that are not thumbsticks, so only thumbsticks carry
            // a magnitude and a direction.
            if (auto* stick = dynamic_cast<const platform::Thumbstick*>(c.get())) {
                item["magnitude"] = stick->magnitude();
                item["direction"] = {stick->direction().x, stick->direction().y};
            }
            controls.push_back(std::move(item));
        }
    }
    out["controls"] = std::move(controls);
    json pause{{"paused", shell_.paused()},
               {"pauses", shell_.pauses()},
               {"focus", shell_.focused_caption(e)},
               {"settings", shell_.settings_open()},
               {"layout", shell_.player_layout().to_json()}};
    // The two single buttons are optional, and their keys are left out when the shell offers none,
    // whereas the lists are written even when empty.
    if (const auto b = shell_.settings_button(e)) pause["settings_button"] = css_rect(*b);
    json settings = json::array();
    for (const auto& b : shell_.settings_buttons(e))
        settings.push_back({{"caption", b.caption}, {"rect", css_rect(b.rect)}});
    pause["settings_buttons"] = std::move(settings);
    if (const auto b = shell_.pause_button(e)) pause["button"] = css_rect(*b);
    json overlay = json::array();
    for (const auto& b : shell_.overlay(e))
        overlay.push_back({{"caption", b.caption}, {"rect", css_rect(b.rect)}});
    pause["overlay"] = std::move(overlay);
    out["pause"] = std::move(pause);
    // Stays null when no name is given or no object matches. With three objects of the same name,
    // the first one found gives the position and `count` is 3; `count` is written only when a name
    // was asked for.
    out["object"] = nullptr;
    if (!object_name.empty()) {
        int count = 0;
        for (const platform::Object* o : e.objects()) {
            if (o->name() != object_name) continue;
            if (count++ == 0) {
                const platform::Vec3 p = o->world_position();
                out["object"] = {{"name", o->name()}, {"position", {p.x, p.y, p.z}}};
            }
        }
        out["count"] = count;
    }
    // Writes one line without indentation. Bytes that are not valid UTF-8, in a caption or name
    // for instance, become the replacement character; the default handler would throw.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace web
