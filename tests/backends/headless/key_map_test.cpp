/*
 * Checks how held keys become the stick and the two buttons of a level, and how keys are named.
 * Held keys go in as a bit set built by held(), and level_controls() turns them into the controls
 * that are compared. Two of the tests walk kLevelKeys itself, so a key added to that table is
 * tested without a change here.
 */
#include "backends/headless/key_map.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace headless {
namespace {

HeldKeys held(std::initializer_list<Key> keys) {
    HeldKeys out;
    for (Key k : keys) out.set(static_cast<std::size_t>(k));
    return out;
}

TEST(KeyMap, EveryKeyDoesOneThing) {
    // A key that jumped or fired and tilted the stick as well would turn a running jump into
    // a steep stick; every key of the map is tried on its own.
    for (const LevelKey& k : kLevelKeys) {
        SCOPED_TRACE(std::string(key_label(k.key)));
        const LevelControls c = level_controls(held({k.key}));
        const bool stick = c.stick != platform::Vec2(0.0f);
        // Exactly one of the three may be set, so a key in the table that does nothing fails as
        // well.
        EXPECT_EQ(int(stick) + int(c.button_a) + int(c.button_b), 1);
        if (stick) {
            EXPECT_NEAR(std::hypot(c.stick.x, c.stick.y), 1.0f, 1e-6f) << "full travel";
        }
    }
}

TEST(KeyMap, HeldKeysMakeTheStickAndTheButtons) {
    // Two directions at right angles would add up to a length of 1.41; each part is scaled to
    // about 0.707 to keep the stick at full travel, 1.
    const float d = std::sqrt(0.5f);
    struct Case {
        std::initializer_list<Key> keys;
        platform::Vec2 stick;
        bool a, b;
    };
    const Case cases[] = {
        {{}, {0, 0}, false, false},
        {{Key::arrow_right, Key::arrow_up}, {1, 0}, true, false},  // a running jump
        {{Key::a, Key::space, Key::j}, {-1, 0}, true, true},
        {{Key::d, Key::i}, {d, d}, false, false},
        {{Key::arrow_left, Key::k}, {-d, -d}, false, false},
        {{Key::arrow_left, Key::d}, {0, 0}, false, false},  // both ways at once: no way
        {{Key::i, Key::s}, {0, 0}, false, false},
        {{Key::w, Key::enter}, {0, 0}, true, true},
    };
    for (const Case& c : cases) {
        const LevelControls got = level_controls(held(c.keys));
        EXPECT_NEAR(got.stick.x, c.stick.x, 1e-6f);
        EXPECT_NEAR(got.stick.y, c.stick.y, 1e-6f);
        EXPECT_EQ(got.button_a, c.a);
        EXPECT_EQ(got.button_b, c.b);
    }
}

TEST(KeyMap, BrowserCodesNameTheKeysAndTheHelpListsEveryKey) {
    EXPECT_EQ(key_from_code("KeyW"), Key::w);
    EXPECT_EQ(key_from_code("ArrowUp"), Key::arrow_up);
    EXPECT_EQ(key_from_code("NumpadEnter"), Key::numpad_enter);
    // Codes match by exact case, and an unknown or empty one gives no key.
    EXPECT_EQ(key_from_code("keyw"), std::nullopt);
    EXPECT_EQ(key_from_code("KeyQ"), std::nullopt);
    EXPECT_EQ(key_from_code(""), std::nullopt);
    const std::string help = level_keys_text();
    for (const LevelKey& k : kLevelKeys) {
        EXPECT_TRUE(plays_a_level(k.key));
        EXPECT_NE(help.find(std::string(key_label(k.key))), std::string::npos) << key_label(k.key);
    }
    // The spacing counts too, so realigning the help text means changing this line.
    EXPECT_NE(help.find("jump        Space, W, Up"), std::string::npos) << help;
}

}  // namespace
}  // namespace headless
