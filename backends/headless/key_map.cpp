/*
 * Looks keys up in the header's constant tables and turns the set of held keys into a stick and
 * two buttons. A backend's code or usage number becomes a Key first, and that Key then serves the
 * menu, level and label lookups. No state is kept here, so an answer depends on the arguments and
 * the tables alone.
 */
#include "backends/headless/key_map.hpp"

#include <glm/glm.hpp>

namespace headless {

std::optional<Key> key_from_code(std::string_view code) {
    for (const KeyName& k : kKeyNames)
        if (k.code == code) return k.key;
    return std::nullopt;
}

std::optional<Key> key_from_usage(int usage) {
    for (const KeyName& k : kKeyNames)
        if (k.usage == usage) return k.key;
    return std::nullopt;
}

std::optional<platform::shell::Nav> menu_nav(Key key, bool shift) {
    for (const MenuKey& k : kMenuKeys)
        if (k.key == key) return shift ? k.with_shift : k.nav;
    return std::nullopt;
}

std::string_view key_label(Key key) {
    for (const KeyName& k : kKeyNames)
        if (k.key == key) return k.label;
    return "?";
}

bool plays_a_level(Key key) {
    for (const LevelKey& k : kLevelKeys)
        if (k.key == key) return true;
    return false;
}

LevelControls level_controls(const HeldKeys& held) {
    bool actions[6] = {};
    // Keys that share an action set one flag, so Left and A together count as a single run_left.
    for (const LevelKey& k : kLevelKeys)
        if (held.test(static_cast<std::size_t>(k.key))) actions[static_cast<int>(k.action)] = true;
    auto on = [&](LevelAction a) { return actions[static_cast<int>(a)]; };
    LevelControls out;
    // Opposite directions cancel to 0. Right with aim up gives (1, 1), normalized below to about
    // (0.71, 0.71); a resting stick is skipped there, since its length of 0 cannot be divided by.
    out.stick.x =
        (on(LevelAction::run_right) ? 1.0f : 0.0f) - (on(LevelAction::run_left) ? 1.0f : 0.0f);
    out.stick.y =
        (on(LevelAction::aim_up) ? 1.0f : 0.0f) - (on(LevelAction::aim_down) ? 1.0f : 0.0f);
    // Keys push the stick to full travel, diagonals included.
    if (out.stick.x != 0.0f || out.stick.y != 0.0f) out.stick = glm::normalize(out.stick);
    out.button_a = on(LevelAction::jump);
    out.button_b = on(LevelAction::fire);
    return out;
}

std::string level_keys_text() {
    const std::pair<LevelAction, const char*> actions[] = {
        {LevelAction::run_left, "run left"}, {LevelAction::run_right, "run right"},
        {LevelAction::jump, "jump"},         {LevelAction::fire, "fire"},
        {LevelAction::aim_up, "aim up"},     {LevelAction::aim_down, "aim down"},
    };
    std::string out;
    for (const auto& [action, what] : actions) {
        std::string line = std::string("  ") + what;
        // The longest entry, "  run right", has 11 characters, so padding to 14 cuts nothing and
        // lines up the key names.
        line.resize(14, ' ');
        bool first = true;
        for (const LevelKey& k : kLevelKeys) {
            if (k.action != action) continue;
            line += (first ? "" : ", ") + std::string(key_label(k.key));
            first = false;
        }
        out += line + "\n";
    }
    return out;
}

}  // namespace headless
