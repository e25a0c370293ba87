/*
 * These tests pin the names, order and starting values of the game's class-wide fields, and what
 * resets or keeps them. expected_fields() is the shared table, compared with the registry's
 * entries, with lookups by name after a restore, and with the trace of a program run. The other
 * tests play scenes in this process: a scene load must keep the values, while start_game must
 * reset them. The fields outlive a single test, so each in-process test first sets up the state it
 * needs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "game/combat/pickups.hpp"
#include "game/enemies/infantry.hpp"
#include "game/menus/nivel.hpp"
#include "game/player/girasoldier.hpp"
#include "game/registry.hpp"
#include "tests/game/player/soldier_level.hpp"
#include "tests/support/fixture.hpp"

using platform::ClassFieldRegistry;
using Value = ClassFieldRegistry::Value;

namespace {

// `initial` is a variant, so equality covers the held type too: int32 0, 0.0f and false are three
// different values.
struct Expected {
    std::string name;
    Value initial;
};

// Every class-wide field of the game, in the order the classes declare them, with the value
// it has when the application starts.
std::vector<Expected> expected_fields() {
    std::vector<Expected> out = {
        {"girasoldier.Arma", std::int32_t{0}},
        {"girasoldier.maquina1", false},
        {"girasoldier.maquina2", false},
        {"girasoldier.maquina3", false},
        {"girasoldier.maquina4", false},
        {"girasoldier.maquina5", false},
        {"girasoldier.maquina6", false},
        {"girasoldier.x", 0.0f},
        {"girasoldier.y", 0.0f},
        {"girasoldier.perdio", false},
        {"girasoldier.gano", false},
    };
    // Order and spelling both count, since entries are compared by position and by exact name:
    // "canon3" has a plain n, unlike the two before it.
    for (const char* enemy : {"enemy1", "enemy2", "enemy3", "enemy4", "enemy5", "enemy6", "enemy7",
                              "enemy10", "Denemy2", "Denemy3", "Denemy4", "Denemy5", "Denemy6",
                              "Denemy7", "Denemy8", "cañon", "cañon2", "canon3"})
        out.push_back({std::string(enemy) + ".activa", false});
    for (const char* pickup :
         {"Armadestruir.arma", "armadestruir2.arma", "armadestruir3.arma", "armadestruir4.arma"})
        out.push_back({pickup, false});
    out.push_back({"nivel.cadena", std::string()});
    // The only number in the table that does not start at zero.
    out.push_back({"nivel.level", std::int32_t{1}});
    out.push_back({"movecamera.cadena", std::string()});
    out.push_back({"movecamera.cx", 0.0f});
    out.push_back({"movecamera.cy", 0.0f});
    out.push_back({"movebarrera.cx", 0.0f});
    out.push_back({"movebarrera.cy", 0.0f});
    return out;
}

TEST(ClassWideState, EveryFieldInDeclarationOrderWithItsInitialValue) {
    game::restore_class_wide_state();
    const auto expected = expected_fields();
    const auto& entries = game::class_wide_state().entries();
    // Stops the test on a size mismatch, as the loop would otherwise index past the end of the
    // shorter list.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].name) << "entry " << i;
        EXPECT_EQ(ClassFieldRegistry::read(entries[i]), expected[i].initial) << expected[i].name;
    }
}

TEST(ClassWideState, OneRestoreCallBringsBackEveryInitialValue) {
    testing_support::scribble_class_wide_state();
    // Shows that the scribble really changed something; without it the checks below could pass
    // even if the restore did nothing.
    ASSERT_EQ(game::girasoldier::Arma, 3);
    game::restore_class_wide_state();
    for (const Expected& e : expected_fields())
        EXPECT_EQ(ClassFieldRegistry::read(*game::class_wide_state().find(e.name)), e.initial)
            << e.name;
    // Read straight from the static members, which ties the registry's entries to the variables
    // the game uses.
    EXPECT_EQ(game::nivel::level, 1);
    EXPECT_EQ(game::girasoldier::x, 0.0f);
}

TEST(ClassWideState, TheProgramStartsFromTheInitialValues) {
    // A fresh run of the application: its first trace line shows the untouched state.
    const auto result =
        testing_support::run_program({"--headless", "--assets", soldier_test::assets().string(),
                                      "--scene", "1", "--frames", "1", "--trace", "-"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    // Ordered: the trace lists the fields in declaration order.
    const auto line = nlohmann::ordered_json::parse(result.out.substr(0, result.out.find('\n')));
    const auto& state = line.at("state");
    const auto expected = expected_fields();
    ASSERT_EQ(state.size(), expected.size());
    std::size_t i = 0;
    for (const auto& [name, value] : state.items()) {
        EXPECT_EQ(name, expected[i].name);
        // The visit unwraps the variant and turns its value into JSON. JSON treats 0 and 0.0 as
        // equal, so this checks values; int against float is told apart in the first test.
        std::visit([&](const auto& v) { EXPECT_EQ(value, nlohmann::ordered_json(v)) << name; },
                   expected[i].initial);
        ++i;
    }
}

TEST(ClassWideState, SceneLoadsKeepEveryValue) {
    using namespace soldier_test;
    // What an earlier attempt left: weapon 3 taken, enemy1 awake, a pickup burst, a hit.
    json scene = level();
    place(scene, "Soldier", -30.0f, 0.0f);  // below every threshold
    Level level(scene);
    // Set after the Level exists, because building it restores the class-wide state and would wipe
    // these values.
    game::girasoldier::Arma = 3;
    game::enemy1::activa = true;
    game::Armadestruir::arma = true;
    game::girasoldier::maquina1 = true;
    game::nivel::cadena = "Nivel=1";
    level.run(1);
    const Frame first = level.frame(1);  // a copy: later frames grow the list
    EXPECT_TRUE(first.state("enemy1.activa").get<bool>());
    EXPECT_TRUE(first.active("basoca"));
    EXPECT_EQ(first.events("log")[0]["line"], "maquina1Truemaquina2False");
    EXPECT_EQ(first.state("girasoldier.x").get<float>(), -30.0f);

    // The same engine and runner carry on, so the next traced frame is number 2.
    level.engine().load_scene(1);
    level.run(1);
    ASSERT_EQ(level.frame(2).scene(), 1);
    // The baseline is the traced first frame, not the values set by hand, because playing that
    // frame also changes fields: girasoldier.x became -30, and that has to survive too.
    EXPECT_EQ(level.frame(2).line["state"], first.line["state"]);
}

TEST(ClassWideState, TheGameStartsAFreshGameThroughItsOneInterface) {
    // What every runner of the game does: one interface, state as at launch, the chosen level.
    const platform::Game& game = game::trinchera();
    // Compares addresses: the game must expose this very registry, not an equal copy.
    EXPECT_EQ(&game.class_fields(), &game::class_wide_state());
    const platform::ComponentRegistry types = platform::component_types(game);
    for (const char* type : {"girasoldier", "nivel", "enemy1", "Collider", "TouchControls"})
        EXPECT_NE(types.find(type), nullptr) << type;
    platform::EngineConfig config;
    config.assets_dir = soldier_test::assets();
    for (const std::optional<int> level : {std::optional<int>{}, std::optional<int>{4}}) {
        // Scribbled on each pass, so the second cannot succeed on what the first one reset.
        testing_support::scribble_class_wide_state();
        auto engine = platform::start_game(game, types, config, level);
        EXPECT_EQ(engine->class_fields(), &game.class_fields());
        // With no level chosen this expects 1, the initial value; with 4 chosen it expects 4.
        EXPECT_EQ(game::nivel::level, level.value_or(1));
        EXPECT_FALSE(game::girasoldier::perdio);
        EXPECT_EQ(game::girasoldier::Arma, 0);
        engine->open_scene(1);
        EXPECT_TRUE(platform::run_logic_frame(*engine));
        // A count of exactly 1 also shows that neither start_game nor open_scene ran a frame of
        // its own.
        EXPECT_EQ(engine->frame_count(), 1u);
    }
    // The last pass started at level 4, so the fields are put back for whatever runs next in this
    // process.
    game::restore_class_wide_state();
}

}  // namespace
