/*
 * Routes menu moves and pointer events to whichever layer is on top: the settings screen, then the
 * pause overlay, then a level's pause button or a menu's buttons. settings_open_ and paused_ pick
 * the layer, and both may be set, since the settings can open over a paused level and closing them
 * uncovers the overlay again. The shell's own button rectangles are worked out afresh from the
 * screen size on each call, and hit tests use the same functions that serve the renderers. The
 * overlay and the settings share presses_, which is emptied whenever either opens or closes.
 */
#include "platform/shell/shell.hpp"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace platform::shell {

// The match is exact and case-sensitive: "Up" or an empty string gives nullopt.
std::optional<Nav> nav_from_string(std::string_view text) {
    static constexpr std::pair<std::string_view, Nav> kNames[] = {
        {"up", Nav::up},       {"down", Nav::down},
        {"next", Nav::next},   {"previous", Nav::previous},
        {"press", Nav::press}, {"back", Nav::back},
        {"pause", Nav::pause}};
    for (const auto& [name, nav] : kNames)
        if (name == text) return nav;
    return std::nullopt;
}

namespace {

// The overlay's captions, in focus order.
constexpr std::string_view kOverlayCaptions[] = {kContinue, kMenu, kControls};
// The focus wrap in nav() and the layout in overlay() both follow this count. choose() treats a
// caption it doesn't know like Continuar, so a new caption needs a branch there.
constexpr int kOverlayCount = static_cast<int>(std::size(kOverlayCaptions));

// A fingertip (72 units, about 7 mm on a phone; see screen_units.hpp), and never under 8% of
// the shorter side.
float touch_size(const Engine& engine) {
    // On a 1280 by 720 screen the floor is 57.6 pixels, so it takes over once pixels_per_unit()
    // falls below 0.8.
    return std::max(
        72.0f * engine.pixels_per_unit(),
        static_cast<float>(std::min(engine.screen_width(), engine.screen_height())) * 0.08f);
}

bool moves_focus(Nav nav) {
    return nav == Nav::up || nav == Nav::down || nav == Nav::previous || nav == Nav::next;
}

// Where a move takes the focus among `count` buttons: up and previous one back, down and next
// one on, round from either end to the other.
int moved_focus(int focus, int count, Nav nav) {
    // Adding count - 1 steps back without a negative remainder: with 3 buttons, up from 0 gives (0
    // + 2) % 3 = 2, and down from 2 gives 3 % 3 = 0. count must not be 0.
    const bool back = nav == Nav::up || nav == Nav::previous;
    return (focus + (back ? count - 1 : 1)) % count;
}

}  // namespace

bool Shell::pausable(const Engine& engine) {
    for (const TouchControls* layer : engine.find_components<TouchControls>())
        if (!layer->controls().empty()) return true;
    return false;
}

bool Shell::pause(Engine& engine) {
    // A repeated pause is refused, so pauses_ counts each pause once and the overlay keeps its
    // focus.
    if (paused_ || !pausable(engine)) return false;
    paused_ = true;
    ++pauses_;
    overlay_focus_ = 0;
    presses_.clear();
    // Every control held when the game stopped is let go: the first frame after the pause
    // starts from rest, whatever the fingers and keys did meanwhile.
    engine.input().queue_cancel_all();
    return true;
}

void Shell::resume(Engine&) {
    paused_ = false;
    // Fingers still on the overlay were let go with the pause; they reach nothing now.
    presses_.clear();
}

void Shell::choose(Engine& engine, std::string_view caption) {
    if (caption == kControls) {
        open_settings(engine);
        return;
    }
    // The command waits in the input until frames step again after resume(). Controles has already
    // returned above without resuming, so the level is still paused when the settings close.
    if (caption == kMenu) engine.input().queue_command(std::string(kMenuCommand));
    resume(engine);
}

bool Shell::nav(Engine& engine, Nav nav) {
    if (settings_open_) {
        const int count = static_cast<int>(settings_buttons(engine).size());
        if (moves_focus(nav)) settings_focus_ = moved_focus(settings_focus_, count, nav);
        switch (nav) {
            case Nav::press:
                settings_choose(engine, settings_focus_);
                break;
            case Nav::back:
            case Nav::pause:
                // Only the settings close here. If they were opened from the overlay, paused_ is
                // still set and it takes another back or pause to resume the level.
                close_settings(engine);
                break;
            default:
                break;
        }
        // From the first keyboard or gamepad event on, focus_rect() and focused_caption() report
        // the focus; fingers alone leave it hidden.
        settings_focus_shown_ = true;
        return true;
    }
    if (paused_) {
        if (moves_focus(nav)) overlay_focus_ = moved_focus(overlay_focus_, kOverlayCount, nav);
        switch (nav) {
            case Nav::press:
                choose(engine, kOverlayCaptions[overlay_focus_]);
                break;
            case Nav::back:
            case Nav::pause:
                resume(engine);
                break;
            default:
                break;
        }
        return true;
    }
    if (pausable(engine)) {
        if (nav == Nav::pause || nav == Nav::back) {
            pause(engine);
            return true;
        }
        // In a running level, moves and presses belong to the engine.
        return false;
    }
    return menu_nav(engine, nav);
}

// Keeps one index over the GUI buttons plus, when present, the settings button at the end: with 3
// GUI buttons and the settings button, count is 4 and index 3 opens the settings. Back, pause and
// a menu with nothing to focus return false, which leaves the event to the engine.
bool Shell::menu_nav(Engine& engine, Nav nav) {
    const auto& buttons = engine.gui().draw_list();
    const auto settings = settings_button(engine);
    // The GUI pass's buttons in its order, then the settings screen's way in.
    const int count = static_cast<int>(buttons.size()) + (settings ? 1 : 0);
    if (count == 0 || nav == Nav::back || nav == Nav::pause) return false;
    // An index set in another scene would point at an unrelated button, so a new scene generation
    // hides the focus.
    if (menu_scene_ != engine.scene_generation()) {
        menu_scene_ = engine.scene_generation();
        menu_focus_ = -1;
    }
    const bool shown = menu_focus_ >= 0;
    // The draw list may have shrunk within the same scene. Without the clamp, a press on a stale
    // index would take the branch that opens the settings.
    if (menu_focus_ >= count) menu_focus_ = count - 1;
    // The first move only shows the focus, on the first button.
    if (moves_focus(nav)) menu_focus_ = shown ? moved_focus(menu_focus_, count, nav) : 0;
    switch (nav) {
        case Nav::press: {
            // A press with no focus showing acts on the first entry straight away.
            if (!shown) menu_focus_ = 0;
            if (menu_focus_ >= static_cast<int>(buttons.size())) {
                open_settings(engine);
                break;
            }
            // A tap on the button: the same events, in the same frame, as a finger's.
            const Rect& r = buttons[static_cast<std::size_t>(menu_focus_)].rect;
            engine.input().queue_pointer(
                {kNavPointer, PointerPhase::down, r.center_x(), r.center_y()});
            engine.input().queue_pointer(
                {kNavPointer, PointerPhase::up, r.center_x(), r.center_y()});
            break;
        }
        default:
            break;
    }
    return true;
}

bool Shell::pointer(Engine& engine, const PointerEvent& e) {
    if (settings_open_) return settings_pointer(engine, e);
    if (paused_) return overlay_pointer(engine, e);
    // From here on only a down can be taken, so moves and releases of fingers playing the level go
    // on to the engine. settings_button() needs a scene that is not pausable and pause_button()
    // one that is, so at most one of these corner buttons exists at a time.
    if (e.phase == PointerPhase::down)
        if (const auto way_in = settings_button(engine); way_in && way_in->contains(e.x, e.y)) {
            // The finger is not added to presses_, so its release finds no press in
            // settings_pointer() and chooses nothing.
            open_settings(engine);
            return true;
        }
    if (e.phase != PointerPhase::down) return false;
    const auto button = pause_button(engine);
    if (!button || !button->contains(e.x, e.y)) return false;
    pause(engine);
    // Recorded after pause(), which empties presses_. The release then goes to overlay_pointer(),
    // which removes this entry.
    presses_.push_back({e.pointer, e.x, e.y});
    return true;
}

bool Shell::overlay_pointer(Engine& engine, const PointerEvent& e) {
    auto press = std::find_if(presses_.begin(), presses_.end(),
                              [&](const Press& p) { return p.pointer == e.pointer; });
    switch (e.phase) {
        case PointerPhase::down:
            // A down that repeats a known pointer replaces its entry, so presses_ holds at most
            // one per pointer.
            if (press != presses_.end())
                *press = {e.pointer, e.x, e.y};
            else
                presses_.push_back({e.pointer, e.x, e.y});
            break;
        // A press keeps the point where it began, so a button stays drawn as held while the finger
        // slides off it.
        case PointerPhase::move:
            break;
        case PointerPhase::cancel:
            if (press != presses_.end()) presses_.erase(press);
            break;
        case PointerPhase::up: {
            if (press == presses_.end()) break;
            // Copied and erased before choosing: erase() invalidates the iterator, and choose()
            // may empty presses_ itself.
            const Press began = *press;
            presses_.erase(press);
            // A press counts where it began and ended on the same button, as a GUI button's does.
            for (const OverlayButton& b : overlay(engine))
                if (b.rect.contains(began.x, began.y) && b.rect.contains(e.x, e.y)) {
                    choose(engine, b.caption);
                    break;
                }
            break;
        }
    }
    // Taken even when no button was hit, so no touch reaches the paused level.
    return true;
}

std::optional<Rect> Shell::pause_button(const Engine& engine) const {
    if (paused_ || !pausable(engine)) return std::nullopt;
    const float size = touch_size(engine);
    // With a touch size of 72 and no insets, the button spans 18 to 90 pixels on both axes.
    const float margin = size * 0.25f;
    return Rect{safe_.left + margin, safe_.top + margin, size, size};
}

std::vector<OverlayButton> Shell::overlay(const Engine& engine) const {
    std::vector<OverlayButton> out;
    if (!paused_) return out;
    const float sw = static_cast<float>(engine.screen_width()),
                sh = static_cast<float>(engine.screen_height());
    // The cap of a fifth of the screen height makes the column fit: three buttons and two gaps
    // take 3.7 heights, at most 74% of the screen. At 1280 by 720 and one pixel per unit, height
    // is 93.6, width 374.4, gap 32.76 and the first top 186.84.
    const float height = std::min(touch_size(engine) * 1.3f, sh / (kOverlayCount + 2));
    const float width =
        std::min(std::max(height * 4.0f, 240.0f * engine.pixels_per_unit()), sw * 0.8f);
    const float gap = height * 0.35f;
    const float total = kOverlayCount * height + (kOverlayCount - 1) * gap;
    float top = (sh - total) * 0.5f;
    for (std::string_view caption : kOverlayCaptions) {
        OverlayButton b{Rect{(sw - width) * 0.5f, top, width, height}, std::string(caption), false};
        for (const Press& p : presses_) b.held = b.held || b.rect.contains(p.x, p.y);
        out.push_back(std::move(b));
        top += height + gap;
    }
    return out;
}

// Tests the states in the same order as nav(), so the rectangle belongs to the button that a press
// would choose.
std::optional<Rect> Shell::focus_rect(const Engine& engine) const {
    if (settings_open_) {
        if (!settings_focus_shown_) return std::nullopt;
        // In range, because the list has a fixed length while the screen is open and moved_focus()
        // wraps within it. The overlay's index below holds for the same reason.
        return settings_buttons(engine)[static_cast<std::size_t>(settings_focus_)].rect;
    }
    if (paused_) return overlay(engine)[static_cast<std::size_t>(overlay_focus_)].rect;
    const auto& buttons = engine.gui().draw_list();
    // menu_nav() drops a stale index only at its next event, so an index from an earlier scene has
    // to be ignored here too.
    if (menu_focus_ < 0 || menu_scene_ != engine.scene_generation()) return std::nullopt;
    if (menu_focus_ < static_cast<int>(buttons.size()))
        return buttons[static_cast<std::size_t>(menu_focus_)].rect;
    return settings_button(engine);
}

// The branches mirror focus_rect() and have to change together with it, or the caption would name
// another button than the one outlined.
std::string Shell::focused_caption(const Engine& engine) const {
    if (settings_open_)
        return settings_focus_shown_
                   ? settings_buttons(engine)[static_cast<std::size_t>(settings_focus_)].caption
                   : "";
    if (paused_) return std::string(kOverlayCaptions[overlay_focus_]);
    const auto& buttons = engine.gui().draw_list();
    if (menu_focus_ < 0 || menu_scene_ != engine.scene_generation()) return {};
    if (menu_focus_ < static_cast<int>(buttons.size()))
        return buttons[static_cast<std::size_t>(menu_focus_)].caption;
    return settings_button(engine) ? std::string(kControls) : std::string();
}

// --- the controls' settings screen ------------------------------------------------------

void Shell::set_player_layout(Engine& engine, const PlayerLayout& layout) {
    layout_ = layout;
    // layout_ changes at once, while the engine gets the layout as queued JSON text.
    // on_settings_saved is not called.
    engine.input().queue_control_layout(layout_.to_json().dump());
}

std::optional<Rect> Shell::settings_button(const Engine& engine) const {
    // On the start screen only, in the corner the pause button takes in a level.
    if (paused_ || settings_open_ || engine.scene_index() != 0 || pausable(engine))
        return std::nullopt;
    // Wider and lower than the pause button, to hold a caption: a touch size of 72 gives 230.4 by
    // 57.6 pixels.
    const float size = touch_size(engine);
    return Rect{safe_.left + size * 0.25f, safe_.top + size * 0.25f, size * 3.2f, size * 0.8f};
}

void Shell::open_settings(Engine& engine) {
    settings_open_ = true;
    // close_settings() compares against these copies to tell whether anything changed.
    layout_at_open_ = layout_;
    vibration_at_open_ = vibration_;
    settings_focus_ = 0;
    presses_.clear();
    dragging_.reset();
    const auto& source = preview_source(engine);
    // An earlier selection is kept. Otherwise the first control is selected, so that the size and
    // opacity buttons have something to act on; with no controls at all, selected_ stays empty.
    if (selected_.empty() && !source.empty()) selected_ = source.front()->name();
}

void Shell::close_settings(Engine& engine) {
    settings_open_ = false;
    dragging_.reset();
    presses_.clear();
    // Edits touch only layout_ and the preview while the screen is open, so this is where they
    // reach the engine.
    if (layout_ != layout_at_open_) engine.input().queue_control_layout(layout_.to_json().dump());
    // The callback is tested because calling an empty std::function throws.
    if ((layout_ != layout_at_open_ || vibration_ != vibration_at_open_) && on_settings_saved)
        on_settings_saved(layout_, vibration_);
}

namespace {
// The values are positions: captions in settings_buttons(), settings_focus_ and the index given to
// settings_choose() all follow this order. A new button needs its caption at the same place, and
// the first five form the upper row.
enum SettingsButton {
    kLeftHanded,
    kFloating,
    kVibration,
    kReset,
    kDoneButton,
    kSmaller,
    kBigger,
    kFainter,
    kStronger,
    kSettingsCount
};
const char* yes_no(bool on) { return on ? "sí" : "no"; }
}  // namespace

std::vector<OverlayButton> Shell::settings_buttons(const Engine& engine) const {
    std::vector<OverlayButton> out;
    if (!settings_open_) return out;
    const float sw = static_cast<float>(engine.screen_width());
    const float gap = std::max(6.0f, sw * 0.01f);
    const float height =
        std::min(touch_size(engine) * 0.9f, static_cast<float>(engine.screen_height()) * 0.11f);
    const std::string captions[kSettingsCount] = {
        std::string("Zurdo: ") + yes_no(layout_.left_handed),
        std::string("Stick flotante: ") + yes_no(layout_.floating_stick),
        std::string("Vibración: ") + yes_no(vibration_),
        "Restablecer",
        std::string(kDone),
        "Tamaño -",
        "Tamaño +",
        "Opacidad -",
        "Opacidad +"};
    for (int i = 0; i < kSettingsCount; ++i) {
        const int row = i < 5 ? 0 : 1, per_row = row == 0 ? 5 : 4, column = row == 0 ? i : i - 5;
        // Each row shares the width left after the insets and one gap more than it has buttons.
        // For 1280 pixels without insets the gap is 12.8, so five buttons get 240.64 each and four
        // get 304.
        const float width = (sw - safe_.left - safe_.right - gap * (per_row + 1)) / per_row;
        out.push_back({Rect{safe_.left + gap + column * (width + gap),
                            safe_.top + gap + row * (height + gap), width, height},
                       captions[i], false});
    }
    for (auto& b : out)
        for (const Press& p : presses_) b.held = b.held || b.rect.contains(p.x, p.y);
    return out;
}

const std::vector<std::unique_ptr<TouchControl>>& Shell::preview_source(
    const Engine& engine) const {
    // The running scene's own controls win, so the search through scene files is needed only where
    // there are none, as on the start screen.
    for (const TouchControls* layer : engine.find_components<TouchControls>())
        if (!layer->controls().empty()) return layer->controls();
    if (!preview_loaded_) {
        // Set before the search, so the files are read at most once even when nothing is found and
        // preview_ stays empty.
        preview_loaded_ = true;
        // The controls as the first scene with any lays them out.
        std::function<const nlohmann::json*(const nlohmann::json&)> find =
            [&](const nlohmann::json& j) -> const nlohmann::json* {
            // Depth first: an object is tested before its members, so an outer match wins over a
            // nested one. The pointer returned leads into the searched document and is good only
            // while that document lives.
            if (j.is_object()) {
                auto type = j.find("type");
                auto controls = j.find("controls");
                if (type != j.end() && *type == "TouchControls" && controls != j.end())
                    return &*controls;
            }
            if (j.is_structured())
                for (const auto& item : j)
                    if (const auto* found = find(item)) return found;
            return nullptr;
        };
        // An index without a file, or with a file that doesn't parse, is skipped and doesn't end
        // the search. The first scene that yields a non-empty list does; 99 is the last index
        // tried.
        for (int index = 0; index < 100 && preview_.empty(); ++index) {
            const auto file = engine.scene_file(index);
            if (!file) continue;
            std::ifstream in(*file, std::ios::binary);
            // With exceptions off, malformed JSON or a file that could not be opened comes back as
            // a discarded value.
            const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
            if (scene.is_discarded()) continue;
            if (const auto* controls = find(scene)) {
                std::vector<std::unique_ptr<TouchControl>> parsed;
                // Parsed into a local list first, so a failed parse leaves nothing half-read in
                // preview_.
                if (TouchControls::parse_controls(*controls, parsed).empty())
                    preview_ = std::move(parsed);
            }
        }
    }
    return preview_;
}

std::vector<PreviewControl> Shell::settings_controls(const Engine& engine) const {
    std::vector<PreviewControl> out;
    if (!settings_open_) return out;
    const int sw = engine.screen_width(), sh = engine.screen_height();
    for (const auto& c : preview_source(engine)) {
        if (c->hidden()) continue;  // not the player's to place
        // Null when the layout holds no fit for this control; its opacity then counts as 1. A fit
        // opacity of 0.5 is drawn with alpha 0.6 * 0.5 = 0.3.
        const ControlFit* fit = layout_.fit(c->name());
        const Rect r = fitted_rect(c->scene_rect(sw, sh, engine.pixels_per_unit()), fit,
                                   layout_.left_handed, sw, sh);
        out.push_back({c->name(), c->kind(), r,
                       Color{1.0f, 1.0f, 1.0f, 0.6f * (fit ? fit->opacity : 1.0f)},
                       c->name() == selected_});
    }
    return out;
}

void Shell::settings_choose(Engine& engine, int index) {
    // Null when no control is selected, which turns the four size and opacity buttons into no-ops.
    ControlFit* fit = selected_.empty() ? nullptr : &layout_.controls[selected_];
    // Clamping to the limits makes further presses at either end leave the value as it is.
    auto step = [](float& value, float by, float low, float high) {
        value = std::clamp(value + by, low, high);
    };
    switch (index) {
        case kLeftHanded:
            layout_.left_handed = !layout_.left_handed;
            break;
        case kFloating:
            layout_.floating_stick = !layout_.floating_stick;
            break;
        case kVibration:
            vibration_ = !vibration_;
            break;
        case kReset:
            // Replaces the handedness, the stick mode and the fits together, but not the vibration
            // switch. fit may point into the layout being replaced, so it must not be used after
            // this.
            layout_ = PlayerLayout::device_default();
            break;
        case kDoneButton:
            close_settings(engine);
            break;
        case kSmaller:
            if (fit) step(fit->scale, -0.1f, ControlFit::kMinScale, ControlFit::kMaxScale);
            break;
        case kBigger:
            if (fit) step(fit->scale, 0.1f, ControlFit::kMinScale, ControlFit::kMaxScale);
            break;
        case kFainter:
            if (fit) step(fit->opacity, -0.15f, ControlFit::kMinOpacity, ControlFit::kMaxOpacity);
            break;
        case kStronger:
            if (fit) step(fit->opacity, 0.15f, ControlFit::kMinOpacity, ControlFit::kMaxOpacity);
            break;
        default:
            break;
    }
}

// A finger that lands on a control drags it, and one that lands elsewhere is followed as a
// possible button press. Every event is taken, so none reaches the engine while the screen is
// open.
bool Shell::settings_pointer(Engine& engine, const PointerEvent& e) {
    const float sw = static_cast<float>(engine.screen_width()),
                sh = static_cast<float>(engine.screen_height());
    auto place = [&](float x, float y) {
        // Kept in the right hand's frame; the left hand mirrors it.
        const float rx = layout_.left_handed ? sw - x : x;
        layout_.controls[selected_].center =
            Vec2(std::clamp(rx / sw, 0.0f, 1.0f), std::clamp(y / sh, 0.0f, 1.0f));
    };
    auto press = std::find_if(presses_.begin(), presses_.end(),
                              [&](const Press& p) { return p.pointer == e.pointer; });
    switch (e.phase) {
        case PointerPhase::down:
            // Controls are tested before the buttons, so a control lying over a button gets the
            // finger. The early return keeps that finger out of presses_, and its release can't
            // press the button underneath.
            for (const auto& c : settings_controls(engine))
                if (c.rect.contains(e.x, e.y)) {
                    selected_ = c.name;
                    dragging_ = e.pointer;
                    return true;
                }
            if (press != presses_.end())
                *press = {e.pointer, e.x, e.y};
            else
                presses_.push_back({e.pointer, e.x, e.y});
            break;
        case PointerPhase::move:
            if (dragging_ == e.pointer) place(e.x, e.y);
            break;
        case PointerPhase::up:
        case PointerPhase::cancel: {
            if (dragging_ == e.pointer) {
                // A cancel leaves the control where the last move put it.
                if (e.phase == PointerPhase::up) place(e.x, e.y);
                dragging_.reset();
                break;
            }
            if (press == presses_.end()) break;
            // Copied and erased first, because the Listo button closes the screen and that empties
            // presses_.
            const Press began = *press;
            presses_.erase(press);
            if (e.phase == PointerPhase::cancel) break;
            const auto buttons = settings_buttons(engine);
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (buttons[i].rect.contains(began.x, began.y) &&
                    buttons[i].rect.contains(e.x, e.y)) {
                    // The position in the list is the SettingsButton value that settings_choose()
                    // switches on.
                    settings_choose(engine, static_cast<int>(i));
                    break;
                }
            break;
        }
    }
    return true;
}

}  // namespace platform::shell
