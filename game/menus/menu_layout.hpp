#pragma once
// The look shared by the three menus: a column of 200 × 100 buttons with cyan captions.
#include "platform/core/engine.hpp"

namespace game::menu {

inline constexpr platform::Color kCaptionColor{0.0f, 1.0f, 1.0f, 1.0f};

// The screen as the menus lay it out: `width` x `height` menu pixels of `unit` screen pixels
// each. At one pixel a unit (the headless runs' default, a desktop window 720 pixels high) it
// is the screen itself, and the menus keep the fixed pixel layout they have always had: a tall
// screen's "Jugar" overlaps the next button, a short one's "Salir" hangs off its foot. Sized
// for the screen (any other unit, see platform/core/screen_units.hpp) the column is also
// fitted: the menu screen is at least kMinHeight tall, so "Salir" stays on the screen (the
// unit shrinks where it must), at least kMinWidth wide, and at most kMaxHeight tall, so the
// buttons never overlap (on a taller screen the menu screen stands in its middle, `top` menu
// pixels down).
struct MenuScreen {
    static constexpr int kMinWidth = 480;
    static constexpr int kMinHeight = 600;
    static constexpr int kMaxHeight = 900;

    int width = 0, height = 0;
    float unit = 1.0f;
    bool fitted = false;
    int top = 0;

    // A rectangle in menu pixels on the screen, in screen pixels.
    platform::Rect on_screen(platform::Rect r) const;
};
MenuScreen menu_screen(int screen_width, int screen_height, float pixels_per_unit);
// Reads the screen size afresh, so a resize between two buttons of a pass shows at once.
MenuScreen menu_screen(const platform::Engine& engine);

// In menu pixels: the first button stands at a fifth of the menu screen's height; the later
// ones at a tenth plus a fixed offset. Integer division of the pixel sizes, before the offset
// is added.
platform::Rect first_button(int screen_width, int screen_height);
platform::Rect later_button(int screen_width, int screen_height, int offset);

// In screen pixels, on the engine's screen as it is now.
platform::Rect first_button(const platform::Engine& engine);
platform::Rect later_button(const platform::Engine& engine, int offset);

inline constexpr int kPrivacyOffset = 230;
inline constexpr int kQuitOffset = 400;

// What every "Jugar" clears: the lost flag and, so that a new game is not over before it is
// played, the won flag.
void clear_end_of_game();

// What the level menu's "Jugar" clears before a level starts: the weapon flags and the end of
// the game.
void clear_for_new_level();

// Leaving a level for the level menu (the pause overlay's "Menú"): the flags cleared as the
// level menu's "Jugar" clears them, then the level menu loads.
void leave_to_level_menu(platform::Engine& engine);

// The start and game-over menus' first button: "Jugar" clears the end of the game and opens
// the level menu. The caller sets the caption colour.
void new_game_button(platform::Engine& engine);

// "Salir" at the quit offset quits.
void quit_button(platform::Engine& engine);

// Escape quits from any menu in the frame in which it goes down.
void quit_on_escape(platform::Engine& engine);

}  // namespace game::menu
