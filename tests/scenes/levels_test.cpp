// The five levels as shipped: what each is made of, and that each can be won, also late in a
// run when every enemy class is already awake and another weapon than the boss's is carried.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay.hpp"
#include "backends/headless/runner.hpp"
#include "game/menus/nivel.hpp"
#include "game/registry.hpp"
#include "tests/support/fixture.hpp"

using namespace testing_support;
using platform::ClassFieldRegistry;

namespace {

constexpr int kLevelScenes[] = {2, 4, 5, 6, 7};

// What a long run leaves: every enemy class woken, every pickup taken, weapon 3 in hand.
void wake_everything() {
    for (const auto& entry : game::class_wide_state().entries()) {
        const std::string& name = entry.name;
        const bool flag = name.ends_with(".activa") || name.ends_with(".arma");
        if (flag) *std::get<bool*>(entry.storage) = true;
        if (name == "girasoldier.Arma") *std::get<std::int32_t*>(entry.storage) = 3;
    }
}

struct Played {
    std::string result;
    std::string said;
    bool reached_level = false;
};

// The autoplay from the level menu, with `level` chosen, until it leaves the game.
Played play_level(int level, bool late_in_a_run) {
    auto e = make_engine(assets_dir());
    if (late_in_a_run) wake_everything();
    game::nivel::level = level;
    std::ostringstream said;
    app::Autoplay autoplay(said);
    autoplay.attach(*e);
    e->open_scene(1);
    headless::HeadlessRunner runner(*e, headless::InputScript{}, nullptr);
    runner.set_player(&autoplay);
    Played out;
    for (int chunk = 0; chunk < 200 && !autoplay.finished() && !e->quit_requested(); ++chunk) {
        runner.run(100);
        out.reached_level = out.reached_level || e->scene_index() == kLevelScenes[level - 1];
    }
    out.result = autoplay.result();
    out.said = said.str();
    return out;
}

}  // namespace

TEST(Levels, EachIsWonFromTheLevelMenuAlsoWithEveryEnemyAwake) {
    std::vector<std::pair<int, bool>> cases;  // level, late in a run
    for (int level = 1; level <= 5; ++level)
        cases.insert(cases.end(), {{level, false}, {level, true}});
    // Under the sanitizers the program's own runs cover fresh levels; here one late level.
    if (kSanitizedBuild) cases = {{4, true}};
    for (const auto& [level, late] : cases) {
        SCOPED_TRACE("level " + std::to_string(level) + (late ? ", late in a run" : ", fresh"));
        const Played p = play_level(level, late);
        EXPECT_TRUE(p.reached_level);
        EXPECT_EQ(p.result, "won") << p.said;
    }
}
